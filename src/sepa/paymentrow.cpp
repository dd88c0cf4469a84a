#include "sepa/paymentrow.h"

#include <QStringList>

#include <cmath>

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

double parseAmountText(const QString &text, bool *ok, const QLocale &locale)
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
    double value = plain.isEmpty() ? 0.0 : locale.toDouble(plain, &valid);
    if (valid && !std::isfinite(value))
        valid = false;
    if (ok)
        *ok = valid;
    return valid ? value : 0.0;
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
