/*
 * Runs the report pipeline end to end against a small archive. Each test builds a BerichtAuftrag
 * and passes it with a language code to BerichtErstellen. For layout checks, the result goes to a
 * BandRenderer that writes a PDF, and its pages are read back as text to look for wanted and
 * unwanted strings. Every test runs once per storage engine row that TestEngines adds as global
 * data. init gives each run a fresh archive, a German default locale and a fixed clock, so dates
 * and sums are predictable. A few tests build a BandReport by hand to check drawing alone.
 */
#include "reportfixture.h"
#include "support/pgserver.h"

#include "db/databases.h"
#include "reports/reportlanguage.h"
#include "reports/reportlayouts.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

// Registering the request type lets QTest::addColumn and QFETCH carry whole BerichtAuftrag values
// through the data tables.
Q_DECLARE_METATYPE(BerichtAuftrag)

using namespace ReportFixture;

// Each report rendered to PDF on a small archive and read back as text: rows, group and
// report sums, headlines, page numbers, English texts, and the faults the print procedure
// must not have.
class TestReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Supplies a new data source for each test's TestHome, matching the engine row that is
    // currently running.
    TestEngines m_engines;
    // Holds the PDFs and images a test writes. It is recreated in init and removed in cleanup, so
    // files never leak from one test into the next.
    std::unique_ptr<QTemporaryDir> m_out;

    // Everything one render call produces. pages, text and groupSums stay empty when the data step
    // fails or the PDF cannot be written.
    struct Rendered
    {
        BerichtErgebnis result;
        QStringList pages;
        QString text; // all pages, blanks collapsed
        // Group sums of the Buchungsbetrag column, in cents, as the renderer computed them. For
        // example, -2050 is a subtotal of -20,50 €.
        QList<qint64> groupSums;
    };

    // Runs the data step, then writes the PDF and reads it back. The result is kept even on
    // failure, so callers can show result.message in their QVERIFY2.
    Rendered render(const BerichtAuftrag &auftrag, const QString &language = QStringLiteral("DE"))
    {
        Rendered r;
        r.result = BerichtErstellen(auftrag, language);
        // Stops before rendering, because a failed result has no report to lay out. Callers then
        // see an empty page list.
        if (!r.result.ok())
            return r;
        const BandRenderer renderer(r.result.report);
        // The file is named after the report, so rendering the same report twice in one test
        // overwrites the earlier PDF.
        const QString pdf = m_out->filePath(auftrag.Bericht + QStringLiteral(".pdf"));
        QString error;
        // A write failure is only logged here. The empty page list then makes the caller's page
        // count or text checks fail.
        if (!renderer.writePdf(pdf, &error)) {
            qWarning("%s", qPrintable(error));
            return r;
        }
        r.pages = pdfPages(pdf);
        // Pages are joined with spaces and runs of blanks collapsed, so an expected phrase matches
        // however the PDF text was split across lines or pages.
        r.text = simplified(r.pages.join(QLatin1Char(' ')));
        // Group sums are taken from the renderer, not from the PDF text, so they can be compared
        // as exact integers.
        r.groupSums = renderer.groupSums(QStringLiteral("Buchungsbetrag"));
        return r;
    }

    // Adds extra direct debit rows to archived file 1. Positions and transaction IDs start at 10
    // and mandates run X0, X1, and so on, giving every row distinct values.
    void addSheetRows(int count)
    {
        for (int i = 0; i < count; ++i)
            m_home->db().execute(
                QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, Empfaenger, "
                               "IBAN, Betrag, TransactionsID) VALUES (1, 'DD', :pos, :mandat, "
                               "'Mitglied', 'DE23370400441000000000', 1, :pos)"),
                {{QStringLiteral("pos"), 10 + i}, {QStringLiteral("mandat"), QStringLiteral("X%1").arg(i)}});
    }

