// Writes the benchmark workload (direct debits and credit transfers, 1,000 and 32,767 rows)
// through SepaDateiSchreiben, without and with the archive, and prints wall time (median of 5
// runs with min and max), CPU time and peak memory per case, then the time of the schema
// validation of the written files. Each case runs in its own child process on its own data
// folder, so that its peak memory is its own.

#include "benchsupport.h"

#include "bank/iban.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "sepa/schemavalidation.h"
#include "sepa/sepawriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;

// One case in this process: prints one line of figures.
int runCase(const QString &art, int n, bool archive, const QString &schemaFolders)
{
    QTemporaryDir home;
    DataFolder::setRoot(home.path());
    Settings::save(QStringLiteral("BundesbankFile"), QString());
    const QLocale locale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(locale);
    AppState::instance().initialise(locale);
    OpenDatabases();
    if (archive && !MainDatabase().isOpen()) {
        std::fprintf(stderr, "Daten.db cannot be opened\n");
        return 1;
    }
    const QString out = home.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    const PaymentList rows = workloadPayments(n, locale);
    const SepaAuftrag a = workloadOrder(art, out, rows, archive, locale);
    QList<double> walls;
    double cpu = 0;
    qint64 bytes = 0;
    QString path;
    for (int run = 0; run < kRuns; ++run) {
        // Each run writes a new file: no dated copy of the previous run's file.
        for (const QString &name : QDir(out).entryList(QDir::Files))
            QFile::remove(QDir(out).filePath(name));
        const double cpu0 = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const SepaResult r = SepaDateiSchreiben(a);
        walls << double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds() - cpu0;
        if (!r.written()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 1;
        }
        bytes = QFileInfo(r.path).size();
        path = r.path;
    }
    QTextStream stdOut(stdout);
    stdOut << QStringLiteral("%1 %2 %3  %4  %5 bytes")
                  .arg(art, -3)
                  .arg(n, 6)
                  .arg(archive ? QStringLiteral("archived    ") : QStringLiteral("not archived"))
                  .arg(runFigures(walls, cpu))
                  .arg(bytes)
           << '\n';

    // The check digits of the rows' IBANs, a part of every run shown on its own.
    if (archive && n >= 1000) {
        QElapsedTimer timer;
        timer.start();
        int valid = 0;
        for (const PaymentRow &row : rows)
            valid += IbanPruefen(row.IBAN) ? 1 : 0;
        stdOut << QStringLiteral("    of which IbanPruefen of the %1 IBANs: %2 s")
                      .arg(valid)
                      .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 3)
               << '\n';
    }

    // The schema validation of the last file, apart from the writing: the first run loads
    // the schema, the median of the following runs validates only.
    if (!schemaFolders.isEmpty()) {
        for (const QString &folder : schemaFolders.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            QList<double> times;
            SchemaValidation v;
            for (int run = 0; run <= kRuns; ++run) {
                QElapsedTimer timer;
                timer.start();
                v = validateSepaFile(path, folder);
                times << double(timer.nsecsElapsed()) / 1e9;
            }
            const double first = times.takeFirst();
            std::sort(times.begin(), times.end());
            stdOut << QStringLiteral("    schema %1: %2, first %3 s, then %4 s (%5-%6)")
                          .arg(folder,
                               v.valid() ? QStringLiteral("valid")
                                         : (v.status == SchemaValidation::Status::NoSchema ? QStringLiteral("no schema")
                                                                                           : QStringLiteral("INVALID")))
                          .arg(first, 0, 'f', 3)
                          .arg(times.at(times.size() / 2), 0, 'f', 3)
                          .arg(times.first(), 0, 'f', 3)
                          .arg(times.last(), 0, 'f', 3)
                   << '\n';
        }
    }
    stdOut.flush();
    CloseDatabases();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString schemas = QStringLiteral(ZAHLORIX_SHARED_DIR "/xsd:" ZAHLORIX_SHARED_DIR "/xsd/gbic5");
    if (const int i = int(args.indexOf(QStringLiteral("--schemas"))); i >= 0 && i + 1 < args.size()) {
        schemas = args.at(i + 1);
        args.remove(i, 2);
    }
    if (args.size() == 4 && args.first() == QLatin1String("--case"))
        return runCase(args.at(1), args.at(2).toInt(), args.at(3) == QLatin1String("1"), schemas);
    if (!args.isEmpty()) {
        std::fprintf(stderr, "Usage: bench_sepa [--schemas DIR:DIR]\n");
        return 2;
    }

    std::printf("SEPA writer, %d runs per case (median, min-max); the schema validation apart\n", kRuns);
    std::fflush(stdout);
    QString goalLine;
    for (const QString &art : {QStringLiteral("DD"), QStringLiteral("TRF")}) {
        for (const int n : {1, 1000, 32767}) {
            for (const bool archive : {false, true}) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                // The validation is timed once per kind and size, after the archived case.
                child.start(app.applicationFilePath(),
                            {QStringLiteral("--schemas"), archive ? schemas : QString(), QStringLiteral("--case"), art,
                             QString::number(n), archive ? QStringLiteral("1") : QStringLiteral("0")});
                child.waitForFinished(-1);
                const QByteArray output = child.readAllStandardOutput();
                std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
                std::fflush(stdout);
                if (child.exitCode() != 0)
                    return 1;
                if (art == QLatin1String("DD") && n == 32767 && archive)
                    goalLine = QString::fromUtf8(output.left(output.indexOf('\n')));
            }
        }
    }
    // The goal: 32,767 direct debits with the archive, without the schema validation.
    static const QRegularExpression figures(QStringLiteral(R"(wall ([0-9.]+) s.*peak ([0-9.]+) MB)"));
    const QRegularExpressionMatch match = figures.match(goalLine);
    if (match.hasMatch()) {
        const double wall = match.captured(1).toDouble();
        const double peak = match.captured(2).toDouble();
        std::printf(
            "Goal, 32,767 direct debits archived: wall %.3f s (goal < 0.300 s) %s, peak %.1f MB (goal < 100 MB) %s\n",
            wall, wall < 0.3 ? "met" : "NOT met", peak, peak < 100 ? "met" : "NOT met");
    }
    return 0;
}
