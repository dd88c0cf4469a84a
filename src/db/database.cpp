#include "db/database.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/odbcsources.h"
#include "db/schema.h"
#include "db/storedqueries.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>

namespace {
QAtomicInt s_connectionCounter;

// Databases still open at exit are closed by an exit handler registered right after QtSql's
// connection list came into being, so it runs while that list still exists and before the
// function statics that hold the program's shared handles are destroyed. The list itself is
// never destroyed.
QList<Database *> &openDatabases()
{
    static auto *list = new QList<Database *>;
    return *list;
}

void closeAllDatabases()
{
    const QList<Database *> open = openDatabases();
    for (Database *db : open)
        db->close();
}

// Creates a folder and any missing folders above it, each for the user only.
bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makePrivateFolder(parent))
        return false;
    return QDir().mkdir(clean, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(clean).isDir();
}

// The program's SQL as the server takes it. Text columns there carry a collation that
// ignores case, which answers COLLATE NOCASE; LIKE, which that collation does not serve,
// becomes ILIKE on the column read with the plain collation. Result names given with AS are
// quoted, so that they keep their spelling as on SQLite. Quoted text is left alone.
QString serverDialect(const QString &sql)
{
    static const QRegularExpression nocase(QStringLiteral("\\s+COLLATE\\s+NOCASE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(QStringLiteral("\\b(NOT\\s+)?LIKE\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alias(QStringLiteral("\\bAS\\s+([A-Za-z_][A-Za-z0-9_]*)(?=\\s*(,|\\bFROM\\b|$))"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result;
    result.reserve(sql.size() + 32);
    qsizetype start = 0;
    const auto plain = [&](qsizetype end) {
        QString part = sql.mid(start, end - start);
        part.replace(nocase, QString());
        part.replace(like, QStringLiteral("COLLATE \"C\" \\1ILIKE"));
        part.replace(alias, QStringLiteral("AS \"\\1\""));
        result += part;
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar quote = sql.at(i);
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"'))
            continue;
        plain(i);
        qsizetype end = i + 1;
        while (end < sql.size()) {
            if (sql.at(end) == quote) {
                if (end + 1 < sql.size() && sql.at(end + 1) == quote) {
                    end += 2;
                    continue;
                }
                break;
            }
            ++end;
        }
        end = qMin(end + 1, sql.size());
        result += sql.mid(i, end - i);
        start = end;
        i = end - 1;
    }
    plain(sql.size());
    return result;
}

std::function<void(bool)> &busyNotifierFunction()
{
    static std::function<void(bool)> notifier;
    return notifier;
}

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
bool isBusy(const QSqlError &error)
{
    const int primary = error.nativeErrorCode().toInt() & 0xff;
    return primary == 5 || primary == 6;
}

// The ODBC driver of QtSql logs every statement the server refuses, also those the program
// runs expecting a refusal; the program reports real failures itself, once and in words.
QtMessageHandler s_previousMessageHandler = nullptr;

void withoutOdbcWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QODBC")))
        return;
    if (s_previousMessageHandler)
        s_previousMessageHandler(type, context, message);
}

// A short wait shows nothing, so that the windows do not flicker on every brief lock.
constexpr qint64 kBusyShownAfterMs = 300;
constexpr int kBusyStepMs = 25;

// One step of waiting for another writer: starts the wait's clock, shows the wait once it
// lasts, and sleeps briefly. The caller checks first that time is left to wait.
void waitStep(qint64 &busySince)
{
    if (busySince < 0)
        busySince = steadyMs();
    if (steadyMs() - busySince >= kBusyShownAfterMs) {
        if (const auto &notify = busyNotifierFunction())
            notify(true);
    }
    sqlite3_sleep(kBusyStepMs);
}

QString quoted(const QString &identifier)
{
    QString name = identifier;
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}
} // namespace

QString Database::quoteName(const QString &name) const
{
    return quoted(m_server ? name.toLower() : name);
}

Database::Database()
    : m_connectionName(QStringLiteral("zahlorix-%1").arg(s_connectionCounter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
}

void Database::open(const QString &path)
{
    if (!QFileInfo::exists(path))
        throw DbError(DbErrorCode::FileNotFound,
                      QStringLiteral("Die Datenbankdatei %1 wurde nicht gefunden.").arg(path));
    openOrCreate(path);
}

void Database::openOrCreate(const QString &path)
{
    close();
    const QFileInfo info(path);
    if (!info.dir().exists() && !makePrivateFolder(info.absolutePath()))
        throw DbError(DbErrorCode::FileNotFound,
                      QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(info.absolutePath()));
    // The data hold names and IBANs: a new file is the user's alone. SQLite takes an empty
    // file as a new database and gives its journal the file's permissions.
    if (!info.exists()) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DbError(DbErrorCode::FileNotFound,
                          QStringLiteral("Die Datenbankdatei %1 kann nicht angelegt werden: %2")
                              .arg(info.absoluteFilePath(), fileErrorText(file)));
    }

    bool secondsOk = false;
    const int seconds = Settings::read(QStringLiteral("BusyTimeout"), QStringLiteral("60")).toInt(&secondsOk);
    m_busyTimeoutMs = secondsOk && seconds >= 0 ? qint64(seconds) * 1000 : 60000;
    {
        // Only the connection list keeps the connection, so that closing it after a failure
        // below leaves nothing in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
        if (!db.open()) {
            const DbError error = errorFrom(db.lastError(), path);
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw error;
        }
    }
    m_path = info.absoluteFilePath();
    registerOpen();
    installBusyHandler();
    try {
        // Reading the schema proves that the file is a database at all.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    } catch (...) {
        close();
        throw;
    }
}

void Database::registerOpen()
{
    static const bool exitHandlerAdded = [] {
        std::atexit(closeAllDatabases);
        return true;
    }();
    Q_UNUSED(exitHandlerAdded);
    openDatabases().append(this);
}

void Database::openServer(const QString &source, const QString &password)
{
    close();
    const QString shown = withoutCredentials(source).trimmed();
    if (source.trimmed().isEmpty())
        throw DbError(DbErrorCode::FileNotFound, QStringLiteral("Es ist keine Serverdatenbank angegeben."));
    // The PostgreSQL driver wraps each statement in a savepoint of its own by default, and
    // releasing it would release the savepoints of nested transactions too: the driver leaves
    // failures to the transactions of this class instead.
    QString text = odbcConnectionText(source) + QStringLiteral(";Protocol=7.4-0");
    if (!password.isEmpty()) {
        // In braces, so that a ";" or "}" inside the password stays part of it.
        QString escaped = password;
        escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
        text += QStringLiteral(";PWD={") + escaped + QLatin1Char('}');
    }
    static const bool filterInstalled = [] {
        s_previousMessageHandler = qInstallMessageHandler(withoutOdbcWarnings);
        return true;
    }();
    Q_UNUSED(filterInstalled);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_connectionName);
    db.setDatabaseName(text);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
    if (!db.open()) {
        m_path = shown;
        const DbError error = serverErrorFrom(db.lastError());
        m_path.clear();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw error;
    }
    db = QSqlDatabase(); // the connection list keeps it, see openOrCreate()
    m_path = shown;
    m_server = true;
    registerOpen();
    try {
        exec(QStringLiteral("SELECT 1"));
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (!openDatabases().removeOne(this))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_path.clear();
    m_transactionDepth = 0;
    m_server = false;
}

bool Database::isOpen() const
{
    return openDatabases().contains(this);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::setStampIdentity(const QString &userName, const QString &computerName)
{
    m_stampUser = userName;
    m_stampComputer = computerName;
}

DbError Database::serverErrorFrom(const QSqlError &error) const
{
    // The ODBC driver manager and the server's driver tell the cause in their own words; the
    // states are too coarse (a refused login and an unreachable server both give 08001).
    const QString text = error.text().trimmed();
    const QString state = error.nativeErrorCode();
    const auto says = [&](const char *words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (says("Data source name not found") || says("Can't open lib") || state.startsWith(QLatin1String("IM002")))
        return DbError(
            DbErrorCode::FileNotFound,
            QStringLiteral("Die ODBC-Datenquelle %1 ist nicht eingerichtet (odbc.ini): %2").arg(m_path, text));
    if (says("password authentication failed") || says("no password supplied") || says("authentication failed")
        || (says("role") && says("does not exist")) || says("pg_hba.conf") || state.startsWith(QLatin1String("28")))
        return DbError(DbErrorCode::LoginRefused,
                       QStringLiteral("Der Datenbankserver von %1 hat die Anmeldung abgelehnt: %2").arg(m_path, text));
    if (says("database") && says("does not exist"))
        return DbError(DbErrorCode::FileNotFound,
                       QStringLiteral("Die Datenbank von %1 gibt es auf dem Server nicht: %2").arg(m_path, text));
    if (says("could not connect") || says("connection refused") || says("could not translate host name")
        || says("No such file or directory") || says("timeout") || says("timed out")
        || state.startsWith(QLatin1String("08")))
        return DbError(DbErrorCode::ServerUnreachable,
                       QStringLiteral("Der Datenbankserver von %1 ist nicht erreichbar: %2").arg(m_path, text));
    if (says("duplicate key") || state.startsWith(QLatin1String("23505")))
        return DbError(DbErrorCode::DuplicateKey, text);
    if (says("foreign key") || state.startsWith(QLatin1String("23503")))
        return DbError(DbErrorCode::RelatedRecords, text);
    if (says("null value in column") || state.startsWith(QLatin1String("23502")))
        return DbError(DbErrorCode::InvalidNull, text);
    if (says("read-only transaction") || says("permission denied"))
        return DbError(DbErrorCode::ReadOnly,
                       QStringLiteral("Die Datenbank %1 kann nicht geändert werden: %2").arg(m_path, text));
    return DbError(DbErrorCode::General, text);
}

DbError Database::errorFrom(const QSqlError &error, const QString &file) const
{
    if (m_server && file.isEmpty())
        return serverErrorFrom(error);
    // The engine's own words name the cause; the statement stays out of every message.
    const QString text = error.text().trimmed();
    const QString description = file.isEmpty() ? text : text + QStringLiteral(" (") + file + QLatin1Char(')');
    const QString where = file.isEmpty() ? m_path : file;
    const int native = error.nativeErrorCode().toInt();
    const int primary = native & 0xff;
    if (native == 787 || text.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
        return DbError(DbErrorCode::RelatedRecords, description);
    if (native == 1555 || native == 2067 || text.contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive))
        return DbError(DbErrorCode::DuplicateKey, description);
    if (native == 1299 || text.contains(QLatin1String("NOT NULL constraint"), Qt::CaseInsensitive))
        return DbError(DbErrorCode::InvalidNull, description);
    if (primary == 8)
        return DbError(
            DbErrorCode::ReadOnly,
            QStringLiteral("Die Datenbank %1 ist schreibgeschützt und kann nicht geändert werden.").arg(where));
    if (primary == 13)
        return DbError(DbErrorCode::DiskFull,
                       QStringLiteral("Auf dem Datenträger der Datenbank %1 ist kein Platz mehr frei.").arg(where));
    if (primary == 5 || primary == 6) {
        // The driver's "database is locked" tells a person nothing about what to do.
        const bool english = AppState::instance().LanguageCode == QLatin1String("GB");
        const qint64 seconds = m_busyTimeoutMs / 1000;
        return DbError(DbErrorCode::FileInUse,
                       (english ? QStringLiteral("The database %1 is being written by another program; the program "
                                                 "waited %2 seconds for it and gave up. Please try again shortly.")
                                : QStringLiteral("Die Datenbank %1 wird gerade von einem anderen Programm beschrieben; "
                                                 "nach %2 Sekunden Warten wurde aufgegeben. Bitte versuchen Sie es "
                                                 "gleich noch einmal."))
                           .arg(where)
                           .arg(seconds));
    }
    if (primary == 14)
        return DbError(DbErrorCode::FileNotFound, description);
    return DbError(DbErrorCode::General, description);
}

QVariant Database::toStorage(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd")))
                                        : QVariant(QMetaType::fromType<QString>());
    case QMetaType::QDateTime:
        return value.toDateTime().isValid()
            ? QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            : QVariant(QMetaType::fromType<QString>());
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    default:
        return value;
    }
}

QString Database::likePattern(const QString &pattern)
{
    QString result;
    result.reserve(pattern.size());
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            result += QLatin1Char('%');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            result += QLatin1Char('\\') + c;
        else
            result += c;
    }
    return result;
}

QSqlQuery Database::prepare(const QString &sql, const QVariantMap &params) const
{
    if (!isOpen())
        throw DbError(DbErrorCode::General, QStringLiteral("Die Datenbank ist nicht geöffnet."));
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    // Preparing reads the schema, which may wait for another writer too.
    if (!query.prepare(m_server ? serverDialect(sql) : sql)) {
        busyDone();
        throw errorFrom(query.lastError());
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), toStorage(it.value()));
    return query;
}

QSqlQuery Database::exec(const QString &sql, const QVariantMap &params) const
{
    QSqlQuery query = prepare(sql, params);
    if (!execWaiting(query, !m_server && m_transactionDepth == 0))
        throw errorFrom(query.lastError());
    return query;
}

void Database::setBusyNotifier(std::function<void(bool waiting)> notifier)
{
    busyNotifierFunction() = std::move(notifier);
}

QString Database::busyWaitingText()
{
    return AppState::instance().LanguageCode == QLatin1String("GB")
        ? QStringLiteral("The database is being written by another program – please wait …")
        : QStringLiteral("Die Datenbank wird gerade von einem anderen Programm beschrieben – bitte warten …");
}

void Database::installBusyHandler()
{
    const QVariant handle = connection().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData()))
            sqlite3_busy_handler(db, &Database::busyHandler, this);
    }
}

