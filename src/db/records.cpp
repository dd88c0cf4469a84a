/*
 * Reads and writes records of the main database for the windows: the next SEPAIndex number, an Ort
 * for a Land and PLZ, MandatDaten, the SEPAID from qryprmSEPAIDErmitteln, payee entries in
 * Adressbuch, and the rows of drop-down lists. Each lookup or write takes a Database and has an
 * overload that uses MainDatabase(). Writes run inside a Transaction and turn a caught DbError
 * into a Failed RecordResult whose text ends with the error's description; when there is nothing
 * to write they return a default RecordResult. The list builders share fill, which walks a
 * snapshot cursor and turns each row into texts for DropDownListData.
 */
#include "db/records.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"

#include <QLocale>

#include <functional>

namespace {

// Text columns are compared without case, as the users' earlier databases did.
const QString kAdressbuchEintrag = QStringLiteral(
    "Mandat = :mandat COLLATE NOCASE AND IBAN = :iban COLLATE NOCASE AND Empfaenger = :name COLLATE NOCASE");

// Dates are stored as ISO text; earlier versions stored some as display text, so both forms
// are read.
QString dateText(const QVariant &stored)
{
    // A null stored date shows as empty. A text that parseDateText reads is shown as dd.MM.yyyy,
    // and any other text is shown as stored.
    if (stored.isNull())
        return {};
    const QDate date = parseDateText(stored.toString());
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : stored.toString();
}

QString cell(const Cursor &row, const QString &column)
{
    return row.text(column);
}

RecordResult failure(const QString &text, const DbError &error)
{
    // The message is the caller's text, a line break, and then the DbError description.
    return {RecordResult::Status::Failed, text + QLatin1Char('\n') + error.description()};
}

} // namespace

qint32 NaechsteSepaNummer(Database &db)
{
    // One statement draws the number: a second writer waits for the row and gets the next.
    Transaction transaction(db);
    // COALESCE makes a null Wert count as 0, so the first draw gives 1; with Wert 41 the statement
    // stores 42 and returns it.
    QSqlQuery query = db.exec(QStringLiteral("UPDATE NummernKreise SET Wert = COALESCE(Wert, 0) + 1 "
                                             "WHERE Schluessel = :key RETURNING Wert"),
                              {{QStringLiteral("key"), QStringLiteral("SEPAIndex")}});
    // No SEPAIndex row means nothing was updated; the DbError is thrown before commit, so commit
    // is never reached.
    if (!query.next())
        throw DbError(DbErrorCode::NoCurrentRecord,
                      QStringLiteral("Der Nummernkreis SEPAIndex fehlt in der Tabelle NummernKreise."));
    const qint32 next = query.value(0).toInt();
    // The statement is finished before the commit, so no query is still active when the
    // transaction commits.
    query.finish();
    transaction.commit();
    return next;
}

// Same as the version above, on MainDatabase(); each overload below without a Database argument
// works the same way.
qint32 NaechsteSepaNummer()
{
    return NaechsteSepaNummer(MainDatabase());
}

QString OrtSuchen(Database &db, const QString &land, const QString &plz)
{
    // Land and PLZ are compared without case, and when several rows match, the one with the lowest
    // ID wins.
    const QVariant ort = db.scalar(QStringLiteral("SELECT Ort FROM PLZ WHERE Land = :land COLLATE NOCASE "
                                                  "AND PLZ = :plz COLLATE NOCASE ORDER BY ID LIMIT 1"),
                                   {{QStringLiteral("land"), land}, {QStringLiteral("plz"), plz}});
    // An invalid result gives kNichtErmittelbar, a row whose Ort is null gives an empty text, and
    // any other row gives the stored text.
    if (!ort.isValid())
        return kNichtErmittelbar;
    return ort.isNull() ? QString() : ort.toString();
}

QString OrtSuchen(const QString &land, const QString &plz)
{
    return OrtSuchen(MainDatabase(), land, plz);
}

