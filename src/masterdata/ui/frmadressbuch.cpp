#include "masterdata/ui/frmadressbuch.h"

#include "base/appstate.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "masterdata/stammdaten.h"
#include "messages/messages.h"
#include "ui/dialogs.h"
#include "ui/reportpreview.h"
#include "ui/style.h"

#include <QGridLayout>
#include <QPlainTextEdit>

namespace {
// In the order of FrmAdressbuch::Field.
const MasterDataWindow::FieldDef kFields[FrmAdressbuch::FieldCount] = {
    {"txtMandat", "Mandat", "Mandat", CaptionedField::Plain, "Geben Sie die Mandat,- Kundennummer ein"},
    {"txtAusstellungsdatum", "Ausstellungsdatum", "AusstellungsDatum", CaptionedField::Date, ""},
    {"txtKontoinhaber", "Kontoinhaber", "Empfaenger", CaptionedField::Plain, "Tragen Sie den Kontoinhaber ein"},
    {"txtLand", "Land", "Land", CaptionedField::MultiColumn, "Wählen Sie das Land aus"},
    {"txtBLZ", "BLZ", "BLZ", CaptionedField::BankCode, "Tragen Sie die Bankleitzahl ein"},
    {"txtKonto", "Konto-Nr.", "Konto", CaptionedField::BankCode, "Tragen Sie die Kontonummer ein"},
    {"txtBankname", "Bankname", "Bankname", CaptionedField::Plain, "Der Bankname wird automatisch ermittelt"},
    {"txtIBAN", "IBAN", "IBAN", CaptionedField::Plain, "Der IBAN wird automatisch berechnet"},
    {"txtBICFI", "BICFI", "BICFI", CaptionedField::Plain, "Der BIC/SWIFT Code wird automatisch ermittelt"},
    {"txtFibukonto", "Fibu-Konto", "Fibukonto", CaptionedField::MultiColumn,
     "Wählen Sie das Fibukonto aus, wodrauf die Buchung erfolgt"},
    {"txtName", "Name", "Name", CaptionedField::Plain, "Geben Sie den Namen ein"},
    {"txtStrasse", "Straße", "Strasse", CaptionedField::Plain, "Geben Sie die Strasse ein"},
    {"txtHausNr", "Nr.", "HausNr", CaptionedField::Plain, "Geben Sie die Strasse ein"},
    {"txtPLZ", "PLZ", "PLZ", CaptionedField::Plain, "Geben Sie die PLZ ein"},
    {"txtOrt", "Ort", "Ort", CaptionedField::Plain, "Geben Sie den Wohnort ein"},
    {"txtTelefon", "Telefon", "Telefon", CaptionedField::Plain, "Geben Sie die Festnetznummer ein"},
    {"txtMobil", "Mobil", "Mobil", CaptionedField::Plain, "Geben Sie die Mobilfunknummer ein"},
    {"txtEmail", "E-Mail", "Email", CaptionedField::Plain, "Geben Sie die E-Mail Adresse ein"},
    {"txtInternet", "Internet", "Internet", CaptionedField::Plain, "Geben Sie die Webseite ein"},
};
} // namespace

FrmAdressbuch::FrmAdressbuch(QWidget *parent)
    : MasterDataWindow(QStringLiteral("frmAdressbuch"), QStringLiteral("Empfänger"),
                       {QStringLiteral("Datum Zahlung"), QStringLiteral("Verwendungszweck"), QStringLiteral("Betrag"),
                        QStringLiteral("ID")},
                       parent)
{
    const QList<CaptionedField *> fields = createFields({std::begin(kFields), std::end(kFields)});
    std::copy(fields.cbegin(), fields.cend(), std::begin(m_fields));
    m_fields[Ausstellungsdatum]->setMaxLength(10);
    QGridLayout *account = accountGrid();
    account->addWidget(m_fields[Mandat], 0, 0);
    account->addWidget(m_fields[Ausstellungsdatum], 0, 1);
    account->addWidget(m_fields[Kontoinhaber], 1, 0, 1, 2);
    account->addWidget(m_fields[Land], 2, 0, 1, 2);
    account->addWidget(m_fields[BLZ], 3, 0);
    account->addWidget(m_fields[Konto], 3, 1);
    account->addWidget(m_fields[Bankname], 4, 0, 1, 2);
    account->addWidget(m_fields[IBAN], 5, 0);
    account->addWidget(m_fields[BICFI], 5, 1);
    account->addWidget(m_fields[Fibukonto], 6, 0, 1, 2);
    account->setRowStretch(7, 1);
    m_fields[IBAN]->setMinimumWidth(Style::twipsToPixels(3000));

    const int remarks
        = layoutAddress({m_fields[Name], m_fields[Strasse], m_fields[HausNr], m_fields[PLZ], m_fields[Ort],
                         m_fields[Telefon], m_fields[Mobil], m_fields[Email], m_fields[Internet]});
    addRemarks(remarks, QStringLiteral("Geben Sie zusätzliche Bemerkungen ein"));

    completeAccount(
        {m_fields[Land], m_fields[BLZ], m_fields[Konto], m_fields[IBAN], m_fields[Bankname], m_fields[BICFI]},
        m_fields[PLZ], m_fields[Ort]);
    m_new = addNewButton(QStringLiteral("Einen neuen Empfänger anlegen"), [this] { newEntry(); });
    onEnter(m_fields[Mandat], [this] { search(Mandat, QStringLiteral("Mandat")); });
    onEnter(m_fields[Kontoinhaber], [this] { search(Kontoinhaber, QStringLiteral("Empfaenger")); });
    onEnter(m_fields[Konto], [this] { search(Konto, QStringLiteral("Konto")); });
    onEnter(m_fields[IBAN], [this] { search(IBAN, QStringLiteral("IBAN")); });
    onEnter(m_fields[Email], [this] { search(Email, QStringLiteral("Email")); });

    // The payee's payments: the preview shows the logo, the printout goes without it.
    const auto overview = [this](bool preview) {
        BerichtAuftrag a;
        a.Bericht = QStringLiteral("rptBuchungsUebersicht");
        a.Vorschau = preview;
        a.IBAN = m_fields[IBAN]->text();
        a.Name = m_fields[Kontoinhaber]->text();
        a.Kontoinhaber = m_fields[Mandat]->text();
        a.Logo = preview ? picturePath() : QString();
        BerichtDrucken(a, this);
    };
    // The bank voucher of the selected line's file; it is always previewed before printing.
    const auto voucher = [this] {
        BerichtAuftrag a;
        a.Bericht = QStringLiteral("rptSepaUe");
        a.IBAN = m_fields[IBAN]->text();
        a.Schluessel = selectedListText(3);
        BerichtDrucken(a, this);
    };
    addOverviewEntries(overview);
    addReportSeparator();
    addReportEntry(QStringLiteral("mnuBankbelegVorschau"), QStringLiteral("Bankbeleg (Vorschau)"), voucher);
    addReportEntry(QStringLiteral("mnuBankbelegDrucken"), QStringLiteral("Bankbeleg (Drucken)"), voucher);
}

