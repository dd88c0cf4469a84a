// The whole conversion road against its floor, on the benchmark workload's CSV file.
//
// The road is `zahlorix-cli convert` as a user runs it: start, read the file, complete every row
// with IBAN and bank lookups, check, archive and write. The floor is sepa_floor, which writes
// the same document from the same file with plain formatted output and nothing else. Both run
// as child processes, in turns, 5 times per kind and size, each into a new folder; the figures
// are the median wall time (min-max), the mean CPU time and the peak memory of each, and the
// ratio road ÷ floor. The ratio is the figure to compare between runs: both sides see the same
// machine at the same moment. The road's file is also compared with the floor's, apart from
// the lines that differ by nature (creation time, message and payment identifiers). A child's
// peak memory is at least the size of this program when it started the child (the kernel
// keeps the larger of the two across exec), about 10 MB.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;
const QString kClient = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");

struct Series
{
    QList<double> walls;
    double cpu = 0;
    double peakMb = 0;

    void add(const ChildRun &r)
    {
        walls << r.wall;
        cpu += r.cpu;
        peakMb = std::max(peakMb, r.peakMb);
    }
    double median() const
    {
        QList<double> sorted = walls;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
    double meanCpu() const { return cpu / double(walls.size()); }
    QString figures() const
    {
        const auto [low, high] = std::minmax_element(walls.begin(), walls.end());
        return QStringLiteral("wall %1 s (%2-%3)  cpu %4 s  peak %5 MB")
            .arg(median(), 0, 'f', 3)
            .arg(*low, 0, 'f', 3)
            .arg(*high, 0, 'f', 3)
            .arg(meanCpu(), 0, 'f', 3)
            .arg(peakMb, 0, 'f', 1);
    }
};

// The document without the lines that differ between any two runs by nature.
QByteArray comparable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.contains("<!-- Erstellt") || line.contains("<MsgId>") || line.contains("<CreDtTm>")
            || line.contains("<PmtInfId>") || line.contains("<EndToEndId>"))
            continue;
        out += line;
        out += '\n';
    }
    return out;
}

int runCase(const QString &art, int n)
{
    QTemporaryDir home;
    const QString cli = QStringLiteral(ZAHLORIX_CLI);
    const QString floor = QStringLiteral(ZAHLORIX_FLOOR);
    const ChildRun setUp = runChild(
        {cli, QStringLiteral("--home"), home.path(), QStringLiteral("client"), QStringLiteral("add"),
         QStringLiteral("--name"), kClient, QStringLiteral("--iban"), QStringLiteral("DE89370400440532013000"),
         QStringLiteral("--bic"), QStringLiteral("COBADEFFXXX"), QStringLiteral("--bank"),
         QStringLiteral("Commerzbank"), QStringLiteral("--creditor-id"), QStringLiteral("DE98ZZZ09999999999")});
    if (!setUp.ok) {
        std::fprintf(stderr, "zahlorix-cli client add failed\n");
        return 1;
    }
    const QString input = home.filePath(QStringLiteral("workload.csv"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(workloadCsv(n)) < 0) {
        std::fprintf(stderr, "%s cannot be written\n", qPrintable(input));
        return 1;
    }
    file.close();

    const QString date = workloadExecutionDate().toString(Qt::ISODate);
    const QString fileName
        = art == QLatin1String("DD") ? QStringLiteral("SEPA-LST.XML") : QStringLiteral("SEPA-UEB.XML");
    Series road;
    Series bare;
    QString roadFile;
    QString floorFile;
    for (int run = 1; run <= kRuns; ++run) {
        const QString floorDir = home.filePath(QStringLiteral("floor%1").arg(run));
        const QString roadDir = home.filePath(QStringLiteral("road%1").arg(run));
        QDir().mkpath(floorDir);
        QDir().mkpath(roadDir);
        floorFile = floorDir + QLatin1Char('/') + fileName;
        const ChildRun f = runChild({floor, art, input, floorFile, date, QDate::currentDate().toString(Qt::ISODate)});
        const ChildRun r = runChild({cli,
                                     QStringLiteral("--home"),
                                     home.path(),
                                     QStringLiteral("convert"),
                                     input,
                                     QStringLiteral("--format"),
                                     QStringLiteral("csv"),
                                     QStringLiteral("--headers"),
                                     QStringLiteral("--client"),
                                     kClient,
                                     QStringLiteral("--out"),
                                     roadDir,
                                     QStringLiteral("--kind"),
                                     art,
                                     QStringLiteral("--date"),
                                     date,
                                     QStringLiteral("--locale"),
                                     QStringLiteral("de_DE"),
                                     QStringLiteral("--local-instrument"),
                                     QStringLiteral("CORE"),
                                     QStringLiteral("--sequence"),
                                     QStringLiteral("FRST")});
        if (!f.ok || !r.ok) {
            std::fprintf(stderr, "%s %d: run %d failed (%s)\n", qPrintable(art), n, run,
                         f.ok ? "zahlorix-cli convert" : "sepa_floor");
            if (!r.ok)
                runChild({cli, QStringLiteral("--home"), home.path(), QStringLiteral("convert"), input,
                          QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--headers"),
                          QStringLiteral("--client"), kClient, QStringLiteral("--out"), roadDir + QStringLiteral("x"),
                          QStringLiteral("--kind"), art, QStringLiteral("--date"), date, QStringLiteral("--locale"),
                          QStringLiteral("de_DE")},
                         false);
            return 1;
        }
        bare.add(f);
        road.add(r);
        roadFile = roadDir + QLatin1Char('/') + fileName;
    }
    const QByteArray a = comparable(roadFile);
    const bool same = !a.isEmpty() && a == comparable(floorFile);
    std::printf("%-3s %6d  road:  %s\n", qPrintable(art), n, qPrintable(road.figures()));
    std::printf("            floor: %s\n", qPrintable(bare.figures()));
    std::printf("            road / floor: cpu %.1f  wall %.1f   same document: %s  (%lld bytes)\n",
                road.meanCpu() / std::max(bare.meanCpu(), 1e-6), road.median() / std::max(bare.median(), 1e-6),
                same ? "yes" : "no", static_cast<long long>(QFile(roadFile).size()));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == QLatin1String("--case"))
        return runCase(args.at(1), args.at(2).toInt());
    QList<int> sizes {1, 1000, 32767};
    if (args.size() == 1 && args.first().toInt() > 0)
        sizes = {args.first().toInt()};
    else if (!args.isEmpty()) {
        std::fprintf(stderr, "Usage: bench_road [N]\n");
        return 2;
    }
    std::printf("Conversion road (zahlorix-cli convert: read, complete, check, archive, write) against its floor\n"
                "(sepa_floor: the same document from the same file, plain formatted output), %d runs each, in turns\n",
                kRuns);
    std::fflush(stdout);
    // Each case in a process of its own, which starts the runs while it is still small.
    for (const QString &art : {QStringLiteral("DD"), QStringLiteral("TRF")}) {
        for (const int n : sizes) {
            if (!runChild({app.applicationFilePath(), QStringLiteral("--case"), art, QString::number(n)}, false).ok)
                return 1;
        }
    }
    return 0;
}