std::optional<MandatDaten> MandatSuchen(Database &db, const QString &iban, const QString &mandat)
{
    // The IBAN is normalised like the stored ones before the comparison; when several rows match,
    // the one with the lowest ID is used.
    Cursor row = db.snapshot(QStringLiteral("SELECT Mandat, AusstellungsDatum, Email FROM Adressbuch "
                                            "WHERE IBAN = :iban COLLATE NOCASE AND Mandat = :mandat COLLATE NOCASE "
                                            "ORDER BY ID"),
                             {{QStringLiteral("iban"), IbanNormalisieren(iban)}, {QStringLiteral("mandat"), mandat}});
    // No match gives nullopt rather than a MandatDaten with empty fields.
    if (row.eof())
        return std::nullopt;
    // AusstellungsDatum goes through dateText, so a date stored as display text by an earlier
    // version is shown too.
    return MandatDaten {cell(row, QStringLiteral("Mandat")), dateText(row.value(QStringLiteral("AusstellungsDatum"))),
                        cell(row, QStringLiteral("Email"))};
}

std::optional<MandatDaten> MandatSuchen(const QString &iban, const QString &mandat)
{
    return MandatSuchen(MainDatabase(), iban, mandat);
}

QString GlaeubigerIdSuchen(Database &db, const QString &iban, const QString &bisher)
{
    // Runs the stored query qryprmSEPAIDErmitteln with the IBAN passed as it was given for
    // prmIBAN; the result is SEPAID of the first row.
    Cursor row = db.openQuery(QStringLiteral("qryprmSEPAIDErmitteln"), {{QStringLiteral("prmIBAN"), iban}});
    // With no row, the caller's previous value bisher comes back unchanged.
    if (row.eof())
        return bisher;
    return cell(row, QStringLiteral("SEPAID"));
}

QString GlaeubigerIdSuchen(const QString &iban, const QString &bisher)
{
    return GlaeubigerIdSuchen(MainDatabase(), iban, bisher);
}

RecordResult EmpfaengerAnlegen(Database &db, const EmpfaengerAnlage &anlage)
{
    // IBANs are stored as the archive holds them: no blanks, capitals.
    EmpfaengerAnlage e = anlage;
    e.iban = IbanNormalisieren(anlage.iban);
    const QString failed = QStringLiteral("Das Programm konnte den Datensatz in Tabelle Adressbuch nicht speichern!");
    // A blank date means today. A text that parseDateText cannot read fails before the database is
    // touched, and the text is quoted in the message.
    QDate datum = Clock::today();
    if (!e.ausstellungsdatum.trimmed().isEmpty()) {
        datum = parseDateText(e.ausstellungsdatum);
        if (!datum.isValid())
            return failure(
                failed, DbError(DbErrorCode::General, QStringLiteral("„%1“ ist kein Datum.").arg(e.ausstellungsdatum)));
    }
    try {
        Transaction transaction(db);
        Cursor book = db.openTable(
            QStringLiteral("Adressbuch"), kAdressbuchEintrag,
            {{QStringLiteral("mandat"), e.mandat}, {QStringLiteral("iban"), e.iban}, {QStringLiteral("name"), e.name}});
        // An entry with the same Mandat, IBAN and Empfaenger already exists: nothing is written,
        // and a default RecordResult comes back instead of the Written one.
        if (!book.eof())
            return {};
        book.addNew();
        book.setValue(QStringLiteral("Mandat"), e.mandat);
        book.setValue(QStringLiteral("Land"), e.land);
        book.setValue(QStringLiteral("AusstellungsDatum"), datum);
        book.setValue(QStringLiteral("Empfaenger"), e.name);
        book.setValue(QStringLiteral("PLZ"), e.plz);
        book.setValue(QStringLiteral("Ort"), e.ort);
        book.setValue(QStringLiteral("Strasse"), e.strasse);
        book.setValue(QStringLiteral("HausNr"), e.hausNr);
        book.setValue(QStringLiteral("BLZ"), e.blz);
        book.setValue(QStringLiteral("Konto"), e.konto);
        book.setValue(QStringLiteral("IBAN"), e.iban);
        book.setValue(QStringLiteral("BICFI"), e.bic);
        // A null Bankname is written as an empty text, not as null.
        book.setValue(QStringLiteral("Bankname"), e.bankname.isNull() ? QStringLiteral("") : e.bankname);
        book.update();
        transaction.commit();
    } catch (const DbError &error) {
        // Any DbError from opening, adding or updating gives Failed, with the fixed text and the
        // error's description.
        return failure(failed, error);
    }
    return {RecordResult::Status::Written, QStringLiteral("Stammdatensatz hinzugefügt/geändert!")};
}

