/*
 * The booking window. A client is chosen on the left and a mandate, payee and amount are entered
 * on the right; Buchen stores an open booking for that client. The list below shows either the
 * client's open bookings or its archive, chosen by m_archiv. listeLaden rebuilds the list, sums
 * and menu state from the database, and most actions end with it. SepaErzeugen hands the listed
 * open rows to the SEPA dialog and archives them once a file was written. Further actions carry a
 * month over, send advance notices or e-mails, set a date or purpose for all rows and export.
 * m_selectedId and m_mandatErledigt tie the selected booking and the settled mandate between these
 * steps.
 */
#include "masterdata/ui/frmbuchungen.h"

#include "bank/bankdirectory.h"
#include "bank/iban.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "comm/ui/frmemail.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "masterdata/buchungen.h"
#include "masterdata/monthlycollection.h"
#include "masterdata/stammdaten.h"
#include "masterdata/ui/frmausstellungsdatum.h"
#include "masterdata/ui/frmverwendungszweck.h"
#include "masterdata/ui/frmvorabinfo.h"
#include "messages/messages.h"
#include "reports/ui/listexportdialog.h"
#include "sepa/amounttext.h"
#include "sepa/sepawriter.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/listmenu.h"
#include "ui/paymentlistmodel.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The form name keys the title translations and the menu texts, and is the window's object name.
const QString kForm = QStringLiteral("frmBuchungen");
} // namespace

