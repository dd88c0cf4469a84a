#pragma once

#include "ui/childwindow.h"

class CaptionedField;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct SupportMessage;

// The support message to the maker: the typed text with a block of facts about this
// installation, sent over the maker's own mail account (settings Maker…). While that account
// is not set up, the window says so and offers the user's own mail program or a file instead.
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
    QPushButton *cmdEmailProgramm() const { return m_mailProgram; }
    QPushButton *cmdSpeichern() const { return m_saveFile; }
    QLabel *lblHinweis() const { return m_hint; }

    // On success message 48 and the window closes; on failure it says why and keeps the text.
    void Senden();
    // The message handed to the user's mail program as a mailto: address.
    bool MitEmailProgramm();
    // The message saved as a text file the user chooses.
    bool AlsDateiSpeichern();

private:
    SupportMessage nachricht() const;

    CaptionedField *m_fields[4];
    QPlainTextEdit *m_text;
    QPushButton *m_send;
    QPushButton *m_mailProgram;
    QPushButton *m_saveFile;
    QLabel *m_hint;
};
