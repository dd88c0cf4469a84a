/*
 * Opens an outside source and reads rows from it as text. open() picks AccessSource for a file
 * that does not start with the SQLite header, and SqlSource (QtSql with QSQLITE or QODBC)
 * otherwise. Both refuse any statement that isSingleSelect rejects and strip trailing semicolons.
 * SqlSource wraps the SELECT in an outer SELECT with a bound filter condition, while AccessSource
 * filters the returned rows in memory. The free helpers format dates, quote names, build SELECT
 * statements and write checked rows as a transfer file in the transferColumns layout.
 */
#include "import/outsidesource.h"

#include "base/commonhelpers.h"
#include "db/database.h"
#include "db/odbcsources.h"
#include "import/accessfile.h"
#include "reports/listexport.h"

#include <QAtomicInt>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {
// These are the only operators a filter may use, compared after lower-casing. Anything else is
// refused with FilterUngueltig before it can reach SQL text.
const QStringList kOperators {QStringLiteral(">"),  QStringLiteral("<"),  QStringLiteral("<>"),  QStringLiteral("="),
                              QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("like")};

// Integer and floating types count as numeric; every other metatype, text included, does not.
bool isNumericType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A number written with a point ("1234.5", "-3"), as databases hand numbers over.
bool plainNumber(const QString &text, double *value)
{
    // Accepts only digits, an optional leading minus and at most one point followed by digits.
    // "1,5", "1e3" and "1." fail, so locale-formatted or exponent text is not taken as a number.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (!number.match(text.trimmed()).hasMatch())
        return false;
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok;
}

// The filter's value as a number when it is one, in the user's format or with a point.
bool filterNumber(const QString &text, double *value)
{
    // The default locale is tried first, so "12,5" in a German locale gives 12.5. When the locale
    // does not accept the text, the point form is tried.
    bool ok = false;
    *value = QLocale().toDouble(text.trimmed(), &ok);
    return ok || plainNumber(text, value);
}