RecordResult EmpfaengerAnlegen(const EmpfaengerAnlage &empfaenger)
{
    return EmpfaengerAnlegen(MainDatabase(), empfaenger);
}

RecordResult EmpfaengerSpeichern(Database &db, const EmpfaengerDaten &daten)
{
    // IBANs are stored as the archive holds them: no blanks, capitals.
    EmpfaengerDaten e = daten;
    e.iban = IbanNormalisieren(daten.iban);
    const auto orEmpty = [](const QString &text) {
        return text.isNull() ? QStringLiteral("") : text;
    };
    try {
        Transaction transaction(db);
        // A payee is one mandate on one account: two mandates on an IBAN are two entries.
        Cursor book = db.openTable(QStringLiteral("Adressbuch"),
                                   QStringLiteral("COALESCE(Mandat, '') = :mandat COLLATE NOCASE "
                                                  "AND IBAN = :iban COLLATE NOCASE"),
                                   {{QStringLiteral("mandat"), orEmpty(e.mandat)}, {QStringLiteral("iban"), e.iban}},
                                   QStringLiteral("ID"));
        // When the same Mandat and IBAN are stored more than once, the first row by ID is used. A
        // null Mandat in the table compares as empty, so it matches an entry sent without a
        // Mandat.
        const bool neu = book.eof();
        // Mandat, Bemerkungen and Fibukonto are set only for a new entry, and an existing entry
        // keeps its own. A new entry without a Fibukonto gets "*", the account that
        // createMainDatabase inserts.
        if (neu) {
            book.addNew();
            book.setValue(QStringLiteral("Mandat"), e.mandat);
            book.setValue(QStringLiteral("Bemerkungen"), orEmpty(e.bemerkungen));
            book.setValue(QStringLiteral("Fibukonto"), e.fibukonto.isEmpty() ? QStringLiteral("*") : e.fibukonto);
        } else {
            book.moveFirst();
            book.edit();
        }
        // Payment lists read from files carry no address: an empty cell keeps what is stored.
        const auto put = [&](const QString &column, const QString &value) {
            // For an existing entry a blank value is skipped: an Ort of "  " keeps the stored Ort,
            // while "Neustadt" replaces it. Bankname is never written as null.
            if (neu || !value.trimmed().isEmpty())
                book.setValue(column, column == QLatin1String("Bankname") ? orEmpty(value) : value);
        };
        // Both Empfaenger and Name receive the payee's name.
        put(QStringLiteral("Empfaenger"), e.name);
        put(QStringLiteral("Name"), e.name);
        put(QStringLiteral("Land"), e.land);
        put(QStringLiteral("BLZ"), e.blz);
        put(QStringLiteral("Konto"), e.konto);
        put(QStringLiteral("Strasse"), e.strasse);
        put(QStringLiteral("HausNr"), e.hausNr);
        put(QStringLiteral("PLZ"), e.plz);
        put(QStringLiteral("Ort"), e.ort);
        put(QStringLiteral("IBAN"), e.iban);
        put(QStringLiteral("BICFI"), e.bic);
        put(QStringLiteral("Bankname"), e.bankname);
        book.update();
        transaction.commit();
    } catch (const DbError &error) {
        return failure(QStringLiteral("Das Programm konnte die Daten in Tabelle Adressbuch nicht speichern!"), error);
    }
    // On success the result carries no message text, unlike EmpfaengerAnlegen.
    return {RecordResult::Status::Written, QString()};
}

RecordResult EmpfaengerSpeichern(const EmpfaengerDaten &empfaenger)
{
    return EmpfaengerSpeichern(MainDatabase(), empfaenger);
}

