// Several command-line runs at once into one SQLite data folder, each into its own output
// folder: every run either writes its file or says in words why not. Prints per run its exit
// status and wall time, then the totals.
//
//   bench_parallel [RUNS [ROWS]]     (default 8 runs of 20,000 rows)

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // A missing argument takes the default. A non-number reads as 0 and is then rejected as a
    // usage error.
    const int runs = args.value(0, QStringLiteral("8")).toInt();
    const int rows = args.value(1, QStringLiteral("20000")).toInt();
    if (args.size() > 2 || runs <= 0 || rows <= 0) {
        std::fprintf(stderr, "Usage: bench_parallel [RUNS [ROWS]]\n");
        return 2;
    }
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZAHLORIX_HOME"), home.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    // Starts the command line without waiting and hands the QProcess over in a unique_ptr. This
    // lets several runs be alive at once.
    auto cli = [&env](const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(ZAHLORIX_CLI), arguments);
        return process;
    };
    const QString client = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
    {
        // The client is added and waited for before any conversion starts, so every parallel run
        // finds it.
        auto add = cli({QStringLiteral("client"), QStringLiteral("add"), QStringLiteral("--name"), client,
                        QStringLiteral("--iban"), QStringLiteral("DE89370400440532013000"), QStringLiteral("--bic"),
                        QStringLiteral("COBADEFFXXX"), QStringLiteral("--creditor-id"),
                        QStringLiteral("DE98ZZZ09999999999")});
        add->waitForFinished(-1);
        if (add->exitCode() != 0) {
            std::fprintf(stderr, "client add failed: %s\n", add->readAllStandardError().constData());
            return 1;
        }
    }
    // All runs read this one CSV file, each writing into its own out<i> folder.
    const QString input = home.filePath(QStringLiteral("liste.csv"));
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(workloadCsv(rows)) < 0)
            return 1;
    }

    QTextStream out(stdout);
    out << QStringLiteral("%1 parallel runs of convert, %2 rows each, one SQLite database\n").arg(runs).arg(rows);
    out.flush();
    QElapsedTimer all;
    all.start();
    std::vector<std::unique_ptr<QProcess>> processes;
    QList<QElapsedTimer> started;
    // Every process is started before any is waited for. Run i's timer starts just before its
    // process starts.
    for (int i = 0; i < runs; ++i) {
        const QString folder = home.filePath(QStringLiteral("out%1").arg(i));
        QDir().mkpath(folder);
        QElapsedTimer timer;
        timer.start();
        started << timer;
        processes.push_back(
            cli({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("csv"),
                 QStringLiteral("--headers"), QStringLiteral("--client"), client, QStringLiteral("--out"), folder}));
    }
    int written = 0;
    int inWords = 0;
    for (int i = 0; i < runs; ++i) {
        QProcess &p = *processes.at(size_t(i));
        // Processes are waited for in start order. A run's time is read once it and every earlier
        // run have finished, so it can exceed that run's own duration.
        p.waitForFinished(-1);
        const double seconds = double(started.at(i).elapsed()) / 1000.0;
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        // A run counts as written only when it ends normally with exit code 0.
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        written += ok ? 1 : 0;
        // A failure must say why in words, never with the driver's text.
        if (!ok && !err.isEmpty() && !err.contains(QLatin1String("database is locked")))
            ++inWords;
        out << QStringLiteral("run %1: exit %2, %3 s%4\n")
                   .arg(i + 1)
                   .arg(p.exitCode())
                   .arg(seconds, 0, 'f', 2)
                   .arg(ok ? QString() : QStringLiteral(": ") + err.section(QLatin1Char('\n'), 0, 1));
    }
    out << QStringLiteral("written %1 of %2, failures in words %3 of %4; all runs %5 s wall, %6 s cpu\n")
               .arg(written)
               .arg(runs)
               .arg(inWords)
               .arg(runs - written)
               .arg(double(all.elapsed()) / 1000.0, 0, 'f', 2)
               .arg(childCpuSeconds(), 0, 'f', 2);
    // Exits with 0 only when every run was written or failed with its own message. For example, 8
    // runs with 6 written and 2 explained give 0. A failure with empty error output, or one
    // containing "database is locked", gives 1.
    return written + inWords == runs ? 0 : 1;
}
