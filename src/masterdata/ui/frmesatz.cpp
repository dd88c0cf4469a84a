/*
 * A modal dialog edits one payment row of a caller's list or adds a new one. Aufruf builds the
 * dialog, fill loads it from a Werte record (or, when adding, only a numbered mandate and the
 * date), and exec runs it until Übernehmen calls apply. Leaving the bank code or account field
 * recomputes the IBAN, and leaving the bank code or postal code fills bank name and BIC or the
 * town from the main database; each lookup is skipped while no database is open. apply writes the
 * fields back into the PaymentListModel, optionally stores the recipient in the address book, and
 * for the caller "frmDTA" refreshes its totals and error count.
 */
#include "masterdata/ui/frmesatz.h"

#include "bank/bankdirectory.h"
#include "bank/iban.h"
#include "base/appstate.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "messages/messages.h"
#include "sepa/amounttext.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/paymentlistmodel.h"
#include "ui/paymentlistowner.h"
#include "ui/pictures.h"
#include "ui/style.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Every database access in the dialog is guarded by this flag from the shared application state,
// so without an open database the dialog still works as a plain editor.
bool databaseOpen()
{
    return AppState::instance().DatabaseOpen;
}
} // namespace

FrmESatz::FrmESatz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmESatz"));
    setWindowTitle(QStringLiteral("Einzelsatz bearbeiten"));
    setModal(true);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 0, 14, 12);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(6);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(Pictures::productPicture(QSize(Style::twipsToPixels(8400), 64)));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 0, 0, 1, 4);

    struct FieldDef
    {
        int index;
        const char *caption;
        CaptionedField::Format format;
    };
    // Field indexes run from 0 to 14 without 6, which is the remittance text edit created below
    // under the object name txt(6); each index is also the suffix of the field's object name.
    const FieldDef defs[] = {
        {0, "Mandat", CaptionedField::Plain},   {1, "Empfänger", CaptionedField::Plain},
        {2, "IBAN", CaptionedField::Plain},     {3, "BICFI", CaptionedField::Plain},
        {4, "Betrag", CaptionedField::Amount},  {5, "Ausstellungssdatum", CaptionedField::Date},
        {7, "BLZ", CaptionedField::BankCode},   {8, "Konto", CaptionedField::BankCode},
        {9, "Bankname", CaptionedField::Plain}, {10, "Land", CaptionedField::MultiColumn},
        {11, "Strasse", CaptionedField::Plain}, {12, "Nr.", CaptionedField::Plain},
        {13, "PLZ", CaptionedField::Plain},     {14, "Ort", CaptionedField::Plain},
    };
    for (const FieldDef &def : defs) {
        m_fields[def.index] = new CaptionedField(QStringLiteral("txt(%1)").arg(def.index),
                                                 QString::fromUtf8(def.caption), def.format, this);
    }
    // The amount holds at most 15 characters and starts as a zero euro amount; apply strips the
    // euro sign before storing it.
    m_fields[4]->setMaxLength(15);
    m_fields[4]->setText(QStringLiteral("0,00 €"));
    m_fields[5]->setMaxLength(10);
    m_fields[8]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fields[1]->setMinimumWidth(Style::twipsToPixels(4000));
    m_fields[2]->setMinimumWidth(Style::twipsToPixels(3600));

    // The left two columns hold mandate, date, recipient and address; columns 2 and 3 hold bank
    // code, account, bank name, IBAN, BIC and amount.
    layout->addWidget(m_fields[0], 1, 0);
    layout->addWidget(m_fields[5], 1, 1);
    layout->addWidget(m_fields[1], 2, 0, 1, 2);
    layout->addWidget(m_fields[11], 3, 0);
    layout->addWidget(m_fields[12], 3, 1);
    layout->addWidget(m_fields[10], 4, 0);
    layout->addWidget(m_fields[13], 4, 1);
    layout->addWidget(m_fields[14], 5, 0, 1, 2);
    layout->addWidget(m_fields[7], 1, 2);
    layout->addWidget(m_fields[8], 1, 3);
    layout->addWidget(m_fields[9], 2, 2, 1, 2);
    layout->addWidget(m_fields[2], 3, 2, 1, 2);
    layout->addWidget(m_fields[3], 4, 2);
    layout->addWidget(m_fields[4], 4, 3);

    auto *remittanceCaption = new QLabel(QStringLiteral("Verwendungszweck"), this);
    remittanceCaption->setObjectName(QStringLiteral("lblVerwendungszweck"));
    m_remittance = new QPlainTextEdit(this);
    m_remittance->setObjectName(QStringLiteral("txt(6)"));
    // Tab leaves the field instead of inserting a tab character, so keyboard navigation through
    // the grid goes on past the remittance text.
    m_remittance->setTabChangesFocus(true);
    m_remittance->setFixedHeight(56);
    m_remittance->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid black; }"));
    layout->addWidget(remittanceCaption, 6, 0, 1, 4);
    layout->addWidget(m_remittance, 7, 0, 1, 4);
    TextBegrenzen(m_remittance, 140); // as a SEPA remittance line holds

    m_addressBook = new QCheckBox(QStringLiteral("Auch im Adressbuch  speichern"), this);
    m_addressBook->setObjectName(QStringLiteral("chkAdressbuch"));
    layout->addWidget(m_addressBook, 8, 0, 1, 2);
    m_apply = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
    m_apply->setObjectName(QStringLiteral("cmdUebernehmen"));
    Style::setHintToolTip(m_apply, QStringLiteral("Klicken Sie, um Änderungen zu übernehmen"));
    layout->addWidget(m_apply, 8, 3, Qt::AlignRight);

    connect(m_apply, &QPushButton::clicked, this, &FrmESatz::apply);
    // Lookups run when the user leaves the bank code, account or postal code field, not on each
    // keystroke.
    connect(m_fields[7], &CaptionedField::editingFinished, this, &FrmESatz::blzVerlassen);
    connect(m_fields[8], &CaptionedField::editingFinished, this, &FrmESatz::kontoVerlassen);
    connect(m_fields[13], &CaptionedField::editingFinished, this, &FrmESatz::plzVerlassen);

    // The IBAN, bank and town lookups all need the country chosen from this list and return early
    // without one.
    try {
        m_fields[10]->fillList(LaenderListe(MainDatabase()));
    } catch (const DbError &) {
        // without countries the list stays empty
    }
    // The caption follows the kind of change when the dialog is filled.
    DialogEinrichten(this, false);
}

