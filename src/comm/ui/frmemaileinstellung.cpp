/*
 * Builds the settings window for the one SMTP account that the e-mail window sends through. It
 * also provides the confidentiality and priority lists that both windows share. opened loads the
 * stored row into the fields, with port 25 and the user name as defaults when no row exists.
 * Uebernehmen validates the fields, stores the row and the per-user certificate file, then emits
 * saved so the e-mail window can reload before this window closes.
 */
#include "comm/ui/frmemaileinstellung.h"

#include "base/appstate.h"
#include "base/settings.h"
#include "comm/emailoption.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

void mailCodeListsFuellen(CaptionedField *confidentiality, CaptionedField *priority)
{
    const bool german = isGerman();
    // Two unnamed columns: a narrow one for the numeric code and a wider one for the name. The
    // code column is the value and the name column is the one shown.
    const QList<CaptionedField::ListColumn> columns {{QString(), 350}, {QString(), 1500}};
    confidentiality->setListColumns(columns);
    confidentiality->clearList();
    confidentiality->setValueColumn(1);
    confidentiality->setShownColumn(2);
    const QStringList confNames = german ? QStringList {QStringLiteral("Normal"), QStringLiteral("Persönlich"),
                                                        QStringLiteral("Privat"), QStringLiteral("Vertraulich")}
                                         : QStringList {QStringLiteral("Normal"), QStringLiteral("Personally"),
                                                        QStringLiteral("Privat"), QStringLiteral("Confidential")};
    // The confidentiality codes are the row positions 0 to 3, so code 2 is "Privat" in either
    // language.
    for (int i = 0; i < 4; ++i)
        confidentiality->addListRow({QString::number(i), confNames.at(i)});
    confidentiality->selectListRow(1);

    priority->setListColumns(columns);
    priority->clearList();
    priority->setValueColumn(1);
    priority->setShownColumn(2);
    const QStringList prioNames = german
        ? QStringList {QStringLiteral("Hoch"), QStringLiteral("Normal"), QStringLiteral("Niedrig")}
        : QStringList {QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low")};
    // The priority codes are not positions: High is 1, Normal is 3 and Low is 5, and these codes
    // are what get stored and sent.
    const int codes[3] = {1, 3, 5};
    for (int i = 0; i < 3; ++i)
        priority->addListRow({QString::number(codes[i]), prioNames.at(i)});
    priority->selectListRow(2);
}

namespace {
// A PEM file with at least one certificate in it; anything else would only fail at sending.
bool zertifikatLesbar(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 1 << 20 bytes (1 MiB) are searched for a PEM certificate header. A file that
    // cannot be opened counts as unreadable.
    return file.read(1 << 20).contains("-----BEGIN CERTIFICATE-----");
}
} // namespace

FrmEmailEinstellung::FrmEmailEinstellung(QWidget *parent)
    : ChildWindow(QStringLiteral("frmEmailEinstellung"), QStringLiteral("Einstellungen"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);
    const char *captions[8]
        = {"Server-Name",           "Port",     "Benutzername", "Passwort", "Absendername", "E-Mail (Absender)",
           "Vertraulichkeitsstufe", "Priorität"};
    for (int i = 0; i < 8; ++i) {
        // Field 1 is the port, fields 6 and 7 are the code lists, and the rest are plain text.
        const CaptionedField::Format format = i == 1 ? CaptionedField::Port
            : i >= 6                                 ? CaptionedField::MultiColumn
                                                     : CaptionedField::Plain;
        m_fields[i]
            = new CaptionedField(QStringLiteral("txt(%1)").arg(i), QString::fromUtf8(captions[i]), format, this);
        // The text fields are capped at 255 characters, while the port gets 5, enough for 65535.
        if (i != 1 && i < 6)
            m_fields[i]->setMaxLength(255);
    }
    m_fields[1]->setMaxLength(5);
    // The password is shown masked.
    m_fields[3]->lineEdit()->setEchoMode(QLineEdit::Password);
    m_fields[0]->setMinimumWidth(Style::twipsToPixels(4000));
    layout->addWidget(m_fields[0], 0, 0);
    layout->addWidget(m_fields[1], 0, 1);
    layout->addWidget(m_fields[2], 1, 0);
    layout->addWidget(m_fields[3], 1, 1);
    layout->addWidget(m_fields[4], 2, 0);
    layout->addWidget(m_fields[5], 2, 1);
    layout->addWidget(m_fields[6], 3, 0);
    layout->addWidget(m_fields[7], 3, 1);
    // A server with a certificate of its own is trusted through its file, kept per user.
    m_fields[8] = new CaptionedField(QStringLiteral("txt(8)"), QStringLiteral("Zertifikatsdatei (CA)"),
                                     CaptionedField::File, this);
    Style::setHintToolTip(m_fields[8],
                          QStringLiteral("Nur für einen Server mit eigenem (z. B. selbst ausgestelltem) Zertifikat: "
                                         "die Zertifikatsdatei (PEM) des Servers oder seiner Zertifizierungsstelle"));
    m_receipt = new QCheckBox(QStringLiteral("Lesebestätigung"), this);
    m_receipt->setObjectName(QStringLiteral("chkLesebestaetigung"));
    m_auth = new QCheckBox(QStringLiteral("Authentifizierung"), this);
    m_auth->setObjectName(QStringLiteral("chkAuthentifizierung"));
    layout->addWidget(m_receipt, 4, 0);
    layout->addWidget(m_auth, 4, 1);
    layout->addWidget(m_fields[8], 5, 0, 1, 2);
    m_apply = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
    m_apply->setObjectName(QStringLiteral("cmdUebernehmen"));
    Style::setHintToolTip(m_apply, QStringLiteral("Klicken Sie, um Änderungen zu übernehmen"));
    layout->addWidget(m_apply, 6, 1, Qt::AlignRight);
    connect(m_apply, &QPushButton::clicked, this, &FrmEmailEinstellung::Uebernehmen);
}

FrmEmailEinstellung *FrmEmailEinstellung::Aufruf()
{
    return openChild<FrmEmailEinstellung>();
}

void FrmEmailEinstellung::opened()
{
    mailCodeListsFuellen(m_fields[6], m_fields[7]);
    FensterEinrichten(this);
    // Port 25 is set first, so it stays as the default when no stored account is found.
    m_fields[1]->setText(QStringLiteral("25"));
    // The certificate file is read from the per-user settings, not from the database row.
    m_fields[8]->setText(Settings::read(QStringLiteral("MailCaFile")));
    std::optional<EmailOptions> options;
    QString warning;
    try {
        options = loadEmailOptions(MainDatabase(), &warning);
    } catch (const DbError &e) {
        Dialogs::message(this, e.description(), DialogService::Icon::Critical);
    }
    // Without a stored row, or after a database error, only the sender name is prefilled, with the
    // user name.
    if (!options) {
        m_fields[4]->setText(AppState::instance().UserName);
        return;
    }
    if (!warning.isEmpty())
        Dialogs::message(this, warning, DialogService::Icon::Warning);
    m_fields[0]->setText(options->Server);
    m_fields[1]->setText(QString::number(options->Port));
    m_fields[2]->setText(options->Benutzername);
    m_fields[3]->setText(options->Passwort);
    m_fields[4]->setText(options->AbsenderName);
    m_fields[5]->setText(options->EmailAbsender);
    m_fields[6]->setValue(QString::number(options->Vertraulichkeit));
    m_fields[7]->setValue(QString::number(options->Prioritaet));
    m_receipt->setChecked(options->Lesebestaetigung);
    m_auth->setChecked(options->Authentifizierung);
}

void FrmEmailEinstellung::Uebernehmen()
{
    // Every account field must be filled, except priority, which has a fallback below, and the
    // certificate file, which is optional.
    if (PflichtfelderPruefen(
            {m_fields[0], m_fields[1], m_fields[2], m_fields[3], m_fields[4], m_fields[5], m_fields[6]}))
        return;
    if (!isValidEmailAddress(m_fields[5]->text().trimmed())) {
        Dialogs::message(this, MessageText(20), DialogService::Icon::Warning);
        m_fields[5]->setFocus();
        return;
    }
    const QString caFile = m_fields[8]->text().trimmed();
    // An empty certificate path is allowed; a path that is given must point to a file with a PEM
    // certificate in it, or message 224 names it.
    if (!caFile.isEmpty() && !zertifikatLesbar(caFile)) {
        Dialogs::message(this, MessageText(224).arg(caFile), DialogService::Icon::Warning);
        m_fields[8]->setFocus();
        return;
    }
    EmailOptions options;
    options.Server = m_fields[0]->text().trimmed();
    options.Port = m_fields[1]->text().toInt();
    options.Benutzername = m_fields[2]->text();
    options.Passwort = m_fields[3]->text();
    options.AbsenderName = m_fields[4]->text();
    options.EmailAbsender = m_fields[5]->text().trimmed();
    bool ok = false;
    // A confidentiality value that is not numeric is stored as 0 and a priority as 3, the Normal
    // codes of the lists.
    options.Vertraulichkeit = m_fields[6]->value().toInt(&ok);
    if (!ok)
        options.Vertraulichkeit = 0;
    options.Prioritaet = m_fields[7]->value().toInt(&ok);
    if (!ok)
        options.Prioritaet = 3;
    options.Lesebestaetigung = m_receipt->isChecked();
    options.Authentifizierung = m_auth->isChecked();
    QString error;
    // If the row cannot be stored, the window stays open with its input and the certificate
    // setting is not changed.
    if (!saveEmailOptions(MainDatabase(), options, &error)) {
        Dialogs::message(this, error, DialogService::Icon::Critical);
        return;
    }
    Settings::save(QStringLiteral("MailCaFile"), caFile);
    // saved is emitted before the window closes, so a connected e-mail window reloads the new
    // account.
    emit saved();
    closeWindow();
}
