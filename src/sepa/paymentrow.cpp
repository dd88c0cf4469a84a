#include "sepa/paymentrow.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <optional>

const QStringList &PaymentRow::columnNames()
{
    static const QStringList names {QStringLiteral("Mandat"),  QStringLiteral("Ausstellungsdatum"),
                                    QStringLiteral("Name"),    QStringLiteral("Verwendungszweck"),
                                    QStringLiteral("Betrag"),  QStringLiteral("Bankname"),
                                    QStringLiteral("BLZ"),     QStringLiteral("Konto"),
                                    QStringLiteral("Land"),    QStringLiteral("IBAN"),
                                    QStringLiteral("BICFI"),   QStringLiteral("Email"),
                                    QStringLiteral("Strasse"), QStringLiteral("Nr"),
                                    QStringLiteral("PLZ"),     QStringLiteral("Ort")};
    return names;
}

namespace {
QString PaymentRow::*const kColumns[PaymentRow::ColumnCount] = {&PaymentRow::Mandat,  &PaymentRow::Ausstellungsdatum,
                                                                &PaymentRow::Name,    &PaymentRow::Verwendungszweck,
                                                                &PaymentRow::Betrag,  &PaymentRow::Bankname,
                                                                &PaymentRow::BLZ,     &PaymentRow::Konto,
                                                                &PaymentRow::Land,    &PaymentRow::IBAN,
                                                                &PaymentRow::BICFI,   &PaymentRow::Email,
                                                                &PaymentRow::Strasse, &PaymentRow::Nr,
                                                                &PaymentRow::PLZ,     &PaymentRow::Ort};
} // namespace

QString PaymentRow::cell(int column) const
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return this->*kColumns[column];
}

void PaymentRow::setCell(int column, const QString &value)
{
    if (column >= 0 && column < ColumnCount)
        this->*kColumns[column] = value;
}

double PaymentRow::amountValue(bool *ok, const QLocale &locale) const
{
    return parseAmountText(Betrag, ok, locale);
}

namespace {
// The common form of an amount, digits with at most one decimal separator and no group
// separators, read without the locale's general parser (lists hold thousands of them).
// Anything else is left to QLocale, which reads such texts the same way.
bool plainDecimal(const QString &text, const QLocale &locale, double *value)
{
    const QString point = locale.decimalPoint();
    if (point.size() != 1)
        return false;
    const QChar decimal = point.at(0);
    qsizetype i = 0;
    const bool negative = text.at(0) == QLatin1Char('-');
    if (negative)
        i = 1;
    char digits[40];
    int used = 0;
    bool inFraction = false;
    bool any = false;
    if (negative)
        digits[used++] = '-';
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (used >= 38)
            return false;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits[used++] = char(c.unicode());
            any = true;
        } else if (c == decimal && !inFraction) {
            inFraction = true;
            digits[used++] = '.';
        } else {
            return false;
        }
    }
    if (!any)
        return false;
    // from_chars reads exactly as the locale's parser does, without depending on the C locale.
    const auto result = std::from_chars(digits, digits + used, *value);
    return result.ec == std::errc() && result.ptr == digits + used;
}
} // namespace

namespace {
// Reads an amount; `number` receives the text that was read as the number (without currency
// signs and blanks), so that callers can look at how it was written.
double parseAmount(const QString &text, bool *ok, const QLocale &locale, QString *number)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        // The currency sign and every kind of blank (lists use a non-breaking one) go.
        if (c == QChar(0x20AC) || c.isSpace())
            continue;
        plain += c;
    }
    bool valid = false;
    double value = 0.0;
    if (!plain.isEmpty() && !plainDecimal(plain, locale, &value)) {
        value = locale.toDouble(plain, &valid);
        if (!valid) {
            // Amounts shown in the locale's own currency ("1,234.50 $", "12,00 CHF").
            for (const QString &symbol :
                 {locale.currencySymbol(QLocale::CurrencySymbol), locale.currencySymbol(QLocale::CurrencyIsoCode)}) {
                if (!symbol.isEmpty())
                    plain.remove(symbol);
            }
            value = locale.toDouble(plain, &valid);
        }
    } else {
        valid = !plain.isEmpty();
    }
    if (valid && !std::isfinite(value))
        valid = false;
    if (ok)
        *ok = valid;
    if (number)
        *number = plain;
    return valid ? value : 0.0;
}
} // namespace

