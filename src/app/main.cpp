#include "app/ui/frmmdi.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/dialogs.h"
#include "ui/style.h"

#include <QApplication>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // Everything the program writes holds names and IBANs: what it creates is the user's alone.
    ::umask(S_IRWXG | S_IRWXO);
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppState::productName());
    // The installed desktop entry and icon name the program's windows on the desktop.
    QApplication::setDesktopFileName(QStringLiteral("de.korvelt.Zahlorix"));
    Style::applyApplicationStyle(app);

    // An empty $ZAHLORIX_HOME (an unset variable in a script) is refused, never taken for the
    // user's own data folder.
    if (DataFolder::homeVariableIsEmpty()) {
        Dialogs::message(nullptr, MessageText(190), DialogService::Icon::Critical);
        return 1;
    }
    AppState::instance().initialise();
    OpenDatabases();

    FrmMDI window;
    window.show();
    window.startUp();
    return app.exec();
}
