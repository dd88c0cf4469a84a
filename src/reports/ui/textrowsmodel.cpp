/*
 * Holds the rows in one of two forms: a list of texts in m_rows, or a cell function with m_order
 * mapping each shown position to a row number as given. setRows picks the form and resets the
 * model. rowCount, cell and row read whichever form is active. sort reorders m_rows or m_order
 * together with the keys and marks, so that each key and mark stays with its row.
 */
#include "reports/ui/textrowsmodel.h"

#include "ui/language.h"

#include <numeric>

TextRowsModel::TextRowsModel(const QStringList &headers, QObject *parent)
    : RowListModel(headers, parent)
    , m_columns(int(headers.size()))
{
}

int TextRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: the children of any valid index have no rows.
    return parent.isValid() ? 0 : int(m_cell ? m_order.size() : m_rows.size());
}

int TextRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // m_marked may be shorter than the rows or empty; value() then gives false, so those rows keep
    // the default style.
    if (role == Qt::ForegroundRole || role == Qt::FontRole)
        return m_marked.value(index.row()) ? redRowStyle(role) : QVariant();
    if (role == Qt::EditRole)
        return cell(index.row(), index.column());
    if (role != Qt::DisplayRole)
        return {};
    // DisplayRole passes the raw text through Listenwert, while EditRole gives it unchanged.
    return Listenwert(cell(index.row(), index.column()));
}

QString TextRowsModel::cell(int row, int column) const
{
    // row is a shown position; m_order turns it into the row number the cell function knows.
    // Columns past the header count give an empty text.
    if (m_cell)
        return column < m_columns ? m_cell(m_order.at(row), column) : QString();
    // value() gives an empty text for a row shorter than the headers.
    return m_rows.at(row).value(column);
}

QStringList TextRowsModel::row(int index) const
{
    if (!m_cell)
        return m_rows.at(index);
    QStringList cells;
    for (int column = 0; column < m_columns; ++column)
        cells << cell(index, column);
    return cells;
}

void TextRowsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns)
        return;
    // The comparisons ask for each row's text many times: with a cell function it is made once.
    QStringList texts;
    if (m_cell) {
        texts.reserve(m_order.size());
        for (int row = 0; row < m_order.size(); ++row)
            texts << cell(row, column);
    }
    // The first function gives the text at each current position. The second receives the old
    // positions in their new order and rebuilds every parallel list in that order.
    sortRows(
        order, [&](int row) { return m_cell ? texts.at(row) : m_rows.at(row).value(column); },
        [&](const QList<int> &positions) {
            QList<QStringList> rows;
            QList<int> sources;
            QList<qint32> keys;
            QList<bool> marked;
            keys.reserve(positions.size());
            marked.reserve(positions.size());
            for (int i : positions) {
                if (m_cell)
                    sources << m_order.at(i);
                else
                    rows << m_rows.at(i);
                // value() fills in 0 and false for keys and marks the caller gave too few of, so
                // after sorting both lists are as long as the rows.
                keys << m_keys.value(i);
                marked << m_marked.value(i);
            }
            m_rows = rows;
            m_order = sources;
            m_keys = keys;
            m_marked = marked;
        });
}

void TextRowsModel::setRows(const QList<QStringList> &rows, const QList<qint32> &keys, const QList<bool> &marked)
{
    beginResetModel();
    m_rows = rows;
    // Clearing the cell function makes rowCount and cell read m_rows from now on.
    m_cell = nullptr;
    m_order.clear();
    m_keys = keys;
    m_marked = marked;
    endResetModel();
}

void TextRowsModel::setRows(int count, const CellText &cell, const QList<qint32> &keys, const QList<bool> &marked)
{
    beginResetModel();
    m_rows.clear();
    m_cell = cell;
    m_order.resize(count);
    // The order starts as 0 to count-1, the rows as given.
    std::iota(m_order.begin(), m_order.end(), 0);
    m_keys = keys;
    m_marked = marked;
    endResetModel();
}
