#pragma once

#include <QString>
#include <QStringList>

struct OutsideRows;

// Access files (.mdb/.accdb) read through MDB Tools' library, which opens them read-only.
namespace AccessFile {
// The user tables of the file, and its stored queries when `queries` is given; false with the
// library's reason when it is no Access file.
bool tables(const QString &path, QStringList *names, QString *error, QStringList *queries = nullptr);
// The columns of one table; empty when it cannot be read.
QStringList columns(const QString &path, const QString &table);
// Runs one statement of MDB Tools' SQL and reads every row.
bool select(const QString &path, const QString &statement, OutsideRows *rows, QString *error);
} // namespace AccessFile