FrmBuchungen::FrmBuchungen(QWidget *parent)
    : ChildWindow(kForm, QStringLiteral("Buchungen erstellen"), parent)
{
    auto *layout = new QGridLayout(this);

    auto *client = new QGroupBox(QStringLiteral("Mandant"), this);
    client->setObjectName(QStringLiteral("fraMandant"));
    auto *clientGrid = new QGridLayout(client);
    // index is the slot in m_txt or m_mandat that the rest of the class uses by number. row,
    // column and span place the field in its group's grid.
    struct Def
    {
        int index;
        const char *caption;
        CaptionedField::Format format;
        int row, column, span;
    };
    // For example, {5, "Kontoinhaber", ..., 0, 0, 2} creates m_txt[5] at row 0 spanning both
    // columns; it is the holder field the client is chosen with.
    const Def clientDefs[] = {
        {5, "Kontoinhaber", CaptionedField::MultiColumn, 0, 0, 2},
        {9, "Land", CaptionedField::MultiColumn, 1, 0, 1},
        {3, "BLZ", CaptionedField::Plain, 1, 1, 1},
        {8, "Konto", CaptionedField::Plain, 2, 0, 1},
        {1, "BIC-Code", CaptionedField::Plain, 2, 1, 1},
        {0, "IBAN", CaptionedField::Plain, 3, 0, 2},
        {4, "Bankname", CaptionedField::Plain, 4, 0, 1},
        {7, "Gläubiger-ID", CaptionedField::Plain, 4, 1, 1},
    };
    for (const Def &d : clientDefs) {
        // The object name takes the form "txt(index)", for example "txt(5)" for the holder.
        m_txt[d.index] = new CaptionedField(QStringLiteral("txt(%1)").arg(d.index), QString::fromUtf8(d.caption),
                                            d.format, client);
        clientGrid->addWidget(m_txt[d.index], d.row, d.column, 1, d.span);
    }
    Style::setHintToolTip(m_txt[5], QStringLiteral("Wählen Sie den Kontoinhaber aus"));
    m_txt[5]->setMinimumWidth(Style::twipsToPixels(4200));
    // Picking a holder takes over that client and reloads the list.
    connect(m_txt[5], &CaptionedField::valueChanged, this, &FrmBuchungen::MandantWaehlen);

    auto *entry = new QGroupBox(QStringLiteral("Mandat / Empfänger"), this);
    entry->setObjectName(QStringLiteral("fraMandat"));
    auto *entryGrid = new QGridLayout(entry);
    const Def entryDefs[] = {
        {0, "Mandat", CaptionedField::MultiColumn, 0, 0, 1}, {1, "Name", CaptionedField::Plain, 0, 1, 1},
        {2, "IBAN", CaptionedField::Plain, 1, 0, 1},         {3, "Konto", CaptionedField::Plain, 1, 1, 1},
        {4, "BLZ", CaptionedField::Plain, 2, 0, 1},          {5, "BIC-Code", CaptionedField::Plain, 2, 1, 1},
        {6, "Bankname", CaptionedField::Plain, 3, 0, 1},     {7, "Betrag", CaptionedField::Amount, 3, 1, 1},
    };
    for (const Def &d : entryDefs) {
        m_mandat[d.index] = new CaptionedField(QStringLiteral("txtMandat(%1)").arg(d.index),
                                               QString::fromUtf8(d.caption), d.format, entry);
        entryGrid->addWidget(m_mandat[d.index], d.row, d.column, 1, d.span);
    }
    // The amount field takes at most 15 characters and is right-aligned.
    m_mandat[7]->setMaxLength(15);
    m_mandat[7]->setAlignment(Qt::AlignRight);
    m_mandat[1]->setMinimumWidth(Style::twipsToPixels(3600));
    QComboBox *mandates = m_mandat[0]->comboBox();
    mandates->setEditable(true);
    // A typed mandate never becomes a list entry. The list changes only when fillMandate reloads
    // it from the address book.
    mandates->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: "M-1" is a mandate of its own, never completed to "M-10".
    mandates->setCompleter(nullptr);
    // The combo box hands typed keys straight to its line edit, past the line edit's filters.
    mandates->installEventFilter(this);
    mandates->lineEdit()->installEventFilter(this);
    // Picking a mandate fills the payee fields, and leaving the IBAN looks up the bank.
    connect(m_mandat[0], &CaptionedField::valueChanged, this, &FrmBuchungen::MandatWaehlen);
    connect(m_mandat[2], &CaptionedField::editingFinished, this, &FrmBuchungen::ibanVerlassen);

    auto *textCaption = new QLabel(QStringLiteral("Verwendungszweck"), entry);
    textCaption->setObjectName(QStringLiteral("lblMandat(8)"));
    m_text = new QPlainTextEdit(entry);
    m_text->setObjectName(QStringLiteral("txtMandat(8)"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setTabChangesFocus(true);
    m_text->setFixedHeight(50);
    // The purpose text is limited to the same maximum as the dialog that sets it for all rows.
    TextBegrenzen(m_text, FrmVerwendungszweck::MaxLength);
    entryGrid->addWidget(textCaption, 4, 0, 1, 2);
    entryGrid->addWidget(m_text, 5, 0, 1, 2);
    m_saveBox = new QCheckBox(QStringLiteral("Nicht vorhandene Daten im Adressbuch speichern"), entry);
    m_saveBox->setObjectName(QStringLiteral("chkAdressBuchJN"));
    m_book = new QPushButton(QStringLiteral("Buchen (F3)"), entry);
    m_book->setObjectName(QStringLiteral("cmdBuchen"));
    Style::setHintToolTip(m_book, QStringLiteral("Klicken Sie um den Buchungssatz zu erzeugen"));
    connect(m_book, &QPushButton::clicked, this, [this] { Buchen(); });
    // "Buchen (F3)" from any field of this window, not only from the mandate.
    auto *bookKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
    // With this context, F3 fires while the focus is anywhere inside this window.
    bookKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(bookKey, &QShortcut::activated, this, [this] { Buchen(); });
    entryGrid->addWidget(m_saveBox, 6, 0);
    entryGrid->addWidget(m_book, 6, 1, Qt::AlignRight);

    m_model = new PaymentListModel(this);
    m_list = ZeilenListe(QStringLiteral("lvSepa"), m_model, this);
    m_list->setAlternatingRowColors(true);
    m_list->header()->setSectionsClickable(true);
    m_list->setMinimumHeight(100);
    // A click on a header sorts the list by that column.
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SpalteSortieren(m_list, column); });
    // A click on a row loads that booking into the entry fields.
    connect(m_list, &QTreeView::clicked, this, [this](const QModelIndex &index) { ZeileWaehlen(index.row()); });
    connect(m_list, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_list->viewport()->mapToGlobal(at)); });

    // Two read-only fields show the number of rows and the total amount.
    const char *sumCaptions[2] = {"Anzahl Sätze", "Gesamtbetrag"};
    for (int i = 0; i < 2; ++i) {
        m_sums[i] = new CaptionedField(QStringLiteral("txtE(%1)").arg(i), QString::fromUtf8(sumCaptions[i]),
                                       CaptionedField::Plain, this);
        m_sums[i]->setReadOnly(true);
        m_sums[i]->setAlignment(Qt::AlignRight);
    }
    m_sepa = new QPushButton(QStringLiteral("&Sepa erzeugen"), this);
    m_sepa->setObjectName(QStringLiteral("cmdSepa"));
    Style::setHintToolTip(m_sepa, QStringLiteral("Klicken Sie um die SEPA-Datei zu erzeugen"));
    connect(m_sepa, &QPushButton::clicked, this, [this] { SepaErzeugen(); });
    m_carry = new QPushButton(QStringLiteral("Monat übertragen"), this);
    m_carry->setObjectName(QStringLiteral("cmdUebertragen"));
    Style::setHintToolTip(m_carry,
                          QStringLiteral("Klicken Sie um die Buchungen eines Monats in einen anderen zu "
                                         "übernehmen"));
    connect(m_carry, &QPushButton::clicked, this, [this] { MonatUebertragen(); });
    m_notice = new QPushButton(QStringLiteral("Vorabinformation"), this);
    m_notice->setObjectName(QStringLiteral("cmdVorabinfo"));
    Style::setHintToolTip(m_notice,
                          QStringLiteral("Klicken Sie um die Schuldner vor dem Einzug per E-Mail zu "
                                         "informieren"));
    connect(m_notice, &QPushButton::clicked, this, [this] { Vorabinformation(); });

    using ListenMenue::eintrag;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuBuchungen"));
    QMenu *view = ListenMenue::untermenue(m_menu, QStringLiteral("mnuAnzeigen"), QStringLiteral("Anzeigen"));
    m_showArchive
        = eintrag(view, QStringLiteral("mnuArchiv"), QStringLiteral("Archiv"), QKeySequence(Qt::CTRL | Qt::Key_F11));
    m_showOpen
        = eintrag(view, QStringLiteral("mnuOffene"), QStringLiteral("Offene"), QKeySequence(Qt::CTRL | Qt::Key_F12));
    // Both view entries are checkable; listeLaden keeps exactly one of them checked, matching
    // m_archiv.
    for (QAction *a : {m_showArchive, m_showOpen})
        a->setCheckable(true);
    connect(m_showArchive, &QAction::triggered, this, [this] { AnsichtWechseln(true); });
    connect(m_showOpen, &QAction::triggered, this, [this] { AnsichtWechseln(false); });
    m_delete
        = eintrag(m_menu, QStringLiteral("mnuLoeschen"), QStringLiteral("Löschen"), QKeySequence(Qt::CTRL | Qt::Key_L));
    m_date = eintrag(m_menu, QStringLiteral("mnuAusstellungsdatum"), QStringLiteral("Ausstellungsdatum"),
                     QKeySequence(Qt::CTRL | Qt::Key_D));
    m_text2all = eintrag(m_menu, QStringLiteral("mnuVerwendungszweck"), QStringLiteral("Verwendungszweck"),
                         QKeySequence(Qt::CTRL | Qt::Key_W));
    m_email = eintrag(m_menu, QStringLiteral("mnuEmail"), QStringLiteral("E-Mail versenden"),
                      QKeySequence(Qt::CTRL | Qt::Key_E));
    m_excel = eintrag(m_menu, QStringLiteral("mnuExportExcel"), QStringLiteral("Export (Excel)"));
    m_textExport = eintrag(m_menu, QStringLiteral("mnuExportText"), QStringLiteral("Export (Text)"));
    // The menu texts depend on the form name and are set again by languageChanged.
    ListenMenue::texteSetzen(m_menu, kForm);
    ListenMenue::tastenIn(m_list, m_menu);
    connect(m_delete, &QAction::triggered, this, [this] { Loeschen(); });
    connect(m_date, &QAction::triggered, this, &FrmBuchungen::AusstellungsdatumFuerAlle);
    connect(m_text2all, &QAction::triggered, this, &FrmBuchungen::VerwendungszweckFuerAlle);
    connect(m_email, &QAction::triggered, this, [this] { EmailVersenden(); });
    connect(m_excel, &QAction::triggered, this, [this] { Exportieren(true); });
    connect(m_textExport, &QAction::triggered, this, [this] { Exportieren(false); });

    layout->addWidget(client, 0, 0);
    layout->addWidget(entry, 0, 1);
    layout->addWidget(m_list, 1, 0, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_carry, 0, Qt::AlignBottom);
    bottom->addWidget(m_notice, 0, Qt::AlignBottom);
    bottom->addStretch();
    bottom->addWidget(m_sums[0]);
    bottom->addWidget(m_sums[1]);
    bottom->addWidget(m_sepa, 0, Qt::AlignBottom);
    layout->addLayout(bottom, 2, 0, 1, 2);
    // Only the list row grows with the window.
    layout->setRowStretch(1, 1);
}

