/*
 * Base table model for the import lists. It keeps horizontal headers a window may rename, supplies
 * the bold red look for marked rows, and sorts by computing a row permutation that the subclass
 * applies to its own lists. Subclasses supply rowCount, data and the row storage; sortRows only
 * finds the order and moves the persistent indexes.
 */
#include "ui/rowlistmodel.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <numeric>

RowListModel::RowListModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
{
}

QVariant RowListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers come from m_headers; vertical headers, other roles and
    // out-of-range sections fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RowListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0
        || section >= m_headers.size())
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant RowListModel::redRowStyle(int role)
{
    if (role == Qt::ForegroundRole)
        return QBrush(Qt::red);
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

void RowListModel::sortRows(Qt::SortOrder order, const std::function<QString(int row)> &cellOf,
                            const std::function<void(const QList<int> &positions)> &reorder)
{
    emit layoutAboutToBeChanged();
    QList<int> positions(rowCount());
    std::iota(positions.begin(), positions.end(), 0);
    // Example: cells "b", "a", "b" give positions [1, 0, 2] in ascending order, with old row 0
    // kept before row 2 because their texts are equal; descending gives [0, 2, 1].
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        const int c = QString::localeAwareCompare(cellOf(a), cellOf(b));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    // Each persistent index moves to the new place of its old row: with positions [1, 0, 2], an
    // index on old row 0 goes to row 1.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after << this->index(int(positions.indexOf(index.row())), index.column());
    // reorder runs between layoutAboutToBeChanged and layoutChanged, so views only see the data
    // once it is rebuilt and the persistent indexes are updated.
    reorder(positions);
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
