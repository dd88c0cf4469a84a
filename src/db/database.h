#pragma once

#include "db/dberror.h"
#include "db/tabledef.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class Cursor;

// One database, reached through QtSql: a SQLite file, or a server database through ODBC. Every
// statement is prepared and takes its values as bound parameters: callers pass a map from
// parameter name (without the colon) to value. Failures are thrown as DbError with the
// numbers the windows know.
//
// Names: the server folds names written without quotes to lower case, so there the program's
// tables and columns are created in lower case and SQL may name them in any case, unquoted or
// through quoteName(). Fields are read by name without regard to case.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing file (3024 when it does not exist, 3045 when it is locked).
    void open(const QString &path);
    // Opens the file, creating it and its folder when missing.
    void openOrCreate(const QString &path);
    // Opens a server database through ODBC: `source` is a data source name or a connection
    // string (it holds "="). A password given here is added to the connection in memory
    // only. Throws 3024 for an unknown data source, 3151 when the server cannot be reached
    // and 3029 when it refuses the login.
    void openServer(const QString &source, const QString &password = {});
    void close();
    bool isOpen() const;
    bool isServer() const { return m_server; }
    // The file path, or for a server database its source without any password.
    QString path() const { return m_path; }
    QSqlDatabase connection() const;

    // Stamps written into DatumAnlage/Anwender/Computer by updatable cursors.
    void setStampIdentity(const QString &userName, const QString &computerName);
    QString stampUser() const { return m_stampUser; }
    QString stampComputer() const { return m_stampComputer; }

    // Runs one statement and returns the active query (for reading rows).
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {}) const;
    // Runs an action statement and returns the number of rows it changed.
    int execute(const QString &sql, const QVariantMap &params = {}) const;
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantMap &params = {}) const;

    // A read-only cursor over the rows of a statement.
    Cursor snapshot(const QString &sql, const QVariantMap &params = {});
    // An updatable cursor over the rows of one table, optionally filtered and ordered.
    Cursor openTable(const QString &table, const QString &where = {}, const QVariantMap &params = {},
                     const QString &orderBy = {});
    // A read-only cursor over a named query of the program (see StoredQueries).
    Cursor openQuery(const QString &name, const QVariantMap &params = {});
    // Runs a named query and returns the active forward-only query, for readers that go
    // through a long result once instead of holding it in a cursor.
    QSqlQuery execQuery(const QString &name, const QVariantMap &params = {}) const;
    // Runs a named action query as a whole: it completes or changes nothing.
    int executeQuery(const QString &name, const QVariantMap &params = {});

    // Transactions nest: an inner begin() becomes a savepoint of the outer one.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    QStringList tables() const;
    bool hasTable(const QString &table) const;
    QStringList columns(const QString &table) const;
    bool hasColumn(const QString &table, const QString &column) const;
    void createTable(const TableDef &table);
    // Adds a column; a position (0-based) inside the existing columns, or a key column,
    // rebuilds the table with its rows, indexes and the definitions known from `known`, in
    // one transaction. A new key column takes each row's rowid.
    void addColumn(const QString &table, const ColumnDef &column, int position = -1, const TableDef *known = nullptr);

    // A table or column name as SQL takes it on this engine, in double quotes.
    QString quoteName(const QString &name) const;

    // Values as the file stores them: dates as ISO text, yes/no as -1/0.
    static QVariant toStorage(const QVariant &value);
    // A Like pattern with "*" as the any-text wildcard, turned into an SQL LIKE pattern to be
    // used with ESCAPE '\'.
    static QString likePattern(const QString &pattern);

    // The failure as the windows know it; `file` names the file concerned when it is not this
    // database. Messages never carry the statement.
    DbError errorFrom(const QSqlError &error, const QString &file = {}) const;

    // While another program writes a SQLite database, statements wait for it, up to the
    // setting BusyTimeout (seconds, default 60); a statement outside a transaction, and a
    // commit, that the engine turns away as busy is tried again within that time. Then the
    // failure says in words that another program writes (FileInUse). The notifier, when set,
    // is called with true while a statement waits (again and again, so a window can show it
    // and repaint) and with false when it no longer waits.
    static void setBusyNotifier(std::function<void(bool waiting)> notifier);
    // The text the windows show while waiting.
    static QString busyWaitingText();

private:
    QSqlQuery prepare(const QString &sql, const QVariantMap &params) const;
    // Runs a prepared statement, trying again while the engine reports busy (see above).
    bool execWaiting(QSqlQuery &query, bool mayRetry) const;
    void installBusyHandler();
    static int busyHandler(void *database, int count);
    bool busyLeft() const; // time is left to wait for another writer
    void busyDone() const;

    QString m_connectionName;
    QString m_path;
    QString m_stampUser;
    QString m_stampComputer;
    int m_transactionDepth = 0;
    bool m_server = false;
    mutable qint64 m_busySince = -1; // when the present wait began (ms, steady clock); -1 none
    qint64 m_busyTimeoutMs = 60000;

    void registerOpen();
    DbError serverErrorFrom(const QSqlError &error) const;
};

// Begins a transaction and rolls it back unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_open = true;
};