void FrmBuchungen::opened()
{
    FensterEinrichten(this);
    SpaltenLaden(this, m_list);
    // Konto, BLZ, BIC and bank name of the payee (slots 3 to 6) are locked; ibanVerlassen fills
    // them from the IBAN.
    FelderSperren(this, true, {m_mandat[3], m_mandat[4], m_mandat[5], m_mandat[6]});
    // Both lists share one try, so a failing country list also leaves the client list empty.
    try {
        m_txt[9]->fillList(LaenderListe(MainDatabase()));
        m_txt[5]->fillList(MandantenListe(MainDatabase()));
    } catch (const DbError &) {
        // without a client table there is nothing to book for
    }
    fillMandate();
    eintragLeeren();
    // The first client is preselected and taken over, which loads its list. Without any client the
    // empty list is still loaded, so the title, menu and sums are set.
    if (m_txt[5]->listRowCount() > 0) {
        m_txt[5]->selectListRow(0);
        MandantWaehlen();
    } else {
        listeLaden();
    }
    FensterEinpassen(this);
    // The client is chosen already; what the user enters first is a mandate.
    m_mandat[0]->comboBox()->setFocus();
}

void FrmBuchungen::languageChanged()
{
    ListenMenue::texteSetzen(m_menu, kForm);
    titelSetzen();
}

void FrmBuchungen::fillMandate()
{
    try {
        m_mandat[0]->clearList();
        m_mandat[0]->fillList(AdressbuchListe(MainDatabase()));
    } catch (const DbError &) {
        // an unreadable address book leaves the mandate to be typed
    }
}

QString FrmBuchungen::kontoinhaber() const
{
    return m_txt[5]->text();
}

qint64 FrmBuchungen::mandantId() const
{
    // The client's ID, never its name: bookings belong to exactly one client.
    const int row = m_txt[5]->currentListRow();
    // Column 15 of the client list is read as the ID. No selected row or an empty holder text
    // gives 0, which every caller treats as no client.
    return row < 0 || kontoinhaber().isEmpty() ? 0 : m_txt[5]->listCell(row, 15).toLongLong();
}

MandantFelder FrmBuchungen::mandantFelder() const
{
    // Maps the numbered client slots to the named fields that the shared client helpers and the
    // SEPA call expect.
    return {.Mandanten = m_txt[5],
            .IBAN = m_txt[0],
            .BICFI = m_txt[1],
            .BLZ = m_txt[3],
            .Konto = m_txt[8],
            .Bankname = m_txt[4],
            .SEPAID = m_txt[7],
            .Land = m_txt[9]};
}

void FrmBuchungen::MandantWaehlen()
{
    // When the takeover is refused nothing changes. Otherwise every client field except the holder
    // is locked and the list is reloaded for the new client.
    if (!MandantUebernehmen(mandantFelder()))
        return;
    FelderSperren(this, true, {m_txt[4], m_txt[3], m_txt[8], m_txt[1], m_txt[0], m_txt[7], m_txt[9]});
    listeLaden();
}

void FrmBuchungen::titelSetzen()
{
    // The caption names the view shown.
    setWindowTitle(m_archiv ? UebersetzterText(kForm, QStringLiteral("Archiv"), QStringLiteral("Buchungsarchiv"))
                            : UebersetzterText(kForm, QStringLiteral("Offen"), QStringLiteral("Buchungen erstellen")));
}