class SqlSource : public OutsideDatabase
{
public:
    SqlSource(OutsideKind kind, const QString &source)
    {
        // A process-wide counter gives each connection a unique name, so several sources can be
        // open at once without sharing a QtSql connection.
        static QAtomicInt counter;
        m_name = QStringLiteral("zahlorix-outside-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db;
        if (kind == OutsideKind::File) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(source);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
            db.setDatabaseName(odbcConnectionText(kind, source));
            db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=15"));
        }
        // On a failed open, the local handle is released before removeDatabase, so the connection
        // is not in use when it is removed. A file then reports FormatUnbekannt and ODBC a
        // connection error, each with the driver's text.
        if (!db.open()) {
            const QString detail = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw OutsideError {kind == OutsideKind::File ? OutsideMeldung::FormatUnbekannt
                                                          : OutsideMeldung::Verbindungsfehler,
                                detail};
        }
        m_file = kind == OutsideKind::File;
        if (m_file) {
            // A file that is no SQLite database opens without complaint; reading tells.
            QSqlQuery probe(db);
            // If the probe fails, query, handle and connection are released in that order before
            // the throw, for the same reason as above.
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                const QString detail = probe.lastError().text();
                probe = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(m_name);
                throw OutsideError {OutsideMeldung::FormatUnbekannt, detail};
            }
        }
    }

    ~SqlSource() override
    {
        {
            // Any transaction still open is rolled back before closing. The inner block ends the
            // local QSqlDatabase copy, so removeDatabase finds the connection unused.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                if (m_inTransaction)
                    db.rollback();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    // Tables and views as QtSql lists them, without SQLite's own sqlite_ objects.
    QStringList tables() override { return names(QSql::Tables); }
    QStringList queries() override { return names(QSql::Views); }

    QStringList columns(const QString &object) override
    {
        // The record of an empty result: the same on every engine, for tables and views alike.
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // An object whose columns cannot be read gives an empty list, not an error.
        if (!query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(outsideQuoteName(object))))
            return {};
        const QSqlRecord record = query.record();
        QStringList result;
        for (int i = 0; i < record.count(); ++i)
            result << record.fieldName(i);
        return result;
    }

    OutsideRows select(const QString &statement, const OutsideFilter &filter) override
    {
        // Checked before anything runs, so a statement with a second part or with INTO never
        // reaches the source.
        if (!isSingleSelect(statement))
            throw OutsideError {OutsideMeldung::NurEinSelect, {}};
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QString sql = statement.trimmed();
        // Trailing semicolons are removed because the statement becomes a subquery below, where a
        // ";" would break it.
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        double number = 0;
        // Whether the value reads as a number decides the comparison. A numeric value is compared
        // as a bound number; any other value is compared upper-cased on both sides, so case does
        // not matter.
        const bool numericValue = filter.active() && filterNumber(filter.value, &number);
        if (filter.active()) {
            const QString op = filter.op.toLower();
            if (!kOperators.contains(op))
                throw OutsideError {OutsideMeldung::FilterUngueltig, filter.op};
            // The column is quoted and qualified by the subquery alias zx_q, so its name cannot
            // change the SQL. The value enters only as the bound "?".
            const QString column = QStringLiteral("zx_q.") + outsideQuoteName(filter.column);
            QString condition;
            // LIKE always compares as text, with backslash as the escape character. Its pattern
            // comes from Database::likePattern when binding.
            if (op == QLatin1String("like"))
                condition = QStringLiteral("UPPER(%1) LIKE UPPER(?) ESCAPE '\\'").arg(column);
            else if (numericValue)
                condition = column + QLatin1Char(' ') + op + QStringLiteral(" ?");
            else
                condition = QStringLiteral("UPPER(%1) %2 UPPER(?)").arg(column, op);
            // For example, "SELECT * FROM T" with filter Betrag > 100 becomes SELECT * FROM
            // (SELECT * FROM T) zx_q WHERE zx_q."Betrag" > ?.
            sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") zx_q WHERE ") + condition;
        }

        // Whatever the statement does happens inside a transaction that is never committed.
        if (!m_file)
            m_inTransaction = db.transaction();
        // m_inTransaction is true only when the driver actually began a transaction, and only then
        // do the rollbacks below run. SQLite files get none. The query is forward-only because its
        // rows are read once, in order.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // fail() rolls back and throws, so neither failure continues past here.
        if (!query.prepare(sql))
            fail(query);
        // Binds the one value in the same three cases as the condition. A whole number below 1e15
        // in magnitude is bound as qlonglong (100.0 as 100); any other number is bound as double
        // (12.5).
        if (filter.active()) {
            if (filter.op.toLower() == QLatin1String("like"))
                query.addBindValue(Database::likePattern(filter.value));
            else if (numericValue)
                query.addBindValue(number == std::trunc(number) && std::fabs(number) < 1e15
                                       ? QVariant(qlonglong(number))
                                       : QVariant(number));
            else
                query.addBindValue(filter.value);
        }
        if (!query.exec())
            fail(query);

        OutsideRows result;
        // The numeric flags start from the declared field types. A non-null numeric value in any
        // row also sets its column's flag.
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i) {
            result.columns << record.fieldName(i);
            result.numeric << isNumericType(record.field(i).metaType());
        }
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < record.count(); ++i) {
                const QVariant value = query.value(i);
                // NULL becomes an empty text. Doubles are written with 17 significant digits so
                // the value survives the trip through text. Dates go through outsideDateText.
                if (value.isNull()) {
                    row << QString();
                } else {
                    if (isNumericType(value.metaType()))
                        result.numeric[i] = true;
                    const int type = value.metaType().id();
                    if (type == QMetaType::Double)
                        row << QString::number(value.toDouble(), 'g', 17);
                    else if (type == QMetaType::QDate || type == QMetaType::QDateTime)
                        row << outsideDateText(value.toString());
                    else
                        row << value.toString();
                }
            }
            result.rows << row;
        }
        // The result set is finished before the rollback. Whatever the statement changed is then
        // discarded.
        query.finish();
        if (m_inTransaction) {
            db.rollback();
            m_inTransaction = false;
        }
        return result;
    }

