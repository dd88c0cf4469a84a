/*
 * Runs the report subcommand of zahlorix-cli as a separate process through runCli, on a TestHome
 * data folder that fill() stocks with the small archive. The tests check the exit code, the output
 * streams and the text that pdfPages extracts from the PDF. Success exits with 0, usage errors
 * with 2 and missing data with 1; none of the failing cases leaves a PDF behind. Each test gets a
 * fresh home and output folder, and the language saved in init is the one the process uses.
 */
#include "reportfixture.h"

#include "base/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace ReportFixture;

// zahlorix-cli report as a user runs it: a real process, without a display, on a data folder
// holding the small archive.
class TestReportCli : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // A separate temporary folder receives the PDFs, apart from the data folder.
    std::unique_ptr<QTemporaryDir> m_out;

    // Puts the "report" subcommand in front of the arguments and runs it against the home's root
    // folder.
    CliRun report(const QStringList &args) const
    {
        return runCli(QStringList {QStringLiteral("report")} + args, m_home->root());
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        fill(m_home->db());
        m_out = std::make_unique<QTemporaryDir>();
        // The program's language, which otherwise follows the system's locale.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
    }

    void cleanup()
    {
        m_out.reset();
        m_home.reset();
    }

    // Each row gives a report name with its options and a phrase that must appear in the rendered
    // PDF.
    void rendersToPdf_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sheet") << QStringList {"rptBegleitzettelSEPA", "--index", "1"}
                               << "Datenträger Begleitschreiben Lastschrift (SEPA)";
        QTest::newRow("payee")
            << QStringList {"rptBuchungsUebersicht", "--iban", "DE23370400441000000000", "--holder", "M1", "--name",
                            "Jürgen Müller"}
            << "Kontoinhaber Jürgen Müller";
        QTest::newRow("client files")
            << QStringList {"rptBuchungsUebersichtAnweisender", "--iban", "DE89370400440532013000", "--holder",
                            "Sportverein Grün-Weiß Köln e.V.",  "--key",  "DE98ZZZ09999999999"}
            << "Gläubiger ID DE98ZZZ09999999999";
        // Without patterns the statistics take every payee and account.
        QTest::newRow("statistics") << QStringList {"rptStatistik",
                                                    "--iban",
                                                    "DE89370400440532013000",
                                                    "--holder",
                                                    "Sportverein Grün-Weiß Köln e.V.",
                                                    "--from",
                                                    "2026-01-01",
                                                    "--to",
                                                    "2026-12-31"}
                                    << "Zeitraum 01.01.2026 - 31.12.2026";
        // Adds --account and --name to the statistics; the expected phrase names account 4712.
        QTest::newRow("statistics of one account") << QStringList {"rptStatistik",
                                                                   "--iban",
                                                                   "DE89370400440532013000",
                                                                   "--holder",
                                                                   "Sportverein Grün-Weiß Köln e.V.",
                                                                   "--account",
                                                                   "4712",
                                                                   "--name",
                                                                   "*"}
                                                   << "Erst-Lastschrift 4712 Spenden";
        QTest::newRow("archived bookings") << QStringList {
            "rptBuchungManuell", "--iban", "DE89370400440532013000", "--holder", "Sportverein Grün-Weiß Köln e.V.",
            "--archive"} << "Manuelle Buchung (Archiv)";
        QTest::newRow("voucher") << QStringList {"rptSepaUe", "--iban", "DE23370400441000000000", "--key", "2"}
                                 << "Auslagen Sommerfest";
    }

    void rendersToPdf()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, shown);
        const QString pdf = m_out->filePath(QStringLiteral("bericht.pdf"));
        // --pdf and its target are appended after the report's own options.
        const CliRun r = report(args + QStringList {QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // On success stdout is exactly the PDF path, a tab, 1 and a newline.
        QCOMPARE(r.out, pdf + QStringLiteral("\t1\n"));
        // The pages are joined and whitespace is simplified, so line breaks in the PDF cannot
        // split an expected phrase.
        const QString text = simplified(pdfPages(pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

    // Each row gives arguments and a fragment that stderr must contain. The PDF target is the
    // relative name x.pdf.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QStringList {} << "report name";
        QTest::newRow("unknown report") << QStringList {"rptGibtEsNicht", "--pdf", "x.pdf"} << "Unknown report";
        QTest::newRow("no pdf") << QStringList {"rptBegleitzettelSEPA", "--index", "1"} << "--pdf";
        QTest::newRow("no index") << QStringList {"rptBegleitzettelSEPA", "--pdf", "x.pdf"} << "--index";
        QTest::newRow("index not a number")
            << QStringList {"rptBegleitzettelSEPA", "--pdf", "x.pdf", "--index", "eins"} << "--index";
        QTest::newRow("client files without key")
            << QStringList {"rptBuchungsUebersichtAnweisender", "--pdf", "x.pdf", "--iban", "DE1", "--holder", "H"}
            << "--key";
        QTest::newRow("voucher without iban") << QStringList {"rptSepaUe", "--pdf", "x.pdf", "--key", "2"} << "--iban";
        // A German date is rejected, and the message names the expected ISO form.
        QTest::newRow("german date") << QStringList {"rptStatistik", "--pdf", "x.pdf",  "--iban",    "DE1",
                                                     "--holder",     "H",     "--from", "01.01.2026"}
                                     << "YYYY-MM-DD";
        QTest::newRow("unknown option")
            << QStringList {"rptBegleitzettelSEPA", "--pdf", "x.pdf", "--index", "1", "--farbig"} << "--farbig";
        // --pdf stands last, so it has no value.
        QTest::newRow("option without value")
            << QStringList {"rptBegleitzettelSEPA", "--index", "1", "--pdf"} << "value";
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliRun r = report(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No x.pdf may appear in the data folder after a usage error.
        QVERIFY(!QFile::exists(m_home->path(QStringLiteral("x.pdf"))));
    }

    // Data that is not there is an error, and no file is left behind.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Index 99 is not in the archive, and the message must name it.
        QTest::newRow("file not archived") << QStringList {"rptBegleitzettelSEPA", "--index", "99"} << "99";
        QTest::newRow("client not there")
            << QStringList {"rptBuchungManuell", "--iban", "DE89370400440532013000", "--holder", "Fremde GmbH"}
            << "Fremde GmbH";
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString pdf = m_out->filePath(QStringLiteral("bericht.pdf"));
        const CliRun r = report(args + QStringList {QStringLiteral("--pdf"), pdf});
        // Missing data exits with 1, distinct from the 2 used for usage errors.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // After the program was switched to English the reports are English too.
    void englishAfterTheLanguageSwitch()
    {
        // "GB" switches the program to English. It is saved before the run because the separate
        // process only sees stored settings.
        Settings::save(QStringLiteral("Language"), QStringLiteral("GB"));
        const QString pdf = m_out->filePath(QStringLiteral("sheet.pdf"));
        const CliRun r = report({QStringLiteral("rptBegleitzettelSEPA"), QStringLiteral("--index"), QStringLiteral("1"),
                                 QStringLiteral("--pdf"), pdf});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString text = simplified(pdfPages(pdf).join(QLatin1Char(' ')));
        QVERIFY2(text.contains(QStringLiteral("Accompanying sheet Direct debit (SEPA)")), qPrintable(text));
        // The debtor's name comes from the archive, and its umlauts must survive into the PDF
        // text.
        QVERIFY(text.contains(QStringLiteral("Debtor: Jürgen Müller")));
    }
};

QTEST_GUILESS_MAIN(TestReportCli)
#include "tst_reportcli.moc"
