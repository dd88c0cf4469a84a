/*
 * Turns dates and moments into the program's display text, with the format chosen by the language
 * code: only "GB" gives the year-first order, and every other code, an empty one included, the
 * German dotted order.
 */
#include "base/datetext.h"

QString dateFormatFor(const QString &languageCode)
{
    return languageCode == QLatin1String("GB") ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("dd.MM.yyyy");
}

QString shownDateText(const QDate &date, const QString &languageCode)
{
    return date.isValid() ? date.toString(dateFormatFor(languageCode)) : QString();
}

QString shownMomentText(const QDateTime &moment, const QString &languageCode)
{
    return moment.isValid() ? moment.toString(dateFormatFor(languageCode) + QStringLiteral(" HH:mm:ss")) : QString();
}
