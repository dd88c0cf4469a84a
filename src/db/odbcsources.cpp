/*
 * Works with ODBC data sources and connection strings. odbcDataSources asks the driver manager for
 * the configured source names. connectionEntries splits a connection string into keyword entries
 * with their positions in the text, and connectionValue, odbcConnectionText and withoutCredentials
 * read, reorder or cut the text by those entries. connectionAttribute writes one entry so that the
 * parser reads it back as exactly one entry. prepareUserOdbcIni sets up the user's odbc.ini with
 * owner-only permissions.
 */
#include "db/odbcsources.h"
#include "base/commonhelpers.h"

#include <QFile>

#include <sql.h>
#include <sqlext.h>

QStringList odbcDataSources()
{
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    // Without an environment handle there is nothing to ask, and the list stays empty.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call starts at the first source and every later call asks for the next one; the
    // loop ends on the first call that does not succeed, which includes running out of sources.
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description, sizeof description,
                                        &descriptionLength))) {
        names << QString::fromUtf8(reinterpret_cast<const char *>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

QList<ConnectionEntry> connectionEntries(const QString &source)
{
    QList<ConnectionEntry> entries;
    const qsizetype size = source.size();
    qsizetype i = 0;
    while (i < size) {
        // Blanks and semicolons between entries are skipped, so ";;" or a trailing ";" yields no
        // empty entry.
        while (i < size && (source.at(i).isSpace() || source.at(i) == QLatin1Char(';')))
            ++i;
        if (i >= size)
            break;
        ConnectionEntry entry;
        entry.start = i;
        qsizetype stop = i;
        while (stop < size && source.at(stop) != QLatin1Char('=') && source.at(stop) != QLatin1Char(';'))
            ++stop;
        // When no "=" comes before the next ";" or the end, the entry has no key, like the bare
        // name in "abc;UID=u".
        if (stop >= size || source.at(stop) == QLatin1Char(';')) {
            entry.value = source.mid(i, stop - i).trimmed();
            entry.length = stop - i;
            entries << entry;
            i = stop;
            continue;
        }
        entry.key = source.mid(i, stop - i).trimmed();
        i = stop + 1;
        // Blanks after "=" are skipped, so "PWD= {x}" is still read as a braced value.
        while (i < size && source.at(i).isSpace() && source.at(i) != QLatin1Char(';'))
            ++i;
        if (i < size && source.at(i) == QLatin1Char('{')) {
            ++i;
            while (i < size) {
                if (source.at(i) == QLatin1Char('}')) {
                    // A doubled "}}" adds one "}" and the value goes on, while a single "}" ends
                    // it: "PWD={a;}}b}" gives the value "a;}b".
                    if (i + 1 < size && source.at(i + 1) == QLatin1Char('}')) {
                        entry.value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry.value += source.at(i);
                ++i;
            }
            // Anything between the closing brace and the next ";" belongs to this entry.
            while (i < size && source.at(i) != QLatin1Char(';'))
                ++i;
        } else {
            const qsizetype valueStart = i;
            while (i < size && source.at(i) != QLatin1Char(';'))
                ++i;
            entry.value = source.mid(valueStart, i - valueStart).trimmed();
        }
        // The length runs from the keyword up to just before the ";" or the end, braces included:
        // in "DSN=x; PWD={a;}}b}" the second entry starts at 7 and is 11 long.
        entry.length = i - entry.start;
        entries << entry;
    }
    return entries;
}

QString connectionValue(const QString &source, const QString &key)
{
    const QList<ConnectionEntry> entries = connectionEntries(source);
    for (const ConnectionEntry &entry : entries) {
        // The first entry with a matching key wins, even when a later entry repeats the key.
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    // For "DSN" only, a text made of a single entry without a key, such as "abc", is taken as the
    // name.
    if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0 && entries.size() == 1
        && entries.first().key.isEmpty())
        return entries.first().value;
    return {};
}

QString connectionAttribute(const QString &key, const QString &value)
{
    static const QString special = QStringLiteral(";{}=");
    // Blanks at either end, or any of ";{}=", force braces: "abc" gives "PWD=abc", while "a;b}"
    // gives "PWD={a;b}}}". An empty value gives just "KEY=".
    bool braced = value.trimmed() != value;
    for (const QChar c : value)
        braced = braced || special.contains(c);
    if (!braced)
        return key + QLatin1Char('=') + value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return key + QStringLiteral("={") + escaped + QLatin1Char('}');
}

QString odbcConnectionText(const QString &source)
{
    // The prefix "ODBC;" is five characters long and is removed whatever its case.
    QString text = source.trimmed();
    if (text.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive))
        text = text.mid(5);
    // QtSql's driver passes a text naming a driver or server as it is (it looks for the words
    // anywhere, values included); then an explicit "DSN=" entry stays where it is.
    if (text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return text;
    QStringList parts;
    QString name;
    for (const ConnectionEntry &entry : connectionEntries(text)) {
        const QString written = text.mid(entry.start, entry.length).trimmed();
        // Only the first DSN entry moves: its text after "=", as written with any braces kept,
        // goes first on its own. Every other entry follows as written, including entries without a
        // key and later DSN entries. For example, "ODBC;UID=u;DSN=abc" becomes "abc;UID=u".
        if (name.isEmpty() && entry.key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            name = written.mid(written.indexOf(QLatin1Char('=')) + 1).trimmed();
        else
            parts << written;
    }
    if (!name.isEmpty())
        parts.prepend(name);
    // Without a DSN entry the entries are only joined again with ";", with the blanks around each
    // one trimmed.
    return parts.join(QLatin1Char(';'));
}

QString withoutCredentials(const QString &source)
{
    QString text = source;
    const QList<ConnectionEntry> entries = connectionEntries(source);
    // From the end, so the positions of the entries before stay valid.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        // Both keywords match without regard to case. A braced password is removed whole, because
        // the length of its entry covers the braces.
        if (it->key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) != 0
            && it->key.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
            continue;
        qsizetype length = it->length;
        // The ";" after the entry is removed too, so "DSN=a;PWD={x;y};UID=u" becomes
        // "DSN=a;UID=u". A password entry at the very end leaves the ";" before it in place.
        if (it->start + length < text.size() && text.at(it->start + length) == QLatin1Char(';'))
            ++length;
        text.remove(it->start, length);
    }
    return text;
}

bool prepareUserOdbcIni(const QString &path, QString *error)
{
    // Written as it stands when the file is new or holds only blanks; every line of it starts with
    // ";".
    static const QByteArray example
        = "; ODBC-Datenquellen dieses Benutzers. Eine Datenquelle je Abschnitt, zum Beispiel:\n"
          "; ODBC data sources of this user. One data source per section, for example:\n"
          ";\n"
          "; [Zahlorix]\n"
          "; Description = Zahlorix-Datenbank auf dem Server\n"
          "; Driver      = PostgreSQL Unicode\n"
          "; Servername  = datenbank.example.org\n"
          "; Port        = 5432\n"
          "; Database    = zahlorix\n"
          "; Username    = buchhaltung\n";
    // Writes the file name and the reason into error when the caller passed one, and returns
    // false.
    const auto failed = [&](const QFile &file) {
        if (error)
            *error = file.fileName() + QStringLiteral(":\n") + fileErrorText(file);
        return false;
    };
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.exists()) {
        // NewOnly refuses a file that appeared after the exists check, and the new file is created
        // with owner-only permissions.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            return failed(file);
    } else {
        if (!file.open(QIODevice::ReadOnly))
            return failed(file);
        const bool blank = file.readAll().trimmed().isEmpty();
        file.close();
        // The permissions are narrowed even when the file holds the user's own sources and its
        // content is left alone.
        if (!file.setPermissions(ownerOnly))
            return failed(file);
        if (!blank)
            return true;
        // Only blanks in it: nothing of the user's is lost by writing the example.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failed(file);
    }
    // A short write or a failed flush counts as a failure.
    if (file.write(example) != example.size() || !file.flush())
        return failed(file);
    file.close();
    // The permissions are set once more after writing; if that fails, the result is false with the
    // reason.
    return file.setPermissions(ownerOnly) || failed(file);
}
