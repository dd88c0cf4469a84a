#include "db/databases.h"

#include "base/appstate.h"
#include "db/database.h"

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
