#include "cli/cli.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// zahlorix-report beside this program (as built), else where the package puts it.
QString reportProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString &candidate : {here.filePath(QStringLiteral("zahlorix-report")),
                                     here.filePath(QStringLiteral("../") + QStringLiteral(ZAHLORIX_REPORT_DIR)
                                                   + QStringLiteral("/zahlorix-report"))}) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    return {};
}

// Runs the whole command line again in zahlorix-report, which renders the report; its output,
// messages and exit status are this run's.
int startReport(const QStringList &, QTextStream &out, QTextStream &err)
{
    const QString program = reportProgram();
    if (program.isEmpty()) {
        err << "zahlorix-report, which renders the reports, is not installed with zahlorix-cli.\n";
        return CliFailed;
    }
    out.flush();
    err.flush();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    child.start(program, cliArguments());
    if (!child.waitForStarted(-1)) {
        err << program << ": " << child.errorString() << '\n';
        return CliFailed;
    }
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit) {
        err << program << ": " << child.errorString() << '\n';
        return CliFailed;
    }
    return child.exitCode();
}

} // namespace

void addReportCommands(QList<CliCommand> &commands)
{
    CliCommand command = reportCommandDescription();
    command.run = startReport;
    // zahlorix-report opens, upgrades and settles the database itself.
    command.rawDatabase = true;
    commands << command;
}
