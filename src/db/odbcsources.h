#pragma once

#include <QStringList>

// The ODBC data source names unixODBC knows (the user's and the system's odbc.ini), in the
// order the driver manager lists them.
QStringList odbcDataSources();
