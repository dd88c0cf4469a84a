#include "benchsupport.h"

#include "bank/iban.h"

#include <QDate>
#include <QFile>
#include <QLocale>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    const QString number = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
    WorkloadRow r;
    r.mandat = QStringLiteral("MNDT-") + number;
    r.name = QString::fromUtf8(first[i % 8]) + QLatin1Char(' ') + QString::fromUtf8(last[(i >> 3) % 8]);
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
    csv.reserve(qsizetype(n) * 120);
    for (int i = 0; i < n; ++i) {
        const WorkloadRow w = workloadRow(i);
        csv += w.mandat + QLatin1Char(';') + w.name + QLatin1Char(';') + w.verwendungszweck + QLatin1Char(';')
            + german.toString(w.betrag, 'f', 2) + QLatin1Char(';') + w.blz + QLatin1Char(';') + w.konto
            + QStringLiteral(";DE;\r\n");
    }
    return csv.toUtf8();
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double peakSinceResetMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return peakMegabytes();
}

PaymentList workloadPayments(int n, const QLocale &locale)
{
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
        r.Betrag = locale.toString(w.betrag, 'f', 2) + QStringLiteral(" €");
        r.BLZ = w.blz;
        r.BICFI = w.bic;
        r.Konto = w.konto;
        r.Bankname = QStringLiteral("Bank ") + r.BLZ;
        r.Land = QStringLiteral("DE");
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
    a.Ausfuehrungsdatum = QStringLiteral("2026-03-02");
    a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
    a.LastCode = QStringLiteral("CORE");
    a.LastType = QStringLiteral("FRST");
    a.Archivieren = archive;
    a.Zeilen = rows;
    a.AnzahlDatensaetze = QString::number(rows.size());
    bool ok = false;
    a.Kontrollsumme = locale.toString(double(paymentListCents(rows, &ok, locale)) / 100.0, 'f', 2);
    return a;
}
