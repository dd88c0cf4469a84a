/*
 * Builds the window for a support message to the software maker, with three ways to deliver it.
 * Senden mails it through the maker's account. MitEmailProgramm opens the user's mail program, and
 * AlsDateiSpeichern writes it to a text file. Each path takes its content from nachricht, which
 * adds the user, computer and version to the typed fields. Whether the maker's account is set up
 * decides whether Senden is enabled and which title and hint the window shows.
 */
#include "comm/ui/frmsupportsenden.h"

#include "base/appstate.h"
#include "base/commonhelpers.h"
#include "comm/supportmessage.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

FrmSupportSenden::FrmSupportSenden(QWidget *parent)
    : ChildWindow(QStringLiteral("frmSupportSenden"), QStringLiteral("Support"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);
    const char *captions[4] = {"Firma", "Ansprechperson", "Emailadresse", "Betreff"};
    const char *tips[4] = {"Bitte tragen Sie Ihren Firmennamen ein!", "Bitte tragen Sie hier den Ansprechpartner ein!",
                           "Bitte tragen Sie die Emailadresse ein!", "Worum geht es?"};
    // Company, contact person, e-mail address and subject are each plain fields capped at 255
    // characters, each with its own hint.
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new CaptionedField(QStringLiteral("txt(%1)").arg(i), QString::fromUtf8(captions[i]),
                                         CaptionedField::Plain, this);
        m_fields[i]->setMaxLength(255);
        Style::setHintToolTip(m_fields[i], QString::fromUtf8(tips[i]));
    }
    m_fields[0]->setMinimumWidth(Style::twipsToPixels(4000));
    layout->addWidget(m_fields[0], 0, 0);
    layout->addWidget(m_fields[1], 0, 1);
    layout->addWidget(m_fields[2], 1, 0, 1, 2);
    layout->addWidget(m_fields[3], 2, 0, 1, 2);
    auto *caption = new QLabel(QStringLiteral("Nachricht"), this);
    caption->setObjectName(QStringLiteral("lblNachricht"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtNachricht"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setMinimumHeight(Style::twipsToPixels(2400));
    Style::setHintToolTip(m_text, QStringLiteral("Ihre Nachricht?"));
    TextBegrenzen(m_text, 2500);
    layout->addWidget(caption, 3, 0, 1, 2);
    layout->addWidget(m_text, 4, 0, 1, 2);
    m_hint = new QLabel(QStringLiteral("Der Versand an den Hersteller ist nicht eingerichtet. Senden Sie Ihre "
                                       "Nachricht mit Ihrem E-Mail-Programm oder speichern Sie sie als Datei."),
                        this);
    m_hint->setObjectName(QStringLiteral("lblHinweis"));
    m_hint->setWordWrap(true);
    // Known before the window takes its fixed size, so that the notice fits.
    m_hint->setVisible(!makerMail().supportConfigured());
    layout->addWidget(m_hint, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    m_mailProgram = new QPushButton(QStringLiteral("Mit E-Mail-&Programm senden"), this);
    m_mailProgram->setObjectName(QStringLiteral("cmdEmailProgramm"));
    Style::setHintToolTip(m_mailProgram,
                          QStringLiteral("Öffnet Ihr E-Mail-Programm mit Betreff, Nachricht und den Angaben zur "
                                         "Installation"));
    m_saveFile = new QPushButton(QStringLiteral("Als &Datei speichern"), this);
    m_saveFile->setObjectName(QStringLiteral("cmdSpeichern"));
    m_send = new QPushButton(QStringLiteral("Senden"), this);
    m_send->setObjectName(QStringLiteral("cmdSenden"));
    buttons->addWidget(m_mailProgram);
    buttons->addWidget(m_saveFile);
    buttons->addStretch();
    buttons->addWidget(m_send);
    layout->addLayout(buttons, 6, 0, 1, 2);
    connect(m_send, &QPushButton::clicked, this, &FrmSupportSenden::Senden);
    connect(m_mailProgram, &QPushButton::clicked, this, [this] { MitEmailProgramm(); });
    connect(m_saveFile, &QPushButton::clicked, this, [this] { AlsDateiSpeichern(); });
}

FrmSupportSenden *FrmSupportSenden::Aufruf()
{
    return openChild<FrmSupportSenden>();
}

void FrmSupportSenden::opened()
{
    // The contact person starts with the logged-in user's name, and the user can change it.
    m_fields[1]->setText(AppState::instance().UserName);
    FensterEinrichten(this);
    const MakerMail maker = makerMail();
    const bool configured = maker.supportConfigured();
    // Without the maker's account the window says so at once, not after the text was typed.
    m_hint->setVisible(!configured);
    // Without the maker's account, Senden is disabled and is not the default button; the other two
    // buttons stay available.
    m_send->setEnabled(configured);
    m_send->setDefault(configured);
    if (configured) {
        setWindowTitle(isGerman()
                           ? QStringLiteral("Ihre Support-Nachricht wird an \"%1\" gesendet").arg(maker.supportMailbox)
                           : QStringLiteral("Your support message will be sent to \"%1\"").arg(maker.supportMailbox));
    } else {
        setWindowTitle(isGerman() ? QStringLiteral("Support-Nachricht") : QStringLiteral("Support message"));
    }
}

SupportMessage FrmSupportSenden::nachricht() const
{
    const AppState &state = AppState::instance();
    SupportMessage message;
    message.Firma = m_fields[0]->text();
    message.Ansprechperson = m_fields[1]->text();
    message.Emailadresse = m_fields[2]->text().trimmed();
    message.Betreff = m_fields[3]->text();
    message.Nachricht = m_text->toPlainText();
    message.userName = state.UserName;
    message.computerName = state.ComputerName;
    // An empty version text in the application state falls back to AppState::versionText().
    message.version = state.VersionText.isEmpty() ? AppState::versionText() : state.VersionText;
    return message;
}

bool FrmSupportSenden::MitEmailProgramm()
{
    // Only subject and message are required here, because the mail program lets the user finish
    // the rest.
    if (PflichtfelderPruefen({m_fields[3], m_text}))
        return false;
    // Returns true once the mail program was opened; if the mailto link cannot be opened, message
    // 225 is shown.
    if (Dialogs::service().openUrl(supportMailtoUrl(nachricht(), makerMail().supportMailbox)))
        return true;
    Dialogs::message(this, MessageText(225), DialogService::Icon::Warning);
    return false;
}

bool FrmSupportSenden::AlsDateiSpeichern()
{
    if (PflichtfelderPruefen({m_fields[3], m_text}))
        return false;
    const QString path = Dialogs::service().saveFile(
        this, isGerman() ? QStringLiteral("Support-Nachricht speichern") : QStringLiteral("Save support message"),
        QDir::home().filePath(QStringLiteral("Support-Nachricht.txt")),
        isGerman() ? QStringLiteral("Textdateien (*.txt)") : QStringLiteral("Text files (*.txt)"));
    // An empty path means the save dialog was cancelled, and no message follows.
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // write or commit leaves any existing file unchanged, and message 226 reports the path and the
    // reason.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(supportFileText(nachricht(), makerMail().supportMailbox).toUtf8()) < 0 || !file.commit()) {
        Dialogs::message(this, MessageText(226).arg(QDir::toNativeSeparators(path), writeFailureReason(file)),
                         DialogService::Icon::Critical);
        return false;
    }
    Dialogs::message(this, MessageText(227).arg(QDir::toNativeSeparators(path)), DialogService::Icon::Information);
    return true;
}

void FrmSupportSenden::Senden()
{
    // Mailing through the maker's account needs all five fields, unlike the other two ways of
    // delivering.
    if (PflichtfelderPruefen({m_fields[0], m_fields[1], m_fields[2], m_fields[3], m_text}))
        return;
    // Checked again at sending time even though opened disables the button, since Senden can also
    // be called directly.
    if (!makerMail().supportConfigured()) {
        Dialogs::message(this,
                         isGerman() ? QStringLiteral("Der Support-Versand ist nicht eingerichtet: das Postfach des "
                                                     "Herstellers fehlt in den Einstellungen.")
                                    : QStringLiteral("Sending support messages is not set up: the maker's mailbox is "
                                                     "missing from the settings."),
                         DialogService::Icon::Warning);
        return;
    }
    if (!isValidEmailAddress(m_fields[2]->text().trimmed())) {
        Dialogs::message(this, MessageText(20), DialogService::Icon::Warning);
        m_fields[2]->setFocus();
        return;
    }
    if (!Dialogs::question(this, MessageText(40)))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MailOutcome outcome = sendSupportMessage(nachricht());
    QApplication::restoreOverrideCursor();
    // On failure, message 42 lists what went wrong and the window stays open with the text kept,
    // so the user can retry or use one of the other ways.
    if (!outcome.allSent()) {
        Dialogs::message(this, MessageText(42) + QStringLiteral("\n\n") + outcome.failureReport(),
                         DialogService::Icon::Warning);
        return;
    }
    Dialogs::message(this, MessageText(48), DialogService::Icon::Information);
    closeWindow();
}