void FrmBuchungen::listeLaden()
{
    titelSetzen();
    m_showArchive->setChecked(m_archiv);
    m_showOpen->setChecked(!m_archiv);
    // The list is rebuilt from scratch. keys stays parallel to rows, so a row index maps to its
    // booking ID.
    m_model->clear();
    QList<Buchung> bookings;
    // With no open database or no client, the list stays empty and the sums read 0.
    if (AppState::instance().DatabaseOpen && mandantId() > 0) {
        try {
            bookings = BuchungenLaden(MainDatabase(), mandantId(), m_archiv);
        } catch (const DbError &) {
            // an unreadable table shows an empty list
        }
    }
    PaymentList rows;
    QList<qint64> keys;
    qint64 cents = 0;
    for (const Buchung &b : bookings) {
        rows << ZahlungAusBuchung(b);
        keys << b.id;
        // The total is summed in whole cents. For example, bookings of 1250 and 375 cents show a
        // count of 2 and the formatted 1625 cents.
        cents += b.betragCent;
    }
    m_model->setRows(rows);
    m_model->setRowKeys(keys);
    SpaltenBreiteAnpassen(m_list);
    m_sums[0]->setText(QString::number(rows.size()));
    m_sums[1]->setText(formatAmountCents(cents));
    // Any earlier selection is dropped, so the next Buchen does not replace a booking that may no
    // longer be listed.
    m_selectedId = 0;
    menueFreigeben();
}

void FrmBuchungen::menueFreigeben()
{
    const bool rows = m_model->rowCount() > 0;
    m_delete->setEnabled(rows);
    m_email->setEnabled(rows);
    m_excel->setEnabled(rows);
    m_textExport->setEnabled(rows);
    m_date->setEnabled(rows && !m_archiv);
    m_text2all->setEnabled(rows && !m_archiv);
    // A file is written only from open bookings; the archive's were collected already.
    m_sepa->setEnabled(!m_archiv);
    m_notice->setEnabled(rows && !m_archiv);
}

// Counts the client's open bookings straight from the database, whichever view is shown. A DbError
// leaves the sum as it was default-constructed.
void FrmBuchungen::GesamtSumme()
{
    BuchungsSumme sum;
    try {
        sum = OffeneBuchungenSumme(MainDatabase(), mandantId());
    } catch (const DbError &) {
    }
    m_sums[0]->setText(QString::number(sum.anzahl));
    m_sums[1]->setText(formatAmountCents(sum.gesamtCent));
}

void FrmBuchungen::neuesMandat(bool neu)
{
    // For a new mandate, the name, the IBAN and the save box are unlocked and the box is ticked.
    // Otherwise they are locked and the box is cleared.
    FelderSperren(this, !neu, {m_mandat[1], m_mandat[2], m_saveBox});
    m_saveBox->setChecked(neu);
}

void FrmBuchungen::MandatWaehlen()
{
    CaptionedField *list = m_mandat[0];
    const int row = list->currentListRow();
    if (row < 0)
        return;
    // Address-book list columns: 2 name, 4 IBAN, 3 account, 5 BLZ, 6 BIC, 7 bank name. Column 1 is
    // the mandate, 8 the signature date and 10 the e-mail, as Buchen reads them.
    m_mandat[1]->setText(list->listCell(row, 2));
    m_mandat[2]->setText(list->listCell(row, 4));
    m_mandat[3]->setText(list->listCell(row, 3));
    m_mandat[4]->setText(list->listCell(row, 5));
    m_mandat[5]->setText(list->listCell(row, 6));
    m_mandat[6]->setText(list->listCell(row, 7));
    // The mandate is marked settled, so the focus-out that follows does not run MandatEingegeben
    // again.
    m_mandatErledigt = list->listCell(row, 1);
    neuesMandat(false);
}

void FrmBuchungen::mandatVerlassen()
{
    // Only text that differs both from the settled mandate and from the current list entry's
    // mandate counts as new input. A mandate just picked from the list matches column 1 and is
    // left alone.
    const QString typed = m_mandat[0]->comboBox()->currentText();
    // Settled already: the chosen entry, or the new mandate being typed.
    if (typed.isEmpty() || typed == m_mandatErledigt)
        return;
    const int row = m_mandat[0]->currentListRow();
    if (row >= 0 && m_mandat[0]->listCell(row, 1) == typed)
        return;
    MandatEingegeben();
}

void FrmBuchungen::MandatEingegeben()
{
    const QString typed = m_mandat[0]->comboBox()->currentText();
    if (typed.isEmpty())
        return;
    m_mandatErledigt = typed;
    // When setValue finds the typed mandate in the list, the entry is taken over as if it had been
    // picked.
    if (m_mandat[0]->setValue(typed)) {
        MandatWaehlen();
        return;
    }
    // A mandate the address book lacks: its data is typed, and may be stored there.
    m_mandat[0]->comboBox()->setCurrentIndex(-1);
    m_mandat[0]->comboBox()->setEditText(typed);
    for (int i = 1; i < 8; ++i)
        m_mandat[i]->setText(QString());
    m_text->clear();
    neuesMandat(true);
    m_mandat[1]->lineEdit()->setFocus();
}

