/*
 * Holds every row of one query in memory with a position over them, and, for a cursor opened on a
 * table, writes adds, edits and deletes back by row key. load() runs the statement through
 * Database::exec and fills m_fields, m_rows and the parallel m_keys, where entry i of m_keys is
 * the key of row i. addNew() or edit() opens an edit, setValue() gathers values in m_pending, and
 * update() writes them and then rereads the saved row, or cancelUpdate() drops them. load() resets
 * the position, the edit mode and the pending values, so requery() discards an unsaved edit.
 */
#include "db/cursor.h"

#include "base/clock.h"
#include "db/database.h"
#include "db/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The alias openTable gives the rowid when the key is hidden; load() takes this column as the key
// and leaves it out of the fields.
const QString kRowId = QStringLiteral("__rowid");

// The server gives names written without quotes back in lower case: those get the program's
// spelling again.
QString fieldName(const Database &db, const QString &name)
{
    // Only names that come back all lower case are mapped; a name that already has capitals is
    // kept as the server sent it.
    return db.isServer() && name == name.toLower() ? Schema::canonicalName(name) : name;
}

// A null matches only a null. The wanted value is converted as for storage first, so a QDate
// compares as "yyyy-MM-dd" text. If either side is text, the two are compared as strings without
// case, so "Müller" finds "müller".
bool sameValue(const QVariant &stored, const QVariant &wanted)
{
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    const QVariant want = Database::toStorage(wanted);
    if (stored.typeId() == QMetaType::QString || want.typeId() == QMetaType::QString)
        return stored.toString().compare(want.toString(), Qt::CaseInsensitive) == 0;
    return stored == want;
}
} // namespace

void Cursor::load()
{
    QSqlQuery query = m_db->exec(m_sql, m_params);
    const QSqlRecord record = query.record();
    m_fields.clear();
    // Indexes into the query record, not into m_fields: with a hidden key, the fields after the
    // rowid column sit one place lower than in the record.
    int keyColumn = -1;
    for (int i = 0; i < record.count(); ++i) {
        if (m_hiddenKey && record.fieldName(i) == kRowId)
            keyColumn = i;
        else
            m_fields << fieldName(*m_db, record.fieldName(i));
    }
    // Stays -1 when the table's key column is missing from the result, which the next check turns
    // into an error.
    if (isUpdatable() && !m_hiddenKey)
        keyColumn = int(record.indexOf(m_keyColumn));
    if (isUpdatable() && keyColumn < 0)
        throw DbError(
            DbErrorCode::General,
            QStringLiteral("Die Tabelle %1 hat keinen Schlüssel und kann nicht geändert werden.").arg(m_table));
    m_rows.clear();
    m_keys.clear();
    while (query.next()) {
        QVariantList row;
        row.reserve(m_fields.size());
        // For the record (__rowid, Name, Ort) this gives the fields (Name, Ort), rows of two
        // values, and the rowid in m_keys; a visible key goes into both the row and m_keys.
        for (int i = 0; i < record.count(); ++i) {
            if (i == keyColumn)
                m_keys << query.value(i);
            if (!(m_hiddenKey && i == keyColumn))
                row << query.value(i);
        }
        m_rows << row;
    }
    // The first row, or -1 (BOF) when the result is empty.
    m_pos = m_rows.isEmpty() ? -1 : 0;
    m_noMatch = false;
    m_editMode = EditMode::None;
    m_pending.clear();
}

void Cursor::moveFirst()
{
    m_pos = m_rows.isEmpty() ? -1 : 0;
}

void Cursor::moveLast()
{
    m_pos = m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1;
}

void Cursor::moveNext()
{
    if (eof())
        throw DbError(DbErrorCode::NoCurrentRecord, QStringLiteral("Kein aktueller Datensatz."));
    ++m_pos;
}

void Cursor::movePrevious()
{
    if (bof())
        throw DbError(DbErrorCode::NoCurrentRecord, QStringLiteral("Kein aktueller Datensatz."));
    --m_pos;
}

void Cursor::moveTo(int position)
{
    // Clamped so that -1 is BOF and recordCount() is EOF: with 3 rows, moveTo(7) gives 3.
    m_pos = qBound(-1, position, int(m_rows.size()));
}

