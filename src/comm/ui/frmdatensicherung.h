#pragma once

#include "ui/childwindow.h"

class CaptionedField;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Datensicherung": the database compacted into the Backup folder, optionally copied into a
// chosen folder and sent to the maker; the settings BackupPath and BackupSending remember the
// choices.
class FrmDatensicherung : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmDatensicherung(QWidget *parent = nullptr);
    void opened() override;
    void languageChanged() override;

    QLabel *lblDat() const { return m_status; }
    QRadioButton *optNurSicherung() const { return m_only; }
    QRadioButton *optKopieren() const { return m_copy; }
    CaptionedField *txtBackup() const { return m_target; }
    QCheckBox *chkSenden() const { return m_sending; }
    // Why sending is off, shown beneath the box while it is.
    QLabel *lblSendenAus() const { return m_sendingOff; }
    QPushButton *cmdDurchfuehren() const { return m_run; }

    void Durchfuehren();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void optionGewaehlt();
    void sendenErklaeren(bool canSend);

    QLabel *m_status;
    QRadioButton *m_only;
    QRadioButton *m_copy;
    CaptionedField *m_target;
    QCheckBox *m_sending;
    QLabel *m_sendingLabel;
    QLabel *m_sendingOff;
    QPushButton *m_run;
};
