#pragma once

#include <QString>
#include <QStringList>

// The ODBC data source names unixODBC knows (the user's and the system's odbc.ini), in the
// order the driver manager lists them.
QStringList odbcDataSources();

// The database name QtSql's ODBC driver connects with, for a data source name or a
// connection string ("ODBC;" in front allowed): the driver puts "DSN=" before any text
// without a driver or server, so a data source name goes first and the other entries follow.
QString odbcConnectionText(const QString &source);
// The source text without password entries ("PWD=…;", "Password=…;"), for settings and
// messages.
QString withoutCredentials(const QString &source);
