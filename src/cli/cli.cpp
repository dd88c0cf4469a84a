#include "cli/cli.h"

#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/upgrade.h"
#include "messages/messages.h"
#include "reports/reportnames.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepapublication.h"

#include <sys/stat.h>

QList<CliCommand> cliCommands()
{
    QList<CliCommand> commands;
    addArchiveCommands(commands);
    addBankCommands(commands);
    addCommCommands(commands);
    addSepaCommands(commands);
    addImportCommands(commands);
    addReportCommands(commands);
    addServerCommands(commands);
    addReturnCommands(commands);
    addMonthlyCommands(commands);
    return commands;
}

CliCommand reportCommandDescription()
{
    return CliCommand {{QStringLiteral("report")},
                       QStringLiteral("NAME --pdf FILE [--index N] [--iban I] [--name N] [--holder H] [--key K] "
                                      "[--from YYYY-MM-DD] [--to YYYY-MM-DD] [--account PATTERN] [--archive]"),
                       QStringLiteral("renders one report to a PDF file and prints the file and its page count; "
                                      "reports: ")
                           + reportNames().join(QStringLiteral(", ")),
                       {}};
}

namespace {
QStringList &presentArguments()
{
    static QStringList arguments;
    return arguments;
}
} // namespace

const QStringList &cliArguments()
{
    return presentArguments();
}

bool takeOption(QStringList &args, const QString &name, QString *value, bool *ok)
{
    const int i = int(args.indexOf(name));
    if (i < 0)
        return false;
    if (i + 1 >= args.size()) {
        *ok = false;
        args.removeAt(i);
        return true;
    }
    *value = args.at(i + 1);
    args.remove(i, 2);
    return true;
}

bool takeFlag(QStringList &args, const QString &name)
{
    return args.removeAll(name) > 0;
}

namespace {
void printUsage(QTextStream &stream, const QList<CliCommand> &commands)
{
    stream << "Usage: zahlorix-cli [--home DIR] [--server DSN] COMMAND [ARGUMENTS]\n\n"
           << "Works on the data folder DIR, else $ZAHLORIX_HOME, else ~/.local/share/Korvelt/Zahlorix.\n"
           << "With --server, on the server database of the ODBC data source name or connection string DSN.\n\n"
           << "Commands:\n";
    for (const CliCommand &command : commands) {
        stream << "  " << command.words.join(QLatin1Char(' '));
        if (!command.usage.isEmpty())
            stream << ' ' << command.usage;
        stream << "\n      " << command.summary << '\n';
    }
    stream << "\nErrors go to standard error with exit status 1, usage errors exit with 2.\n";
}

// Every command speaks the language the program was last switched to, from its first line on.
void takeLanguageSetting(bool languageDatabaseAvailable)
{
    AppState::instance().LanguageCode
        = effectiveLanguage(Settings::read(QStringLiteral("Language")), languageDatabaseAvailable);
}

bool openDataFolder(QTextStream &err, bool raw, bool rendersReports)
{
    AppState &state = AppState::instance();
    state.initialise();
    // The language database is made when it is missing, so the setting holds while the
    // databases open; without one the program is German, as the windows are.
    takeLanguageSetting(true);
    QString error;
    OpenDatabases(&error, rendersReports);
    Database &db = MainDatabase();
    if (!db.isOpen()) {
        if (state.ServerDatabase || !Settings::read(QStringLiteral("Server")).trimmed().isEmpty()
            || DataFolder::isLinkToForeignFile(state.DatabasePath))
            err << error << '\n';
        else
            err << sepaTx("Die Datenbank %1 kann nicht geöffnet werden.", "The database %1 cannot be opened.")
                       .arg(state.DatabasePath)
                << '\n';
        return false;
    }
    takeLanguageSetting(state.LanguageDatabaseAvailable);
    if (!state.ServerDatabase) {
        for (const QString &warning : dataFolderWarnings(DataFolder::root(), state.DatabasePath))
            err << warning << '\n';
    }
    if (raw)
        return true;
    // A server database that is not set up yet has no tables for any command.
    if (db.isServer() && !error.isEmpty()) {
        err << error << '\n';
        return false;
    }
    try {
        // A database a complete upgrade of this program has run on is taken as it is.
        SchemaUpgrade upgrade(db);
        if (!state.ServerDatabase && !upgrade.isCurrent()) {
            upgrade.run();
            try {
                upgrade.markCurrent();
            } catch (const DbError &) {
                // Without the mark the next run checks again; nothing else depends on it.
            }
        }
    } catch (const DbError &e) {
        // A database that cannot be written still serves the reading commands; a command
        // that writes reports its own failure.
        if (e.is(DbErrorCode::ReadOnly)) {
            err << sepaTx("Hinweis: Die Datenbank konnte nicht aktualisiert werden: ",
                          "Note: The database could not be upgraded: ")
                << e.description() << '\n';
            return true;
        }
        err << sepaTx("Die Datenbank konnte nicht aktualisiert werden: ", "The database could not be upgraded: ")
            << e.description() << '\n';
        return false;
    }
    // SEPA files whose publication a crash interrupted are settled before any command runs.
    try {
        for (const QString &note : SepaArchivAbgleichen(db))
            err << note << '\n';
    } catch (const DbError &e) {
        err << sepaTx("Das SEPA-Archiv konnte nicht abgeglichen werden: ", "The SEPA archive could not be settled: ")
            << e.description() << '\n';
    }
    return true;
}
} // namespace

int runCli(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Everything the program writes holds names and IBANs: what it creates is the user's alone.
    ::umask(S_IRWXG | S_IRWXO);
    presentArguments() = arguments;
    QStringList args = arguments;
    const QList<CliCommand> commands = cliCommands();
    bool ok = true;
    QString home;
    if (takeOption(args, QStringLiteral("--home"), &home, &ok)) {
        // An empty folder (an unset variable in a script) would silently mean the user's own.
        if (!ok || home.trimmed().isEmpty()) {
            err << "--home needs a folder; an empty one is refused.\n";
            return CliUsage;
        }
        DataFolder::setRoot(home);
    } else if (DataFolder::homeVariableIsEmpty()) {
        err << MessageText(190) << '\n';
        return CliUsage;
    }
    Settings::clearOverrides();
    QString server;
    if (takeOption(args, QStringLiteral("--server"), &server, &ok)) {
        if (!ok || server.trimmed().isEmpty()) {
            err << "--server needs an ODBC data source name or connection string.\n";
            return CliUsage;
        }
        // For this run only: the stored choice of database stays as it is.
        Settings::setOverride(QStringLiteral("Server"), server);
    }
    if (takeFlag(args, QStringLiteral("--help")) || takeFlag(args, QStringLiteral("-h"))) {
        printUsage(out, commands);
        return CliOk;
    }
    if (args.isEmpty()) {
        printUsage(err, commands);
        return CliUsage;
    }

    const CliCommand *chosen = nullptr;
    for (const CliCommand &command : commands) {
        if (args.size() >= command.words.size() && args.mid(0, command.words.size()) == command.words
            && (!chosen || command.words.size() > chosen->words.size()))
            chosen = &command;
    }
    if (!chosen) {
        err << "Unknown command: " << args.join(QLatin1Char(' ')) << "\n\n";
        printUsage(err, commands);
        return CliUsage;
    }
    if (!openDataFolder(err, chosen->rawDatabase, chosen->rendersReports))
        return CliFailed;
    const int result = chosen->run(args.mid(chosen->words.size()), out, err);
    out.flush();
    err.flush();
    CloseDatabases();
    return result;
}
