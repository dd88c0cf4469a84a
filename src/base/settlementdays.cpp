/*
 * Decides on which days TARGET2 settles and counts settlement days forward. istTarget2Tag rejects
 * weekends, the fixed closing days and the two closing days tied to Easter, which easterSunday
 * computes per year; target2TageNach steps a day at a time and lets NaechsterWerktag skip closed
 * days.
 */
#include "base/settlementdays.h"

#include "base/commonhelpers.h"

namespace {

// Easter Sunday of the Gregorian calendar (anonymous Gregorian algorithm).
QDate easterSunday(int year)
{
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

} // namespace

bool istTarget2Tag(const QDate &date)
{
    // Saturday is 6 and Sunday 7 in Qt's numbering; an invalid date is never a settlement day.
    if (!date.isValid() || date.dayOfWeek() >= Qt::Saturday)
        return false;
    const int month = date.month();
    const int day = date.day();
    if ((month == 1 && day == 1) || (month == 5 && day == 1) || (month == 12 && (day == 25 || day == 26)))
        return false;
    // Good Friday and Easter Monday always fall in March or April, so other months skip the Easter
    // calculation.
    if (month == 3 || month == 4) {
        const QDate easter = easterSunday(date.year());
        if (date == easter.addDays(-2) || date == easter.addDays(1))
            return false;
    }
    return true;
}

QDate target2TageNach(const QDate &from, int days)
{
    // Zero or a negative count gives the first settlement day from `from` on.
    if (days <= 0)
        return NaechsterWerktag(from);
    QDate day = from;
    // Each step moves to the next day and on to the first settlement day: from an open Friday, one
    // day gives the Monday when that is open.
    for (int n = 0; n < days; ++n)
        day = NaechsterWerktag(day.addDays(1));
    return day;
}
