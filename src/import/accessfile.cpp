// MDB Tools' headers pull in glib inside their C block; glib comes first so that its C++
// parts are not read as C. They stay inside this file.
#include <glib.h>

#include <mdbsql.h>
#include <mdbtools.h>

#include "import/accessfile.h"

#include "import/outsidesource.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ZX_ADDRESS_SANITIZER)
#define ZX_ADDRESS_SANITIZER 1
#endif
#ifdef ZX_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {
std::atomic<qint64> g_memoryBytes {AccessFile::Limits().memoryBytes};
std::atomic<int> g_seconds {AccessFile::Limits().seconds};

// The reading process hands its results over as frames: one byte naming the frame, the length
// of what follows as four bytes (least significant first), then that many bytes.
enum Frame : char {
    TableFrame = 'T', // a user table's name
    QueryFrame = 'Q', // a stored query's name
    ColumnFrame = 'C', // a kind byte (see below), then the column's name
    RowFrame = 'R', // every cell of one row, each with its length before it
    FailureFrame = 'F', // the library's reason for refusing the file or the statement
    DoneFrame = 'D', // the reading process got to its end
};
constexpr char kNumericColumn = 'n';
constexpr char kDateColumn = 'd';
constexpr char kTextColumn = 't';

// More than this from one file is no payment source; the reading process is stopped.
constexpr qsizetype kMaxOutput = qsizetype(256) << 20;
// The exit status of a reading process that found more rows than the file has bytes: a
// damaged page chain the library would follow for ever.
constexpr int kEndlessRows = 3;

// ---- the reading process: MDB Tools and plain system calls only ----------------------------

class FrameWriter
{
public:
    explicit FrameWriter(int fd)
        : m_fd(fd)
    {
    }

    void frame(char kind, std::string_view payload)
    {
        begin(kind, payload.size());
        put(payload);
    }
    void begin(char kind, size_t length)
    {
        put(std::string_view(&kind, 1));
        putLength(length);
    }
    void putLength(size_t length)
    {
        const auto value = static_cast<uint32_t>(length);
        const char bytes[4]
            = {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff), char((value >> 24) & 0xff)};
        put(std::string_view(bytes, 4));
    }
    void put(std::string_view data)
    {
        while (!data.empty()) {
            if (m_used == sizeof(m_buffer))
                flush();
            const size_t n = std::min(data.size(), sizeof(m_buffer) - m_used);
            std::memcpy(m_buffer + m_used, data.data(), n);
            m_used += n;
            data.remove_prefix(n);
        }
    }
    void flush()
    {
        size_t done = 0;
        while (done < m_used) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(2); // the reader went away: nobody wants the rest
            done += size_t(n);
        }
        m_used = 0;
    }

private:
    int m_fd;
    size_t m_used = 0;
    char m_buffer[65536];
};

using Job = std::function<void(FrameWriter &)>;

std::string_view text(const char *value)
{
    return value ? std::string_view(value) : std::string_view();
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

// Opens the file for the library's SQL; null after a failure frame. Nothing is freed again:
// the reading process ends right after its job.
MdbSQL *openFile(FrameWriter &out, const QByteArray &name)
{
    MdbSQL *sql = mdb_sql_init();
    if (!mdb_sql_open(sql, const_cast<char *>(name.constData()))) {
        const std::string_view reason = text(mdb_sql_last_error(sql));
        out.frame(FailureFrame, reason.empty() ? std::string_view("Keine Access-Datenbank") : reason);
        return nullptr;
    }
    // Dates come as ISO text and are shown in the program's format afterwards.
    mdb_set_date_fmt(sql->mdb, "%Y-%m-%d %H:%M:%S");
    return sql;
}

void listObjects(FrameWriter &out, const QByteArray &name, bool queries)
{
    MdbSQL *sql = openFile(out, name);
    if (!sql)
        return;
    MdbHandle *mdb = sql->mdb;
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        out.frame(FailureFrame, "Der Katalog der Datei kann nicht gelesen werden.");
        return;
    }
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            out.frame(TableFrame, text(entry->object_name));
        else if (queries && entry->object_type == MDB_QUERY && entry->object_name[0] != '~')
            out.frame(QueryFrame, text(entry->object_name)); // "~sq_…" are the forms' own
    }
}

void listColumns(FrameWriter &out, const QByteArray &name, const QByteArray &table)
{
    MdbSQL *sql = openFile(out, name);
    if (!sql)
        return;
    MdbHandle *mdb = sql->mdb;
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return;
    MdbTableDef *def = mdb_read_table_by_name(mdb, const_cast<char *>(table.constData()), MDB_TABLE);
    if (!def || !mdb_read_columns(def))
        return;
    for (unsigned int i = 0; i < def->num_cols; ++i) {
        const auto *column = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
        out.begin(ColumnFrame, 1 + std::strlen(column->name));
        out.put(std::string_view(&kTextColumn, 1));
        out.put(column->name);
    }
}

