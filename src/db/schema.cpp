/*
 * Describes the program's database tables as two fixed lists of TableDef values, the main data
 * tables and the language and report tables, and uses those lists to set up a database. Each list
 * is built on the first call to its accessor and kept for the rest of the run, so the pointers
 * returned by the name lookups stay valid. canonicalName maps any spelling of a table, column or
 * stored-query result name to the spelling defined here. createMissing adds only the absent
 * tables, in one transaction, and on the PostgreSQL server first adds a collation that ignores
 * case. continueKeys moves the server's key sequences past the highest stored keys.
 */
#include "db/schema.h"

#include "db/database.h"
#include "db/storedqueries.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// A text column of the given size, 255 when none is given; several long texts below pass 0 as the
// size.
ColumnDef text(const QString &name, int size = 255)
{
    return ColumnDef {name, ColumnKind::Text, size};
}
ColumnDef col(const QString &name, ColumnKind kind)
{
    return ColumnDef {name, kind};
}
// An integer (Long) primary key, named "ID" unless another name is given; continueKeys later
// treats such a column as having a server sequence.
ColumnDef key(const QString &name = QStringLiteral("ID"))
{
    ColumnDef c {name, ColumnKind::Long};
    c.primaryKey = true;
    return c;
}
// Takes the column by value and returns the changed copy, so calls can be nested inside a table's
// column list.
ColumnDef withDefault(ColumnDef c, const QVariant &value)
{
    c.defaultValue = value;
    return c;
}
// Marks the column as refusing empty text.
ColumnDef noZeroLength(ColumnDef c)
{
    c.allowZeroLength = false;
    return c;
}

// The creation stamps: the creation date and the user, plus a 50-character Computer column unless
// withComputer is false (Fibukonten and BLZ leave it out).
QList<ColumnDef> stamps(bool withComputer = true)
{
    QList<ColumnDef> c {col(QStringLiteral("DatumAnlage"), ColumnKind::Date), text(QStringLiteral("Anwender"))};
    if (withComputer)
        c << text(QStringLiteral("Computer"), 50);
    return c;
}

// A client's advance notices: the days between notice and collection, and the e-mail in
// German and English.
QList<ColumnDef> clientNoticeColumns()
{
    // The default of 14 notice days applies to rows that do not set Vorlauftage; the two mail
    // texts pass size 0 like the other long texts.
    return {withDefault(col(QStringLiteral("Vorlauftage"), ColumnKind::Long), 14),
            text(QStringLiteral("VorabinfoBetreff")), text(QStringLiteral("VorabinfoText"), 0),
            text(QStringLiteral("VorabinfoBetreffEN")), text(QStringLiteral("VorabinfoTextEN"), 0)};
}

