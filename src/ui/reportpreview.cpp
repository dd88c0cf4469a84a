/*
 * Prints reports through Qt's print preview dialog. BerichtDrucken builds the report in the
 * current language, then either opens a ReportPreview or prints straight to the default printer
 * through BerichtAusgeben. A ReportPreview owns the printer, the built result and a BandRenderer
 * made from that result, and Qt's paintRequested signal drives paintPages, which renders through
 * that renderer. Each time the preview is activated it is placed again; if the program language
 * differs from the one it was built in, it is rebuilt with BerichtErstellen and its toolbar texts
 * are translated again. When destroyed, it brings back the child window that opened it.
 */
#include "ui/reportpreview.h"

#include "base/appstate.h"
#include "base/settings.h"
#include "reports/bandrenderer.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// The entries of Qt's preview toolbar by their source texts.
const char *const kPreviewActions[] = {"Next page",
                                       "Previous page",
                                       "First page",
                                       "Last page",
                                       "Fit width",
                                       "Fit page",
                                       "Zoom in",
                                       "Zoom out",
                                       "Portrait",
                                       "Landscape",
                                       "Show single page",
                                       "Show facing pages",
                                       "Show overview of all pages",
                                       "Print",
                                       "Page setup"};
// Name of the dynamic property on each preview toolbar action that holds its untranslated source
// text; relayout reads it back.
const char *const kSourceText = "zxSourceText";

// The reason goes on its own line; with an empty reason only the fixed sentence is shown.
QString failureText(const QString &reason)
{
    QString text = QStringLiteral("Es ist ein Fehler beim drucken entstanden!");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

void preparePrinter(QPrinter &printer, const ReportLayout &layout)
{
    // Full-page mode puts the painter's origin at the paper corner instead of the printable area.
    // This is also called again after a relayout, so a language switch renames the document too.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(layout));
    printer.setDocName(layout.title);
    printer.setCreator(AppState::productName());
}

} // namespace

std::unique_ptr<QPrinter> ReportPreview::printerFor(const ReportLayout &layout)
{
    // HighResolution makes the printer use its device resolution rather than the screen's.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    preparePrinter(*printer, layout);
    return printer;
}

// The base class is constructed first, so printer.get() is taken before the pointer moves into
// m_printer; the dialog works on that raw printer while m_printer owns it.
ReportPreview::ReportPreview(const BerichtAuftrag &auftrag, BerichtErgebnis result, std::unique_ptr<QPrinter> printer,
                             QWidget *parent)
    : QPrintPreviewDialog(printer.get(), parent)
    , m_auftrag(auftrag)
    , m_result(std::move(result))
    , m_language(AppState::instance().LanguageCode)
    , m_printer(std::move(printer))
    , m_opener(parent)
{
    setObjectName(m_result.report.layout.name);
    // With delete-on-close and no modality, the pointer returned by BerichtDrucken becomes invalid
    // once the user closes the preview.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowModality(Qt::NonModal);
    setWindowTitle(m_result.report.layout.title);
    // The renderer is built from m_result.report, which is why relayout always replaces the two
    // together.
    m_renderer = std::make_unique<BandRenderer>(m_result.report);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paintPages);

    m_saveAsPdf = new QAction(isGerman() ? QStringLiteral("Als PDF speichern") : QStringLiteral("Save as PDF"), this);
    m_saveAsPdf->setObjectName(QStringLiteral("actPDF"));
    connect(m_saveAsPdf, &QAction::triggered, this, [this] { saveAsPdf(); });
    // Only the first QToolBar below the dialog is used; without one, neither the source texts nor
    // the PDF entry are added.
    if (auto *bar = findChild<QToolBar *>()) {
        // Qt names its entries once, in the language of that moment: each keeps its source text
        // so that a language switch names it again.
        for (QAction *action : bar->actions()) {
            for (const char *source : kPreviewActions) {
                // An action is tagged when its current text equals the translation of a known
                // source text in the QPrintPreviewDialog context. Untagged actions, including the
                // PDF entry added after this loop, are left alone by relayout.
                if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", source))
                    action->setProperty(kSourceText, QByteArray(source));
            }
        }
        bar->addSeparator();
        bar->addAction(m_saveAsPdf);
    }
}