void readRows(FrameWriter &out, const QByteArray &name, const QByteArray &statement, qint64 fileSize)
{
    MdbSQL *sql = openFile(out, name);
    if (!sql)
        return;
    mdb_sql_run_query(sql, statement.constData());
    if (mdb_sql_has_error(sql) || !sql->cur_table) {
        const std::string_view reason = text(mdb_sql_last_error(sql));
        out.frame(FailureFrame,
                  reason.empty() ? std::string_view("Die Anweisung kann nicht ausgeführt werden.") : reason);
        return;
    }
    MdbTableDef *table = sql->cur_table;
    for (unsigned int i = 0; i < sql->num_columns; ++i) {
        const char *column = static_cast<MdbSQLColumn *>(g_ptr_array_index(sql->columns, i))->name;
        char kind = kTextColumn;
        for (unsigned int c = 0; c < table->num_cols; ++c) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
            if (g_ascii_strcasecmp(col->name, column) == 0)
                kind = numericType(col->col_type) ? kNumericColumn
                                                  : (col->col_type == MDB_DATETIME ? kDateColumn : kTextColumn);
        }
        out.begin(ColumnFrame, 1 + std::strlen(column));
        out.put(std::string_view(&kind, 1));
        out.put(column);
    }
    // Running the query binds every column already; binding again would leave the first set empty.
    if (!sql->bound_values || sql->bound_values->len < sql->num_columns)
        mdb_sql_bind_all(sql);
    qint64 count = 0;
    while (mdb_sql_fetch_row(sql, table)) {
        if (++count > fileSize)
            _exit(kEndlessRows);
        size_t length = 0;
        for (unsigned int i = 0; i < sql->num_columns; ++i)
            length += 4 + text(static_cast<const char *>(g_ptr_array_index(sql->bound_values, i))).size();
        out.begin(RowFrame, length);
        for (unsigned int i = 0; i < sql->num_columns; ++i) {
            const std::string_view cell = text(static_cast<const char *>(g_ptr_array_index(sql->bound_values, i)));
            out.putLength(cell.size());
            out.put(cell);
        }
    }
}

// Lowers a limit, never above what the user's own limits already allow.
void lowerLimit(int resource, rlim_t value)
{
    rlimit limit {};
    if (::getrlimit(resource, &limit) != 0)
        return;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < value)
        value = limit.rlim_max;
    limit.rlim_cur = value;
    limit.rlim_max = value;
    ::setrlimit(resource, &limit);
}

// The first steps of the reading process: the limits, and no output of the library on the
// program's terminal. Only system calls here (other threads of the program may have held
// locks at the fork).
void enterReadingProcess(rlim_t addressSpace, int seconds)
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
    }
    ::signal(SIGPIPE, SIG_DFL);
    lowerLimit(RLIMIT_AS, addressSpace);
    lowerLimit(RLIMIT_CPU, rlim_t(seconds) + 1); // a net behind the caller's watch of the wall time
    lowerLimit(RLIMIT_CORE, 0);
    lowerLimit(RLIMIT_FSIZE, 0); // it reads; it never writes a file
#ifdef ZX_ADDRESS_SANITIZER
    // Under the address sanitizer small blocks come from address space reserved at start, so
    // the limit above stops only large blocks; endless growth in small ones meets the time
    // limit instead. A report of the sanitizer about the library ends this process only; the
    // caller's death handler (the fuzzer's) is not this process's business.
    __sanitizer_set_death_callback(nullptr);
#endif
}

// ---- the caller's side ---------------------------------------------------------------------

enum class Outcome { Read, Broken, TooSlow };

// The address space this process takes now: the reading process gets its budget on top.
rlim_t currentAddressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pages = statm.readLine().split(' ').value(0);
    return rlim_t(pages.toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
}

