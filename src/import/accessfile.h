#pragma once

#include <QString>
#include <QStringList>

struct OutsideError;
struct OutsideRows;

// Access files (.mdb/.accdb) read through MDB Tools' library, which opens them read-only.
// The library trusts the file it reads: a damaged or hostile file can make it crash, loop or
// ask for gigabytes. So it never runs in this process: every call forks a reading process
// with a memory and a time limit that hands its results back over a pipe. A reading process
// that dies or overruns is reported as an unreadable file, never as a crash of the program.
namespace AccessFile {
// The user tables of the file, and its stored queries when `queries` is given; false with
// the reason (the library's text, or the file named as unreadable) when it cannot be read.
bool tables(const QString &path, QStringList *names, OutsideError *error, QStringList *queries = nullptr);
// The columns of one table; empty when it cannot be read.
QStringList columns(const QString &path, const QString &table);
// Runs one statement of MDB Tools' SQL and reads every row.
bool select(const QString &path, const QString &statement, OutsideRows *rows, OutsideError *error);

// What a reading process may take: address space beyond what this process already has, and
// wall time. The defaults fit any real payment source; tests and the fuzz target narrow them.
struct Limits
{
    qint64 memoryBytes = qint64(1) << 30;
    int seconds = 60;
};
Limits limits();
void setLimits(const Limits &limits);
} // namespace AccessFile