bool Cursor::findFirst(const QString &column, const QVariant &value)
{
    const int index = fieldIndex(column);
    if (index < 0)
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Feld %1 gibt es nicht.").arg(column));
    // The lambda reads the row at m_pos, which the loop in the other overload sets for each row in
    // turn.
    return findFirst([&](const Cursor &c) { return sameValue(c.m_rows.at(c.m_pos).at(index), value); });
}

bool Cursor::findFirst(const std::function<bool(const Cursor &)> &matches)
{
    // Saved so that a failed search leaves the cursor where it was.
    const int previous = m_pos;
    for (m_pos = 0; m_pos < m_rows.size(); ++m_pos) {
        if (matches(*this)) {
            m_noMatch = false;
            return true;
        }
    }
    m_pos = previous;
    m_noMatch = true;
    return false;
}

int Cursor::fieldIndex(const QString &column) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void Cursor::requireCurrent() const
{
    if (bof() || eof())
        throw DbError(DbErrorCode::NoCurrentRecord, QStringLiteral("Kein aktueller Datensatz."));
}

QVariant Cursor::value(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Feld %1 gibt es nicht.").arg(index));
    // While editing, pending values shadow the current row and are converted as for storage, so
    // they read like saved data. When adding, a column not yet set reads as null, and no current
    // row is needed.
    if (m_editMode != EditMode::None) {
        const auto it = m_pending.constFind(m_fields.at(index));
        if (it != m_pending.cend())
            return Database::toStorage(*it);
        if (m_editMode == EditMode::Add)
            return {};
    }
    requireCurrent();
    return m_rows.at(m_pos).at(index);
}

QVariant Cursor::value(const QString &column) const
{
    const int index = fieldIndex(column);
    if (index < 0)
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Feld %1 gibt es nicht.").arg(column));
    return value(index);
}

QString Cursor::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

void Cursor::addNew()
{
    if (!isUpdatable())
        throw DbError(DbErrorCode::General, QStringLiteral("Die Datensatzgruppe kann nicht geändert werden."));
    m_editMode = EditMode::Add;
    m_pending.clear();
}

void Cursor::edit()
{
    if (!isUpdatable())
        throw DbError(DbErrorCode::General, QStringLiteral("Die Datensatzgruppe kann nicht geändert werden."));
    requireCurrent();
    m_editMode = EditMode::Edit;
    m_pending.clear();
}

void Cursor::setValue(const QString &column, const QVariant &value)
{
    if (m_editMode == EditMode::None)
        throw DbError(DbErrorCode::General, QStringLiteral("Der Datensatz ist nicht im Bearbeitungsmodus."));
    const int index = fieldIndex(column);
    if (index < 0)
        throw DbError(DbErrorCode::ItemNotFound, QStringLiteral("Feld %1 gibt es nicht.").arg(column));
    // Keyed by the cursor's spelling of the field, so setValue("name") and then setValue("Name")
    // leave one entry.
    m_pending.insert(m_fields.at(index), value);
}

void Cursor::cancelUpdate()
{
    m_editMode = EditMode::None;
    m_pending.clear();
}

