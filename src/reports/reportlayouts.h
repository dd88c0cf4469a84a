#pragma once

#include "reports/bandreport.h"

#include <QFont>
#include <QString>
#include <QStringList>

// The German designs of the six reports.
namespace ReportLayouts {
// rptBegleitzettelSEPA, rptBuchungsUebersicht, rptBuchungsUebersichtAnweisender, rptStatistik,
// rptBuchungManuell, rptSepaUe.
const QStringList &names();
// The name as the program spells it, for a name given in any case; empty when unknown.
QString canonicalName(const QString &name);
// The design of a report; an empty layout for an unknown name.
ReportLayout design(const QString &name);
} // namespace ReportLayouts

// The first installed of "Century Gothic", "URW Gothic", else the system's general font: the
// font of windows and reports.
QString schemeFontFamily();

// The font as windows and reports draw it: every letter on its own. URW Gothic would join "Nr"
// into "№" (and "fi", "ff" into one sign) otherwise; kerning goes with it.
QFont withoutLigatures(QFont font);
