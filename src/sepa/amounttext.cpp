#include "sepa/amounttext.h"

#include "sepa/paymentrow.h"

QString formatCentsNumber(qint64 cents, const QLocale &locale)
{
    // The magnitude as unsigned, so that the lowest value has one too.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    const QString fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    QString text = locale.toString(qulonglong(magnitude / 100)) + locale.decimalPoint() + fraction;
    if (cents < 0)
        text.prepend(locale.negativeSign());
    return text;
}

QString formatAmountCents(qint64 cents, const QLocale &locale)
{
    return formatCentsNumber(cents, locale) + QStringLiteral(" €");
}

std::optional<qint64> typedAmountCents(const QString &text)
{
    if (const std::optional<qint64> cents = amountCents(text))
        return cents;
    // A point as the decimal separator, but never a comma read as a thousands separator:
    // "12,345" refused in German stays refused, not twelve thousand.
    QLocale point = QLocale::c();
    point.setNumberOptions(QLocale::RejectGroupSeparator);
    return amountCents(text, point);
}
