#pragma once

#include "sepa/paymentrow.h"
#include "sepa/sepawriter.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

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
