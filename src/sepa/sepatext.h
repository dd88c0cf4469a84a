#pragma once

#include <QDate>
#include <QLatin1String>
#include <QString>

#include <cstdio>

// Text pieces shared by the SEPA fragments, the writer and the archive.
namespace SepaText {

// Line break and tab indentation of the written files.
inline constexpr QLatin1String NL("\r\n");
inline constexpr QLatin1String T1("\t");
inline constexpr QLatin1String T2("\t\t");
inline constexpr QLatin1String T3("\t\t\t");
inline constexpr QLatin1String T4("\t\t\t\t");
inline constexpr QLatin1String T5("\t\t\t\t\t");
inline constexpr QLatin1String T6("\t\t\t\t\t\t");

// yyyy-MM-dd of a valid date, empty for an invalid one; cheaper than QDate::toString on
// files of tens of thousands of rows.
inline QString isoDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    char text[16];
    if (year < 0 || year > 9999) {
        const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        return QString::fromLatin1(text, qMin(length, 10));
    }
    // The common case, digit by digit: the archive dates every row of a file.
    const auto two = [](char *at, int value) {
        at[0] = char('0' + value / 10);
        at[1] = char('0' + value % 10);
    };
    two(text, year / 100);
    two(text + 2, year % 100);
    text[4] = '-';
    two(text + 5, month);
    text[7] = '-';
    two(text + 8, day);
    return QString::fromLatin1(text, 10);
}

} // namespace SepaText
