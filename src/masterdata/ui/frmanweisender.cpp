/*
 * Builds the client window on the shared master-data window. It holds the fields for the name,
 * bank account and creditor identifier, the address, and a bank address or program that the start
 * button opens. It also adds an e-mail settings entry to the mail button's menu, search-on-Enter
 * for four fields and the overview reports. The base class calls the hooks. fillLists loads only
 * the countries, and listRows fetches the files archived for the shown name, creditor ID and IBAN.
 * savesNewRow chooses between insert and update, and writeRow stores through m_cursor. saveRefused
 * turns a duplicate name into a warning, and removeRow refuses to delete the last client.
 */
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
QList<MasterDataWindow::FieldDef> fieldDefs()
{
    using Def = MasterDataWindow::FieldDef;
    // The order must match the Field enum. The shared account definitions fill Land to BICFI, and
    // the address ones Name to Mobil. Here internet comes before mail, because Internet comes
    // before Email in this enum.
    return QList<Def> {{"txtMandant", "Mandant", "Kontoinhaber", CaptionedField::Plain, "Name des Kontoinhabers"}}
    << MasterDataWindow::accountFieldDefs({.land = "In welchem Land befindet sich die Bank",
                                           .blz = "Bitte die Bankleitzahl eintragen",
                                           .bic = "Der BIC/SWIFT Code wird automatisch ermittelt, wenn vorhanden"})
    << Def {"txtGlaeubigerID", "Gläubiger ID", "SEPAID", CaptionedField::Plain, "Bitte Ihre Gläubiger-ID eintragen"}
    << MasterDataWindow::addressFieldDefs() << MasterDataWindow::internetFieldDef()
    << MasterDataWindow::mailFieldDef("")
    << Def {"txtURL", "Programm / URL", "URL", CaptionedField::File,
            "Tragen Sie die Webadresse Ihrer Bank ein oder wählen die ausführende Datei Ihres Bankenprogramms aus"};
}
} // namespace

// Six list columns are given for the archived files. The three numbers are the base class's
// message numbers for open failure, write failure and the question about a new entry.
FrmAnweisender::FrmAnweisender(QWidget *parent)
    : MasterDataWindow(QStringLiteral("frmAnweisender"), QStringLiteral("Mandant"),
                       {QStringLiteral("Datum Zahlung"), QStringLiteral("Art"), QStringLiteral("Typ"),
                        QStringLiteral("Anzahl"), QStringLiteral("Betrag"), QStringLiteral("ID")},
                       {.openFailed = 21, .writeFailed = 23, .askNew = 80}, parent)
{
    createFields(fieldDefs());
    QGridLayout *account = accountGrid();
    account->addWidget(field(Mandant), 0, 0, 1, 2);
    // The name spans row 0, so the shared bank fields start at row 1. The creditor ID takes the
    // row layoutAccount returns, and the row below it stretches.
    const int glaeubigerId = layoutAccount(1);
    account->addWidget(field(GlaeubigerId), glaeubigerId, 0, 1, 2);
    account->setRowStretch(glaeubigerId + 1, 1);

    // layoutAddress returns the first row below the address fields. The URL row goes there and the
    // remarks go one row further down.
    const int url = layoutAddress();
    // The mail button's existing menu gets a separator and an entry that opens the e-mail settings
    // dialog.
    QMenu *mailMenu = mailButton()->menu();
    mailMenu->addSeparator();
    QAction *mailSettings = mailMenu->addAction(QStringLiteral("Einstellung"));
    mailSettings->setObjectName(QStringLiteral("mnuEinstellung"));
    connect(mailSettings, &QAction::triggered, this, [] { FrmEmailEinstellung::Aufruf(); });
    auto *urlRow = new QHBoxLayout;
    // The URL entry takes all spare width. The start button keeps its size and sits at the bottom,
    // level with the entry rather than its caption.
    urlRow->addWidget(field(Url), 1);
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

    completeAccount();
    // Each search keeps the searched field and focuses the next likely gap. Name and creditor ID
    // lead to the country, an account number to the bank code. An IBAN search also keeps BLZ and
    // focuses the country. Land is kept anyway by noMatch.
    searchOnEnter(field(GlaeubigerId), [this] { noMatch({GlaeubigerId, Land}, Land); });
    searchOnEnter(field(Mandant), [this] { noMatch({Mandant, Land}, Land); });
    searchOnEnter(field(Konto), [this] { noMatch({Konto, Land}, BLZ); });
    searchOnEnter(field(IBAN), [this] { noMatch({IBAN, Land, BLZ}, Land); });

    // The client's archived files; preview and printout both with the logo.
    const auto overview = [this](bool preview) {
        BerichtAuftrag a;
        a.Bericht = QStringLiteral("rptBuchungsUebersichtAnweisender");
        a.Vorschau = preview;
        a.IBAN = field(IBAN)->text();
        a.Name = field(Mandant)->text();
        // Both the name and the account holder of the job get the client's name, and the key gets
        // the creditor ID.
        a.Kontoinhaber = field(Mandant)->text();
        a.Schluessel = field(GlaeubigerId)->text();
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
        // Only the country list is filled here.
        field(Land)->fillList(LaenderListe(MainDatabase()));
    } catch (const DbError &) {
        // an unreadable country table leaves the list empty; opening reports the failure
    }
}

