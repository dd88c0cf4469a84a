#pragma once

#include "ui/rowlistmodel.h"

#include <QList>
#include <QStringList>

#include <functional>

// A read-only list of text rows with a key per row that follows its row through sorting;
// marked rows are shown bold red. The rows are either texts or, for long lists, a cell function
// asked only for the cells the view shows.
class TextRowsModel : public RowListModel
{
    Q_OBJECT

public:
    TextRowsModel(const QStringList &headers, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setRows(const QList<QStringList> &rows, const QList<qint32> &keys, const QList<bool> &marked = {});
    // count rows whose texts cell(row, column) gives on demand; row is the place in the list
    // as given, whatever the sorting.
    using CellText = std::function<QString(int row, int column)>;
    void setRows(int count, const CellText &cell, const QList<qint32> &keys, const QList<bool> &marked = {});
    bool marked(int index) const { return m_marked.value(index); }
    QStringList row(int index) const;
    qint32 key(int index) const { return m_keys.value(index); }

private:
    QString cell(int row, int column) const;

    int m_columns;
    QList<QStringList> m_rows;
    // With a cell function: its rows in their shown order.
    CellText m_cell;
    QList<int> m_order;
    QList<qint32> m_keys;
    QList<bool> m_marked;
};
