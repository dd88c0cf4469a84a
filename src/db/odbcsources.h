#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The ODBC data source names unixODBC knows (the user's and the system's odbc.ini), in the
// order the driver manager lists them.
QStringList odbcDataSources();

// The database name QtSql's ODBC driver connects with, for a data source name or a
// connection string ("ODBC;" in front allowed): the driver puts "DSN=" before any text
// without a driver or server, so a data source name goes first and the other entries follow.
QString odbcConnectionText(const QString &source);
// One entry of an ODBC connection string, read by keyword: "KEY=value" or "KEY={value}", where
// a value in braces runs to the first "}" that is not doubled ("}}" stands for "}") and may
// hold ";" and "=". A text without "=" (a bare data source name, or the "ODBC" in front)
// is an entry without key.
struct ConnectionEntry
{
    QString key; // trimmed, as written
    QString value; // braces removed, "}}" made "}"
    qsizetype start = 0; // where the entry starts in the text
    qsizetype length = 0; // its length, without the ";" after it
};
QList<ConnectionEntry> connectionEntries(const QString &source);
// The value of the first entry whose key matches (ignoring case); for "DSN" a text that is
// only a name gives that name. Empty when there is none.
QString connectionValue(const QString &source, const QString &key);
// "KEY=value" for a connection string; a value holding ";", a brace, "=" or blanks at its ends
// is written in braces with each "}" doubled, so it can never add an entry of its own.
QString connectionAttribute(const QString &key, const QString &value);

// The source text without password entries ("PWD=…;", "Password=…;", braced values whole),
// for settings and messages.
QString withoutCredentials(const QString &source);

// Makes the user's odbc.ini ready for editing: a missing file, or an empty one (unixODBC
// creates it empty and readable by all when it lists the sources), gets a commented example
// of a data source; the file is made the user's alone (0600), since a source may hold a
// password. False with the reason when it cannot be written.
bool prepareUserOdbcIni(const QString &path, QString *error);
