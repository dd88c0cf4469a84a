#pragma once

#include "comm/mailsender.h"

#include <QString>

// One backup run: the database compacted into the Backup folder of the data folder, then
// optionally copied into a chosen folder, then one line in the backup log.
struct BackupRequest
{
    QString databaseFile;
    bool serverDatabase = false;
    QString copyFolder; // empty: no second copy
    QString userName; // for the log line
};

struct BackupResult
{
    bool ok = false;
    QString backupFile;
    QString copiedFile; // set when a second copy was made
    QString error; // the step that failed and why
};

QString backupFolder(); // <data folder>/Backup
QString backupLogFile(); // <data folder>/Backup/Backup.txt
QString backupFileName(bool serverDatabase);

// The compacted copy is written to a temporary file, copied into the chosen folder first and
// only then renamed over the old backup, so a failed run (a chosen folder that cannot be
// written included) never changes the last good backup. The first failure stops the run; the
// success line of the log is written only after every step succeeded, a failure gets its own.
BackupResult makeBackup(const BackupRequest &request);

// Sends the backup, packed, to the maker's backup mailbox. Not configured: nothing is sent.
MailOutcome sendBackupToMaker(const QString &backupFile, const QString &caption, const QString &userName,
                              const QString &computerName);