private:
    QStringList names(QSql::TableType type) const
    {
        QStringList list = QSqlDatabase::database(m_name, false).tables(type);
        list.removeIf([](const QString &name) { return name.startsWith(QLatin1String("sqlite_")); });
        return list;
    }

    [[noreturn]] void fail(QSqlQuery &query)
    {
        // The driver's text is read before finish() and the rollback. The transaction is then
        // ended and AnweisungFehler is thrown.
        const QString detail = query.lastError().text();
        query.finish();
        if (m_inTransaction) {
            QSqlDatabase::database(m_name, false).rollback();
            m_inTransaction = false;
        }
        throw OutsideError {OutsideMeldung::AnweisungFehler, detail};
    }

    // m_name is the connection name behind every QSqlDatabase::database lookup. m_file marks
    // SQLite files, which run without a transaction. m_inTransaction tells whether a rollback is
    // due.
    QString m_name;
    bool m_file = false;
    bool m_inTransaction = false;
};

class AccessSource : public OutsideDatabase
{
public:
    // Table and query names are read once when the file is opened. A failure throws the
    // OutsideError that AccessFile filled in.
    explicit AccessSource(const QString &path)
        : m_path(path)
    {
        OutsideError error;
        if (!AccessFile::tables(path, &m_tables, &error, &m_queries))
            throw error;
    }

    QStringList tables() override { return m_tables; }
    QStringList queries() override { return m_queries; }
    bool queriesReadable() const override { return false; }
    QStringList columns(const QString &object) override { return AccessFile::columns(m_path, object); }

    // Uses the same single-SELECT check and semicolon stripping as SqlSource, then applies the
    // filter to the rows in memory.
    OutsideRows select(const QString &statement, const OutsideFilter &filter) override
    {
        if (!isSingleSelect(statement))
            throw OutsideError {OutsideMeldung::NurEinSelect, {}};
        QString sql = statement.trimmed();
        while (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        OutsideRows rows;
        OutsideError error;
        if (!AccessFile::select(m_path, sql, &rows, &error))
            throw error;
        if (filter.active())
            applyFilter(rows, filter);
        return rows;
    }

private:
    // MDB Tools' SQL takes no bound values: the condition is applied to the rows read.
    static void applyFilter(OutsideRows &rows, const OutsideFilter &filter)
    {
        const QString op = filter.op.toLower();
        if (!kOperators.contains(op))
            throw OutsideError {OutsideMeldung::FilterUngueltig, filter.op};
        // An exact column name wins. Failing that, a case-insensitive match is searched for, and
        // among several matches the last one is used.
        const qsizetype column = rows.columns.indexOf(filter.column, 0);
        qsizetype found = column;
        if (found < 0) {
            for (qsizetype i = 0; i < rows.columns.size(); ++i) {
                if (rows.columns.at(i).compare(filter.column, Qt::CaseInsensitive) == 0)
                    found = i;
            }
        }
        if (found < 0)
            throw OutsideError {OutsideMeldung::FilterUngueltig, filter.column};
        double wanted = 0;
        // The comparison is numeric only when the value parses as a number; LIKE always works on
        // text.
        const bool numericValue = op != QLatin1String("like") && filterNumber(filter.value, &wanted);
        QRegularExpression like;
        // The pattern is escaped, then the escaped "*" becomes ".*", so "*" is the only wildcard
        // and the whole cell must match, ignoring case. "Mei*" keeps "Meier" and "meister" but not
        // "Obermeier"; "%" and "_" stay literal.
        if (op == QLatin1String("like")) {
            QString pattern = QRegularExpression::escape(filter.value);
            pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
            like = QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                      QRegularExpression::CaseInsensitiveOption
                                          | QRegularExpression::DotMatchesEverythingOption);
        }
        QList<QStringList> kept;
        for (const QStringList &row : std::as_const(rows.rows)) {
            // row.value gives an empty text when the row is shorter than the column index.
            const QString cell = row.value(found);
            bool keep = false;
            if (op == QLatin1String("like")) {
                keep = like.match(cell).hasMatch();
            } else {
                // order is -1, 0 or 1 for numbers, and the sign of a case-insensitive compare for
                // text. With a numeric filter, a non-number cell is dropped even for "<>". For
                // example, filter "> 100" on cell "99.5" gives -1, and the row is dropped.
                int order = 0;
                double value = 0;
                if (numericValue && plainNumber(cell, &value))
                    order = value < wanted ? -1 : (value > wanted ? 1 : 0);
                else if (numericValue)
                    continue; // an empty or text cell never compares with a number
                else
                    order = cell.compare(filter.value, Qt::CaseInsensitive);
                if (op == QLatin1String("="))
                    keep = order == 0;
                else if (op == QLatin1String("<>"))
                    keep = order != 0;
                else if (op == QLatin1String(">"))
                    keep = order > 0;
                else if (op == QLatin1String("<"))
                    keep = order < 0;
                else if (op == QLatin1String(">="))
                    keep = order >= 0;
                else
                    keep = order <= 0;
            }
            if (keep)
                kept << row;
        }
        // Only the rows are replaced; the column names and numeric flags stay.
        rows.rows = kept;
    }

