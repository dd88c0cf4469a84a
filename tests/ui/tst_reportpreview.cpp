/*
 * Runs ReportPreview and the functions BerichtDrucken, BerichtErstellen and BerichtAusgeben
 * against a test home filled by ReportFixture. For every test, init builds a fresh home, an output
 * directory and a shown QMdiArea registered with ChildWindows; cleanup takes this down again in
 * reverse order. The tests read results back from the written PDFs and from the messages recorded
 * by ScriptedDialogService.
 */
#include "reports/reportfixture.h"
#include "uitest.h"

#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/reportpreview.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <memory>

using namespace ReportFixture;
using Kind = ScriptedDialogService::Kind;

// The print procedure as the windows call it: the preview in the main window's client area,
// saving as PDF from it, printing at once, and what the user is told when a step fails.
class TestReportPreview : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // A temporary directory that receives the PDFs written by the tests.
    std::unique_ptr<QTemporaryDir> m_out;
    // The client area into which BerichtDrucken opens previews as subwindows.
    std::unique_ptr<QMdiArea> m_area;

    // Builds a job for the SEPA accompanying sheet of archive file 1; passing false asks for
    // printing without a preview.
    static BerichtAuftrag sheet(bool preview = true)
    {
        BerichtAuftrag a;
        a.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        a.SepaIndex = 1;
        a.Vorschau = preview;
        a.Archiv = true;
        return a;
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        fill(m_home->db());
        m_out = std::make_unique<QTemporaryDir>();
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1300, 740);
        m_area->show();
        // Without a registered area the preview would not be placed in a QMdiSubWindow, and the
        // size checks below depend on that.
        ChildWindows::setArea(m_area.get());
    }

    void cleanup()
    {
        // The area is unregistered before it is destroyed, so ChildWindows never holds a pointer
        // to a deleted area.
        ChildWindows::setArea(nullptr);
        m_area.reset();
        // The preview test switches to GB, so DE is restored here in case that test fails before
        // switching back.
        AppState::instance().LanguageCode = QStringLiteral("DE");
        m_out.reset();
        m_home.reset();
    }

    void previewInTheClientArea()
    {
        ScriptedDialogService dialogs;
        ReportPreview *preview = BerichtDrucken(sheet());
        QVERIFY(preview);
        QVERIFY(dialogs.entries().isEmpty());
        QVERIFY(!preview->isModal());
        QCOMPARE(preview->windowTitle(), QStringLiteral("SEPA - Begleitzettel"));
        QCOMPARE(preview->pageCount(), 1);
        auto *sub = qobject_cast<QMdiSubWindow *>(preview->parentWidget());
        QVERIFY(sub);
        // The subwindow is 13000 twips wide and as tall as the viewport less 400 twips.
        QCOMPARE(sub->width(), Style::twipsToPixels(13000));
        QCOMPARE(sub->height(), m_area->viewport()->height() - Style::twipsToPixels(400));
        saveScreenshot(m_area.get(), QStringLiteral("reportpreview"));

        // "Als PDF speichern" writes the report where the user says.
        const QString pdf = m_out->filePath(QStringLiteral("begleitzettel.pdf"));
        dialogs.answerFile(pdf);
        preview->saveAsPdfAction()->trigger();
        QCOMPARE(dialogs.count(Kind::SaveFile), 1);
        QVERIFY(simplified(pdfPages(pdf).join(QLatin1Char(' '))).contains(QStringLiteral("Debitor: Jürgen Müller")));

        // Switched to English, the preview is laid out again when it comes to the front.
        AppState::instance().LanguageCode = QStringLiteral("GB");
        // Clearing the active subwindow first makes the reactivation a real change, which lays out
        // the preview again in the new language.
        m_area->setActiveSubWindow(nullptr);
        m_area->setActiveSubWindow(sub);
        QCOMPARE(preview->windowTitle(), QStringLiteral("SEPA - Accompanying sheet"));
        QCOMPARE(preview->saveAsPdfAction()->text(), QStringLiteral("Save as PDF"));
        QVERIFY(
            preview->report().layout.text(QStringLiteral("lblUeberschrift")).contains(QStringLiteral("Direct debit")));
        AppState::instance().LanguageCode = QStringLiteral("DE");
        m_area->setActiveSubWindow(nullptr);
        m_area->setActiveSubWindow(sub);
        QCOMPARE(preview->windowTitle(), QStringLiteral("SEPA - Begleitzettel"));
        sub->close();
    }

    // A failed step says why and shows nothing; a missing picture is told and the report shown.
    void failuresAreTold()
    {
        ScriptedDialogService dialogs;
        BerichtAuftrag unknownClient = clientReport(QStringLiteral("rptStatistik"));
        unknownClient.Kontoinhaber = QStringLiteral("Fremde GmbH");
        // An unknown account holder yields a null result, one warning with the application title
        // and no subwindow.
        QVERIFY(!BerichtDrucken(unknownClient));
        QCOMPARE(dialogs.count(Kind::Message), 1);
        const auto message = dialogs.entries(Kind::Message).first();
        QVERIFY(message.text.startsWith(QStringLiteral("Es ist ein Fehler beim drucken entstanden!\n")));
        QVERIFY(message.text.contains(QStringLiteral("Fremde GmbH")));
        QCOMPARE(message.icon, DialogService::Icon::Warning);
        QCOMPARE(message.title, QStringLiteral("Korvelt"));
        QVERIFY(m_area->subWindowList().isEmpty());

        dialogs.clear();
        // Points every logo at a file that does not exist; the report must still be shown, with
        // one message naming the path.
        m_home->db().execute(QStringLiteral("UPDATE Anweisender SET Logo = '/nirgends/logo.png'"));
        ReportPreview *preview = BerichtDrucken(clientReport(QStringLiteral("rptStatistik")));
        QVERIFY(preview);
        QCOMPARE(dialogs.count(Kind::Message), 1);
        QVERIFY(dialogs.texts(Kind::Message).first().contains(QStringLiteral("/nirgends/logo.png")));
        preview->close();

        // An unknown report name does nothing.
        dialogs.clear();
        BerichtAuftrag unknown;
        unknown.Bericht = QStringLiteral("rptGibtEsNicht");
        // An unknown report name returns null and shows no dialog at all.
        QVERIFY(!BerichtDrucken(unknown));
        QVERIFY(dialogs.entries().isEmpty());
    }

    // Printing at once: every page on the printer; without a printer the user is told.
    void printing()
    {
        ScriptedDialogService dialogs;
        // Builds the report without showing it; a PDF printer then lets the page footer be
        // checked.
        const BerichtErgebnis result = BerichtErstellen(sheet(false), QStringLiteral("DE"));
        QVERIFY(result.ok());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_out->filePath(QStringLiteral("gedruckt.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(BerichtAusgeben(result.report, printer));
        QVERIFY(simplified(pdfPages(pdf).join(QLatin1Char(' '))).contains(QStringLiteral("Seite: 1 / 1")));

        // The test is skipped on machines with a default printer, because printing without a
        // preview would send paper out.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a printer: printing without a preview would put paper out");
        // Without a printer, printing without a preview returns null and reports a critical
        // message.
        QVERIFY(!BerichtDrucken(sheet(false)));
        QCOMPARE(dialogs.texts(Kind::Message),
                 QStringList {"Drucken fehlgeschlagen!\nBitte kontrollieren Sie die Verbindung zu Ihrem Drucker!"});
        QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Critical);

        // The bank voucher is previewed even when printing was asked for.
        dialogs.clear();
        BerichtAuftrag voucher;
        voucher.Bericht = QStringLiteral("rptSepaUe");
        voucher.IBAN = ibanJuergen();
        voucher.Schluessel = QStringLiteral("2");
        voucher.Vorschau = false;
        // rptSepaUe returns a preview and shows no message, even though Vorschau is false.
        ReportPreview *preview = BerichtDrucken(voucher);
        QVERIFY(preview);
        QVERIFY(dialogs.entries().isEmpty());
        preview->close();
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
