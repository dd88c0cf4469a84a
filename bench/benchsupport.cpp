/*
 * Supplies the benchmark programs' measurements and their shared workload. CPU time and peak
 * memory come from clock_gettime and getrusage, and on Linux from /proc/self, where
 * resetPeakMemory and peakSinceResetMegabytes bracket one step. workloadRow derives each row from
 * its index alone, so workloadCsv and workloadPayments give the same rows for the same n. runChild
 * starts a program without a shell and takes its figures from wait4, and workloadExecutionDate
 * walks forward from three weeks ahead to a settlement day.
 */
#include "benchsupport.h"

#include "bank/iban.h"

#include <QDate>
#include <QFile>
#include <QLocale>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <vector>

// Handed to posix_spawn so that the child inherits this process's environment, including variables
// set with qputenv before the call.
extern char **environ;

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// ru_maxrss is the peak since the process started; resetPeakMemory does not lower it.
double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Covers only children that have already been waited for, user plus system time.
double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Takes the list by value, so sorting leaves the caller's list as it was; it must hold at least
// one run. The median is element size/2: with 5 runs, index 2; with an even count, the upper of
// the two middle values.
QString runFigures(QList<double> walls, double cpuTotal)
{
    std::sort(walls.begin(), walls.end());
    return QStringLiteral("wall %1 s (%2-%3)  cpu %4 s  peak %5 MB")
        .arg(walls.at(walls.size() / 2), 0, 'f', 3)
        .arg(walls.first(), 0, 'f', 3)
        .arg(walls.last(), 0, 'f', 3)
        .arg(cpuTotal / double(walls.size()), 0, 'f', 3)
        .arg(peakMegabytes(), 0, 'f', 1);
}

// Names repeat every 64 rows and banks every 4; for example, i = 9 gives "Bärbel Schäfer" at the
// second bank, account 1000000009, amount 12.43.
WorkloadRow workloadRow(int i)
{
    static const char *first[] = {"Jürgen", "Bärbel", "Jörg", "Änne", "Ülrike", "Sören", "Käthe", "Björn"};
    static const char *last[] = {"Müller", "Schäfer", "Weiß", "Groß", "Köhler", "Höfer", "Jäger", "Günther"};
    static const char *banks[][2] = {{"37040044", "COBADEFFXXX"},
                                     {"50010517", "INGDDEFFXXX"},
                                     {"10070000", "DEUTDEBBXXX"},
                                     {"43060967", "GENODEM1GLS"}};
    static const QString text
        = QStringLiteral("Beitrag %1 Mitgliedsbeitrag 2026 Sportverein Grün-Weiß Köln, Abteilung Fußball");
    // Zero-padded to eight digits: i = 42 gives "00000042", used in both the mandate and the
    // remittance text.
    const QString number = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
    WorkloadRow r;
    r.mandat = QStringLiteral("MNDT-") + number;
    r.name = QString::fromUtf8(first[i % 8]) + QLatin1Char(' ') + QString::fromUtf8(last[(i >> 3) % 8]);
    // The filled-in text is cut to its first 60 characters.
    r.verwendungszweck = text.arg(number).left(60);
    r.betrag = double(1234 + i) / 100.0;
    r.blz = QString::fromLatin1(banks[i % 4][0]);
    r.bic = QString::fromLatin1(banks[i % 4][1]);
    r.konto = QString::number(1000000000LL + i);
    return r;
}

QByteArray workloadCsv(int n)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QString csv = QStringLiteral("Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n");
    // Reserves about 120 characters per row so that appending does not reallocate repeatedly.
    csv.reserve(qsizetype(n) * 120);
    for (int i = 0; i < n; ++i) {
        const WorkloadRow w = workloadRow(i);
        // The IBAN column stays empty and the amount uses the German decimal comma, for example
        // "12,34".
        csv += w.mandat + QLatin1Char(';') + w.name + QLatin1Char(';') + w.verwendungszweck + QLatin1Char(';')
            + german.toString(w.betrag, 'f', 2) + QLatin1Char(';') + w.blz + QLatin1Char(';') + w.konto
            + QStringLiteral(";DE;\r\n");
    }
    return csv.toUtf8();
}