int Database::busyHandler(void *database, int)
{
    auto *db = static_cast<Database *>(database);
    if (!db->busyLeft())
        return 0;
    waitStep(db->m_busySince);
    return 1;
}

bool Database::busyLeft() const
{
    return m_busySince < 0 || steadyMs() - m_busySince < m_busyTimeoutMs;
}

void Database::busyDone() const
{
    if (m_busySince < 0)
        return;
    const bool shown = steadyMs() - m_busySince >= kBusyShownAfterMs;
    m_busySince = -1;
    if (const auto &notify = busyNotifierFunction(); notify && shown)
        notify(false);
}

bool Database::execWaiting(QSqlQuery &query, bool mayRetry) const
{
    for (;;) {
        if (query.exec()) {
            busyDone();
            return true;
        }
        // The engine turns a statement away without waiting where waiting could deadlock; once
        // the statement let its locks go it may try again, within the same time.
        if (!mayRetry || !isBusy(query.lastError()) || !busyLeft()) {
            busyDone();
            return false;
        }
        waitStep(m_busySince);
    }
}

int Database::execute(const QString &sql, const QVariantMap &params) const
{
    return exec(sql, params).numRowsAffected();
}

QVariant Database::scalar(const QString &sql, const QVariantMap &params) const
{
    QSqlQuery query = exec(sql, params);
    if (query.next())
        return query.value(0);
    return {};
}