ZahlungsListe FrmAnweisender::listRows()
{
    // The files are matched on the name, creditor ID and IBAN as currently typed.
    return MandantDateien(MainDatabase(), field(Mandant)->text(), field(GlaeubigerId)->text(), field(IBAN)->text());
}

void FrmAnweisender::noMatch(const QList<Field> &kept, Field focus)
{
    QList<QWidget *> emptied;
    // Every enum value below FieldCount is visited, so a field added to the enum is emptied too
    // unless it is kept. For example, noMatch({Konto, Land}, BLZ) empties BLZ and every other
    // field except Konto and Land, then focuses BLZ.
    for (int i = 0; i < FieldCount; ++i) {
        if (!kept.contains(Field(i)) && Field(i) != Land)
            emptied << field(Field(i));
    }
    emptied << remarksField();
    showNoMatch(emptied, field(focus));
}

void FrmAnweisender::newClient()
{
    const QString land = field(Land)->value();
    clearAll();
    field(Land)->setValue(land);
    beginNewRow(field(Mandant));
}

QList<QWidget *> FrmAnweisender::requiredFields() const
{
    return {field(GlaeubigerId), field(Land),     field(Mandant), field(BLZ),
            field(Konto),        field(Bankname), field(IBAN),    field(BICFI)};
}

bool FrmAnweisender::savesNewRow()
{
    // Without a shown row the fields belong to no stored client: they become a new one,
    // never a change of a client the user cannot see.
    return !rowShown() || !m_cursor.isOpen() || m_cursor.recordCount() == 0;
}

void FrmAnweisender::writeRow(const QVariantMap &values, bool newRow)
{
    MandantSpeichern(m_cursor, values, newRow);
}

bool FrmAnweisender::saveRefused(const DbError &error)
{
    // Any other error gives false here.
    if (!error.is(DbErrorCode::DuplicateKey))
        return false;
    // The name belongs to another client: say so, and let the user change it.
    Dialogs::message(this, error.description(), DialogService::Icon::Warning);
    tabs()->setCurrentIndex(0);
    field(Mandant)->setFocus();
    return true;
}

bool FrmAnweisender::removeRow()
{
    // Deleting the last client is refused with a warning; false reports that nothing was removed.
    if (MandantLoeschen(m_cursor) == Loeschen::LetzterMandant) {
        Dialogs::message(this, MessageText(75), DialogService::Icon::Warning);
        return false;
    }
    return true;
}

void FrmAnweisender::start()
{
    // The URL field's text is passed on unchanged, whether it holds a web address or a program
    // path.
    AdresseOeffnen(field(Url)->text(), this);
}
