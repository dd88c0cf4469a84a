#pragma once

#include <QString>

// The database the program is to work on: the local file, or a server database reached
// through an ODBC data source.
struct DatabaseTarget
{
    QString path; // the local database file; used when `source` is empty
    QString source; // data source name or connection string, never with a password in it
    QString password; // for the source; empty: the one stored for it, or none
};

struct DatabaseSwitchResult
{
    bool ok = false;
    QString reason; // why the switch did not happen
};

// Opens the target on a connection of its own first, and only when it opens and holds a bank
// directory closes the program's databases and opens them on the target, saving the settings
// DB, Server and ServerPassword (sealed). On any failure the database in use before stays
// open and in use, and the settings stay as they were.
DatabaseSwitchResult switchDatabase(const DatabaseTarget &target);

// Whether a source text carries a password (PWD=… / Password=…), which is never stored.
bool sourceCarriesPassword(const QString &source);
