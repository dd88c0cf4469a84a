#include "db/database.h"
#include "support/testconfig.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The start of zahlorix-cli on data folders as users have them: a new folder, whose data are
// the user's alone, and a folder the user may read but not write.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString home() const { return m_dir->filePath(QStringLiteral("Zahlorix")); }

    static mode_t mode(const QString &path)
    {
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return mode_t(-1);
        return info.st_mode & 07777;
    }

    static void runTool(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
    }

    CliRun cli(const QStringList &args) const
    {
        QProcessEnvironment german;
        german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        return runCli(args, home(), german);
    }

    // The folder as the user meets it on a write-protected medium: readable, not writable.
    // Permissions do not bind root, so then the folder goes to an unprivileged user who runs
    // the program.
    CliRun cliOnReadOnlyFolder(const QStringList &args) const
    {
        const bool root = ::geteuid() == 0;
        if (root)
            runTool(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), m_dir->path()});
        runTool(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), m_dir->path()});
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZAHLORIX_HOME"), home());
        p.setProcessEnvironment(env);
        if (root)
            p.start(QStringLiteral("setpriv"),
                    QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                 QStringLiteral("--clear-groups"), QStringLiteral(ZAHLORIX_CLI_PATH)}
                        + args);
        else
            p.start(QStringLiteral(ZAHLORIX_CLI_PATH), args);
        if (!p.waitForFinished(120000))
            qFatal("zahlorix-cli did not finish");
        runTool(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), m_dir->path()});
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // A client and one archived direct debit; the second run of the day keeps a backup copy
    // of the first file. Returns the output folder.
    QString fillFolder()
    {
        const CliRun banks = cli({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--bundesbank"),
                                  testDataPath(QStringLiteral("blz_small.txt"))});
        if (banks.exitCode != 0)
            qFatal("bank import: %s", qPrintable(banks.err));
        const CliRun client
            = cli({QStringLiteral("client"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Verein"),
                   QStringLiteral("--iban"), QStringLiteral("DE89370400440532013000"), QStringLiteral("--creditor-id"),
                   QStringLiteral("DE98ZZZ09999999999")});
        if (client.exitCode != 0)
            qFatal("client add: %s", qPrintable(client.err));
        const QString out = m_dir->filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QFile list(m_dir->filePath(QStringLiteral("liste.csv")));
        if (!list.open(QIODevice::WriteOnly))
            qFatal("cannot write the list");
        list.write("M1;Anna;Beitrag;12,50;;;;DE23370400441000000000\r\n");
        list.close();
        for (int run = 0; run < 2; ++run) {
            const CliRun convert
                = cli({QStringLiteral("convert"), list.fileName(), QStringLiteral("--format"), QStringLiteral("csv"),
                       QStringLiteral("--client"), QStringLiteral("Verein"), QStringLiteral("--out"), out});
            if (convert.exitCode != 0)
                qFatal("convert: %s", qPrintable(convert.err));
        }
        return out;
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void cleanup()
    {
        if (m_dir)
            QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), m_dir->path()});
        m_dir.reset();
    }

    void newDataIsTheUsersAlone()
    {
        const QString out = fillFolder();
        QCOMPARE(mode(home()), mode_t(0700));
        QCOMPARE(mode(home() + QStringLiteral("/DB")), mode_t(0700));
        const QStringList files = QDir(home()).entryList(QDir::Files)
            + QStringList {QStringLiteral("DB/Daten.db"), QStringLiteral("DB/Language.db")};
        for (const QString &file : files)
            QVERIFY2(mode(home() + QLatin1Char('/') + file) == 0600, qPrintable(file));
        // the written file and the backup copy of the one before hold names and IBANs too
        const QStringList written = QDir(out).entryList(QDir::Files);
        QCOMPARE(written.size(), 2);
        for (const QString &file : written)
            QVERIFY2(mode(out + QLatin1Char('/') + file) == 0600, qPrintable(file));
        // and so does a backup of the database
        const CliRun backup = cli({QStringLiteral("backup")});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        const QString copy = backup.out.trimmed();
        QCOMPARE(mode(copy), mode_t(0600));
        QCOMPARE(mode(QFileInfo(copy).absolutePath()), mode_t(0700));
    }

    void readOnlyFolderServesReadingCommands_data()
    {
        QTest::addColumn<bool>("messageMissing");
        QTest::newRow("complete") << false;
        // The upgrade would add a message but cannot: it says so, and the command still runs.
        QTest::newRow("message missing") << true;
    }

    void readOnlyFolderServesReadingCommands()
    {
        QFETCH(bool, messageMissing);
        fillFolder();
        {
            // The command line speaks the data folder's language; the test reads its German texts.
            QSettings settings(home() + QStringLiteral("/Zahlorix V4.0.0.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Settings/language"), QStringLiteral("DE"));
        }
        if (messageMissing) {
            Database db;
            db.open(home() + QStringLiteral("/DB/Daten.db"));
            db.execute(QStringLiteral("DELETE FROM Meldungen WHERE ID = 74"));
            // without the mark of a complete upgrade, as a database of an earlier version
            db.exec(QStringLiteral("PRAGMA user_version = 0"));
        }

        const CliRun list = cliOnReadOnlyFolder({QStringLiteral("archive"), QStringLiteral("list")});
        QVERIFY2(list.exitCode == 0, qPrintable(list.err));
        QCOMPARE(list.out.count(QLatin1Char('\n')), 2);
        if (messageMissing) {
            QVERIFY2(list.err.startsWith(QStringLiteral("Hinweis: ")), qPrintable(list.err));
            QVERIFY(list.err.contains(QStringLiteral("schreibgeschützt")));
        } else {
            QVERIFY2(list.err.isEmpty(), qPrintable(list.err));
        }
        QVERIFY(!list.err.contains(QStringLiteral("INSERT"), Qt::CaseInsensitive));

        const CliRun lookup = cliOnReadOnlyFolder(
            {QStringLiteral("bank"), QStringLiteral("lookup"), QStringLiteral("DE"), QStringLiteral("37040044")});
        QCOMPARE(lookup.exitCode, 0);
        QCOMPARE(lookup.out, QStringLiteral("Commerzbank\tCOBADEFFXXX\n"));

        // A command that writes fails and says why, without the statement it tried.
        const CliRun add = cliOnReadOnlyFolder({QStringLiteral("client"), QStringLiteral("add"),
                                                QStringLiteral("--name"), QStringLiteral("Zweiter"),
                                                QStringLiteral("--iban"), QStringLiteral("DE02120300000000202051")});
        QCOMPARE(add.exitCode, 1);
        QVERIFY2(add.err.contains(QStringLiteral("schreibgeschützt")), qPrintable(add.err));
        for (const char *sql : {"INSERT", "SELECT", "UPDATE"})
            QVERIFY2(!add.err.contains(QLatin1String(sql), Qt::CaseInsensitive), qPrintable(add.err));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
