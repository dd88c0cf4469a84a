#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The vocabulary of the SEPA files: the two payment kinds, the code lists the creation dialog
// and the conversion workspace offer, and the text conversions for the XML files.

// The kind flag: the option index of the creation dialog.
enum class SepaArt { Lastschrift = 0, Ueberweisung = 1 };

struct SepaArtInfo
{
    SepaArt art;
    QString code; // "DD" / "TRF"
    QString dialogOption; // "SEPA Lastschrift" / "SEPA Überweisung"
    QString painVersion; // "pain.008.001.08" / "pain.001.001.09"
    QString rootElement; // "CstmrDrctDbtInitn" / "CstmrCdtTrfInitn"
    QString transactionElement; // "DrctDbtTxInf" / "CdtTrfTxInf"
    QString dateiname; // "SEPA-LST.XML" / "SEPA-UEB.XML"
};

const SepaArtInfo &sepaArtInfo(SepaArt art);
// The kind of a code "DD" or "TRF" (exact); nullptr for any other text.
const SepaArtInfo *sepaArtVonCode(const QString &code);
// The kind of a flag 0 or 1; nullptr for any other value.
const SepaArtInfo *sepaArtVonFlag(int flag);

// One code list as a two-column drop-down shows it: the code column is returned as the value,
// the label column is shown. The filler always replaces the list's rows, also by no rows.
struct SepaCodeColumn
{
    QString caption;
    int width = 0; // twips
};

struct SepaCodeRow
{
    QString code;
    QString label;
    int proposedDays = 0; // local instruments: days from today to the proposed date

    // The row as the list takes it: code, one tab, label.
    QString line() const { return code + QLatin1Char('\t') + label; }
};

struct SepaCodeList
{
    QList<SepaCodeColumn> columns;
    QList<SepaCodeRow> rows;
    int valueColumn = 1; // counted from 1: the code
    int shownColumn = 2; // the label
    int selectedRow = -1; // 0-based; -1 selects nothing

    int indexOfCode(const QString &code) const; // -1 when absent
};

// DTAUS record kinds "LK", "AK", "GK" of the conversion workspace; nothing selected.
SepaCodeList SatzartenFuellen();
// Sequence types FRST, RCUR, OOFF, FNAL; labels for "DE" or "GB", no rows for other codes.
SepaCodeList SequenzTypenFuellen(const QString &languageCode);
// The local instruments the banks take, CORE and B2B, with the days of their proposed date (6, 1).
SepaCodeList LastschriftArtenFuellen(const QString &languageCode);
// The one message version row "EU" of the kind flag; no row for other flags.
SepaCodeList PainVersionFuellen(int kindFlag);

// Whether a text element keeps umlauts and ß or spells them ae, oe, ue, ss.
enum class SepaUmlaute { Behalten, Ersetzen };

// The one character table of every text element: the SEPA basic set (a-z A-Z 0-9 / - ? : ( )
// . , ' + and blank) and the German banks' & * $ % stay; umlauts and ß stay or are spelled out;
// other letters lose their accents or are written in Latin letters (é → e, ł → l, Ω → O),
// quotation marks become the apostrophe, € becomes EUR, anything else a blank. `changed` tells
// whether anything beyond the umlauts was replaced.
QString sepaZeichensatz(const QString &value, SepaUmlaute umlaute, bool *changed = nullptr);

// The SEPA text conversion: the character table with umlauts spelled out, then XML escaping. Empty or null gives 27
// blanks; without keepLength the result is cut or filled to exactly 27 characters.
QString SepaTextUmwandeln(const QString &value, bool keepLength);
// Escapes &, <, >, the double quote and the apostrophe; nothing else changes.
QString XmlMaskieren(const QString &text);

// The character table with umlauts spelled out, without the XML escaping, so that a text can be
// cut to a field's length before it is escaped: XmlMaskieren(sepaTransliterate(v)) equals
// SepaTextUmwandeln(v, true) for every non-empty v.
QString sepaTransliterate(const QString &value);

// The first `length` characters of a text, never splitting a surrogate pair.
QString sepaCut(const QString &text, int length);

// The execution date the creation dialog proposes: the days of the local instrument (direct
// debit, CORE when unknown) or one day (credit transfer) after today, counted in TARGET2
// settlement days.
QDate sepaVorgeschlagenesDatum(SepaArt art, const QString &lastCode, const QDate &today);
