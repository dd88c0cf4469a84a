#pragma once

#include "import/sourcerow.h"
#include "ui/rowlistmodel.h"

// The source list lvTable as a model: the twelve columns of a source row with a check box in
// the first, and rows whose bank code is unknown in bold red (row text and columns 1 to 6).
class SourceListModel : public RowListModel
{
    Q_OBJECT

public:
    static constexpr int RedColumns = 7; // Mandat … Konto

    explicit SourceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // By the column's text; equal texts keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const SourceList &rows() const { return m_rows; }
    void setRows(const SourceList &rows);
    void clear() { setRows({}); }
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);
    int checkedCount() const;

private:
    SourceList m_rows;
};
