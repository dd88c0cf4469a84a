#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

// What the import's list models share: column headings a window may rename, the bold red
// look of marked rows, and a stable sort by a column's text.
class RowListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

protected:
    RowListModel(const QStringList &headers, QObject *parent);

    // The look of a marked row for ForegroundRole and FontRole; empty for any other role.
    static QVariant redRowStyle(int role);

    // Orders the rows by cellOf(row), locale-aware; equal texts keep their order. reorder
    // rebuilds the model's lists so that new row i is old row positions[i]; persistent indexes
    // follow their rows.
    void sortRows(Qt::SortOrder order, const std::function<QString(int row)> &cellOf,
                  const std::function<void(const QList<int> &positions)> &reorder);

private:
    QStringList m_headers;
};
