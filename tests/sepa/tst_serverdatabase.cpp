/*
 * Runs the program's database, SEPA writing, archive and command-line paths against a live
 * PostgreSQL server, and repeats the core and message-identifier cases on SQLite for comparison.
 * Each server test gets a fresh database from newServerDatabase, so no test sees rows left by
 * another, and TestHome supplies the folder and, through openHome, the opened database. The SEPA
 * tests build one fixed two-row direct-debit order with auftrag and check each written file
 * against the schema with verifySchemaValid. Every test depends on m_server, which initTestCase
 * creates before any test function runs.
 */
#include "support/pgserver.h"
#include "support/testconfig.h"
#include "support/testsupport.h"

#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "masterdata/stammdaten.h"
#include "reports/auswertung.h"
#include "sepa/sepaarchive.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>

// The program on a PostgreSQL server reached through ODBC, beside the same road on SQLite:
// opening and its failures, the set-up of an empty server database, the core road, and
// several processes archiving at once.
class TestServerDatabase : public QObject
{
    Q_OBJECT

    std::unique_ptr<PostgresServer> m_server;
    // Count of server databases created so far; the pre-increment in newServerDatabase makes the
    // names zahlorix1, zahlorix2 and so on, so within one run no two tests share a database.
    int m_databases = 0;

    // A new empty server database with its data source; its name.
    QString newServerDatabase()
    {
        const QString name = QStringLiteral("zahlorix%1").arg(++m_databases);
        // qFatal ends the whole process, not just the current test, and reports the server's own
        // error text.
        if (!m_server->createDatabase(name))
            qFatal("%s", qPrintable(m_server->error()));
        return name;
    }

    // Opens a test home on SQLite, or on a new server database set up as `server init` does.
    bool openHome(TestHome &home, bool server) { return home.open(server ? newServerDatabase() : QString()); }

    // Builds one payment row; BLZ and Konto are cut from the IBAN instead of passed in: for
    // DE67100700000009876543, mid(4, 8) gives 10070000 and right(10) gives 0009876543. Issue date
    // and purpose are the same for every row.
    static PaymentRow row(const QString &mandat, const QString &name, const QString &betrag, const QString &iban,
                          const QString &bic)
    {
        PaymentRow r;
        r.Mandat = mandat;
        r.Ausstellungsdatum = QStringLiteral("15.01.2023");
        r.Name = name;
        r.Verwendungszweck = QStringLiteral("Beitrag 2026");
        r.Betrag = betrag;
        r.Bankname = QStringLiteral("Testbank");
        r.BLZ = iban.mid(4, 8);
        r.Konto = iban.right(10);
        r.Land = QStringLiteral("DE");
        r.IBAN = iban;
        r.BICFI = bic;
        return r;
    }

    // Builds the direct-debit order used by every SEPA test, writing into folder ordner: two rows
    // of 12,50 and 30,00, whose sum matches the check total 42,50 € and the count 2, as first-time
    // CORE debits with archiving on. The second row has an empty BIC. Callers vary the order by
    // changing Archivieren or clearing Zeilen.
    static SepaAuftrag auftrag(const QString &ordner)
    {
        SepaAuftrag a;
        a.Ordner = ordner;
        a.Art = QStringLiteral("DD");
        a.Kontoinhaber = QStringLiteral("Sportverein Köln");
        a.Bankname = QStringLiteral("Commerzbank");
        a.IBAN = QStringLiteral("DE89370400440532013000");
        a.BICFI = QStringLiteral("COBADEFFXXX");
        a.ReferenzID = QStringLiteral("Beitraege 2026-03");
        a.Ausfuehrungsdatum = QStringLiteral("02.03.2026");
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        a.Zeilen = {row(QStringLiteral("M-1"), QStringLiteral("Jörg Weiß"), QStringLiteral("12,50"),
                        QStringLiteral("DE67100700000009876543"), QStringLiteral("DEUTDEBBXXX")),
                    row(QStringLiteral("M-2"), QStringLiteral("Änne Köhler"), QStringLiteral("30,00"),
                        QStringLiteral("DE43500105170012345678"), QString())};
        a.Kontrollsumme = QStringLiteral("42,50 €");
        a.AnzahlDatensaetze = QStringLiteral("2");
        a.LastCode = QStringLiteral("CORE");
        a.LastType = QStringLiteral("FRST");
        a.PainVersion = QStringLiteral("pain.008.001.08");
        a.Strasse = QStringLiteral("Vereinsweg");
        a.HausNr = QStringLiteral("1");
        a.PLZ = QStringLiteral("50667");
        a.Ort = QStringLiteral("Köln");
        a.Land = QStringLiteral("DE");
        a.Archivieren = true;
        return a;
    }

