#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class Database;

// The rows of one query held in memory with a current position, as the windows use them:
// first/last/next/previous, BOF/EOF, find, read by name or position, and, for a cursor over
// one table, add, edit, save and delete written back by the row's key (the table's primary
// key; the rowid only for a SQLite table of an earlier version that has none yet).
class Cursor
{
public:
    Cursor() = default;

    bool isOpen() const { return m_db != nullptr; }
    bool isUpdatable() const { return !m_table.isEmpty(); }
    Database *database() const { return m_db; } // the database the rows come from; null when closed
    QString table() const { return m_table; }

    int recordCount() const { return int(m_rows.size()); }
    bool bof() const { return m_rows.isEmpty() || m_pos < 0; }
    bool eof() const { return m_rows.isEmpty() || m_pos >= m_rows.size(); }
    int position() const { return m_pos; }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int position);

    // Moves to the first row whose column equals the value (text compared without case, as
    // the engine does); noMatch() tells the outcome, and the position stays on no match.
    bool findFirst(const QString &column, const QVariant &value);
    bool findFirst(const std::function<bool(const Cursor &)> &matches);
    bool noMatch() const { return m_noMatch; }

    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &column) const; // -1 when unknown
    QVariant value(const QString &column) const; // 3021 without current row, 3265 unknown
    QVariant value(int index) const;
    QString text(const QString &column) const; // null gives empty text

    void addNew();
    void edit();
    void setValue(const QString &column, const QVariant &value);
    void update(); // saves the pending add or edit, stamping DatumAnlage/Anwender/Computer
    void cancelUpdate();
    bool editing() const { return m_editMode != EditMode::None; }
    void remove(); // deletes the current row

    void requery();
    void close();

private:
    friend class Database;
    enum class EditMode { None, Add, Edit };

    void load();
    void requireCurrent() const;

    Database *m_db = nullptr;
    QString m_sql;
    QVariantMap m_params;
    QString m_table; // set for updatable cursors
    QString m_keyColumn; // the key the rows are written back by
    bool m_hiddenKey = false; // the key is the rowid, selected as an extra column
    QStringList m_fields;
    QList<QVariantList> m_rows;
    QList<QVariant> m_keys; // key of each row of an updatable cursor
    int m_pos = -1;
    bool m_noMatch = false;
    EditMode m_editMode = EditMode::None;
    QVariantMap m_pending;
};