RecordResult MandatsdatumSpeichern(Database &db, const QString &mandat, const QString &name, const QString &iban,
                                   const QDate &datum)
{
    try {
        Transaction transaction(db);
        // The entry is found by Mandat, IBAN and Empfaenger, as in EmpfaengerAnlegen, and only the
        // first match by ID is changed.
        Cursor book = db.openTable(QStringLiteral("Adressbuch"), kAdressbuchEintrag,
                                   {{QStringLiteral("mandat"), mandat},
                                    {QStringLiteral("iban"), IbanNormalisieren(iban)},
                                    {QStringLiteral("name"), name}},
                                   QStringLiteral("ID"));
        // With no matching entry, nothing is written and a default RecordResult is returned.
        if (book.eof())
            return {};
        book.edit();
        // Only AusstellungsDatum changes; all other columns keep their values.
        book.setValue(QStringLiteral("AusstellungsDatum"), datum);
        book.update();
        transaction.commit();
    } catch (const DbError &error) {
        return failure(QStringLiteral("Das Programm konnte den Datensatz in Tabelle Adressbuch nicht speichern!"),
                       error);
    }
    return {RecordResult::Status::Written, QString()};
}

RecordResult MandatsdatumSpeichern(const QString &mandat, const QString &name, const QString &iban, const QDate &datum)
{
    return MandatsdatumSpeichern(MainDatabase(), mandat, name, iban, datum);
}

namespace {

DropDownListData fill(Database &db, const QString &sql, const QList<ListColumn> &columns,
                      const std::function<QStringList(const Cursor &)> &line)
{
    // The column headings and widths are copied as given; each caller sets valueColumn,
    // shownColumn, selectedRow and the flags afterwards.
    DropDownListData list;
    list.columns = columns;
    Cursor rows = db.snapshot(sql);
    // Each row of the snapshot is turned into one line of texts by the callback, in the order of
    // the query.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        list.rows << line(rows);
    return list;
}

QStringList texts(const Cursor &row, const QStringList &columns)
{
    QStringList line;
    line.reserve(columns.size());
    // The texts come in the order of the names given, not in the order of the query's columns.
    for (const QString &column : columns)
        line << row.text(column);
    return line;
}

} // namespace

DropDownListData LaenderListe(Database &db)
{
    DropDownListData list
        = fill(db, QStringLiteral("SELECT * FROM Laender ORDER BY ID"),
               {{QStringLiteral("Land"), 0},
                {QStringLiteral("Bezeichnung"), 3000},
                {QStringLiteral("MaxBLZ"), 0},
                {QStringLiteral("MaxKto"), 0},
                {QStringLiteral("Laenge"), 0}},
               [](const Cursor &row) {
                   // The headings MaxBLZ and Laenge show the columns BLZLaenge and GesamtLaenge.
                   return texts(row,
                                {QStringLiteral("Land"), QStringLiteral("Bezeichnung"), QStringLiteral("BLZLaenge"),
                                 QStringLiteral("MaxKto"), QStringLiteral("GesamtLaenge")});
               });
    // A list of more than five rows preselects index 5; a shorter list preselects index 0, and an
    // empty list preselects nothing.
    list.valueColumn = 1;
    list.shownColumn = 2;
    // englishTexts maps each Bezeichnung to the English name that QLocale gives for the Land code
    // of the same row; codes that QLocale does not know add nothing.
    for (const QStringList &row : std::as_const(list.rows)) {
        const QString english = englishCountryName(row.value(0));
        if (!english.isEmpty())
            list.englishTexts.insert(row.value(1), english);
    }
    // The delivered table keeps the default country in its sixth row.
    if (!list.rows.isEmpty())
        list.selectedRow = list.rows.size() > 5 ? 5 : 0;
    return list;
}

QString englishCountryName(const QString &code)
{
    // The code is trimmed and upper-cased first, so " de " is looked up as "DE"; an unknown code
    // gives an empty text.
    const QLocale::Territory territory = QLocale::codeToTerritory(code.trimmed().toUpper());
    return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToString(territory);
}

