#pragma once

#include "ui/childwindow.h"

class CaptionedField;
class QCheckBox;
class QPushButton;

// "Einstellungen": the SMTP account of table EmailOption, the one row the e-mails go through.
class FrmEmailEinstellung : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmEmailEinstellung(QWidget *parent = nullptr);
    static FrmEmailEinstellung *Aufruf();
    void opened() override;

    // txt(0) … txt(7), and txt(8) the certificate file of a server with its own certificate
    CaptionedField *field(int index) const { return m_fields[index]; }
    QCheckBox *chkLesebestaetigung() const { return m_receipt; }
    QCheckBox *chkAuthentifizierung() const { return m_auth; }
    QPushButton *cmdUebernehmen() const { return m_apply; }
    // Checks the required fields and the sender's address, stores the row and closes.
    void Uebernehmen();

signals:
    void saved();

private:
    CaptionedField *m_fields[9];
    QCheckBox *m_receipt;
    QCheckBox *m_auth;
    QPushButton *m_apply;
};

// The confidentiality (0 Normal … 3 Vertraulich) and priority (1 Hoch, 3 Normal, 5 Niedrig)
// drop-downs with their preselections.
void mailCodeListsFuellen(CaptionedField *confidentiality, CaptionedField *priority);
