/*
 * Checks the stored queries that Database::openQuery and executeQuery run by name, against a small
 * archive that init writes before every test and cleanup closes after it. Each test passes named
 * parameters and reads the returned Cursor through recordCount, findFirst, value, text, moveNext
 * and fieldNames, or counts rows with scalar after a change. Because initTestCase_data adds global
 * data rows, Qt runs every test once per row. For each run, init either opens the server source or
 * creates a new numbered SQLite file, creates any missing tables and inserts the fixture rows.
 */
#include "db/cursor.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/storedqueries.h"
#include "support/pgserver.h"

#include <QTemporaryDir>
#include <QTest>

// The named queries on a small archive: signs, Like with "*", joins and filters, each on a
// SQLite file and on a PostgreSQL database reached through ODBC.
class TestQueries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reopened by init for every test and closed by cleanup; every query below runs on this one
    // connection.
    Database m_db;
    // Counts SQLite runs so that each gets its own file inside m_dir: q1.db, q2.db and so on.
    // Without it, a later test would reopen an earlier file and insert the fixture rows a second
    // time.
    int m_run = 0;
    TestEngines m_engines;

    // Runs raw SQL for the fixture rows; decoding from UTF-8 keeps the umlauts of names such as
    // Jürgen and Köln in the literals.
    void sql(const char *text) { m_db.execute(QString::fromUtf8(text)); }

