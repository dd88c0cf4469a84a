/*
 * Runs the command-line program as a separate process through runCli against temporary data
 * folders and checks its exit code, standard output and standard error. The cases expect exit 0
 * for success, 1 for a failure while a command runs, and 2 for a usage error. preparedHome writes
 * a settings file naming the small bank file and a language before the first run, so the first
 * start, which creates the database, fills it quickly. Some cases open the created database
 * directly through Database between runs to add rows, drop a table or change its user_version.
 * Expected texts are built with MessageText in the test's own process.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "base/appstate.h"
#include "db/database.h"
#include "messages/messages.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A data folder whose settings name the small bank file, so a first run fills it quickly, and
// the language the program speaks in it.
QString preparedHome(const QTemporaryDir &dir, const QString &language = QStringLiteral("DE"))
{
    const QString home = dir.filePath(QStringLiteral("daten"));
    QDir().mkpath(home);
    // The settings file name must be the one the program reads in the data folder; if it cannot be
    // opened, an empty string is returned, which several callers check with isEmpty.
    QFile ini(home + QStringLiteral("/Zahlorix V4.0.0.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    // The bank file path comes from the test data folder, and the language is written as given,
    // for example DE or GB.
    ini.write("[Settings]\nbundesbankfile=" + testDataPath(QStringLiteral("blz_small.txt")).toUtf8() + "\nlanguage="
              + language.toLatin1() + "\n");
    return home;
}
} // namespace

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
        // A data folder with no command is a usage error: exit 2 with the usage text on standard
        // error.
        const CliRun none = runCli({QStringLiteral("--home"), dir.path()});
        QCOMPARE(none.exitCode, 2);
        QVERIFY(none.err.contains(QStringLiteral("Usage")));

        const CliRun unknown = runCli({QStringLiteral("--home"), dir.path(), QStringLiteral("zaubern")});
        QCOMPARE(unknown.exitCode, 2);
        QVERIFY(unknown.err.contains(QStringLiteral("Unknown command: zaubern")));

        // A surplus argument after a complete command such as archive list is refused with 2 as
        // well.
        const CliRun extra = runCli({QStringLiteral("--home"), dir.path(), QStringLiteral("archive"),
                                     QStringLiteral("list"), QStringLiteral("x")});
        QCOMPARE(extra.exitCode, 2);

        // --home without its value is also a usage error.
        QCOMPARE(runCli({QStringLiteral("--home")}).exitCode, 2);
    }

    // A command starts with what every command needs: the libraries for painting, the network,
    // mail and ZIP files (with the crypto library libzip brings) are loaded by the code that
    // uses them, not at every start.
    void aStartLoadsNoLibraryItDoesNotUse_data()
    {
        // Each row names one library as a path fragment; the leading slash and the .so ending make
        // it match only that library's file name inside a loader path.
        QTest::addColumn<QString>("library");
        QTest::newRow("painting") << QStringLiteral("/libQt6Gui.so");
        QTest::newRow("network") << QStringLiteral("/libQt6Network.so");
        QTest::newRow("mail") << QStringLiteral("/libcurl.so");
        QTest::newRow("ZIP files") << QStringLiteral("/libzip.so");
        QTest::newRow("crypto") << QStringLiteral("/libcrypto.so");
    }

    void aStartLoadsNoLibraryItDoesNotUse()
    {
        QFETCH(QString, library);
        QTemporaryDir dir;
        const QString home = preparedHome(dir);
        QProcessEnvironment env;
        // The dynamic loader names every library it starts on standard error.
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
        // The same archive list run on a prepared folder is used for every row, so only the
        // expected library changes.
        const CliRun run = runCli({QStringLiteral("archive"), QStringLiteral("list")}, home, env);
        QCOMPARE(run.exitCode, 0);
        // Finding libQt6Core proves the loader output was captured at all; without this check, an
        // empty standard error would let every row pass the next check.
        QVERIFY2(run.err.contains(QStringLiteral("/libQt6Core.so")), qPrintable(run.err.left(2000)));
        QVERIFY2(!run.err.contains(library), qPrintable(library));
    }

    void archiveListCreatesTheDataFolder()
    {
        QTemporaryDir dir;
        // Only the settings file exists before the first run; the DB subfolder and the database
        // are created by the program.
        const QString home = dir.filePath(QStringLiteral("neu"));
        // settings of the temporary folder: the small bank file instead of the machine's
        QDir().mkpath(home);
        QFile ini(home + QStringLiteral("/Zahlorix V4.0.0.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Unlike preparedHome, no language line is written here.
        ini.write("[Settings]\nbundesbankfile=" + testDataPath(QStringLiteral("blz_small.txt")).toUtf8() + "\n");
        ini.close();

        // The first run creates DB/Daten.db and prints nothing because the archive is still empty.
        const CliRun first = runCli({QStringLiteral("archive"), QStringLiteral("list")}, home);
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.out, QString());
        QVERIFY(QFile::exists(home + QStringLiteral("/DB/Daten.db")));

        {
            Database db;
            db.open(home + QStringLiteral("/DB/Daten.db"));
            // The small bank file yields six bank rows, and more than 50 message rows show that
            // the messages were loaded too.
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BLZ")).toInt(), 6);
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Meldungen")).toInt() > 50, true);
            // One archive header is inserted directly, so the second run has exactly one line to
            // list.
            db.execute(QStringLiteral(
                "INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, AnzahlDatensaetze, "
                "Kontrollsumme, Dateiname) VALUES (7, 'DD', '2026-03-02', 2, 1234.5, '/tmp/SEPA-LST.XML')"));
        }

        const CliRun second
            = runCli({QStringLiteral("--home"), home, QStringLiteral("archive"), QStringLiteral("list")});
        QCOMPARE(second.exitCode, 0);
        // The fields are tab-separated in the order SEPAIndex, Art, date, record count, control
        // sum and file name; the sum 1234.5 is printed with two decimals as 1234.50.
        QCOMPARE(second.out, QStringLiteral("7\tDD\t2026-03-02\t2\t1234.50\t/tmp/SEPA-LST.XML\n"));
    }

    // A database without the mark of a complete upgrade (one of an earlier version, or one whose
    // mark another version of the program set) is upgraded by the next command and marked then;
    // a marked one is taken as it is.
    void upgradeRunsUntilTheDatabaseIsMarked_data()
    {
        QTest::addColumn<qint64>("mark");
        QTest::newRow("earlier version, no mark") << qint64(0);
        QTest::newRow("mark of another version") << qint64(12345);
    }

    void upgradeRunsUntilTheDatabaseIsMarked()
    {
        QFETCH(qint64, mark);
        QTemporaryDir dir;
        const QString home = preparedHome(dir);
        QCOMPARE(runCli({QStringLiteral("--home"), home, QStringLiteral("archive"), QStringLiteral("list")}).exitCode,
                 0);
        const QString path = home + QStringLiteral("/DB/Daten.db");
        // Each call opens a fresh connection, so it reads the user_version the program's last run
        // left.
        const auto version = [&path] {
            Database db;
            db.open(path);
            return db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
        };
        const qint64 current = version();
        // A first run leaves a nonzero mark, so 0 in the data rows stands for a database that was
        // never marked.
        QVERIFY(current != 0);
        {
            Database db;
            db.open(path);
            // Dropping a table that the upgrade creates makes it visible whether the upgrade ran
            // again; then the mark is set to the row's value, 0 or 12345.
            db.execute(QStringLiteral("DROP TABLE SEPANachrichtenIDs"));
            db.exec(QStringLiteral("PRAGMA user_version = %1").arg(mark));
        }

        const CliRun upgraded
            = runCli({QStringLiteral("--home"), home, QStringLiteral("archive"), QStringLiteral("list")});
        QCOMPARE(upgraded.exitCode, 0);
        QCOMPARE(upgraded.err, QString());
        // After the run, the mark is back to the value the first run set, and the dropped table
        // exists again.
        QCOMPARE(version(), current);
        Database db;
        db.open(path);
        QVERIFY(db.hasTable(QStringLiteral("SEPANachrichtenIDs")));
    }

    void emptyHomeIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("emptyVariable");
        QTest::addColumn<QString>("named");
        // Each row gives the arguments, whether ZAHLORIX_HOME is set to an empty value, and the
        // name the error text must mention.
        QTest::newRow("--home with an empty folder")
            << QStringList {"--home", "", "archive", "list"} << false << "--home";
        QTest::newRow("--home with blanks") << QStringList {"--home", "  ", "archive", "list"} << false << "--home";
        // Without --home, the empty variable is the only folder the program is given.
        QTest::newRow("empty ZAHLORIX_HOME") << QStringList {"archive", "list"} << true << "ZAHLORIX_HOME";
    }

    void emptyHomeIsRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, emptyVariable);
        QFETCH(QString, named);
        // The user's real data folder would be below HOME: nothing may appear there.
        QTemporaryDir userHome;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), userHome.path());
        if (emptyVariable)
            env.insert(QStringLiteral("ZAHLORIX_HOME"), QString());
        // No folder is passed to runCli here, so the folder comes only from the row's arguments or
        // the environment.
        const CliRun r = runCli(args, {}, env);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        // Hidden entries are listed too, so even a dot folder created below HOME fails the case.
        QCOMPARE(QDir(userHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void folderOthersCanChangeIsNamed()
    {
        QTemporaryDir dir;
        const QString home = preparedHome(dir);
        QVERIFY(!home.isEmpty());
        // Mode 0777 lets any user change the folder; the run still succeeds, but standard error
        // holds exactly one warning line naming the folder and its mode in ls notation.
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0777) == 0);
        const CliRun r = runCli({QStringLiteral("--home"), home, QStringLiteral("archive"), QStringLiteral("list")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, MessageText(188).arg(home, QStringLiteral("drwxrwxrwx")) + QLatin1Char('\n'));

        // Restricted to the user, the warning goes.
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
        const CliRun quiet
            = runCli({QStringLiteral("--home"), home, QStringLiteral("archive"), QStringLiteral("list")});
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.err, QString());
    }

    // Every command speaks the language the program was last switched to from its first line
    // on: the warning about the folder comes before the command runs.
    void commandsSpeakTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("command");
        // Each of the two languages is paired with three commands, giving six rows, each named
        // through addRow's printf-style format.
        for (const char *language : {"DE", "GB"}) {
            QTest::addRow("%s archive list", language) << language << QStringList {"archive", "list"};
            QTest::addRow("%s client list", language) << language << QStringList {"client", "list"};
            QTest::addRow("%s iban check", language)
                << language << QStringList {"iban", "check", "DE89370400440532013000"};
        }
    }

    void commandsSpeakTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, command);
        QTemporaryDir dir;
        const QString home = preparedHome(dir, language);
        QVERIFY(!home.isEmpty());
        // The open folder mode ensures a warning on every run, so the first line of standard error
        // shows which language the program used from its start.
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0777) == 0);
        const CliRun r = runCli(QStringList {QStringLiteral("--home"), home} + command);
        QCOMPARE(r.exitCode, 0);
        // The expected text is built with LanguageCode switched to the row's language, then set
        // back to DE for the cases that follow.
        AppState::instance().LanguageCode = language;
        const QString warning = MessageText(188).arg(home, QStringLiteral("drwxrwxrwx"));
        AppState::instance().LanguageCode = QStringLiteral("DE");
        // startsWith requires the warning to come before anything the command itself writes.
        QVERIFY2(r.err.startsWith(warning + QLatin1Char('\n')), qPrintable(r.err));
    }

    // A file that cannot be read is explained in the program's language, whatever language the
    // system speaks.
    void unreadableFilesInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("command"); // "FILE" stands for the missing file
        QTest::addColumn<QString>("reason");
        // Six commands each take FILE as an input path; each gets one German and one English row,
        // twelve rows in all.
        const QList<QStringList> commands {
            {"bank", "import", "--csv", "FILE"},
            {"bank", "import", "--bundesbank", "FILE"},
            {"validate", "FILE"},
            {"convert", "FILE", "--format", "dtaus", "--out", "."},
            {"convert", "FILE", "--format", "csv", "--client", "Verein", "--out", "."},
            {"returns", "import", "FILE"},
        };
        for (const QStringList &command : commands) {
            // The row name uses the first three words of the command, for example "bank import
            // --csv" or "validate FILE".
            const QByteArray name = command.mid(0, 3).join(QLatin1Char(' ')).toUtf8();
            QTest::addRow("German: %s", name.constData()) << "DE" << command << "Datei oder Ordner nicht vorhanden";
            QTest::addRow("English: %s", name.constData()) << "GB" << command << "No such file or directory";
        }
    }

    void unreadableFilesInTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, command);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString home = preparedHome(dir, language);
        QVERIFY(!home.isEmpty());
        const QString missing = dir.filePath(QStringLiteral("fehlt.txt"));
        // Only whole arguments equal to FILE or "." are replaced, so every command reads fehlt.txt
        // in the temporary folder, which is never created, and writes into that folder.
        command.replaceInStrings(QRegularExpression(QStringLiteral("^FILE$")), missing);
        command.replaceInStrings(QRegularExpression(QStringLiteral("^\\.$")), dir.path());
        QProcessEnvironment env;
        // LC_ALL=C.UTF-8 makes the system's own messages English, so a German reason in the output
        // can only come from the program's own texts.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // The CSV conversion names the client Verein, so a client of that name is added first.
        if (command.contains(QStringLiteral("--client"))) {
            const CliRun client = runCli({QStringLiteral("--home"), home, QStringLiteral("client"), QStringLiteral("add"),
                                          QStringLiteral("--name"), QStringLiteral("Verein"), QStringLiteral("--iban"),
                                          QStringLiteral("DE89370400440532013000")});
            QVERIFY2(client.exitCode == 0, qPrintable(client.err));
        }
        const CliRun r = runCli(QStringList {QStringLiteral("--home"), home} + command, {}, env);
        // A missing input file is a failure while running, exit 1, not a usage error.
        QCOMPARE(r.exitCode, 1);
        // validate names its findings on standard output, the others on standard error
        const QString said = r.out + r.err;
        QVERIFY2(said.contains(missing), qPrintable(said));
        QVERIFY2(said.contains(reason), qPrintable(said));
        // For German, an English system text anywhere in the output fails the case even when the
        // German one is there too.
        if (language == QLatin1String("DE"))
            QVERIFY2(!said.contains(QStringLiteral("No such file")), qPrintable(said));
    }

    void databaseLinkedToAnotherUsersFileIsRefused()
    {
        QTemporaryDir dir;
        const QString home = preparedHome(dir);
        QVERIFY(!home.isEmpty());
        QVERIFY(QDir(home).mkpath(QStringLiteral("DB")));
        // Another user's file: as root one is made and given away, else a file of the system.
        QString target = QStringLiteral("/etc/hostname");
        // As root, a file is made in the temporary folder and given to uid and gid 65534, so its
        // owner differs from the running user.
        if (::geteuid() == 0) {
            target = dir.filePath(QStringLiteral("fremd.db"));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("fremde Daten\n");
            file.close();
            QVERIFY(::chown(QFile::encodeName(target).constData(), 65534, 65534) == 0);
        } else if (QFileInfo(target).ownerId() == ::geteuid()) {
            QSKIP("no file of another user to link to");
        }
        QFile original(target);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The target's content is kept to prove afterwards that the refused run did not change it.
        const QByteArray before = original.readAll();
        original.close();
        const QString database = home + QStringLiteral("/DB/Daten.db");
        // The database path is made a symbolic link to that file before any run, so the program
        // finds it where its own database belongs.
        QVERIFY(QFile::link(target, database));

        const CliRun r = runCli({QStringLiteral("--home"), home, QStringLiteral("archive"), QStringLiteral("list")});
        QCOMPARE(r.exitCode, 1);
        // The expected message names the link, the canonical path it resolves to and the owner of
        // that file.
        QVERIFY2(r.err.contains(
                     MessageText(189).arg(database, QFileInfo(target).canonicalFilePath(), QFileInfo(target).owner())),
                 qPrintable(r.err));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
    }

    void anUnwritableFolderIsReported()
    {
        // nobody, not even root, creates folders below /proc
        const CliRun r = runCli({QStringLiteral("--home"), QStringLiteral("/proc/zahlorix"), QStringLiteral("archive"),
                                 QStringLiteral("list")});
        // Only exit 1 and some error text are required; the exact wording is not checked.
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
