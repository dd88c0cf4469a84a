/*
 * Small helpers that share no state. NzText treats a null or invalid variant and an empty text
 * alike as missing. NaechsterWerktag moves only Saturdays and Sundays. addressActionFor picks the
 * desktop action from the text's start.
 */
#include "app/commonhelpers.h"

QString NzText(const QVariant &value, const QString &defaultText)
{
    if (value.isNull() || !value.isValid())
        return defaultText;
    const QString text = value.toString();
    return text.isEmpty() ? defaultText : text;
}

QDate NaechsterWerktag(const QDate &date)
{
    switch (date.dayOfWeek()) {
    case Qt::Saturday:
        return date.addDays(2);
    case Qt::Sunday:
        return date.addDays(1);
    default:
        return date;
    }
}

AddressAction addressActionFor(const QString &text)
{
    if (text.isEmpty())
        return AddressAction::Nothing;
    if (text.startsWith(QLatin1String("http")) || text.left(4).toLower() == QLatin1String("www."))
        return AddressAction::Browser;
    return AddressAction::CommandLine;
}
