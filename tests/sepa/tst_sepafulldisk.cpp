/*
 * Runs the command-line convert twice against a tmpfs of a few megabytes that is mounted for each
 * test. The first run must succeed. The second runs after that small disk has been filled, with
 * either the output folder or the data home placed on it. init mounts the file system and skips
 * when not root or when mount fails; cleanup unmounts it, so m_mount is non-empty only while a
 * mount is live. After the refused run, the output folder must hold only the first file, byte for
 * byte unchanged, and the archive must list a single entry.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// zahlorix-cli convert when a disk is full: the output folder's or the database's. The run is
// refused with the reason in words and leaves nothing behind. A small file system needs root
// to be mounted.
class TestSepaFullDisk : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Mount point of the small file system; cleared whenever nothing is mounted, which is what
    // cleanup tests before it calls umount.
    QString m_mount;

    // Data home for the CLI runs: under the mount when the database is the thing to run out of
    // space, otherwise in the ordinary temporary folder.
    QString home(bool onSmallDisk) const
    {
        return onSmallDisk ? m_mount + QStringLiteral("/home") : m_dir->filePath(QStringLiteral("home"));
    }

    // Writes 4096-byte blocks until a write comes back short or flush fails, that is until the
    // file system takes no more. The flush matters because QFile buffers writes, so without it
    // write could keep reporting success while nothing reached the disk.
    static void fill(const QString &folder)
    {
        // The filler lies at the mount's root under a fixed name, so the test can remove it later
        // by that name alone.
        QFile filler(folder + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) { }
    }

    // The command line speaks the data folder's language; these tests read its German texts.
    static CliRun cli(const QString &home, const QStringList &args)
    {
        // The home must exist before QSettings can write its ini file there. A language already
        // stored is kept, and sync flushes the file before the child process starts and reads it.
        QDir().mkpath(home);
        QSettings settings(home + QStringLiteral("/Zahlorix V4.0.0.ini"), QSettings::IniFormat);
        if (!settings.contains(QStringLiteral("Settings/language")))
            settings.setValue(QStringLiteral("Settings/language"), QStringLiteral("DE"));
        settings.sync();
        return runCli(args, home);
    }

private slots:
    void init()
    {
        // mount needs the effective user to be root; without it the test is skipped rather than
        // failed.
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        m_dir = std::make_unique<QTemporaryDir>();
        m_mount = m_dir->filePath(QStringLiteral("klein"));
        QDir().mkpath(m_mount);
        // size=4m caps the tmpfs, so filling it takes little time and little memory.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=4m"), QStringLiteral("tmpfs"), m_mount})
            != 0) {
            // Cleared so cleanup does not try to unmount a file system that never mounted.
            m_mount.clear();
            QSKIP("this machine does not mount a small file system");
        }
    }

    void cleanup()
    {
        if (!m_mount.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {m_mount});
        m_mount.clear();
        // Resetting the QTemporaryDir only after the unmount lets it delete the folder, mount
        // point included.
        m_dir.reset();
    }

    void convertOntoAFullDisk_data()
    {
        // false puts the output folder on the small disk; true puts the data home, and with it the
        // database, there instead.
        QTest::addColumn<bool>("databaseOnSmallDisk");
        QTest::newRow("output folder full") << false;
        QTest::newRow("database full") << true;
    }

    void convertOntoAFullDisk()
    {
        QFETCH(bool, databaseOnSmallDisk);
        const QString data = home(databaseOnSmallDisk);
        // The output folder takes the side the data home does not, so exactly one of the two runs
        // out of space.
        const QString out = databaseOnSmallDisk ? m_dir->filePath(QStringLiteral("out")) : m_mount;
        QDir().mkpath(out);
        // A bank directory and a client are set up first, because convert names its client with
        // --client.
        QCOMPARE(cli(data,
                     {QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--bundesbank"),
                      testDataPath(QStringLiteral("blz_small.txt"))})
                     .exitCode,
                 0);
        QCOMPARE(cli(data,
                     {QStringLiteral("client"), QStringLiteral("add"), QStringLiteral("--name"),
                      QStringLiteral("Verein"), QStringLiteral("--iban"), QStringLiteral("DE89370400440532013000"),
                      QStringLiteral("--creditor-id"), QStringLiteral("DE98ZZZ09999999999")})
                     .exitCode,
                 0);
        // Large enough that the new file cannot fit where the first one did.
        QByteArray rows;
        // Each row is id, name, purpose, amount, four empty fields and an IBAN, ended with CRLF;
        // 300 of them make a file of many kilobytes.
        for (int i = 1; i <= 300; ++i)
            rows += "M" + QByteArray::number(i) + ";Anna " + QByteArray::number(i)
                + ";Beitrag mit einem langen Verwendungszweck;12.50;;;;DE23370400441000000000\r\n";
        QFile list(m_dir->filePath(QStringLiteral("liste.csv")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(rows);
        list.close();
        const QStringList convert {
            QStringLiteral("convert"),  list.fileName(),          QStringLiteral("--format"), QStringLiteral("csv"),
            QStringLiteral("--client"), QStringLiteral("Verein"), QStringLiteral("--out"),    out,
            QStringLiteral("--locale"), QStringLiteral("C")};
        // A successful convert prints the written file's path on stdout, which the next lines open
        // after trimming.
        const CliRun first = cli(data, convert);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QFile written(first.out.trimmed());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray firstFile = written.readAll();
        written.close();

        // Filling only after the first run leaves that file in place while no room remains for the
        // second.
        fill(m_mount);
        const CliRun second = cli(data, convert);
        // Exit code 1 with the out-of-space text; "Unknown error" in the output would mean the
        // cause of the failure got lost on the way.
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains(QStringLiteral("kein Platz mehr frei")), qPrintable(second.err));
        QVERIFY2(!second.err.contains(QStringLiteral("Unknown error")), qPrintable(second.err));

        // The first file stays as it was, alone: no backup copy of it, no half-written draft.
        QFile::remove(m_mount + QStringLiteral("/filler"));
        // QDir::Hidden also lists dot-files, so a hidden draft or backup left next to the first
        // file would fail this comparison.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(written).fileName()});
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), firstFile);
        const CliRun archive = cli(data, {QStringLiteral("archive"), QStringLiteral("list")});
        // One line in the archive listing: the refused run added no archive entry beside the first
        // run's.
        QCOMPARE(archive.out.count(QLatin1Char('\n')), 1);
    }
};

QTEST_GUILESS_MAIN(TestSepaFullDisk)
#include "tst_sepafulldisk.moc"
