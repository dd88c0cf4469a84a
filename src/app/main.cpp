#include "app/ui/frmmdi.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "db/databases.h"
#include "ui/style.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppState::productName());
    Style::applyApplicationStyle(app);

    AppState::instance().initialise();
    OpenDatabases();

    FrmMDI window;
    window.show();
    window.startUp();
    return app.exec();
}
