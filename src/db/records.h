#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Record operations that several windows share: the archive number range, lookups of town,
// mandate and creditor identifier, adding and saving payees in the address book, and the data
// of the multi-column drop-down lists. Nothing here shows a message: operations that a window
// reports return the text it shows.

// The outcome of a write that the calling window reports.
struct RecordResult
{
    enum class Status { Written, Unchanged, Failed };
    Status status = Status::Unchanged;
    QString message; // the text the window shows; empty when it shows nothing

    bool failed() const { return status == Status::Failed; }
};

// The next archive key from the number range 'SEPAIndex', stored at once. Runs inside the
// caller's transaction when one is open. Throws DbError 3021 when the range is missing.
qint32 NaechsteSepaNummer(Database &db);
qint32 NaechsteSepaNummer();

// The town of a post code (the first match), or "Nicht ermittelbar".
QString OrtSuchen(Database &db, const QString &land, const QString &plz);
QString OrtSuchen(const QString &land, const QString &plz);

struct MandatDaten
{
    QString mandat; // as stored
    QString ausstellungsdatum; // "dd.MM.yyyy" (stored as ISO or, by earlier versions, as such text)
    QString email; // empty when none
};

// The address-book entry of an IBAN and mandate reference; nothing when there is none, so the
// caller keeps its values.
std::optional<MandatDaten> MandatSuchen(Database &db, const QString &iban, const QString &mandat);
std::optional<MandatDaten> MandatSuchen(const QString &iban, const QString &mandat);

// The creditor identifier of the client with that IBAN, or `bisher` when there is none.
QString GlaeubigerIdSuchen(Database &db, const QString &iban, const QString &bisher = {});
QString GlaeubigerIdSuchen(const QString &iban, const QString &bisher = {});

struct EmpfaengerAnlage
{
    QString mandat;
    QString ausstellungsdatum; // a date text; empty stands for today
    QString name;
    QString land;
    QString plz;
    QString ort;
    QString strasse;
    QString hausNr;
    QString blz;
    QString konto;
    QString iban;
    QString bic;
    QString bankname;
};

// Adds a payee to the address book unless one with the same mandate, IBAN and name exists
// (Unchanged). Written carries "Stammdatensatz hinzugefügt/geändert!".
RecordResult EmpfaengerAnlegen(Database &db, const EmpfaengerAnlage &empfaenger);
RecordResult EmpfaengerAnlegen(const EmpfaengerAnlage &empfaenger);

struct EmpfaengerDaten
{
    QString mandat;
    QString name;
    QString land;
    QString blz;
    QString konto;
    QString iban;
    QString bic;
    QString bankname;
    QString bemerkungen;
    QString fibukonto; // "*" when empty
    QString strasse;
    QString hausNr;
    QString plz;
    QString ort;
};

// Saves a payee under its mandate and IBAN: a new entry, or the entry of that mandate and IBAN
// with the new name, address and bank data; an empty value keeps the stored one, and remarks
// and accounting account stay. All or nothing.
RecordResult EmpfaengerSpeichern(Database &db, const EmpfaengerDaten &empfaenger);
RecordResult EmpfaengerSpeichern(const EmpfaengerDaten &empfaenger);

// Sets the signature date of the entry with that mandate, IBAN and name, when there is one.
RecordResult MandatsdatumSpeichern(Database &db, const QString &mandat, const QString &name, const QString &iban,
                                   const QDate &datum);
RecordResult MandatsdatumSpeichern(const QString &mandat, const QString &name, const QString &iban, const QDate &datum);

// What a multi-column drop-down field shows: its columns, the rows as texts (one per column),
// which column holds the value and which is shown (counted from 1), and the line to select.
// When `rows` is empty the field is left as it was.
struct ListColumn
{
    QString caption;
    int width = 0; // twips; 0 hides the column
};

struct DropDownListData
{
    QList<ListColumn> columns;
    QList<QStringList> rows;
    int valueColumn = 1;
    int shownColumn = 1;
    bool headersShown = false;
    int selectedRow = -1; // 0-based; -1 keeps the selection
    bool switchesListButton = false; // the field's list button goes on when there are rows
    // English texts of this list's own cells by their German text, for words no general table
    // knows (the countries' names); shown in English, never stored.
    QHash<QString, QString> englishTexts;
};

DropDownListData LaenderListe(Database &db); // countries, the sixth line selected, with English names
// The English name of a country by its ISO code ("DE" gives "Germany"); empty for a code that
// names no country.
QString englishCountryName(const QString &code);
DropDownListData FibukontenListe(Database &db); // accounting accounts
DropDownListData EmailListe(Database &db); // address-book entries with an e-mail address
DropDownListData AdressbuchListe(Database &db); // the address book by mandate
DropDownListData MandantenListe(Database &db); // the clients (table Anweisender), their ID in column 15
