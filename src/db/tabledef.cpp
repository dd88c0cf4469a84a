/*
 * Turns column definitions into SQL column clauses and finds columns by name. sql() puts together
 * the declared type from declaredType, the collation, the key clause, a default rendered by
 * sqlLiteral and a check.
 */
#include "db/tabledef.h"

namespace {
// A string is quoted with inner quotes doubled, so it's becomes 'it''s'. A bool gives -1 or 0, as
// YesNo stores it. Any other value gives its QVariant text, so the number 5 gives 5.
QString sqlLiteral(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    return value.toString();
}
} // namespace

// A Text column of size 20 gives TEXT(20), and size 0 gives TEXT. The return after the switch
// covers a value outside the listed kinds.
QString ColumnDef::declaredType() const
{
    switch (kind) {
    case ColumnKind::Text:
        return size > 0 ? QStringLiteral("TEXT(%1)").arg(size) : QStringLiteral("TEXT");
    case ColumnKind::Byte:
        return QStringLiteral("TINYINT");
    case ColumnKind::Integer:
        return QStringLiteral("SMALLINT");
    case ColumnKind::Long:
        return QStringLiteral("INTEGER");
    case ColumnKind::Double:
        return QStringLiteral("DOUBLE");
    case ColumnKind::Date:
        return QStringLiteral("DATETIME");
    case ColumnKind::YesNo:
        return QStringLiteral("YESNO");
    }
    return QStringLiteral("TEXT");
}

// For example, a Text column Land of size 2 with default "DE" that disallows empty text gives
// "Land" TEXT(2) COLLATE NOCASE DEFAULT 'DE' CHECK ("Land" <> '').
QString ColumnDef::sql() const
{
    QString result = QLatin1Char('"') + name + QLatin1String("\" ");
    // A numeric key replaces its declared type with INTEGER PRIMARY KEY, which SQLite numbers by
    // itself.
    if (primaryKey && kind != ColumnKind::Text)
        result += QStringLiteral("INTEGER PRIMARY KEY");
    else
        result += declaredType();
    // Text compares without case, as users expect of names and codes.
    if (kind == ColumnKind::Text)
        result += QStringLiteral(" COLLATE NOCASE");
    if (primaryKey && kind == ColumnKind::Text)
        result += QStringLiteral(" PRIMARY KEY");
    if (defaultValue.isValid())
        result += QStringLiteral(" DEFAULT ") + sqlLiteral(defaultValue);
    if (!allowZeroLength && kind == ColumnKind::Text)
        result += QStringLiteral(" CHECK (\"%1\" <> '')").arg(name);
    return result;
}

// Returns the first column whose name matches without case, or nullptr when none does.
const ColumnDef *TableDef::column(const QString &wanted) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}
