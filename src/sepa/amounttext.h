#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Amounts in whole cents as the windows and lists show them, formatted without passing
// through floating point.
// "1.234,50 €" in German, "1,234.50 €" in English.
QString formatAmountCents(qint64 cents, const QLocale &locale = QLocale());
// The number alone ("1.234,50"), without the currency symbol.
QString formatCentsNumber(qint64 cents, const QLocale &locale = QLocale());
// An amount a user typed, in whole cents: in the number format of the locale or with a point
// ("12.5"), with or without "€"; nothing when it is no amount or has more than two decimals
// (also when read the other way, "12,345" is no twelve thousand).
std::optional<qint64> typedAmountCents(const QString &text);
