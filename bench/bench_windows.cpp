// The conversion road through the real windows, offscreen, on the benchmark workload's CSV
// file of 32,767 rows (or N given on the command line): the start of the program to its first
// shown window (a new process each time, from its launch), loading the file in the workspace,
// "Weiter", and creating the SEPA file in the creation dialog. Prints each step's wall time
// (median of 5 runs with min and max), CPU time and the peak resident memory during the step.
// The dialogs are answered by the scripted dialog service; the bank directory is the
// machine's Bundesbank file. Between the runs, `zahlorix-cli convert` writes the same file
// from the same CSV file, and the windows' three steps are printed as a ratio to it: the
// machine is shared, so the ratio is the figure to compare between runs.

#include "benchsupport.h"

#include "app/ui/frmmdi.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "db/database.h"
#include "db/databases.h"
#include "import/ui/frmdta.h"
#include "import/ui/frmeinstellung.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/paymentlistmodel.h"
#include "ui/style.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 5;
const QString kClient = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");

// Runs the action on the next modal dialog of type T once it is shown.
template<class T> void whenModal(const std::function<void(T *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

struct Step
{
    QString name;
    QList<double> walls;
    double cpu = 0;
    double peak = 0;
};

// Times one run of the action into the step.
void measure(Step &step, const std::function<void()> &action)
{
    resetPeakMemory();
    const double cpu0 = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    action();
    step.walls << double(timer.nsecsElapsed()) / 1e9;
    step.cpu += cpuSeconds() - cpu0;
    step.peak = std::max(step.peak, peakSinceResetMegabytes());
}

// The child process of the start-up step: the program's own start on the prepared data
// folder, up to its first shown window; it reports its CPU time and peak memory (its own:
// the high-water mark starts anew with the program image, unlike ru_maxrss) and ends.
int startOnly()
{
    AppState::instance().initialise(QLocale(QLocale::German, QLocale::Germany));
    OpenDatabases();
    FrmMDI main;
    main.show();
    main.startUp();
    QCoreApplication::processEvents();
    std::printf("shown %.6f %.1f\n", cpuSeconds(), peakSinceResetMegabytes());
    std::fflush(stdout);
    return 0;
}

// One start of the program in a new process, timed from its launch to its first window.
bool measureStart(Step &step, const QString &home)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZAHLORIX_HOME"), home);
    child.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start")});
    while (!child.canReadLine() && child.waitForReadyRead(-1)) { }
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    const QList<QByteArray> fields = child.readLine().trimmed().split(' ');
    child.waitForFinished(-1);
    if (fields.size() != 3 || fields.first() != "shown")
        return false;
    step.walls << wall;
    step.cpu += fields.at(1).toDouble();
    step.peak = std::max(step.peak, fields.at(2).toDouble());
    return true;
}

void print(const Step &step)
{
    QList<double> walls = step.walls;
    std::sort(walls.begin(), walls.end());
    QTextStream out(stdout);
    out << QStringLiteral("%1  wall %2 s (%3-%4)  cpu %5 s  peak %6 MB")
               .arg(step.name, -22)
               .arg(walls.at(walls.size() / 2), 0, 'f', 3)
               .arg(walls.first(), 0, 'f', 3)
               .arg(walls.last(), 0, 'f', 3)
               .arg(step.cpu / double(walls.size()), 0, 'f', 3)
               .arg(step.peak, 0, 'f', 1)
        << '\n';
    out.flush();
}

int run(int n)
{
    QTemporaryDir home;
    qputenv("ZAHLORIX_HOME", home.path().toUtf8());
    DataFolder::setRoot(home.path());
    const QLocale locale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(locale);
    AppState::instance().initialise(locale);
    // The first start builds Daten.db with the bank directory; it is not part of a start.
    if (!OpenDatabases() || MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt() == 0) {
        std::fprintf(stderr, "No bank directory: the Bundesbank file (setting BundesbankFile) is missing\n");
        return 1;
    }
    MainDatabase().execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, "
                                          "Bankname, IBAN, BICFI) VALUES (:n, :n, 'DE98ZZZ09999999999', 'DE', "
                                          "'37040044', '0532013000', 'Commerzbank', 'DE89370400440532013000', "
                                          "'COBADEFFXXX')"),
                           {{QStringLiteral("n"), kClient}});
    CloseDatabases();

    const QString input = home.filePath(QStringLiteral("workload.csv"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(workloadCsv(n)) < 0) {
        std::fprintf(stderr, "%s cannot be written\n", qPrintable(input));
        return 1;
    }
    file.close();

    ScriptedDialogService dialogs;
    Step start {QStringLiteral("start to first window")};
    Step load {QStringLiteral("load in workspace")};
    Step next {QStringLiteral("Weiter")};
    Step create {QStringLiteral("create SEPA file")};
    Step road {QStringLiteral("zahlorix-cli convert")};
    const QString date = workloadExecutionDate().toString(Qt::ISODate);
    for (int r = 0; r < kRuns; ++r) {
        const QString roadOut = home.filePath(QStringLiteral("road/%1").arg(r + 1));
        QDir().mkpath(roadOut);
        const ChildRun cli
            = runChild({QStringLiteral(ZAHLORIX_CLI), QStringLiteral("--home"), home.path(), QStringLiteral("convert"),
                        input, QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--headers"),
                        QStringLiteral("--client"), kClient, QStringLiteral("--out"), roadOut, QStringLiteral("--date"),
                        date, QStringLiteral("--locale"), QStringLiteral("de_DE")});
        if (!cli.ok) {
            std::fprintf(stderr, "zahlorix-cli convert failed\n");
            return 1;
        }
        road.walls << cli.wall;
        road.cpu += cli.cpu;
        road.peak = std::max(road.peak, cli.peakMb);

        if (!measureStart(start, home.path())) {
            std::fprintf(stderr, "The program did not start\n");
            return 1;
        }
        AppState::instance().initialise(locale);
        OpenDatabases();
        auto main = std::make_unique<FrmMDI>();
        main->show();
        main->startUp();
        QCoreApplication::processEvents();

        main->runCommand(QStringLiteral("btnAusDatei"));
        auto *dta = qobject_cast<FrmDTA *>(ChildWindows::find(QStringLiteral("frmDTA")));
        if (!dta) {
            std::fprintf(stderr, "The workspace did not open\n");
            return 1;
        }
        measure(load, [&] {
            dialogs.answerFile(input, QStringLiteral("Excel (*.csv)"));
            whenModal<FrmEinstellung>([](FrmEinstellung *dialog) { dialog->takeOverButton()->click(); });
            dta->fromFileAction()->trigger();
            QCoreApplication::processEvents();
        });
        if (dta->sourceModel() == nullptr || dta->sumField(3)->text() != QString::number(n)) {
            std::fprintf(stderr, "The file was not loaded: %s\n",
                         qPrintable(dialogs.texts(ScriptedDialogService::Kind::Message).join(QLatin1Char('\n'))));
            return 1;
        }
        dta->selectAllBox()->click();
        measure(next, [&] {
            dta->nextButton()->click();
            QCoreApplication::processEvents();
        });
        if (dta->paymentModel()->rowCount() != n || dta->AnzahlFehler() != 0) {
            std::fprintf(stderr, "Weiter took %d of %d rows, %d marked\n", dta->paymentModel()->rowCount(), n,
                         dta->AnzahlFehler());
            return 1;
        }

        const QString out = home.filePath(QStringLiteral("out/%1").arg(r + 1));
        QDir().mkpath(out);
        bool written = false;
        measure(create, [&] {
            whenModal<FrmSEPA>([&](FrmSEPA *dialog) {
                dialog->txtLW()->setText(out);
                written = dialog->SepaDateiErstellen();
                dialog->accept();
            });
            dta->sepaButton()->click();
        });
        if (!written) {
            std::fprintf(stderr, "No file written: %s\n",
                         qPrintable(dialogs.texts(ScriptedDialogService::Kind::Message).join(QLatin1Char('\n'))));
            return 1;
        }
        dialogs.clear();
        main.reset();
        QCoreApplication::processEvents();
        CloseDatabases();
    }
    std::printf("Windows road on the workload CSV, N = %d, %d runs per step (median, min-max)\n", n, kRuns);
    for (const Step *step : {&start, &load, &next, &create, &road})
        print(*step);
    const auto median = [](QList<double> walls) {
        std::sort(walls.begin(), walls.end());
        return walls.at(walls.size() / 2);
    };
    const double windowsCpu = (load.cpu + next.cpu + create.cpu) / kRuns;
    const double windowsWall = median(load.walls) + median(next.walls) + median(create.walls);
    std::printf("load + Weiter + create / zahlorix-cli convert: cpu %.1f  wall %.1f\n",
                windowsCpu / std::max(road.cpu / kRuns, 1e-6), windowsWall / std::max(median(road.walls), 1e-6));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppState::productName());
    Style::applyApplicationStyle(app);
    const QStringList args = app.arguments().mid(1);
    if (args == QStringList {QStringLiteral("--start")})
        return startOnly();
    int n = 32767;
    if (args.size() == 1 && args.first().toInt() > 0) {
        n = args.first().toInt();
    } else if (!args.isEmpty()) {
        std::fprintf(stderr, "Usage: bench_windows [N]\n");
        return 2;
    }
    return run(n);
}
