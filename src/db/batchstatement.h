#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class Database;
class QSqlQuery;
struct sqlite3_stmt;

// A statement prepared once and run for many rows, with positional "?" placeholders counted
// from 1. Values stay bound between runs, so values common to all rows are bound once. On
// SQLite it drives the engine's own statement, because QtSql's cost per bound value dominates
// large archives; other engines go through QSqlQuery.
class BatchStatement
{
public:
    BatchStatement(Database &db, const QString &sql); // throws DbError
    ~BatchStatement();
    BatchStatement(const BatchStatement &) = delete;
    BatchStatement &operator=(const BatchStatement &) = delete;

    void bind(int index, const QString &text); // a null text is SQL NULL
    void bind(int index, int value);
    void bind(int index, double value);
    void exec(); // throws DbError

private:
    Database &m_db;
    sqlite3_stmt *m_stmt = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    QList<QByteArray> m_texts; // per place: the bound text in UTF-8, alive until its next bind
};

// SQLite: room in the connection's page cache for a transaction about to write about `bytes`,
// so that its pages stay in memory until the commit writes each of them once, instead of
// spilling into the file on the way; resetPageCache() gives the default back. Nothing on
// other engines.
void reservePageCache(Database &db, qint64 bytes);
void resetPageCache(Database &db);
