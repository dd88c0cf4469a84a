#include "masterdata/ui/frmanweisender.h"

#include "base/appstate.h"
#include "comm/ui/frmemaileinstellung.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "masterdata/stammdaten.h"
#include "messages/messages.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/reportpreview.h"
#include "ui/style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
// In the order of FrmAnweisender::Field.
const MasterDataWindow::FieldDef kFields[FrmAnweisender::FieldCount] = {
    {"txtMandant", "Mandant", "Kontoinhaber", CaptionedField::Plain, "Name des Kontoinhabers"},
    {"txtLand", "Land", "Land", CaptionedField::MultiColumn, "In welchem Land befindet sich die Bank"},
    {"txtBLZ", "BLZ", "BLZ", CaptionedField::BankCode, "Bitte die Bankleitzahl eintragen"},
    {"txtKonto", "Konto-Nr.", "Konto", CaptionedField::BankCode, "Tragen Sie die Kontonummer ein"},
    {"txtBankname", "Bankname", "Bankname", CaptionedField::Plain, "Der Bankname wird automatisch ermittelt"},
    {"txtIBAN", "IBAN", "IBAN", CaptionedField::Plain, "Der IBAN wird automatisch berechnet"},
    {"txtBICFI", "BICFI", "BICFI", CaptionedField::Plain,
     "Der BIC/SWIFT Code wird automatisch ermittelt, wenn vorhanden"},
    {"txtGlaeubigerID", "Gläubiger ID", "SEPAID", CaptionedField::Plain, "Bitte Ihre Gläubiger-ID eintragen"},
    {"txtName", "Name", "Name", CaptionedField::Plain, "Geben Sie den Namen ein"},
    {"txtStrasse", "Straße", "Strasse", CaptionedField::Plain, "Geben Sie die Strasse ein"},
    {"txtHausNr", "Nr.", "HausNr", CaptionedField::Plain, "Geben Sie die Strasse ein"},
    {"txtPLZ", "PLZ", "PLZ", CaptionedField::Plain, "Geben Sie die PLZ ein"},
    {"txtOrt", "Ort", "Ort", CaptionedField::Plain, "Geben Sie den Wohnort ein"},
    {"txtTelefon", "Telefon", "Telefon", CaptionedField::Plain, "Geben Sie die Festnetznummer ein"},
    {"txtMobil", "Mobil", "Mobil", CaptionedField::Plain, "Geben Sie die Mobilfunknummer ein"},
    {"txtInternet", "Internet", "Internet", CaptionedField::Plain, "Geben Sie die Webseite ein"},
    {"txtEmail", "E-Mail", "Email", CaptionedField::Plain, ""},
    {"txtURL", "Programm / URL", "URL", CaptionedField::File,
     "Tragen Sie die Webadresse Ihrer Bank ein oder wählen die ausführende Datei Ihres Bankenprogramms aus"},
};
} // namespace

FrmAnweisender::FrmAnweisender(QWidget *parent)
    : MasterDataWindow(QStringLiteral("frmAnweisender"), QStringLiteral("Mandant"),
                       {QStringLiteral("Datum Zahlung"), QStringLiteral("Art"), QStringLiteral("Typ"),
                        QStringLiteral("Anzahl"), QStringLiteral("Betrag"), QStringLiteral("ID")},
                       parent)
{
    const QList<CaptionedField *> fields = createFields({std::begin(kFields), std::end(kFields)});
    std::copy(fields.cbegin(), fields.cend(), std::begin(m_fields));
    QGridLayout *account = accountGrid();
    account->addWidget(m_fields[Mandant], 0, 0, 1, 2);
    account->addWidget(m_fields[Land], 1, 0, 1, 2);
    account->addWidget(m_fields[BLZ], 2, 0);
    account->addWidget(m_fields[Konto], 2, 1);
    account->addWidget(m_fields[Bankname], 3, 0, 1, 2);
    account->addWidget(m_fields[IBAN], 4, 0);
    account->addWidget(m_fields[BICFI], 4, 1);
    account->addWidget(m_fields[GlaeubigerId], 5, 0, 1, 2);
    account->setRowStretch(6, 1);
    m_fields[IBAN]->setMinimumWidth(Style::twipsToPixels(3000));

    const int url = layoutAddress({m_fields[Name], m_fields[Strasse], m_fields[HausNr], m_fields[PLZ], m_fields[Ort],
                                   m_fields[Telefon], m_fields[Mobil], m_fields[Email], m_fields[Internet]});
    QMenu *mailMenu = mailButton()->menu();
    mailMenu->addSeparator();
    QAction *mailSettings = mailMenu->addAction(QStringLiteral("Einstellung"));
    mailSettings->setObjectName(QStringLiteral("mnuEinstellung"));
    connect(mailSettings, &QAction::triggered, this, [] { FrmEmailEinstellung::Aufruf(); });
    auto *urlRow = new QHBoxLayout;
    urlRow->addWidget(m_fields[Url], 1);
    m_start = new QPushButton(QStringLiteral("▶"), this);
    m_start->setObjectName(QStringLiteral("cmdStart"));
    Style::setHintToolTip(m_start,
                          QStringLiteral("Klicken Sie um Ihr Bankenprogramm zu starten oder die Webseite Ihrer Bank "
                                         "im Standard-Browser zu öffnen"));
    urlRow->addWidget(m_start, 0, Qt::AlignBottom);
    addressGrid()->addLayout(urlRow, url, 0, 1, 2);
    addRemarks(url + 1, {});
    setMailAddressChecked(true);

    m_new = addNewButton(QStringLiteral("Einen neuen Mandanten anlegen"), [this] { newClient(); });

    completeAccount(
        {m_fields[Land], m_fields[BLZ], m_fields[Konto], m_fields[IBAN], m_fields[Bankname], m_fields[BICFI]},
        m_fields[PLZ], m_fields[Ort]);
    onEnter(m_fields[GlaeubigerId], [this] {
        search(GlaeubigerId, QStringLiteral("SEPAID"), {GlaeubigerId, Land}, Land);
    });
    onEnter(m_fields[Mandant], [this] { search(Mandant, QStringLiteral("Kontoinhaber"), {Mandant, Land}, Land); });
    onEnter(m_fields[Konto], [this] { search(Konto, QStringLiteral("Konto"), {Konto, Land}, BLZ); });
    onEnter(m_fields[IBAN], [this] { search(IBAN, QStringLiteral("IBAN"), {IBAN, Land, BLZ}, Land); });

    // The client's archived files; preview and printout both with the logo.
    const auto overview = [this](bool preview) {
        BerichtAuftrag a;
        a.Bericht = QStringLiteral("rptBuchungsUebersichtAnweisender");
        a.Vorschau = preview;
        a.IBAN = m_fields[IBAN]->text();
        a.Name = m_fields[Mandant]->text();
        a.Kontoinhaber = m_fields[Mandant]->text();
        a.Schluessel = m_fields[GlaeubigerId]->text();
        a.Logo = picturePath();
        BerichtDrucken(a, this);
    };
    addOverviewEntries(overview);
    connect(m_start, &QPushButton::clicked, this, &FrmAnweisender::start);
}

