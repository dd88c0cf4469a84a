#pragma once

#include "ui/childwindow.h"

class CaptionedField;
class QPlainTextEdit;
class QPushButton;

// The support message to the maker: the typed text with a block of facts about this
// installation, sent over the maker's own mail account (settings Maker…).
class FrmSupportSenden : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmSupportSenden(QWidget *parent = nullptr);
    static FrmSupportSenden *Aufruf();
    void opened() override;

    CaptionedField *field(int index) const { return m_fields[index]; } // Firma, Ansprechperson, Emailadresse, Betreff
    QPlainTextEdit *txtNachricht() const { return m_text; }
    QPushButton *cmdSenden() const { return m_send; }

    // On success message 48 and the window closes; on failure it says why and keeps the text.
    void Senden();

private:
    CaptionedField *m_fields[4];
    QPlainTextEdit *m_text;
    QPushButton *m_send;
};