Cursor Database::snapshot(const QString &sql, const QVariantMap &params)
{
    Cursor cursor;
    cursor.m_db = this;
    cursor.m_sql = sql;
    cursor.m_params = params;
    cursor.load();
    return cursor;
}

Cursor Database::openTable(const QString &table, const QString &where, const QVariantMap &params,
                           const QString &orderBy)
{
    Cursor cursor;
    cursor.m_db = this;
    cursor.m_table = table;
    const TableDef *def = Schema::mainTable(table);
    if (!def)
        def = Schema::languageTable(table);
    for (const ColumnDef &column : def ? def->columns : QList<ColumnDef>()) {
        if (column.primaryKey)
            cursor.m_keyColumn = column.name;
    }
    // A SQLite table of an earlier version may not have its key yet: its rowid stands in.
    if (!m_server && (cursor.m_keyColumn.isEmpty() || !hasColumn(table, cursor.m_keyColumn)))
        cursor.m_hiddenKey = true;
    QString sql = (cursor.m_hiddenKey ? QStringLiteral("SELECT rowid AS \"__rowid\", * FROM ")
                                      : QStringLiteral("SELECT * FROM "))
        + quoteName(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    cursor.m_sql = sql;
    cursor.m_params = params;
    cursor.load();
    return cursor;
}

namespace {
// Parameter names are matched without case to the query's own; Like parameters get their
// "*" patterns translated.
QVariantMap boundParams(const StoredQuery &query, const QVariantMap &params)
{
    QVariantMap result;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString name = it.key();
        for (const QString &declared : query.params) {
            if (declared.compare(name, Qt::CaseInsensitive) == 0)
                name = declared;
        }
        result.insert(name, query.likeParams.contains(name) ? QVariant(Database::likePattern(it->toString())) : *it);
    }
    return result;
}
} // namespace