    QString m_path;
    QStringList m_tables;
    QStringList m_queries;
};

// Compares the first 16 bytes with the SQLite header text and its terminating zero byte. A file
// that cannot be opened counts as not SQLite and goes to the Access reader.
bool startsLikeSqlite(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}
} // namespace

// A missing file is reported as DateiFehlt before any driver is tried. The ODBC kinds go straight
// to SqlSource.
std::unique_ptr<OutsideDatabase> OutsideDatabase::open(OutsideKind kind, const QString &source)
{
    if (kind == OutsideKind::File) {
        if (!QFile::exists(source))
            throw OutsideError {OutsideMeldung::DateiFehlt, source};
        if (!startsLikeSqlite(source))
            return std::make_unique<AccessSource>(source);
    }
    return std::make_unique<SqlSource>(kind, source);
}

QString outsideDateText(const QString &text)
{
    // Matches a date as "YYYY-MM-DD", optionally followed by a space or "T" and "hh:mm" or
    // "hh:mm:ss"; fractions of a second are dropped. A time of 00:00 or 00:00:00 is left out. An
    // impossible day, such as day 30 of month 02, fails the date check and the text comes back
    // unchanged.
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}(?::\\d{2})?)(?:\\.\\d+)?)?$"));
    const QRegularExpressionMatch m = iso.match(text.trimmed());
    if (!m.hasMatch())
        return text;
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    if (!date.isValid())
        return text;
    QString shown = date.toString(QStringLiteral("dd.MM.yyyy"));
    const QString time = m.captured(2);
    if (!time.isEmpty() && time != QLatin1String("00:00:00") && time != QLatin1String("00:00"))
        shown += QLatin1Char(' ') + time;
    return shown;
}

// Betrag becomes "Betrag" and a"b becomes "a""b", so no name can close the quotes early.
QString outsideQuoteName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString outsideSelectStatement(const QString &object, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << outsideQuoteName(column);
    // Each column name is quoted; without columns the list is "*".
    return QStringLiteral("SELECT ") + (quoted.isEmpty() ? QStringLiteral("*") : quoted.join(QStringLiteral(", ")))
        + QStringLiteral(" FROM ") + outsideQuoteName(object);
}

bool isSingleSelect(const QString &statement)
{
    // The words outside quotes and comments, and whether a statement follows a ";".
    QStringList words;
    QString word;
    bool afterSemicolon = false;
    const qsizetype n = statement.size();
    const auto flush = [&] {
        if (!word.isEmpty())
            words << word.toUpper();
        word.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = statement.at(i);
        // Text in any of the four quote styles is recorded as the single word '"', so words inside
        // it are never seen. A doubled closing quote stays inside, except for "]".
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            flush();
            if (afterSemicolon)
                return false;
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (statement.at(i) == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && statement.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // An unclosed quote, like an unclosed block comment below, refuses the statement.
            if (i >= n)
                return false; // an open quote
            words << QStringLiteral("\"");
            continue;
        }
        // A "--" comment runs to the end of the line, and its words are ignored.
        if (c == QLatin1Char('-') && i + 1 < n && statement.at(i + 1) == QLatin1Char('-')) {
            flush();
            while (i < n && statement.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && statement.at(i + 1) == QLatin1Char('*')) {
            flush();
            const qsizetype end = statement.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 1;
            continue;
        }
        // After a ";", only blanks, comments and further semicolons may follow. Any word, quote or
        // other sign refuses the statement.
        if (c == QLatin1Char(';')) {
            flush();
            afterSemicolon = true;
            continue;
        }
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            if (afterSemicolon)
                return false;
            word += c;
            continue;
        }
        flush();
        if (afterSemicolon && !c.isSpace())
            return false;
    }
    flush();
    // "select a from t;" passes. "SELECT a INTO b FROM t", "WITH ..." and "SELECT 1; DROP T" fail.
    // An INTO inside quotes does not count.
    return !words.isEmpty() && words.first() == QLatin1String("SELECT") && !words.contains(QStringLiteral("INTO"));
}

