#pragma once

#include "db/odbcsources.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Payment rows taken from a database outside the program: a SQLite file, an Access file
// (.mdb/.accdb, read through MDB Tools), or an ODBC data source. The source is only read:
// files are opened read-only, an ODBC connection asks for read-only access and everything
// runs in a transaction that is rolled back. Exactly one SELECT statement is run; values of
// the filter are bound (or, for Access files, applied to the rows read), never pasted in.

// How the source field is read: a file, an ODBC data source name, or a connection string.
enum class OutsideKind { File = 0, Odbc = 1, ConnectString = 2 };

// A condition of the window: column, operator (">", "<", "<>", "=", ">=", "<=", "like") and
// value. It applies when column, operator and value are all given.
struct OutsideFilter
{
    QString column;
    QString op;
    QString value;

    bool active() const { return !column.isEmpty() && !op.isEmpty() && !value.isEmpty(); }
};

// The rows of one statement as text: a null value gives an empty text. `numeric` tells per
// column whether the source holds numbers there (numbers are written as "1234.5").
struct OutsideRows
{
    QStringList columns;
    QList<bool> numeric;
    QList<QStringList> rows;
};

// A failure the window shows: the number of its message text (0 when `detail` alone tells
// it) and the source's own description.
struct OutsideError
{
    int message = 0;
    QString detail;
};

// Numbers of the message table for the outside source.
namespace OutsideMeldung {
constexpr int KennwortFalsch = 2;
constexpr int FormatUnbekannt = 3;
constexpr int OdbcFehler = 4;
constexpr int Verbindungsfehler = 5;
constexpr int NurEinSelect = 90; // anything but one SELECT statement is refused
constexpr int SpaltenFehlen = 91; // the result lacks columns of the transfer layout
constexpr int FilterUngueltig = 92; // the filter's column is not in the result
constexpr int DateiFehlt = 228; // the file named as source does not exist
constexpr int AnweisungFehler = 229; // the source refused the statement; its own text follows
constexpr int AbfrageNichtLesbar = 230; // an Access file's stored query, which the library cannot run
constexpr int AccessUnlesbar = 290; // the reading process of an Access file broke down or ran out of memory
constexpr int AccessZuLangsam = 291; // the reading process of an Access file overran its time
} // namespace OutsideMeldung

class OutsideDatabase
{
public:
    virtual ~OutsideDatabase() = default;

    // Opens the source; throws OutsideError. A file is read as SQLite when it starts like
    // one, otherwise as an Access file.
    static std::unique_ptr<OutsideDatabase> open(OutsideKind kind, const QString &source);

    virtual QStringList tables() = 0;
    // Views of SQL sources; the stored queries of an Access file, by name only.
    virtual QStringList queries() = 0;
    // False where the listed queries cannot be read (MDB Tools runs no stored Access query).
    virtual bool queriesReadable() const { return true; }
    // The column names of a table or view; empty when they cannot be read.
    virtual QStringList columns(const QString &object) = 0;
    // Runs the one SELECT statement with the filter; throws OutsideError.
    virtual OutsideRows select(const QString &statement, const OutsideFilter &filter) = 0;
};

// A date as a source hands it over ("2026-01-15", "2026-01-15 10:30:00", also with a "T") in
// the program's format: "15.01.2026", with the time only when there is one; other text as it is.
QString outsideDateText(const QString &text);

// A name as SQL takes it whatever it holds: in double quotes, inner quotes doubled.
QString outsideQuoteName(const QString &name);
// "SELECT "A", "B" FROM "T"" for the given columns, "SELECT * FROM "T"" without any.
QString outsideSelectStatement(const QString &object, const QStringList &columns = {});
// True when the text is exactly one SELECT statement (a final ";" allowed) that writes
// nothing: no second statement and no INTO outside quotes and comments.
bool isSingleSelect(const QString &statement);
// The database name QtSql's ODBC driver connects with: the data source name, or the
// connection string (an "ODBC;" in front removed) in the form the driver takes it.
QString odbcConnectionText(OutsideKind kind, const QString &source);

// The columns of the transfer layout the CSV reader needs, in order.
QStringList transferColumns();
// The names of the transfer layout's columns a result with `count` columns lacks.
QStringList missingTransferColumns(int count);
// Writes the heading line and the checked rows as the CSV reader reads them: ";"-separated,
// the amount (fourth column) of a numeric column in the user's number format. The file is
// readable by the user only. Returns false with the reason in `error`.
bool writeTransferFile(const OutsideRows &rows, const QList<bool> &checked, const QString &path,
                       QString *error = nullptr);