bool FrmBuchungen::ibanPruefen()
{
    // An empty IBAN, or no open database, counts as valid here.
    const QString iban = IbanNormalisieren(m_mandat[2]->text());
    if (iban.isEmpty() || !AppState::instance().DatabaseOpen)
        return true;
    bool valid = true;
    try {
        valid = IbanEingabeGueltig(MainDatabase(), iban);
    } catch (const DbError &) {
        // If the database check throws, a check that needs no tables is used instead.
        valid = IbanPruefen(iban);
    }
    if (valid)
        return true;
    // The message leaves the IBAN selected in its field, so the user can retype it at once.
    Dialogs::message(this, MessageText(202), DialogService::Icon::Warning);
    m_mandat[2]->lineEdit()->setFocus();
    m_mandat[2]->lineEdit()->selectAll();
    return false;
}

void FrmBuchungen::ibanVerlassen()
{
    // The message box takes the focus; leaving the field for it is no second leave.
    if (m_ibanCheck)
        return;
    // The guard resets the flag on every return below.
    const QScopedValueRollback<bool> guard(m_ibanCheck, true);
    const QString iban = IbanNormalisieren(m_mandat[2]->text());
    // Fewer than two characters hold no country code to look up.
    if (iban.size() < 2 || !AppState::instance().DatabaseOpen)
        return;
    // The normalized text is written back before it is checked.
    m_mandat[2]->setText(iban);
    // A wrong IBAN leaves no bank data behind that would look as if it belonged to it.
    if (!ibanPruefen()) {
        for (int i : {3, 4, 5, 6})
            m_mandat[i]->setText(QString());
        return;
    }
    try {
        const IbanTeile teile = IbanZerlegen(MainDatabase(), iban);
        // An IBAN whose country cannot be split off leaves the fields as typed.
        if (teile.land.isEmpty())
            return;
        m_mandat[2]->setText(iban);
        // BLZ and account come from the IBAN itself. Bank name and BIC come from the bank
        // directory, looked up by country and BLZ.
        m_mandat[4]->setText(teile.blz);
        m_mandat[3]->setText(teile.konto);
        const BankDaten bank = BankSuchen(MainDatabase(), teile.land, teile.blz);
        m_mandat[6]->setText(bank.name);
        m_mandat[5]->setText(bank.bic);
    } catch (const DbError &) {
        // a damaged country or bank table leaves the fields as typed
    }
}

void FrmBuchungen::eintragLeeren()
{
    m_mandat[0]->comboBox()->setCurrentIndex(-1);
    m_mandat[0]->comboBox()->clearEditText();
    for (int i = 1; i < 7; ++i)
        m_mandat[i]->setText(QString());
    // The amount is reset through setAmount rather than emptied.
    m_mandat[7]->setAmount(0);
    m_text->clear();
    m_selectedId = 0;
    // Clearing the settled mandate lets the next typed mandate be checked again.
    m_mandatErledigt.clear();
    neuesMandat(false);
}

bool FrmBuchungen::Buchen()
{
    // A booking without a client would be stored where no list shows it.
    if (mandantId() <= 0) {
        Dialogs::message(this, MessageText(201), DialogService::Icon::Information);
        m_txt[5]->setFocus();
        return false;
    }
    // A looked-up bank that is not known holds no value.
    for (int i : {5, 6}) {
        // The placeholder for an unknown BIC or bank name counts as empty, so the required-field
        // check asks for it.
        if (m_mandat[i]->text() == kNichtErmittelbar)
            m_mandat[i]->setText(QString());
    }
    const QList<QWidget *> required {m_mandat[0]->comboBox()->lineEdit(),
                                     m_mandat[1],
                                     m_mandat[3],
                                     m_mandat[4],
                                     m_mandat[5],
                                     m_mandat[6],
                                     m_mandat[7],
                                     m_text};
    // A true result means a field is missing; the check itself has already told the user.
    if (PflichtfelderPruefen(required))
        return false;
    if (!ibanPruefen())
        return false;
    // In whole cents: a third decimal is refused, never rounded away.
    const std::optional<qint64> betrag = typedAmountCents(m_mandat[7]->text());
    // An unreadable amount, zero and negative amounts all lead to the message and put the focus
    // back on the amount.
    if (!betrag || *betrag <= 0) {
        Dialogs::message(this, MessageText(28), DialogService::Icon::Information);
        m_mandat[7]->lineEdit()->setFocus();
        return false;
    }
    const QString mandat = m_mandat[0]->comboBox()->currentText();
    const int chosen = m_mandat[0]->currentListRow();
    // List data such as the signature date and e-mail is used only when the current list entry
    // carries exactly the typed mandate.
    const bool fromList = chosen >= 0 && m_mandat[0]->listCell(chosen, 1) == mandat;

    // An open booking of this mandate is replaced: the one picked in the list, else the first.
    qint64 ersetzt = 0;
    try {
        const QList<Buchung> open = BuchungenLaden(MainDatabase(), mandantId(), false);
        // The mandate is compared exactly. For example, with open bookings 7 and 9 of this
        // mandate, a selected 9 replaces 9; with no selection, 7 is replaced.
        for (const Buchung &b : open) {
            if (b.mandat != mandat)
                continue;
            if (ersetzt == 0 || b.id == m_selectedId)
                ersetzt = b.id;
        }
    } catch (const DbError &) {
        // An unreadable list of open bookings stops the booking without a message.
        return false;
    }
    // Declining the question stores nothing.
    if (ersetzt > 0 && !Dialogs::question(this, MessageText(27)))
        return false;

    Buchung b;
    b.mandantId = mandantId();
    b.mandant = kontoinhaber();
    b.mandat = mandat;
    const QDate signed_
        = fromList ? QDate::fromString(m_mandat[0]->listCell(chosen, 8), QStringLiteral("dd.MM.yyyy")) : QDate();
    // The mandate's signature date from list column 8 is used when it is valid; otherwise
    // yesterday, as Clock gives it.
    b.datum = signed_.isValid() ? signed_ : Clock::today().addDays(-1);
    b.name = m_mandat[1]->text();
    b.verwendungszweck = m_text->toPlainText();
    b.betragCent = *betrag;
    b.bankname = m_mandat[6]->text();
    b.blz = m_mandat[4]->text();
    b.konto = m_mandat[3]->text();
    b.iban = IbanNormalisieren(m_mandat[2]->text());
    b.bicfi = m_mandat[5]->text();
    b.email = fromList ? m_mandat[0]->listCell(chosen, 10) : QString();
    try {
        // The sequence type is worked out from the client and mandate before the booking is
        // written.
        b.sequenztyp = NaechsterSequenztyp(MainDatabase(), b.mandantId, mandat);
        // ersetzt 0 stores a new booking; otherwise it replaces that ID.
        BuchungSpeichern(MainDatabase(), b, ersetzt);
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return false;
    }
    if (m_saveBox->isChecked()) {
        EmpfaengerDaten e;
        e.mandat = mandat;
        e.name = b.name;
        // The country is the IBAN's first two letters. The accounting account gets "*", and the
        // refilled list lets the new mandate be picked next time.
        e.land = b.iban.left(2);
        e.blz = b.blz;
        e.konto = b.konto;
        e.iban = b.iban;
        e.bic = b.bicfi;
        e.bankname = b.bankname;
        e.fibukonto = QStringLiteral("*");
        EmpfaengerSpeichern(e);
        m_saveBox->setChecked(false);
        fillMandate();
    }
    // The new booking is open: the open view shows it, whichever view was shown.
    m_archiv = false;
    // Reloading first, then clearing, leaves a fresh entry and a current list.
    listeLaden();
    eintragLeeren();
    m_mandat[0]->comboBox()->setFocus();
    return true;
}

