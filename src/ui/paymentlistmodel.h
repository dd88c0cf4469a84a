#pragma once

#include "sepa/paymentrow.h"
#include "ui/rowlistmodel.h"

#include <QList>

// The payment list lvSepa as a model: the sixteen columns of a payment row, and per row whether
// its bank is unknown (row text and columns 1 to 10 shown in bold red).
class PaymentListModel : public RowListModel
{
    Q_OBJECT

public:
    static constexpr int RedColumns = 11; // Mandat … BICFI

    explicit PaymentListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // By the column's text; equal texts keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const PaymentList &rows() const { return m_rows; }
    const PaymentRow &row(int index) const { return m_rows.at(index); }
    bool isRed(int index) const { return m_red.value(index); }
    int redCount() const;

    // Replaces the whole list; `red` may be shorter (missing rows are black).
    void setRows(const PaymentList &rows, const QList<bool> &red = {});
    // Replaces the cells of every row and keeps the marks (a dialog changed all rows).
    void updateRows(const PaymentList &rows);
    void clear();
    int appendPayment(const PaymentRow &row, bool red = false);
    void setPayment(int index, const PaymentRow &row);
    void setRed(int index, bool red);
    void removePayment(int index);
    // A stored row's key per list row (0 for none); it moves with its row when the list is
    // sorted or a row removed, so a window acts on the row the user picked.
    void setRowKeys(const QList<qint64> &keys);
    qint64 rowKey(int index) const { return m_keys.value(index); }
    QList<qint64> rowKeys() const { return m_keys; }

private:
    PaymentList m_rows;
    QList<bool> m_red;
    QList<qint64> m_keys;
};
