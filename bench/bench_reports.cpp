// Renders the accompanying sheet (rptBegleitzettelSEPA) of the archived 32,767-row direct-debit
// workload file to PDF and prints wall time (median of 5 runs with min and max), CPU time, peak
// memory, pages and bytes. The file is written and archived once; each run renders in its own
// child process, so that its peak memory is the rendering's alone.

#include "benchsupport.h"

#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/databases.h"
#include "reports/bandrenderer.h"
#include "reports/reportjob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRuns = 5;
constexpr int kRows = 32767;

void openHome(const QString &home)
{
    DataFolder::setRoot(home);
    const QLocale locale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(locale);
    AppState::instance().initialise(locale);
    OpenDatabases();
}

// One run: prints "wall cpu peak pages bytes read-seconds".
int renderOnce(const QString &home, int index, const QString &pdf)
{
    openHome(home);
    const double cpu0 = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    BerichtAuftrag auftrag;
    auftrag.Bericht = QStringLiteral("rptBegleitzettelSEPA");
    auftrag.SepaIndex = index;
    auftrag.Archiv = true;
    const BerichtErgebnis result = BerichtErstellen(auftrag, QStringLiteral("DE"));
    const double read = double(timer.nsecsElapsed()) / 1e9;
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(result.message));
        return 1;
    }
    const BandRenderer renderer(result.report);
    QString error;
    if (!renderer.writePdf(pdf, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.4f %.4f %.1f %d %lld %.4f\n", wall, cpuSeconds() - cpu0, peakMegabytes(), renderer.pageCount(),
                static_cast<long long>(QFileInfo(pdf).size()), read);
    CloseDatabases();
    return 0;
}

// Writes and archives the workload file in the data folder home; 0 when it failed.
qint32 prepare(const QString &home)
{
    openHome(home);
    Settings::save(QStringLiteral("BundesbankFile"), QString());
    const QString out = QDir(home).filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const QLocale locale(QLocale::German, QLocale::Germany);
    const SepaResult written
        = SepaDateiSchreiben(workloadOrder(QStringLiteral("DD"), out, workloadPayments(kRows, locale), true, locale));
    if (!written.written())
        std::fprintf(stderr, "%s\n", qPrintable(written.message));
    CloseDatabases();
    return written.written() ? written.sepaIndex : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args.first() == QLatin1String("--render"))
        return renderOnce(args.at(1), args.at(2).toInt(), args.at(3));
    // For a profiler: "--prepare DIR" archives the workload there and prints its index.
    if (args.size() == 2 && args.first() == QLatin1String("--prepare")) {
        const qint32 index = prepare(args.at(1));
        std::printf("%d\n", index);
        return index != 0 ? 0 : 1;
    }
    if (!args.isEmpty()) {
        std::fprintf(stderr, "Usage: bench_reports [--prepare DIR | --render DIR INDEX PDF]\n");
        return 2;
    }

    QTemporaryDir home;
    const qint32 index = prepare(home.path());
    if (index == 0)
        return 1;
    const QString out = home.filePath(QStringLiteral("out"));

    std::printf("Accompanying sheet of %d archived direct debits to PDF, %d runs (median, min-max)\n", kRows, kRuns);
    std::fflush(stdout);
    QList<double> walls, reads;
    double cpu = 0, peak = 0;
    QString pages, bytes;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            app.applicationFilePath(),
            {QStringLiteral("--render"), home.path(), QString::number(index), out + QStringLiteral("/sheet.pdf")});
        child.waitForFinished(-1);
        const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
        if (child.exitCode() != 0 || figures.size() != 6)
            return 1;
        walls << figures.at(0).toDouble();
        cpu += figures.at(1).toDouble();
        peak = std::max(peak, figures.at(2).toDouble());
        pages = figures.at(3);
        bytes = figures.at(4);
        reads << figures.at(5).trimmed().toDouble();
    }
    std::sort(walls.begin(), walls.end());
    std::sort(reads.begin(), reads.end());
    std::printf("rptBegleitzettelSEPA %d rows  wall %.3f s (%.3f-%.3f)  cpu %.3f s  peak %.1f MB  %s pages  %s bytes\n",
                kRows, walls.at(kRuns / 2), walls.first(), walls.last(), cpu / kRuns, peak, qPrintable(pages),
                qPrintable(bytes));
    std::printf("    of which reading the archive: %.3f s\n", reads.at(kRuns / 2));
    const double wall = walls.at(kRuns / 2);
    std::printf("Goal: wall %.3f s (goal < 3 s) %s, peak %.1f MB (goal < 200 MB) %s\n", wall,
                wall < 3.0 ? "met" : "NOT met", peak, peak < 200 ? "met" : "NOT met");
    return 0;
}