ReportPreview::~ReportPreview()
{
    // The client area would bring the window opened before to the front; the one that asked
    // for the report comes back instead.
    if (!m_opener)
        return;
    QWidget *opener = m_opener;
    // Walks up from the opener to the nearest ChildWindow, because the opener may be a widget
    // inside one.
    while (opener && !qobject_cast<ChildWindow *>(opener))
        opener = opener->parentWidget();
    if (auto *window = qobject_cast<ChildWindow *>(opener); window && !window->isClosed()) {
        QPointer<ChildWindow> guard(window);
        // The zero timer runs the activation from the event loop after this destructor has
        // finished. The QPointer guard skips it if the window was deleted or closed in between.
        QTimer::singleShot(0, window, [guard] {
            if (!guard || guard->isClosed())
                return;
            // Made active as it is, a maximised window stays maximised.
            if (auto *sub = qobject_cast<QMdiSubWindow *>(guard->parentWidget()); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            else
                ChildWindows::activate(guard);
        });
    }
}

void ReportPreview::done(int result)
{
    // The base class ends the dialog first; only then is the wrapping QMdiSubWindow, if any,
    // closed.
    QPrintPreviewDialog::done(result);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
}

void ReportPreview::closeEvent(QCloseEvent *event)
{
    QPrintPreviewDialog::closeEvent(event);
    // A close that the base class refused leaves the MDI frame open as well.
    if (!event->isAccepted())
        return;
    // When the frame asked, it is closing already and this returns at once.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
}

void ReportPreview::open()
{
    // Without a client area the preview becomes a top-level window of its own. Inside the area,
    // activated() runs each time this subwindow becomes the active one; the connection is tied to
    // this and ends with the preview.
    if (QMdiArea *area = ChildWindows::area()) {
        QMdiSubWindow *sub = area->addSubWindow(this);
        connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *active) {
            if (active == sub)
                activated();
        });
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        show();
    }
    // Also called once directly, so the preview is placed as soon as it is shown.
    activated();
}

int ReportPreview::pageCount() const
{
    return m_renderer->pageCount();
}

bool ReportPreview::event(QEvent *event)
{
    // The base class handles the event first. Previews inside the client area are set up through
    // subWindowActivated in open() instead.
    const bool handled = QPrintPreviewDialog::event(event);
    // A preview of its own (outside the client area) is set up whenever it comes to the front.
    if (event->type() == QEvent::WindowActivate && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        activated();
    return handled;
}

void ReportPreview::activated()
{
    // BerichtsfensterEinrichten calls relayout only for a non-German language with a language
    // database, so the return to German is caught here.
    BerichtsfensterEinrichten(this, [this] { relayout(); });
    // Back to German after a switch: the design texts again.
    if (isGerman() && m_language != AppState::instance().LanguageCode)
        relayout();
}

void ReportPreview::relayout()
{
    const QString language = AppState::instance().LanguageCode;
    // Nothing happens when the report is already in the current language. A failed rebuild keeps
    // the old report and m_language, so the next activation tries again.
    if (language == m_language)
        return;
    BerichtErgebnis again = BerichtErstellen(m_auftrag, language);
    if (!again.ok())
        return;
    m_language = language;
    // The old renderer goes before m_result is replaced, so no renderer exists over a replaced
    // result.
    m_renderer.reset();
    m_result = std::move(again);
    m_renderer = std::make_unique<BandRenderer>(m_result.report);
    // The same printer object is prepared again because the dialog keeps working on it; page
    // layout, document name and creator follow the new layout.
    preparePrinter(*m_printer, m_result.report.layout);
    setWindowTitle(m_result.report.layout.title);
    m_saveAsPdf->setText(isGerman() ? QStringLiteral("Als PDF speichern") : QStringLiteral("Save as PDF"));
    if (auto *bar = findChild<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            const QByteArray source = action->property(kSourceText).toByteArray();
            if (!source.isEmpty())
                action->setText(QCoreApplication::translate("QPrintPreviewDialog", source.constData()));
        }
    }
    // updatePreview has Qt emit paintRequested again, so paintPages redraws the pages with the new
    // renderer.
    if (auto *widget = findChild<QPrintPreviewWidget *>())
        widget->updatePreview();
}

