#pragma once

#include "bank/bankdirectory.h"

#include <QObject>
#include <QPointer>
#include <QString>

class Database;
class QNetworkAccessManager;
class QNetworkReply;

// The download of the bank file from the address in the setting BankDirectoryUrl: the answer
// is written to BLZ.csv in the data folder and imported with DownloadEinlesen. On success the
// file is removed and LastBankUpdate and the setting LastUpdate become today; otherwise the
// file stays for inspection.
class BankDirectoryDownload : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Imported, // message(): "Update erfolgreich durchgeführt!"
        TransferFailed, // the server could not be reached or refused the file
        WriteFailed, // BLZ.csv could not be written
        ImportFailed, // message(): message 60 and the reason; BLZ.csv stays
    };
    Q_ENUM(Outcome)

    explicit BankDirectoryDownload(Database &db, QObject *parent = nullptr);
    ~BankDirectoryDownload() override;

    // Starts the request; the address is read from the setting at this moment. Does nothing
    // while a download runs.
    void start();
    void abort();
    bool isRunning() const;

    QString filePath() const; // BLZ.csv in the data folder

signals:
    void transferProgress(qint64 received, qint64 total);
    void importRangeChanged(int minimum, int maximum);
    void importProgress(int value);
    // The text a window shows for the outcome (empty when it shows none).
    void finished(BankDirectoryDownload::Outcome outcome, const QString &message);

private:
    void transferDone();
    void finish(Outcome outcome, const QString &message);

    Database &m_db;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
};
