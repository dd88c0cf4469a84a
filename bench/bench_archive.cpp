// An archive grown for years: FILES archived files of ROWS transactions each (default 1,000 ×
// 1,000, one file a day back from 1 December 2026), built in a fresh data folder. Prints, with
// wall time (median of 5 runs, min-max), CPU time and peak memory: opening the evaluations
// window with its first tab filled, the statistics of the year 2026, re-creating one file and
// `zahlorix-cli archive list`.

#include "benchsupport.h"

#include "bank/iban.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "db/batchstatement.h"
#include "db/database.h"
#include "db/databases.h"
#include "reports/ui/frmuebersicht.h"
#include "reports/ui/textrowsmodel.h"
#include "sepa/sepacodes.h"
#include "sepa/sepawriter.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// Number of times measure repeats each case; the wall times of all runs go to runFigures together
// with the CPU time summed over those runs.
constexpr int kRuns = 5;
// The same client name and IBAN go into Anweisender, onto every SEPAKoepfe row and into the order
// of the re-create case, so all three agree.
const QString kClient = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
const QString kClientIban = QStringLiteral("DE89370400440532013000");

// Fills db in two transactions. The first holds the client, one Fibukonto and `rows` address-book
// entries. The second holds `files` × `rows` detail rows plus one head row per file. With the
// defaults of 1,000 × 1,000 that is 1,000,000 detail inserts and 1,000 head inserts.
void buildArchive(Database &db, int files, int rows)
{
    // IbanBerechnen runs once per address-book row, not once per detail row. Detail row r of every
    // file reuses ibans.at(r), so its IBAN is the one stored for that payee in the address book.
    QStringList ibans;
    {
        // The block ends this Transaction after its commit, before the second Transaction for the
        // archive rows is declared.
        Transaction transaction(db);
        db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, "
                                  "BICFI) VALUES (:c, 'DE98ZZZ09999999999', 'DE', '37040044', '532013000', "
                                  "'Commerzbank', :iban, 'COBADEFFXXX')"),
                   {{QStringLiteral("c"), kClient}, {QStringLiteral("iban"), kClientIban}});
        db.execute(QStringLiteral("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('4711', 'Beiträge')"));
        for (int i = 0; i < rows; ++i) {
            // workloadRow is called with the same index here and in the detail loop, so detail
            // position r + 1 of every file describes address-book entry r.
            const WorkloadRow w = workloadRow(i);
            ibans << IbanBerechnen(db, QStringLiteral("DE"), w.blz, w.konto);
            db.execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, Land, BLZ, Konto, IBAN, BICFI, "
                                      "Fibukonto) VALUES (:m, :n, 'DE', :blz, :konto, :iban, :bic, '4711')"),
                       {{QStringLiteral("m"), w.mandat},
                        {QStringLiteral("n"), w.name},
                        {QStringLiteral("blz"), w.blz},
                        {QStringLiteral("konto"), w.konto},
                        {QStringLiteral("iban"), ibans.last()},
                        {QStringLiteral("bic"), w.bic}});
        }
        transaction.commit();
    }
    Transaction transaction(db);
    // Both statements are prepared once and reused for every row. Placeholders are bound by
    // position from 1 in the order of the `?` marks: 11 in the head statement and 14 in the detail
    // statement.
    BatchStatement head(db,
                        QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, ReferenzID, "
                                       "Dateiname, AnzahlDatensaetze, Kontrollsumme, SEPAID, Kontoinhaber, "
                                       "Bankname, IBAN, BICFI, LastCode, LastType, NachrichtenID, DatumAnlage) "
                                       "VALUES (?, ?, ?, 'NOTPROVIDED', 'SEPA.XML', ?, ?, 'DE98ZZZ09999999999', ?, "
                                       "'Commerzbank', ?, 'COBADEFFXXX', ?, ?, ?, ?)"));
    BatchStatement detail(db,
                          QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, "
                                         "AusstellungsDatum, Empfaenger, IBAN, BICFI, Konto, BLZ, Bankname, Betrag, "
                                         "ErstellungsDatum, Verwendungszweck, TransactionsID, DatumAnlage) VALUES "
                                         "(?, ?, ?, ?, '2024-01-15', ?, ?, ?, ?, ?, 'Bank', ?, ?, ?, ?, ?)"));
    // File f is dated `last` plus (f − files) days, so the last file falls on 1 December 2026.
    // With files = 3, file 1 falls on 29 November and file 3 on 1 December.
    const QDate last(2026, 12, 1);
    for (int f = 1; f <= files; ++f) {
        // Every fifth file (f = 5, 10, …) is a transfer and all others are direct debits. With
        // 1,000 files that gives 200 TRF files and 800 DD files.
        const QString art = f % 5 == 0 ? QStringLiteral("TRF") : QStringLiteral("DD");
        const QString date = last.addDays(f - files).toString(Qt::ISODate);
        // Collects the amounts of this file's rows so that the head's Kontrollsumme equals the sum
        // of its detail rows.
        double sum = 0;
        for (int r = 0; r < rows; ++r) {
            const WorkloadRow w = workloadRow(r);
            sum += w.betrag;
            detail.bind(1, f);
            detail.bind(2, art);
            detail.bind(3, r + 1);
            detail.bind(4, w.mandat);
            detail.bind(5, w.name);
            detail.bind(6, ibans.at(r));
            detail.bind(7, w.bic);
            detail.bind(8, w.konto);
            detail.bind(9, w.blz);
            detail.bind(10, w.betrag);
            detail.bind(11, date);
            detail.bind(12, w.verwendungszweck);
            // Zero-pads the row number to at least four digits, so r = 0 gives "0001" and r = 41
            // gives "0042". Row 10,000 and above keep all their digits.
            detail.bind(13, QStringLiteral("%1").arg(r + 1, 4, 10, QLatin1Char('0')));
            detail.bind(14, date);
            detail.exec();
        }
        // The head row is written after its detail rows and in the same transaction. It carries
        // the same SEPAIndex f and AnzahlDatensaetze = rows.
        head.bind(1, f);
        head.bind(2, art);
        head.bind(3, date);
        head.bind(4, rows);
        head.bind(5, sum);
        head.bind(6, kClient);
        head.bind(7, kClientIban);
        // Only DD files get CORE and RCUR. TRF heads get empty strings for LastCode and LastType.
        head.bind(8, art == QLatin1String("DD") ? QStringLiteral("CORE") : QString());
        head.bind(9, art == QLatin1String("DD") ? QStringLiteral("RCUR") : QString());
        head.bind(10, QStringLiteral("ID-%1").arg(f));
        head.bind(11, date);
        head.exec();
    }
    // Sets the SEPAIndex counter to `files`, which is the highest SEPAIndex just inserted.
    db.execute(QStringLiteral("UPDATE NummernKreise SET Wert = :n WHERE Schluessel = 'SEPAIndex'"),
               {{QStringLiteral("n"), files}});
    transaction.commit();
}