DropDownListData FibukontenListe(Database &db)
{
    // ORDER BY 1 sorts by Fibukonto, and the first account is preselected when there is any.
    DropDownListData list
        = fill(db, QStringLiteral("SELECT Fibukonto, Bezeichnung FROM Fibukonten ORDER BY 1 ASC"),
               {{QStringLiteral("Fibukonto"), 600}, {QStringLiteral("Bezeichnung"), 2000}}, [](const Cursor &row) {
                   return texts(row, {QStringLiteral("Fibukonto"), QStringLiteral("Bezeichnung")});
               });
    list.valueColumn = 1;
    list.shownColumn = 2;
    list.headersShown = true;
    if (!list.rows.isEmpty())
        list.selectedRow = 0;
    return list;
}

DropDownListData EmailListe(Database &db)
{
    // Only entries whose Email is neither empty nor null are listed, since a null Email fails the
    // <> test too; no row is preselected.
    DropDownListData list
        = fill(db, QStringLiteral("SELECT Empfaenger, Email FROM Adressbuch WHERE Email <> '' ORDER BY ID"),
               {{QStringLiteral("Empfänger"), 1850}, {QStringLiteral("E-Mail"), 2000}}, [](const Cursor &row) {
                   return texts(row, {QStringLiteral("Empfaenger"), QStringLiteral("Email")});
               });
    list.headersShown = true;
    list.switchesListButton = true;
    return list;
}

DropDownListData AdressbuchListe(Database &db)
{
    // Sorted by Mandat, then by ID. The heading BIC shows BICFI, Ausstellungsdatum goes through
    // dateText, and only Mandat, Empfänger and IBAN have a width.
    DropDownListData list
        = fill(db, QStringLiteral("SELECT * FROM Adressbuch ORDER BY Mandat ASC, ID"),
               {{QStringLiteral("Mandat"), 580},
                {QStringLiteral("Empfänger"), 1850},
                {QStringLiteral("Konto"), 0},
                {QStringLiteral("IBAN"), 2000},
                {QStringLiteral("BLZ"), 0},
                {QStringLiteral("BIC"), 0},
                {QStringLiteral("Bankname"), 0},
                {QStringLiteral("Ausstellungsdatum"), 0},
                {QStringLiteral("Land"), 0},
                {QStringLiteral("Email"), 0}},
               [](const Cursor &row) {
                   QStringList line = texts(row,
                                            {QStringLiteral("Mandat"), QStringLiteral("Empfaenger"),
                                             QStringLiteral("Konto"), QStringLiteral("IBAN"), QStringLiteral("BLZ"),
                                             QStringLiteral("BICFI"), QStringLiteral("Bankname")});
                   line << dateText(row.value(QStringLiteral("AusstellungsDatum"))) << row.text(QStringLiteral("Land"))
                        << row.text(QStringLiteral("Email"));
                   return line;
               });
    list.headersShown = true;
    list.switchesListButton = true;
    return list;
}

DropDownListData MandantenListe(Database &db)
{
    // Fifteen columns: Kontoinhaber is the only one with a width, and the other fourteen have
    // width 0. The heading BIC shows BICFI, and logo shows the column Logo.
    QList<ListColumn> columns {{QStringLiteral("Kontoinhaber"), 6000}};
    for (const char *caption : {"Konto", "IBAN", "BLZ", "BIC", "Bankname", "SEPAID", "Land", "URL", "logo", "Strasse",
                                "HausNr", "PLZ", "Ort", "ID"})
        columns << ListColumn {QString::fromLatin1(caption), 0};
    DropDownListData list
        = fill(db, QStringLiteral("SELECT * FROM Anweisender ORDER BY ID"), columns, [](const Cursor &row) {
              return texts(row,
                           {QStringLiteral("Kontoinhaber"), QStringLiteral("Konto"), QStringLiteral("IBAN"),
                            QStringLiteral("BLZ"), QStringLiteral("BICFI"), QStringLiteral("Bankname"),
                            QStringLiteral("SEPAID"), QStringLiteral("Land"), QStringLiteral("URL"),
                            QStringLiteral("Logo"), QStringLiteral("Strasse"), QStringLiteral("HausNr"),
                            QStringLiteral("PLZ"), QStringLiteral("Ort"), QStringLiteral("ID")});
          });
    list.headersShown = true;
    if (!list.rows.isEmpty())
        list.selectedRow = 0;
    return list;
}
