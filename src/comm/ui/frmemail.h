#pragma once

#include "comm/emailoption.h"
#include "ui/childwindow.h"

#include <optional>

class CaptionedField;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "E-Mail senden": one plain message, with an optional attachment, to one address or to each
// of a list of addresses, through the account of the e-mail settings.
class FrmEmail : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmEmail(QWidget *parent = nullptr);
    // Opens the window for the recipients: empty, one address, or addresses each followed by
    // ";". Without recipients the payees of the address book are offered.
    static FrmEmail *Aufruf(const QString &recipients);
    void opened() override;

    CaptionedField *field(int index) const { return m_fields[index]; } // txt(0) … txt(7)
    QPlainTextEdit *txtNachricht() const { return m_text; }
    QCheckBox *chkLesebestaetigung() const { return m_receipt; }
    QCheckBox *chkPacken() const { return m_pack; }
    QPushButton *cmdEinstellungen() const { return m_settingsButton; }
    QPushButton *cmdSenden() const { return m_send; }

    void Senden();
    void EinstellungenOeffnen();
    // What leaving "E-Mail" does: an invalid address gives message 20 and empties the field.
    void EmailPruefen();

private:
    void setRecipients(const QString &recipients);
    void einstellungenLaden();
    void anhangGeaendert();
    void empfaengerGewaehlt();

    CaptionedField *m_fields[8];
    QPlainTextEdit *m_text;
    QCheckBox *m_receipt;
    QCheckBox *m_pack;
    QPushButton *m_settingsButton;
    QPushButton *m_send;
    QString m_recipients;
    std::optional<EmailOptions> m_options;
};
