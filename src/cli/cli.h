#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// Exit codes of the command line.
enum CliExit { CliOk = 0, CliFailed = 1, CliUsage = 2 };

struct CliCommand
{
    QStringList words; // e.g. {"archive", "list"}
    QString usage; // the arguments after the words
    QString summary;
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
    // Runs on the database as it is found: no upgrade, no settling of the archive first.
    bool rawDatabase = false;
    // Renders reports, which read through the report connection; other commands start without it.
    bool rendersReports = false;
};

// Every command of the program, grouped by subsystem.
QList<CliCommand> cliCommands();
void addArchiveCommands(QList<CliCommand> &commands);
void addBankCommands(QList<CliCommand> &commands);
void addCommCommands(QList<CliCommand> &commands);
void addSepaCommands(QList<CliCommand> &commands);
void addImportCommands(QList<CliCommand> &commands);
void addReportCommands(QList<CliCommand> &commands);
void addServerCommands(QList<CliCommand> &commands);
void addReturnCommands(QList<CliCommand> &commands);
void addMonthlyCommands(QList<CliCommand> &commands);

// The report command's words, usage and summary; `run` is left to the program that holds it.
// Reports are painted, which takes the GUI libraries: zahlorix-report renders them, and
// zahlorix-cli starts it for this command, so that its other commands never load them.
CliCommand reportCommandDescription();

// Runs the command line with the arguments after the program name.
int runCli(const QStringList &arguments, QTextStream &out, QTextStream &err);
// The arguments of the present runCli, as given.
const QStringList &cliArguments();

// Takes "--name VALUE" out of args; returns whether it was there. A missing value is a usage
// error reported through ok.
bool takeOption(QStringList &args, const QString &name, QString *value, bool *ok);
bool takeFlag(QStringList &args, const QString &name);
