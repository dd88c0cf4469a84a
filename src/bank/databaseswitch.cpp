/*
 * Switches the program's database to a local file or a server data source, but only after a trial
 * connection shows that the target opens and holds a bank directory. switchDatabase first refuses
 * a source with a password in it and an empty target. It then snapshots the database path and the
 * settings DB, Server and ServerPassword through currentChoice, seals a newly typed password or
 * reuses the stored one, and probes with tryTarget. Only after the probe succeeds are the settings
 * written and the databases closed and reopened. If the reopen fails, restoreChoice puts the
 * snapshot back and the earlier database is opened again.
 */
#include "bank/databaseswitch.h"

#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/secrets.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/odbcsources.h"

#include <QFileInfo>

namespace {
const QString kDb = QStringLiteral("DB");
const QString kServer = QStringLiteral("Server");
const QString kServerPassword = QStringLiteral("ServerPassword");

// The had flags record whether each key existed at all, so a restore can remove a key that was
// absent instead of saving it with an empty value.
struct StoredChoice
{
    QString databasePath;
    QString db;
    QString server;
    QString serverPassword;
    bool hadDb = false;
    bool hadServer = false;
    bool hadServerPassword = false;
};

StoredChoice currentChoice()
{
    StoredChoice choice;
    choice.databasePath = AppState::instance().DatabasePath;
    choice.hadDb = Settings::contains(kDb);
    choice.db = Settings::read(kDb);
    choice.hadServer = Settings::contains(kServer);
    choice.server = Settings::read(kServer);
    choice.hadServerPassword = Settings::contains(kServerPassword);
    choice.serverPassword = Settings::read(kServerPassword);
    return choice;
}

void restore(const QString &key, bool had, const QString &value)
{
    if (had)
        Settings::save(key, value);
    else
        Settings::remove(key);
}

void restoreChoice(const StoredChoice &choice)
{
    AppState::instance().DatabasePath = choice.databasePath;
    restore(kDb, choice.hadDb, choice.db);
    restore(kServer, choice.hadServer, choice.server);
    restore(kServerPassword, choice.hadServerPassword, choice.serverPassword);
}

// Opens the target beside the database in use and checks that it is one of this program's.
QString tryTarget(const DatabaseTarget &target, const QString &password)
{
    // The probe uses a Database object of its own, so the program's open databases are untouched,
    // and the connection ends with this function on every return.
    Database trial;
    try {
        if (target.source.isEmpty()) {
            trial.open(target.path);
        } else {
            trial.openServer(target.source, password);
            if (!trial.hasTable(QStringLiteral("BLZ")))
                return QStringLiteral("Die Serverdatenbank %1 ist noch nicht eingerichtet; das geschieht mit "
                                      "zahlorix-cli --server \"%1\" server init.")
                    .arg(trial.path());
        }
        // An invalid result means the query returned no row, so a BLZ table without rows is
        // refused here.
        if (!trial.scalar(QStringLiteral("SELECT 1 FROM BLZ LIMIT 1")).isValid())
            return QStringLiteral("Die Datenbank enthält kein Bankverzeichnis (Tabelle BLZ ist leer).");
    } catch (const DbError &e) {
        return e.description();
    }
    return {};
}
} // namespace

bool sourceCarriesPassword(const QString &source)
{
    // Keys are compared without case, so PWD, pwd and PASSWORD all count.
    for (const ConnectionEntry &entry : connectionEntries(source)) {
        if (entry.key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
            || entry.key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

DatabaseSwitchResult switchDatabase(const DatabaseTarget &target)
{
    DatabaseSwitchResult result;
    // This runs before anything is read or written, so a password inside the source text never
    // reaches the settings.
    if (sourceCarriesPassword(target.source)) {
        result.reason = QStringLiteral("Das Kennwort gehört in das Feld Kennwort, nicht in die Datenquelle.");
        return result;
    }
    // A blank path counts only when no source is given; with a source, the path plays no part.
    if (target.source.isEmpty() && target.path.trimmed().isEmpty()) {
        result.reason = QStringLiteral("Es ist keine Datenbank angegeben.");
        return result;
    }

    const StoredChoice before = currentChoice();
    // A password typed now is sealed before anything changes; without one, the password
    // stored for the same source is kept.
    QString sealedPassword;
    QString password = target.password;
    if (!target.source.isEmpty()) {
        if (!password.isEmpty()) {
            QString error;
            sealedPassword = sealSecret(target.password, &error);
            if (sealedPassword.isEmpty()) {
                result.reason = error;
                return result;
            }
        } else if (target.source == before.server) {
            sealedPassword = before.serverPassword;
            // A sealed password that cannot be opened becomes an empty one, and the trial login
            // decides.
            password = openSecret(sealedPassword).value_or(QString());
        }
    }

    result.reason = tryTarget(target, password);
    if (!result.reason.isEmpty())
        return result;

    AppState &state = AppState::instance();
    if (target.source.isEmpty()) {
        // Stored as an absolute path, so a relative path typed now still names the same file
        // later.
        state.DatabasePath = QFileInfo(target.path.trimmed()).absoluteFilePath();
        Settings::save(kDb, state.DatabasePath);
        // With Server removed, OpenDatabases takes the DB path again.
        Settings::remove(kServer);
        Settings::remove(kServerPassword);
    } else {
        // DB and DatabasePath stay as they were; OpenDatabases does not look at them while Server
        // is set.
        Settings::save(kServer, target.source);
        if (sealedPassword.isEmpty())
            Settings::remove(kServerPassword);
        else
            Settings::save(kServerPassword, sealedPassword);
    }
    CloseDatabases();
    QString error;
    // Success needs both a reopen without error and a bank directory in the reopened database.
    if (OpenDatabases(&error) && state.DatabaseOpen) {
        result.ok = true;
        return result;
    }
    // Opened a moment ago, failed now: back to the database in use before.
    restoreChoice(before);
    CloseDatabases();
    OpenDatabases();
    // The reason reported is the one from the failed attempt on the target, not from this reopen.
    result.reason = error.isEmpty() ? QStringLiteral("Die Datenbank konnte nicht geöffnet werden.") : error;
    return result;
}