namespace {
// The common form of an amount in files and lists: an optional minus, up to 13 digits, and one
// or two decimals after the locale's decimal point, nothing else. Read straight to cents, as
// the general reading below reads it; nothing for any other form, which that reading takes.
std::optional<qint64> plainCents(const QString &text, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    if (point.size() != 1)
        return std::nullopt;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && text.at(0) == QLatin1Char('-');
    if (negative)
        i = 1;
    const auto digit = [&text](qsizetype at) {
        const char16_t c = text.at(at).unicode();
        return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
    };
    qint64 cents = 0;
    int wholeDigits = 0;
    for (; i < n && digit(i) >= 0; ++i) {
        if (++wholeDigits > 13)
            return std::nullopt;
        cents = cents * 10 + digit(i);
    }
    if (wholeDigits == 0)
        return std::nullopt;
    int decimals = 0;
    if (i < n) {
        if (text.at(i) != point.at(0))
            return std::nullopt;
        qint64 fraction = 0;
        for (++i; i < n && digit(i) >= 0; ++i) {
            if (++decimals > 2)
                return std::nullopt;
            fraction = fraction * 10 + digit(i);
        }
        if (decimals == 0 || i < n)
            return std::nullopt;
        cents = cents * 100 + (decimals == 1 ? fraction * 10 : fraction);
    } else {
        cents *= 100;
    }
    return negative ? -cents : cents;
}
} // namespace

double parseAmountText(const QString &text, bool *ok, const QLocale &locale)
{
    // The plain form gives the same number as the general reading, a minus zero included.
    if (const std::optional<qint64> cents = plainCents(text, locale)) {
        if (ok)
            *ok = true;
        return *cents == 0 && text.startsWith(QLatin1Char('-')) ? -0.0 : double(*cents) / 100.0;
    }
    return parseAmount(text, ok, locale, nullptr);
}

std::optional<qint64> amountCents(const QString &text, const QLocale &locale)
{
    if (const std::optional<qint64> cents = plainCents(text, locale))
        return cents;
    bool valid = false;
    QString number;
    const double value = parseAmount(text, &valid, locale, &number);
    if (!valid || std::fabs(value) >= 1e15)
        return std::nullopt;
    // Only the digits of the number are looked at: a currency code such as "EUR" is no exponent.
    for (const QChar c : number) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            return std::nullopt;
    }
    const QString exponent = locale.exponential();
    if (!exponent.isEmpty() && number.contains(exponent, Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype point = number.lastIndexOf(locale.decimalPoint());
    if (point >= 0) {
        int decimals = 0;
        for (qsizetype i = point + locale.decimalPoint().size(); i < number.size(); ++i) {
            if (number.at(i).isDigit())
                ++decimals;
        }
        if (decimals > 2)
            return std::nullopt;
    }
    return std::llround(value * 100.0);
}

QString formatAmountText(double value, const QLocale &locale)
{
    return locale.toString(value, 'f', 2) + QStringLiteral(" €");
}

qint64 paymentListCents(const PaymentList &rows, bool *ok, const QLocale &locale)
{
    qint64 cents = 0;
    bool all = true;
    for (const PaymentRow &row : rows) {
        bool valid = false;
        const double value = row.amountValue(&valid, locale);
        if (!valid)
            all = false;
        else
            cents += std::llround(value * 100.0);
    }
    if (ok)
        *ok = all;
    return cents;
}
