#pragma once

#include <QDialog>
#include <QString>

class CaptionedField;
class QAbstractItemView;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "Einzelsatz bearbeiten": adds one row to a payment list or changes its selected row,
// completing IBAN, BIC, bank name and town as the user leaves the fields, and can keep the
// payee in the address book.
class FrmESatz : public QDialog
{
    Q_OBJECT

public:
    // The values of the row to change; for a new row only the date is used.
    struct Werte
    {
        QString Mandat;
        QString Name;
        QString Verwendung;
        QString IBAN;
        QString BICFI;
        qint64 BetragCent = 0;
        QString BLZ;
        QString Konto;
        QString Datum; // signature date as a date text
        QString Bankname;
        QString Strasse;
        QString HausNr;
        QString Land;
        QString PLZ;
        QString Ort;
    };

    explicit FrmESatz(QWidget *parent = nullptr);

    // Fills the dialog and shows it modally. `list` shows a PaymentListModel; bolBearbeiten
    // true adds a row, false changes the list's selected row. `strForms` names the calling
    // window; "frmDTA" gets its totals recounted and its error count lowered afterwards.
    static void Aufruf(const Werte &werte, QAbstractItemView *list, bool bolBearbeiten, const QString &strForms,
                       QWidget *parent = nullptr);

    // Fills the dialog without showing it.
    void fill(const Werte &werte, QAbstractItemView *list, bool bolBearbeiten, const QString &strForms);
    // "Übernehmen": writes the row into the list, closes the dialog and informs the caller.
    void apply();

    CaptionedField *field(int index) const; // txt(0) … txt(14)
    QPlainTextEdit *remittanceField() const { return m_remittance; } // txt(6)
    QCheckBox *addressBookBox() const { return m_addressBook; }
    QPushButton *applyButton() const { return m_apply; }

private:
    void blzVerlassen();
    void kontoVerlassen();
    void plzVerlassen();
    void ibanBerechnen();
    void bankNachschlagen(); // bank name and BIC of country and bank code

    CaptionedField *m_fields[15] = {};
    QPlainTextEdit *m_remittance = nullptr;
    QCheckBox *m_addressBook;
    QPushButton *m_apply;
    QAbstractItemView *m_list = nullptr;
    bool m_add = true;
    QString m_caller;
};