int FrmBuchungen::selectedRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FrmBuchungen::ZeileWaehlen(int row)
{
    const qint64 id = m_model->rowKey(row);
    // Rows without a key are ignored.
    if (id <= 0)
        return;
    m_list->setCurrentIndex(m_model->index(row, 0));
    const PaymentRow &p = m_model->row(row);
    // A known mandate locks the payee fields. An unknown one keeps the mandate's text, and in the
    // open view unlocks the fields so they can be stored in the address book.
    if (m_mandat[0]->setValue(p.Mandat)) {
        FelderSperren(this, true,
                      {m_saveBox, m_mandat[1], m_mandat[2], m_mandat[3], m_mandat[4], m_mandat[5], m_mandat[6]});
        m_saveBox->setChecked(false);
    } else {
        m_mandat[0]->comboBox()->setCurrentIndex(-1);
        m_mandat[0]->comboBox()->setEditText(p.Mandat);
        if (!m_archiv)
            neuesMandat(true);
    }
    m_mandat[1]->setText(p.Name);
    m_text->setPlainText(p.Verwendungszweck);
    m_mandat[7]->setText(p.Betrag);
    m_mandat[6]->setText(p.Bankname);
    m_mandat[4]->setText(p.BLZ);
    m_mandat[3]->setText(p.Konto);
    m_mandat[2]->setText(p.IBAN);
    m_mandat[5]->setText(p.BICFI);
    // An archived booking gives 0, so Buchen never replaces it.
    m_selectedId = m_archiv ? 0 : id;
    // Marking the mandate settled keeps the focus-out from clearing the fields just loaded.
    m_mandatErledigt = p.Mandat;
}

bool FrmBuchungen::Loeschen()
{
    const int row = selectedRow();
    if (m_model->rowCount() == 0 || row < 0)
        return false;
    const QString question = m_archiv ? QStringLiteral("Ausgewählten Eintrag aus dem Buchungsarchiv entfernen?")
                                      : QStringLiteral("Ausgewählten Eintrag aus der Buchung entfernen?");
    if (!Dialogs::question(this, question))
        return false;
    try {
        // The key of the selected row identifies the booking; after a successful delete the list
        // is reloaded.
        BuchungLoeschen(MainDatabase(), m_model->rowKey(row));
    } catch (const DbError &) {
        return false;
    }
    listeLaden();
    return true;
}

void FrmBuchungen::AnsichtWechseln(bool archiv)
{
    m_archiv = archiv;
    listeLaden();
}

