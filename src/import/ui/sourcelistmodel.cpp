#include "import/ui/sourcelistmodel.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <numeric>

SourceListModel::SourceListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(SourceRow::columnNames())
{
}

int SourceListModel::rowCount(const QModelIndex &parent) const
{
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
    const bool red = row.marked && index.column() < RedColumns;
    switch (role) {
    case Qt::DisplayRole:
        return row.cell(index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (red)
            return QBrush(Qt::red);
        return {};
    case Qt::FontRole:
        if (red) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

bool SourceListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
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

QVariant SourceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SourceListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void SourceListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= SourceRow::ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    QList<int> positions(m_rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const int c = QString::localeAwareCompare(m_rows.at(a).cell(column), m_rows.at(b).cell(column));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    SourceList rows;
    for (int i : std::as_const(positions))
        rows << m_rows.at(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after << this->index(int(positions.indexOf(index.row())), index.column());
    m_rows = rows;
    changePersistentIndexList(before, after);
    emit layoutChanged();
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
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
}

int SourceListModel::checkedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const SourceRow &row) { return row.checked; }));
}
