#include "db/databases.h"

#include "app/appstate.h"
#include "app/datafolder.h"
#include "app/settings.h"
#include "db/database.h"
#include "db/delivereddata.h"

#include <QDir>
#include <QFileInfo>

Database &MainDatabase()
{
    static Database db;
    return db;
}

Database &ReportConnection()
{
    static Database db;
    return db;
}

Database &LanguageDatabase()
{
    static Database db;
    return db;
}

bool OpenDatabases()
{
    AppState &state = AppState::instance();
    Database &main = MainDatabase();
    const QString path = state.DatabasePath.isEmpty() ? Settings::read(QStringLiteral("DB")) : state.DatabasePath;
    try {
        main.setStampIdentity(state.UserName, state.ComputerName);
        // Only the data folder's own database is created when missing; a database the user
        // chose elsewhere that has gone missing is reported as missing.
        const auto absolute = [](const QString &p) {
            return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
        };
        if (!QFileInfo::exists(path) && absolute(path) == absolute(Settings::defaultValue(QStringLiteral("DB")))) {
            main.openOrCreate(path);
            DeliveredData::createMainDatabase(main, Settings::read(QStringLiteral("BundesbankFile")));
        } else {
            main.open(path);
        }
        const bool hasBank = main.scalar(QStringLiteral("SELECT 1 FROM BLZ LIMIT 1")).isValid();
        if (!hasBank) {
            state.DatabaseOpen = false;
            return false;
        }
        state.DatabaseOpen = true;
        state.ServerDatabase = false;
    } catch (const DbError &) {
        return false;
    }

    try {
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

void CloseDatabases()
{
    // Every handle, also a main database left open for record access without banks.
    ReportConnection().close();
    MainDatabase().close();
    LanguageDatabase().close();
    AppState &state = AppState::instance();
    state.LanguageDatabaseAvailable = false;
    state.DatabaseOpen = false;
}
