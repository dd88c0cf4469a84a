/*
 * Header-only fixture shared by the report tests. fill writes a small archive into a Database, and
 * the accessors return the same client, IBAN and creditor values it writes, so tests can compare
 * against them. clientReport builds the arguments for a report over 2026. pdfPages and simplified
 * turn a rendered PDF into text that tests can search without knowing column widths.
 */
#pragma once

#include "support/testsupport.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "reports/bandrenderer.h"
#include "reports/reportjob.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

// A small archive for the report tests: one client with its address, three files (a first
// direct debit over three payees, a transfer, a direct debit of an unknown sequence type),
// the payees in the address book with their accounting accounts, and open and archived manual
// bookings.
namespace ReportFixture {

inline QString client()
{
    // Also the Kontoinhaber that links Anweisender, SEPAKoepfe and Buchungen (as Mandant) in fill.
    return QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
}
inline QString clientIban()
{
    return QStringLiteral("DE89370400440532013000");
}
inline QString creditorId()
{
    return QStringLiteral("DE98ZZZ09999999999");
}
inline QString ibanJuergen()
{
    // The IBAN that fill gives mandate M1 in the address book, the file details and the manual
    // bookings.
    return QStringLiteral("DE23370400441000000000");
}

inline void fill(Database &db)
{
    // Shorthand for statements that bind no parameters.
    const auto sql = [&](const char *statement) {
        db.execute(QString::fromUtf8(statement));
    };
    // The :client, :iban and :id placeholders are bound from the map by name.
    db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, IBAN, BICFI, SEPAID, Land, Name, Strasse, PLZ, "
                              "Ort, Logo) VALUES (:client, :iban, 'COBADEFFXXX', :id, 'DE', 'SV Grün-Weiß', "
                              "'Aachener Straße 12', '50674', 'Köln', '')"),
               {{QStringLiteral("client"), client()},
                {QStringLiteral("iban"), clientIban()},
                {QStringLiteral("id"), creditorId()}});
    // Only 4711 and 4712 exist, so payee M3's account 999 has no entry here.
    sql("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('4711', 'Beiträge'), ('4712', 'Spenden')");
    // Jörg's account 999 has no description: its group has an empty one.
    sql("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Fibukonto) VALUES "
        "('M1', 'Jürgen Müller', 'DE23370400441000000000', '4711'), "
        "('M2', 'Bärbel Schäfer', 'DE02500105171000000001', '4712'), "
        "('M3', 'Jörg Weiß', 'DE27100700001000000002', '999')");
    // Control sums match the detail rows: file 1 is 20.5 + 10 + 5.25 = 35.75 over 3 records, file
    // 2 is 50 over 1, and file 3 is 7 over 1. LastType is FRST, empty for the transfer, and XXXX.
    db.execute(
        QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, Kontrollsumme, AnzahlDatensaetze, "
                       "Kontoinhaber, IBAN, BICFI, SEPAID, LastType, DatumAnlage, NachrichtenID) VALUES "
                       "(1, 'DD', '2026-03-02', 35.75, 3, :client, :iban, 'COBADEFFXXX', :id, 'FRST', "
                       "'2026-02-25 10:00:00', 'ID-260225-1000'), "
                       "(2, 'TRF', '2026-04-01', 50, 1, :client, :iban, 'COBADEFFXXX', :id, '', "
                       "'2026-03-30 09:00:00', 'ID-260330-0900'), "
                       "(3, 'DD', '2026-05-04', 7, 1, :client, :iban, 'COBADEFFXXX', :id, 'XXXX', "
                       "'2026-04-30 09:00:00', 'ID-260430-0900')"),
        {{QStringLiteral("client"), client()},
         {QStringLiteral("iban"), clientIban()},
         {QStringLiteral("id"), creditorId()}});
    // pos and TransactionsID restart at 1 in each file.
    sql("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, AusstellungsDatum, Empfaenger, IBAN, BICFI, "
        "Bankname, Betrag, Verwendungszweck, DatumAnlage, TransactionsID) VALUES "
        "(1, 'DD', 1, 'M1', '2024-01-15', 'Jürgen Müller', 'DE23370400441000000000', 'COBADEFFXXX', 'Commerzbank', "
        "20.5, 'Beitrag März', '2026-02-25 10:00:00', '0001'), "
        "(1, 'DD', 2, 'M2', '2024-02-01', 'Bärbel Schäfer', 'DE02500105171000000001', 'INGDDEFFXXX', 'ING', 10, "
        "'Beitrag März', '2026-02-25 10:00:00', '0002'), "
        "(1, 'DD', 3, 'M3', '2024-03-01', 'Jörg Weiß', 'DE27100700001000000002', 'DEUTDEBBXXX', 'Deutsche Bank', "
        "5.25, 'Beitrag März', '2026-02-25 10:00:00', '0003'), "
        "(2, 'TRF', 1, 'M1', '2024-01-15', 'Jürgen Müller', 'DE23370400441000000000', 'COBADEFFXXX', "
        "'Commerzbank', 50, 'Auslagen Sommerfest', '2026-03-30 09:00:00', '0001'), "
        "(3, 'DD', 1, 'M2', '2024-02-01', 'Bärbel Schäfer', 'DE02500105171000000001', 'INGDDEFFXXX', 'ING', 7, "
        "'Nachzahlung', '2026-04-30 09:00:00', '0001')");
    // ArchivJN 0 marks the open bookings (12 + 8.5 = 20.5 in June) and -1 the archived one from
    // May.
    db.execute(QStringLiteral("INSERT INTO Buchungen (Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, "
                              "Bankname, IBAN, BICFI, ArchivJN) VALUES "
                              "(:client, 'M1', '2026-06-01', 'Jürgen Müller', 'Trikot', 12, 'Commerzbank', "
                              "'DE23370400441000000000', 'COBADEFFXXX', 0), "
                              "(:client, 'M2', '2026-06-02', 'Bärbel Schäfer', 'Hallenmiete', 8.5, 'ING', "
                              "'DE02500105171000000001', 'INGDDEFFXXX', 0), "
                              "(:client, 'M3', '2026-05-02', 'Jörg Weiß', 'Startgeld', 3, 'Deutsche Bank', "
                              "'DE27100700001000000002', 'DEUTDEBBXXX', -1)"),
               {{QStringLiteral("client"), client()}});
}

// The client's own arguments for the statistics and the manual bookings, the whole year 2026.
inline BerichtAuftrag clientReport(const QString &name)
{
    BerichtAuftrag a;
    a.Bericht = name;
    a.IBAN = clientIban();
    a.Kontoinhaber = client();
    // Day.month.year dates spanning all of 2026, which covers every date fill writes.
    a.DatumVon = QStringLiteral("01.01.2026");
    a.DatumBis = QStringLiteral("31.12.2026");
    a.Name = QStringLiteral("*");
    a.Fibukonto = QStringLiteral("*");
    return a;
}

// The text of each page of a PDF file as pdftotext reads it, in reading order.
inline QStringList pdfPages(const QString &pdf)
{
    QProcess process;
    // -layout keeps the columns side by side, and "-" sends the text to stdout.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // An empty list means pdftotext did not finish or reported an error.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    // Pages are split at form feeds. The text after the last one is blank and is removed: "A\fB\f"
    // gives ["A", "B", ""] and then ["A", "B"].
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Blanks collapsed, so that a test need not know the columns' widths.
inline QString simplified(const QString &text)
{
    // Trims the ends and turns each run of whitespace into one space: "a   b\n c" becomes "a b c".
    return text.simplified();
}

} // namespace ReportFixture
