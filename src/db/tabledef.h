#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Column kinds of the data tables. The declared SQL type keeps the kind visible in the
// database file, so that tools and tests can read it back.
enum class ColumnKind {
    Text, // text of at most size characters (0: unlimited)
    Byte, // 0..255
    Integer, // 16-bit
    Long, // 32-bit
    Double,
    Date, // ISO text, date or date and time
    YesNo, // -1 true, 0 false
};

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int size = 0;
    QVariant defaultValue;
    bool allowZeroLength = true;
    bool primaryKey = false; // an INTEGER PRIMARY KEY for numeric kinds, a plain key otherwise

    QString declaredType() const;
    QString sql() const; // the column definition inside CREATE TABLE / ADD COLUMN
    QString serverSql() const; // the same for a server database (PostgreSQL), name in lower case
};

struct IndexDef
{
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;

    const ColumnDef *column(const QString &name) const;
};
