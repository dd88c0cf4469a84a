/*
 * Checks that the shipped manual page and the Debian package match what the program offers. The
 * first test reads the CLI's --help output and the troff manual into the same Manual shape
 * (options per command words, plus global options) and compares the two in both directions. The
 * second test builds a DEB with cpack into a temporary folder. It then inspects the package's file
 * list and control fields with dpkg-deb and, when lintian is installed, its error tags. The
 * helpers are plain text parsers, except run, which starts a process and blocks until it ends.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
using OptionsByCommand = QMap<QString, QSet<QString>>; // "bank import" → {"--bundesbank", …}

// Collects every long option in the text, e.g. "bank import --bundesbank FILE" gives
// {"--bundesbank"}. The set drops duplicates and order, and the pattern needs a lower-case letter
// right after "--", so a bare "--" is not an option.
QSet<QString> optionsIn(const QString &text)
{
    QSet<QString> options;
    // Static, so the pattern is compiled once and reused on every call.
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    for (auto it = option.globalMatch(text); it.hasNext();)
        options.insert(it.next().captured());
    return options;
}

// The leading lower-case words of a command line: "iban compute COUNTRY …" → "iban compute".
QString commandWords(const QString &line)
{
    QStringList words;
    static const QRegularExpression word(QStringLiteral("^[a-z]+$"));
    for (const QString &token : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Stops at the first token that is not all lower-case letters, so an option, a placeholder
        // or an empty line ends the command (an empty line gives "").
        if (!word.match(token).hasMatch())
            break;
        words << token;
    }
    return words.join(QLatin1Char(' '));
}

// troff as the manual uses it, reduced to its text.
QString plainText(QString line)
{
    // Removes the font escapes \fB, \fI, \fR and \fP, turns "\-" into "-" and drops quotes:
    // "\fBbank import\fR \fB\-\-bundesbank\fR" becomes "bank import --bundesbank".
    static const QRegularExpression font(QStringLiteral(R"(\\f[BIRP])"));
    line.remove(font);
    line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    line.remove(QLatin1Char('"'));
    return line;
}

// Parsed from either source, so the two can be compared field by field: options keyed by command
// words, and options that belong to no command.
struct Manual
{
    OptionsByCommand commands;
    QSet<QString> globalOptions;
};

// Tracks the current .SH section and takes only the line right after each .TP as a tag line. The
// tag goes to commands under COMMANDS, or to the global options under OPTIONS.
Manual readManual(const QString &path)
{
    QFile file(path);
    // qFatal aborts the whole test run, since without the manual there is nothing to compare.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    Manual manual;
    QString section;
    bool afterTp = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".SH "))) {
            section = line.mid(4).trimmed();
            continue;
        }
        if (line == QLatin1String(".TP")) {
            afterTp = true;
            continue;
        }
        if (!afterTp)
            continue;
        afterTp = false;
        // Drops the first space-separated field, the troff macro, and keeps the rest of the line
        // as text.
        const QString text = plainText(line.section(QLatin1Char(' '), 1));
        // A repeated command replaces the earlier entry's options rather than merging with them.
        if (section == QLatin1String("COMMANDS"))
            manual.commands.insert(commandWords(text), optionsIn(text));
        else if (section == QLatin1String("OPTIONS"))
            manual.globalOptions.unite(optionsIn(text));
    }
    return manual;
}

Manual readHelp(const QString &help)
{
    Manual manual;
    // Put in by hand, so the manual's OPTIONS section must list --help whatever the Usage line
    // shows.
    manual.globalOptions.insert(QStringLiteral("--help"));
    // A command line is indented by exactly two spaces and then starts with a lower-case letter;
    // with four spaces the third character is a blank and the line does not match.
    static const QRegularExpression commandLine(QStringLiteral("^  ([a-z].*)$"));
    for (const QString &line : help.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Usage:"))) {
            // Only the part before "COMMAND" counts, so options written after the command on the
            // Usage line are not taken as global.
            manual.globalOptions.unite(optionsIn(line.section(QStringLiteral("COMMAND"), 0, 0)));
            continue;
        }
        const QRegularExpressionMatch m = commandLine.match(line);
        if (m.hasMatch())
            manual.commands.insert(commandWords(m.captured(1)), optionsIn(m.captured(1)));
    }
    return manual;
}

// Merges stdout and stderr into one log and waits without a time limit; a crash reports exit code
// -1 instead of a stale code.
QString run(const QString &program, const QStringList &arguments, const QString &folder = {}, int *exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}
} // namespace

// The manual pages and the Debian package as a user gets them.
class TestPackaging : public QObject
{
    Q_OBJECT

private slots:
    void manualNamesEveryCommandAndOption()
    {
        const CliRun help = runCli({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        const Manual fromHelp = readHelp(help.out);
        const Manual fromManual = readManual(QStringLiteral(ZAHLORIX_SOURCE_DIR "/packaging/man/zahlorix-cli.1"));
        // Guards against a parse that finds nothing, since two empty maps would pass every
        // comparison below.
        QVERIFY(fromHelp.commands.size() > 5);

        // Named both ways, so a drift says which side lacks what.
        for (auto it = fromHelp.commands.cbegin(); it != fromHelp.commands.cend(); ++it) {
            QVERIFY2(fromManual.commands.contains(it.key()),
                     qPrintable(QStringLiteral("packaging/man/zahlorix-cli.1 lacks the command \"%1\"").arg(it.key())));
            const QSet<QString> inManual = fromManual.commands.value(it.key());
            QVERIFY2(inManual == it.value(),
                     qPrintable(QStringLiteral("options of \"%1\": --help has %2, the manual %3")
                                    .arg(it.key(), QStringList(it.value().values()).join(QLatin1Char(' ')),
                                         QStringList(inManual.values()).join(QLatin1Char(' ')))));
        }
        for (const QString &command : fromManual.commands.keys())
            QVERIFY2(fromHelp.commands.contains(command),
                     qPrintable(QStringLiteral("the manual names \"%1\", which --help does not list").arg(command)));
        // Global options must match as whole sets; the message lists the manual's side.
        QVERIFY2(fromManual.globalOptions == fromHelp.globalOptions,
                 qPrintable(QStringList(fromManual.globalOptions.values()).join(QLatin1Char(' '))));
    }

    void packageHoldsTheProgram()
    {
        const QString cpack = QStandardPaths::findExecutable(QStringLiteral("cpack"));
        const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        // The package build is only attempted when all three Debian tools are on the path;
        // otherwise the test is skipped, not failed.
        if (cpack.isEmpty() || dpkgDeb.isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
            QSKIP("cpack, dpkg-deb or dpkg-shlibdeps is missing");
        QTemporaryDir out;
        int exitCode = 0;
        const QString log
            = run(cpack,
                  {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                   QStringLiteral(ZAHLORIX_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()},
                  QStringLiteral(ZAHLORIX_BUILD_DIR), &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(log));
        // The output folder is fresh, so exactly one matching .deb means cpack made one package.
        const QStringList debs = QDir(out.path()).entryList({QStringLiteral("zahlorix_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out.filePath(debs.first());

        const QString contents = run(dpkgDeb, {QStringLiteral("-c"), deb});
        for (const char *path :
             {"./usr/bin/zahlorix", "./usr/bin/zahlorix-cli", "./usr/libexec/zahlorix/zahlorix-report",
              "./usr/share/applications/de.korvelt.Zahlorix.desktop",
              "./usr/share/metainfo/de.korvelt.Zahlorix.metainfo.xml",
              "./usr/share/icons/hicolor/scalable/apps/zahlorix.svg",
              "./usr/share/icons/hicolor/48x48/apps/zahlorix.png",
              "./usr/share/icons/hicolor/256x256/apps/zahlorix.png", "./usr/share/man/man1/zahlorix.1.gz",
              "./usr/share/man/man1/zahlorix-cli.1.gz", "./usr/share/bash-completion/completions/zahlorix-cli",
              "./usr/share/zahlorix/doc/handbuch.html", "./usr/share/doc/zahlorix/copyright",
              "./usr/share/doc/zahlorix/changelog.gz"}) {
            // The trailing newline pins the end of the path, so "./usr/bin/zahlorix" is not
            // satisfied by "./usr/bin/zahlorix-cli".
            QVERIFY2(contents.contains(QLatin1String(path) + QLatin1Char('\n')),
                     qPrintable(QStringLiteral("%1 is not in the package:\n%2").arg(QLatin1String(path), contents)));
        }
        // Nothing may be installed under a /usr/local prefix.
        QVERIFY2(!contents.contains(QLatin1String("/usr/local")), qPrintable(contents));

        const QString control = run(dpkgDeb, {QStringLiteral("-f"), deb});
        QVERIFY2(control.contains(QLatin1String("Package: zahlorix\n")), qPrintable(control));
        // Everything after the first "Depends: " up to the end of that line. Substring checks then
        // ignore version constraints.
        const QString depends = control.section(QStringLiteral("Depends: "), 1).section(QLatin1Char('\n'), 0, 0);
        // Computed from the binaries, plus what is only loaded at run time.
        for (const char *dependency :
             {"libqt6widgets6", "libxml2", "libqt6sql6-sqlite", "libktoblzcheck1v5", "libcurl4", "libzip4"})
            QVERIFY2(depends.contains(QLatin1String(dependency)), qPrintable(control));
        QVERIFY2(control.contains(QLatin1String("Recommends: qt6-translations-l10n")), qPrintable(control));

        const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
        if (lintian.isEmpty())
            return;
        // Only lines that begin with "E: " fail the test, while warnings pass. The multiline
        // option lets ^ match at the start of each report line.
        const QString report = run(lintian, {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), deb});
        QVERIFY2(!report.contains(QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)),
                 qPrintable(report));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPackaging)
#include "tst_packaging.moc"
