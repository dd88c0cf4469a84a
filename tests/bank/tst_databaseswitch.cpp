/*
 * Tests switching the program's database between a local file and ODBC server sources, and the
 * helpers that read, strip and write ODBC connection-string entries. initTestCase starts one
 * PostgreSQL server for the whole class, then creates and initialises the two databases the switch
 * tests use as sources. Each switch test opens its own TestHome first. It then checks the outcome
 * through Settings, the AppState flags and the connections returned by MainDatabase and
 * ReportConnection, so switchDatabase must update all of these together. The helper tests are
 * data-driven and feed each row's source text to several helpers, so the helpers must agree on one
 * reading of the text.
 */
#include "bank/databaseswitch.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/secrets.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/odbcsources.h"
#include "support/pgserver.h"
#include "support/testsupport.h"

#include <QTest>

// Switching the program's database: the new one is opened beside the old one first, and the
// settings change only when the switch succeeded.
class TestDatabaseSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<PostgresServer> m_server;

private slots:
    // The server object lives until cleanupTestCase, so every test can switch to its databases;
    // applyEnvironment is called before any Database is opened by name.
    void initTestCase()
    {
        m_server = std::make_unique<PostgresServer>();
        // If the server did not start, the run stops here with the server's own error text instead
        // of failing later in each test.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        m_server->applyEnvironment();
        // Only these two names are created, so any other source name, such as the one in the
        // failed-switch step, has no database behind it.
        for (const QString &name : {QStringLiteral("eins"), QStringLiteral("zwei")}) {
            QVERIFY2(m_server->createDatabase(name), qPrintable(m_server->error()));
            // Each database is initialised from a freshly opened TestHome, and the error text from
            // initialiseServerDatabase is reported if it fails.
            TestHome home;
            QVERIFY(home.open());
            Database server;
            server.openServer(name);
            QString error;
            QVERIFY2(initialiseServerDatabase(server, &error), qPrintable(error));
        }
    }
    // Resetting the pointer destroys the server after the last test has run.
    void cleanupTestCase() { m_server.reset(); }

    void serverPasswordIsSealed();
    void passwordInSource_data();
    void passwordInSource();
    void connectionStringByKeyword_data();
    void connectionStringByKeyword();
    void writtenValuesStayOneEntry_data();
    void writtenValuesStayOneEntry();
    void sourceWithPasswordIsRefused();
    void localSwitchAndBack();
};