Cursor FrmAnweisender::openCursor()
{
    return MandantenOeffnen(MainDatabase());
}

void FrmAnweisender::fillLists()
{
    try {
        m_fields[Land]->fillList(LaenderListe(MainDatabase()));
    } catch (const DbError &) {
        // an unreadable country table leaves the list empty; opening reports the failure
    }
}

void FrmAnweisender::rowFilled()
{
    m_newClient = false;
}

ZahlungsListe FrmAnweisender::listRows()
{
    return MandantDateien(MainDatabase(), m_fields[Mandant]->text(), m_fields[GlaeubigerId]->text(),
                          m_fields[IBAN]->text());
}

QList<QWidget *> FrmAnweisender::textFields(const QList<Field> &except) const
{
    QList<QWidget *> fields;
    for (int i = 0; i < FieldCount; ++i) {
        if (!except.contains(Field(i)))
            fields << m_fields[i];
    }
    fields << remarksField();
    return fields;
}

void FrmAnweisender::search(Field field, const QString &column, const QList<Field> &kept, Field focus)
{
    if (m_cursor.isOpen() && EnthaltendSuchen(m_cursor, column, m_fields[field]->text())) {
        showRow();
        return;
    }
    m_newClient = false;
    showNoMatch(textFields(kept + QList<Field> {Land}), m_fields[focus]);
}

void FrmAnweisender::newClient()
{
    const QString land = m_fields[Land]->value();
    clearAll();
    m_fields[Land]->setValue(land);
    m_newClient = true;
    tabs()->setCurrentIndex(0);
    m_fields[Mandant]->setFocus();
}

void FrmAnweisender::save()
{
    if (!Dialogs::question(this, MessageText(14)))
        return;
    const QList<QWidget *> required
        = withoutBankCode({m_fields[GlaeubigerId], m_fields[Land], m_fields[Mandant], m_fields[BLZ], m_fields[Konto],
                           m_fields[Bankname], m_fields[IBAN], m_fields[BICFI]},
                          m_fields[IBAN]->text(), m_fields[BLZ], m_fields[Konto]);
    if (requiredMissing(required, {m_fields[Bankname], m_fields[BICFI]}))
        return;
    // Without a shown row the fields belong to no stored client: they become a new one,
    // never a change of a client the user cannot see.
    const bool neu = !rowShown() || !m_cursor.isOpen() || m_cursor.recordCount() == 0;
    if (neu && !m_newClient && !Dialogs::question(this, MessageText(80)))
        return;
    const QVariantMap values = fieldValues();
    try {
        if (!m_cursor.isOpen())
            m_cursor = openCursor();
        MandantSpeichern(m_cursor, values, neu);
    } catch (const DbError &error) {
        if (error.is(DbErrorCode::DuplicateKey)) {
            // The name belongs to another client: say so, and let the user change it.
            Dialogs::message(this, error.description(), DialogService::Icon::Warning);
            tabs()->setCurrentIndex(0);
            m_fields[Mandant]->setFocus();
            return;
        }
        Dialogs::message(this, MessageText(23) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return;
    }
    m_newClient = false;
    showRow();
}

void FrmAnweisender::remove()
{
    // Nothing shown is nothing to delete.
    if (!rowShown() || !m_cursor.isOpen() || m_cursor.bof() || m_cursor.eof())
        return;
    if (!Dialogs::question(this, MessageText(13), true))
        return;
    try {
        if (MandantLoeschen(m_cursor) == Loeschen::LetzterMandant) {
            Dialogs::message(this, MessageText(75), DialogService::Icon::Warning);
            return;
        }
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(23) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return;
    }
    showAfterDelete();
}

void FrmAnweisender::start()
{
    AdresseOeffnen(m_fields[Url]->text(), this);
}