// Builds the main tables in a fixed order. The order matters for canonicalName, which keeps the
// first spelling it meets for a name.
QList<TableDef> buildMain()
{
    QList<TableDef> t;

    // The clients. Their ID column comes after the stamps, and the advance-notice columns follow
    // it.
    t << TableDef {QStringLiteral("Anweisender"),
                   QList<ColumnDef> {text(QStringLiteral("Kontoinhaber")),
                                     text(QStringLiteral("SEPAID"), 35),
                                     text(QStringLiteral("Bemerkungen"), 0),
                                     withDefault(text(QStringLiteral("Land"), 2), QStringLiteral("DE")),
                                     text(QStringLiteral("BLZ"), 50),
                                     text(QStringLiteral("Konto"), 50),
                                     text(QStringLiteral("Bankname")),
                                     text(QStringLiteral("IBAN"), 50),
                                     text(QStringLiteral("BICFI"), 50),
                                     text(QStringLiteral("Email")),
                                     text(QStringLiteral("URL")),
                                     text(QStringLiteral("Name")),
                                     text(QStringLiteral("Strasse")),
                                     text(QStringLiteral("HausNr")),
                                     text(QStringLiteral("PLZ"), 100),
                                     text(QStringLiteral("Ort")),
                                     text(QStringLiteral("Telefon")),
                                     text(QStringLiteral("Mobil")),
                                     text(QStringLiteral("Internet")),
                                     text(QStringLiteral("Logo"))}
                       + stamps() + QList<ColumnDef> {key()} + clientNoticeColumns(),
                   {}};

    // The payees. The index on IBAN and Mandat matches the mandate-and-IBAN key that the payee
    // lookups and saves in records.h describe. Fibukonto refuses an empty text, and
    // EmpfaengerDaten uses "*" for an empty account.
    t << TableDef {
        QStringLiteral("Adressbuch"),
        QList<ColumnDef> {
            text(QStringLiteral("Mandat"), 35),    col(QStringLiteral("AusstellungsDatum"), ColumnKind::Date),
            text(QStringLiteral("Empfaenger")),    withDefault(text(QStringLiteral("Land"), 2), QStringLiteral("DE")),
            text(QStringLiteral("BLZ"), 50),       text(QStringLiteral("Konto"), 50),
            text(QStringLiteral("Bankname")),      text(QStringLiteral("IBAN"), 50),
            text(QStringLiteral("BICFI"), 50),     noZeroLength(text(QStringLiteral("Fibukonto"), 15)),
            text(QStringLiteral("Email"), 100),    text(QStringLiteral("Name")),
            text(QStringLiteral("Strasse")),       text(QStringLiteral("HausNr")),
            text(QStringLiteral("PLZ"), 100),      text(QStringLiteral("Ort")),
            text(QStringLiteral("Telefon")),       text(QStringLiteral("Mobil")),
            text(QStringLiteral("Internet")),      text(QStringLiteral("Logo")),
            text(QStringLiteral("Bemerkungen"), 0)}
            + stamps() + QList<ColumnDef> {key()},
        {IndexDef {QStringLiteral("idxAdressbuchIBANMandat"), {QStringLiteral("IBAN"), QStringLiteral("Mandat")}}}};

    // The bookings. Both indexes pair a client column, the name or the ID, with ArchivJN, so a
    // client's open or archived bookings can be selected through either column.
    t << TableDef {
        QStringLiteral("Buchungen"),
        {key(), text(QStringLiteral("Mandant")), text(QStringLiteral("Mandat")),
         col(QStringLiteral("Datum"), ColumnKind::Date), text(QStringLiteral("Name")),
         text(QStringLiteral("Verwendungszweck")), col(QStringLiteral("Betrag"), ColumnKind::Double),
         text(QStringLiteral("Bankname")), text(QStringLiteral("BLZ"), 50), text(QStringLiteral("Konto"), 50),
         text(QStringLiteral("IBAN"), 50), text(QStringLiteral("BICFI"), 50), text(QStringLiteral("EMail"), 50),
         col(QStringLiteral("ArchivJN"), ColumnKind::YesNo),
         // the day the booking was made; the collection date once a file took it
         col(QStringLiteral("Buchungsdatum"), ColumnKind::Date), col(QStringLiteral("MandantID"), ColumnKind::Long),
         // FRST, RCUR, OOFF or FNAL; the file's once a file took the booking
         text(QStringLiteral("Sequenztyp"), 4),
         // the file and position that took the booking
         col(QStringLiteral("SEPAIndex"), ColumnKind::Long), col(QStringLiteral("pos"), ColumnKind::Integer),
         // the booking this one was carried over from
         col(QStringLiteral("Herkunft"), ColumnKind::Long),
         // the advance notice: when, to which address, for which collection date
         col(QStringLiteral("VorabinfoAm"), ColumnKind::Date), text(QStringLiteral("VorabinfoAn")),
         col(QStringLiteral("VorabinfoFaellig"), ColumnKind::Date)},
        {IndexDef {QStringLiteral("idxBuchungenMandantArchivJN"),
                   {QStringLiteral("Mandant"), QStringLiteral("ArchivJN")}},
         IndexDef {QStringLiteral("idxBuchungenMandantIDArchivJN"),
                   {QStringLiteral("MandantID"), QStringLiteral("ArchivJN")}}}};

    // Accounting accounts are keyed by their text, so continueKeys skips this table.
    ColumnDef fibukonto = text(QStringLiteral("Fibukonto"), 25);
    fibukonto.primaryKey = true;
    t << TableDef {
        QStringLiteral("Fibukonten"),
        QList<ColumnDef> {fibukonto, text(QStringLiteral("Bezeichnung")), text(QStringLiteral("Beschreibung"))}
            + stamps(false),
        {}};

    // The bank-code table: TypJN defaults to false, and the Land and BLZ index serves lookups by
    // country and bank code.
    t << TableDef {QStringLiteral("BLZ"),
                   QList<ColumnDef> {withDefault(text(QStringLiteral("Land"), 2), QStringLiteral("DE")),
                                     text(QStringLiteral("BLZ"), 50), text(QStringLiteral("Name")),
                                     text(QStringLiteral("PLZ"), 100), text(QStringLiteral("Ort")),
                                     text(QStringLiteral("BIC"), 50)}
                       + stamps(false)
                       + QList<ColumnDef> {withDefault(col(QStringLiteral("TypJN"), ColumnKind::YesNo), false), key()},
                   {IndexDef {QStringLiteral("idxBLZLandBLZ"), {QStringLiteral("Land"), QStringLiteral("BLZ")}}}};

    // The country key is a Byte, not a Long, yet continueKeys still visits it, because it only
    // skips text keys.
    ColumnDef laenderId = col(QStringLiteral("ID"), ColumnKind::Byte);
    laenderId.primaryKey = true;
    t << TableDef {QStringLiteral("Laender"),
                   {text(QStringLiteral("Land"), 2), text(QStringLiteral("Bezeichnung")),
                    col(QStringLiteral("BLZLaenge"), ColumnKind::Byte), col(QStringLiteral("MaxKto"), ColumnKind::Byte),
                    col(QStringLiteral("GesamtLaenge"), ColumnKind::Byte),
                    col(QStringLiteral("BLZStart"), ColumnKind::Byte), laenderId},
                   {}};

    // Towns by country and post code. The index on Land and PLZ matches OrtSuchen's search by
    // country and post code.
    t << TableDef {
        QStringLiteral("PLZ"),
        {text(QStringLiteral("Land"), 2), text(QStringLiteral("PLZ"), 100), text(QStringLiteral("Ort")), key()},
        {IndexDef {QStringLiteral("idxPLZLandPLZ"), {QStringLiteral("Land"), QStringLiteral("PLZ")}}}};

    // File heads are keyed by SEPAIndex itself and not by an "ID" column. The same ColumnDef is
    // copied into SEPAAusstehend below, so it is that table's key too.
    ColumnDef sepaIndex = col(QStringLiteral("SEPAIndex"), ColumnKind::Long);
    sepaIndex.primaryKey = true;
    t << TableDef {QStringLiteral("SEPAKoepfe"),
                   QList<ColumnDef> {sepaIndex, text(QStringLiteral("Art"), 3),
                                     col(QStringLiteral("Ausfuehrungsdatum"), ColumnKind::Date),
                                     text(QStringLiteral("ReferenzID")), text(QStringLiteral("Dateiname"), 0),
                                     col(QStringLiteral("AnzahlDatensaetze"), ColumnKind::Long),
                                     col(QStringLiteral("Kontrollsumme"), ColumnKind::Double),
                                     text(QStringLiteral("SEPAID"), 35), text(QStringLiteral("Kontoinhaber")),
                                     text(QStringLiteral("Bankname")), text(QStringLiteral("IBAN"), 50),
                                     text(QStringLiteral("BICFI"), 50), text(QStringLiteral("LastCode"), 10),
                                     text(QStringLiteral("LastType"), 10), text(QStringLiteral("NachrichtenID"), 50)}
                       + stamps(),
                   {IndexDef {QStringLiteral("idxSEPAKoepfeKontoinhaberIBAN"),
                              {QStringLiteral("Kontoinhaber"), QStringLiteral("IBAN")}},
                    IndexDef {QStringLiteral("idxSEPAKoepfeNachrichtenID"), {QStringLiteral("NachrichtenID")}}}};

    // Every message identifier written into a file, archived, written again or not archived, so
    // that no later file repeats one; a row stays when its file is deleted or taken back.
    ColumnDef nachrichtenId = text(QStringLiteral("NachrichtenID"), 50);
    // As a primary key, the message identifier cannot be stored twice, so a file that reuses an
    // identifier fails on insert here.
    nachrichtenId.primaryKey = true;
    t << TableDef {QStringLiteral("SEPANachrichtenIDs"),
                   {nachrichtenId, col(QStringLiteral("SEPAIndex"), ColumnKind::Long),
                    text(QStringLiteral("Dateiname"), 0), col(QStringLiteral("DatumAnlage"), ColumnKind::Date)},
                   {}};

    // Archived files committed but not yet in place; the next start settles each row.
    t << TableDef {QStringLiteral("SEPAAusstehend"),
                   {sepaIndex, text(QStringLiteral("Dateiname"), 0), text(QStringLiteral("Entwurf"), 0),
                    text(QStringLiteral("Sicherung"), 0), text(QStringLiteral("NachrichtenID"), 50)},
                   {}};

    // The transactions of each archived file. The index on SEPAIndex and pos finds the rows of one
    // file in position order.
    t << TableDef {QStringLiteral("SEPADetaildaten"),
                   QList<ColumnDef> {
                       col(QStringLiteral("SEPAIndex"), ColumnKind::Long), text(QStringLiteral("Art"), 3),
                       col(QStringLiteral("pos"), ColumnKind::Integer), text(QStringLiteral("Mandat"), 35),
                       col(QStringLiteral("AusstellungsDatum"), ColumnKind::Date), text(QStringLiteral("Empfaenger")),
                       text(QStringLiteral("IBAN"), 50), text(QStringLiteral("BICFI"), 50),
                       text(QStringLiteral("Konto"), 50), text(QStringLiteral("BLZ"), 50),
                       text(QStringLiteral("Bankname")), col(QStringLiteral("Betrag"), ColumnKind::Double),
                       col(QStringLiteral("ErstellungsDatum"), ColumnKind::Date),
                       text(QStringLiteral("Verwendungszweck"), 0), text(QStringLiteral("TransactionsID"), 35)}
                       + stamps()
                       + QList<ColumnDef> {key(), col(QStringLiteral("VorabinfoAm"), ColumnKind::Date),
                                           text(QStringLiteral("VorabinfoAn")),
                                           col(QStringLiteral("VorabinfoFaellig"), ColumnKind::Date)},
                   {IndexDef {QStringLiteral("idxSEPADetaildatenSEPAIndexPos"),
                              {QStringLiteral("SEPAIndex"), QStringLiteral("pos")}}}};

    // Returned and rejected payments reported by the banks, one row per archived transaction
    // at most, so that a bank file read twice adds nothing.
    t << TableDef {
        QStringLiteral("SEPARueckgaben"),
        QList<ColumnDef> {
            key(), col(QStringLiteral("SEPAIndex"), ColumnKind::Long), col(QStringLiteral("pos"), ColumnKind::Integer),
            text(QStringLiteral("Grund"), 35), col(QStringLiteral("Datum"), ColumnKind::Date),
            col(QStringLiteral("Betrag"), ColumnKind::Double), col(QStringLiteral("Gebuehren"), ColumnKind::Double),
            text(QStringLiteral("Quelle"), 0), text(QStringLiteral("Nachrichtentyp"), 35),
            text(QStringLiteral("Referenz")), col(QStringLiteral("NeuSEPAIndex"), ColumnKind::Long)}
            + stamps(),
        {IndexDef {QStringLiteral("idxSEPARueckgabenSEPAIndexPos"),
                   {QStringLiteral("SEPAIndex"), QStringLiteral("pos")},
                   true},
         IndexDef {QStringLiteral("idxSEPARueckgabenDatum"), {QStringLiteral("Datum")}}}};

    // Named counters, one Wert per Schluessel. The text key makes continueKeys leave this table
    // alone.
    ColumnDef schluessel = text(QStringLiteral("Schluessel"), 50);
    schluessel.primaryKey = true;
    t << TableDef {QStringLiteral("NummernKreise"), {schluessel, col(QStringLiteral("Wert"), ColumnKind::Long)}, {}};

    // Mail settings, keyed by the server name, so each server has at most one row.
    ColumnDef server = text(QStringLiteral("Server"));
    server.primaryKey = true;
    t << TableDef {QStringLiteral("EmailOption"),
                   {server, col(QStringLiteral("Port"), ColumnKind::Integer), text(QStringLiteral("Benutzername")),
                    text(QStringLiteral("Passwort")), text(QStringLiteral("AbsenderName")),
                    text(QStringLiteral("EmailAbsender")), col(QStringLiteral("Vertraulichkeit"), ColumnKind::Byte),
                    col(QStringLiteral("Prioritaet"), ColumnKind::Byte),
                    col(QStringLiteral("Lesebestaetigung"), ColumnKind::YesNo),
                    col(QStringLiteral("Authentifizierung"), ColumnKind::YesNo)},
                   {}};

    // Message texts by ID, with the German text in DE and the English one in GB.
    t << TableDef {
        QStringLiteral("Meldungen"), {key(), text(QStringLiteral("DE"), 0), text(QStringLiteral("GB"), 0)}, {}};
    return t;
}

