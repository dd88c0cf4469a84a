#include "fuzzsupport.h"

#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

Database &fuzzDatabase()
{
    static int argc = 1;
    static char name[] = "zahlorix-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir home;
    static bool opened = [] {
        DataFolder::setRoot(home.path());
        Settings::save(QStringLiteral("BundesbankFile"), QStringLiteral(ZX_FUZZ_BANK_FILE));
        const QLocale german(QLocale::German, QLocale::Germany);
        QLocale::setDefault(german);
        AppState::instance().initialise(german);
        OpenDatabases();
        // Closed before the process's static objects go, as the program does at its end.
        std::atexit([] {
            CloseDatabases();
            MainDatabase().close();
            ReportConnection().close();
            LanguageDatabase().close();
        });
        if (!MainDatabase().isOpen())
            return false;
        // The bank-file imports commit once per input; the disk need not wait for them.
        MainDatabase().execute(QStringLiteral("PRAGMA synchronous = OFF"));
        return true;
    }();
    if (!opened) {
        std::fprintf(stderr, "The fuzzing data folder cannot be opened\n");
        std::abort();
    }
    return MainDatabase();
}
