#pragma once

#include "ui/childwindow.h"

class CaptionedField;
class QMenu;
class QPushButton;

// "IBAN Rechner": computes an IBAN from country, bank code and account, or splits one, and
// shows the bank's name and BIC. Saves nothing.
class FrmIBANRechner : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmIBANRechner(QWidget *parent = nullptr);
    void opened() override;

    CaptionedField *field(int index) const; // txt(0) … txt(4), txt(9)
    QPushButton *choiceButton() const { return m_choice; }
    QMenu *choiceMenu() const { return m_menu; }

    void BankleitzahlUndKonto(); // menu entry 1: split the IBAN
    void IbanBerechnenAusfuehren(); // menu entry 2: compute the IBAN

private:
    void lookUpBank();

    CaptionedField *m_country;
    CaptionedField *m_fields[5];
    QPushButton *m_choice;
    QMenu *m_menu;
};