Outcome runReadingProcess(const Job &job, QByteArray *output)
{
    output->clear();
    const int seconds = std::max(1, g_seconds.load());
    // Without the current size the budget cannot be placed on top of it; the other limits stay.
    const rlim_t current = currentAddressSpace();
    const rlim_t addressSpace
        = current == 0 ? RLIM_INFINITY : current + rlim_t(std::max<qint64>(0, g_memoryBytes.load()));
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return Outcome::Broken;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return Outcome::Broken;
    }
    if (pid == 0) {
        ::close(fds[0]);
        enterReadingProcess(addressSpace, seconds);
        FrameWriter out(fds[1]);
        job(out);
        out.frame(DoneFrame, {});
        out.flush();
        _exit(0);
    }
    ::close(fds[1]);

    QDeadlineTimer deadline {std::chrono::seconds(seconds)};
    bool stopped = false;
    bool tooSlow = false;
    char buffer[65536];
    for (;;) {
        pollfd wait {fds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (!deadline.hasExpired())
                continue;
            tooSlow = true;
            break;
        }
        const ssize_t n = ready < 0 ? -1 : ::read(fds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (output->size() + n > kMaxOutput) {
            stopped = true;
            break;
        }
        output->append(buffer, n);
    }
    ::close(fds[0]);
    // The pipe is closed when the process ends; it still gets no longer than its time.
    int status = 0;
    for (bool killed = false;;) {
        if (!killed && (tooSlow || stopped)) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (done == 0) {
            if (deadline.hasExpired())
                tooSlow = true;
            else
                ::usleep(10000);
        }
    }
    if (tooSlow || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        return Outcome::TooSlow;
    if (stopped || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Outcome::Broken;
    return Outcome::Read;
}

// What the reading process handed over; false when the frames do not add up.
struct Reading
{
    QStringList tables;
    QStringList queries;
    QStringList columns;
    QByteArray kinds;
    QList<QStringList> rows;
    QString failure;
    bool failed = false;
};

bool takeLength(const QByteArray &bytes, qsizetype *at, qsizetype *length)
{
    if (bytes.size() - *at < 4)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + *at);
    const quint32 value = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    *at += 4;
    if (qsizetype(value) > bytes.size() - *at)
        return false;
    *length = qsizetype(value);
    return true;
}

bool readFrames(const QByteArray &bytes, Reading *reading)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const char kind = bytes.at(at++);
        qsizetype length = 0;
        if (!takeLength(bytes, &at, &length))
            return false;
        const QByteArray payload = bytes.mid(at, length);
        at += length;
        switch (kind) {
        case TableFrame:
            reading->tables << QString::fromUtf8(payload);
            break;
        case QueryFrame:
            reading->queries << QString::fromUtf8(payload);
            break;
        case ColumnFrame:
            if (payload.isEmpty())
                return false;
            reading->kinds.append(payload.at(0));
            reading->columns << QString::fromUtf8(payload.mid(1));
            break;
        case RowFrame: {
            QStringList row;
            qsizetype cellAt = 0;
            while (cellAt < payload.size()) {
                qsizetype cellLength = 0;
                if (!takeLength(payload, &cellAt, &cellLength))
                    return false;
                row << QString::fromUtf8(payload.mid(cellAt, cellLength));
                cellAt += cellLength;
            }
            if (row.size() != reading->columns.size())
                return false;
            reading->rows << row;
            break;
        }
        case FailureFrame:
            reading->failed = true;
            reading->failure = QString::fromUtf8(payload);
            break;
        case DoneFrame:
            return at == bytes.size();
        default:
            return false;
        }
    }
    return false; // no end frame: the reading process did not finish
}

// Runs the job in a reading process; false with the file named as unreadable (or as too slow
// to read) when the process did not finish or its frames do not add up.
bool read(const QString &path, const Job &job, Reading *reading, OutsideError *error)
{
    QByteArray output;
    const Outcome outcome = runReadingProcess(job, &output);
    if (outcome == Outcome::Read && readFrames(output, reading))
        return true;
    if (error)
        *error = OutsideError {
            outcome == Outcome::TooSlow ? OutsideMeldung::AccessZuLangsam : OutsideMeldung::AccessUnlesbar, path};
    return false;
}
} // namespace

namespace AccessFile {
Limits limits()
{
    Limits result;
    result.memoryBytes = g_memoryBytes.load();
    result.seconds = g_seconds.load();
    return result;
}

void setLimits(const Limits &limits)
{
    g_memoryBytes = limits.memoryBytes;
    g_seconds = limits.seconds;
}

bool tables(const QString &path, QStringList *names, OutsideError *error, QStringList *queries)
{
    if (!QFile::exists(path)) {
        if (error)
            *error = OutsideError {OutsideMeldung::DateiFehlt, path};
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    const bool withQueries = queries != nullptr;
    Reading reading;
    if (!read(
            path, [&](FrameWriter &out) { listObjects(out, name, withQueries); }, &reading, error))
        return false;
    if (reading.failed) {
        if (error)
            *error = OutsideError {OutsideMeldung::FormatUnbekannt, reading.failure};
        return false;
    }
    *names = reading.tables;
    if (queries)
        *queries = reading.queries;
    return true;
}

QStringList columns(const QString &path, const QString &table)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray tableName = table.toUtf8();
    Reading reading;
    if (!read(
            path, [&](FrameWriter &out) { listColumns(out, name, tableName); }, &reading, nullptr))
        return {};
    return reading.columns;
}

bool select(const QString &path, const QString &statement, OutsideRows *rows, OutsideError *error)
{
    if (!QFile::exists(path)) {
        if (error)
            *error = OutsideError {OutsideMeldung::DateiFehlt, path};
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    const QByteArray text = statement.toUtf8();
    const qint64 size = QFileInfo(path).size();
    Reading reading;
    if (!read(
            path, [&](FrameWriter &out) { readRows(out, name, text, size); }, &reading, error))
        return false;
    if (reading.failed) {
        if (error)
            *error = OutsideError {OutsideMeldung::AnweisungFehler, reading.failure};
        return false;
    }
    *rows = OutsideRows();
    rows->columns = reading.columns;
    for (const char kind : std::as_const(reading.kinds))
        rows->numeric << (kind == kNumericColumn);
    for (QStringList &row : reading.rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (reading.kinds.at(i) == kDateColumn)
                row[i] = outsideDateText(row.at(i));
        }
        rows->rows << row;
    }
    return true;
}
} // namespace AccessFile