// Returns null for an index outside 0 to 14 instead of reading past the array.
CaptionedField *FrmESatz::field(int index) const
{
    return index >= 0 && index < 15 ? m_fields[index] : nullptr;
}

// Runs the dialog modally on the stack; every change reaches the caller's list through apply
// before exec returns.
void FrmESatz::Aufruf(const Werte &werte, QAbstractItemView *list, bool bolBearbeiten, const QString &strForms,
                      QWidget *parent)
{
    FrmESatz dialog(parent);
    dialog.fill(werte, list, bolBearbeiten, strForms);
    dialog.exec();
}

// bolBearbeiten true means adding a row (it is kept as m_add), false means editing the row
// described by werte; strForms names the calling window for the refresh at the end of apply.
void FrmESatz::fill(const Werte &werte, QAbstractItemView *list, bool bolBearbeiten, const QString &strForms)
{
    m_list = list;
    m_add = bolBearbeiten;
    m_caller = strForms;
    if (bolBearbeiten) {
        const int rows = list && list->model() ? list->model()->rowCount() : 0;
        // The new mandate is the row's future position, zero-padded to four digits: a list of 12
        // rows gives "0013".
        m_fields[0]->setText(QStringLiteral("%1").arg(rows + 1, 4, 10, QLatin1Char('0')));
        m_fields[5]->setText(werte.Datum);
        setWindowTitle(isGerman() ? QStringLiteral("Buchungssatz hinzufügen") : QStringLiteral("Add record"));
    } else {
        m_fields[0]->setText(werte.Mandat);
        m_fields[1]->setText(werte.Name.trimmed());
        m_fields[2]->setText(werte.IBAN);
        m_fields[3]->setText(werte.BICFI);
        m_fields[4]->setText(formatAmountCents(werte.BetragCent));
        m_fields[5]->setText(werte.Datum);
        m_remittance->setPlainText(werte.Verwendung);
        m_fields[7]->setText(werte.BLZ);
        m_fields[8]->setText(werte.Konto);
        m_fields[9]->setText(werte.Bankname);
        // A country that is not in the list leaves no list row selected rather than keeping an
        // earlier one.
        if (!m_fields[10]->setValue(werte.Land))
            m_fields[10]->selectListRow(-1);
        m_fields[11]->setText(werte.Strasse);
        m_fields[12]->setText(werte.HausNr);
        m_fields[13]->setText(werte.PLZ);
        m_fields[14]->setText(werte.Ort);
        setWindowTitle(isGerman() ? QStringLiteral("Buchungssatz bearbeiten") : QStringLiteral("Edit record"));
        // The row's IBAN is what it was read with; only the user's own change of bank code or
        // account computes another.
        if (werte.IBAN.isEmpty())
            ibanBerechnen();
        bankNachschlagen();
    }
    m_addressBook->setChecked(false);
    // Saving to the address book needs the database, so the box is disabled without one, and it
    // starts unchecked in both modes.
    m_addressBook->setEnabled(databaseOpen());
}

