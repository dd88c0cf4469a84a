// MDB Tools' headers pull in glib inside their C block; glib comes first so that its C++
// parts are not read as C. They stay inside this file.
#include <glib.h>

#include <mdbsql.h>
#include <mdbtools.h>

#include "import/accessfile.h"

#include "import/outsidesource.h"

#include <QFile>
#include <QMutex>

namespace {
// The library's SQL parser keeps state between calls; one user at a time.
QMutex &libraryLock()
{
    static QMutex lock;
    return lock;
}

bool numericType(int type)
{
    switch (type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return true;
    default:
        return false;
    }
}

class Sql
{
public:
    Sql()
        : m_sql(mdb_sql_init())
    {
    }
    ~Sql()
    {
        if (m_sql) {
            mdb_sql_reset(m_sql);
            mdb_sql_exit(m_sql);
        }
    }
    Sql(const Sql &) = delete;
    Sql &operator=(const Sql &) = delete;

    bool open(const QString &path, QString *error)
    {
        if (!QFile::exists(path)) {
            if (error)
                *error = path;
            return false;
        }
        QByteArray name = QFile::encodeName(path);
        if (!mdb_sql_open(m_sql, name.data())) {
            if (error)
                *error = QString::fromUtf8(mdb_sql_last_error(m_sql));
            if (error && error->isEmpty())
                *error = QStringLiteral("Keine Access-Datenbank: %1").arg(path);
            return false;
        }
        // Dates come as ISO text and are shown in the program's format afterwards.
        mdb_set_date_fmt(m_sql->mdb, "%Y-%m-%d %H:%M:%S");
        return true;
    }
    MdbSQL *get() const { return m_sql; }

private:
    MdbSQL *m_sql;
};
} // namespace

namespace AccessFile {
bool tables(const QString &path, QStringList *names, QString *error, QStringList *queries)
{
    QMutexLocker locker(&libraryLock());
    Sql sql;
    if (!sql.open(path, error))
        return false;
    MdbHandle *mdb = sql.get()->mdb;
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        if (error)
            *error = QStringLiteral("Der Katalog der Datei kann nicht gelesen werden.");
        return false;
    }
    names->clear();
    if (queries)
        queries->clear();
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            *names << QString::fromUtf8(entry->object_name);
        else if (queries && entry->object_type == MDB_QUERY && entry->object_name[0] != '~')
            *queries << QString::fromUtf8(entry->object_name); // "~sq_…" are the forms' own
    }
    return true;
}

QStringList columns(const QString &path, const QString &table)
{
    QMutexLocker locker(&libraryLock());
    Sql sql;
    if (!sql.open(path, nullptr))
        return {};
    MdbHandle *mdb = sql.get()->mdb;
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return {};
    QByteArray name = table.toUtf8();
    MdbTableDef *def = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!def)
        return {};
    QStringList result;
    if (mdb_read_columns(def)) {
        for (unsigned int i = 0; i < def->num_cols; ++i)
            result << QString::fromUtf8(static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i))->name);
    }
    mdb_free_tabledef(def);
    return result;
}

bool select(const QString &path, const QString &statement, OutsideRows *rows, QString *error)
{
    QMutexLocker locker(&libraryLock());
    Sql sql;
    if (!sql.open(path, error))
        return false;
    MdbSQL *s = sql.get();
    const QByteArray text = statement.toUtf8();
    mdb_sql_run_query(s, text.constData());
    if (mdb_sql_has_error(s) || !s->cur_table) {
        if (error) {
            *error = QString::fromUtf8(mdb_sql_last_error(s));
            if (error->isEmpty())
                *error = QStringLiteral("Die Anweisung kann nicht ausgeführt werden.");
        }
        return false;
    }
    *rows = OutsideRows();
    QList<bool> dates;
    MdbTableDef *table = s->cur_table;
    for (unsigned int i = 0; i < s->num_columns; ++i) {
        const char *name = static_cast<MdbSQLColumn *>(g_ptr_array_index(s->columns, i))->name;
        rows->columns << QString::fromUtf8(name);
        bool numeric = false;
        bool date = false;
        for (unsigned int c = 0; c < table->num_cols; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
            if (g_ascii_strcasecmp(col->name, name) == 0) {
                numeric = numericType(col->col_type);
                date = col->col_type == MDB_DATETIME;
            }
        }
        rows->numeric << numeric;
        dates << date;
    }
    // Running the query binds every column already; binding again would leave the first set empty.
    if (!s->bound_values || s->bound_values->len < s->num_columns)
        mdb_sql_bind_all(s);
    while (mdb_sql_fetch_row(s, table)) {
        QStringList row;
        for (unsigned int i = 0; i < s->num_columns; ++i) {
            const QString cell = QString::fromUtf8(static_cast<const char *>(g_ptr_array_index(s->bound_values, i)));
            row << (dates.value(i) ? outsideDateText(cell) : cell);
        }
        rows->rows << row;
    }
    return true;
}
} // namespace AccessFile
