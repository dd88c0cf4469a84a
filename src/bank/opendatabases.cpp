/*
 * Opens the program's databases in a fixed order. The main database comes first: a server from the
 * Server setting, or else a local file from AppState or the DB setting. Next comes the check that
 * BLZ holds a row, then the report connection and Language.db. There are three try blocks. A
 * failure in either of the first two returns false, with the error text where one exists. A
 * failure in the third only clears LanguageDatabaseAvailable and still returns true. The file also
 * turns data-folder concerns into warnings and gives an empty server database its schema and data
 * inside one transaction.
 */
#include "bank/opendatabases.h"

#include "bank/bundesbankfile.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/secrets.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/delivereddata.h"
#include "db/schema.h"
#include "messages/messages.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A new data folder gets the main offices of the Bundesbank file, when one is found.
void fillDeliveredBankDirectory(Database &db)
{
    const QString bundesbankFile = Settings::read(QStringLiteral("BundesbankFile"));
    // With no such file, the new database's BLZ stays empty, and OpenDatabases then returns false
    // at its bank check.
    if (!bundesbankFile.isEmpty() && QFileInfo::exists(bundesbankFile))
        importBundesbankFile(db, bundesbankFile);
}

// The password of the server connection, kept sealed in the settings; none when it cannot
// be opened (the connection then tells that the login was refused).
QString serverPassword()
{
    const QString sealed = Settings::read(QStringLiteral("ServerPassword"));
    if (sealed.isEmpty())
        return {};
    return openSecret(sealed).value_or(QString());
}
} // namespace

bool OpenDatabases(QString *error, bool reportConnection)
{
    AppState &state = AppState::instance();
    Database &main = MainDatabase();
    const QString server = Settings::read(QStringLiteral("Server")).trimmed();
    // The path in AppState wins over the DB setting; switchDatabase sets both.
    const QString path = state.DatabasePath.isEmpty() ? Settings::read(QStringLiteral("DB")) : state.DatabasePath;
    try {
        // The stamp identity is set before opening, for whichever kind of database follows.
        main.setStampIdentity(state.UserName, state.ComputerName);
        if (!server.isEmpty()) {
            main.openServer(server, serverPassword());
            state.ServerDatabase = true;
        } else {
            // Only the data folder's own database is created when missing; a database the
            // user chose elsewhere that has gone missing is reported as missing.
            const auto absolute = [](const QString &p) {
                return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
            };
            // A database that is a link to another user's file is theirs to change: refused.
            DataFolder::Concern link;
            // This is checked before any open or create, so a link to another user's file is
            // refused even when that file exists.
            if (DataFolder::isLinkToForeignFile(path, &link))
                throw DbError(DbErrorCode::General, MessageText(189).arg(path, link.target, link.owner));
            // Both sides are made absolute and cleaned, so a path such as "./x/../Daten.db" still
            // matches the default.
            if (!QFileInfo::exists(path) && absolute(path) == absolute(Settings::defaultValue(QStringLiteral("DB")))) {
                main.openOrCreate(path);
                DeliveredData::createMainDatabase(main);
                fillDeliveredBankDirectory(main);
            } else {
                main.open(path);
            }
            state.ServerDatabase = false;
        }
    } catch (const DbError &e) {
        if (error)
            *error = e.description();
        return false;
    }
    try {
        // A server database without its tables yet stays open, for its set-up.
        if (main.isServer() && !main.hasTable(QStringLiteral("BLZ"))) {
            if (error)
                *error = QStringLiteral("Die Serverdatenbank %1 ist noch nicht eingerichtet (zahlorix-cli --server "
                                        "DSN server init).")
                             .arg(main.path());
            state.DatabaseOpen = false;
            return false;
        }
        const bool hasBank = main.scalar(QStringLiteral("SELECT 1 FROM BLZ LIMIT 1")).isValid();
        // Here no error text is set, so callers fall back to a message of their own.
        if (!hasBank) {
            state.DatabaseOpen = false;
            return false;
        }
        state.DatabaseOpen = true;
    } catch (const DbError &e) {
        if (error)
            *error = e.description();
        return false;
    }

    try {
        // The report connection goes to the same server source or file as the main database; with
        // reportConnection false, it is skipped.
        if (reportConnection && main.isServer())
            ReportConnection().openServer(server, serverPassword());
        else if (reportConnection)
            ReportConnection().open(main.path());
        const QString languagePath = DataFolder::path(QStringLiteral("DB/Language.db"));
        LanguageDatabase().openOrCreate(languagePath);
        DeliveredData::prepareLanguageDatabase(LanguageDatabase());
        state.LanguageDatabaseAvailable = true;
    } catch (const DbError &) {
        state.LanguageDatabaseAvailable = false;
    }
    return true;
}

QStringList dataFolderWarnings(const QString &folder, const QString &database)
{
    QStringList warnings;
    // Each concern gives one sentence, and its kind picks the message and the values filled into
    // it.
    for (const DataFolder::Concern &concern : DataFolder::concerns(folder, database)) {
        switch (concern.kind) {
        case DataFolder::Concern::ForeignOwner:
            warnings << MessageText(187).arg(concern.path, concern.owner);
            break;
        case DataFolder::Concern::WritableByOthers:
            warnings << MessageText(188).arg(concern.path, concern.permissions);
            break;
        case DataFolder::Concern::LinkToForeignFile:
            warnings << MessageText(189).arg(concern.path, concern.target, concern.owner);
            break;
        }
    }
    return warnings;
}

bool initialiseServerDatabase(Database &db, QString *error)
{
    // A local database is refused before any table is looked at.
    if (!db.isServer()) {
        *error = QStringLiteral("%1 ist keine Serverdatenbank.").arg(db.path());
        return false;
    }
    QStringList present;
    const QStringList existing = db.tables();
    // A single existing table of the schema, compared without case, is enough to refuse.
    for (const TableDef &table : Schema::mainTables()) {
        if (existing.contains(table.name, Qt::CaseInsensitive))
            present << table.name;
    }
    if (!present.isEmpty()) {
        *error = QStringLiteral("Die Serverdatenbank %1 ist bereits eingerichtet (vorhandene Tabellen: %2); sie "
                                "bleibt unverändert.")
                     .arg(db.path(), present.join(QStringLiteral(", ")));
        return false;
    }
    // The commit is reached only when both the schema and the bank import have finished.
    Transaction transaction(db);
    DeliveredData::createMainDatabase(db);
    fillDeliveredBankDirectory(db);
    transaction.commit();
    return true;
}
