/*
 * Registers two commands: backup, which fills a BackupRequest from the main database's path and
 * the application state and passes it to makeBackup, and mail test, which loads the stored e-mail
 * settings and sends one timestamped message to the address given. Each command's lambda parses
 * its own copy of the arguments. Usage mistakes return CliUsage and runtime failures return
 * CliFailed, with text on err. Results reach out only on success.
 */
#include "cli/cli.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "comm/backup.h"
#include "comm/emailoption.h"
#include "comm/mailsender.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"

#include <QDir>

void addCommCommands(QList<CliCommand> &commands)
{
    commands << CliCommand {
        {QStringLiteral("backup")},
        QStringLiteral("[--to DIR]"),
        QStringLiteral("compacts the database into the Backup folder (and copies it to DIR as Daten.db); prints "
                       "the path of the backup"),
        [](const QStringList &arguments, QTextStream &out, QTextStream &err) {
            // takeOption removes what it consumes, so the lambda works on a copy; anything left
            // over afterwards is an argument the command does not accept.
            QStringList args = arguments;
            QString folder;
            bool ok = true;
            // A "--to" with no value, or an empty one, is a usage error. With no "--to" at all,
            // the backup is made but not copied.
            if (takeOption(args, QStringLiteral("--to"), &folder, &ok) && (!ok || folder.isEmpty())) {
                err << "--to needs a folder.\n";
                return int(CliUsage);
            }
            if (!args.isEmpty()) {
                err << "backup takes only --to DIR.\n";
                return int(CliUsage);
            }
            const AppState &state = AppState::instance();
            BackupRequest request;
            request.databaseFile = MainDatabase().path();
            request.serverDatabase = state.ServerDatabase;
            // An empty folder means no copy. A relative DIR is made absolute here against the
            // current directory.
            request.copyFolder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
            request.userName = state.UserName;
            const BackupResult result = makeBackup(request);
            if (!result.ok) {
                err << "Die Datensicherung ist fehlgeschlagen: " << result.error << '\n';
                return int(CliFailed);
            }
            // The backup path always comes first; the copy's path follows on a second line only
            // when makeBackup reports one.
            out << result.backupFile << '\n';
            if (!result.copiedFile.isEmpty())
                out << result.copiedFile << '\n';
            return int(CliOk);
        }};

    commands << CliCommand {
        {QStringLiteral("mail"), QStringLiteral("test")},
        QStringLiteral("--to ADDRESS"),
        QStringLiteral("sends one test message with the stored e-mail settings; prints the server's answer"),
        [](const QStringList &arguments, QTextStream &out, QTextStream &err) {
            QStringList args = arguments;
            QString to;
            bool ok = true;
            // Unlike backup, --to is required here: a missing option, a missing value and an extra
            // argument all give the same usage message.
            if (!takeOption(args, QStringLiteral("--to"), &to, &ok) || !ok || !args.isEmpty()) {
                err << "mail test needs --to ADDRESS and nothing else.\n";
                return int(CliUsage);
            }
            // A malformed address fails before the database is opened.
            if (!isValidEmailAddress(to)) {
                err << MessageText(20) << " (" << to << ")\n";
                return int(CliFailed);
            }
            std::optional<EmailOptions> options;
            QString warning;
            try {
                // Only this load is guarded against DbError; sendMail reports its failures through
                // the returned outcome instead.
                options = loadEmailOptions(MainDatabase(), &warning);
            } catch (const DbError &e) {
                err << e.description() << '\n';
                return int(CliFailed);
            }
            // Without stored settings nothing can be sent. A warning alone does not stop the test;
            // it is only echoed to err.
            if (!options) {
                err << MessageText(43) << '\n';
                return int(CliFailed);
            }
            if (!warning.isEmpty())
                err << warning << '\n';
            MailMessage message;
            message.subject = QStringLiteral("Zahlorix: Testnachricht");
            message.body = QStringLiteral("Diese Nachricht prüft die E-Mail-Einstellungen von Zahlorix (%1).")
                               .arg(Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
            message.priority = options->Prioritaet;
            message.confidentiality = options->Vertraulichkeit;
            const MailOutcome outcome = sendMail(options->account(), {to}, message);
            if (!outcome.allSent()) {
                err << MessageText(42) << '\n' << outcome.failureReport() << '\n';
                return int(CliFailed);
            }
            // Only the first delivery's server answer is printed; one address was given, so there
            // is one recipient.
            out << outcome.deliveries.first().serverAnswer << '\n';
            return int(CliOk);
        }};
}
