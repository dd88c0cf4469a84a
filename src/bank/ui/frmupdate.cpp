/*
 * Fills the bank directory from one of three sources offered by one menu: a download, a local
 * semicolon-separated file handled by a child window, or a Bundesbank bank-code file. The download
 * runs in a BankDirectoryDownload object. Its signals set the progress bar's range and value and
 * end in onFinished. While it runs, an indeterminate wait bar takes the progress bar's place. The
 * Bundesbank import runs synchronously under a wait cursor and stores the imported bank count in
 * AppState. opened puts the date of the last update into the title.
 */
#include "bank/ui/frmupdate.h"

#include "bank/bundesbankfile.h"
#include "bank/ui/frmdateiblzupdate.h"
#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/datetext.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

FrmUpdate::FrmUpdate(QWidget *parent)
    : ChildWindow(QStringLiteral("frmUpdate"), QStringLiteral("Update"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setVerticalSpacing(6);

    m_title = new QLabel(QStringLiteral("BLZ-Update"), this);
    m_title->setObjectName(QStringLiteral("lblUpdate"));
    m_title->setFont(Style::schemeFont(20));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, Style::accentDark);
    m_title->setPalette(titlePalette);
    layout->addWidget(m_title, 0, 0, 1, 2);

    m_progressCaption = new QLabel(QStringLiteral("Datensätze"), this);
    m_progressCaption->setObjectName(QStringLiteral("lblDatensaetze"));
    layout->addWidget(m_progressCaption, 1, 0, 1, 2);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setMinimumWidth(Style::twipsToPixels(5400));
    // A range of 0 to 1 at value 0 shows an empty bar until the download sends its own range
    // through importRangeChanged.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    layout->addWidget(m_progress, 2, 0, 1, 2);

    // The wait bar runs in the same place while the file is on its way.
    m_wait = new QProgressBar(this);
    m_wait->setObjectName(QStringLiteral("WaitBar"));
    // A range of 0 to 0 makes QProgressBar show a busy indicator with no value, so its percentage
    // text is hidden.
    m_wait->setRange(0, 0);
    m_wait->setTextVisible(false);
    m_wait->hide();
    // The wait bar shares the progress bar's grid cell; Download and onFinished switch which of
    // the two is visible.
    layout->addWidget(m_wait, 2, 0, 1, 2);

    m_choose = new QPushButton(QStringLiteral("Auswählen"), this);
    m_choose->setObjectName(QStringLiteral("cmdAuswahl"));
    m_menu = new QMenu(m_choose);
    QAction *download = m_menu->addAction(QStringLiteral("Download"));
    download->setObjectName(QStringLiteral("mnuDownload"));
    QAction *local = m_menu->addAction(QStringLiteral("Aus Datei laden"));
    local->setObjectName(QStringLiteral("mnuAusDatei"));
    QAction *bundesbank = m_menu->addAction(QStringLiteral("Bundesbank-Datei laden"));
    bundesbank->setObjectName(QStringLiteral("mnuBundesbank"));
    m_choose->setMenu(m_menu);
    layout->addWidget(m_choose, 3, 1, Qt::AlignRight);

    connect(download, &QAction::triggered, this, &FrmUpdate::askDownload);
    connect(local, &QAction::triggered, this, &FrmUpdate::openLocalFileWindow);
    connect(bundesbank, &QAction::triggered, this, &FrmUpdate::importBundesbankFile);

    // One download object per window, a child of it and bound to the main database from the start,
    // so its signals can be connected once here.
    m_download = new BankDirectoryDownload(MainDatabase(), this);
    connect(m_download, &BankDirectoryDownload::importRangeChanged, m_progress, &QProgressBar::setRange);
    connect(m_download, &BankDirectoryDownload::importProgress, m_progress, &QProgressBar::setValue);
    connect(m_download, &BankDirectoryDownload::finished, this, &FrmUpdate::onFinished);
}

void FrmUpdate::opened()
{
    FensterEinrichten(this);
    const AppState &state = AppState::instance();
    // isGerman picks the prefix, and the stored LastBankUpdate text is parsed and shown in the
    // format of LanguageCode.
    setWindowTitle((isGerman() ? QStringLiteral("Letzte Aktualisierung: ") : QStringLiteral("Last updated: "))
                   + shownDateText(parseDateText(state.LastBankUpdate), state.LanguageCode));
}

void FrmUpdate::askDownload()
{
    // The download starts only after the user confirms message 58; Download itself asks nothing.
    if (Dialogs::question(this, MessageText(58)))
        Download();
}

void FrmUpdate::Download()
{
    // A request while a download runs is ignored, so start is not called again on a running
    // object.
    if (m_download->isRunning())
        return;
    m_progress->hide();
    m_wait->show();
    m_download->start();
}

bool FrmUpdate::downloadRunning() const
{
    return m_download->isRunning();
}

// Swaps the bars back in reverse of Download. A dialog appears only when text came with the
// outcome: Information for Imported, Critical for every other outcome. downloadFinished is emitted
// after the dialog and before a successful run closes the window.
void FrmUpdate::onFinished(BankDirectoryDownload::Outcome outcome, const QString &message)
{
    m_wait->hide();
    m_progress->show();
    const bool imported = outcome == BankDirectoryDownload::Outcome::Imported;
    if (!message.isEmpty())
        Dialogs::message(this, message, imported ? DialogService::Icon::Information : DialogService::Icon::Critical);
    emit downloadFinished(outcome);
    if (imported)
        closeWindow();
}

void FrmUpdate::openLocalFileWindow()
{
    openChild<FrmDateiBLZUpdate>();
}

void FrmUpdate::importBundesbankFile()
{
    // The file dialog opens in the folder of the Bundesbank file stored in the settings. A
    // cancelled dialog gives an empty path and ends here.
    const QString path = Dialogs::service().openFile(this, QStringLiteral("Bundesbank-Datei"),
                                                     QFileInfo(Settings::read(QStringLiteral("BundesbankFile"))).path(),
                                                     QStringLiteral("Bankleitzahlendatei (*.txt);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The :: prefix calls the free import function rather than this member of the same name,
        // which would otherwise call itself.
        const int count = ::importBundesbankFile(MainDatabase(), path);
        // The cursor is restored before any dialog, in both branches, so no message is shown under
        // the wait cursor.
        QApplication::restoreOverrideCursor();
        // The Bundesbank file takes the place of the downloaded directory.
        markBankDirectoryUpdated();
        // The count returned by the import becomes the application-wide bank count.
        AppState::instance().BankCount = count;
        Dialogs::message(this,
                         isGerman()
                             ? QStringLiteral("Update erfolgreich durchgeführt!\n%1 Banken übernommen.").arg(count)
                             : QStringLiteral("Update completed successfully!\n%1 banks imported.").arg(count),
                         DialogService::Icon::Information);
    } catch (const DbError &error) {
        QApplication::restoreOverrideCursor();
        // Only DbError is caught; its description follows message 63 after a blank line.
        Dialogs::message(this, MessageText(63) + QStringLiteral("\n\n") + error.description(),
                         DialogService::Icon::Critical);
    }
}
