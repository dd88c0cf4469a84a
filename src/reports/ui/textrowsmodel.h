#pragma once

#include "ui/rowlistmodel.h"

#include <QList>
#include <QStringList>

// A read-only list of text rows with a key per row that follows its row through sorting;
// marked rows are shown bold red.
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
    bool marked(int index) const { return m_marked.value(index); }
    const QStringList &row(int index) const { return m_rows.at(index); }
    qint32 key(int index) const { return m_keys.value(index); }

private:
    int m_columns;
    QList<QStringList> m_rows;
    QList<qint32> m_keys;
    QList<bool> m_marked;
};
