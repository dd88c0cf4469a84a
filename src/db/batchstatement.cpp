#include "db/batchstatement.h"

#include "db/database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QVariant>

#include <sqlite3.h>

namespace {
// The SQLite connection under a QtSql connection, or nullptr for any other engine. QtSql's
// SQLite driver uses the system's libsqlite3, the library linked here.
sqlite3 *sqliteHandle(Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}
} // namespace

BatchStatement::BatchStatement(Database &db, const QString &sql)
    : m_db(db)
{
    if (sqlite3 *handle = sqliteHandle(db)) {
        if (sqlite3_prepare_v3(handle, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr)
            != SQLITE_OK)
            throw DbError(DbErrorCode::General, QString::fromUtf8(sqlite3_errmsg(handle)));
        m_texts.resize(sqlite3_bind_parameter_count(m_stmt) + 1);
        return;
    }
    m_query = std::make_unique<QSqlQuery>(db.connection());
    if (!m_query->prepare(sql))
        throw db.errorFrom(m_query->lastError());
}

BatchStatement::~BatchStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void BatchStatement::bind(int index, const QString &text)
{
    if (!m_stmt) {
        m_query->bindValue(index - 1, text);
        return;
    }
    if (text.isNull()) {
        sqlite3_bind_null(m_stmt, index);
        return;
    }
    // The database keeps UTF-8: the text is encoded here once, into a buffer that each place
    // keeps from row to row, so that neither side allocates per value.
    QByteArray &bytes = m_texts[index];
    const qsizetype needed = text.size() * 3;
    if (bytes.size() < needed)
        bytes.resize(needed);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const char *end = utf8.appendToBuffer(bytes.data(), text);
    sqlite3_bind_text(m_stmt, index, bytes.constData(), int(end - bytes.constData()), SQLITE_STATIC);
}

void BatchStatement::bind(int index, int value)
{
    if (m_stmt)
        sqlite3_bind_int(m_stmt, index, value);
    else
        m_query->bindValue(index - 1, value);
}

void BatchStatement::bind(int index, double value)
{
    if (m_stmt)
        sqlite3_bind_double(m_stmt, index, value);
    else
        m_query->bindValue(index - 1, value);
}

void BatchStatement::exec()
{
    if (!m_stmt) {
        if (!m_query->exec())
            throw m_db.errorFrom(m_query->lastError());
        return;
    }
    const int rc = sqlite3_step(m_stmt);
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        const int primary = rc & 0xff;
        if (primary == SQLITE_CONSTRAINT)
            throw DbError(rc == SQLITE_CONSTRAINT_FOREIGNKEY ? DbErrorCode::RelatedRecords : DbErrorCode::DuplicateKey,
                          text);
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw DbError(DbErrorCode::FileInUse, text);
        throw DbError(DbErrorCode::General, text);
    }
}

namespace {
constexpr qint64 kDefaultPageCacheKib = 2000; // the engine's own default

// The cache's size only tunes the writing: a connection that refuses it writes all the same.
void setPageCacheKib(Database &db, qint64 kib)
{
    if (!sqliteHandle(db))
        return;
    try {
        db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
    } catch (const DbError &) {
    }
}
} // namespace

void reservePageCache(Database &db, qint64 bytes)
{
    setPageCacheKib(db, kDefaultPageCacheKib + qMax<qint64>(bytes, 0) / 1024);
}

void resetPageCache(Database &db)
{
    setPageCacheKib(db, kDefaultPageCacheKib);
}