Cursor FrmAdressbuch::openCursor()
{
    return AdressbuchOeffnen(MainDatabase());
}

void FrmAdressbuch::fillLists()
{
    try {
        m_fields[Land]->fillList(LaenderListe(MainDatabase()));
        m_fields[Fibukonto]->fillList(FibukontenListe(MainDatabase()));
    } catch (const DbError &) {
        // an unreadable list stays empty; opening reports a damaged address book
    }
}

ZahlungsListe FrmAdressbuch::listRows()
{
    return EmpfaengerZahlungen(MainDatabase(), m_fields[Mandat]->text(), m_fields[IBAN]->text());
}

void FrmAdressbuch::newEntry()
{
    // The country and the accounting account stay: the next payee is likely alike.
    const QString land = m_fields[Land]->value();
    const QString konto = m_fields[Fibukonto]->value();
    clearAll();
    setListValue(m_fields[Land], land);
    setListValue(m_fields[Fibukonto], konto.isEmpty() ? QStringLiteral("*") : konto);
    m_newEntry = true;
    tabs()->setCurrentIndex(0);
    m_fields[Mandat]->setFocus();
}

void FrmAdressbuch::rowFilled()
{
    m_newEntry = false;
}

void FrmAdressbuch::search(Field field, const QString &column)
{
    if (m_cursor.isOpen() && EnthaltendSuchen(m_cursor, column, m_fields[field]->text())) {
        showRow();
        return;
    }
    if (field == Email)
        return;
    m_newEntry = false;
    // The account fields, the country included, are emptied for a new entry; the address
    // fields keep their text.
    QList<QWidget *> emptied;
    for (Field f : {Mandat, Ausstellungsdatum, Kontoinhaber, Land, BLZ, Konto, Bankname, IBAN, BICFI, Email, Name}) {
        if (f != field)
            emptied << m_fields[f];
    }
    emptied << remarksField();
    showNoMatch(emptied, field == Mandat ? nullptr : m_fields[Mandat]);
}

void FrmAdressbuch::save()
{
    if (!Dialogs::question(this, MessageText(14)))
        return;
    const QList<QWidget *> required
        = withoutBankCode({m_fields[Mandat], m_fields[Kontoinhaber], m_fields[BLZ], m_fields[Konto], m_fields[Bankname],
                           m_fields[IBAN], m_fields[BICFI], m_fields[Fibukonto]},
                          m_fields[IBAN]->text(), m_fields[BLZ], m_fields[Konto]);
    if (requiredMissing(required, {m_fields[Bankname], m_fields[BICFI]}))
        return;
    const QVariantMap values = fieldValues();
    try {
        if (!m_cursor.isOpen())
            m_cursor = openCursor();
        // The mandate reference and IBAN identify the payee, whichever entry was shown.
        const bool vorhanden = AdressbuchEintragFinden(m_cursor, m_fields[Mandat]->text(), m_fields[IBAN]->text());
        // After "Neu" the user asked for a new entry already.
        if (!vorhanden && !m_newEntry && !Dialogs::question(this, MessageText(16)))
            return;
        AdressbuchSpeichern(m_cursor, values, !vorhanden);
        m_newEntry = false;
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(17) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return;
    }
    showRow();
}

void FrmAdressbuch::remove()
{
    // After a search without match the fields show no entry: nothing to delete.
    if (!rowShown() || !m_cursor.isOpen() || m_cursor.bof() || m_cursor.eof())
        return;
    if (!Dialogs::question(this, MessageText(13), true))
        return;
    try {
        m_cursor.remove();
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(17) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return;
    }
    showAfterDelete();
}
