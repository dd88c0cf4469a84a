#include "cli/cli.h"

#include <QGuiApplication>

// zahlorix-report: the command line with its report command, which paints. zahlorix-cli starts
// it for that command with its own arguments.
int main(int argc, char *argv[])
{
    // Reports need the fonts of a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runCli(app.arguments().mid(1), out, err);
}
