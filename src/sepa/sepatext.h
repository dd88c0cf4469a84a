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
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text, 10);
}

} // namespace SepaText
