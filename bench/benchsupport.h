#pragma once

#include "sepa/paymentrow.h"
#include "sepa/sepawriter.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// Figures and workload shared by the benchmark programs.

// CPU time of this process so far, in seconds.
double cpuSeconds();

// Peak resident memory of this process so far, in megabytes.
double peakMegabytes();
// CPU time of the waited-for child processes so far.
double childCpuSeconds();
// The peak of this process's resident memory since the last resetPeakMemory() (Linux resets
// it through /proc/self/clear_refs), in megabytes; peakMegabytes() where that is missing.
void resetPeakMemory();
double peakSinceResetMegabytes();

// "wall M s (MIN-MAX)  cpu C s  peak P MB" of a case's runs: the median wall time with the
// fastest and slowest run, the mean CPU time per run and the process's peak memory.
QString runFigures(QList<double> walls, double cpuTotal);

// A program run to its end as a child process, without a shell, measured through wait4:
// its own wall time, CPU time and peak memory (at least the size of the starting process,
// which the kernel keeps across exec).
struct ChildRun
{
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    double peakMb = 0;
};
ChildRun runChild(const QStringList &arguments, bool quiet = true);

// The workload's execution date, 2 March 2026, lies in the past by now and the program refuses
// past dates: benchmarks take the first TARGET2 settlement day three weeks from today.
QDate workloadExecutionDate();

// Row i of the benchmark workload, the same values every time: members of a sports club with
// umlauts in their names, spread over four banks.
struct WorkloadRow
{
    QString mandat;
    QString name;
    QString verwendungszweck;
    double betrag;
    QString blz;
    QString bic;
    QString konto;
};
WorkloadRow workloadRow(int i);

// The workload's first n rows as the import's CSV file: mandate; name; remittance; amount in
// German format; bank code; account; country "DE"; empty IBAN; with a heading line.
QByteArray workloadCsv(int n);

// The workload's rows as the payment lists hold them (amounts in the locale's format).
PaymentList workloadPayments(int n, const QLocale &locale);
// The order that writes the workload: the sports club as creditor (direct debit, CORE, FRST)
// or debtor, execution date 2 March 2026, with or without the archive.
SepaAuftrag workloadOrder(const QString &art, const QString &folder, const PaymentList &rows, bool archive,
                          const QLocale &locale);
