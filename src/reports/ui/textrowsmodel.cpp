#include "reports/ui/textrowsmodel.h"

TextRowsModel::TextRowsModel(const QStringList &headers, QObject *parent)
    : RowListModel(headers, parent)
    , m_columns(int(headers.size()))
{
}

int TextRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TextRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::ForegroundRole || role == Qt::FontRole)
        return m_marked.value(index.row()) ? redRowStyle(role) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_rows.at(index.row()).value(index.column());
}

void TextRowsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns)
        return;
    sortRows(
        order, [&](int row) { return m_rows.at(row).value(column); },
        [&](const QList<int> &positions) {
            QList<QStringList> rows;
            QList<qint32> keys;
            QList<bool> marked;
            rows.reserve(positions.size());
            for (int i : positions) {
                rows << m_rows.at(i);
                keys << m_keys.value(i);
                marked << m_marked.value(i);
            }
            m_rows = rows;
            m_keys = keys;
            m_marked = marked;
        });
}

void TextRowsModel::setRows(const QList<QStringList> &rows, const QList<qint32> &keys, const QList<bool> &marked)
{
    beginResetModel();
    m_rows = rows;
    m_keys = keys;
    m_marked = marked;
    endResetModel();
}
