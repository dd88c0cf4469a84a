// Renders the accompanying sheet (rptBegleitzettelSEPA) of the archived 32,767-row direct-debit
// workload file to PDF and prints wall time (median of 5 runs with min and max), CPU time, peak
// memory, pages and bytes. The file is written and archived once; each run renders in its own
// child process, so that its peak memory is the rendering's alone. Each run is followed by a
// plain QPdfWriter run that draws the same number of pages with the same rows of text (six
// cells a row) and nothing else; the ratio of the two is the figure to compare between runs.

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
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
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

// The floor of the report: pages of plain text rows drawn with QPdfWriter, no data, no bands.
// Prints the same figures as renderOnce.
int plainOnce(int pages, int rows, const QString &pdf)
{
    const double cpu0 = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QPainter painter(&writer);
        QFont font(QStringLiteral("URW Gothic"));
        font.setPointSizeF(8);
        painter.setFont(font);
        const int perPage = (rows + pages - 1) / pages;
        const int lineHeight = 80;
        int row = 0;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(100, 150, QStringLiteral("Begleitzettel SEPA-Lastschrift  Seite %1").arg(page + 1));
            for (int line = 0; line < perPage && row < rows; ++line, ++row) {
                const WorkloadRow w = workloadRow(row);
                const int y = 400 + line * lineHeight * 3;
                painter.drawText(100, y, w.name);
                painter.drawText(900, y, w.mandat);
                painter.drawText(1500, y, w.blz + QLatin1Char(' ') + w.konto);
                painter.drawText(2100, y, w.bic);
                painter.drawText(100, y + lineHeight, w.verwendungszweck);
                painter.drawText(2100, y + lineHeight, QString::number(w.betrag, 'f', 2));
            }
        }
    }
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.4f %.4f %.1f %d %lld %.4f\n", wall, cpuSeconds() - cpu0, peakMegabytes(), pages,
                static_cast<long long>(QFileInfo(pdf).size()), 0.0);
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
    if (args.size() == 4 && args.first() == QLatin1String("--plain"))
        return plainOnce(args.at(1).toInt(), args.at(2).toInt(), args.at(3));
    // For a profiler: "--prepare DIR" archives the workload there and prints its index.
    if (args.size() == 2 && args.first() == QLatin1String("--prepare")) {
        const qint32 index = prepare(args.at(1));
        std::printf("%d\n", index);
        return index != 0 ? 0 : 1;
    }
    if (!args.isEmpty()) {
        std::fprintf(stderr,
                     "Usage: bench_reports [--prepare DIR | --render DIR INDEX PDF | --plain PAGES ROWS PDF]\n");
        return 2;
    }

    QTemporaryDir home;
    const qint32 index = prepare(home.path());
    if (index == 0)
        return 1;
    const QString out = home.filePath(QStringLiteral("out"));

    std::printf("Accompanying sheet of %d archived direct debits to PDF, %d runs (median, min-max)\n", kRows, kRuns);
    std::fflush(stdout);
    struct Figures
    {
        QList<double> walls, reads;
        double cpu = 0, peak = 0;
        QString pages, bytes;
    };
    const auto runOnce = [&](const QStringList &arguments, Figures &f) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), arguments);
        child.waitForFinished(-1);
        const QStringList figures = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
        if (child.exitCode() != 0 || figures.size() != 6)
            return false;
        f.walls << figures.at(0).toDouble();
        f.cpu += figures.at(1).toDouble();
        f.peak = std::max(f.peak, figures.at(2).toDouble());
        f.pages = figures.at(3);
        f.bytes = figures.at(4);
        f.reads << figures.at(5).trimmed().toDouble();
        return true;
    };
    Figures sheet, plain;
    for (int run = 0; run < kRuns; ++run) {
        if (!runOnce(
                {QStringLiteral("--render"), home.path(), QString::number(index), out + QStringLiteral("/sheet.pdf")},
                sheet))
            return 1;
        if (!runOnce(
                {QStringLiteral("--plain"), sheet.pages, QString::number(kRows), out + QStringLiteral("/plain.pdf")},
                plain))
            return 1;
    }
    for (Figures *f : {&sheet, &plain}) {
        std::sort(f->walls.begin(), f->walls.end());
        std::sort(f->reads.begin(), f->reads.end());
    }
    std::printf("rptBegleitzettelSEPA %d rows  wall %.3f s (%.3f-%.3f)  cpu %.3f s  peak %.1f MB  %s pages  %s bytes\n",
                kRows, sheet.walls.at(kRuns / 2), sheet.walls.first(), sheet.walls.last(), sheet.cpu / kRuns,
                sheet.peak, qPrintable(sheet.pages), qPrintable(sheet.bytes));
    std::printf("    of which reading the archive: %.3f s\n", sheet.reads.at(kRuns / 2));
    std::printf(
        "plain QPdfWriter, same pages   wall %.3f s (%.3f-%.3f)  cpu %.3f s  peak %.1f MB  %s pages  %s bytes\n",
        plain.walls.at(kRuns / 2), plain.walls.first(), plain.walls.last(), plain.cpu / kRuns, plain.peak,
        qPrintable(plain.pages), qPrintable(plain.bytes));
    std::printf("report / plain: cpu %.1f  wall %.1f  peak %.1f\n", sheet.cpu / std::max(plain.cpu, 1e-6),
                sheet.walls.at(kRuns / 2) / std::max(plain.walls.at(kRuns / 2), 1e-6),
                sheet.peak / std::max(plain.peak, 1e-6));
    const double wall = sheet.walls.at(kRuns / 2);
    std::printf("Goal: wall %.3f s (goal < 3 s) %s, peak %.1f MB (goal < 200 MB) %s\n", wall,
                wall < 3.0 ? "met" : "NOT met", sheet.peak, sheet.peak < 200 ? "met" : "NOT met");
    return 0;
}
