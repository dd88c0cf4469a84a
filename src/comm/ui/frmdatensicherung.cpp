/*
 * A child window that backs up the database, either into the fixed backup folder only or with an
 * extra copy into a folder the user picks, and can then mail the backup to the maker. opened()
 * decides whether sending is possible, restores the send choice from the settings and locks the
 * run button for a server database. Durchfuehren runs makeBackup, optionally sendBackupToMaker,
 * reports and closes. closeEvent stores the send choice and the target folder, which
 * optionGewaehlt reads back when the copy option is chosen.
 */
#include "comm/ui/frmdatensicherung.h"

#include "base/appstate.h"
#include "base/settings.h"
#include "comm/backup.h"
#include "db/database.h"
#include "db/databases.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FrmDatensicherung::FrmDatensicherung(QWidget *parent)
    : ChildWindow(QStringLiteral("frmDatensicherung"), QStringLiteral("Datensicherung"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    m_status = new QLabel(QStringLiteral("Klicken Sie auf Durchführen, um die Datenbank zu sichern."), this);
    m_status->setObjectName(QStringLiteral("lblDat"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_only = new QRadioButton(QStringLiteral("Nur Datensicherung"), this);
    m_only->setObjectName(QStringLiteral("opt(0)"));
    m_copy = new QRadioButton(QStringLiteral("Datensicherung und kopieren"), this);
    m_copy->setObjectName(QStringLiteral("opt(1)"));
    m_only->setChecked(true);
    layout->addWidget(m_only);
    layout->addWidget(m_copy);
    m_target
        = new CaptionedField(QStringLiteral("txtBackup"), QStringLiteral("Zielordner"), CaptionedField::Folder, this);
    m_target->setMinimumWidth(Style::twipsToPixels(6000));
    layout->addWidget(m_target);
    m_sending = new QCheckBox(QStringLiteral("Sicherungssatz auch bei Korvelt speichern"), this);
    m_sending->setObjectName(QStringLiteral("chkSenden"));
    Style::setHintToolTip(
        m_sending, QStringLiteral("Ich helfe Ihnen, Ihre Sicherungssätze zu verwalten und zzgl. bei mir zu speichern"));
    layout->addWidget(m_sending);
    m_sendingOff = new QLabel(this);
    m_sendingOff->setObjectName(QStringLiteral("lblSendenAus"));
    m_sendingOff->setWordWrap(true);
    m_sendingOff->setVisible(false);
    layout->addWidget(m_sendingOff);
    // Known before the window takes its fixed size, so that the explanation fits.
    sendenErklaeren(!AppState::instance().ServerDatabase && makerMail().backupConfigured());
    m_sendingLabel = new QLabel(QStringLiteral("Backup wird gesendet..."), this);
    m_sendingLabel->setObjectName(QStringLiteral("lblSenden"));
    m_sendingLabel->setVisible(false);
    layout->addWidget(m_sendingLabel);
    m_run = new QPushButton(QStringLiteral("&Durchführen"), this);
    m_run->setObjectName(QStringLiteral("cmdDurchfuehren"));
    Style::setHintToolTip(m_run, QStringLiteral("Datensicherung starten"));
    layout->addWidget(m_run, 0, Qt::AlignRight);
    connect(m_run, &QPushButton::clicked, this, &FrmDatensicherung::Durchfuehren);
    // Only m_only is connected: the two radio buttons share a parent and exclude each other, so
    // every switch toggles m_only and calls optionGewaehlt.
    connect(m_only, &QRadioButton::toggled, this, &FrmDatensicherung::optionGewaehlt);
}

void FrmDatensicherung::sendenErklaeren(bool canSend)
{
    if (!canSend) {
        // A server database is named as the reason first, even when the mailbox is configured;
        // otherwise the missing mailbox setup is the reason.
        const QString why = AppState::instance().ServerDatabase
            ? (isGerman() ? QStringLiteral("Eine Server-Datenbank wird nicht versendet.")
                          : QStringLiteral("A server database is not sent."))
            : (isGerman() ? QStringLiteral("Nicht verfügbar: das Postfach für Sicherungen beim Hersteller ist nicht "
                                           "eingerichtet (Einstellungen MakerBackupMailbox und MakerMail…, siehe "
                                           "Handbuch).")
                          : QStringLiteral("Not available: the maker's backup mailbox is not set up (settings "
                                           "MakerBackupMailbox and MakerMail…, see the handbook)."));
        m_sendingOff->setText(why);
        m_sending->setToolTip(why);
    }
    m_sendingOff->setVisible(!canSend);
}

void FrmDatensicherung::opened()
{
    FensterEinrichten(this);
    // Fills and locks or unlocks the target field to match whichever option is checked when the
    // window opens.
    optionGewaehlt();
    const AppState &state = AppState::instance();
    // Sending the database away is offered only when the maker's mailbox is set up.
    const bool canSend = !state.ServerDatabase && makerMail().backupConfigured();
    m_sending->setEnabled(canSend);
    // The stored choice counts only when it is exactly "True" and sending is possible; any other
    // or missing value leaves the box unchecked.
    m_sending->setChecked(canSend && Settings::read(QStringLiteral("BackupSending")) == QLatin1String("True"));
    sendenErklaeren(canSend);
    if (state.ServerDatabase) {
        m_run->setEnabled(false);
        m_status->setText(isGerman() ? QStringLiteral("Eine Server-Datenbank wird auf dem Server gesichert.")
                                     : QStringLiteral("A server database is backed up on the server."));
    }
}

void FrmDatensicherung::languageChanged()
{
    // The texts the window sets itself, in the language switched to.
    sendenErklaeren(m_sending->isEnabled());
    if (AppState::instance().ServerDatabase)
        m_status->setText(isGerman() ? QStringLiteral("Eine Server-Datenbank wird auf dem Server gesichert.")
                                     : QStringLiteral("A server database is backed up on the server."));
}

void FrmDatensicherung::optionGewaehlt()
{
    // Backup only: the field shows the fixed backup folder and can neither be edited nor focused.
    if (m_only->isChecked()) {
        m_target->setText(backupFolder());
        m_target->setReadOnly(true);
        m_target->setEnabled(false);
    } else {
        const QString stored = Settings::read(QStringLiteral("BackupPath"));
        m_target->setReadOnly(false);
        m_target->setEnabled(true);
        // A stored path equal to the default folder is what closeEvent saves in backup-only mode,
        // so it is shown as empty and the user must type a real target.
        m_target->setText(stored == backupFolder() ? QString() : stored);
        m_target->setFocus();
    }
}

void FrmDatensicherung::Durchfuehren()
{
    const bool copy = m_copy->isChecked();
    // In copy mode the target field goes through PflichtfelderPruefen first; a true result ends
    // the run before any backup is made.
    if (copy && PflichtfelderPruefen({m_target}))
        return;
    const AppState &state = AppState::instance();
    BackupRequest request;
    // The path of the open main database is preferred over the path kept in the application state.
    request.databaseFile = MainDatabase().isOpen() ? MainDatabase().path() : state.DatabasePath;
    request.serverDatabase = state.ServerDatabase;
    // An empty copy folder asks makeBackup for no copy.
    request.copyFolder = copy ? m_target->text().trimmed() : QString();
    request.userName = state.UserName;

    m_status->setText(isGerman() ? QStringLiteral("Daten komprimieren") : QStringLiteral("Compressing data"));
    // makeBackup runs synchronously here, so the wait cursor covers the blocking call and is
    // restored before any dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BackupResult result = makeBackup(request);
    QApplication::restoreOverrideCursor();
    // On failure the status text is reset and the window stays open for another try.
    if (!result.ok) {
        m_status->setText(isGerman() ? QStringLiteral("Klicken Sie auf Durchführen, um die Datenbank zu sichern.")
                                     : QStringLiteral("Click Run to back up the database."));
        Dialogs::message(this,
                         (isGerman() ? QStringLiteral("Es trat ein Fehler bei der Datensicherung auf!\n")
                                     : QStringLiteral("The backup failed!\n"))
                             + result.error,
                         DialogService::Icon::Critical);
        return;
    }
    // Checking enabled as well means a box left checked never sends when sending is not possible.
    if (m_sending->isEnabled() && m_sending->isChecked()) {
        m_sendingLabel->setVisible(true);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QWidget *top = window();
        const MailOutcome sent = sendBackupToMaker(
            result.backupFile, top ? top->windowTitle() : AppState::productName(), state.UserName, state.ComputerName);
        QApplication::restoreOverrideCursor();
        m_sendingLabel->setVisible(false);
        // A failed send is reported only as information: the backup itself stands, and the success
        // message still follows.
        if (!sent.allSent())
            Dialogs::message(this, sent.failureReport(), DialogService::Icon::Information);
    }
    QString text = isGerman() ? QStringLiteral("Datensicherung erfolgreich durchgeführt!")
                              : QStringLiteral("The backup was made successfully!");
    // copiedFile is filled only when a copy into the target folder was made.
    if (!result.copiedFile.isEmpty())
        text += isGerman() ? QStringLiteral("\nDie Datenbank wurde in das Zielverzeichnis kopiert!")
                           : QStringLiteral("\nThe database was copied to the target folder!");
    Dialogs::message(this, text, DialogService::Icon::Information);
    // Closing runs closeEvent, which stores the choices made in this window.
    closeWindow();
}

void FrmDatensicherung::closeEvent(QCloseEvent *event)
{
    // "True" is stored only when sending was both possible and chosen, so a disabled box never
    // carries a stale choice into the next opening.
    Settings::save(QStringLiteral("BackupSending"),
                   m_sending->isEnabled() && m_sending->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    // In backup-only mode the default folder is stored, which optionGewaehlt later turns into an
    // empty field.
    Settings::save(QStringLiteral("BackupPath"), m_copy->isChecked() ? m_target->text().trimmed() : backupFolder());
    ChildWindow::closeEvent(event);
}
