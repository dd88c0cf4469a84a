#pragma once

#include "reports/reportjob.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QString>

#include <memory>

class BandRenderer;
class QAction;
class QPrinter;

// The preview window of a report: not modal, placed like every report preview when it becomes
// the active window, laid out again when the language changed meanwhile, with an entry that
// saves the report as a PDF file. It deletes itself when closed.
class ReportPreview : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    // The printer is made for the report's page layout by printerFor().
    ReportPreview(const BerichtAuftrag &auftrag, BerichtErgebnis result, std::unique_ptr<QPrinter> printer,
                  QWidget *parent = nullptr);
    static std::unique_ptr<QPrinter> printerFor(const ReportLayout &layout);
    ~ReportPreview() override;

    // Puts the window into the main window's client area (or shows it alone) and shows it.
    void open();

    int pageCount() const;
    const BandReport &report() const { return m_result.report; }
    QAction *saveAsPdfAction() const { return m_saveAsPdf; }
    // Lays the report and the preview's own texts out again in the language switched to.
    void languageChanged() { relayout(); }
    // Asks for a file and writes the report there; false (after saying why) when it failed.
    bool saveAsPdf();

public slots:
    // Printing ends the preview (as Qt's preview does); its frame in the client area goes too.
    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void paintPages(QPrinter *printer);
    void activated();
    void relayout();

    BerichtAuftrag m_auftrag;
    BerichtErgebnis m_result;
    QString m_language; // the language the report is laid out in
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<BandRenderer> m_renderer;
    QAction *m_saveAsPdf = nullptr;
    QPointer<QWidget> m_opener; // the window the report was printed from, active again afterwards
};

// The print procedure of every report: reads the report's data and then shows it in a preview
// window, or prints all pages at once on the default printer without a dialog (the bank
// voucher is always previewed). When a step fails, "Es ist ein Fehler beim drucken
// entstanden!" and the reason are shown and nothing is shown or printed. Returns the preview
// window when one opened.
ReportPreview *BerichtDrucken(const BerichtAuftrag &auftrag, QWidget *parent = nullptr);

// Prints all pages of a report on the printer; a printer that cannot start printing is
// reported with the printer messages. True when every page went out.
bool BerichtAusgeben(const BandReport &report, QPrinter &printer, QWidget *parent = nullptr);
