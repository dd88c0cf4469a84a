#include "comm/ui/frmsupportsenden.h"

#include "base/appstate.h"
#include "comm/supportmessage.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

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
    m_send = new QPushButton(QStringLiteral("Senden"), this);
    m_send->setObjectName(QStringLiteral("cmdSenden"));
    layout->addWidget(m_send, 5, 1, Qt::AlignRight);
    connect(m_send, &QPushButton::clicked, this, &FrmSupportSenden::Senden);
}

FrmSupportSenden *FrmSupportSenden::Aufruf()
{
    return openChild<FrmSupportSenden>();
}

void FrmSupportSenden::opened()
{
    m_fields[1]->setText(AppState::instance().UserName);
    FensterEinrichten(this);
    const MakerMail maker = makerMail();
    const QString mailbox = maker.supportMailbox.isEmpty() ? QStringLiteral("?") : maker.supportMailbox;
    setWindowTitle(isGerman() ? QStringLiteral("Ihre Support-Nachricht wird an \"%1\" gesendet").arg(mailbox)
                              : QStringLiteral("Your support message will be sent to \"%1\"").arg(mailbox));
}

void FrmSupportSenden::Senden()
{
    if (PflichtfelderPruefen({m_fields[0], m_fields[1], m_fields[2], m_fields[3], m_text}))
        return;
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
    const AppState &state = AppState::instance();
    SupportMessage message;
    message.Firma = m_fields[0]->text();
    message.Ansprechperson = m_fields[1]->text();
    message.Emailadresse = m_fields[2]->text().trimmed();
    message.Betreff = m_fields[3]->text();
    message.Nachricht = m_text->toPlainText();
    message.userName = state.UserName;
    message.computerName = state.ComputerName;
    message.version = state.VersionText.isEmpty() ? AppState::versionText() : state.VersionText;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MailOutcome outcome = sendSupportMessage(message);
    QApplication::restoreOverrideCursor();
    if (!outcome.allSent()) {
        Dialogs::message(this, MessageText(42) + QStringLiteral("\n\n") + outcome.failureReport(),
                         DialogService::Icon::Warning);
        return;
    }
    Dialogs::message(this, MessageText(48), DialogService::Icon::Information);
    close();
}