void FrmESatz::ibanBerechnen()
{
    const QString blz = m_fields[7]->text();
    const QString konto = m_fields[8]->text();
    const QString land = m_fields[10]->value();
    // The computation runs only when country, bank code and account are all filled and bank code
    // has at most 8 and account at most 10 characters; otherwise the IBAN stays as typed.
    if (!databaseOpen() || land.isEmpty() || blz.isEmpty() || konto.isEmpty() || blz.size() > 8 || konto.size() > 10)
        return;
    try {
        m_fields[2]->setText(IbanBerechnen(MainDatabase(), land, blz, konto));
    } catch (const DbError &) {
        // a country without a usable layout leaves the IBAN as typed
    }
}

void FrmESatz::blzVerlassen()
{
    // The IBAN is computed first; the bank lookup reads only country and bank code.
    ibanBerechnen();
    bankNachschlagen();
}

void FrmESatz::bankNachschlagen()
{
    const QString land = m_fields[10]->value();
    const QString blz = m_fields[7]->text();
    // A row that came with its IBAN only has no bank code to look up.
    if (!databaseOpen() || land.isEmpty() || blz.isEmpty())
        return;
    try {
        const BankDaten bank = BankSuchen(MainDatabase(), land, blz);
        m_fields[9]->setText(bank.name);
        m_fields[3]->setText(bank.bic);
        // A bank code the directory cannot resolve disables Übernehmen, and a later successful
        // lookup enables it again; an early return above leaves the button as it was.
        m_apply->setEnabled(bank.name != kNichtErmittelbar);
    } catch (const DbError &) {
    }
}

void FrmESatz::kontoVerlassen()
{
    ibanBerechnen();
}

void FrmESatz::plzVerlassen()
{
    const QString land = m_fields[10]->value();
    const QString plz = m_fields[13]->text();
    if (!databaseOpen() || plz.isEmpty() || land.isEmpty())
        return;
    try {
        // The town is overwritten with the lookup result; a DbError keeps the town as typed.
        m_fields[14]->setText(OrtSuchen(MainDatabase(), land, plz));
    } catch (const DbError &) {
    }
}

