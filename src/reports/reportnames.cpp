/*
 * Keeps the six report names in one function-local static list that is built on the first call and
 * returned by reference, so every caller sees the same list in the same order.
 */
#include "reports/reportnames.h"

const QStringList &reportNames()
{
    static const QStringList list {QStringLiteral("rptBegleitzettelSEPA"),
                                   QStringLiteral("rptBuchungsUebersicht"),
                                   QStringLiteral("rptBuchungsUebersichtAnweisender"),
                                   QStringLiteral("rptStatistik"),
                                   QStringLiteral("rptBuchungManuell"),
                                   QStringLiteral("rptSepaUe")};
    return list;
}