private slots:
    // Qt runs every test function once for each global data row added here, so the same checks
    // cover each engine that TestEngines lists.
    void initTestCase_data() { TestEngines::addRows(); }

    void init()
    {
        // An empty source selects a new SQLite file; otherwise the server source is opened.
        const QString source = m_engines.newSource();
        if (source.isEmpty())
            m_db.openOrCreate(m_dir.filePath(QStringLiteral("q%1.db").arg(++m_run)));
        else
            m_db.openServer(source);
        // Creates only the tables of Schema::mainTables that are missing, and must run before any
        // of the inserts below.
        Schema::createMissing(m_db, Schema::mainTables());
        // The single client. Its Kontoinhaber and IBAN are what the client-side queries match, and
        // its Ort and Logo come back through the statistics and the SEPA list.
        sql("INSERT INTO Anweisender (Kontoinhaber, IBAN, Land, Name, Strasse, PLZ, Ort, Logo) VALUES "
            "('Sportverein', 'DE89370400440532013000', 'DE', 'SV Köln', 'Weg 1', '50667', 'Köln', '/logo.png')");
        // The only Fibukonten row, 4711. The statistics take Bezeichnung from it, and the pattern
        // 9* finds nothing because no account starts with 9.
        sql("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('4711', 'Beiträge')");
        // M2 is stored with a NULL Fibukonto, which is the row the statistics test expects to
        // vanish.
        sql("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Fibukonto) VALUES "
            "('M1', 'Jürgen', 'DE23370400441000000000', '4711'), ('M2', 'Bärbel', 'DE02500105171000000001', NULL)");
        // Three headers: 1 is DD/FRST for 30.5 on 2026-03-02 and 2 is TRF for 50 on 2026-04-01,
        // both for Sportverein. Header 3 has another holder, another IBAN and an empty SEPAID, so
        // only the * searches reach it.
        sql("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, Kontrollsumme, AnzahlDatensaetze, "
            "Kontoinhaber, IBAN, "
            "SEPAID, LastType, DatumAnlage, NachrichtenID) VALUES "
            "(1, 'DD', '2026-03-02', 30.5, 2, 'Sportverein', 'DE89370400440532013000', 'DE98ZZZ09999999999', 'FRST', "
            "'2026-02-25 10:00:00', 'ID-260225-1000'),"
            "(2, 'TRF', '2026-04-01', 50, 1, 'Sportverein', 'DE89370400440532013000', 'DE98ZZZ09999999999', 'RCUR', "
            "'2026-03-30 09:00:00', 'ID-260330-0900'),"
            "(3, 'DD', '2026-06-01', 7, 1, 'Anderer', 'DE02120300000000202051', '', 'OOFF', '2026-05-30 09:00:00', "
            "'ID-260530-0900')");
        // Two positions for header 1, 20.5 + 10 = its Kontrollsumme 30.5, and one of 50 for header
        // 2; header 3 has none. Bärbel's BICFI holds a placeholder text instead of a BIC.
        sql("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, Empfaenger, IBAN, BICFI, Betrag, DatumAnlage, "
            "TransactionsID) VALUES "
            "(1, 'DD', 1, 'M1', 'Jürgen', 'DE23370400441000000000', 'COBADEFFXXX', 20.5, '2026-02-25 10:00:00', "
            "'0001'),"
            "(1, 'DD', 2, 'M2', 'Bärbel', 'DE02500105171000000001', 'BIC des Kunden fehlt', 10, '2026-02-25 10:00:00', "
            "'0002'),"
            "(2, 'TRF', 1, 'M1', 'Jürgen', 'DE23370400441000000000', 'COBADEFFXXX', 50, '2026-03-30 09:00:00', "
            "'0001')");
    }

    // Closing here lets the next init open a different file or source on the same Database object.
    void cleanup() { m_db.close(); }

    void overviewSignsAndFilters()
    {
        // * as the Like pattern, together with the whole year, matches all three headers,
        // including the other holder's.
        Cursor all = m_db.openQuery(QStringLiteral("qrySEPAUebersicht"),
                                    {{QStringLiteral("prmKontoinhaber"), QStringLiteral("*")},
                                     {QStringLiteral("prmDatumVon"), QDate(2026, 1, 1)},
                                     {QStringLiteral("prmDatumBis"), QDate(2026, 12, 31)}});
        QCOMPARE(all.recordCount(), 3);
        QVERIFY(all.findFirst(QStringLiteral("SEPAIndex"), 1));
        // The overview keeps a DD sum positive, 30.5, and turns a TRF sum negative, so 50 becomes
        // -50 below.
        QCOMPARE(all.value(QStringLiteral("Buchungsbetrag")).toDouble(), 30.5);
        QCOMPARE(all.text(QStringLiteral("LastArt")), QStringLiteral("Lastschrift"));
        QVERIFY(all.findFirst(QStringLiteral("SEPAIndex"), 2));
        QCOMPARE(all.value(QStringLiteral("Buchungsbetrag")).toDouble(), -50.0);
        QCOMPARE(all.text(QStringLiteral("LastArt")), QStringLiteral("Überweisung"));

        // Sport* drops header 3. The range 2026-03-02 to 2026-03-31 keeps header 1 on its first
        // day but not header 2 on 2026-04-01, so exactly one row is left and the lower bound
        // proves inclusive.
        Cursor some = m_db.openQuery(QStringLiteral("qrySEPAUebersicht"),
                                     {{QStringLiteral("prmKontoinhaber"), QStringLiteral("Sport*")},
                                      {QStringLiteral("prmDatumVon"), QDate(2026, 3, 2)},
                                      {QStringLiteral("prmDatumBis"), QDate(2026, 3, 31)}});
        QCOMPARE(some.recordCount(), 1);
        QCOMPARE(some.value(QStringLiteral("SEPAIndex")).toInt(), 1);
    }

    void statisticsLeaveOutPayeesWithoutAccount()
    {
        // Works on positions rather than headers. Sportverein has three: 20.5 and 10 in header 1,
        // and 50 in header 2.
        Cursor stats = m_db.openQuery(QStringLiteral("qrySepaStatistik"),
                                      {{QStringLiteral("prmKontoinhaber"), QStringLiteral("Sportverein")},
                                       {QStringLiteral("prmDatumVon"), QDate(2026, 1, 1)},
                                       {QStringLiteral("prmDatumBis"), QDate(2026, 12, 31)},
                                       {QStringLiteral("prmFibukonto"), QStringLiteral("*")},
                                       {QStringLiteral("prmEmpfaenger"), QStringLiteral("*")}});
        // Bärbel (M2) has no accounting account: "*" does not match null
        QCOMPARE(stats.recordCount(), 2);
        QVERIFY(stats.findFirst(QStringLiteral("SEPAIndex"), 1));
        // Header 1's LastType FRST yields this text, while header 2 with RCUR but Art TRF yields
        // Überweisung below.
        QCOMPARE(stats.text(QStringLiteral("LType")), QStringLiteral("Erst-Lastschrift"));
        // The signs are the reverse of the overview: here the DD position is -20.5 and the
        // transfer is +50.
        QCOMPARE(stats.value(QStringLiteral("Buchungsbetrag")).toDouble(), -20.5);
        QCOMPARE(stats.text(QStringLiteral("Bezeichnung")), QStringLiteral("Beiträge"));
        // KIBAN is the header's IBAN and Ort the client's, so the result joins SEPAKoepfe and
        // Anweisender as well.
        QCOMPARE(stats.text(QStringLiteral("KIBAN")), QStringLiteral("DE89370400440532013000"));
        QCOMPARE(stats.text(QStringLiteral("Ort")), QStringLiteral("Köln"));
        // Jahr and Monat come from Ausfuehrungsdatum 2026-03-02, not from the February
        // DatumAnlage.
        QCOMPARE(stats.value(QStringLiteral("Jahr")).toInt(), 2026);
        QCOMPARE(stats.value(QStringLiteral("Monat")).toInt(), 3);
        QVERIFY(stats.findFirst(QStringLiteral("SEPAIndex"), 2));
        QCOMPARE(stats.text(QStringLiteral("LType")), QStringLiteral("Überweisung"));
        QCOMPARE(stats.value(QStringLiteral("Buchungsbetrag")).toDouble(), 50.0);
        // The test fixes the first three columns in this order.
        QCOMPARE(stats.fieldNames().mid(0, 3), (QStringList {"SEPAIndex", "NachrichtenID", "LType"}));

        // 9* matches no Fibukonto, since the only one is 4711, so the result is empty rather than
        // an error.
        Cursor none = m_db.openQuery(QStringLiteral("qrySepaStatistik"),
                                     {{QStringLiteral("prmKontoinhaber"), QStringLiteral("Sportverein")},
                                      {QStringLiteral("prmDatumVon"), QDate(2026, 1, 1)},
                                      {QStringLiteral("prmDatumBis"), QDate(2026, 12, 31)},
                                      {QStringLiteral("prmFibukonto"), QStringLiteral("9*")},
                                      {QStringLiteral("prmEmpfaenger"), QStringLiteral("*")}});
        QCOMPARE(none.recordCount(), 0);
    }

    void payeeOverviewShowsThePayeesView()
    {
        // Payee view of M1 at Jürgen's IBAN, which reaches position 1 of header 1 and position 1
        // of header 2.
        Cursor rows = m_db.openQuery(QStringLiteral("qryrptBuchungsUebersicht"),
                                     {{QStringLiteral("prmIBAN"), QStringLiteral("DE23370400441000000000")},
                                      {QStringLiteral("prmMandat"), QStringLiteral("M1")}});
        QCOMPARE(rows.recordCount(), 2);
        // newest first: the transfer, positive for the payee
        QCOMPARE(rows.text(QStringLiteral("LastArt")), QStringLiteral("Überweisung"));
        QCOMPARE(rows.value(QStringLiteral("Buchungsbetrag")).toDouble(), 50.0);
        rows.moveNext();
        // The direct debit comes second and is -20.5 for the payee, the opposite sign of the
        // client view.
        QCOMPARE(rows.value(QStringLiteral("Buchungsbetrag")).toDouble(), -20.5);
        // These checks pin column positions: LastArt first, Mandat at index 9, SepaIndex at index
        // 11.
        QCOMPARE(rows.fieldNames().at(0), QStringLiteral("LastArt"));
        QCOMPARE(rows.fieldNames().at(9), QStringLiteral("Mandat"));
        QCOMPARE(rows.fieldNames().at(11), QStringLiteral("SepaIndex"));
    }

    void clientOverviewShowsTheClientsView()
    {
        // All three parameters must match. Header 3 differs in holder, IBAN and SEPAID, so only
        // headers 1 and 2 remain.
        Cursor rows = m_db.openQuery(QStringLiteral("qryrptBuchungsUebersichtAnweisender"),
                                     {{QStringLiteral("prmKontoinhaber"), QStringLiteral("Sportverein")},
                                      {QStringLiteral("prmIBAN"), QStringLiteral("DE89370400440532013000")},
                                      {QStringLiteral("prmSepaID"), QStringLiteral("DE98ZZZ09999999999")}});
        QCOMPARE(rows.recordCount(), 2);
        // Newest first again, so header 2 leads. From the client's side the transfer is -50 and
        // the debit sum is +30.5.
        QCOMPARE(rows.value(QStringLiteral("SepaIndex")).toInt(), 2);
        QCOMPARE(rows.value(QStringLiteral("Buchungsbetrag")).toDouble(), -50.0);
        rows.moveNext();
        QCOMPARE(rows.value(QStringLiteral("Buchungsbetrag")).toDouble(), 30.5);
    }

    void bookingsByClientDateAndArchiveFlag()
    {
        // Five bookings: M3 lies before the range, M4 belongs to another Mandant, and M2 is
        // archived with -1, so only M1 and M5 are open.
        sql("INSERT INTO Buchungen (Mandant, Mandat, Datum, Name, Betrag, ArchivJN) VALUES "
            "('Sportverein', 'M1', '2026-01-10', 'Jürgen', 10, 0), ('Sportverein', 'M2', '2026-01-11', 'Bärbel', 11, "
            "-1),"
            "('Sportverein', 'M3', '2025-12-31', 'Jörg', 12, 0), ('Anderer', 'M4', '2026-01-10', 'Änne', 13, 0),"
            "('Sportverein', 'M5', '2026-01-12', 'Sören', 14, 0)");
        Cursor open = m_db.openQuery(QStringLiteral("qryBuchungen"),
                                     {{QStringLiteral("prmMandant"), QStringLiteral("Sportverein")},
                                      {QStringLiteral("prmDatumVon"), QDate(2026, 1, 1)},
                                      {QStringLiteral("prmDatumBis"), QDate(2026, 1, 31)},
                                      {QStringLiteral("prmArchivJN"), false}});
        QStringList mandates;
        // Walking to eof also checks the order: M1 on 2026-01-10 comes before M5 on 2026-01-12.
        for (; !open.eof(); open.moveNext())
            mandates << open.text(QStringLiteral("Mandat"));
        QCOMPARE(mandates, (QStringList {"M1", "M5"}));
        // true matches M2's stored -1, so a yes flag stored as -1 counts as archived.
        Cursor archived = m_db.openQuery(QStringLiteral("qryBuchungen"),
                                         {{QStringLiteral("prmMandant"), QStringLiteral("Sportverein")},
                                          {QStringLiteral("prmDatumVon"), QDate(2026, 1, 1)},
                                          {QStringLiteral("prmDatumBis"), QDate(2026, 1, 31)},
                                          {QStringLiteral("prmArchivJN"), true}});
        QCOMPARE(archived.recordCount(), 1);
        QCOMPARE(archived.text(QStringLiteral("Mandat")), QStringLiteral("M2"));
    }

    void bankDirectoryDeleteKeepsTheOtherKind()
    {
        // Three rows with TypJN 0, -1 and 1; the delete below treats both nonzero values as yes.
        sql("INSERT INTO BLZ (Land, BLZ, Name, TypJN) VALUES ('DE', '1', 'geladen', 0), ('DE', '2', 'lokal', -1), "
            "('AT', '3', 'lokal', 1)");
        // executeQuery returns the affected row count, 2 here, and leaves only the row with TypJN
        // 0.
        QCOMPARE(m_db.executeQuery(QStringLiteral("qryBLZDeleteForUpdate"), {{QStringLiteral("prmTypJN"), true}}), 2);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT Name FROM BLZ")).toString(), QStringLiteral("geladen"));
        // Looks up the surviving row by BLZ and Land. Its first six columns are the same ones the
        // schema tests require first in BLZ.
        Cursor bank = m_db.openQuery(
            QStringLiteral("qryprmBankNameBICFuellen"),
            {{QStringLiteral("prmBLZ"), QStringLiteral("1")}, {QStringLiteral("prmLand"), QStringLiteral("DE")}});
        QCOMPARE(bank.recordCount(), 1);
        QCOMPARE(bank.fieldNames().mid(0, 6), (QStringList {"Land", "BLZ", "Name", "PLZ", "Ort", "BIC"}));
    }

    void archiveQueries()
    {
        // The SEPA list for header 1 has one row per position, joined with the client row for
        // Kreditor and logo.
        Cursor sheet = m_db.openQuery(QStringLiteral("qryprmSEPAListe"), {{QStringLiteral("prmIndex"), 1}});
        QCOMPARE(sheet.recordCount(), 2);
        QCOMPARE(sheet.text(QStringLiteral("Kreditor")), QStringLiteral("Sportverein"));
        QCOMPARE(sheet.text(QStringLiteral("logo")), QStringLiteral("/logo.png"));
        QCOMPARE(sheet.text(QStringLiteral("Debitor")), QStringLiteral("Jürgen"));
        // Only presence is checked, through fieldIndex returning a non-negative index; the column
        // name serves as the failure message.
        for (const char *column : {"Art", "KreditorIBAN", "KreditorBIC", "DatumAnlage", "AnzahlDatensaetze",
                                   "Kontrollsumme", "NachrichtenID", "Ausfuehrungsdatum", "DebitorIBAN", "DebitorBIC",
                                   "Betrag", "TransactionsID", "Mandat", "Ausstellungsdatum", "Begleittext"})
            QVERIFY2(sheet.fieldIndex(QString::fromLatin1(column)) >= 0, column);

        // Rebuilds header 1's two positions; moveLast reaches pos 2, which is Bärbel.
        Cursor again = m_db.openQuery(QStringLiteral("qryprmSEPAErneutErstellen"), {{QStringLiteral("prmIndex"), 1}});
        QCOMPARE(again.recordCount(), 2);
        again.moveLast();
        QCOMPARE(again.text(QStringLiteral("BIC")), QString()); // the archived placeholder is no BIC
        QCOMPARE(again.text(QStringLiteral("Empfaenger")), QStringLiteral("Bärbel"));

        // Voucher for header 2 and the payee IBAN: one position, with IBANInhaber equal to the
        // client's IBAN.
        Cursor voucher = m_db.openQuery(QStringLiteral("qryrptSepaUeberweisung"),
                                        {{QStringLiteral("prmSepaIndex"), 2},
                                         {QStringLiteral("prmIBAN"), QStringLiteral("DE23370400441000000000")}});
        QCOMPARE(voucher.recordCount(), 1);
        QCOMPARE(voucher.text(QStringLiteral("IBANInhaber")), QStringLiteral("DE89370400440532013000"));

        // Exactly one client row carries this IBAN.
        QCOMPARE(m_db.openQuery(QStringLiteral("qryprmSEPAIDErmitteln"),
                                {{QStringLiteral("prmIBAN"), QStringLiteral("DE89370400440532013000")}})
                     .recordCount(),
                 1);
        // The IBAN matches but the Kontoinhaber does not, and nothing is found, so both parameters
        // must match.
        QCOMPARE(m_db.openQuery(QStringLiteral("qryprmAnweisender"),
                                {{QStringLiteral("prmIBAN"), QStringLiteral("DE89370400440532013000")},
                                 {QStringLiteral("prmKontoinhaber"), QStringLiteral("Unbekannt")}})
                     .recordCount(),
                 0);

        // Deleting header 1 removes its two positions too, leaving header 2's position as the only
        // detail row.
        m_db.executeQuery(QStringLiteral("qryprmSEPAEintraegeDelete"), {{QStringLiteral("prmSepaIndex"), 1}});
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM SEPAKoepfe WHERE SEPAIndex = 1")).toInt(), 0);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM SEPADetaildaten WHERE SEPAIndex = 1")).toInt(), 0);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM SEPADetaildaten")).toInt(), 1);
    }

    void unknownQueryName()
    {
        // The name lookup ignores case, so the upper-case spelling is found.
        QVERIFY(StoredQueries::exists(QStringLiteral("QRYSEPAUEBERSICHT")));
        try {
            // An unknown name throws DbError instead of returning an empty cursor; QFAIL is
            // reached only if nothing is thrown.
            m_db.openQuery(QStringLiteral("qryGibtEsNicht"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), 3265);
        }
    }
};

// Builds main around a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
