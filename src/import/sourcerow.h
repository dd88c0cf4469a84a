#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// One row of the source list of the conversion workspace: what a reader took from one
// payment of the input file, before it is completed into a payment-list row.
struct SourceRow
{
    QString Mandat; // mandate reference, or the running number of a DTAUS record
    QString Name;
    QString Verwendungszweck; // remittance text
    QString Betrag; // amount text in the user's number format
    QString BLZ;
    QString Konto;
    QString Land;
    QString IBAN;
    QString Strasse;
    QString Nr;
    QString PLZ;
    QString Ort;

    bool checked = false; // the row's check box: only checked rows are transferred
    bool marked = false; // its bank code is unknown or its IBAN is bad (shown bold red)
    int zeile = 0; // the line of the file it was read from; for DTAUS the record's number

    static constexpr int ColumnCount = 12;
    // The column names in list order ("Mandat" ... "Ort").
    static const QStringList &columnNames();
    QString cell(int column) const; // empty outside the range
    void setCell(int column, const QString &value);
};

using SourceList = QList<SourceRow>;

// The number format of figures in messages: that of the program's language (German or
// English), whatever format the amounts of a file are read in.
QLocale messageLocale();

// The import options the import settings dialog sets.
struct ImportSettings
{
    bool FirstRowHeaders = false;
    QString FieldSeparator = QStringLiteral(";"); // ";", "|" or "Tab"
    bool SkipIbanCheck = false;

    static ImportSettings fromAppState();
};

// Numbers of the message table the readers use beyond the older ones.
namespace ImportMeldung {
constexpr int ZeilenUebersprungen = 77; // rows skipped for an empty first field
constexpr int IbanUngueltig = 78; // rows whose IBAN is bad
constexpr int KontrollsummeFalsch = 79; // a DTAUS E record that disagrees with its C records
constexpr int ZuVieleZeilen = 120; // more payments than one SEPA file takes (32,767)
constexpr int ZeileZuLang = 121; // a line longer than any payment line
constexpr int DateiZuGross = 122; // a file larger than any payment list
constexpr int ZeichensatzGemischt = 123; // lines in UTF-8 and lines in another character set
} // namespace ImportMeldung

// A message a reader or the transfer asks the window to show. The number names the text of
// the message table; `count`, when not negative, is appended after one blank, `details`
// (the lines concerned, figures) on a line of their own.
struct ImportMessage
{
    enum class Icon { Information, Warning, Critical };
    int number = 0;
    int count = -1;
    Icon icon = Icon::Information;
    QString details;

    QString text() const;
};

// Header fields of the workspace a reader sets; fields without a value keep theirs.
struct HeaderValues
{
    std::optional<QString> Satzart; // "LK", "AK" or "GK"
    std::optional<QString> BLZ;
    std::optional<QString> Kontoinhaber;
    std::optional<QString> Konto;
    std::optional<QString> IBAN;
    std::optional<QString> BIC;
    std::optional<QString> Bankname;
    std::optional<QString> GlaeubigerId;
    std::optional<QDate> Erstellungsdatum;
    std::optional<QDate> Ausfuehrungsdatum;
};

// The control fields a DTAUS E record states against those of the C records read.
struct KontrollAbweichung
{
    int anzahlDatei = 0;
    qint64 centsDatei = 0;
    int anzahlGelesen = 0;
    qint64 centsGelesen = 0;
    qint64 kontenDatei = 0; // sums of the account numbers
    qint64 kontenGelesen = 0;
    qint64 bankleitzahlenDatei = 0; // sums of the bank codes
    qint64 bankleitzahlenGelesen = 0;

    // Both figures and the difference, amounts in the user's number format; the sums of
    // account numbers and bank codes on lines of their own when they differ.
    QString text() const;
};

// What a reader hands to the workspace: the source rows (they replace the list), the header
// values it set, the count and total of the source when it got that far, and its messages.
struct SourceReadResult
{
    enum class Status {
        Read, // the whole file was read
        Failed, // the reading ended early with a message (rows read before stay)
        Stopped, // the reading ended early without a message (rows read before stay)
    };
    Status status = Status::Read;
    SourceList rows;
    HeaderValues header;
    std::optional<int> anzahl; // "Anzahl Sätze" of the source
    std::optional<double> summe; // "Gesamtbetrag" of the source
    // A DTAUS E record whose count or sum differs from the C records read.
    std::optional<KontrollAbweichung> abweichung;
    QString gesamtbetrag; // the total as shown (CurrencyFormat), when summe is set
    int unbekannteBankleitzahlen = 0;
    QList<ImportMessage> messages;
    QList<int> skippedLines; // lines skipped for an empty first field that hold data
    QString detail; // why the reading ended early, for the command line; empty otherwise

    bool complete() const { return status == Status::Read; }
};