Cursor Database::openQuery(const QString &name, const QVariantMap &params)
{
    const StoredQuery *query = StoredQueries::find(name);
    if (!query)
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Abfrage %1 gibt es nicht.").arg(name));
    return snapshot(query->sql, boundParams(*query, params));
}

QSqlQuery Database::execQuery(const QString &name, const QVariantMap &params) const
{
    const StoredQuery *query = StoredQueries::find(name);
    if (!query)
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Abfrage %1 gibt es nicht.").arg(name));
    return exec(query->sql, boundParams(*query, params));
}

int Database::executeQuery(const QString &name, const QVariantMap &params)
{
    const StoredQuery *query = StoredQueries::find(name);
    if (!query)
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Abfrage %1 gibt es nicht.").arg(name));
    const QVariantMap bound = boundParams(*query, params);
    Transaction transaction(*this);
    int changed = 0;
    // An action query may hold several statements separated by ";" on their own line.
    const QStringList statements = query->sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (const QString &statement : statements) {
        QVariantMap own;
        for (auto it = bound.cbegin(); it != bound.cend(); ++it) {
            if (statement.contains(QLatin1Char(':') + it.key()))
                own.insert(it.key(), it.value());
        }
        changed += execute(statement, own);
    }
    transaction.commit();
    return changed;
}

