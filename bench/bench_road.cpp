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

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

extern char **environ;

namespace {

constexpr int kRuns = 5;
const QString kClient = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");

struct ChildRun
{
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    double peakMb = 0;
};

// Runs a program to its end without a shell and measures it through wait4, so that the
// figures are the child's own.
ChildRun runChild(const QStringList &arguments, bool quiet = true)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    timespec stop {};
    clock_gettime(CLOCK_MONOTONIC, &stop);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wall = double(stop.tv_sec - start.tv_sec) + double(stop.tv_nsec - start.tv_nsec) / 1e9;
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    return run;
}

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

bool isTarget2Day(const QDate &d)
{
    if (d.dayOfWeek() > 5)
        return false;
    if ((d.month() == 1 && d.day() == 1) || (d.month() == 5 && d.day() == 1)
        || (d.month() == 12 && (d.day() == 25 || d.day() == 26)))
        return false;
    // Easter Sunday (Gregorian computus), then Good Friday and Easter Monday.
    const int y = d.year();
    const int a = y % 19, b = y / 100, c = y % 100, e = b / 4, f = b % 4, g = (b + 8) / 25, h = (b - g + 1) / 3;
    const int i = (19 * a + b - e - h + 15) % 30, k = c / 4, l = c % 4, m = (32 + 2 * f + 2 * k - i - l) % 7;
    const int n = (a + 11 * i + 22 * m) / 451;
    const QDate easter(y, (i + m - 7 * n + 114) / 31, (i + m - 7 * n + 114) % 31 + 1);
    return d != easter.addDays(-2) && d != easter.addDays(1);
}

// The workload's fixed execution date lies in the past by now, and the program refuses those:
// the road and the floor both take the first settlement day three weeks ahead.
QDate executionDate()
{
    QDate d = QDate::currentDate().addDays(21);
    while (!isTarget2Day(d))
        d = d.addDays(1);
    return d;
}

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

    const QString date = executionDate().toString(Qt::ISODate);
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
