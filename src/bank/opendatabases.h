#pragma once

#include <QString>
#include <QStringList>

// Opens the main database: the server database of the setting `Server` when it is set (an
// ODBC data source name or connection string; it is never created or upgraded here), else
// the data folder's Daten.db (creating it with all delivered data, the bank directory of the
// Bundesbank file included, when the data folder has none). When the bank directory holds a
// bank it also opens Language.db and, unless `reportConnection` is false (a program that
// renders no report), the report connection. Sets DatabaseOpen,
// ServerDatabase and LanguageDatabaseAvailable; true when the directory has a bank. A main
// database that could not be opened is described in `error`. The handles themselves and
// CloseDatabases are in db/databases.h.
bool OpenDatabases(QString *error = nullptr, bool reportConnection = true);

// Warnings about a data folder and database others could read or change (another owner,
// writable by group or others, a link to another user's file), one sentence each, in the
// program's language; empty when all is the user's alone.
QStringList dataFolderWarnings(const QString &folder, const QString &database);

class Database;

// Gives an empty server database the whole schema and the delivered data: countries,
// messages, the number range 'SEPAIndex', the accounting account "*" and the bank directory
// of the Bundesbank file, as a new Daten.db gets them, all or nothing. A database that holds
// any of the program's tables already is refused and left unchanged: false with the reason.
// Other failures throw DbError.
bool initialiseServerDatabase(Database &db, QString *error);