bool FrmBuchungen::SepaErzeugen()
{
    // Files are only written from the open view.
    if (m_archiv)
        return false;
    // The placeholder for an unknown BIC (slot 1) or bank name (slot 4) counts as empty, so the
    // check asks for them.
    for (int i : {1, 4}) {
        if (m_txt[i]->text() == kNichtErmittelbar)
            m_txt[i]->setText(QString());
    }
    // A client with a foreign IBAN has no German bank code and account, and needs none.
    QList<QWidget *> required {m_txt[0], m_txt[1], m_txt[3], m_txt[4], m_txt[5], m_txt[8], m_txt[9]};
    // BankleitzahlNoetig decides from the client's IBAN whether BLZ and account are required.
    if (!BankleitzahlNoetig(m_txt[0]->text())) {
        required.removeAll(m_txt[3]);
        required.removeAll(m_txt[8]);
    }
    if (PflichtfelderPruefen(required))
        return false;
    if (m_model->rowCount() == 0) {
        Dialogs::message(this, MessageText(203), DialogService::Icon::Information);
        return false;
    }
    // What goes into the file is exactly what is listed now; these are archived afterwards.
    const PaymentList rows = m_model->rows();
    const QList<qint64> ids = m_model->rowKeys();
    // A mandate listed twice is collected twice from one debtor in one file: typically a month
    // carried over while the month before was still open.
    QStringList doppelt;
    QSet<QString> gesehen;
    // Mandates are compared case-insensitively and each repeat is named once. For example, rows
    // "m-5", "M-5", "M-5" report only "M-5".
    for (const PaymentRow &row : rows) {
        const QString mandat = row.Mandat.trimmed();
        if (!mandat.isEmpty() && gesehen.contains(mandat.toUpper()) && !doppelt.contains(mandat))
            doppelt << mandat;
        gesehen.insert(mandat.toUpper());
    }
    if (!doppelt.isEmpty() && !Dialogs::question(this, MessageText(262).arg(doppelt.join(QStringLiteral(", ")))))
        return false;
    // The addresses are collected now, because listeLaden empties the open view after archiving.
    const QString emails = emailListe();
    // The advance notices sent for the listed bookings: the file's date has to keep their period.
    QList<QDate> noticeDays;
    // 14 days is the lead time used when the notices cannot be read.
    int period = 14;
    try {
        const VorabinfoLauf lauf = VorabinfoAusBuchungen(MainDatabase(), mandantId(), QDate(), QDate());
        period = lauf.vorlauftage;
        for (const Vorabinfo &z : lauf.zeilen) {
            // Only notices sent for bookings in this list count, each send day once.
            if (z.gesendetAm.isValid() && ids.contains(z.buchungId) && !noticeDays.contains(z.gesendetAm.date()))
                noticeDays << z.gesendetAm.date();
        }
    } catch (const DbError &) {
        // without the notices there is nothing to compare the date with
    }
    SepaAufruf aufruf = sepaAufrufAusListe(kontoinhaber(), mandantFelder(), rows);
    aufruf.LastType = sequenztypDerListe();
    const qint32 sepaIndex = FrmSEPA::Aufruf(aufruf, this);
    // Without a file written nothing is archived and the list stays as it is.
    if (!AppState::instance().SepaDateiErstellt)
        return false;
    try {
        // Their booking date becomes the collection date of the file that took them.
        BuchungenArchivieren(MainDatabase(), ids, sepaIndex);
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
    }
    listeLaden();
    // A date closer than the notices allow is said, so the file can be written again later.
    if (sepaIndex > 0 && !noticeDays.isEmpty()) {
        try {
            // The execution date is read from the file's header row and compared with the latest
            // notice day after sorting. EinzugZuFrueh returns the warning text when the file's
            // date comes too soon after that day.
            const QDate day = sepaDatum(MainDatabase()
                                            .scalar(QStringLiteral("SELECT Ausfuehrungsdatum FROM SEPAKoepfe WHERE "
                                                                   "SEPAIndex = :idx"),
                                                    {{QStringLiteral("idx"), sepaIndex}})
                                            .toString());
            std::sort(noticeDays.begin(), noticeDays.end());
            const QString tooEarly = EinzugZuFrueh(day, noticeDays.last(), period);
            if (day.isValid() && !tooEarly.isEmpty())
                Dialogs::message(this, tooEarly, DialogService::Icon::Warning);
        } catch (const DbError &) {
        }
    }
    // The payees of the file just written can be told about it by e-mail.
    if (!emails.isEmpty() && Dialogs::question(this, MessageText(29)))
        FrmEmail::Aufruf(emails);
    return true;
}

QString FrmBuchungen::sequenztypDerListe() const
{
    // Collects the distinct non-empty types of the listed open bookings. One type gives that type;
    // "FRST" with "RCUR" gives "RCUR"; a mix without "RCUR", no type or a DbError gives an empty
    // string.
    QStringList types;
    try {
        const QList<qint64> listed = m_model->rowKeys();
        for (const Buchung &b : BuchungenLaden(MainDatabase(), mandantId(), false)) {
            if (listed.contains(b.id) && !b.sequenztyp.isEmpty() && !types.contains(b.sequenztyp))
                types << b.sequenztyp;
        }
    } catch (const DbError &) {
        return {};
    }
    // One file carries one type. Since the rulebook of November 2016 a first collection may go
    // as a follow-up one, never the other way round, so a mixed list is written as follow-ups.
    if (types.size() > 1)
        return types.contains(QStringLiteral("RCUR")) ? QStringLiteral("RCUR") : QString();
    return types.value(0);
}