void ReportPreview::paintPages(QPrinter *printer)
{
    // from = 1 and to = 0 mean all pages. Only an explicit page range narrows this: pages 2 to 4
    // give from = 2, to = 4.
    int from = 1;
    int to = 0;
    if (printer->printRange() == QPrinter::PageRange) {
        from = printer->fromPage();
        to = printer->toPage();
    }
    QString error;
    if (!m_renderer->paint(printer, from, to, &error))
        Dialogs::message(this, failureText(error), DialogService::Icon::Warning);
}

bool ReportPreview::saveAsPdf()
{
    // The folder stored under "LW" is used when it is set, otherwise the home folder; the
    // suggested file is the layout name plus ".pdf" in that folder.
    const QString folder = Settings::read(QStringLiteral("LW"));
    const QString suggested = QDir(folder.isEmpty() ? QDir::homePath() : folder)
                                  .filePath(m_result.report.layout.name + QStringLiteral(".pdf"));
    const QString path
        = Dialogs::service().saveFile(this, m_saveAsPdf->text(), suggested, QStringLiteral("PDF (*.pdf)"));
    // An empty path from the dialog returns false without any message.
    if (path.isEmpty())
        return false;
    QString error;
    // Any write failure is shown as an access-denied message with the renderer's error text
    // appended.
    if (!m_renderer->writePdf(path, &error)) {
        Dialogs::message(this,
                         QStringLiteral("Der Zugriff wurde verweigert!\nBitte wenden Sie sich an den "
                                        "Systemadministrator!\n")
                             + error,
                         DialogService::Icon::Critical);
        return false;
    }
    return true;
}

bool BerichtAusgeben(const BandReport &report, QPrinter &printer, QWidget *parent)
{
    // The caller's printer is overwritten with the report's page layout, document name and creator
    // before printing pages 1 to 0, that is, all pages.
    preparePrinter(printer, report.layout);
    const BandRenderer renderer(report);
    QString error;
    // A failure here shows a fixed printer message; the renderer's error text is not shown.
    if (!renderer.paint(&printer, 1, 0, &error)) {
        Dialogs::message(parent,
                         QStringLiteral("Beim initalisieren Ihres Druckers trat ein Fehler auf!\nBitte kontrollieren "
                                        "Sie die Verbindung zu Ihrem Drucker!"),
                         DialogService::Icon::Information);
        return false;
    }
    return true;
}

ReportPreview *BerichtDrucken(const BerichtAuftrag &auftrag, QWidget *parent)
{
    // The wait cursor covers only building the report and is restored before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BerichtErgebnis result = BerichtErstellen(auftrag, AppState::instance().LanguageCode);
    QApplication::restoreOverrideCursor();
    // A picture that cannot be loaded is told, and the report goes on without it.
    for (const QString &warning : result.warnings)
        Dialogs::message(parent, failureText(warning), DialogService::Icon::Warning);
    // An unknown report returns without a message; any other failure shows the result's message.
    if (result.status == BerichtErgebnis::Status::UnknownReport)
        return nullptr;
    if (!result.ok()) {
        Dialogs::message(parent, failureText(result.message), DialogService::Icon::Warning);
        return nullptr;
    }
    // The preview manages its own lifetime through delete-on-close. Every path except the preview
    // returns nullptr, including a successful direct print.
    if (auftrag.Vorschau || result.alwaysPreview) {
        std::unique_ptr<QPrinter> printer = ReportPreview::printerFor(result.report.layout);
        auto *preview = new ReportPreview(auftrag, std::move(result), std::move(printer), parent);
        preview->open();
        return preview;
    }
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        Dialogs::message(parent,
                         QStringLiteral("Drucken fehlgeschlagen!\nBitte kontrollieren Sie die Verbindung zu Ihrem "
                                        "Drucker!"),
                         DialogService::Icon::Critical);
        return nullptr;
    }
    // BerichtAusgeben's result is ignored here, because it has already shown its own message when
    // printing failed.
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    BerichtAusgeben(result.report, printer, parent);
    return nullptr;
}
