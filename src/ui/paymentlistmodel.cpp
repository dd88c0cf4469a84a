/*
 * Holds payment rows for a list view in three parallel lists: the rows, a red flag per row and a
 * key per row, kept at the same length and reordered together. Whole-list changes go through
 * setRows as a model reset. Single rows go through appendPayment, setPayment, setRed and
 * removePayment, each with the matching row signals. Keys start at 0 and are set afterwards with
 * setRowKeys. Red rows show redRowStyle on their first RedColumns columns.
 */
#include "ui/paymentlistmodel.h"

#include "ui/language.h"

#include <algorithm>

PaymentListModel::PaymentListModel(QObject *parent)
    : RowListModel(PaymentRow::columnNames(), parent)
{
}

int PaymentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PaymentListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PaymentRow::ColumnCount;
}

QVariant PaymentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // m_red.value gives false for a row beyond its end, and only columns below RedColumns are
    // coloured.
    const bool red = m_red.value(index.row()) && index.column() < RedColumns;
    switch (role) {
    case Qt::DisplayRole:
        // The signature date as the language writes dates; the row keeps its own text.
        if (index.column() == 1)
            return Listenwert(m_rows.at(index.row()).cell(index.column()));
        return m_rows.at(index.row()).cell(index.column());
    case Qt::EditRole:
        // EditRole and sorting see the stored text, so the signature date stays in its German form
        // there.
        return m_rows.at(index.row()).cell(index.column());
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return red ? redRowStyle(role) : QVariant();
    default:
        return {};
    }
}

void PaymentListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= PaymentRow::ColumnCount)
        return;
    // sortRows hands over the positions in their new order; all three lists are rebuilt from them
    // so that flags and keys stay with their row.
    sortRows(
        order, [&](int row) { return m_rows.at(row).cell(column); },
        [&](const QList<int> &positions) {
            PaymentList rows;
            QList<bool> red;
            QList<qint64> keys;
            for (int i : positions) {
                rows << m_rows.at(i);
                red << m_red.value(i);
                keys << m_keys.value(i);
            }
            m_rows = rows;
            m_red = red;
            m_keys = keys;
        });
}

int PaymentListModel::redCount() const
{
    return int(std::count(m_red.cbegin(), m_red.cend(), true));
}

// Missing red flags default to false and every key is reset to 0; flags beyond the row count are
// ignored.
void PaymentListModel::setRows(const PaymentList &rows, const QList<bool> &red)
{
    beginResetModel();
    m_rows = rows;
    m_red.clear();
    m_keys.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        m_red << red.value(i);
        m_keys << 0;
    }
    endResetModel();
}

void PaymentListModel::updateRows(const PaymentList &rows)
{
    // A different row count forces a reset: flags and keys carry over by position, so rows beyond
    // the old count get false and 0, and surplus flags and keys are dropped.
    if (rows.size() != m_rows.size()) {
        QList<bool> red = m_red;
        const QList<qint64> keys = m_keys;
        setRows(rows, red);
        setRowKeys(keys);
        return;
    }
    // With the same count the rows are replaced in place, flags and keys stay, and one dataChanged
    // covers the whole grid.
    m_rows = rows;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, PaymentRow::ColumnCount - 1));
}

void PaymentListModel::clear()
{
    setRows({});
}

int PaymentListModel::appendPayment(const PaymentRow &row, bool red)
{
    const int position = int(m_rows.size());
    beginInsertRows({}, position, position);
    m_rows << row;
    m_red << red;
    m_keys << 0;
    endInsertRows();
    return position;
}

void PaymentListModel::setPayment(int index, const PaymentRow &row)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index] = row;
    emit dataChanged(this->index(index, 0), this->index(index, PaymentRow::ColumnCount - 1));
}

void PaymentListModel::setRed(int index, bool red)
{
    // No signal is sent when the flag already has that value.
    if (index < 0 || index >= m_rows.size() || m_red.at(index) == red)
        return;
    m_red[index] = red;
    emit dataChanged(this->index(index, 0), this->index(index, PaymentRow::ColumnCount - 1));
}

void PaymentListModel::removePayment(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows({}, index, index);
    m_rows.removeAt(index);
    m_red.removeAt(index);
    m_keys.removeAt(index);
    endRemoveRows();
}

// Only as many keys as there are rows are taken, and missing ones become 0; no signal is sent,
// since data never shows keys.
void PaymentListModel::setRowKeys(const QList<qint64> &keys)
{
    for (int i = 0; i < m_keys.size(); ++i)
        m_keys[i] = keys.value(i);
}
