/*
 * Makes a backup of the local database in steps: VACUUM INTO a temporary file beside the backup,
 * an optional copy into a chosen folder, a rename over the previous backup, and a line in the
 * backup log. makeBackup runs backupSteps and, after a failure, appends a failure line when the
 * Backup folder exists. copyInto and renameOver stage each file as .tmp and rename it into place.
 * sendBackupToMaker mails a finished backup file, packed, to the backup mailbox from the settings.
 */
#include "comm/backup.h"

#include "base/clock.h"
#include "base/commonhelpers.h"
#include "base/datafolder.h"
#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// Replaces the target in one step; the old file stays as it was until the new one is complete.
bool renameOver(const QString &from, const QString &to, QString *error)
{
    // On POSIX systems std::rename replaces an existing target; when it fails, the staged source
    // is deleted so no .tmp stays behind, and errno gives the reason.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = QStringLiteral("%1 kann nicht nach %2 verschoben werden: %3").arg(from, to, systemErrorText(errno));
    QFile::remove(from);
    return false;
}

bool copyInto(const QString &source, const QString &target, QString *error)
{
    // The copy goes to target.tmp first, because QFile::copy does not overwrite an existing file
    // and a partial copy must not replace the old one.
    const QString temporary = target + QStringLiteral(".tmp");
    QFile::remove(temporary);
    QFile file(source);
    if (!file.copy(temporary)) {
        *error = QStringLiteral("%1 kann nicht nach %2 kopiert werden: %3").arg(source, target, fileErrorText(file));
        QFile::remove(temporary);
        return false;
    }
    return renameOver(temporary, target, error);
}
} // namespace

QString backupFolder()
{
    return DataFolder::path(QStringLiteral("Backup"));
}

QString backupLogFile()
{
    return DataFolder::path(QStringLiteral("Backup/Backup.txt"));
}

QString backupFileName(bool serverDatabase)
{
    return serverDatabase ? QStringLiteral("DatenSQL.db") : QStringLiteral("Daten.db");
}

namespace {
bool logLine(const QString &entry, QString *error)
{
    QFile log(backupLogFile());
    // The log is opened for appending and each entry is written as UTF-8; error may be null, as
    // for the failure line makeBackup writes.
    if (!log.open(QIODevice::Append | QIODevice::Text) || log.write(entry.toUtf8()) < 0) {
        if (error)
            *error = QStringLiteral("Das Protokoll %1 kann nicht geschrieben werden: %2")
                         .arg(backupLogFile(), writeFailureReason(log));
        return false;
    }
    return true;
}

BackupResult backupSteps(const BackupRequest &request);
} // namespace

BackupResult makeBackup(const BackupRequest &request)
{
    BackupResult result = backupSteps(request);
    // A failed run leaves the backups as they were and says so in the log, when it can.
    if (!result.ok && !request.serverDatabase && QFileInfo(backupFolder()).isDir()) {
        // The failure line names the chosen folder when one was given, else the Backup folder.
        const QString place = request.copyFolder.isEmpty() ? backupFolder() : request.copyFolder;
        QString reason = result.error;
        // Line breaks in the reason become blanks so the log entry stays on one line.
        reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A write error of this line is ignored, so result keeps the run's first error.
        logLine(QStringLiteral("Backup failed at: %1 from User: %2 in: %3: %4\n\n")
                    .arg(Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), request.userName,
                         QDir::toNativeSeparators(place), reason),
                nullptr);
    }
    return result;
}

namespace {
BackupResult backupSteps(const BackupRequest &request)
{
    BackupResult result;
    // Server databases are refused before any file is touched.
    if (request.serverDatabase) {
        result.error = QStringLiteral("Eine Server-Datenbank wird auf dem Server gesichert; die Datensicherung "
                                      "steht hier nur für die lokale Datenbank zur Verfügung.");
        return result;
    }
    if (!QFileInfo(request.databaseFile).isFile()) {
        result.error = QStringLiteral("Die Datenbank %1 wurde nicht gefunden.").arg(request.databaseFile);
        return result;
    }
    if (!request.copyFolder.isEmpty() && !QFileInfo(request.copyFolder).isDir()) {
        result.error = QStringLiteral("Der Zielordner %1 existiert nicht.").arg(request.copyFolder);
        return result;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(backupFolder())) {
        result.error = QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(backupFolder());
        return result;
    }

    const QString target = QDir(backupFolder()).filePath(backupFileName(request.serverDatabase));
    const QString temporary = target + QStringLiteral(".tmp");
    // A .tmp left by an earlier broken run is removed first, since VACUUM INTO does not write into
    // an existing non-empty file.
    QFile::remove(temporary);
    try {
        // Its own connection: VACUUM INTO reads a consistent snapshot while others keep theirs.
        Database source;
        source.open(request.databaseFile);
        source.execute(QStringLiteral("VACUUM INTO :target"), {{QStringLiteral("target"), temporary}});
        source.close();
    } catch (const DbError &e) {
        // The partly written snapshot is deleted so the next run starts without it.
        QFile::remove(temporary);
        result.error = QStringLiteral("Die Datenbank kann nicht komprimiert werden: %1").arg(e.description());
        return result;
    }
    // The copy in the chosen folder comes first: when that folder cannot be written, the
    // backup in the Backup folder stays the one of the last good run.
    if (!request.copyFolder.isEmpty()) {
        const QString copy = QDir(request.copyFolder).filePath(QStringLiteral("Daten.db"));
        // copyInto stages its own .tmp beside the copy; on failure the main temporary is dropped
        // as well and the old backup stays untouched.
        if (!copyInto(temporary, copy, &result.error)) {
            QFile::remove(temporary);
            return result;
        }
        result.copiedFile = copy;
    }
    // renameOver removes the temporary itself when the rename fails.
    if (!renameOver(temporary, target, &result.error))
        return result;
    result.backupFile = target;

    const QString place = request.copyFolder.isEmpty() ? backupFolder() : request.copyFolder;
    const QString entry = QStringLiteral("Last Backup at: %1 from User: %2 in: %3\n\n")
                              .arg(Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), request.userName,
                                   QDir::toNativeSeparators(place));
    // A log that cannot be written makes the run fail, although the new backup is already in place
    // and backupFile is set.
    if (!logLine(entry, &result.error))
        return result;
    result.ok = true;
    return result;
}
} // namespace

MailOutcome sendBackupToMaker(const QString &backupFile, const QString &caption, const QString &userName,
                              const QString &computerName)
{
    // makerMail reads every setting; backupConfigured needs server, account name, password and
    // backup mailbox.
    const MakerMail maker = makerMail();
    MailOutcome outcome;
    if (!maker.backupConfigured()) {
        outcome.error = QStringLiteral("Das Postfach für Sicherungen beim Hersteller ist nicht eingerichtet.");
        return outcome;
    }
    MailMessage message;
    message.subject = QStringLiteral("Database-Backup");
    message.senderName = QStringLiteral("Korvelt");
    message.body
        = QStringLiteral("Datenbankbackup vom: %1\nFolgende Informationen wurden gesammelt: \nAnwender: %2\n"
                         "Computer: %3\nDatum   : %4\n")
              .arg(caption, userName, computerName, Clock::now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    message.attachment = backupFile;
    message.packAttachment = true;
    // A limit of 0 means sendMail zips any attachment larger than zero bytes; only an empty file
    // would go unpacked.
    message.packAboveKB = 0;
    return sendMail(maker.account, {maker.backupMailbox}, message);
}
