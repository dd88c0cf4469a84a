#pragma once

#include "sepa/paymentrow.h"

#include <QDialog>

class QCalendarWidget;
class QCheckBox;

// "Datum übertragen": one mandate signature date for every row of a payment list, chosen by
// a double click in the calendar, and optionally stored in the address book too.
class FrmAusstellungsdatum : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAusstellungsdatum(bool saveAllowed, QWidget *parent = nullptr);

    // Clears the stored date and flag and shows the dialog modally; the check box "Auch im
    // Adressbuch ändern" is enabled only when saving is allowed.
    static void Aufruf(bool saveAllowed, QWidget *parent = nullptr);

    // The results of the last use: the chosen day (null when the dialog was closed without a
    // double click), the same as display text "dd.MM.yyyy" for the list (empty then), and
    // whether the address book is to be changed too.
    static QDate Ausstellungstag();
    static QString Ausstellungsdatum();
    static bool AdressbuchAendern();

    QCalendarWidget *calendar() const { return m_calendar; }
    QCheckBox *chkAdressbuch() const { return m_addressBook; }
    // What a double click on a day does.
    void tagGewaehlt(const QDate &date);

private:
    QCalendarWidget *m_calendar;
    QCheckBox *m_addressBook;
};

// Shows the dialog; then, unless no date was chosen or the list has no rows, sets the
// signature date of every row and, when the address-book box was ticked, stores it with the
// row's mandate, name and IBAN in the address book (a failure is shown; the other rows go on).
// True when the list was changed.
bool AusstellungsdatumUebertragen(PaymentList &lvSepa, bool saveAllowed, QWidget *parent = nullptr);