void Database::begin()
{
    if (m_transactionDepth == 0) {
        if (m_server) {
            // The ODBC driver ends autocommit for the transaction and starts it again after.
            QSqlDatabase db = connection();
            if (!db.transaction())
                throw errorFrom(db.lastError());
        } else {
            // Takes the write lock at once, so two writers never both read and then collide.
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_transactionDepth));
    }
    ++m_transactionDepth;
}

void Database::commit()
{
    if (m_transactionDepth == 0)
        throw DbError(DbErrorCode::General, QStringLiteral("Keine Transaktion offen."));
    if (m_transactionDepth == 1) {
        if (m_server) {
            QSqlDatabase db = connection();
            if (!db.commit())
                throw errorFrom(db.lastError());
        } else {
            // A commit turned away as busy leaves the transaction open: it is tried again.
            QSqlQuery query = prepare(QStringLiteral("COMMIT"), {});
            if (!execWaiting(query, true))
                throw errorFrom(query.lastError());
        }
    } else {
        exec(QStringLiteral("RELEASE sp%1").arg(m_transactionDepth - 1));
    }
    --m_transactionDepth;
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    --m_transactionDepth;
    if (m_transactionDepth == 0) {
        if (m_server) {
            QSqlDatabase db = connection();
            if (!db.rollback())
                throw errorFrom(db.lastError());
        } else {
            exec(QStringLiteral("ROLLBACK"));
        }
    } else {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(m_transactionDepth));
        exec(QStringLiteral("RELEASE sp%1").arg(m_transactionDepth));
    }
}

QStringList Database::tables() const
{
    QStringList result;
    if (m_server) {
        // The tables of the connection's own schema, by the program's spelling of each name.
        QSqlQuery query = exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                              "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"));
        while (query.next())
            result << Schema::canonicalName(query.value(0).toString());
        return result;
    }
    QSqlQuery query = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    while (query.next())
        result << query.value(0).toString();
    return result;
}

bool Database::hasTable(const QString &table) const
{
    // Names are compared exactly, as the engine's table test does; the server's names are
    // given in the program's spelling by tables().
    if (m_server)
        return tables().contains(table);
    // One look-up in the schema, not the list of every table: several commands ask at start.
    return scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :name AND name NOT LIKE "
                                 "'sqlite\\_%' ESCAPE '\\'"),
                  {{QStringLiteral("name"), table}})
        .isValid();
}

