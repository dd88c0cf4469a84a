#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class Database;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// The bank directory (table BLZ): lookup, the two imports of semicolon-separated bank files
// and the download of the maker's bank file. Rows of the downloaded file carry TypJN false,
// rows of local files TypJN true; each import replaces only rows of its own origin.

struct BankDaten
{
    QString name; // "Nicht ermittelbar" when the bank is unknown
    QString bic; // "Nicht ermittelbar" when unknown, empty when the bank has none
};

BankDaten BankSuchen(Database &db, const QString &land, const QString &blz);
BankDaten BankSuchen(const QString &land, const QString &blz);

// How an import reports its progress: the range once, then the lines read so far (header
// included).
struct BankImportProgress
{
    std::function<void(int minimum, int maximum)> setRange;
    std::function<void(int value)> setValue;
};

// Imports the downloaded bank file (header line, then Land;BLZ;Name;PLZ;Ort;BIC with empty
// fields stored as null) in place of the earlier downloaded rows. All or nothing: on false
// the directory is unchanged and `error` names the reason.
bool DownloadEinlesen(Database &db, const QString &path, const BankImportProgress &progress = {},
                      QString *error = nullptr);

// Imports a local bank file of the same layout (its first line must have six fields and is
// not imported). `askReplace` is asked once, before anything changes, whether the rows of
// earlier local imports are removed (message 61); without it they stay. All or nothing.
bool DateiEinlesen(Database &db, const QString &path, const std::function<bool(const QString &question)> &askReplace,
                   QString *error = nullptr);

// The downloaded rows are fresh again: LastBankUpdate and the setting LastUpdate become today
// ("dd.MM.yyyy"), so the quarterly reminder starts anew.
void markBankDirectoryUpdated();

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
