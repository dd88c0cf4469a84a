/*
 * Builds and drives the window that sends one message with an optional attachment to a list of
 * addresses. The account comes from the e-mail settings: einstellungenLaden fills m_options, and
 * Senden refuses to send while it is empty. The settings window can be opened from here and
 * reloads that account through its saved signal. The recipient field is the only shared state: a
 * payee picked from the address book is added to it, leaving it checks every address, and after a
 * partial failure it is replaced by the addresses that were not reached.
 */
#include "comm/ui/frmemail.h"

#include "base/appstate.h"
#include "comm/mailsender.h"
#include "comm/ui/frmemaileinstellung.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Fields of the window: 0 Vertraulichkeitsstufe, 1 Priorität, 2 Ab (KB), 3 Ansprechperson,
// 4 E-Mail, 5 payees of the address book, 6 Betreff, 7 Dateianhang.
enum { kConf, kPrio, kAbKB, kPerson, kEmail, kPayee, kSubject, kFile };
} // namespace

FrmEmail::FrmEmail(QWidget *parent)
    : ChildWindow(QStringLiteral("frmEmail"), QStringLiteral("E-Mail senden"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);

    auto *options = new QGroupBox(QStringLiteral("Optionen"), this);
    options->setObjectName(QStringLiteral("Frame1"));
    auto *optionsLayout = new QGridLayout(options);
    m_fields[kConf] = new CaptionedField(QStringLiteral("txt(0)"), QStringLiteral("Vertraulichkeitsstufe"),
                                         CaptionedField::MultiColumn, options);
    m_fields[kPrio] = new CaptionedField(QStringLiteral("txt(1)"), QStringLiteral("Priorität"),
                                         CaptionedField::MultiColumn, options);
    m_receipt = new QCheckBox(QStringLiteral("Lesebestätigung"), options);
    m_receipt->setObjectName(QStringLiteral("chkLesebestaetigung"));
    m_pack = new QCheckBox(QStringLiteral("Dateianhang packen"), options);
    m_pack->setObjectName(QStringLiteral("chkPacken"));
    m_fields[kAbKB]
        = new CaptionedField(QStringLiteral("txt(2)"), QStringLiteral("Ab (KB)"), CaptionedField::Plain, options);
    // The validator accepts 1 to 99999, which needs at most five digits, so the length limit and
    // the validator agree.
    m_fields[kAbKB]->lineEdit()->setValidator(new QIntValidator(1, 99999, m_fields[kAbKB]));
    m_fields[kAbKB]->setMaxLength(5);
    m_fields[kAbKB]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    optionsLayout->addWidget(m_fields[kConf], 0, 0);
    optionsLayout->addWidget(m_fields[kPrio], 0, 1);
    optionsLayout->addWidget(m_receipt, 1, 0);
    optionsLayout->addWidget(m_pack, 2, 0);
    optionsLayout->addWidget(m_fields[kAbKB], 1, 1, 2, 1);
    layout->addWidget(options, 0, 0, 1, 2);

    m_fields[kPerson]
        = new CaptionedField(QStringLiteral("txt(3)"), QStringLiteral("Ansprechperson"), CaptionedField::Plain, this);
    Style::setHintToolTip(m_fields[kPerson], QStringLiteral("Bitte tragen Sie hier den Ansprechpartner ein!"));
    m_fields[kEmail]
        = new CaptionedField(QStringLiteral("txt(4)"), QStringLiteral("E-Mail"), CaptionedField::Plain, this);
    Style::setHintToolTip(m_fields[kEmail], QStringLiteral("Bitte tragen Sie die Emailadresse ein!"));
    m_fields[kPayee] = new CaptionedField(QStringLiteral("txt(5)"), QStringLiteral("Zahlungsempfänger"),
                                          CaptionedField::MultiColumn, this);
    m_fields[kSubject]
        = new CaptionedField(QStringLiteral("txt(6)"), QStringLiteral("Betreff"), CaptionedField::Plain, this);
    Style::setHintToolTip(m_fields[kSubject], QStringLiteral("Worum geht es?"));
    m_fields[kFile]
        = new CaptionedField(QStringLiteral("txt(7)"), QStringLiteral("Dateianhang"), CaptionedField::File, this);
    // Person, subject and attachment path are each capped at 255 characters; the e-mail field is
    // not, since it may hold several addresses.
    for (int i : {kPerson, kSubject, kFile})
        m_fields[i]->setMaxLength(255);
    m_fields[kEmail]->setMinimumWidth(Style::twipsToPixels(5000));
    layout->addWidget(m_fields[kPerson], 1, 0);
    layout->addWidget(m_fields[kPayee], 1, 1);
    layout->addWidget(m_fields[kEmail], 2, 0, 1, 2);
    layout->addWidget(m_fields[kSubject], 3, 0, 1, 2);

    auto *caption = new QLabel(QStringLiteral("Nachricht"), this);
    caption->setObjectName(QStringLiteral("lblNachricht"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtNachricht"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The window keeps the size its layout asks for: the text box is held low enough that the
    // whole window fits the client area on a 1366x768 screen.
    m_text->setMinimumHeight(Style::twipsToPixels(2000));
    m_text->setMaximumHeight(Style::twipsToPixels(2400));
    Style::setHintToolTip(m_text, QStringLiteral("Ihre Nachricht?"));
    TextBegrenzen(m_text, 2500);
    layout->addWidget(caption, 4, 0, 1, 2);
    layout->addWidget(m_text, 5, 0, 1, 2);
    layout->addWidget(m_fields[kFile], 6, 0, 1, 2);

    m_settingsButton = new QPushButton(QStringLiteral("Einstellungen"), this);
    m_settingsButton->setObjectName(QStringLiteral("cmdEinstellungen"));
    m_send = new QPushButton(QStringLiteral("Senden"), this);
    m_send->setObjectName(QStringLiteral("cmdSenden"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_settingsButton);
    buttons->addWidget(m_send);
    layout->addLayout(buttons, 7, 0, 1, 2);

    connect(m_send, &QPushButton::clicked, this, &FrmEmail::Senden);
    connect(m_settingsButton, &QPushButton::clicked, this, &FrmEmail::EinstellungenOeffnen);
    connect(m_fields[kEmail], &CaptionedField::editingFinished, this, &FrmEmail::EmailPruefen);
    connect(m_fields[kFile], &CaptionedField::textChanged, this, &FrmEmail::anhangGeaendert);
    connect(m_fields[kPayee], &CaptionedField::valueChanged, this, &FrmEmail::empfaengerGewaehlt);
}

FrmEmail *FrmEmail::Aufruf(const QString &recipients)
{
    // The recipients are applied right after the window is opened, so setRecipients decides which
    // field gets the focus.
    FrmEmail *window = openChild<FrmEmail>();
    window->setRecipients(recipients);
    return window;
}

void FrmEmail::opened()
{
    // The code lists are filled before einstellungenLaden, whose setValue calls for
    // confidentiality and priority pick from these lists.
    mailCodeListsFuellen(m_fields[kConf], m_fields[kPrio]);
    FensterEinrichten(this);
    // Sets the starting enabled state of the packing controls for whatever the attachment field
    // holds now.
    anhangGeaendert();
    m_fields[kPayee]->setVisible(false);
    einstellungenLaden();
}

void FrmEmail::setRecipients(const QString &recipients)
{
    // Leading and trailing blanks and any trailing semicolons are dropped, so "a@x;b@y; " becomes
    // "a@x;b@y" and "" stays empty.
    QString text = recipients.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    m_fields[kEmail]->setText(text);
    m_fields[kPayee]->setVisible(false);
    // The address book is only offered when no recipient was given and a database is open;
    // otherwise the payee field stays hidden.
    if (text.isEmpty() && AppState::instance().DatabaseOpen) {
        m_fields[kPayee]->setListColumns({{QStringLiteral("Name"), 2500}, {QStringLiteral("E-Mail"), 2500}});
        m_fields[kPayee]->clearList();
        // The value is the e-mail column and the name column is the one shown, so picking a payee
        // yields an address for empfaengerGewaehlt.
        m_fields[kPayee]->setValueColumn(2);
        m_fields[kPayee]->setShownColumn(1);
        try {
            Cursor payees = MainDatabase().snapshot(
                QStringLiteral("SELECT Empfaenger, Email FROM Adressbuch WHERE Email <> '' ORDER BY Empfaenger"));
            for (payees.moveFirst(); !payees.eof(); payees.moveNext())
                m_fields[kPayee]->addListRow(
                    {payees.text(QStringLiteral("Empfaenger")), payees.text(QStringLiteral("Email"))});
        } catch (const DbError &) {
            // without the address book there is nothing to offer
        }
        // With no payee that has an address, the field stays hidden rather than showing an empty
        // list.
        if (m_fields[kPayee]->listRowCount() > 0) {
            m_fields[kPayee]->selectListRow(-1);
            m_fields[kPayee]->setVisible(true);
        }
    }
    if (text.isEmpty())
        m_fields[kEmail]->setFocus();
    else
        m_fields[kSubject]->setFocus();
}

void FrmEmail::einstellungenLaden()
{
    QString warning;
    // Cleared first so that a failed reload leaves no old account behind; Senden checks m_options
    // again before sending.
    m_options.reset();
    try {
        m_options = loadEmailOptions(MainDatabase(), &warning);
    } catch (const DbError &) {
        // treated as missing settings below
    }
    // Without an account the window stays usable for typing, but sending is disabled and the
    // sender name falls back to the user name, unless one is already there.
    if (!m_options) {
        Dialogs::message(this, MessageText(43), DialogService::Icon::Warning);
        m_send->setEnabled(false);
        if (m_fields[kPerson]->text().isEmpty())
            m_fields[kPerson]->setText(AppState::instance().UserName);
        return;
    }
    // A warning from loading is shown, but the loaded options are still used.
    if (!warning.isEmpty())
        Dialogs::message(this, warning, DialogService::Icon::Warning);
    m_send->setEnabled(true);
    m_receipt->setChecked(m_options->Lesebestaetigung);
    m_fields[kConf]->setValue(QString::number(m_options->Vertraulichkeit));
    m_fields[kPrio]->setValue(QString::number(m_options->Prioritaet));
    m_fields[kPerson]->setText(m_options->AbsenderName);
}

void FrmEmail::anhangGeaendert()
{
    const bool attached = !m_fields[kFile]->text().isEmpty();
    // With no attachment, packing is unchecked and the threshold goes back to 100 KB, so a later
    // attachment starts from that default.
    if (!attached) {
        m_pack->setChecked(false);
        m_fields[kAbKB]->setText(QStringLiteral("100"));
    }
    m_pack->setEnabled(attached);
    m_fields[kAbKB]->setEnabled(attached);
}

void FrmEmail::empfaengerGewaehlt()
{
    // An empty value means no row is chosen, and then the recipient field is left alone.
    const QString address = m_fields[kPayee]->value();
    if (address.isEmpty())
        return;
    const QStringList present = splitRecipients(m_fields[kEmail]->text());
    // An address already present is not added twice: with "a@x" in the field, picking "b@y" gives
    // "a@x;b@y", and picking "a@x" again changes nothing.
    if (!present.contains(address))
        m_fields[kEmail]->setText((present + QStringList {address}).join(QStringLiteral(";")));
}

void FrmEmail::EmailPruefen()
{
    const QString text = m_fields[kEmail]->text();
    // An empty field is not an error here; the required-field check in Senden deals with it.
    if (text.trimmed().isEmpty())
        return;
    const QStringList addresses = splitRecipients(text);
    for (const QString &address : addresses) {
        // An address is rejected if it is not valid or if headerSafe would change it. The first
        // such address is named in message 20, and the whole field is cleared.
        if (!isValidEmailAddress(address) || address != headerSafe(address)) {
            Dialogs::message(this, MessageText(20) + QStringLiteral("\n") + address, DialogService::Icon::Warning);
            m_fields[kEmail]->setText(QString());
            m_fields[kEmail]->setFocus();
            return;
        }
    }
}

void FrmEmail::EinstellungenOeffnen()
{
    FrmEmailEinstellung *settings = FrmEmailEinstellung::Aufruf();
    // Qt::UniqueConnection keeps a settings window that is handed out again from reloading the
    // account more than once per save.
    connect(settings, &FrmEmailEinstellung::saved, this, &FrmEmail::einstellungenLaden, Qt::UniqueConnection);
}

void FrmEmail::Senden()
{
    // PflichtfelderPruefen returns true when a required field is empty, and then nothing is sent.
    if (PflichtfelderPruefen({m_fields[kEmail], m_fields[kSubject], m_text, m_fields[kPerson]}))
        return;
    if (!m_options) {
        Dialogs::message(this, MessageText(43), DialogService::Icon::Warning);
        return;
    }
    const QStringList recipients = splitRecipients(m_fields[kEmail]->text());
    for (const QString &address : recipients) {
        if (!isValidEmailAddress(address)) {
            Dialogs::message(this, MessageText(20) + QStringLiteral("\n") + address, DialogService::Icon::Warning);
            m_fields[kEmail]->setFocus();
            return;
        }
    }
    // Nothing is sent unless at least one address remains and the user confirms with message 40.
    if (recipients.isEmpty() || !Dialogs::question(this, MessageText(40)))
        return;

    MailMessage message;
    message.subject = m_fields[kSubject]->text();
    message.body = m_text->toPlainText();
    message.senderName = m_fields[kPerson]->text();
    message.readReceipt = m_receipt->isChecked();
    message.confidentiality = m_fields[kConf]->value().toInt();
    message.priority = m_fields[kPrio]->value().toInt();
    message.attachment = m_fields[kFile]->text();
    message.packAttachment = m_pack->isChecked();
    // An empty or zero threshold gives toInt 0, which is raised to 1 KB.
    message.packAboveKB = qMax(1, m_fields[kAbKB]->text().toInt());

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MailOutcome outcome = sendMail(m_options->account(), recipients, message);
    // The wait cursor is restored before any message box, so the dialogs show the normal cursor.
    QApplication::restoreOverrideCursor();
    if (outcome.allSent()) {
        Dialogs::message(this, MessageText(41), DialogService::Icon::Information);
        return;
    }
    // For example, 5 deliveries with 2 failed recipients gives 3 delivered.
    const qsizetype delivered = outcome.deliveries.size() - outcome.failedRecipients().size();
    // If nobody was reached, or the outcome carries a general error, the field keeps every address
    // and message 42 lists the failures.
    if (delivered <= 0 || !outcome.error.isEmpty()) {
        Dialogs::message(this, MessageText(42) + QStringLiteral("\n\n") + outcome.failureReport(),
                         DialogService::Icon::Warning);
        return;
    }
    // Partly sent: a second press goes only to those not reached, so nobody gets it twice.
    m_fields[kEmail]->setText(outcome.failedRecipients().join(QLatin1Char(';')));
    // Message 222 gets the delivered count and the total, for example 3 and 5.
    Dialogs::message(this,
                     MessageText(222).arg(delivered).arg(outcome.deliveries.size()) + QStringLiteral("\n\n")
                         + outcome.failureReport(),
                     DialogService::Icon::Warning);
}