// Builds the tables of screen and report texts. The DE and GB columns hold the German and English
// versions of each entry.
QList<TableDef> buildLanguage()
{
    QList<TableDef> t;
    t << TableDef {
        QStringLiteral("Formulare"),
        {text(QStringLiteral("Formularname")), text(QStringLiteral("DE")), text(QStringLiteral("GB")), key()},
        {IndexDef {QStringLiteral("idxFormulare"), {QStringLiteral("Formularname")}}}};
    t << TableDef {QStringLiteral("LabelUebersetzung"),
                   {text(QStringLiteral("FormularName")), text(QStringLiteral("Feldname")),
                    text(QStringLiteral("DE"), 0), text(QStringLiteral("GB"), 0), key()},
                   {IndexDef {QStringLiteral("idxLabelUebersetzung"),
                              {QStringLiteral("FormularName"), QStringLiteral("Feldname")}}}};
    t << TableDef {QStringLiteral("LabelUebersetzungSSTab"),
                   {text(QStringLiteral("FormularName")), text(QStringLiteral("SSTab")), text(QStringLiteral("DE")),
                    text(QStringLiteral("GB")), key()},
                   {}};
    t << TableDef {QStringLiteral("LabelUebersetzungListView"),
                   {text(QStringLiteral("FormularName")), text(QStringLiteral("ListView")),
                    col(QStringLiteral("Index1"), ColumnKind::Integer), text(QStringLiteral("DE")),
                    text(QStringLiteral("GB")), text(QStringLiteral("Width"), 20), key()},
                   {IndexDef {QStringLiteral("idxLabelUebersetzungListView"),
                              {QStringLiteral("FormularName"), QStringLiteral("ListView")}}}};
    t << TableDef {QStringLiteral("tblLabelUebersetzungBar"),
                   {text(QStringLiteral("FormularName")), text(QStringLiteral("Feldname")),
                    col(QStringLiteral("POS"), ColumnKind::Integer), text(QStringLiteral("DE")),
                    text(QStringLiteral("GB")), text(QStringLiteral("DEToolTipText"), 0),
                    text(QStringLiteral("GBToolTipText"), 0), text(QStringLiteral("DEToolTipTitel")),
                    text(QStringLiteral("GBToolTipTitel")), key()},
                   {}};
    t << TableDef {QStringLiteral("Popup"),
                   {text(QStringLiteral("FormularName")), text(QStringLiteral("Feldname")),
                    col(QStringLiteral("Item"), ColumnKind::Integer), text(QStringLiteral("DE")),
                    text(QStringLiteral("GB")), key()},
                   {}};

    // The report layout columns, appended in the order shown. Each loop only shortens a run of
    // columns of the same kind; for example, the six Doubles from ReportWidth to RightMargin
    // directly follow Control.
    QList<ColumnDef> report {text(QStringLiteral("Reportname")), text(QStringLiteral("Control"))};
    for (const char *name : {"ReportWidth", "Orientation", "TopMargin", "BottomMargin", "LeftMargin", "RightMargin"})
        report << col(QString::fromLatin1(name), ColumnKind::Double);
    report << text(QStringLiteral("Title"));
    for (const char *name : {"SectionsForcePageBreak", "SectionsKeepTogether", "SectionsVisible", "Visible"})
        report << col(QString::fromLatin1(name), ColumnKind::YesNo);
    for (const char *name : {"BorderStyle", "PosTop", "PosLeft", "Height", "Width"})
        report << col(QString::fromLatin1(name), ColumnKind::Double);
    report << text(QStringLiteral("Font")) << col(QStringLiteral("FontSize"), ColumnKind::Double);
    for (const char *name : {"Bold", "Italic", "Underline"})
        report << col(QString::fromLatin1(name), ColumnKind::YesNo);
    for (const char *name : {"BackColor", "ForeColor", "Alignment"})
        report << col(QString::fromLatin1(name), ColumnKind::Long);
    report << col(QStringLiteral("CanGrow"), ColumnKind::YesNo) << text(QStringLiteral("DataField"))
           << col(QStringLiteral("Shape"), ColumnKind::Integer)
           << col(QStringLiteral("FunctionType"), ColumnKind::Integer) << text(QStringLiteral("DE"), 0)
           << text(QStringLiteral("GB"), 0) << key();
    t << TableDef {
        QStringLiteral("Berichte"),
        report,
        {IndexDef {QStringLiteral("idxBerichte"), {QStringLiteral("Reportname"), QStringLiteral("Control")}}}};
    return t;
}

