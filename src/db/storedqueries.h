#pragma once

#include <QString>
#include <QStringList>

// The named queries of the program: fixed SQL texts with named parameters (":prmIBAN").
// Parameters listed in likeParams take patterns with "*" as the any-text wildcard.
struct StoredQuery
{
    QString name;
    QString sql;
    QStringList params;
    QStringList likeParams;
    bool action = false;
};

namespace StoredQueries {
const StoredQuery *find(const QString &name); // names compared without case
QStringList names();
bool exists(const QString &name);
} // namespace StoredQueries