// Runs work kRuns times. Each wall time is collected in seconds, and CPU time is summed over all
// runs.
QString measure(const std::function<void()> &work)
{
    QList<double> walls;
    double cpu = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The command line runs in a process of its own: its CPU time counts too.
        const double cpu0 = cpuSeconds() + childCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        work();
        // Nanoseconds become seconds, e.g. 250,000,000 ns → 0.25 s.
        walls << double(timer.nsecsElapsed()) / 1e9;
        cpu += cpuSeconds() + childCpuSeconds() - cpu0;
    }
    return runFigures(walls, cpu);
}

} // namespace

int main(int argc, char *argv[])
{
    // Unless the caller set a platform, windows are created on the offscreen platform, so no
    // display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int files = 1000;
    int rows = 1000;
    // With no arguments the defaults hold. With exactly two they replace them. Any other count, or
    // a value that toInt reads as 0 or less (such as a non-number), prints the usage and exits
    // with 2.
    if (args.size() == 2) {
        files = args.at(0).toInt();
        rows = args.at(1).toInt();
    }
    if (!args.isEmpty() && (args.size() != 2 || files <= 0 || rows <= 0)) {
        std::fprintf(stderr, "Usage: bench_archive [FILES ROWS]\n");
        return 2;
    }

    // The temporary folder is removed when `home` is destroyed at the end of main. Every database
    // file and output file of this run lives inside it.
    QTemporaryDir home;
    DataFolder::setRoot(home.path());
    const QLocale locale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(locale);
    AppState::instance().initialise(locale);
    if (!OpenDatabases() || !MainDatabase().isOpen()) {
        std::fprintf(stderr, "Daten.db cannot be opened\n");
        return 1;
    }
    // Times only buildArchive; the result is printed in seconds with one decimal.
    QElapsedTimer built;
    built.start();
    buildArchive(MainDatabase(), files, rows);
    QTextStream out(stdout);
    out << QStringLiteral("Archive of %1 files x %2 rows built in %3 s; %4 runs per case (median, min-max)\n")
               .arg(files)
               .arg(rows)
               .arg(double(built.elapsed()) / 1000.0, 0, 'f', 1)
               .arg(kRuns);
    out.flush();
    // The case name is left-aligned in 34 characters (negative field width). Each line is flushed
    // at once, so it shows before the next case starts.
    const auto line = [&](const char *what, const QString &figures) {
        out << QStringLiteral("%1  %2").arg(QString::fromLatin1(what), -34).arg(figures) << '\n';
        out.flush();
    };
    ScriptedDialogService dialogs; // no message box may wait for an answer

    // Keeps the first tab's row count from the last run for the closing summary line.
    int shown = 0;
    line("evaluations window, first tab", measure([&] {
             // Each run opens and deletes its own window, so window construction and the first
             // tab's load are timed every time. processEvents lets queued work run before the rows
             // are counted.
             auto *window = openChild<FrmUebersicht>();
             QApplication::processEvents();
             shown = window->model(0)->rowCount();
             delete window;
         }));
    // This window is kept for all runs of the statistics case. Its tab-1 filters are set once,
    // outside the timing, so only listeLaden is measured.
    auto *window = openChild<FrmUebersicht>();
    window->filter(1, 1)->setDate(QDate(2026, 1, 1));
    window->filter(1, 2)->setDate(QDate(2026, 12, 31));
    window->filter(1, 4)->selectListRow(-1);
    int yearRows = 0;
    line("statistics of 2026", measure([&] {
             window->listeLaden(1);
             QApplication::processEvents();
             yearRows = window->model(1)->rowCount();
         }));
    delete window;

    // The re-created file goes into a folder "neu" inside the temporary folder, away from the data
    // folder's other contents.
    const QString out2 = home.filePath(QStringLiteral("neu"));
    QDir().mkpath(out2);
    // Starts true and is ANDed with every run's result, so one failed run makes main exit with 1.
    bool written = true;
    line("re-create one file", measure([&] {
             SepaAuftrag a;
             a.Ordner = out2;
             a.Art = QStringLiteral("DD");
             a.Kontoinhaber = kClient;
             a.IBAN = kClientIban;
             a.BICFI = QStringLiteral("COBADEFFXXX");
             a.ReferenzID = QStringLiteral("NOTPROVIDED");
             a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
             a.LastCode = QStringLiteral("CORE");
             a.LastType = QStringLiteral("RCUR");
             a.Ausfuehrungsdatum = QStringLiteral("2026-12-10");
             a.PainVersion = sepaArtVonCode(a.Art)->painVersion;
             // Passes files − 1. With 1,000 files that is 999, which buildArchive wrote as a DD
             // file because 999 % 5 is 4, matching a.Art.
             const SepaResult r = SepaDateiNeuSchreiben(a, files - 1);
             written = written && r.written();
             // Removes the written file so that every run meets the same folder contents.
             QFile::remove(r.path);
         }));
    // Closes the databases before the command-line process starts, so only that process has them
    // open while it lists the archive.
    CloseDatabases();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is given the temporary folder through ZAHLORIX_HOME.
    env.insert(QStringLiteral("ZAHLORIX_HOME"), home.path());
    QString listed;
    line("zahlorix-cli archive list", measure([&] {
             QProcess cli;
             cli.setProcessEnvironment(env);
             cli.start(QStringLiteral(ZAHLORIX_CLI), {QStringLiteral("archive"), QStringLiteral("list")});
             // Waits without a timeout, so the measured wall time covers the whole child run.
             cli.waitForFinished(-1);
             listed = QString::fromUtf8(cli.readAllStandardOutput());
         }));
    out << QStringLiteral("(first tab %1 files, 2026: %2 transactions, archive list %3 lines)\n")
               .arg(shown)
               .arg(yearRows)
               .arg(listed.count(QLatin1Char('\n')));
    out.flush();
    // The figures are printed first, then checked. The list must have one line per archived file
    // (1,000 lines for 1,000 files), and every re-create run must have written its file.
    if (!written || listed.count(QLatin1Char('\n')) != files) {
        std::fprintf(stderr, "a case did not do its work\n");
        return 1;
    }
    return 0;
}
