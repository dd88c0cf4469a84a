/*
 * Provides a modal calendar dialog for choosing a mandate signature date, plus the function that
 * applies the date to a payment list. The choice and the address-book flag are kept in one
 * function-static result. Aufruf resets it and runs the dialog, and the static getters read it
 * afterwards, so they only reflect the last call. AusstellungsdatumUebertragen runs the dialog and
 * writes the date text into every row. When asked to, it also stores the date per row in the
 * address book inside one transaction.
 */
#include "masterdata/ui/frmausstellungsdatum.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QVBoxLayout>

namespace {
// Holds the result of the last run. It lives in a function-local static so it outlives the dialog
// object that Aufruf destroys on return.
struct Ergebnis
{
    QDate datum; // null when none was chosen
    bool adressbuch = false;
};

Ergebnis &ergebnis()
{
    static Ergebnis e;
    return e;
}
} // namespace

FrmAusstellungsdatum::FrmAusstellungsdatum(bool saveAllowed, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAusstellungsdatum"));
    setWindowTitle(QStringLiteral("Datum übertragen"));
    setModal(true);
    // No close button: a double click on a day chooses it; Escape leaves without a date.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthView1"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setGridVisible(true);
    // Today, as Clock reports it, is preselected.
    m_calendar->setSelectedDate(Clock::today());
    Style::setHintToolTip(m_calendar,
                          isGerman() ? QStringLiteral("Doppelklick um Datum auszuwählen und zu übertragen")
                                     : QStringLiteral("Double-click to choose and transfer the date"));
    layout->addWidget(m_calendar);
    // The calendar's activated signal fires on a double click or on Return on a day, and both pick
    // the date.
    connect(m_calendar, &QCalendarWidget::activated, this, &FrmAusstellungsdatum::tagGewaehlt);

    m_addressBook = new QCheckBox(QStringLiteral("Auch im Adressbuch  ändern"), this);
    m_addressBook->setObjectName(QStringLiteral("chkAdressbuch"));
    // With saving not allowed the box stays disabled.
    m_addressBook->setEnabled(saveAllowed);
    layout->addWidget(m_addressBook);

    DialogEinrichten(this);
    setFixedSize(sizeHint());
}

void FrmAusstellungsdatum::Aufruf(bool saveAllowed, QWidget *parent)
{
    // The reset comes first, so a dialog left with Escape yields a null date and false rather than
    // the previous run's values.
    ergebnis() = Ergebnis();
    FrmAusstellungsdatum dialog(saveAllowed, parent);
    dialog.exec();
}

QString FrmAusstellungsdatum::Ausstellungsdatum()
{
    // An unset date gives an empty string instead of text.
    return ergebnis().datum.isValid() ? ergebnis().datum.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate FrmAusstellungsdatum::Ausstellungstag()
{
    return ergebnis().datum;
}

bool FrmAusstellungsdatum::AdressbuchAendern()
{
    return ergebnis().adressbuch;
}

void FrmAusstellungsdatum::tagGewaehlt(const QDate &date)
{
    ergebnis().datum = date;
    // The box must be both enabled and ticked, so a caller that forbids saving never gets true.
    ergebnis().adressbuch = m_addressBook->isEnabled() && m_addressBook->isChecked();
    accept();
}

bool AusstellungsdatumUebertragen(PaymentList &lvSepa, bool saveAllowed, QWidget *parent)
{
    FrmAusstellungsdatum::Aufruf(saveAllowed, parent);
    // The list shows the day as display text; the address book gets the date itself.
    const QDate date = FrmAusstellungsdatum::Ausstellungstag();
    // Without a date (Escape) or without rows, nothing is changed and false is returned.
    if (!date.isValid() || lvSepa.isEmpty())
        return false;
    // saveAllowed is checked again, and an open database is required as well.
    const bool adressbuch
        = saveAllowed && FrmAusstellungsdatum::AdressbuchAendern() && AppState::instance().DatabaseOpen;
    const QString datum = FrmAusstellungsdatum::Ausstellungsdatum();
    // Every row gets the text first, whether or not the address-book write follows or succeeds.
    for (PaymentRow &row : lvSepa)
        row.Ausstellungsdatum = datum;
    if (!adressbuch)
        return true;
    try {
        // One transaction for all rows; a row that fails is rolled back alone and reported.
        Database &db = MainDatabase();
        // A DbError skips the commit and shows a message. The function still returns true, because
        // the rows have already been changed.
        Transaction transaction(db);
        for (const PaymentRow &row : std::as_const(lvSepa)) {
            // Each row is stored by its mandate, name and IBAN. A failed row only shows its
            // message, and the loop goes on.
            const RecordResult result = MandatsdatumSpeichern(db, row.Mandat, row.Name, row.IBAN, date);
            if (result.failed())
                Dialogs::message(parent, result.message, DialogService::Icon::Critical);
        }
        transaction.commit();
    } catch (const DbError &error) {
        Dialogs::message(parent,
                         QStringLiteral("Das Programm konnte den Datensatz in Tabelle Adressbuch nicht speichern!\n")
                             + error.description(),
                         DialogService::Icon::Critical);
    }
    return true;
}