void FrmESatz::apply()
{
    // Without a PaymentListModel behind the list there is nothing to write into, so the dialog
    // closes as cancelled.
    auto *model = m_list ? qobject_cast<PaymentListModel *>(m_list->model()) : nullptr;
    if (!model) {
        reject();
        return;
    }
    int selected = -1;
    // A row counts as selected only when the current index is valid and its row is really
    // selected, so a row that merely has focus is not overwritten.
    if (const QModelIndex current = m_list->currentIndex();
        current.isValid() && m_list->selectionModel()->isRowSelected(current.row(), {}))
        selected = current.row();

    PaymentRow row;
    // When editing, the row starts from the stored one so that columns this dialog does not show
    // survive; when adding, it starts empty.
    if (!m_add && selected >= 0)
        row = model->row(selected); // the e-mail address stays
    row.Mandat = m_fields[0]->text();
    row.Ausstellungsdatum = m_fields[5]->text();
    row.Name = m_fields[1]->text();
    row.Verwendungszweck = m_remittance->toPlainText();
    // The euro sign is removed from the amount text before it goes into the row.
    row.Betrag = m_fields[4]->text().remove(QChar(0x20AC));
    row.Bankname = m_fields[9]->text();
    row.BLZ = m_fields[7]->text();
    row.Konto = m_fields[8]->text();
    row.Land = m_fields[10]->value();
    row.IBAN = m_fields[2]->text();
    row.BICFI = m_fields[3]->text();
    row.Strasse = m_fields[11]->text();
    row.Nr = m_fields[12]->text();
    row.PLZ = m_fields[13]->text();
    row.Ort = m_fields[14]->text();

    // Only the corrected row loses its red mark: adding a row corrects nothing.
    bool wasRed = false;
    RecordResult saved;
    const bool save = databaseOpen() && m_addressBook->isChecked();
    // Adding appends at the end; editing with no selected row changes nothing in the model but
    // still closes the dialog below.
    if (m_add) {
        model->appendPayment(row);
        if (save) {
            // A new recipient is saved with its full address and "*" in one column, whereas an
            // edited row goes through EmpfaengerAnlegen with mandate, date and bank data but
            // without the address.
            saved = EmpfaengerSpeichern(MainDatabase(),
                                        EmpfaengerDaten {row.Mandat, row.Name, row.Land, row.BLZ, row.Konto, row.IBAN,
                                                         row.BICFI, row.Bankname, QString(), QStringLiteral("*"),
                                                         row.Strasse, row.Nr, row.PLZ, row.Ort});
        }
    } else if (selected >= 0) {
        // The red mark is read before it is cleared so that the caller's error count can drop by
        // one afterwards.
        wasRed = model->isRed(selected);
        model->setRed(selected, false);
        model->setPayment(selected, row);
        if (save) {
            EmpfaengerAnlage anlage;
            anlage.mandat = row.Mandat;
            anlage.ausstellungsdatum = row.Ausstellungsdatum;
            anlage.name = row.Name;
            anlage.land = row.Land;
            anlage.blz = row.BLZ;
            anlage.konto = row.Konto;
            anlage.iban = row.IBAN;
            anlage.bic = row.BICFI;
            anlage.bankname = row.Bankname;
            saved = EmpfaengerAnlegen(MainDatabase(), anlage);
        }
    }
    // Only a failed save or a record reported as written produces a message.
    if (saved.failed())
        Dialogs::message(this, saved.message, DialogService::Icon::Critical);
    else if (saved.status == RecordResult::Status::Written)
        Dialogs::message(this, MessageText(270), DialogService::Icon::Information);
    // accept hides the dialog and sets its result; the caller refresh below still runs before exec
    // returns in Aufruf.
    accept();

    // Only the window named frmDTA is refreshed: its totals are recomputed and, if the edited row
    // was red, its error count is lowered by one without going below zero.
    if (m_caller == QLatin1String("frmDTA")) {
        if (auto *caller = dynamic_cast<PaymentListOwner *>(ChildWindows::find(m_caller))) {
            caller->GesamtSumme();
            if (wasRed && caller->AnzahlFehler() > 0)
                caller->setAnzahlFehler(caller->AnzahlFehler() - 1);
        }
    }
}
