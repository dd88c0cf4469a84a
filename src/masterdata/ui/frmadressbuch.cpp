/*
 * Builds the payee address-book window on the shared master-data window. It creates the fields
 * from one definition list, places them in the account and address grids, and wires the search,
 * "new" and report actions. The base class then drives the cycle through the overridden hooks:
 * openCursor gives the address-book cursor, and fillLists loads the country and accounting-account
 * choices. listRows fetches the payments of the shown mandate and IBAN, savesNewRow decides
 * between adding and updating, and writeRow and removeRow act on m_cursor. savesNewRow opens
 * m_cursor itself when it is still closed.
 */
#include "masterdata/ui/frmadressbuch.h"

#include "base/appstate.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "masterdata/stammdaten.h"
#include "messages/messages.h"
#include "ui/dialogs.h"
#include "ui/reportpreview.h"

#include <QGridLayout>
#include <QPlainTextEdit>

namespace {
// In the order of FrmAdressbuch::Field.
QList<MasterDataWindow::FieldDef> fieldDefs()
{
    using Def = MasterDataWindow::FieldDef;
    // The shared account definitions must cover exactly the enum entries from Land to BICFI, and
    // the address ones Name to Mobil. Mail has to come before internet, as Email comes before
    // Internet in the enum. A definition added anywhere without a matching enum entry makes
    // field() return the wrong widget for every later entry.
    return QList<Def> {
               {"txtMandat", "Mandat", "Mandat", CaptionedField::Plain, "Geben Sie die Mandat,- Kundennummer ein"},
               {"txtAusstellungsdatum", "Ausstellungsdatum", "AusstellungsDatum", CaptionedField::Date, "", 10},
               {"txtKontoinhaber", "Kontoinhaber", "Empfaenger", CaptionedField::Plain,
                "Tragen Sie den Kontoinhaber ein"}}
    << MasterDataWindow::accountFieldDefs({.land = "Wählen Sie das Land aus",
                                           .blz = "Tragen Sie die Bankleitzahl ein",
                                           .bic = "Der BIC/SWIFT Code wird automatisch ermittelt"})
    << Def {"txtFibukonto", "Fibu-Konto", "Fibukonto", CaptionedField::MultiColumn,
            "Wählen Sie das Fibukonto aus, wodrauf die Buchung erfolgt"}
    << MasterDataWindow::addressFieldDefs() << MasterDataWindow::mailFieldDef("Geben Sie die E-Mail Adresse ein")
    << MasterDataWindow::internetFieldDef();
}
} // namespace

// The fourth list column, "ID", has index 3, which the voucher action reads with
// selectedListText(3). The three numbers are message numbers the base class shows when opening
// fails, when writing fails and when it asks about a new entry.
FrmAdressbuch::FrmAdressbuch(QWidget *parent)
    : MasterDataWindow(QStringLiteral("frmAdressbuch"), QStringLiteral("Empfänger"),
                       {QStringLiteral("Datum Zahlung"), QStringLiteral("Verwendungszweck"), QStringLiteral("Betrag"),
                        QStringLiteral("ID")},
                       {.openFailed = 15, .writeFailed = 17, .askNew = 16}, parent)
{
    createFields(fieldDefs());
    QGridLayout *account = accountGrid();
    account->addWidget(field(Mandat), 0, 0);
    account->addWidget(field(Ausstellungsdatum), 0, 1);
    account->addWidget(field(Kontoinhaber), 1, 0, 1, 2);
    // Mandate and date take row 0 and the account holder spans row 1. layoutAccount(2) therefore
    // starts the shared bank fields at row 2 and returns the row after them, where the accounting
    // account goes. The row below that stretches so the fields stay packed at the top.
    const int fibukonto = layoutAccount(2);
    account->addWidget(field(Fibukonto), fibukonto, 0, 1, 2);
    account->setRowStretch(fibukonto + 1, 1);

    // The remarks box goes into the address grid at the row layoutAddress returns, below the
    // address fields.
    addRemarks(layoutAddress(), QStringLiteral("Geben Sie zusätzliche Bemerkungen ein"));

    completeAccount();
    // The button is kept in m_new so that newButton() can hand it out.
    m_new = addNewButton(QStringLiteral("Einen neuen Empfänger anlegen"), [this] { newEntry(); });
    // Enter in any of these five fields searches. On no match, noMatch learns which field was
    // searched, so that field keeps its text.
    for (Field searched : {Mandat, Kontoinhaber, Konto, IBAN, Email})
        searchOnEnter(field(searched), [this, searched] { noMatch(searched); });

    // The payee's payments: the preview shows the logo, the printout goes without it.
    const auto overview = [this](bool preview) {
        BerichtAuftrag a;
        a.Bericht = QStringLiteral("rptBuchungsUebersicht");
        a.Vorschau = preview;
        a.IBAN = field(IBAN)->text();
        a.Name = field(Kontoinhaber)->text();
        // The job's Name member gets the account holder, while its Kontoinhaber member gets the
        // mandate text.
        a.Kontoinhaber = field(Mandat)->text();
        a.Logo = preview ? picturePath() : QString();
        BerichtDrucken(a, this);
    };
    // The bank voucher of the selected line's file; it is always previewed before printing.
    const auto voucher = [this] {
        BerichtAuftrag a;
        a.Bericht = QStringLiteral("rptSepaUe");
        a.IBAN = field(IBAN)->text();
        // The report key is the "ID" column of the selected payment line.
        a.Schluessel = selectedListText(3);
        BerichtDrucken(a, this);
    };
    addOverviewEntries(overview);
    addReportSeparator();
    // Both menu entries run the same job, which never sets Vorschau.
    addReportEntry(QStringLiteral("mnuBankbelegVorschau"), QStringLiteral("Bankbeleg (Vorschau)"), voucher);
    addReportEntry(QStringLiteral("mnuBankbelegDrucken"), QStringLiteral("Bankbeleg (Drucken)"), voucher);
}