// A password typed for a source is sealed; switching again to the same source without one
// keeps it, another source drops it, and the local file drops it too.
void TestDatabaseSwitch::serverPasswordIsSealed()
{
    TestHome home;
    QVERIFY(home.open());
    // Each switch request is brace-initialised from three values: the local path, the server
    // source and the typed password; empty braces leave a value empty.
    const QString local = MainDatabase().path();
    // This source has DSN and UID but no PWD entry, so it passes the password check that
    // sourceWithPasswordIsRefused relies on.
    const QString eins = QStringLiteral("DSN=eins;UID=postgres");

    DatabaseSwitchResult result = switchDatabase({local, eins, QStringLiteral("kennwort-1")});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QVERIFY(AppState::instance().ServerDatabase);
    QVERIFY(ReportConnection().isServer());
    QCOMPARE(Settings::read(QStringLiteral("Server")), eins);
    const QString sealed = Settings::read(QStringLiteral("ServerPassword"));
    // The stored value must not show the typed text, and openSecret must return it unchanged.
    QVERIFY(!sealed.contains(QStringLiteral("kennwort")));
    QCOMPARE(openSecret(sealed), std::optional<QString>(QStringLiteral("kennwort-1")));

    // An empty password for the same source leaves the sealed setting exactly as it was.
    result = switchDatabase({local, eins, {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(Settings::read(QStringLiteral("ServerPassword")), sealed);

    // A bare name is accepted as a source, and moving to another source without a password removes
    // the ServerPassword key instead of leaving an empty value.
    result = switchDatabase({local, QStringLiteral("zwei"), {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(Settings::read(QStringLiteral("Server")), QStringLiteral("zwei"));
    QVERIFY(!Settings::contains(QStringLiteral("ServerPassword")));
    // For a server, the path of MainDatabase is the source text as written.
    QCOMPARE(MainDatabase().path(), QStringLiteral("zwei"));

    // A failed switch from the server keeps the server, its settings and its password.
    result = switchDatabase({local, eins, QStringLiteral("x")});
    // Switching back to eins with a new password gives a known sealed value that the failed switch
    // below must leave untouched.
    QVERIFY(result.ok);
    const QString sealedX = Settings::read(QStringLiteral("ServerPassword"));
    // "unbekannt" names no created database, so this switch must fail and also return a reason.
    result = switchDatabase({local, QStringLiteral("unbekannt"), QStringLiteral("y")});
    QVERIFY(!result.ok);
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(Settings::read(QStringLiteral("Server")), eins);
    QCOMPARE(Settings::read(QStringLiteral("ServerPassword")), sealedX);
    QVERIFY(MainDatabase().isServer());
    QCOMPARE(MainDatabase().path(), eins);

    // An empty source selects the local file, clears the ServerDatabase flag and removes both
    // server keys.
    result = switchDatabase({local, {}, {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QVERIFY(!AppState::instance().ServerDatabase);
    QVERIFY(!Settings::contains(QStringLiteral("Server")));
    QVERIFY(!Settings::contains(QStringLiteral("ServerPassword")));
}

void TestDatabaseSwitch::passwordInSource_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("carries");
    QTest::newRow("name") << "zahlorix" << false;
    QTest::newRow("name and user") << "DSN=zahlorix;UID=anna" << false;
    QTest::newRow("PWD") << "DSN=zahlorix;UID=anna;PWD=geheim" << true;
    // Keys are matched without regard to case, blanks around the key are ignored, and the password
    // entry may come first.
    QTest::newRow("pwd first, spaced") << " pwd = x;DSN=zahlorix" << true;
    // Password is recognised as a keyword just as PWD is.
    QTest::newRow("Password") << "Driver={PostgreSQL Unicode};Server=db;Password=x" << true;
    // Only a key counts, so PWD inside a DSN value does not mark a password.
    QTest::newRow("a name holding PWD") << "DSN=PWD_Abteilung" << false;
}

void TestDatabaseSwitch::passwordInSource()
{
    QFETCH(QString, source);
    QFETCH(bool, carries);
    QCOMPARE(sourceCarriesPassword(source), carries);
}

void TestDatabaseSwitch::connectionStringByKeyword_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("carries");
    QTest::addColumn<QString>("stored"); // without credentials
    QTest::addColumn<QString>("connection"); // as QtSql's driver gets it

    QTest::newRow("bare name") << "zahlorix"
                               << "zahlorix"
                               << "" << false << "zahlorix"
                               << "zahlorix";
    // connectionValue trims the values, while withoutCredentials keeps the text untouched; the
    // QtSql text replaces the DSN entry with its bare value and trims the remaining entries.
    QTest::newRow("name and user, spaced") << " DSN = zahlorix ; uid = anna "
                                           << "zahlorix"
                                           << "anna" << false << " DSN = zahlorix ; uid = anna "
                                           << "zahlorix;uid = anna";
    // Inside braces ';' is literal and '}}' stands for one '}'; connectionValue unescapes it, and
    // the QtSql text keeps the braced form.
    QTest::newRow("braced user with ; and doubled }") << "DSN=zahlorix;UID={an;na}}x}"
                                                      << "zahlorix"
                                                      << "an;na}x" << false << "DSN=zahlorix;UID={an;na}}x}"
                                                      << "zahlorix;UID={an;na}}x}";
    // The braced PWD value holds a ';' and a UID, yet it is one entry, so the UID read is the
    // later one. Removing PWD keeps that UID.
    QTest::newRow("braced password with }} and ; goes whole") << "DSN=z;PWD={ge}}heim;UID=x};UID=anna"
                                                              << "z"
                                                              << "anna" << true << "DSN=z;UID=anna"
                                                              << "z;PWD={ge}}heim;UID=x};UID=anna";
    // The DSN value moves to the front of the QtSql text even when PWD comes first. The trailing
    // empty entry is dropped there but kept in the stored form.
    QTest::newRow("password first, lower case") << "pwd=x;DSN=zahlorix;"
                                                << "zahlorix"
                                                << "" << true << "DSN=zahlorix;"
                                                << "zahlorix;pwd=x";
    // A braced DSN value comes back without its braces, while the QtSql text still passes the
    // braces on.
    QTest::newRow("a braced value naming PWD is no password") << "DSN={PWD=x;y};UID=anna"
                                                              << "PWD=x;y"
                                                              << "anna" << false << "DSN={PWD=x;y};UID=anna"
                                                              << "{PWD=x;y};UID=anna";
    // Without a DSN entry, connectionValue gives empty text, and the QtSql text is the source
    // unchanged.
    QTest::newRow("driver and server stay as written") << "Driver={PostgreSQL Unicode};Server=db;Password={a;b}"
                                                       << ""
                                                       << "" << true << "Driver={PostgreSQL Unicode};Server=db;"
                                                       << "Driver={PostgreSQL Unicode};Server=db;Password={a;b}";
    // A brace that is never closed makes the rest of the text the PWD value, so no UID is found
    // and only "DSN=z;" is stored.
    QTest::newRow("unclosed brace runs to the end") << "DSN=z;PWD={offen;UID=anna"
                                                    << "z"
                                                    << "" << true << "DSN=z;"
                                                    << "z;PWD={offen;UID=anna";
}

void TestDatabaseSwitch::connectionStringByKeyword()
{
    QFETCH(QString, source);
    QFETCH(QString, dsn);
    QFETCH(QString, uid);
    QFETCH(bool, carries);
    QFETCH(QString, stored);
    QFETCH(QString, connection);
    QCOMPARE(connectionValue(source, QStringLiteral("DSN")), dsn);
    QCOMPARE(connectionValue(source, QStringLiteral("UID")), uid);
    QCOMPARE(sourceCarriesPassword(source), carries);
    QCOMPARE(withoutCredentials(source), stored);
    // The stored form must itself pass as having no password, whatever the row.
    QVERIFY(!sourceCarriesPassword(withoutCredentials(source)));
    QCOMPARE(odbcConnectionText(source), connection);
}

void TestDatabaseSwitch::writtenValuesStayOneEntry_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "anna"
                           << "UID=anna";
    // A value holding ';' is braced so that PWD=x stays part of the user name.
    QTest::newRow("a further keyword") << "anna;PWD=x"
                                       << "UID={anna;PWD=x}";
    QTest::newRow("closing brace") << "an}na;DRIVER=y"
                                   << "UID={an}}na;DRIVER=y}";
    // Only closing braces are doubled: "{anna}" becomes "{" + "{anna}}" + "}".
    QTest::newRow("opening brace") << "{anna}"
                                   << "UID={{anna}}}";
    // A trailing blank forces braces, since values read without braces are trimmed.
    QTest::newRow("blank at the end") << "anna "
                                      << "UID={anna }";
}

void TestDatabaseSwitch::writtenValuesStayOneEntry()
{
    QFETCH(QString, user);
    QFETCH(QString, written);
    const QString attribute = connectionAttribute(QStringLiteral("UID"), user);
    QCOMPARE(attribute, written);
    const QString source = QStringLiteral("DSN=zahlorix;") + attribute;
    // The written attribute must add exactly one entry and read back as the original user, with no
    // password detected.
    QCOMPARE(connectionEntries(source).size(), 2);
    QCOMPARE(connectionValue(source, QStringLiteral("UID")), user);
    QVERIFY(!sourceCarriesPassword(source));
}

void TestDatabaseSwitch::sourceWithPasswordIsRefused()
{
    TestHome home;
    QVERIFY(home.open());
    const QString before = MainDatabase().path();
    // The PWD entry is refused before anything changes, even with no local path given.
    const DatabaseSwitchResult result = switchDatabase({{}, QStringLiteral("DSN=zahlorix;PWD=geheim"), {}});
    QVERIFY(!result.ok);
    // The reason text must name the password, in German, as "Kennwort".
    QVERIFY(result.reason.contains(QStringLiteral("Kennwort")));
    QVERIFY(!Settings::contains(QStringLiteral("Server")));
    QCOMPARE(MainDatabase().path(), before);
    // The old database stays open after the refusal.
    QVERIFY(AppState::instance().DatabaseOpen);
}

void TestDatabaseSwitch::localSwitchAndBack()
{
    TestHome home;
    QVERIFY(home.open());
    const QString first = MainDatabase().path();
    const QString second = home.path(QStringLiteral("Kopie.db"));
    // SQLite's VACUUM INTO copies the file before the update, so the copy keeps the old values
    // while the first file gets 41.
    MainDatabase().execute(QStringLiteral("VACUUM INTO :path"), {{QStringLiteral("path"), second}});
    MainDatabase().execute(QStringLiteral("UPDATE NummernKreise SET Wert = 41"));

    DatabaseSwitchResult result = switchDatabase({second, {}, {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(MainDatabase().path(), second);
    QCOMPARE(ReportConnection().path(), second);
    QCOMPARE(Settings::read(QStringLiteral("DB")), second);
    // Reading 0 shows that MainDatabase now reads the copy, which the update did not reach.
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT Wert FROM NummernKreise")).toInt(), 0);

    result = switchDatabase({first, {}, {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(MainDatabase().path(), first);
    // 41 shows the first file was reopened, not the copy.
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT Wert FROM NummernKreise")).toInt(), 41);
    // Both AppState flags must be set again after switching back.
    QVERIFY(AppState::instance().DatabaseOpen);
    QVERIFY(AppState::instance().LanguageDatabaseAvailable);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDatabaseSwitch)
#include "tst_databaseswitch.moc"
