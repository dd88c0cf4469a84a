// The address book with many payees: opening the window (all rows read, the first shown),
// stepping to the last row and a search that has to look at every row. Prints wall time (median of 5 runs with min
// and max), CPU time and peak memory per size; each size runs in its own child process on its
// own data folder, on the offscreen platform unless a display is asked for.

#include "benchsupport.h"

#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "db/database.h"
#include "db/databases.h"
#include "masterdata/stammdaten.h"
#include "masterdata/ui/frmadressbuch.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// Each case in this file is repeated this many times.
constexpr int kRuns = 5;

// Inserts n payees in one transaction. The IBAN is just "DE00" followed by BLZ and account number,
// and HausNr is the row index.
void fillAddressBook(Database &db, int n)
{
    Transaction transaction(db);
    for (int i = 0; i < n; ++i) {
        const WorkloadRow w = workloadRow(i);
        db.execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, AusstellungsDatum, Empfaenger, Name, Land, BLZ, "
                                  "Konto, Bankname, IBAN, BICFI, Fibukonto, Strasse, HausNr, PLZ, Ort) VALUES "
                                  "(:m, '2025-03-01', :n, :n, 'DE', :blz, :konto, 'Bank', :iban, :bic, '*', "
                                  "'Hauptstraße', :nr, '50667', 'Köln')"),
                   {{QStringLiteral("m"), w.mandat},
                    {QStringLiteral("n"), w.name},
                    {QStringLiteral("blz"), w.blz},
                    {QStringLiteral("konto"), w.konto},
                    {QStringLiteral("iban"), QStringLiteral("DE00%1%2").arg(w.blz, w.konto)},
                    {QStringLiteral("bic"), w.bic},
                    {QStringLiteral("nr"), QString::number(i)}});
    }
    transaction.commit();
}

// Counts only this process's CPU time, since no case timed here starts a child process.
QString measure(const std::function<void()> &work)
{
    QList<double> walls;
    double cpu = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        work();
        walls << double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds() - cpu0;
    }
    return runFigures(walls, cpu);
}

// Runs one size on its own data folder in a temporary folder that is removed when runCase returns.
// main starts it in a child process through "--case N".
int runCase(int n)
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
    fillAddressBook(MainDatabase(), n);
    ScriptedDialogService dialogs; // no message box may wait for an answer
    // The search target is the mandate of the final row. With n = 1,000 that is workloadRow(999).
    const QString last = workloadRow(n - 1).mandat;

    QTextStream out(stdout);
    const auto line = [&](const char *what, const QString &figures) {
        out << QStringLiteral("%1 %2  %3").arg(QString::fromLatin1(what), -22).arg(n, 6).arg(figures) << '\n';
        out.flush();
    };
    // Times reading the address book alone, without any window.
    line("read the rows", measure([] { AdressbuchOeffnen(MainDatabase()); }));
    line("open window", measure([] {
             auto *window = openChild<FrmAdressbuch>();
             QApplication::processEvents();
             delete window;
         }));
    auto *window = openChild<FrmAdressbuch>();
    // Clicking button 0 before button 3 puts every run at the same starting row, so all five runs
    // do the same step.
    line("last row", measure([window] {
             window->navButton(0)->click();
             window->navButton(3)->click();
         }));
    // Each run resets with button 0, writes the last mandate into the Mandat field and emits
    // returnPressed, as Enter would, to start the search.
    line("search every row", measure([window, &last] {
             window->navButton(0)->click();
             CaptionedField *mandat = window->field(FrmAdressbuch::Mandat);
             mandat->setText(last);
             emit mandat->lineEdit()->returnPressed();
         }));
    // After the timed runs, the field must still hold the last mandate and a row must be shown;
    // otherwise runCase exits with 1.
    if (window->field(FrmAdressbuch::Mandat)->text() != last || !window->rowShown()) {
        std::fprintf(stderr, "the search did not find the last payee\n");
        return 1;
    }
    delete window;
    CloseDatabases();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Child mode: runs a single size and returns its exit code.
    if (args.size() == 2 && args.first() == QLatin1String("--case"))
        return runCase(args.at(1).toInt());
    // By default both sizes run. A single positive argument replaces them, and anything else
    // prints the usage.
    QList<int> sizes {1000, 32767};
    if (args.size() == 1 && args.first().toInt() > 0)
        sizes = {args.first().toInt()};
    else if (!args.isEmpty()) {
        std::fprintf(stderr, "Usage: bench_masterdata [N]\n");
        return 2;
    }
    std::printf("Address book with N payees, %d runs per case (median, min-max)\n", kRuns);
    std::fflush(stdout);
    for (const int n : sizes) {
        QProcess child;
        // ForwardedChannels passes the child's lines straight to this program's output. The first
        // child that exits non-zero stops the loop.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QStringLiteral("--case"), QString::number(n)});
        child.waitForFinished(-1);
        if (child.exitCode() != 0)
            return 1;
    }
    return 0;
}