QStringList Database::columns(const QString &table) const
{
    QStringList result;
    if (m_server) {
        QSqlQuery query = exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                              "current_schema() AND table_name = :table ORDER BY ordinal_position"),
                               {{QStringLiteral("table"), table.toLower()}});
        while (query.next())
            result << Schema::canonicalName(query.value(0).toString());
        return result;
    }
    QSqlQuery query = exec(QStringLiteral("SELECT name FROM pragma_table_info(:table) ORDER BY cid"),
                           {{QStringLiteral("table"), table}});
    while (query.next())
        result << query.value(0).toString();
    return result;
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    return columns(table).contains(column, Qt::CaseInsensitive);
}

void Database::createTable(const TableDef &table)
{
    QStringList parts;
    for (const ColumnDef &column : table.columns)
        parts << (m_server ? column.serverSql() : column.sql());
    Transaction transaction(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table.name), parts.join(QStringLiteral(", "))));
    for (const IndexDef &index : table.indexes) {
        QStringList cols;
        for (const QString &c : index.columns)
            cols << quoteName(c);
        execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(index.name),
                         quoteName(table.name), cols.join(QStringLiteral(", "))));
    }
    transaction.commit();
}

void Database::addColumn(const QString &table, const ColumnDef &column, int position, const TableDef *known)
{
    const QStringList existing = columns(table);
    if (existing.isEmpty())
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Tabelle %1 gibt es nicht.").arg(table));
    if (position < 0 || position > existing.size())
        position = int(existing.size());
    // SQLite adds a key column only by rebuilding the table. The server adds every column at
    // the end: its tables are made whole by the server set-up and never rebuilt.
    if (m_server) {
        execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteName(table), column.serverSql()));
        return;
    }
    if (position == existing.size() && !column.primaryKey) {
        execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(table), column.sql()));
        return;
    }

    // Rebuild the table with the new column in place. Existing rows get null in it, as a
    // column added to a filled table has no value yet; a new key numbers them in their stored
    // order instead, so every row keeps a key.
    QStringList definitions;
    {
        QSqlQuery info
            = exec(QStringLiteral(
                       "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(:table) ORDER BY cid"),
                   {{QStringLiteral("table"), table}});
        while (info.next()) {
            const QString name = info.value(0).toString();
            if (const ColumnDef *def = known ? known->column(name) : nullptr) {
                definitions << def->sql();
                continue;
            }
            QString sql = quoted(name) + QLatin1Char(' ') + info.value(1).toString();
            if (info.value(4).toInt() == 1)
                sql += QStringLiteral(" PRIMARY KEY");
            if (info.value(2).toInt() != 0)
                sql += QStringLiteral(" NOT NULL");
            if (!info.value(3).isNull())
                sql += QStringLiteral(" DEFAULT ") + info.value(3).toString();
            definitions << sql;
        }
    }
    definitions.insert(position, column.sql());

    QStringList indexSql;
    {
        QSqlQuery indexes
            = exec(QStringLiteral(
                       "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = :table AND sql IS NOT NULL"),
                   {{QStringLiteral("table"), table}});
        while (indexes.next())
            indexSql << indexes.value(0).toString();
    }

    QStringList quotedExisting;
    for (const QString &name : existing)
        quotedExisting << quoted(name);
    const QString temp = table + QStringLiteral("__rebuild");

    Transaction transaction(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(temp), definitions.join(QStringLiteral(", "))));
    execute(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, %4 FROM %5 ORDER BY rowid")
                .arg(quoted(temp), quotedExisting.join(QStringLiteral(", ")), quoted(column.name),
                     column.primaryKey ? QStringLiteral("rowid") : QStringLiteral("NULL"), quoted(table)));
    execute(QStringLiteral("DROP TABLE %1").arg(quoted(table)));
    execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(temp), quoted(table)));
    for (const QString &sql : indexSql)
        execute(sql);
    transaction.commit();
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.rollback();
        } catch (...) {
            // Nothing more can be done for a connection that refuses the rollback.
        }
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_open = false;
}
