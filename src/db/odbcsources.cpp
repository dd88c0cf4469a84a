#include "db/odbcsources.h"

#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>

QStringList odbcDataSources()
{
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description, sizeof description,
                                        &descriptionLength))) {
        names << QString::fromUtf8(reinterpret_cast<const char *>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

QString odbcConnectionText(const QString &source)
{
    QString text = source.trimmed();
    if (text.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive))
        text = text.mid(5);
    if (text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return text;
    QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).trimmed().startsWith(QLatin1String("DSN="), Qt::CaseInsensitive)) {
            const QString name = entries.takeAt(i).trimmed().mid(4);
            entries.prepend(name);
            break;
        }
    }
    return entries.join(QLatin1Char(';'));
}

QString withoutCredentials(const QString &source)
{
    static const QRegularExpression password(QStringLiteral("(^|;)\\s*(PWD|Password)\\s*=\\s*(\\{[^}]*\\}|[^;]*);?"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString text = source;
    text.replace(password, QStringLiteral("\\1"));
    return text;
}