    static void verifySchemaValid(const QString &path)
    {
        // An empty list means the file passed; otherwise the failure message is the path followed
        // by one problem per line.
        const QStringList problems = sepaSchemaErrors(path);
        QVERIFY2(problems.isEmpty(), qPrintable(path + QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<PostgresServer>();
        // If the server is not running, initTestCase fails and QtTest skips every test function.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        m_server->applyEnvironment();
        // Sets the default locale to German for the rest of the run, matching the comma-decimal
        // amounts such as 12,50 and dates such as 02.03.2026 in the test data.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void cleanupTestCase()
    {
        // Overrides are cleared before reset destroys the PostgresServer object.
        Settings::clearOverrides();
        m_server.reset();
    }

    // Each row gives a data source, the DbError code expected and a phrase its description must
    // contain. The last three sources come from a working connection string to the postgres
    // database with one attribute changed: the server name, the user name or the database name.
    // Two rows expect the same code 3024, so only the phrase tells them apart.
    void openFailuresSayWhy_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        const QString good = m_server->connectionString(QStringLiteral("postgres"));
        QTest::newRow("no such data source") << QStringLiteral("KeineSolcheQuelle") << 3024 << "nicht eingerichtet";
        QString unreachable = good;
        // Replaces the whole Servername value, up to the next semicolon and whatever the running
        // server uses, with a path that does not exist.
        unreachable.replace(QRegularExpression(QStringLiteral("Servername=[^;]*")),
                            QStringLiteral("Servername=/nonexistent"));
        QTest::newRow("server not reachable") << unreachable << 3151 << "nicht erreichbar";
        QString stranger = good;
        stranger.replace(QStringLiteral("Username=postgres"), QStringLiteral("Username=niemand"));
        QTest::newRow("login refused") << stranger << 3029 << "Anmeldung abgelehnt";
        QString missing = good;
        missing.replace(QStringLiteral("Database=postgres"), QStringLiteral("Database=gibtsnicht"));
        QTest::newRow("no such database") << missing << 3024 << "gibt es auf dem Server nicht";
    }

    // openServer must throw for every row, and reaching QFAIL means it opened. The password
    // contains a semicolon and a closing brace, characters with meaning in ODBC connection
    // strings, and the description must not contain its first part. After the failure the object
    // must report neither open nor server.
    void openFailuresSayWhy()
    {
        QFETCH(QString, source);
        QFETCH(int, code);
        QFETCH(QString, words);
        Database db;
        try {
            db.openServer(source, QStringLiteral("Geh;eim}1"));
            QFAIL("opened");
        } catch (const DbError &e) {
            QVERIFY2(e.code() == code, qPrintable(QStringLiteral("%1: %2").arg(e.code()).arg(e.description())));
            QVERIFY2(e.description().contains(words), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(QStringLiteral("Geh;eim")), qPrintable(e.description()));
        }
        QVERIFY(!db.isOpen());
        QVERIFY(!db.isServer());
    }

    // A bare database name and the full connection string for it must both open the fresh server
    // database, which has no tables because nothing has set it up. After close, isServer must be
    // false again, so the flag follows the open connection.
    void opensByNameOrConnectionString()
    {
        const QString name = newServerDatabase();
        for (const QString &source : {name, m_server->connectionString(name)}) {
            Database db;
            db.openServer(source);
            QVERIFY(db.isOpen());
            QVERIFY(db.isServer());
            QCOMPARE(db.tables(), QStringList());
            db.close();
            QVERIFY(!db.isServer());
        }
    }

    // The core road, the same on both engines: client, address book, one archived file,
    // archive list, statistics and re-creation.
    void coreRoad_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }

    // The same steps run on SQLite and on the server, so a difference between the engines fails
    // only one row. The client and payee saved here and the one archived file are what the later
    // list, statistics and re-creation steps find.
    void coreRoad()
    {
        QFETCH(bool, server);
        TestHome home;
        QVERIFY(openHome(home, server));
        Database &db = home.db();
        QCOMPARE(db.isServer(), server);
        // The open database must also show in the application-wide state, so code that reads
        // AppState sees the same engine as the Database.
        QCOMPARE(AppState::instance().ServerDatabase, server);
        QVERIFY(AppState::instance().DatabaseOpen);
        QVERIFY(db.hasTable(QStringLiteral("Adressbuch")));
        QVERIFY(db.columns(QStringLiteral("Adressbuch")).contains(QStringLiteral("AusstellungsDatum")));

        // A client, saved and changed again by its key.
        Cursor clients = MandantenOeffnen(db);
        // The call with true creates the client, as the count of 1 afterwards shows; the later
        // call with false passes only Ort, and Land must come through it unchanged.
        MandantSpeichern(clients,
                         {{QStringLiteral("Kontoinhaber"), QStringLiteral("Sportverein Köln")},
                          {QStringLiteral("IBAN"), QStringLiteral("DE89370400440532013000")},
                          {QStringLiteral("BICFI"), QStringLiteral("COBADEFFXXX")},
                          {QStringLiteral("SEPAID"), QStringLiteral("DE98ZZZ09999999999")},
                          {QStringLiteral("Land"), QStringLiteral("DE")},
                          {QStringLiteral("Name"), QStringLiteral("Sportverein Köln")},
                          {QStringLiteral("Ort"), QStringLiteral("Koeln")}},
                         true);
        clients = MandantenOeffnen(db);
        QCOMPARE(clients.recordCount(), 1);
        MandantSpeichern(clients, {{QStringLiteral("Ort"), QStringLiteral("Köln")}}, false);
        clients = MandantenOeffnen(db);
        QCOMPARE(clients.text(QStringLiteral("Ort")), QStringLiteral("Köln"));
        QCOMPARE(clients.text(QStringLiteral("Land")), QStringLiteral("DE"));
        // The creditor identifier saved with the client is found again through the client's IBAN.
        QCOMPARE(GlaeubigerIdSuchen(db, QStringLiteral("DE89370400440532013000")),
                 QStringLiteral("DE98ZZZ09999999999"));

        // A payee; found again without regard to case.
        Cursor book = AdressbuchOeffnen(db);
        // Fibukonto is saved empty and read back below as *, the same value the statistics use for
        // payees without an account.
        AdressbuchSpeichern(book,
                            {{QStringLiteral("Mandat"), QStringLiteral("M-1")},
                             {QStringLiteral("Empfaenger"), QStringLiteral("Jörg Weiß")},
                             {QStringLiteral("IBAN"), QStringLiteral("DE67100700000009876543")},
                             {QStringLiteral("BICFI"), QStringLiteral("DEUTDEBBXXX")},
                             {QStringLiteral("Land"), QStringLiteral("DE")},
                             {QStringLiteral("AusstellungsDatum"), QStringLiteral("15.01.2023")},
                             {QStringLiteral("Fibukonto"), QString()}},
                            true);
        const std::optional<MandatDaten> mandat
            = MandatSuchen(db, QStringLiteral("de67100700000009876543"), QStringLiteral("m-1"));
        QVERIFY(mandat);
        QCOMPARE(mandat->mandat, QStringLiteral("M-1"));
        QCOMPARE(mandat->ausstellungsdatum, QStringLiteral("15.01.2023"));
        book = AdressbuchOeffnen(db);
        QVERIFY(AdressbuchEintragFinden(book, QStringLiteral("m-1"), QStringLiteral("DE67100700000009876543")));
        QCOMPARE(book.text(QStringLiteral("Fibukonto")), QStringLiteral("*"));

        // One archived file.
        const QString out = home.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        // As the first archived file in a new database it must get index 1, and the SEPAIndex
        // counter in NummernKreise must then read 1.
        const SepaResult written = SepaDateiSchreiben(auftrag(out), db);
        QVERIFY2(written.written(), qPrintable(written.message));
        verifySchemaValid(written.path);
        QCOMPARE(written.sepaIndex, 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(), 1);

        // The archive list, with a client pattern in other case.
        const AuswertungsListe files
            = SepaDateienListe(db, QStringLiteral("sportverein*"), QDate(2026, 1, 1), QDate(2026, 12, 31));
        QCOMPARE(files.keys, QList<qint32> {1});
        QCOMPARE(files.summeCent, qint64(4250));
        // The stored query is opened with an upper-case client pattern and a range of just the
        // execution date 02.03.2026, and must still find the one file.
        Cursor overview = db.openQuery(QStringLiteral("qrySEPAUebersicht"),
                                       {{QStringLiteral("prmKontoinhaber"), QStringLiteral("SPORTVEREIN K*")},
                                        {QStringLiteral("prmDatumVon"), QDate(2026, 3, 2)},
                                        {QStringLiteral("prmDatumBis"), QDate(2026, 3, 2)}});
        QCOMPARE(overview.recordCount(), 1);
        QCOMPARE(overview.value(QStringLiteral("Buchungsbetrag")).toDouble(), 42.5);
        QCOMPARE(overview.text(QStringLiteral("LastArt")), QStringLiteral("Lastschrift"));
        // PostgreSQL folds unquoted identifiers to lower case, so this checks that the mixed-case
        // column name comes back as written.
        QVERIFY(overview.fieldNames().contains(QStringLiteral("Buchungsbetrag")));

        // The statistics: every archived row, as the payee sees it; neither payee has an account,
        // so "Ohne Zuordnung" ("*") holds both.
        const StatistikListe statistics = SepaStatistikListe(db, QStringLiteral("Sportverein Köln"), QDate(2026, 1, 1),
                                                             QDate(2026, 12, 31), {}, {});
        // One key per archived row, so the two rows of file 1 give {1, 1}; the sum is -4250 cents,
        // negative as the payees see the debit. Filtering by Fibukonto * gives the same total
        // because neither row has an account.
        QCOMPARE(statistics.keys, (QList<qint32> {1, 1}));
        QCOMPARE(statistics.summeCent, qint64(-4250));
        QCOMPARE(SepaStatistikListe(db, QStringLiteral("Sportverein Köln"), QDate(2026, 1, 1), QDate(2026, 12, 31),
                                    QStringLiteral("*"), {})
                     .summeCent,
                 qint64(-4250));
        // Both rows fall in March 2026, so there is one month entry, keyed by its first day.
        QCOMPARE(statistics.monate.size(), 1);
        QCOMPARE(statistics.monate.first().monat, QDate(2026, 3, 1));
        Cursor grouped = db.openQuery(QStringLiteral("qrySepaStatistik"),
                                      {{QStringLiteral("prmKontoinhaber"), QStringLiteral("Sportverein Köln")},
                                       {QStringLiteral("prmDatumVon"), QDate(2026, 1, 1)},
                                       {QStringLiteral("prmDatumBis"), QDate(2026, 12, 31)},
                                       {QStringLiteral("prmFibukonto"), QStringLiteral("*")},
                                       {QStringLiteral("prmEmpfaenger"), QStringLiteral("m*")}});
        // The grouped query collapses the matching rows into one group for March 2026, labelled as
        // a first-time debit.
        QCOMPARE(grouped.recordCount(), 1);
        QCOMPARE(grouped.value(QStringLiteral("Jahr")).toInt(), 2026);
        QCOMPARE(grouped.value(QStringLiteral("Monat")).toInt(), 3);
        QCOMPARE(grouped.text(QStringLiteral("LType")), QStringLiteral("Erst-Lastschrift"));

        // Re-creation: the same transactions under a new message identifier.
        SepaAuftrag again = auftrag(out);
        // Re-creation takes the rows from the archive by index, so the order's own rows are
        // cleared; the result must still hold both transactions and a message identifier other
        // than the first file's.
        again.Zeilen.clear();
        const SepaResult recreated = SepaDateiNeuSchreiben(again, written.sepaIndex, db);
        QVERIFY2(recreated.written(), qPrintable(recreated.message));
        verifySchemaValid(recreated.path);
        QCOMPARE(recreated.transactions, 2);
        QVERIFY(recreated.msgId != written.msgId);
    }

    // Every message identifier written into a file is issued once for the database: archived,
    // written again, not archived, or taken back after a failed publication, all in one minute.
    void messageIdsNeverRepeat_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }

    // With the clock fixed, all five files fall in one minute: the first gets ID-260302-0940 and
    // each later one the next suffix, -2 to -5, whether archived, re-created, written without
    // archive or archived and then deleted. The count in SEPANachrichtenIDs must equal the five
    // identifiers issued.
    void messageIdsNeverRepeat()
    {
        QFETCH(bool, server);
        TestHome home;
        QVERIFY(openHome(home, server));
        Database &db = home.db();
        // Fixed before the first write so every identifier is built from the same date and minute,
        // and set back with an empty QDateTime once the last file is written.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 40)));
        const QString out = home.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));

        QStringList ids;
        const SepaResult first = SepaDateiSchreiben(auftrag(out), db);
        QVERIFY2(first.written(), qPrintable(first.message));
        ids << first.msgId;
        SepaAuftrag again = auftrag(out);
        again.Zeilen.clear();
        const SepaResult recreated = SepaDateiNeuSchreiben(again, first.sepaIndex, db);
        QVERIFY2(recreated.written(), qPrintable(recreated.message));
        ids << recreated.msgId;
        SepaAuftrag unarchived = auftrag(out);
        unarchived.Archivieren = false;
        const SepaResult loose = SepaDateiSchreiben(unarchived, db);
        QVERIFY2(loose.written(), qPrintable(loose.message));
        ids << loose.msgId;
        const SepaResult taken = SepaDateiSchreiben(auftrag(out), db);
        QVERIFY2(taken.written(), qPrintable(taken.message));
        // The archive entry is deleted right after writing; its identifier must still not be
        // reused, which the -5 of the next file shows.
        sepaArchivLoeschen(db, taken.sepaIndex);
        ids << taken.msgId;
        const SepaResult last = SepaDateiSchreiben(auftrag(out), db);
        QVERIFY2(last.written(), qPrintable(last.message));
        ids << last.msgId;
        Clock::setFixed(QDateTime());

        QCOMPARE(ids,
                 (QStringList {QStringLiteral("ID-260302-0940"), QStringLiteral("ID-260302-0940-2"),
                               QStringLiteral("ID-260302-0940-3"), QStringLiteral("ID-260302-0940-4"),
                               QStringLiteral("ID-260302-0940-5")}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SEPANachrichtenIDs")).toInt(), ids.size());
        // The last identifier is tied to the archive index of the last file.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SEPAIndex FROM SEPANachrichtenIDs WHERE NachrichtenID = "
                                          "'ID-260302-0940-5'"))
                     .toInt(),
                 last.sepaIndex);
        // Every file in the folder, whatever became of its archive entry, must pass the schema;
        // the pattern matches the .XML suffix.
        for (const QString &file : QDir(out).entryList({QStringLiteral("*.XML")}, QDir::Files))
            verifySchemaValid(out + QLatin1Char('/') + file);
    }

    // The set-up of an empty server database, and its refusal on one that has the tables.
    void serverInitOnceOnly()
    {
        // Runs the CLI against a fresh server database in a temporary home with LC_ALL set to
        // C.UTF-8; BundesbankFile points at a small test file, and the checks below expect BLZ to
        // be non-empty after set-up.
        TestHome home;
        const QString name = newServerDatabase();
        QProcessEnvironment env = m_server->environment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        Settings::save(QStringLiteral("BundesbankFile"), testDataPath(QStringLiteral("blz_small.txt")));

        // Before its set-up a server database takes no other command.
        const CliRun early = runCli(
            {QStringLiteral("--server"), name, QStringLiteral("archive"), QStringLiteral("list")}, home.root(), env);
        // Exit code 1, with a message that the database is not yet set up.
        QCOMPARE(early.exitCode, 1);
        QVERIFY2(early.err.contains(QStringLiteral("noch nicht eingerichtet")), qPrintable(early.err));

        const CliRun first = runCli(
            {QStringLiteral("--server"), name, QStringLiteral("server"), QStringLiteral("init")}, home.root(), env);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));

        Database db;
        db.openServer(name);
        // Row counts of the tables set-up fills, as name=count strings, so a second set-up can be
        // shown to have changed none of them; the table names are fixed literals joined into the
        // SQL.
        const auto counts = [&db] {
            QStringList result;
            for (const char *table : {"Laender", "Meldungen", "NummernKreise", "Fibukonten", "BLZ", "Adressbuch"})
                result << QStringLiteral("%1=%2").arg(
                    QLatin1String(table),
                    db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toString());
            return result;
        };
        const QStringList before = counts();
        QVERIFY2(db.scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt() > 0, qPrintable(before.join(' ')));
        // Seeded values: row 6 of Laender holds DE, the SEPAIndex counter starts at 0, and
        // Fibukonten holds *.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Land FROM Laender WHERE ID = 6")).toString(), QStringLiteral("DE"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Fibukonto FROM Fibukonten")).toString(), QStringLiteral("*"));

        const CliRun second = runCli(
            {QStringLiteral("--server"), name, QStringLiteral("server"), QStringLiteral("init")}, home.root(), env);
        // A second set-up on the same database must fail with exit code 1 and leave every count as
        // it was.
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains(QStringLiteral("bereits eingerichtet")), qPrintable(second.err));
        QCOMPARE(counts(), before);

        // The option holds for that run only: nothing of it reached the settings file.
        QVERIFY(!Settings::contains(QStringLiteral("Server")));
        // Without --server the command explains itself and leaves the data folder alone.
        const CliRun local = runCli({QStringLiteral("server"), QStringLiteral("init")}, home.root(), env);
        // A different exit code, 2, from the refusals above, with a message naming --server.
        QCOMPARE(local.exitCode, 2);
        QVERIFY2(local.err.contains(QStringLiteral("--server")), qPrintable(local.err));
    }

    // Four processes convert at once into one server database, 25 files each: every file is
    // archived under its own key, schema-valid, and every run that said so stored its file.
    void fourProcessesArchiveAtOnce()
    {
        TestHome home;
        const QString name = newServerDatabase();
        // Starts from the system environment, removes any inherited ZAHLORIX_HOME, overlays the
        // server's variables and then sets ZAHLORIX_HOME to this test's home, so all four
        // processes share one home and one server database. The set-up run below gets only the
        // server's variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ZAHLORIX_HOME"));
        for (const QString &key : m_server->environment().keys())
            env.insert(key, m_server->environment().value(key));
        env.insert(QStringLiteral("ZAHLORIX_HOME"), home.root());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        Settings::save(QStringLiteral("BundesbankFile"), testDataPath(QStringLiteral("blz_small.txt")));
        QVERIFY(runCli({QStringLiteral("--server"), name, QStringLiteral("server"), QStringLiteral("init")},
                       home.root(), m_server->environment())
                    .exitCode
                == 0);
        {
            // The client is inserted directly, and the scope ends this Database object before the
            // workers start.
            Database db;
            db.openServer(name);
            db.execute(QStringLiteral(
                "INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) VALUES "
                "('Sportverein Köln', 'Sportverein Köln', 'DE98ZZZ09999999999', 'DE', '37040044', '0532013000', "
                "'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"));
        }
        // A 20-row CSV with a header line and CRLF endings: row i has mandate M-i and amount i,50
        // and, by the parity of i, one of two IBANs, with BLZ, Konto and Land empty. The amounts
        // run from 1,50 to 20,50, 220,00 in total.
        QByteArray csv = "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n";
        for (int i = 1; i <= 20; ++i)
            csv += "M-" + QByteArray::number(i) + ";Mitglied " + QByteArray::number(i) + ";Beitrag;"
                + QByteArray::number(i) + ",50;;;;" + (i % 2 ? "DE89370400440532013000" : "DE38430609671000000003")
                + "\r\n";
        const QString input = home.writeFile(QStringLiteral("liste.csv"), csv);

        QStringList reported;
        // 25 rounds of 4 concurrent processes make 100 conversions; each writes into its own
        // folder out/worker-round, out/3-24 for the last, so only the database is shared.
        for (int round = 0; round < 25; ++round) {
            QList<QProcess *> runs;
            for (int worker = 0; worker < 4; ++worker) {
                const QString folder = home.path(QStringLiteral("out/%1-%2").arg(worker).arg(round));
                QVERIFY(QDir().mkpath(folder));
                auto *p = new QProcess(this);
                p->setProcessEnvironment(env);
                p->start(QStringLiteral(ZAHLORIX_CLI_PATH),
                         {QStringLiteral("--server"), name, QStringLiteral("convert"), input,
                          QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--client"),
                          QStringLiteral("Sportverein Köln"), QStringLiteral("--out"), folder,
                          QStringLiteral("--headers")});
                runs << p;
            }
            for (QProcess *p : std::as_const(runs)) {
                // All four processes were started before the first wait, so they run at the same
                // time; each is then awaited in turn with no time limit.
                QVERIFY(p->waitForFinished(-1));
                const QString err = QString::fromUtf8(p->readAllStandardError());
                QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, qPrintable(err));
                // A run that succeeds says nothing on stderr but the signature date it assumed for
                // the mandates without one: no driver warnings for statements refused on purpose.
                QVERIFY2(err.trimmed().startsWith(QStringLiteral("Unterschriftsdatum angenommen: "))
                             && !err.trimmed().contains(QLatin1Char('\n')),
                         qPrintable(err));
                // The trimmed standard output of each run is taken as the path of its file and
                // checked below.
                reported << QString::fromUtf8(p->readAllStandardOutput()).trimmed();
                delete p;
            }
        }

        Database db;
        db.openServer(name);
        QSet<int> keys;
        QSet<QString> ids;
        Cursor c = db.snapshot(QStringLiteral("SELECT SEPAIndex, NachrichtenID FROM SEPAKoepfe"));
        for (c.moveFirst(); !c.eof(); c.moveNext()) {
            keys << c.value(QStringLiteral("SEPAIndex")).toInt();
            ids << c.text(QStringLiteral("NachrichtenID"));
        }
        // 100 heads with 100 distinct indexes and 100 distinct message identifiers mean no two
        // processes got the same key or identifier.
        QCOMPARE(c.recordCount(), 100);
        QCOMPARE(keys.size(), 100);
        QCOMPARE(ids.size(), 100);
        // Every archived index must also have detail rows.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT SEPAIndex) FROM SEPADetaildaten")).toInt(), 100);
        // No entry may remain in SEPAAusstehend once all runs have finished, and the index counter
        // must stand at 100.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAAusstehend")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(),
                 100);

        // Every reported file exists, is valid and carries an archived identifier.
        QSet<QString> carried;
        // Each reported path must be a schema-valid file, and the identifiers read from the files
        // must equal the set archived, so no run reported a file the archive lacks.
        for (const QString &path : std::as_const(reported)) {
            verifySchemaValid(path);
            carried << sepaMessageId(path);
        }
        QCOMPARE(reported.size(), 100);
        QCOMPARE(carried, ids);
    }
};

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServerDatabase)
#include "tst_serverdatabase.moc"
