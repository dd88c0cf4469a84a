/*
 * Writes each fuzz input to a fixed temporary file and drives the outside-database source on it as
 * a user's choice would. The SQLite header test splits inputs between the two targets, and an
 * input of the other kind returns at once. At most four tables and two queries are read: each is
 * read whole, then with a "like" filter on its first column over its first eight columns, then
 * with a ">=" filter using a German decimal. An OutsideError is caught per object, so one
 * unreadable table still lets the rest run.
 */
#include "fuzz_outside.h"

#include "fuzzsupport.h"

#include "import/outsidesource.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

void fuzzOutsideFile(const uint8_t *data, size_t size, bool sqlite)
{
    // Called only for its one-time setup of the application and the data folder; the returned
    // database is not needed here.
    fuzzDatabase();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Sixteen bytes, the header text with its terminating zero byte, so only a full header
    // matches.
    static const QByteArray header("SQLite format 3", 16);
    if (bytes.startsWith(header) != sqlite)
        return;
    static QTemporaryDir folder;
    const QString path = folder.filePath(sqlite ? QStringLiteral("quelle.db") : QStringLiteral("quelle.mdb"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return;
    }
    try {
        const std::unique_ptr<OutsideDatabase> source = OutsideDatabase::open(OutsideKind::File, path);
        QStringList objects = source->tables().mid(0, 4);
        objects << source->queries().mid(0, 2);
        for (const QString &object : objects) {
            const QStringList columns = source->columns(object);
            try {
                source->select(outsideSelectStatement(object), {});
                if (!columns.isEmpty()) {
                    source->select(outsideSelectStatement(object, columns.mid(0, 8)),
                                   {columns.first(), QStringLiteral("like"), QStringLiteral("A%")});
                    source->select(outsideSelectStatement(object),
                                   {columns.first(), QStringLiteral(">="), QStringLiteral("12,50")});
                }
            } catch (const OutsideError &) {
                // a table the reader cannot read: the next one still is
            }
        }
    } catch (const OutsideError &) {
        // no database of this kind: said to the user, nothing else to reach
    }
}
