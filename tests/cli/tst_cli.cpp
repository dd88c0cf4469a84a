#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "db/database.h"

// The command line as a user runs it: a real process on a temporary data folder.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void helpAndUsage()
    {
        const CliRun help = runCli({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("archive list")));
        QVERIFY(help.out.contains(QStringLiteral("--home DIR")));

        QTemporaryDir dir;
        const CliRun none = runCli({QStringLiteral("--home"), dir.path()});
        QCOMPARE(none.exitCode, 2);
        QVERIFY(none.err.contains(QStringLiteral("Usage")));

        const CliRun unknown = runCli({QStringLiteral("--home"), dir.path(), QStringLiteral("zaubern")});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY(unknown.err.contains(QStringLiteral("Unknown command: zaubern")));

        const CliRun extra = runCli({QStringLiteral("--home"), dir.path(), QStringLiteral("archive"),
                                     QStringLiteral("list"), QStringLiteral("x")});
        QCOMPARE(extra.exitCode, 2);

        QCOMPARE(runCli({QStringLiteral("--home")}).exitCode, 2);
    }

    void archiveListCreatesTheDataFolder()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("neu"));
        // settings of the temporary folder: the small bank file instead of the machine's
        QDir().mkpath(home);
        QFile ini(home + QStringLiteral("/Zahlorix V4.0.0.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nbundesbankfile=" + testDataPath(QStringLiteral("blz_small.txt")).toUtf8() + "\n");
        ini.close();

        const CliRun first = runCli({QStringLiteral("archive"), QStringLiteral("list")}, home);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out, QString());
        QVERIFY(QFile::exists(home + QStringLiteral("/DB/Daten.db")));

        {
            Database db;
            db.open(home + QStringLiteral("/DB/Daten.db"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BLZ")).toInt(), 6);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Meldungen")).toInt() > 50, true);
            db.execute(QStringLiteral(
                "INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, AnzahlDatensaetze, "
                "Kontrollsumme, Dateiname) VALUES (7, 'DD', '2026-03-02', 2, 1234.5, '/tmp/SEPA-LST.XML')"));
        }

        const CliRun second
            = runCli({QStringLiteral("--home"), home, QStringLiteral("archive"), QStringLiteral("list")});
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.out, QStringLiteral("7\tDD\t2026-03-02\t2\t1234.50\t/tmp/SEPA-LST.XML\n"));
    }

    void anUnwritableFolderIsReported()
    {
        // nobody, not even root, creates folders below /proc
        const CliRun r = runCli({QStringLiteral("--home"), QStringLiteral("/proc/zahlorix"), QStringLiteral("archive"),
                                 QStringLiteral("list")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
