#include "app/ui/frmmdi.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "db/databases.h"
#include "ui/style.h"

#include <QApplication>
#include <QIcon>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    // Everything the program writes holds names and IBANs: what it creates is the user's alone.
    ::umask(S_IRWXG | S_IRWXO);
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppState::productName());
    // The installed desktop entry and icon name the program's windows on the desktop.
    QApplication::setDesktopFileName(QStringLiteral("de.korvelt.Zahlorix"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("zahlorix")));
    Style::applyApplicationStyle(app);

    AppState::instance().initialise();
    OpenDatabases();

    FrmMDI window;
    window.show();
    window.startUp();
    return app.exec();
}
