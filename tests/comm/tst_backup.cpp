/*
 * Tests the backup of the data folder's database, both through makeBackup and through the
 * zahlorix-cli backup command. init gives each test a fresh TestHome and cleanup drops it, so
 * backups and log lines from one test never reach the next. A successful backup is judged by row
 * counts per table, read from the files on disk. Failed runs are judged by bytes instead: the old
 * backup and the log file are kept from before the run and compared with what is there after it.
 */
#include "comm/backup.h"
#include "support/testsupport.h"

#include "base/appstate.h"
#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

// Backups of the data folder's database, through the core and through zahlorix-cli.
class TestBackup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Opens the file with a Database of its own, so the counts come from the file on disk and not
    // from the data folder's open connection. The table name is put in double quotes, so any table
    // that tables() returns can be counted.
    static QMap<QString, int> rowCounts(const QString &file)
    {
        Database db;
        db.open(file);
        QMap<QString, int> counts;
        for (const QString &table : db.tables())
            counts[table] = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
        db.close();
        return counts;
    }

    // A file that cannot be opened gives an empty array. A missing file therefore compares equal
    // to an empty one.
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Only the database file and the user name are set, and the user name must show up in the log
    // line. Copy folder and server flag keep the BackupRequest defaults until a test changes them.
    BackupRequest request() const
    {
        BackupRequest r;
        r.databaseFile = m_home->path(QStringLiteral("DB/Daten.db"));
        r.userName = QStringLiteral("kasse");
        return r;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }
    void cleanup() { m_home.reset(); }

    void backupHasTheSameRowsAndASecondRunReplacesIt()
    {
        const BackupResult first = makeBackup(request());
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.backupFile, m_home->path(QStringLiteral("Backup/Daten.db")));
        const QMap<QString, int> original = rowCounts(request().databaseFile);
        // BLZ must have rows. Otherwise deleting two of them later changes nothing, and the
        // second-run check could not tell a new backup from an old one.
        QVERIFY(original.value(QStringLiteral("BLZ")) > 0);
        QCOMPARE(rowCounts(first.backupFile), original);

        // Removes two rows before the second run. If that run left the old file in place, the
        // backup would still hold original.BLZ rows and the comparison below would fail.
        m_home->db().execute(QStringLiteral("DELETE FROM BLZ WHERE ID IN (SELECT ID FROM BLZ LIMIT 2)"));
        const BackupResult second = makeBackup(request());
        QVERIFY2(second.ok, qPrintable(second.error));
        const QMap<QString, int> changed = rowCounts(request().databaseFile);
        QCOMPARE(changed.value(QStringLiteral("BLZ")), original.value(QStringLiteral("BLZ")) - 2);
        QCOMPARE(rowCounts(second.backupFile), changed);
        // A successful run leaves no temporary file next to the backup.
        QVERIFY(!QFile::exists(second.backupFile + QStringLiteral(".tmp")));

        const QString log = QString::fromUtf8(contents(backupLogFile()));
        // Each successful run adds one "Last Backup at: " entry, so two runs give a count of 2.
        QCOMPARE(log.count(QStringLiteral("Last Backup at: ")), 2);
        QVERIFY(
            log.contains(QStringLiteral(" from User: kasse in: ") + m_home->path(QStringLiteral("Backup")) + "\n\n"));
    }

    // Each row names one way to make the second run fail.
    void failedRunKeepsTheOldBackupAndIsLogged_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("damaged database") << "damaged";
        QTest::newRow("temporary file blocked") << "blocked";
        QTest::newRow("copy folder missing") << "nofolder";
        QTest::newRow("copy folder cannot be written") << "unwritable";
        QTest::newRow("server database") << "server";
    }

    // The backup of the last good run stays; the log keeps its lines and names the failure.
    void failedRunKeepsTheOldBackupAndIsLogged()
    {
        // A good run comes first; its backup bytes and the log bytes are kept to compare after the
        // failed run.
        QFETCH(QString, failure);
        const BackupResult good = makeBackup(request());
        QVERIFY2(good.ok, qPrintable(good.error));
        const QByteArray backup = contents(good.backupFile);
        const QByteArray log = contents(backupLogFile());

        BackupRequest r = request();
        if (failure == QLatin1String("damaged")) {
            // 8192 bytes of 'x' are not a database, so this run has to fail while reading its
            // source.
            r.databaseFile = m_home->writeFile(QStringLiteral("DB/Kaputt.db"), QByteArray(8192, 'x'));
        } else if (failure == QLatin1String("blocked")) {
            // A non-empty folder sits where the temporary file would go, so the run cannot write
            // it.
            QVERIFY(QDir().mkpath(good.backupFile + QStringLiteral(".tmp/inhalt")));
        } else if (failure == QLatin1String("nofolder")) {
            r.copyFolder = m_home->path(QStringLiteral("gibt-es-nicht"));
        } else if (failure == QLatin1String("unwritable")) {
            // The copy's place is taken by a folder that cannot be replaced.
            r.copyFolder = m_home->path(QStringLiteral("Stick"));
            // Daten.db inside the copy folder is a folder that has content.
            QVERIFY(QDir().mkpath(r.copyFolder + QStringLiteral("/Daten.db/inhalt")));
        } else {
            r.serverDatabase = true;
        }
        const BackupResult failed = makeBackup(r);
        QVERIFY(!failed.ok);
        QVERIFY(!failed.error.isEmpty());
        QCOMPARE(contents(good.backupFile), backup);
        const QByteArray after = contents(backupLogFile());
        // The log is only appended to; nothing before the failed run is rewritten.
        QVERIFY(after.startsWith(log));
        const QString added = QString::fromUtf8(after.mid(log.size()));
        if (r.serverDatabase) {
            // A run on a server database adds nothing to the log.
            QCOMPARE(added, QString());
        } else {
            QVERIFY2(added.startsWith(QStringLiteral("Backup failed at: ")), qPrintable(added));
            QVERIFY(added.contains(QStringLiteral(" from User: kasse in: ")));
            // The failure entry takes exactly two line breaks, the same shape as the "\n\n" ending
            // of a success entry.
            QCOMPARE(added.count(QLatin1Char('\n')), 2);
        }
        // No temporary file may remain, except in the blocked case, where the test made that path
        // itself.
        QVERIFY(!QFile::exists(good.backupFile + QStringLiteral(".tmp")) || failure == QLatin1String("blocked"));
    }

    void commandLineBacksUpAndCopies()
    {
        const QString target = m_home->path(QStringLiteral("Stick"));
        QVERIFY(QDir().mkpath(target));
        const CliRun run = runCli({QStringLiteral("backup"), QStringLiteral("--to"), target}, m_home->root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // stdout names the backup in the data folder, then the copy in the --to folder, one path
        // per line.
        QCOMPARE(run.out, m_home->path(QStringLiteral("Backup/Daten.db")) + "\n" + target + "/Daten.db\n");
        const QMap<QString, int> original = rowCounts(request().databaseFile);
        QCOMPARE(rowCounts(target + QStringLiteral("/Daten.db")), original);
        QCOMPARE(rowCounts(m_home->path(QStringLiteral("Backup/Daten.db"))), original);

        // A --to folder that does not exist gives exit code 1, and the error text names that
        // folder.
        const CliRun missing = runCli(
            {QStringLiteral("backup"), QStringLiteral("--to"), m_home->path(QStringLiteral("fehlt"))}, m_home->root());
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.err.contains(QStringLiteral("fehlt")));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