void Cursor::update()
{
    if (m_editMode == EditMode::None)
        throw DbError(DbErrorCode::General, QStringLiteral("Der Datensatz ist nicht im Bearbeitungsmodus."));

    // Stamps fill only columns the cursor has that the caller did not set, on an edit as well as
    // an add.
    QVariantMap values = m_pending;
    const auto stamp = [&](const QString &column, const QVariant &value) {
        const int index = fieldIndex(column);
        if (index >= 0 && !values.contains(m_fields.at(index)))
            values.insert(m_fields.at(index), value);
    };
    stamp(QStringLiteral("DatumAnlage"), Clock::now());
    stamp(QStringLiteral("Anwender"), m_db->stampUser());
    stamp(QStringLiteral("Computer"), m_db->stampComputer());

    QStringList names;
    QVariantMap params;
    int n = 0;
    // Each key gets the parameter v<n> by its place in the map's sorted order; names keeps the
    // same order, so names[i] goes with :v<i>.
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++n) {
        names << it.key();
        params.insert(QStringLiteral("v%1").arg(n), it.value());
    }

    const QString table = m_db->quoteName(m_table);
    const QString keyName = m_hiddenKey ? QStringLiteral("rowid") : m_db->quoteName(m_keyColumn);
    QVariant key;
    if (m_editMode == EditMode::Add) {
        QStringList cols, holders;
        for (int i = 0; i < names.size(); ++i) {
            cols << m_db->quoteName(names.at(i));
            holders << QStringLiteral(":v%1").arg(i);
        }
        // RETURNING gives the new row's key for the reread; with no values set, the row takes only
        // the table's defaults.
        const QString sql
            = (cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, cols.join(QStringLiteral(", ")), holders.join(QStringLiteral(", "))))
            + QStringLiteral(" RETURNING ") + keyName;
        QSqlQuery query = m_db->exec(sql, params);
        if (query.next())
            key = query.value(0);
        // Frees the insert's result before the reread runs on the same connection.
        query.finish();
    } else {
        requireCurrent();
        // The row's key as loaded, taken before the update can change it.
        key = m_keys.at(m_pos);
        if (!names.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < names.size(); ++i)
                sets << QStringLiteral("%1 = :v%2").arg(m_db->quoteName(names.at(i))).arg(i);
            params.insert(QStringLiteral("key"), key);
            m_db->execute(
                QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key").arg(table, sets.join(QStringLiteral(", ")), keyName),
                params);
            // A changed key value names the row from now on.
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                // The match ignores case; a hidden rowid is never among the values set, so its key
                // stays as it was.
                if (!m_hiddenKey && it.key().compare(m_keyColumn, Qt::CaseInsensitive) == 0)
                    key = Database::toStorage(it.value());
            }
        }
    }

    // Read the saved row back, so the cursor shows what the table holds (defaults included).
    QSqlQuery reread = m_db->exec(QStringLiteral("SELECT * FROM %1 WHERE %2 = :key").arg(table, keyName),
                                  {{QStringLiteral("key"), key}});
    QVariantList row;
    if (reread.next()) {
        const QSqlRecord record = reread.record();
        // Columns are matched to the cursor's fields by name; a field the reread lacks reads as
        // null.
        for (const QString &field : m_fields) {
            const int i = record.indexOf(field);
            row << (i >= 0 ? reread.value(i) : QVariant());
        }
    }
    // A new row goes at the end and becomes current, whatever the cursor's sort order.
    if (m_editMode == EditMode::Add) {
        m_rows << row;
        m_keys << key;
        m_pos = int(m_rows.size()) - 1;
    } else {
        m_rows[m_pos] = row;
    }
    m_editMode = EditMode::None;
    m_pending.clear();
}

void Cursor::remove()
{
    if (!isUpdatable())
        throw DbError(DbErrorCode::General, QStringLiteral("Die Datensatzgruppe kann nicht geändert werden."));
    requireCurrent();
    m_db->execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = :key")
            .arg(m_db->quoteName(m_table), m_hiddenKey ? QStringLiteral("rowid") : m_db->quoteName(m_keyColumn)),
        {{QStringLiteral("key"), m_keys.at(m_pos)}});
    m_rows.removeAt(m_pos);
    m_keys.removeAt(m_pos);
    // The position stays on the row that slid into place; removing the last row leaves EOF. With 3
    // rows at position 2, 2 rows remain and the position is 2, which is EOF.
    if (m_pos >= m_rows.size())
        m_pos = int(m_rows.size());
}

void Cursor::requery()
{
    // A closed cursor has no database and cannot load again.
    if (!m_db)
        throw DbError(DbErrorCode::General, QStringLiteral("Die Datensatzgruppe ist geschlossen."));
    load();
}

void Cursor::close()
{
    // Once the pointer is gone, isOpen() is false and requery() throws.
    m_db = nullptr;
    m_rows.clear();
    m_keys.clear();
    m_fields.clear();
    m_pos = -1;
    m_editMode = EditMode::None;
    m_pending.clear();
}