bool FrmBuchungen::MonatUebertragen()
{
    if (mandantId() <= 0) {
        Dialogs::message(this, MessageText(201), DialogService::Icon::Information);
        return false;
    }
    // Proposed: the month of the client's latest booking, into the month after it.
    QDate latest;
    try {
        for (const bool archiv : {false, true}) {
            for (const Buchung &b : BuchungenLaden(MainDatabase(), mandantId(), archiv)) {
                if (b.buchungsdatum.isValid() && (!latest.isValid() || b.buchungsdatum > latest))
                    latest = b.buchungsdatum;
            }
        }
    } catch (const DbError &) {
    }
    if (!latest.isValid())
        latest = Clock::today();
    const QString format = QStringLiteral("MM.yyyy");
    const auto askMonth = [this, &format](int prompt, const QDate &preset) -> std::optional<QDate> {
        const std::optional<QString> answer = Dialogs::input(this, MessageText(prompt), preset.toString(format));
        if (!answer)
            return std::nullopt;
        // The answer is read as month.year and becomes the first of that month. Anything else
        // shows a message and cancels.
        const QDate month = QDate::fromString(QStringLiteral("01.") + answer->trimmed(), QStringLiteral("dd.MM.yyyy"));
        if (!month.isValid()) {
            Dialogs::message(this, MessageText(259).arg(*answer), DialogService::Icon::Information);
            return std::nullopt;
        }
        return month;
    };
    const std::optional<QDate> von = askMonth(257, QDate(latest.year(), latest.month(), 1));
    if (!von)
        return false;
    // The target month is preset one month after the source.
    const std::optional<QDate> nach = askMonth(258, von->addMonths(1));
    if (!nach)
        return false;
    UebertragErgebnis result;
    // A second click while this one runs finds the button disabled.
    m_carry->setEnabled(false);
    try {
        result = BuchungenUebertragen(MainDatabase(), mandantId(), *von, *nach);
        // When the month was carried over already, the user is asked. Yes repeats the call with
        // the last argument true; no leaves bereitsUebertragen set, so the function returns false.
        if (result.bereitsUebertragen
            && Dialogs::question(this, MessageText(240).arg(von->toString(format), nach->toString(format)), true))
            result = BuchungenUebertragen(MainDatabase(), mandantId(), *von, *nach, true);
    } catch (const DbError &error) {
        // The button is enabled again on both the failure and the success path.
        m_carry->setEnabled(true);
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return false;
    }
    m_carry->setEnabled(true);
    if (result.bereitsUebertragen)
        return false;
    if (!result.fehler.isEmpty()) {
        Dialogs::message(this, result.fehler, DialogService::Icon::Information);
        return false;
    }
    // The summary names the count and both months. Skipped bookings follow after a blank line and
    // turn the icon into a warning.
    QStringList lines {
        MessageText(241).arg(QString::number(result.uebertragen), von->toString(format), nach->toString(format))};
    if (!result.ausgelassen.isEmpty())
        lines << QString() << MessageText(242) << result.ausgelassen;
    m_archiv = false;
    listeLaden();
    Dialogs::message(this, lines.join(QLatin1Char('\n')),
                     result.ausgelassen.isEmpty() ? DialogService::Icon::Information : DialogService::Icon::Warning);
    // Success means at least one booking was moved.
    return result.uebertragen > 0;
}

void FrmBuchungen::Vorabinformation()
{
    if (m_archiv || mandantId() <= 0 || m_model->rowCount() == 0)
        return;
    FrmVorabinfo::Aufruf(mandantId(), this);
    // The list is reloaded after the dialog closes, so its changes show.
    listeLaden();
}

// Each address appears once, compared case-insensitively, and each is followed by ";". For
// example, rows with "p", "P" and "q" give "p;q;".
QString FrmBuchungen::emailListe() const
{
    QStringList seen;
    QString list;
    for (const PaymentRow &row : m_model->rows()) {
        const QString email = row.Email.trimmed();
        if (email.isEmpty() || seen.contains(email, Qt::CaseInsensitive))
            continue;
        seen << email;
        list += email + QLatin1Char(';');
    }
    return list;
}

FrmEmail *FrmBuchungen::EmailVersenden()
{
    // With no rows no window opens and nullptr is returned.
    if (m_model->rowCount() == 0)
        return nullptr;
    // Without a stored address the window offers the payees of the address book.
    return FrmEmail::Aufruf(emailListe());
}

void FrmBuchungen::AusstellungsdatumFuerAlle()
{
    if (m_archiv || m_model->rowCount() == 0)
        return;
    PaymentList rows = m_model->rows();
    // The address-book write is offered only while the save box is ticked. The model is updated
    // only when the dialog changed the rows.
    if (AusstellungsdatumUebertragen(rows, m_saveBox->isChecked(), this))
        m_model->updateRows(rows);
}

void FrmBuchungen::VerwendungszweckFuerAlle()
{
    if (m_archiv || m_model->rowCount() == 0)
        return;
    PaymentList rows = m_model->rows();
    // As with the date, the model changes only when the dialog reports a change.
    if (VerwendungszweckUebertragen(rows, this))
        m_model->updateRows(rows);
}

void FrmBuchungen::Exportieren(bool excel)
{
    if (m_model->rowCount() == 0)
        return;
    // Every row is exported in the chosen format.
    exportViewWithDialog(m_list, excel ? ExportFormat::Excel : ExportFormat::Text, ExportRows::All);
}

bool FrmBuchungen::eventFilter(QObject *watched, QEvent *event)
{
    // Both the combo box and its line edit are watched, since either can hold the focus.
    if (event->type() == QEvent::FocusOut
        && (watched == m_mandat[0]->comboBox() || watched == m_mandat[0]->comboBox()->lineEdit())) {
        // Leaving the mandate with Tab or a click settles it as Enter does: a new mandate opens
        // "Name" and "IBAN" for typing. The list's own popup and message boxes are no leaving.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            mandatVerlassen();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_mandat[0]->comboBox() || watched == m_mandat[0]->comboBox()->lineEdit()) {
            // In the mandate field F3 books and Enter settles the mandate. Both are consumed so
            // the combo box does not act on them as well.
            if (key->key() == Qt::Key_F3) {
                Buchen();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                MandatEingegeben();
                return true;
            }
        }
    }
    // Every other event goes on to the base class.
    return ChildWindow::eventFilter(watched, event);
}

void FrmBuchungen::closeEvent(QCloseEvent *event)
{
    ChildWindow::closeEvent(event);
}
