#include "bank/databaseswitch.h"
#include "base/appstate.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "support/testsupport.h"

#include <QTest>

// Switching the program's database: the new one is opened beside the old one first, and the
// settings change only when the switch succeeded.
class TestDatabaseSwitch : public QObject
{
    Q_OBJECT

private slots:
    void passwordInSource_data();
    void passwordInSource();
    void sourceWithPasswordIsRefused();
    void localSwitchAndBack();
};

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
