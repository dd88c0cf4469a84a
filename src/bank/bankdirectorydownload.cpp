/*
 * Downloads the bank file, saves it in the data folder and hands it to DownloadEinlesen, reporting
 * each step through signals. start() sends a GET and keeps the reply in m_reply, which serves both
 * as the running flag and as the only handle on the transfer. transferDone clears that handle
 * first, writes the body to BLZ.csv, imports it and emits finished with an Outcome. An invalid
 * address is also reported through finished, queued until start() has returned, so a caller may
 * connect to finished right after calling start.
 */
#include "bank/bankdirectorydownload.h"

#include "base/commonhelpers.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "messages/messages.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

BankDirectoryDownload::BankDirectoryDownload(Database &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_network(new QNetworkAccessManager(this))
{
}

BankDirectoryDownload::~BankDirectoryDownload()
{
    // Disconnected first, so the finished signal that abort() causes cannot reach transferDone of
    // an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool BankDirectoryDownload::isRunning() const
{
    // m_reply is a QPointer, so this also turns false when the reply is deleted elsewhere.
    return m_reply != nullptr;
}

QString BankDirectoryDownload::filePath() const
{
    return DataFolder::path(QStringLiteral("BLZ.csv"));
}

void BankDirectoryDownload::start()
{
    if (isRunning())
        return;
    // Read on each start, so a changed address takes effect on the next download.
    const QString address = Settings::read(QStringLiteral("BankDirectoryUrl"));
    const QUrl url(address, QUrl::StrictMode);
    // A relative address, such as one without scheme, cannot be requested and is refused here.
    if (!url.isValid() || url.isRelative()) {
        // Reported like every other outcome: as an event after start() has returned.
        QMetaObject::invokeMethod(
            this,
            [this, address] {
                finish(Outcome::TransferFailed,
                       QStringLiteral("Die Adresse der Bankleitzahlendatei „%1“ ist ungültig.").arg(address));
            },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    // 120000 ms: the transfer is cancelled after two minutes without data.
    request.setTransferTimeout(120000);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &BankDirectoryDownload::transferProgress);
    connect(m_reply, &QNetworkReply::finished, this, &BankDirectoryDownload::transferDone);
}

void BankDirectoryDownload::abort()
{
    // The reply then finishes with a cancel error, which transferDone reports as TransferFailed.
    if (m_reply)
        m_reply->abort();
}

void BankDirectoryDownload::transferDone()
{
    // Cleared before anything else, so isRunning() is false during the import and a slot of
    // finished may call start() again.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    // deleteLater keeps the reply readable for the rest of this method.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        finish(Outcome::TransferFailed,
               QStringLiteral("Die Bankleitzahlendatei konnte nicht geladen werden:\n%1").arg(reply->errorString()));
        return;
    }

    const QString path = filePath();
    QFile file(path);
    // The file may stay for inspection; like every file of the data folder it is the user's.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // setPermissions also narrows an existing BLZ.csv that was created with wider permissions.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, own) || !file.setPermissions(own)) {
        finish(Outcome::WriteFailed,
               QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, fileErrorText(file)));
        return;
    }
    // A cut file is of no use, and on a full disk it would keep the disk full.
    const auto abandon = [&] {
        const QString reason = writeFailureReason(file);
        file.close();
        file.remove();
        finish(Outcome::WriteFailed,
               QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, reason));
    };
    for (;;) {
        // The body has already arrived when finished is emitted; it is copied in 1 KiB pieces
        // until read returns nothing.
        const QByteArray chunk = reply->read(1024);
        if (chunk.isEmpty())
            break;
        if (file.write(chunk) != chunk.size()) {
            abandon();
            return;
        }
    }
    if (!file.flush()) {
        abandon();
        return;
    }
    file.close();

    BankImportProgress progress;
    progress.setRange = [this](int minimum, int maximum) {
        emit importRangeChanged(minimum, maximum);
    };
    progress.setValue = [this](int value) {
        emit importProgress(value);
    };
    QString reason;
    // The import runs synchronously in this slot; importRangeChanged and importProgress are
    // emitted while it runs.
    if (!DownloadEinlesen(m_db, path, progress, &reason)) {
        finish(Outcome::ImportFailed, MessageText(60) + QLatin1Char('\n') + reason);
        return;
    }
    // Removed only after a successful import; on failure BLZ.csv stays.
    QFile::remove(path);
    markBankDirectoryUpdated();
    finish(Outcome::Imported, QStringLiteral("Update erfolgreich durchgeführt!"));
}

void BankDirectoryDownload::finish(Outcome outcome, const QString &message)
{
    emit finished(outcome, message);
}
