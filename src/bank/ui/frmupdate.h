#pragma once

#include "ui/childwindow.h"

#include "bank/bankdirectorydownload.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

// "Update": fills the bank directory by the download of the maker's bank file, from a local
// semicolon-separated file, or from a Bundesbank bank-code file.
class FrmUpdate : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmUpdate(QWidget *parent = nullptr);
    void opened() override;

    // Starts the download at once (the start-up check calls it without asking).
    void Download();
    bool downloadRunning() const;

    QPushButton *chooseButton() const { return m_choose; }
    QMenu *chooseMenu() const { return m_menu; }
    QProgressBar *progressBar() const { return m_progress; }
    QProgressBar *waitBar() const { return m_wait; }

    void askDownload();
    void openLocalFileWindow();
    void importBundesbankFile();

signals:
    // The download ended (after its message); the window closes itself after a success.
    void downloadFinished(BankDirectoryDownload::Outcome outcome);

private:
    void onFinished(BankDirectoryDownload::Outcome outcome, const QString &message);

    QLabel *m_title;
    QLabel *m_progressCaption;
    QProgressBar *m_progress;
    QProgressBar *m_wait;
    QPushButton *m_choose;
    QMenu *m_menu;
    BankDirectoryDownload *m_download;
};
