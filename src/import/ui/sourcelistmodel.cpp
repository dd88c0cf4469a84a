/*
 * Presents a SourceList as a flat table whose first column carries a check box per row. setRows
 * replaces the whole list inside a model reset, while setChecked and setAllChecked change only
 * check flags and signal just column 0. sort reorders m_rows through the base class's sortRows,
 * which hands back the new order as old row positions.
 */
#include "import/ui/sourcelistmodel.h"

#include <algorithm>

SourceListModel::SourceListModel(QObject *parent)
    : RowListModel(SourceRow::columnNames(), parent)
{
}

int SourceListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell was asked for children; returning 0 keeps the table flat.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SourceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SourceRow::ColumnCount;
}

QVariant SourceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SourceRow &row = m_rows.at(index.row());
    // Marked rows are styled only in columns below RedColumns, and the same flag serves both the
    // foreground and the font role.
    const bool red = row.marked && index.column() < RedColumns;
    switch (role) {
    case Qt::DisplayRole:
        return row.cell(index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return red ? redRowStyle(role) : QVariant();
    default:
        return {};
    }
}

bool SourceListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked counts as checked; a partially checked value clears the box.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags SourceListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void SourceListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= SourceRow::ColumnCount)
        return;
    // The sort key is the cell text. The callback gets old row indexes in their new order, e.g.
    // positions {2, 0, 1} make old row 2 the new first row.
    sortRows(
        order, [&](int row) { return m_rows.at(row).cell(column); },
        [&](const QList<int> &positions) {
            SourceList rows;
            for (int i : positions)
                rows << m_rows.at(i);
            m_rows = rows;
        });
}

void SourceListModel::setRows(const SourceList &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void SourceListModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).checked == checked)
        return;
    m_rows[row].checked = checked;
    const QModelIndex cell = index(row, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void SourceListModel::setAllChecked(bool checked)
{
    for (SourceRow &row : m_rows)
        row.checked = checked;
    // On an empty list index(-1, 0) would be invalid, so no signal is sent; otherwise one signal
    // covers all rows.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
}

int SourceListModel::checkedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const SourceRow &row) { return row.checked; }));
}