void resetPeakMemory()
{
    // If the file cannot be opened, nothing is reset, and the next reading covers the whole life
    // of the process.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double peakSinceResetMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The line reads like "VmHWM:  123456 kB"; the first field after the label is
            // kilobytes, so this example gives about 120.6 MB.
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return peakMegabytes();
}

PaymentList workloadPayments(int n, const QLocale &locale)
{
    // Signing dates cycle over 365 days, so row 365 has the same date as row 0.
    const QDate signed0(2023, 1, 1);
    PaymentList rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const WorkloadRow w = workloadRow(i);
        PaymentRow r;
        r.Mandat = w.mandat;
        r.Ausstellungsdatum = signed0.addDays(i % 365).toString(QStringLiteral("dd.MM.yyyy"));
        r.Name = w.name;
        r.Verwendungszweck = w.verwendungszweck;
        // In a German locale, row 0 becomes "12,34 €".
        r.Betrag = locale.toString(w.betrag, 'f', 2) + QStringLiteral(" €");
        r.BLZ = w.blz;
        r.BICFI = w.bic;
        r.Konto = w.konto;
        r.Bankname = QStringLiteral("Bank ") + r.BLZ;
        r.Land = QStringLiteral("DE");
        // ISO 13616 check digits: "DE" becomes 1314, followed by 00, and 98 minus the remainder is
        // padded to two digits.
        const int check = 98 - Modulo97(r.BLZ + r.Konto + QStringLiteral("131400"));
        r.IBAN = QStringLiteral("DE%1").arg(check, 2, 10, QLatin1Char('0')) + r.BLZ + r.Konto;
        rows.append(r);
    }
    return rows;
}

SepaAuftrag workloadOrder(const QString &art, const QString &folder, const PaymentList &rows, bool archive,
                          const QLocale &locale)
{
    SepaAuftrag a;
    a.Ordner = folder;
    a.Art = art;
    a.Kontoinhaber = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
    a.Bankname = QStringLiteral("Commerzbank");
    a.IBAN = QStringLiteral("DE89370400440532013000");
    a.BICFI = QStringLiteral("COBADEFFXXX");
    a.ReferenzID = QStringLiteral("NOTPROVIDED");
    a.Ausfuehrungsdatum = workloadExecutionDate().toString(Qt::ISODate);
    a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
    a.LastCode = QStringLiteral("CORE");
    a.LastType = QStringLiteral("FRST");
    a.Archivieren = archive;
    a.Zeilen = rows;
    a.AnzahlDatensaetze = QString::number(rows.size());
    bool ok = false;
    // The sum is built in cents and converted back to a decimal string in the locale's format.
    a.Kontrollsumme = locale.toString(double(paymentListCents(rows, &ok, locale)) / 100.0, 'f', 2);
    return a;
}

ChildRun runChild(const QStringList &arguments, bool quiet)
{
    // The byte arrays stay alive in this vector until the spawn, and argv points into them only
    // after the vector is complete.
    std::vector<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to /dev/null; errors still reach this process's stderr.
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    ChildRun run;
    // argv[0] must be a path, because posix_spawn does not search PATH; on failure every figure
    // stays zero and ok stays false.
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
    // A child killed by a signal counts as failed, as does any exit code other than 0.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.wall = double(stop.tv_sec - start.tv_sec) + double(stop.tv_nsec - start.tv_nsec) / 1e9;
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    return run;
}

namespace {

// Closed are weekends, 1 January, 1 May, 25 and 26 December, Good Friday and Easter Monday.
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

} // namespace

QDate workloadExecutionDate()
{
    // The result depends on today's date, so runs on different days write different dates.
    QDate d = QDate::currentDate().addDays(21);
    while (!isTarget2Day(d))
        d = d.addDays(1);
    return d;
}