QString odbcConnectionText(OutsideKind kind, const QString &source)
{
    // A data source name is used trimmed; a connection string goes through the one-argument
    // odbcConnectionText.
    if (kind == OutsideKind::Odbc)
        return source.trimmed();
    return odbcConnectionText(source);
}

// The same as the first eight of SourceRow's column names, in the same order.
QStringList transferColumns()
{
    return {QStringLiteral("Mandat"), QStringLiteral("Name"), QStringLiteral("Verwendungszweck"),
            QStringLiteral("Betrag"), QStringLiteral("BLZ"),  QStringLiteral("Konto"),
            QStringLiteral("Land"),   QStringLiteral("IBAN")};
}

QStringList missingTransferColumns(int count)
{
    const QStringList all = transferColumns();
    // Returns the layout from position count onward. Three columns lack Betrag, BLZ, Konto, Land
    // and IBAN. A negative count gives all eight, and eight or more gives none.
    return count >= all.size() ? QStringList() : all.mid(qMax(0, count));
}

bool writeTransferFile(const OutsideRows &rows, const QList<bool> &checked, const QString &path, QString *error)
{
    ListTable table;
    table.headers = rows.columns;
    table.checked = checked;
    // The fourth column (index 3) holds the amount. Its numeric flag decides how strictly its
    // cells are taken as numbers.
    const bool numericAmount = rows.numeric.value(3, false);
    // A text column may hold amounts written with a point and at most two decimals ("12.50"),
    // as many programs export them; with more decimals a point may group thousands.
    static const QRegularExpression dotDecimal(QStringLiteral("^\\s*-?\\d+\\.\\d{1,2}\\s*$"));
    for (const QStringList &row : rows.rows) {
        QStringList cells = row;
        double value = 0;
        // A cell counts as an amount only when the row has a fourth cell. In a text column it must
        // also have a point with one or two decimals, so "1.234" stays as written.
        const bool number = cells.size() > 3
            && (numericAmount ? plainNumber(cells.at(3), &value)
                              : dotDecimal.match(cells.at(3)).hasMatch() && plainNumber(cells.at(3), &value));
        // Amounts go in the form the reader takes back: the user's decimal sign, no grouping.
        if (number) {
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            // Whole cents get two decimals and anything finer gets six. In a German default
            // locale, 12.5 becomes "12,50" and 0.125 becomes "0,125000".
            const double cents = value * 100.0;
            cells[3] = std::fabs(cents - std::round(cents)) < 1e-6 ? locale.toString(value, 'f', 2)
                                                                   : locale.toString(value, 'f', 6);
        }
        table.rows << cells;
    }
    // Only the checked rows are exported, in the list exporter's Excel text form.
    const QByteArray text = exportListText(table, ExportFormat::Excel, ExportRows::Checked);

    // An existing file is removed first so that NewOnly can create it with owner-only permissions.
    // The open fails if a file appears at the path in between.
    QFile::remove(path);
    QFile file(path);
    // Created readable by the user only: the file holds account numbers.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(text) != text.size() || !file.flush()) {
        // On any failure, the reason is taken from the file before it is closed and the partial
        // file is removed.
        if (error)
            *error = writeFailureReason(file);
        file.close();
        file.remove();
        return false;
    }
    file.close();
    return true;
}
