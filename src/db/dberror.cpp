/*
 * Builds DbError, an exception holding a numeric code, its description and a UTF-8 what() text of
 * the form "code: description".
 */
#include "db/dberror.h"

DbError::DbError(DbErrorCode code, const QString &description)
    : DbError(static_cast<int>(code), description)
{
}

DbError::DbError(int code, const QString &description)
    : m_code(code)
    , m_description(description)
    , m_what(QStringLiteral("%1: %2").arg(code).arg(description).toUtf8())
{
}