// A linear search that ignores case. It returns a pointer into `tables`, or nullptr when no table
// has that name; if two names matched, the first would win.
const TableDef *findIn(const QList<TableDef> &tables, const QString &name)
{
    for (const TableDef &t : tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

} // namespace

// Built once on the first call, in a function-local static that C++ initializes only once even
// across threads. Every later call returns the same list, so pointers into it never dangle.
const QList<TableDef> &Schema::mainTables()
{
    static const QList<TableDef> tables = buildMain();
    return tables;
}

const QList<TableDef> &Schema::languageTables()
{
    static const QList<TableDef> tables = buildLanguage();
    return tables;
}

// A main table by name regardless of case ("adressbuch" finds Adressbuch), or nullptr when there
// is none.
const TableDef *Schema::mainTable(const QString &name)
{
    return findIn(mainTables(), name);
}

const TableDef *Schema::languageTable(const QString &name)
{
    return findIn(languageTables(), name);
}

// Maps a name in any case to its defined spelling, and returns an unknown name unchanged. The map
// is built once, from the lowercased names to the first spelling met.
QString Schema::canonicalName(const QString &name)
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> result;
        // The first spelling wins. Anweisender comes before Buchungen and defines "Email", so
        // "EMAIL" gives "Email", not the "EMail" of Buchungen.
        const auto add = [&](const QString &n) {
            if (!result.contains(n.toLower()))
                result.insert(n.toLower(), n);
        };
        // Main tables come before language tables, and each table's name comes before its columns.
        // This order decides which spelling is kept for a name that appears more than once.
        for (const QList<TableDef> *tables : {&mainTables(), &languageTables()}) {
            for (const TableDef &table : *tables) {
                add(table.name);
                for (const ColumnDef &column : table.columns)
                    add(column.name);
            }
        }
        // The result columns the named queries compute.
        static const QRegularExpression alias(QStringLiteral("\\bAS\\s+\"?(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
        // Adds the names after AS in each stored query, with an optional opening quote. For
        // example, `SUM(Betrag) AS "Summe"` adds Summe, so a result column keeps the spelling its
        // query gives it.
        for (const QString &queryName : StoredQueries::names()) {
            auto it = alias.globalMatch(StoredQueries::find(queryName)->sql);
            while (it.hasNext())
                add(it.next().captured(1));
        }
        return result;
    }();
    // A name missing from the map comes back as passed, e.g. "xyz" stays "xyz".
    return names.value(name.toLower(), name);
}

// Creates each table of `tables` that the database lacks, comparing names without regard to case.
// Tables that exist are not altered, even when their columns differ from the definition.
void Schema::createMissing(Database &db, const QList<TableDef> &tables)
{
    const QStringList existing = db.tables();
    QList<const TableDef *> missing;
    for (const TableDef &table : tables) {
        // The comparison ignores case because a server can report table names in a different case
        // than they are defined here.
        if (!existing.contains(table.name, Qt::CaseInsensitive))
            missing << &table;
    }
    // Nothing is written when nothing is missing: a read-only database stays usable.
    if (missing.isEmpty())
        return;
    // The collation and every missing table are committed together by the single commit at the
    // end.
    Transaction transaction(db);
    // The collation must exist before createTable runs, because the columns use it. It is looked
    // up only in the current schema, so a collation with the same name in another schema does not
    // count. ICU's "ks-level2" compares at secondary strength, which ignores case but not accents,
    // and PostgreSQL accepts such a collation only as non-deterministic.
    if (db.isServer()) {
        // Text compares without case there too: equality through the columns' collation.
        if (!db.scalar(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'zahlorix_nocase' "
                                      "AND collnamespace = (SELECT oid FROM pg_namespace WHERE nspname = "
                                      "current_schema())"))
                 .isValid())
            db.execute(QStringLiteral("CREATE COLLATION zahlorix_nocase (provider = icu, locale = 'und-u-ks-level2', "
                                      "deterministic = false)"));
    }
    // Tables are created in definition order.
    for (const TableDef *table : std::as_const(missing))
        db.createTable(*table);
    // Reached only after every table was created. If createTable throws first, nothing is
    // committed.
    transaction.commit();
}

// On the server, sets each non-text key's sequence so the next generated value follows the highest
// stored key. For any other database it does nothing.
void Schema::continueKeys(Database &db, const QList<TableDef> &tables)
{
    if (!db.isServer())
        return;
    for (const TableDef &table : tables) {
        for (const ColumnDef &column : table.columns) {
            // Text keys (Fibukonto, NachrichtenID, Schluessel, Server) have no sequence to move.
            if (!column.primaryKey || column.kind == ColumnKind::Text)
                continue;
            // The quoted names go into the SQL text itself, because identifiers cannot be bound as
            // parameters.
            const QString name = db.quoteName(column.name);
            // Calling setval with false makes the next nextval return the given value itself. With
            // a largest ID of 41 the next key is 42, and an empty table gets 1 through COALESCE.
            // pg_get_serial_sequence parses the table argument as an identifier, so it is passed
            // quoted, but takes the column argument literally, so it is passed lowercased.
            db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(:table, :column), COALESCE(MAX(%1), 0) + 1, "
                                   "false) FROM %2")
                        .arg(name, db.quoteName(table.name)),
                    {{QStringLiteral("table"), db.quoteName(table.name)},
                     {QStringLiteral("column"), column.name.toLower()}});
        }
    }
}
