#include "bank/databaseswitch.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/secrets.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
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
    void initTestCase()
    {
        m_server = std::make_unique<PostgresServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        m_server->applyEnvironment();
        for (const QString &name : {QStringLiteral("eins"), QStringLiteral("zwei")}) {
            QVERIFY2(m_server->createDatabase(name), qPrintable(m_server->error()));
            TestHome home;
            QVERIFY(home.open());
            Database server;
            server.openServer(name);
            QString error;
            QVERIFY2(initialiseServerDatabase(server, &error), qPrintable(error));
        }
    }
    void cleanupTestCase() { m_server.reset(); }

    void serverPasswordIsSealed();
    void passwordInSource_data();
    void passwordInSource();
    void sourceWithPasswordIsRefused();
    void localSwitchAndBack();
};

// A password typed for a source is sealed; switching again to the same source without one
// keeps it, another source drops it, and the local file drops it too.
void TestDatabaseSwitch::serverPasswordIsSealed()
{
    TestHome home;
    QVERIFY(home.open());
    const QString local = MainDatabase().path();
    const QString eins = QStringLiteral("DSN=eins;UID=postgres");

    DatabaseSwitchResult result = switchDatabase({local, eins, QStringLiteral("kennwort-1")});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QVERIFY(AppState::instance().ServerDatabase);
    QVERIFY(ReportConnection().isServer());
    QCOMPARE(Settings::read(QStringLiteral("Server")), eins);
    const QString sealed = Settings::read(QStringLiteral("ServerPassword"));
    QVERIFY(!sealed.contains(QStringLiteral("kennwort")));
    QCOMPARE(openSecret(sealed), std::optional<QString>(QStringLiteral("kennwort-1")));

    result = switchDatabase({local, eins, {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(Settings::read(QStringLiteral("ServerPassword")), sealed);

    result = switchDatabase({local, QStringLiteral("zwei"), {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(Settings::read(QStringLiteral("Server")), QStringLiteral("zwei"));
    QVERIFY(!Settings::contains(QStringLiteral("ServerPassword")));
    QCOMPARE(MainDatabase().path(), QStringLiteral("zwei"));

    // A failed switch from the server keeps the server, its settings and its password.
    result = switchDatabase({local, eins, QStringLiteral("x")});
    QVERIFY(result.ok);
    const QString sealedX = Settings::read(QStringLiteral("ServerPassword"));
    result = switchDatabase({local, QStringLiteral("unbekannt"), QStringLiteral("y")});
    QVERIFY(!result.ok);
    QVERIFY(!result.reason.isEmpty());
    QCOMPARE(Settings::read(QStringLiteral("Server")), eins);
    QCOMPARE(Settings::read(QStringLiteral("ServerPassword")), sealedX);
    QVERIFY(MainDatabase().isServer());
    QCOMPARE(MainDatabase().path(), eins);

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
    QTest::newRow("pwd first, spaced") << " pwd = x;DSN=zahlorix" << true;
    QTest::newRow("Password") << "Driver={PostgreSQL Unicode};Server=db;Password=x" << true;
    QTest::newRow("a name holding PWD") << "DSN=PWD_Abteilung" << false;
}

void TestDatabaseSwitch::passwordInSource()
{
    QFETCH(QString, source);
    QFETCH(bool, carries);
    QCOMPARE(sourceCarriesPassword(source), carries);
}

void TestDatabaseSwitch::sourceWithPasswordIsRefused()
{
    TestHome home;
    QVERIFY(home.open());
    const QString before = MainDatabase().path();
    const DatabaseSwitchResult result = switchDatabase({{}, QStringLiteral("DSN=zahlorix;PWD=geheim"), {}});
    QVERIFY(!result.ok);
    QVERIFY(result.reason.contains(QStringLiteral("Kennwort")));
    QVERIFY(!Settings::contains(QStringLiteral("Server")));
    QCOMPARE(MainDatabase().path(), before);
    QVERIFY(AppState::instance().DatabaseOpen);
}

void TestDatabaseSwitch::localSwitchAndBack()
{
    TestHome home;
    QVERIFY(home.open());
    const QString first = MainDatabase().path();
    const QString second = home.path(QStringLiteral("Kopie.db"));
    MainDatabase().execute(QStringLiteral("VACUUM INTO :path"), {{QStringLiteral("path"), second}});
    MainDatabase().execute(QStringLiteral("UPDATE NummernKreise SET Wert = 41"));

    DatabaseSwitchResult result = switchDatabase({second, {}, {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(MainDatabase().path(), second);
    QCOMPARE(ReportConnection().path(), second);
    QCOMPARE(Settings::read(QStringLiteral("DB")), second);
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT Wert FROM NummernKreise")).toInt(), 0);

    result = switchDatabase({first, {}, {}});
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(MainDatabase().path(), first);
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT Wert FROM NummernKreise")).toInt(), 41);
    QVERIFY(AppState::instance().DatabaseOpen);
    QVERIFY(AppState::instance().LanguageDatabaseAvailable);
}

QTEST_GUILESS_MAIN(TestDatabaseSwitch)
#include "tst_databaseswitch.moc"
