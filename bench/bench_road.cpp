// The whole conversion road on the benchmark workload's CSV file: read, complete every row
// with IBAN and bank lookups, archive and write, as `zahlorix-cli convert` runs it. Prints
// wall time (median of 5 runs with min and max), CPU time, peak memory and output bytes per
// kind and size. Each case runs in its own child process on its own data folder with the bank
// directory of the machine's Bundesbank file, so that its peak memory is its own.

#include "benchsupport.h"

#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "import/convertfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kRuns = 5;
const QString kClient = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");

int runCase(const QString &art, int n)
{
    QTemporaryDir home;
    DataFolder::setRoot(home.path());
    const QLocale locale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(locale);
    AppState::instance().initialise(locale);
    if (!OpenDatabases() || !MainDatabase().isOpen()) {
        std::fprintf(stderr, "Daten.db cannot be opened\n");
        return 1;
    }
    Database &db = MainDatabase();
    const int banks = db.scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt();
    if (banks == 0) {
        std::fprintf(stderr, "The bank directory is empty: no Bundesbank file (setting BundesbankFile)\n");
        return 1;
    }
    db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, Bankname, IBAN, "
                              "BICFI) VALUES (:n, :n, 'DE98ZZZ09999999999', 'DE', '37040044', '0532013000', "
                              "'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"),
               {{QStringLiteral("n"), kClient}});

    const QString input = home.filePath(QStringLiteral("workload.csv"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(workloadCsv(n)) < 0) {
        std::fprintf(stderr, "%s cannot be written\n", qPrintable(input));
        return 1;
    }
    file.close();
    const QString out = home.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    ConvertJob job;
    job.input = input;
    job.format = InputFormat::Csv;
    job.settings.FirstRowHeaders = true;
    job.mandant = MandantSuchen(db, kClient);
    job.art = art == QLatin1String("DD") ? SepaArt::Lastschrift : SepaArt::Ueberweisung;
    job.ausfuehrungsdatum = QDate(2026, 3, 2);
    job.ordner = out;

    QList<double> walls;
    double cpu = 0;
    qint64 bytes = 0;
    QString controlSum;
    for (int run = 0; run < kRuns; ++run) {
        // Each run into a folder of its own, as one conversion finds it: no earlier file to keep.
        job.ordner = out + QStringLiteral("/%1").arg(run + 1);
        QDir().mkpath(job.ordner);
        const double cpu0 = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const ConvertResult r = convertFile(job, db);
        walls << double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds() - cpu0;
        if (!r.written()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 1;
        }
        bytes = QFileInfo(r.sepa.path).size();
    }
    controlSum = db.scalar(QStringLiteral("SELECT Kontrollsumme FROM SEPAKoepfe ORDER BY SEPAIndex DESC")).toString();
    QTextStream stdOut(stdout);
    stdOut << QStringLiteral("%1 %2  %3  %4 bytes  CtrlSum %5  (%6 banks)")
                  .arg(art, -3)
                  .arg(n, 6)
                  .arg(runFigures(walls, cpu))
                  .arg(bytes)
                  .arg(controlSum)
                  .arg(banks)
           << '\n';
    stdOut.flush();
    CloseDatabases();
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

    std::printf("Conversion road (CSV read, completion, archive, write), %d runs per case (median, min-max)\n", kRuns);
    std::fflush(stdout);
    for (const QString &art : {QStringLiteral("DD"), QStringLiteral("TRF")}) {
        for (const int n : sizes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {QStringLiteral("--case"), art, QString::number(n)});
            child.waitForFinished(-1);
            if (child.exitCode() != 0)
                return 1;
        }
    }
    return 0;
}
