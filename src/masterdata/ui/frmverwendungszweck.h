#pragma once

#include "sepa/paymentrow.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Verwendungszweck ändern": one remittance text for every row of a payment list, optionally
// followed by each row's amount. The text and the flag stay for the program run, so the
// dialog offers the last text again.
class FrmVerwendungszweck : public QDialog
{
    Q_OBJECT

public:
    explicit FrmVerwendungszweck(QWidget *parent = nullptr);

    // Shows the dialog modally; "Übernehmen" stores the text and the flag.
    static void Aufruf(QWidget *parent = nullptr);

    // The results of the last "Übernehmen" in this program run.
    static QString Verwendungszweck();
    static bool BetragAnfuegen();

    static constexpr int MaxLength = 140;

    QPlainTextEdit *txtVerwendungszweck() const { return m_text; }
    QCheckBox *chkBetrag() const { return m_amount; }
    QPushButton *cmdUebernehmen() const { return m_takeOver; }
    QLabel *lblBeispiel() const { return m_example; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void beispielZeigen();
    void uebernehmen();

    QPlainTextEdit *m_text;
    QCheckBox *m_amount;
    QPushButton *m_takeOver;
    QLabel *m_example;
};

// Shows the dialog; then, unless the stored text is empty or the list has no rows, sets the
// remittance text of every row: the stored text, with "Betrag anfügen" followed by one blank
// and the row's amount as it stands. True when the list was changed.
bool VerwendungszweckUebertragen(PaymentList &lvSepa, QWidget *parent = nullptr);
