#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// One row of a payment list, the columns in the order every list and writer uses. All cells
// are texts as shown; the amount keeps its display form ("1.234,50 €").
struct PaymentRow
{
    QString Mandat; // mandate reference
    QString Ausstellungsdatum; // mandate signature date as a date text
    QString Name;
    QString Verwendungszweck; // remittance text
    QString Betrag; // amount text in the user's number format
    QString Bankname;
    QString BLZ;
    QString Konto;
    QString Land; // two-letter country code
    QString IBAN;
    QString BICFI;
    QString Email;
    QString Strasse;
    QString Nr;
    QString PLZ;
    QString Ort;
    // Not a column: the line of the file the row was read from, 0 when it came from no file.
    int zeile = 0;

    static constexpr int ColumnCount = 16;
    // The column names in list order ("Mandat" ... "Ort").
    static const QStringList &columnNames();
    // Cell by column position (0 = Mandat); an empty text outside the range.
    QString cell(int column) const;
    void setCell(int column, const QString &value);

    // The amount's value: the text without "€" and blanks read as a number in the locale.
    double amountValue(bool *ok = nullptr, const QLocale &locale = QLocale()) const;
};

using PaymentList = QList<PaymentRow>;

// A number in the user's format, with or without "€", group separators and blanks. The text
// "1.234,5" in German gives 1234.5.
double parseAmountText(const QString &text, bool *ok = nullptr, const QLocale &locale = QLocale());
// The amount in whole cents, read as parseAmountText reads it; nothing when the text is no
// number, has more than two decimals or is written with an exponent ("1e3").
std::optional<qint64> amountCents(const QString &text, const QLocale &locale = QLocale());
// The amount as the lists show it: group separators, two decimals and the currency symbol.
QString formatAmountText(double value, const QLocale &locale = QLocale());
// The sum of the rows' amounts in cents (each amount rounded to cents); ok is false when one
// of them is not a number.
qint64 paymentListCents(const PaymentList &rows, bool *ok = nullptr, const QLocale &locale = QLocale());