Cursor FrmAdressbuch::openCursor()
{
    return AdressbuchOeffnen(MainDatabase());
}

void FrmAdressbuch::fillLists()
{
    // Both lists share one try, so a failing country list also leaves the accounting-account list
    // unfilled.
    try {
        field(Land)->fillList(LaenderListe(MainDatabase()));
        field(Fibukonto)->fillList(FibukontenListe(MainDatabase()));
    } catch (const DbError &) {
        // an unreadable list stays empty; opening reports a damaged address book
    }
}

ZahlungsListe FrmAdressbuch::listRows()
{
    // The payments are matched on the mandate and IBAN texts as they stand in the fields now.
    return EmpfaengerZahlungen(MainDatabase(), field(Mandat)->text(), field(IBAN)->text());
}

void FrmAdressbuch::newEntry()
{
    // The country and the accounting account stay: the next payee is likely alike.
    const QString land = field(Land)->value();
    const QString konto = field(Fibukonto)->value();
    clearAll();
    setListValue(field(Land), land);
    // Without a chosen accounting account "*" is preset, the same value the booking window stores
    // for payees it adds.
    setListValue(field(Fibukonto), konto.isEmpty() ? QStringLiteral("*") : konto);
    beginNewRow(field(Mandat));
}

void FrmAdressbuch::noMatch(Field searched)
{
    // An address without match changes nothing.
    if (searched == Email)
        return;
    // The account fields, the country included, are emptied for a new entry; the address
    // fields keep their text.
    QList<QWidget *> emptied;
    // Name and Email are emptied, while Strasse, HausNr, PLZ, Ort, Telefon, Mobil, Internet and
    // the accounting account keep their text. For example, a search by Konto empties every listed
    // field except Konto, then the remarks.
    for (Field f : {Mandat, Ausstellungsdatum, Kontoinhaber, Land, BLZ, Konto, Bankname, IBAN, BICFI, Email, Name}) {
        if (f != searched)
            emptied << field(f);
    }
    emptied << remarksField();
    // The focus goes to the mandate field, except after a search in that very field, where no
    // focus target is given.
    showNoMatch(emptied, searched == Mandat ? nullptr : field(Mandat));
}

QList<QWidget *> FrmAdressbuch::requiredFields() const
{
    // The date, the country and all address fields may stay empty on save.
    return {field(Mandat),   field(Kontoinhaber), field(BLZ),   field(Konto),
            field(Bankname), field(IBAN),         field(BICFI), field(Fibukonto)};
}

bool FrmAdressbuch::savesNewRow()
{
    if (!m_cursor.isOpen())
        m_cursor = openCursor();
    // The mandate reference and IBAN identify the payee, whichever entry was shown.
    return !AdressbuchEintragFinden(m_cursor, field(Mandat)->text(), field(IBAN)->text());
}

void FrmAdressbuch::writeRow(const QVariantMap &values, bool newRow)
{
    AdressbuchSpeichern(m_cursor, values, newRow);
}

bool FrmAdressbuch::removeRow()
{
    // Unlike the client window, no entry is protected here: the removal is always reported as
    // done.
    m_cursor.remove();
    return true;
}