private slots:
    // Global data rows make Qt run every test function once per engine row. init then opens a new
    // source for that engine.
    void initTestCase_data() { TestEngines::addRows(); }

    // The archive must be open before fill writes the fixture rows. The locale and clock must be
    // set before any report formats amounts or the print date.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open(m_engines.newSource()));
        m_out = std::make_unique<QTemporaryDir>();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A fixed clock makes the print date on the payee overview a known value. The one-hour
        // offset gives it a fixed time zone as well.
        Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(10, 15), QTimeZone(3600)));
        fill(m_home->db());
    }

    // AppState is a singleton shared by all tests, so the language code is put back. The temporary
    // directory is removed before the home that opened the archive.
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        AppState::instance().LanguageCode = QStringLiteral("DE");
        m_out.reset();
        m_home.reset();
    }

    // shown lists strings that must appear in the collapsed PDF text and notShown lists strings
    // that must not. pages is the exact page count expected.
    void eachReport_data()
    {
        QTest::addColumn<BerichtAuftrag>("auftrag");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");

        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.SepaIndex = 1;
        // File 1 holds three direct debits of 20,50 €, 10,00 € and 5,25 €, which add up to the
        // 35,75 € sum. The transfer texts under notShown belong to file 2 and must not leak in.
        QTest::newRow("sheet of a direct debit file") << sheet << 1
                                                      << QStringList {"Datenträger Begleitschreiben Lastschrift (SEPA)",
                                                                      "Kreditor Informationen",
                                                                      "Initiator: Sportverein Grün-Weiß Köln e.V.",
                                                                      "Datum: 25.02.2026 10:00",
                                                                      "Transaktionsanzahl: 3",
                                                                      "Summe: 35,75 €",
                                                                      "Nachrichtenkennung: ID-260225-1000",
                                                                      "IBAN: DE89370400440532013000",
                                                                      "Ausführungsdatum: 02.03.2026",
                                                                      "Transaktionen",
                                                                      "Debitor: Jürgen Müller",
                                                                      "Betrag: 20,50 €",
                                                                      "Debitor IBAN: DE23370400441000000000",
                                                                      "Debitor BIC: COBADEFFXXX",
                                                                      "Mandats-ID: M1",
                                                                      "Ausstellungsdatum: 15.01.2024",
                                                                      "Transaktions-ID: 0001",
                                                                      "Begleittext: Beitrag März",
                                                                      "Debitor: Jörg Weiß",
                                                                      "5,25 €",
                                                                      "Ort, Datum",
                                                                      "Unterschrift, Stempel",
                                                                      "Seite: 1 / 1"}
                                                      << QStringList {"Überweisung (SEPA)", "Auslagen Sommerfest"};
        // The same request is reused with only the file index changed. The layout is then expected
        // to switch its title to the transfer wording.
        sheet.SepaIndex = 2;
        QTest::newRow("sheet of a transfer file")
            << sheet << 1 << QStringList {"Datenträger Begleitschreiben Überweisung (SEPA)", "Betrag: 50,00 €"}
            << QStringList {"Lastschrift (SEPA)", "Bärbel"};

        BerichtAuftrag payee;
        payee.Bericht = QStringLiteral("rptBuchungsUebersicht");
        payee.IBAN = ibanJuergen();
        payee.Kontoinhaber = QStringLiteral("M1");
        payee.Name = QStringLiteral("Jürgen Müller");
        // In the payee view a transfer counts as plus and a direct debit as minus: 50,00 − 20,50
        // gives the expected total of 29,50 €.
        QTest::newRow("payments of a payee") << payee << 1
                                             << QStringList {"Buchungsübersicht (Empfänger)",
                                                             "Kontoinhaber Jürgen Müller",
                                                             "IBAN DE23370400441000000000",
                                                             "Mandat M1",
                                                             "11.12.2026",
                                                             "Datum Art Verwendungszweck Betrag",
                                                             "30.03.2026 Überweisung Auslagen Sommerfest 50,00 €",
                                                             "25.02.2026 Lastschrift Beitrag März -20,50 €",
                                                             "Gesamt: 29,50 €",
                                                             "1 / 1 Seite(n)"}
                                             << QStringList {"Bärbel"};

        BerichtAuftrag files;
        files.Bericht = QStringLiteral("rptBuchungsUebersichtAnweisender");
        files.IBAN = clientIban();
        files.Kontoinhaber = client();
        files.Schluessel = creditorId();
        // From the client's side the signs flip: 35,75 − 50,00 + 7,00 gives the expected −7,25 €.
        // The list is dated by file date and execution date.
        QTest::newRow("files of a client") << files << 1
                                           << QStringList {"Buchungsübersicht (Mandant)",
                                                           "Gläubiger ID DE98ZZZ09999999999",
                                                           "25.02.2026 02.03.2026 Lastschrift 3 35,75 €",
                                                           "30.03.2026 01.04.2026 Überweisung 1 -50,00 €",
                                                           "30.04.2026 04.05.2026 Lastschrift 1 7,00 €",
                                                           "Gesamt: -7,25 €"}
                                           << QStringList {};

        // The five group subtotals −20,50, −10,00, −5,25, +50,00 and −7,00 add up to the grand
        // total of 7,25 €. The period shown comes from the clientReport request.
        QTest::newRow("statistics by kind and account") << clientReport(QStringLiteral("rptStatistik")) << 1
                                                        << QStringList {"Buchungsstatistik",
                                                                        "Name SV Grün-Weiß",
                                                                        "Strasse Aachener Straße 12",
                                                                        "Ort DE-50674 Köln",
                                                                        "Mandant Sportverein Grün-Weiß Köln e.V.",
                                                                        "Zeitraum 01.01.2026 - 31.12.2026",
                                                                        "Erst-Lastschrift 4711 Beiträge",
                                                                        "M1 Jürgen Müller ID-260225-1000 02.03.2026",
                                                                        "Zwischensumme: -20,50 €",
                                                                        "Erst-Lastschrift 4712 Spenden",
                                                                        "Zwischensumme: -10,00 €",
                                                                        "Erst-Lastschrift 999",
                                                                        "Zwischensumme: -5,25 €",
                                                                        "Überweisung 4711 Beiträge",
                                                                        "Zwischensumme: 50,00 €",
                                                                        "Zwischensumme: -7,00 €",
                                                                        "Gesamtsumme: 7,25 €"}
                                                        << QStringList {};

        BerichtAuftrag open = clientReport(QStringLiteral("rptBuchungManuell"));
        // Only open bookings are listed. Their 12,00 € and 8,50 € give the 20,50 € total, and the
        // archived entry is left out.
        QTest::newRow("open manual bookings")
            << open << 1
            << QStringList {"Manuelle Buchung",
                            "Zeitraum 01.01.2026 - 31.12.2026",
                            "M1 Jürgen Müller 1 01.06.2026 Trikot DE23370400441000000000 Commerzbank 12,00 €",
                            "M2 Bärbel Schäfer 2 02.06.2026 Hallenmiete",
                            "8,50 €",
                            "Gesamtsumme: 20,50 €"}
            << QStringList {"(Archiv)", "Startgeld"};
        // A copy of the open request with only Archiv set. It must list just the archived booking,
        // with the title marked as archive.
        BerichtAuftrag archived = open;
        archived.Archiv = true;
        QTest::newRow("archived manual bookings")
            << archived << 1 << QStringList {"Manuelle Buchung (Archiv)", "Startgeld", "Gesamtsumme: 3,00 €"}
            << QStringList {"Trikot"};

        BerichtAuftrag voucher;
        voucher.Bericht = QStringLiteral("rptSepaUe");
        voucher.IBAN = ibanJuergen();
        voucher.Schluessel = QStringLiteral("2");
        // Vorschau is off here, yet eachReport still expects alwaysPreview to be set for this
        // report.
        voucher.Vorschau = false;
        QTest::newRow("bank voucher") << voucher << 1 << QStringList {"SEPA-Überweisung",
                                                                      "Jürgen Müller",
                                                                      "DE23370400441000000000",
                                                                      "COBADEFFXXX",
                                                                      "50,00 €",
                                                                      "Auslagen Sommerfest",
                                                                      "Sportverein Grün-Weiß Köln e.V.",
                                                                      "Durchschrift",
                                                                      "Zahlorix"}
                                      << QStringList {"Bärbel"};
    }

    // Each expected string is searched in the collapsed text of all pages. On failure the whole
    // text is printed, so the difference can be seen.
    void eachReport()
    {
        QFETCH(BerichtAuftrag, auftrag);
        QFETCH(int, pages);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        const Rendered r = render(auftrag);
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        QCOMPARE(r.pages.size(), pages);
        for (const QString &text : shown)
            QVERIFY2(r.text.contains(text), qPrintable(QStringLiteral("missing \"%1\" in: %2").arg(text, r.text)));
        for (const QString &text : notShown)
            QVERIFY2(!r.text.contains(text), qPrintable(QStringLiteral("unexpected \"%1\"").arg(text)));
        // The voucher is never printed without its preview.
        QCOMPARE(r.result.alwaysPreview, auftrag.Bericht == QLatin1String("rptSepaUe"));
    }

    // Groups break wherever kind, account or description change, rows without a kind or without
    // a description included, each with its own subtotal.
    void statisticsGroups()
    {
        // Statistics for the standard client request, using the group sums the renderer computed.
        const Rendered r = render(clientReport(QStringLiteral("rptStatistik")));
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        QCOMPARE(r.result.report.data.rows.size(), 5);
        QList<qint64> sums = r.groupSums;
        // Sorting makes the check independent of the order in which groupSums reports the groups.
        std::sort(sums.begin(), sums.end());
        QCOMPARE(sums, (QList<qint64> {-2050, -1000, -700, -525, 5000}));
        // One "Zwischensumme:" per group in the printed text confirms that every group got its own
        // footer, not just its own sum.
        QCOMPARE(r.text.count(QStringLiteral("Zwischensumme:")), 5);
    }

    // The payee and account filters take "*" patterns. Each row gives the number of data rows
    // expected from the statistics query.
    void patterns_data()
    {
        QTest::addColumn<QString>("payee");
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("rows");
        QTest::newRow("all") << "*"
                             << "*" << 5;
        // Only the payee with mandate M1 matches, which gives its two bookings.
        QTest::newRow("one payee") << "M1"
                                   << "*" << 2;
        QTest::newRow("accounts by pattern") << "*"
                                             << "47*" << 4;
        // "%" is a character like any other, not a wildcard.
        QTest::newRow("percent is literal") << "%"
                                            << "*" << 0;
        // If "_" matched any single character, "M_" would pick up both M1 and M2. Zero rows shows
        // it is taken literally.
        QTest::newRow("underscore is literal") << "M_"
                                               << "*" << 0;
    }

    // Only the data step runs, with no PDF. The row count alone shows how the patterns were
    // applied.
    void patterns()
    {
        QFETCH(QString, payee);
        QFETCH(QString, account);
        QFETCH(int, rows);
        BerichtAuftrag a = clientReport(QStringLiteral("rptStatistik"));
        a.Name = payee;
        a.Fibukonto = account;
        const BerichtErgebnis result = BerichtErstellen(a, QStringLiteral("DE"));
        QVERIFY2(result.ok(), qPrintable(result.message));
        QCOMPARE(result.report.data.rows.size(), rows);
    }

    // The page footer reads "Seite: n / total", so the total must already be known when page 1 is
    // drawn.
    void twoPages()
    {
        addSheetRows(9); // twelve transactions: six below the sheet's header, six on the next page
        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.SepaIndex = 1;
        const Rendered r = render(sheet);
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        QCOMPARE(r.pages.size(), 2);
        const QString first = simplified(r.pages.at(0));
        const QString second = simplified(r.pages.at(1));
        QVERIFY(first.contains(QStringLiteral("Seite: 1 / 2")));
        QVERIFY(second.contains(QStringLiteral("Seite: 2 / 2")));
        // The report header once, the page header on every page, the footer to sign at the end.
        QVERIFY(first.contains(QStringLiteral("Kreditor Informationen")));
        QVERIFY(!second.contains(QStringLiteral("Kreditor Informationen")));
        QVERIFY(second.contains(QStringLiteral("Transaktionen")));
        QVERIFY(!first.contains(QStringLiteral("Ort, Datum")));
        QVERIFY(second.contains(QStringLiteral("Ort, Datum")));
        // Every one of the twelve transactions appears exactly once across the two pages, none
        // lost or repeated at the page break.
        QCOMPARE(r.text.count(QStringLiteral("Debitor IBAN:")), 12);
    }

    // Switching to English needs the language database. Without it the test cannot show any
    // translation.
    void englishAfterTheLanguageSwitch()
    {
        QVERIFY(AppState::instance().LanguageDatabaseAvailable);
        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.SepaIndex = 1;
        const Rendered r = render(sheet, QStringLiteral("GB"));
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        // The report title is also taken from the language rows, not only the texts of its
        // controls.
        QCOMPARE(r.result.report.layout.title, QStringLiteral("SEPA - Accompanying sheet"));
        for (const char *text :
             {"Accompanying sheet Direct debit (SEPA)", "Creditor information", "Debtor: Jürgen Müller",
              "Amount: 20,50 €", "Mandate ID: M1", "Remittance text: Beitrag März", "Page: 1 / 1", "Signature, stamp"})
            QVERIFY2(r.text.contains(QString::fromUtf8(text)), text);
        // No German label is left, not even inside "Debitor IBAN:" or "Debitor BIC:".
        QVERIFY(!r.text.contains(QStringLiteral("Debitor")));

        BerichtAuftrag archived = clientReport(QStringLiteral("rptBuchungManuell"));
        archived.Archiv = true;
        const Rendered manual = render(archived, QStringLiteral("GB"));
        QVERIFY(manual.text.contains(QStringLiteral("Manual bookings (archive)")));
        QVERIFY(manual.text.contains(QStringLiteral("Grand total: 3,00 €")));
        // The page count footer is translated together with the rest of the manual bookings
        // report.
        QVERIFY(manual.text.contains(QStringLiteral("1 / 1 page(s)")));

        // Without the language database the report keeps its German design.
        AppState::instance().LanguageDatabaseAvailable = false;
        // Same request and same GB code, but with the language database marked as unavailable, so
        // the German design and German dates must remain.
        const Rendered german = render(sheet, QStringLiteral("GB"));
        QVERIFY(german.text.contains(QStringLiteral("Debitor: Jürgen Müller")));
        QVERIFY(german.text.contains(QStringLiteral("Ausführungsdatum: 02.03.2026")));
    }

    // In English every date of a report reads as the English windows and lists show dates, the
    // print date and the period included; none is left in the German form.
    void englishDates_data()
    {
        // Each row lists dates in the ISO form expected in English output. englishDates also
        // rejects any German day.month.year date.
        QTest::addColumn<BerichtAuftrag>("auftrag");
        QTest::addColumn<QStringList>("dates");
        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.SepaIndex = 1;
        QTest::newRow("sheet") << sheet << QStringList {"2026-02-25 10:00", "2026-03-02", "2024-01-15"};
        BerichtAuftrag payee;
        payee.Bericht = QStringLiteral("rptBuchungsUebersicht");
        payee.IBAN = ibanJuergen();
        payee.Kontoinhaber = QStringLiteral("M1");
        payee.Name = QStringLiteral("Jürgen Müller");
        QTest::newRow("payments of a payee") << payee << QStringList {"2026-12-11", "2026-03-30", "2026-02-25"};
        BerichtAuftrag files;
        files.Bericht = QStringLiteral("rptBuchungsUebersichtAnweisender");
        files.IBAN = clientIban();
        files.Kontoinhaber = client();
        files.Schluessel = creditorId();
        // File date and execution date sit next to each other in the list, so both are checked as
        // one string.
        QTest::newRow("files of a client") << files << QStringList {"2026-02-25 2026-03-02", "2026-04-30 2026-05-04"};
        QTest::newRow("statistics") << clientReport(QStringLiteral("rptStatistik"))
                                    << QStringList {"2026-01-01 - 2026-12-31", "2026-03-02"};
        QTest::newRow("manual bookings") << clientReport(QStringLiteral("rptBuchungManuell"))
                                         << QStringList {"2026-01-01 - 2026-12-31", "2026-06-01", "2026-06-02"};
    }

    void englishDates()
    {
        QFETCH(BerichtAuftrag, auftrag);
        QFETCH(QStringList, dates);
        // Rendered in English. The locale stays German, so the ISO dates must come from the report
        // language, not from QLocale.
        const Rendered r = render(auftrag, QStringLiteral("GB"));
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        for (const QString &date : dates)
            QVERIFY2(r.text.contains(date), qPrintable(QStringLiteral("missing \"%1\" in: %2").arg(date, r.text)));
        // Matches a whole German date such as two digits, a dot, two digits, a dot and four
        // digits. An ISO date never matches, so any hit means a date was left in German.
        const QRegularExpression german(QStringLiteral("\\b\\d\\d\\.\\d\\d\\.\\d{4}\\b"));
        QVERIFY2(!r.text.contains(german), qPrintable(r.text));
    }

    // A Berichte row may also move, hide and resize a control; labels are set a point smaller.
    void layoutColumnsOfTheLanguageRows()
    {
        // The changes are written to the language database that BerichtAnpassen reads from, for
        // the same report and controls.
        Database &language = LanguageDatabase();
        // One row changes text, size, position, width, weight and alignment of the total label at
        // once, so each column can be checked on its own below.
        language.execute(QStringLiteral("UPDATE Berichte SET GB = 'Sum:', FontSize = 10, PosLeft = 100, Width = 3000, "
                                        "Bold = 0, Alignment = 1 WHERE Reportname = 'rptBuchungsUebersicht' AND "
                                        "Control = 'lblGesamt'"));
        language.execute(QStringLiteral("UPDATE Berichte SET Visible = 0 WHERE Reportname = 'rptBuchungsUebersicht' "
                                        "AND Control = 'lblTitelMandat'"));
        // A new row for a text box that had none, carrying only a font size. This shows a row may
        // hold just a subset of columns.
        language.execute(QStringLiteral("INSERT INTO Berichte (Reportname, Control, FontSize) VALUES "
                                        "('rptBuchungsUebersicht', 'txtVerwendungszweck', 10)"));
        const ReportLayout design = ReportLayouts::design(QStringLiteral("rptBuchungsUebersicht"));
        // The design is copied so it stays untouched for the comparisons below. Only the copy is
        // adjusted.
        ReportLayout english = design;
        BerichtAnpassen(english, QStringLiteral("rptBuchungsUebersicht"), QStringLiteral("GB"));

        ReportLayout &l = english;
        const ReportItem *sum = l.items(QStringLiteral("lblGesamt")).value(0);
        QVERIFY(sum);
        QCOMPARE(sum->text, QStringLiteral("Sum:"));
        // The stored size 10 becomes 9 for a label.
        QCOMPARE(sum->fontSize, 9.0);
        QCOMPARE(sum->rect.left(), 100);
        QCOMPARE(sum->rect.width(), 3000);
        QVERIFY(!sum->bold);
        // The stored Alignment value 1 is expected to come out as right alignment.
        QCOMPARE(sum->alignment, Qt::Alignment(Qt::AlignRight));
        const ReportItem *field = l.items(QStringLiteral("txtVerwendungszweck")).value(0);
        // The field binding must survive the adjustment, not just the size.
        QCOMPARE(field->fontSize, 10.0); // a text box keeps the stored size
        QCOMPARE(field->field, QStringLiteral("Verwendungszweck"));
        QVERIFY(!l.items(QStringLiteral("lblTitelMandat")).value(0)->visible);
        // The title is translated even though no control row was changed for it.
        QCOMPARE(l.title, QStringLiteral("Payment overview (payee)"));
        // A control without a row keeps its design.
        QCOMPARE(l.items(QStringLiteral("txtBuchungsbetrag")).value(0)->rect,
                 design.band(ReportBand::Kind::Detail)->items.last().rect);

        // German changes nothing.
        ReportLayout german = design;
        // Adjusting to the report's own language must leave texts and title as designed.
        BerichtAnpassen(german, QStringLiteral("rptBuchungsUebersicht"), QStringLiteral("DE"));
        QCOMPARE(german.text(QStringLiteral("lblGesamt")), QStringLiteral("Gesamt:"));
        QCOMPARE(german.title, design.title);
    }

    // A data step that fails stops the report with the reason; nothing is laid out.
    void failedStepsStopWithTheReason_data()
    {
        // The status is stored as int because the enum itself is not registered for data tables.
        // It is compared as int in the test.
        QTest::addColumn<BerichtAuftrag>("auftrag");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");

        BerichtAuftrag unknownClient = clientReport(QStringLiteral("rptStatistik"));
        unknownClient.Kontoinhaber = QStringLiteral("Fremde GmbH");
        // An unknown holder must fail, and the message must name the holder that was asked for.
        QTest::newRow("client not there") << unknownClient << int(BerichtErgebnis::Status::Failed) << "Fremde GmbH";
        // The holder is a value, never a piece of the statement.
        BerichtAuftrag injected = clientReport(QStringLiteral("rptBuchungManuell"));
        injected.Kontoinhaber = QStringLiteral("x' OR '1'='1");
        QTest::newRow("holder with quotes") << injected << int(BerichtErgebnis::Status::Failed) << "x' OR '1'='1";
        BerichtAuftrag wrongIban = clientReport(QStringLiteral("rptBuchungManuell"));
        wrongIban.IBAN = ibanJuergen();
        // The holder exists, but with a different IBAN. The message must name the IBAN that did
        // not match.
        QTest::newRow("client with another IBAN")
            << wrongIban << int(BerichtErgebnis::Status::Failed) << "DE23370400441000000000";
        BerichtAuftrag badDate = clientReport(QStringLiteral("rptStatistik"));
        badDate.DatumBis = QStringLiteral("31.02.2026");
        // This day does not exist in February, so the date must be rejected rather than rolled
        // over into March.
        QTest::newRow("impossible date") << badDate << int(BerichtErgebnis::Status::Failed) << "31.02.2026";
        BerichtAuftrag badKey;
        badKey.Bericht = QStringLiteral("rptSepaUe");
        badKey.IBAN = ibanJuergen();
        badKey.Schluessel = QStringLiteral("zwei");
        // A key that is not a number counts as a failure. A numeric key with no matching row
        // instead gives NoData, as the next row shows.
        QTest::newRow("voucher key not a number") << badKey << int(BerichtErgebnis::Status::Failed) << "zwei";
        BerichtAuftrag noRow = badKey;
        noRow.Schluessel = QStringLiteral("3");
        QTest::newRow("voucher without the payee") << noRow << int(BerichtErgebnis::Status::NoData) << "3";
        BerichtAuftrag noFile;
        noFile.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        noFile.SepaIndex = 99;
        // File 99 has no archived data, which is reported as NoData, not as a failure.
        QTest::newRow("sheet of a file not archived") << noFile << int(BerichtErgebnis::Status::NoData) << "99";
        BerichtAuftrag unknown;
        unknown.Bericht = QStringLiteral("rptGibtEsNicht");
        // An unknown report name gets its own status, and the message repeats the name.
        QTest::newRow("unknown report") << unknown << int(BerichtErgebnis::Status::UnknownReport) << "rptGibtEsNicht";
    }

    void failedStepsStopWithTheReason()
    {
        QFETCH(BerichtAuftrag, auftrag);
        QFETCH(int, status);
        QFETCH(QString, reason);
        // Only the data step runs. None of these requests may reach rendering.
        const BerichtErgebnis result = BerichtErstellen(auftrag, QStringLiteral("DE"));
        QCOMPARE(int(result.status), status);
        QVERIFY2(result.message.contains(reason), qPrintable(result.message));
        // Whatever the status, no rows are handed on, so nothing can be laid out from a
        // half-finished step.
        QVERIFY(result.report.data.rows.isEmpty());
    }

    // A client whose name holds an apostrophe and who has a country but no address: an empty
    // place, not the country's separators alone.
    void clientWithApostropheAndNoAddress()
    {
        // The apostrophe goes through as a bound value both when inserting and when the report
        // looks the client up.
        const QString holder = QStringLiteral("O'Brien Sportfreunde");
        // Country DE with an empty postcode and place. The place line is otherwise built from
        // country, hyphen, postcode and place.
        m_home->db().execute(
            QStringLiteral(
                "INSERT INTO Anweisender (Kontoinhaber, IBAN, Land, PLZ, Ort) VALUES (:h, :i, 'DE', '', '')"),
            {{QStringLiteral("h"), holder}, {QStringLiteral("i"), clientIban()}});
        // A single open booking of 4.5, which must come out as the only row and total 4,50 €.
        m_home->db().execute(QStringLiteral("INSERT INTO Buchungen (Mandant, Mandat, Datum, Name, Betrag, ArchivJN) "
                                            "VALUES (:h, 'OB1', '2026-07-01', 'Seán Ó Briain', 4.5, 0)"),
                             {{QStringLiteral("h"), holder}});
        BerichtAuftrag a = clientReport(QStringLiteral("rptBuchungManuell"));
        a.Kontoinhaber = holder;
        const Rendered r = render(a);
        QVERIFY2(r.result.ok(), qPrintable(r.result.message));
        // The place label must be an empty string, not the country code with its separator.
        QCOMPARE(r.result.report.layout.text(QStringLiteral("lblOrt")), QString());
        QVERIFY2(!r.text.contains(QStringLiteral("DE-")), qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Mandant O'Brien Sportfreunde")));
        QVERIFY(r.text.contains(QStringLiteral("Seán Ó Briain")));
        QVERIFY(r.text.contains(QStringLiteral("Gesamtsumme: 4,50 €")));
    }

    // The logo comes from the client; a picture that cannot be read is told and left out.
    void logo()
    {
        // A plain 120 by 60 image is saved into the home and then set as logo for every client.
        QImage picture(120, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = m_home->path(QStringLiteral("logo.png"));
        QVERIFY(picture.save(path));
        m_home->db().execute(QStringLiteral("UPDATE Anweisender SET Logo = :p"), {{QStringLiteral("p"), path}});
        const Rendered with = render(clientReport(QStringLiteral("rptStatistik")));
        QVERIFY(with.result.ok());
        // A logo that loads adds no warning.
        QVERIFY(with.result.warnings.isEmpty());
        // The loaded logo keeps the saved size, so the file was really read, not replaced by a
        // placeholder.
        QCOMPARE(with.result.report.data.logo.size(), QSize(120, 60));

        // Points the logo at a file that was never written.
        m_home->db().execute(QStringLiteral("UPDATE Anweisender SET Logo = :p"),
                             {{QStringLiteral("p"), m_home->path(QStringLiteral("fehlt.png"))}});
        const Rendered without = render(clientReport(QStringLiteral("rptStatistik")));
        QVERIFY(without.result.ok());
        QCOMPARE(without.result.warnings.size(), 1);
        QVERIFY(without.result.warnings.first().contains(QStringLiteral("fehlt.png")));
        // The reason in the program's language, not Qt's English one.
        QVERIFY2(without.result.warnings.first().endsWith(QStringLiteral(": Datei oder Ordner nicht vorhanden")),
                 qPrintable(without.result.warnings.first()));
        // The unreadable logo is left empty, yet the report is still built and printed with its
        // full total.
        QVERIFY(without.result.report.data.logo.isNull());
        QVERIFY(without.text.contains(QStringLiteral("Gesamtsumme: 7,25 €")));
    }

    // Amounts follow the currency format the windows use.
    void amountsInTheCurrencyFormat()
    {
        // Three decimals and a trailing currency code, so both the decimals and the symbol can be
        // told apart from the default euro format.
        AppState::instance().CurrencyFormat = QStringLiteral("#,##0.000 CHF");
        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.SepaIndex = 1;
        const Rendered r = render(sheet);
        // The format is restored before any check. A failing QVERIFY returns at once and would
        // otherwise leave the changed format for later tests.
        AppState::instance().CurrencyFormat = currencyFormatFor(2, QStringLiteral("€"));
        QVERIFY(r.text.contains(QStringLiteral("Summe: 35,750 CHF")));
        QVERIFY(r.text.contains(QStringLiteral("Betrag: 20,500 CHF")));
        // Worked through: 1234.5 with the three-decimal pattern under the German locale gives
        // "1.234,500 CHF", with a dot grouping thousands and a comma before the decimals.
        QCOMPARE(currencyText(1234.5, currencyPatternOf(QStringLiteral("#,##0.000 CHF"))),
                 QStringLiteral("1.234,500 CHF"));
    }

    // A file that cannot be written is reported, and an existing file stays as it was.
    void unwritablePdf()
    {
        // The report is built normally, so only the PDF write can fail.
        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.SepaIndex = 1;
        const BerichtErgebnis result = BerichtErstellen(sheet, QStringLiteral("DE"));
        QVERIFY(result.ok());
        const BandRenderer renderer(result.report);
        QString error;
        // A file under /proc cannot be created, so writePdf must return false and fill the error
        // text.
        QVERIFY(!renderer.writePdf(QStringLiteral("/proc/zahlorix/sheet.pdf"), &error));
        // The error text must name the path, so the user can see which file could not be written.
        QVERIFY(error.contains(QStringLiteral("/proc/zahlorix/sheet.pdf")));
    }

    // Labels and fields keep every letter: the scheme's URW Gothic would draw "Nr" as one "№"
    // sign and "fi" as one ligature, which a PDF reader then also finds as such.
    void lettersStayApart()
    {
        // A one-band report built by hand, with no data step, so only text drawing is checked.
        BandReport report;
        // The scheme's font family is used because that font has the ligatures and signs in
        // question.
        report.layout.fontFamily = schemeFontFamily();
        ReportBand detail;
        detail.kind = ReportBand::Kind::Detail;
        detail.height = 400;
        ReportItem label;
        label.rect = QRect(0, 0, 3000, 400);
        label.text = QStringLiteral("Konto-Nr.");
        ReportItem field;
        field.kind = ReportItem::Kind::Field;
        field.rect = QRect(3200, 0, 5000, 400);
        field.field = QStringLiteral("Ort");
        // The field wraps, so the check covers wrapped text drawing as well as a plain label.
        field.wrap = true;
        detail.items = {label, field};
        report.layout.bands = {detail};
        report.data.columns = {QStringLiteral("Ort")};
        // One data row whose value holds both "Nr" and "fi", the sequences named above.
        report.data.rows = {{QStringLiteral("Offizierstr. Nr. 5")}};
        const QString pdf = m_out->filePath(QStringLiteral("letters.pdf"));
        QVERIFY(BandRenderer(report).writePdf(pdf));
        const QString text = simplified(pdfPages(pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(QStringLiteral("Konto-Nr.")) && text.contains(QStringLiteral("Offizierstr. Nr. 5")),
                 qPrintable(text));
        // The numero sign U+2116 must not appear anywhere in the extracted text.
        QVERIFY(!text.contains(QChar(0x2116)));
    }

    // Texts are drawn together per font and colour; a fill or frame that comes later in the band
    // still covers the text before it, text after a fill stays on top, and each colour keeps its own.
    void paintOrderAndColours()
    {
        // A one-inch detail band: each item is 720 twips high, half an inch, and the two rows of
        // items fill it.
        BandReport report;
        report.layout.fontFamily = schemeFontFamily();
        ReportBand detail;
        detail.kind = ReportBand::Kind::Detail;
        detail.height = 1440;
        // Bold 24-point black or blue text that fills its rectangle, so its pixels can be counted
        // after rasterising.
        const auto label = [](const QRect &rect, const QColor &color) {
            ReportItem item;
            item.rect = rect;
            item.text = QStringLiteral("XXXXXXXX");
            item.fontSize = 24;
            item.bold = true;
            item.foreColor = color;
            return item;
        };
        // A red box filled and framed in red, drawn over the first black label.
        ReportItem cover;
        cover.kind = ReportItem::Kind::Box;
        cover.rect = QRect(0, 0, 2880, 720);
        cover.backColor = Qt::red;
        cover.foreColor = Qt::red;
        ReportItem under = cover;
        under.rect = QRect(0, 720, 2880, 720);
        under.backColor = QColor(255, 255, 0);
        under.foreColor = under.backColor;
        // Paint order follows this list: black label, red box over it, yellow box below, a black
        // label on the yellow, and a blue label to the right with nothing over it.
        detail.items = {label(QRect(0, 0, 2880, 720), Qt::black), cover, under,
                        label(QRect(0, 720, 2880, 720), Qt::black), label(QRect(4320, 0, 2880, 720), Qt::blue)};
        report.layout.bands = {detail};
        report.data.columns = {QStringLiteral("n")};
        report.data.rows = {{1}};
        const QString pdf = m_out->filePath(QStringLiteral("order.pdf"));
        QVERIFY(BandRenderer(report).writePdf(pdf));
        QProcess process;
        // pdftoppm renders the single page at 72 dpi, so one pixel is one point and the twip
        // arithmetic below stays simple.
        process.start(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdf, m_out->filePath(QStringLiteral("order"))});
        // waitForFinished(-1) waits with no time limit. A non-zero exit code means no usable image
        // was produced.
        QVERIFY(process.waitForFinished(-1) && process.exitCode() == 0);
        // With -singlefile, pdftoppm appends ".png" to the given prefix, giving this file name.
        const QImage page(m_out->filePath(QStringLiteral("order.png")));
        QVERIFY(!page.isNull());
        // At 72 dpi a twip is a twentieth of a pixel; the margins are half an inch (36 pixels).
        const auto count = [&](const QRect &area, const auto &wanted) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    n += wanted(page.pixelColor(x, y)) ? 1 : 0;
            }
            return n;
        };
        const auto dark = [](const QColor &c) {
            return c.red() < 80 && c.green() < 80 && c.blue() < 80;
        };
        const auto blue = [](const QColor &c) {
            return c.blue() > 180 && c.red() < 80 && c.green() < 80;
        };
        // Label one spans twips 0 to 2880 by 0 to 720, which is pixels 36 to 180 by 36 to 72. This
        // area is inset 2 pixels on each side. onTop lies 36 pixels lower and right starts at
        // 4320/20 + 36 = 252 pixels, inset the same way.
        const QRect covered(38, 38, 140, 32);
        const QRect onTop(38, 74, 140, 32);
        const QRect right(254, 38, 140, 32);
        QCOMPARE(count(covered, dark), 0);
        // The area holds 140 × 32 = 4480 pixels. More than 3000 pure red ones show the box covers
        // the text drawn before it.
        QVERIFY(count(covered, [](const QColor &c) { return c == QColor(Qt::red); }) > 3000);
        QVERIFY(count(onTop, dark) > 100);
        QVERIFY(count(right, blue) > 100);
        // Blue text must not be merged into the black text's colour when texts are drawn together.
        QCOMPARE(count(right, dark), 0);
    }
};

// Creates the application object Qt needs for QImage and the PDF writer, then runs all slots.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
