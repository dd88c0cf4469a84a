/*
 * A base window for master-data child windows. It builds three tabs (account fields beside a
 * payment list with its sum, the address, and a logo), a stamp frame and the record button row. A
 * subclass hands its field definitions to createFields, places them with layoutAccount and
 * layoutAddress, and wires lookups with completeAccount. The defined fields go through m_defs and
 * m_defined, two parallel lists, and showRow and fieldValues use them to copy values between
 * m_cursor and the fields by column name. The hooks openCursor, requiredFields, savesNewRow,
 * writeRow, removeRow, saveRefused and listRows do the table-specific work, while m_newRow and
 * m_rowShown steer save and remove.
 */
#include "masterdata/ui/masterdatawindow.h"

#include "bank/bankdirectory.h"
#include "base/appstate.h"
#include "base/commonhelpers.h"
#include "comm/mailsender.h"
#include "comm/ui/frmemail.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "masterdata/stammdaten.h"
#include "messages/messages.h"
#include "reports/ui/listexportdialog.h"
#include "sepa/amounttext.h"
#include "sepa/paymentrow.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/recordcontrols.h"
#include "ui/style.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Sets the object name as well as the caption; an empty tooltip leaves the button without any
// hint.
QPushButton *makeButton(const QString &name, const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    if (!toolTip.isEmpty())
        Style::setHintToolTip(button, toolTip);
    return button;
}
} // namespace

// Each group is offered when Qt reads its formats.
QString MasterDataWindow::pictureFilter()
{
    // Pairs a German filter caption with the file suffixes that belong to it; only the combined
    // first entry changes with the language.
    struct Group
    {
        const char *name;
        QStringList suffixes;
    };
    const QList<Group> groups {{"Bitmaps", {QStringLiteral("bmp")}},
                               {"Gif", {QStringLiteral("gif")}},
                               {"JPG-Dateien", {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
                               {"PNG", {QStringLiteral("png")}},
                               {"Symbole", {QStringLiteral("ico"), QStringLiteral("cur")}}};
    // The format names Qt reports are compared with each suffix as Latin-1 bytes; a suffix Qt
    // cannot read drops out of its group and out of the combined entry.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList all;
    QStringList filters;
    for (const Group &group : groups) {
        QStringList patterns;
        for (const QString &suffix : group.suffixes) {
            if (readable.contains(suffix.toLatin1()))
                patterns << QStringLiteral("*.") + suffix;
        }
        // A group with no readable suffix gets no filter line at all.
        if (patterns.isEmpty())
            continue;
        all << patterns;
        filters << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(group.name), patterns.join(QLatin1Char(' ')));
    }
    // Example: if Qt reads only bmp, jpg, jpeg and png, the result is "Bilder (*.bmp *.jpg *.jpeg
    // *.png);;Bitmaps (*.bmp);;JPG-Dateien (*.jpg *.jpeg);;PNG (*.png)".
    filters.prepend(
        (isGerman() ? QStringLiteral("Bilder (%1)") : QStringLiteral("Pictures (%1)")).arg(all.join(QLatin1Char(' '))));
    return filters.join(QStringLiteral(";;"));
}

// Builds only the common frame; the data fields come later from createFields and the layout
// helpers, which fill m_accountGrid and m_addressGrid.
MasterDataWindow::MasterDataWindow(const QString &formName, const QString &caption, const QStringList &listHeaders,
                                   const Messages &messages, QWidget *parent)
    : ChildWindow(formName, caption, parent)
    , m_messages(messages)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab"));
    layout->addWidget(m_tabs, 1);

    auto *accountPage = new QWidget(m_tabs);
    auto *accountLayout = new QHBoxLayout(accountPage);
    m_accountGrid = new QGridLayout;
    m_accountGrid->setHorizontalSpacing(10);
    m_accountGrid->setVerticalSpacing(6);
    accountLayout->addLayout(m_accountGrid, 3);
    auto *listColumn = new QVBoxLayout;
    // The column count follows the headers given by the subclass; rebuildList fills the rows.
    m_model = new QStandardItemModel(0, int(listHeaders.size()), this);
    m_model->setHorizontalHeaderLabels(listHeaders);
    m_list = ZeilenListe(QStringLiteral("lvZahlung"), m_model, accountPage);
    m_list->header()->setSectionsClickable(true);
    m_list->setMinimumWidth(Style::twipsToPixels(7000));
    // The menu opens only while the list has rows (openListMenu).
    Style::setHintToolTip(m_list, QStringLiteral("Rechts Klicken für Kontextmenü"));
    listColumn->addWidget(m_list, 1);
    // The caption comes from the language tables, so that a language switch reaches it too.
    auto *sumRow = new QHBoxLayout;
    sumRow->addStretch();
    m_sumCaption = new QLabel(QStringLiteral("Summe:"), accountPage);
    m_sumCaption->setObjectName(QStringLiteral("lblSummeText"));
    m_sum = new QLabel(accountPage);
    m_sum->setObjectName(QStringLiteral("lblSumme"));
    m_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sumRow->addWidget(m_sumCaption);
    sumRow->addWidget(m_sum);
    listColumn->addLayout(sumRow);
    accountLayout->addLayout(listColumn, 4);
    // Tab order matters: index 0 and 1 are the targets of F1 and F2 in keyPressEvent, and opened
    // and beginNewRow return to index 0.
    m_tabs->addTab(accountPage, QStringLiteral("Kontoinformationen (F1)"));

    auto *addressPage = new QWidget(m_tabs);
    auto *addressLayout = new QVBoxLayout(addressPage);
    m_addressGrid = new QGridLayout;
    m_addressGrid->setHorizontalSpacing(10);
    m_addressGrid->setVerticalSpacing(6);
    addressLayout->addLayout(m_addressGrid);
    addressLayout->addStretch();
    m_tabs->addTab(addressPage, QStringLiteral("Adresse (F2)"));

    auto *logoPage = new QWidget(m_tabs);
    auto *logoLayout = new QVBoxLayout(logoPage);
    m_picture = new QLabel(logoPage);
    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setScaledContents(true);
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setMinimumSize(200, 150);
    logoLayout->addWidget(m_picture, 1);
    // This hidden label holds the logo path; fieldValues saves its text under "Logo", so the path
    // is stored, not the image.
    m_picturePath = new QLabel(logoPage);
    m_picturePath->setObjectName(QStringLiteral("lblPfad"));
    m_picturePath->setVisible(false);
    logoLayout->addWidget(m_picturePath);
    auto *logoButtons = new QHBoxLayout;
    m_loadPicture = makeButton(QStringLiteral("cmdBildLaden"), QStringLiteral("Bild laden"),
                               QStringLiteral("Hinterlegen Sie ein Bild"), logoPage);
    m_deletePicture = makeButton(QStringLiteral("cmdBildLoeschen"), QStringLiteral("Bild löschen"),
                                 QStringLiteral("Bild wieder entfernen"), logoPage);
    logoButtons->addWidget(m_loadPicture);
    logoButtons->addWidget(m_deletePicture);
    logoButtons->addStretch();
    logoLayout->addLayout(logoButtons);
    m_tabs->addTab(logoPage, QStringLiteral("Logo"));

    // showRow fills the three stamps in order: creation time, user and computer.
    const StampFrame stamps = makeStampFrame(this, true);
    std::copy(stamps.fields.cbegin(), stamps.fields.cend(), std::begin(m_stamps));
    layout->addWidget(stamps.frame);

    // Each navigation button passes its index to navigate.
    const RecordButtons buttons = makeRecordButtons(this, [this](int button) { navigate(button); });
    m_buttons = buttons.row;
    std::copy(std::begin(buttons.nav), std::end(buttons.nav), std::begin(m_nav));
    m_delete = buttons.remove;
    m_save = buttons.save;
    layout->addLayout(m_buttons);

    // addReportEntry finds the Excel entry by its object name "mnuExportExcel" to place report
    // entries ahead of the exports, so that name must stay.
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("mnuZahlung"));
    QAction *excel = m_listMenu->addAction(QStringLiteral("Export (Excel)"));
    excel->setObjectName(QStringLiteral("mnuExportExcel"));
    QAction *text = m_listMenu->addAction(QStringLiteral("Export (Text)"));
    text->setObjectName(QStringLiteral("mnuExportText"));
    connect(excel, &QAction::triggered, this, [this] { exportList(true); });
    connect(text, &QAction::triggered, this, [this] { exportList(false); });

    connect(m_save, &QPushButton::clicked, this, &MasterDataWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &MasterDataWindow::remove);
    connect(m_loadPicture, &QPushButton::clicked, this, &MasterDataWindow::loadPicture);
    connect(m_deletePicture, &QPushButton::clicked, this, &MasterDataWindow::deletePicture);
    connect(m_list, &QTreeView::customContextMenuRequested, this, &MasterDataWindow::openListMenu);
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SpalteSortieren(m_list, column); });
}

// F1 and F2 switch tabs; Escape reloads the cursor's current row into the fields, which drops
// unsaved edits, and does nothing when there is no current row.
void MasterDataWindow::keyPressEvent(QKeyEvent *event)
{
    // The fields pass these keys on to the window.
    switch (event->key()) {
    case Qt::Key_F1:
        m_tabs->setCurrentIndex(0);
        return;
    case Qt::Key_F2:
        m_tabs->setCurrentIndex(1);
        return;
    case Qt::Key_Escape:
        showRow();
        return;
    default:
        ChildWindow::keyPressEvent(event);
    }
}

// Each entry gives object name, caption, database column, format and tooltip; the column names
// must match the table, since showRow and fieldValues read and write by them. Land, BLZ and BICFI
// take their tooltips from the caller.
QList<MasterDataWindow::FieldDef> MasterDataWindow::accountFieldDefs(const AccountToolTips &toolTips)
{
    return {
        {"txtLand", "Land", "Land", CaptionedField::MultiColumn, toolTips.land},
        {"txtBLZ", "BLZ", "BLZ", CaptionedField::BankCode, toolTips.blz},
        {"txtKonto", "Konto-Nr.", "Konto", CaptionedField::BankCode, "Tragen Sie die Kontonummer ein"},
        {"txtBankname", "Bankname", "Bankname", CaptionedField::Plain, "Der Bankname wird automatisch ermittelt"},
        {"txtIBAN", "IBAN", "IBAN", CaptionedField::Plain, "Der IBAN wird automatisch berechnet"},
        {"txtBICFI", "BICFI", "BICFI", CaptionedField::Plain, toolTips.bic},
    };
}

QList<MasterDataWindow::FieldDef> MasterDataWindow::addressFieldDefs()
{
    return {
        {"txtName", "Name", "Name", CaptionedField::Plain, "Geben Sie den Namen ein"},
        {"txtStrasse", "Straße", "Strasse", CaptionedField::Plain, "Geben Sie die Strasse ein"},
        {"txtHausNr", "Nr.", "HausNr", CaptionedField::Plain, "Geben Sie die Strasse ein"},
        {"txtPLZ", "PLZ", "PLZ", CaptionedField::Plain, "Geben Sie die PLZ ein"},
        {"txtOrt", "Ort", "Ort", CaptionedField::Plain, "Geben Sie den Wohnort ein"},
        {"txtTelefon", "Telefon", "Telefon", CaptionedField::Plain, "Geben Sie die Festnetznummer ein"},
        {"txtMobil", "Mobil", "Mobil", CaptionedField::Plain, "Geben Sie die Mobilfunknummer ein"},
    };
}

// The tooltip is the caller's, so each window can word its own hint.
MasterDataWindow::FieldDef MasterDataWindow::mailFieldDef(const char *toolTip)
{
    return {"txtEmail", "E-Mail", "Email", CaptionedField::Plain, toolTip};
}

MasterDataWindow::FieldDef MasterDataWindow::internetFieldDef()
{
    return {"txtInternet", "Internet", "Internet", CaptionedField::Plain, "Geben Sie die Webseite ein"};
}

// m_defs and m_defined are kept in the same order, so entry i of one belongs to entry i of the
// other; defined, fieldValues, showRow and searchOnEnter rely on that pairing.
void MasterDataWindow::createFields(const QList<FieldDef> &defs)
{
    m_defs = defs;
    for (const FieldDef &def : defs) {
        auto *field
            = new CaptionedField(QString::fromLatin1(def.name), QString::fromUtf8(def.caption), def.format, this);
        // toolTip is dereferenced, so it must point to a string, even an empty one; an empty
        // string leaves the field without a hint.
        if (*def.toolTip)
            Style::setHintToolTip(field, QString::fromUtf8(def.toolTip));
        // A maxLength of zero or less sets no limit here.
        if (def.maxLength > 0)
            field->setMaxLength(def.maxLength);
        m_defined << field;
    }
    // A name missing from the definitions gives nullptr here; layoutAccount, layoutAddress and
    // completeBankFields use these pointers without a check, so a window that calls them must
    // define every one of these fields.
    m_account = {defined("txtLand"), defined("txtBLZ"),      defined("txtKonto"),
                 defined("txtIBAN"), defined("txtBankname"), defined("txtBICFI")};
    m_address
        = {defined("txtName"),    defined("txtStrasse"), defined("txtHausNr"), defined("txtPLZ"),     defined("txtOrt"),
           defined("txtTelefon"), defined("txtMobil"),   defined("txtEmail"),  defined("txtInternet")};
}

// Linear search by object name in m_defs, returning the field at the same index, or nullptr when
// no definition has that name.
CaptionedField *MasterDataWindow::defined(const char *name) const
{
    for (int i = 0; i < m_defs.size(); ++i) {
        if (qstrcmp(m_defs.at(i).name, name) == 0)
            return m_defined.at(i);
    }
    return nullptr;
}

// Keys are the database columns. MultiColumn fields give their value() rather than the displayed
// text; remarks are only added when addRemarks created the editor, and "Logo" is always present,
// empty without a picture.
QVariantMap MasterDataWindow::fieldValues() const
{
    QVariantMap values;
    for (int i = 0; i < m_defs.size(); ++i) {
        CaptionedField *field = m_defined.at(i);
        values.insert(QString::fromLatin1(m_defs.at(i).column),
                      field->format() == CaptionedField::MultiColumn ? field->value() : field->text());
    }
    if (m_remarks)
        values.insert(QStringLiteral("Bemerkungen"), m_remarks->toPlainText());
    values.insert(QStringLiteral("Logo"), m_picturePath->text());
    return values;
}

// Puts the field beside an "@" button whose menu offers the program's own mail dialog or the
// default mail client; both take the address from the field kept in m_mailField.
QWidget *MasterDataWindow::withMailButton(CaptionedField *field)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    m_mail = makeButton(QStringLiteral("cmdEMail"), QString(),
                        QStringLiteral("Klicken Sie rechts auf den Pfeil und wählen eine Option"), box);
    // The "@" text is set as well, so the button carries a label even where the theme has no such
    // icon.
    m_mail->setIcon(QIcon::fromTheme(QStringLiteral("mail-send")));
    m_mail->setText(QStringLiteral("@"));
    auto *menu = new QMenu(m_mail);
    QAction *program = menu->addAction(QStringLiteral("Aus Programm"));
    program->setObjectName(QStringLiteral("mnuAusProgramm"));
    connect(program, &QAction::triggered, this,
            [this] { FrmEmail::Aufruf(m_mailField ? m_mailField->text().trimmed() : QString()); });
    QAction *client = menu->addAction(QStringLiteral("Standard E-Mail Client"));
    client->setObjectName(QStringLiteral("mnuStandardClient"));
    connect(client, &QAction::triggered, this, &MasterDataWindow::mailToDefaultClient);
    m_mail->setMenu(menu);
    row->addWidget(m_mail, 0, Qt::AlignBottom);
    m_mailField = field;
    return box;
}

// Takes two grid rows, row and row + 1, across both columns; with the 5 returned by layoutAddress
// they land in rows 5 and 6. Once m_remarks exists, fieldValues, showRow and clearAll include it.
void MasterDataWindow::addRemarks(int row, const QString &toolTip)
{
    auto *caption = new QLabel(QStringLiteral("Bemerkungen"), this);
    caption->setObjectName(QStringLiteral("lblBemerkungen"));
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setObjectName(QStringLiteral("txtBemerkungen"));
    m_remarks->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_remarks->setMaximumHeight(90);
    if (!toolTip.isEmpty())
        Style::setHintToolTip(m_remarks, toolTip);
    m_addressGrid->addWidget(caption, row, 0, 1, 2);
    m_addressGrid->addWidget(m_remarks, row + 1, 0, 1, 2);
}

// The column is found through the parallel lists, so field must be one that createFields made.
void MasterDataWindow::searchOnEnter(CaptionedField *field, const std::function<void()> &noMatch)
{
    const QString column = QString::fromLatin1(m_defs.at(m_defined.indexOf(field)).column);
    connect(field->lineEdit(), &QLineEdit::returnPressed, this, [this, field, column, noMatch] {
        // An empty field does nothing, not even the noMatch callback.
        if (field->text().isEmpty())
            return;
        // A closed cursor counts as no match.
        if (m_cursor.isOpen() && EnthaltendSuchen(m_cursor, column, field->text()))
            showRow();
        else
            noMatch();
    });
}

// Six fields over four grid rows from row on, with Land and Bankname spanning both columns;
// returns the next free row, e.g. row 2 uses rows 2 to 5 and returns 6.
int MasterDataWindow::layoutAccount(int row)
{
    const AccountFields &a = m_account;
    m_accountGrid->addWidget(a.land, row, 0, 1, 2);
    m_accountGrid->addWidget(a.blz, row + 1, 0);
    m_accountGrid->addWidget(a.konto, row + 1, 1);
    m_accountGrid->addWidget(a.bankname, row + 2, 0, 1, 2);
    m_accountGrid->addWidget(a.iban, row + 3, 0);
    m_accountGrid->addWidget(a.bic, row + 3, 1);
    a.iban->setMinimumWidth(Style::twipsToPixels(3000));
    return row + 4;
}

// The rows are fixed at 0 to 4, with E-Mail wrapped with its mail button; the returned 5 is the
// first free row, e.g. for addRemarks.
int MasterDataWindow::layoutAddress()
{
    const AddressFields &f = m_address;
    m_addressGrid->addWidget(f.name, 0, 0, 1, 2);
    m_addressGrid->addWidget(f.strasse, 1, 0);
    m_addressGrid->addWidget(f.hausNr, 1, 1);
    m_addressGrid->addWidget(f.plz, 2, 0);
    m_addressGrid->addWidget(f.ort, 2, 1);
    m_addressGrid->addWidget(f.telefon, 3, 0);
    m_addressGrid->addWidget(f.mobil, 3, 1);
    m_addressGrid->addWidget(withMailButton(f.email), 4, 0);
    m_addressGrid->addWidget(f.internet, 4, 1);
    m_addressGrid->setColumnMinimumWidth(0, Style::twipsToPixels(4000));
    m_addressGrid->setColumnMinimumWidth(1, Style::twipsToPixels(4000));
    return 5;
}

void MasterDataWindow::completeAccount()
{
    completeBankFields();
    completeFromIban();
}

// Connects leaving the BLZ, Konto and PLZ fields to database lookups; nothing is looked up while
// no database is open.
void MasterDataWindow::completeBankFields()
{
    const AccountFields a = m_account;
    CaptionedField *plz = m_address.plz;
    CaptionedField *ort = m_address.ort;
    // The lambdas keep copies of the field pointers.
    const auto recompute = [a] {
        if (!AppState::instance().DatabaseOpen)
            return;
        try {
            if (const std::optional<QString> computed
                = IbanAusEingabe(MainDatabase(), a.land->value(), a.blz->text(), a.konto->text()))
                a.iban->setText(*computed);
        } catch (const DbError &) {
            // a damaged country table leaves the IBAN as it is
        }
    };
    // The IBAN is recomputed first; then bank name and BIC come from the directory for country and
    // bank code, skipped for an empty code, and a database error leaves both as they are.
    connect(a.blz, &CaptionedField::editingFinished, this, [=] {
        recompute();
        if (!AppState::instance().DatabaseOpen || a.blz->text().isEmpty())
            return;
        try {
            const BankDaten bank = BankSuchen(MainDatabase(), a.land->value(), a.blz->text());
            a.bankname->setText(bank.name);
            a.bic->setText(bank.bic);
        } catch (const DbError &) {
        }
    });
    connect(a.konto, &CaptionedField::editingFinished, this, recompute);
    // Needs both post code and country before looking up the town.
    connect(plz, &CaptionedField::editingFinished, this, [=] {
        if (!AppState::instance().DatabaseOpen || plz->text().isEmpty() || a.land->value().isEmpty())
            return;
        try {
            // A post code the table does not know leaves the town as typed.
            const QString town = OrtSuchen(MainDatabase(), a.land->value(), plz->text());
            if (town != kNichtErmittelbar)
                ort->setText(town);
        } catch (const DbError &) {
        }
    });
}

// On leaving the IBAN field the text is normalised and, when the IBAN is valid, split into
// country, bank code and account to fill the other account fields.
void MasterDataWindow::completeFromIban()
{
    const AccountFields a = m_account;
    connect(a.iban, &CaptionedField::editingFinished, this, [=] {
        const QString plain = IbanNormalisieren(a.iban->text());
        if (plain != a.iban->text())
            a.iban->setText(plain);
        if (plain.isEmpty() || !AppState::instance().DatabaseOpen)
            return;
        try {
            // An invalid IBAN leaves every other field untouched.
            if (!IbanEingabeGueltig(MainDatabase(), plain))
                return;
            const std::optional<KontoAusIban> teile = KontoAusIbanErmitteln(MainDatabase(), plain);
            if (!teile)
                return;
            // The country changes only when it differs; setListValue clears the selection if the
            // list has no such entry.
            if (a.land->value() != teile->land)
                setListValue(a.land, teile->land);
            // Bank code and account are German notions; a foreign IBAN stands for itself.
            if (!BankleitzahlNoetig(plain))
                return;
            a.blz->setText(teile->blz);
            a.konto->setText(teile->konto);
            // A bank the directory does not know keeps what the user typed.
            if (!teile->bankname.isEmpty())
                a.bankname->setText(teile->bankname);
            if (!teile->bic.isEmpty())
                a.bic->setText(teile->bic);
        } catch (const DbError &) {
            // a damaged country or bank table leaves the fields as typed
        }
    });
}

// Inserted two places before the end of the record button row, so the last two items of that row
// stay after it.
QPushButton *MasterDataWindow::addNewButton(const QString &toolTip, const std::function<void()> &run)
{
    QPushButton *button = makeButton(QStringLiteral("cmdNeu"), QStringLiteral("&Neu"), toolTip, this);
    m_buttons->insertWidget(m_buttons->count() - 2, button);
    connect(button, &QPushButton::clicked, this, run);
    return button;
}

// m_newRow tells save that the user already asked for a new row; showRow, save and showNoMatch
// reset it.
void MasterDataWindow::beginNewRow(QWidget *focus)
{
    m_newRow = true;
    m_tabs->setCurrentIndex(0);
    focus->setFocus();
}

// Lists are filled before the first showRow, so MultiColumn fields can select the stored values. A
// cursor that fails to open is reported, closed and leaves the fields empty.
void MasterDataWindow::opened()
{
    m_tabs->setCurrentIndex(0);
    fillLists();
    FensterEinrichten(this);
    try {
        m_cursor = openCursor();
        // An empty table shows cleared fields instead of a row.
        if (m_cursor.recordCount() > 0) {
            m_cursor.moveFirst();
            showRow();
        } else {
            clearAll();
        }
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(m_messages.openFailed) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        m_cursor.close();
        clearAll();
    }
    // Navigation starts with button 0, then lockEmptyNavigation disables all buttons when there
    // are no rows.
    NavigationsSymbole(this, true);
    Navigieren(this, 0, m_cursor);
    lockEmptyNavigation();
    SpaltenLaden(this, m_list);
    nameListMenuEntries();
}

void MasterDataWindow::languageChanged()
{
    // The list was filled in the language before the switch.
    rebuildList();
    nameListMenuEntries();
}

// Only entries added through addReportEntry carry "zxGermanText"; the export entries have no such
// property and keep their text.
void MasterDataWindow::nameListMenuEntries()
{
    // The list's menu entries are no controls of the window: their texts are set here.
    for (QAction *entry : m_listMenu->actions()) {
        const QVariant german = entry->property("zxGermanText");
        if (german.isValid())
            entry->setText(UebersetzterText(objectName(), entry->objectName(), german.toString()));
    }
}

QString MasterDataWindow::picturePath() const
{
    return m_picturePath->text();
}

// Does nothing without a current row. Each defined field reads its column: MultiColumn ones
// through setListValue, Date ones through DatumAnzeige and parseDateText, all others as text with
// NULL shown empty.
void MasterDataWindow::showRow()
{
    if (!m_cursor.isOpen() || m_cursor.bof() || m_cursor.eof())
        return;
    try {
        for (int i = 0; i < m_defs.size(); ++i) {
            CaptionedField *field = m_defined.at(i);
            const QVariant value = m_cursor.value(QString::fromLatin1(m_defs.at(i).column));
            if (field->format() == CaptionedField::MultiColumn)
                setListValue(field, value.toString());
            else if (field->format() == CaptionedField::Date)
                field->setDate(parseDateText(DatumAnzeige(value)));
            else
                field->setText(value.isNull() ? QString() : value.toString());
        }
        if (m_remarks)
            m_remarks->setPlainText(m_cursor.text(QStringLiteral("Bemerkungen")));
        m_stamps[0]->setText(
            ZeitpunktAnzeige(m_cursor.value(QStringLiteral("DatumAnlage")), AppState::instance().LanguageCode));
        m_stamps[1]->setText(m_cursor.text(QStringLiteral("Anwender")));
        m_stamps[2]->setText(m_cursor.text(QStringLiteral("Computer")));
        showPicture(m_cursor.text(QStringLiteral("Logo")));
        m_rowShown = true;
        // Both buttons are disabled e.g. after lockEmptyNavigation closed an empty table and the
        // first row was saved; Navigieren is then called with 0 at the first position or 3
        // otherwise, which opens navigation again.
        if (!m_nav[0]->isEnabled() && !m_nav[3]->isEnabled())
            Navigieren(this, m_cursor.position() == 0 ? 0 : 3, m_cursor);
        m_newRow = false;
        rebuildList();
    } catch (const DbError &) {
        // no current row: the fields keep what they show
    }
}

// Clears every CaptionedField child, not only the defined ones, except MultiColumn fields, which
// keep their selection; m_rowShown false makes remove do nothing until a row is shown again.
void MasterDataWindow::clearAll()
{
    const QList<CaptionedField *> fields = findChildren<CaptionedField *>();
    for (CaptionedField *field : fields) {
        if (field->format() != CaptionedField::MultiColumn)
            field->setText(QString());
    }
    if (m_remarks)
        m_remarks->clear();
    showPicture(QString());
    m_model->removeRows(0, m_model->rowCount());
    setSum(0);
    m_rowShown = false;
}

// A value the list lacks leaves no row selected rather than the previous one.
void MasterDataWindow::setListValue(CaptionedField *field, const QString &value)
{
    if (!field->setValue(value))
        field->selectListRow(-1);
}

// After a search without match, empties the given widgets, the list and the sum; m_rowShown false
// keeps remove from deleting the cursor row that is still current.
void MasterDataWindow::showNoMatch(const QList<QWidget *> &emptied, QWidget *focus)
{
    m_newRow = false;
    FelderLeeren(emptied);
    m_model->removeRows(0, m_model->rowCount());
    setSum(0);
    m_rowShown = false;
    if (focus)
        focus->setFocus();
}

// Returns what PflichtfelderPruefen returns for the required fields. The kNichtErmittelbar
// placeholder in bank name and BIC is cleared first, so the check sees those fields as empty and
// the placeholder is never saved.
bool MasterDataWindow::requiredMissing()
{
    for (CaptionedField *field : {m_account.bankname, m_account.bic}) {
        if (field->text() == kNichtErmittelbar)
            field->setText(QString());
    }
    QList<QWidget *> required = requiredFields();
    // Bank code and account are German notions; a foreign IBAN stands for itself.
    if (!BankleitzahlNoetig(m_account.iban->text())) {
        required.removeAll(m_account.blz);
        required.removeAll(m_account.konto);
    }
    return PflichtfelderPruefen(required);
}

// Steps: confirm with message 14, check required fields, collect values, ask savesNewRow whether
// this is a new row, ask message askNew unless "Neu" came first, reopen the cursor if opening
// failed before, then writeRow. On a DbError saveRefused gets the first say, and only when it
// returns false does the general write message appear.
void MasterDataWindow::save()
{
    if (!Dialogs::question(this, MessageText(14)))
        return;
    if (requiredMissing())
        return;
    const QVariantMap values = fieldValues();
    try {
        const bool newRow = savesNewRow();
        // After "Neu" the user asked for a new row already.
        if (newRow && !m_newRow && !Dialogs::question(this, MessageText(m_messages.askNew)))
            return;
        if (!m_cursor.isOpen())
            m_cursor = openCursor();
        writeRow(values, newRow);
    } catch (const DbError &error) {
        if (!saveRefused(error))
            writeFailed(error);
        return;
    }
    m_newRow = false;
    // Shows the cursor's current row after writing and rebuilds the list with it.
    showRow();
}

// Confirms with message 13; removeRow returning false ends quietly without moving the cursor.
void MasterDataWindow::remove()
{
    // After a search without match the fields show no row: nothing to delete.
    if (!m_rowShown || !m_cursor.isOpen() || m_cursor.bof() || m_cursor.eof())
        return;
    if (!Dialogs::question(this, MessageText(13), true))
        return;
    try {
        if (!removeRow())
            return;
    } catch (const DbError &error) {
        writeFailed(error);
        return;
    }
    showAfterDelete();
}

void MasterDataWindow::writeFailed(const DbError &error)
{
    Dialogs::message(this, MessageText(m_messages.writeFailed) + QLatin1Char('\n') + error.description(),
                     DialogService::Icon::Critical);
}

// An emptied table clears the fields and locks navigation; otherwise NachLoeschenBewegen moves the
// cursor to a remaining row, which is then shown.
void MasterDataWindow::showAfterDelete()
{
    if (m_cursor.recordCount() == 0) {
        clearAll();
        lockEmptyNavigation();
        return;
    }
    NachLoeschenBewegen(this, m_cursor);
    showRow();
}

// The button index comes from the record buttons; the move comes first, then the lock, then the
// new row is shown.
void MasterDataWindow::navigate(int button)
{
    Navigieren(this, button, m_cursor);
    lockEmptyNavigation();
    showRow();
}

// Only disables; enabling is left to Navigieren, called from showRow or navigate.
void MasterDataWindow::lockEmptyNavigation()
{
    // Without rows there is nowhere to go; the first saved row opens the way.
    const bool empty = !m_cursor.isOpen() || m_cursor.recordCount() == 0;
    for (QPushButton *button : m_nav) {
        if (empty)
            button->setEnabled(false);
    }
}

// Rows and sum come from listRows; a DbError leaves the default-constructed list, so the view is
// empty.
void MasterDataWindow::rebuildList()
{
    m_model->removeRows(0, m_model->rowCount());
    ZahlungsListe liste;
    try {
        liste = listRows();
    } catch (const DbError &) {
        // an unreadable archive shows an empty list
    }
    for (const QStringList &row : std::as_const(liste.rows)) {
        QList<QStandardItem *> items;
        // Kinds, types and dates in the window's language.
        for (const QString &cell : row)
            items << new QStandardItem(Listenwert(cell));
        m_model->appendRow(items);
    }
    // Widths are fitted after all rows are in, so they follow the new contents.
    SpaltenBreiteAnpassen(m_list);
    setSum(liste.cents);
}

// Takes the sum in cents, e.g. 0 from clearAll and showNoMatch.
void MasterDataWindow::setSum(qint64 cents)
{
    m_sum->setText(formatAmountCents(cents));
}

// The path is kept even when the file is missing, so it is still saved; the picture is then empty.
// An empty path clears both.
void MasterDataWindow::showPicture(const QString &path)
{
    m_picturePath->setText(path);
    QPixmap pixmap;
    if (!path.isEmpty() && QFileInfo::exists(path))
        pixmap.load(path);
    m_picture->setPixmap(pixmap);
}

// Starts in the folder of the current logo; a cancelled dialog returns an empty path and keeps the
// current logo; a chosen file is stored with its absolute path.
void MasterDataWindow::loadPicture()
{
    const QString path
        = Dialogs::service().openFile(this, isGerman() ? QStringLiteral("Bild laden") : QStringLiteral("Load picture"),
                                      QFileInfo(m_picturePath->text()).absolutePath(), pictureFilter());
    if (!path.isEmpty())
        showPicture(QFileInfo(path).absoluteFilePath());
}

// Only the display and path are cleared; the table changes with the next save, which writes the
// empty "Logo".
void MasterDataWindow::deletePicture()
{
    showPicture(QString());
}

// The address check runs only when m_checkMail is set; an invalid address gives message 20 and
// opens nothing.
void MasterDataWindow::mailToDefaultClient()
{
    const QString address = m_mailField ? m_mailField->text().trimmed() : QString();
    if (m_checkMail && !isValidEmailAddress(address)) {
        Dialogs::message(this, MessageText(20), DialogService::Icon::Warning);
        return;
    }
    // The text is the link's address and nothing else: a "?" in it never starts a query that
    // could name an attachment or further recipients.
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(address, QUrl::DecodedMode);
    Dialogs::service().openUrl(link);
}

// Exports every row of the list in the chosen format.
void MasterDataWindow::exportList(bool excel)
{
    exportViewWithDialog(m_list, excel ? ExportFormat::Excel : ExportFormat::Text, ExportRows::All,
                         ExportMessages::Numbered);
}

// The first call puts a separator before the Excel entry; each report entry then goes before that
// separator, so entries keep the order of the calls. The German text is kept for
// nameListMenuEntries, and the entry runs only while the list has rows.
QAction *MasterDataWindow::addReportEntry(const QString &name, const QString &text, const std::function<void()> &run)
{
    // The report entries come first, the exports after a separator.
    if (!m_reportSeparator)
        m_reportSeparator
            = m_listMenu->insertSeparator(m_listMenu->findChild<QAction *>(QStringLiteral("mnuExportExcel")));
    auto *entry = new QAction(UebersetzterText(objectName(), name, text), m_listMenu);
    entry->setObjectName(name);
    entry->setProperty("zxGermanText", text);
    connect(entry, &QAction::triggered, this, [this, run] {
        if (m_model->rowCount() > 0)
            run();
    });
    m_listMenu->insertAction(m_reportSeparator, entry);
    return entry;
}

// Both entries call the same overview, with preview true for "Vorschau" and false for "Drucken".
void MasterDataWindow::addOverviewEntries(const std::function<void(bool preview)> &overview)
{
    addReportEntry(QStringLiteral("mnuVorschau"), QStringLiteral("Vorschau"), [overview] { overview(true); });
    addReportEntry(QStringLiteral("mnuDrucken"), QStringLiteral("Drucken"), [overview] { overview(false); });
}

// Only acts after a report entry exists. Example: entry A, then this, then entry B give A,
// separator, B, the export separator, the exports.
void MasterDataWindow::addReportSeparator()
{
    if (!m_reportSeparator)
        return;
    auto *separator = new QAction(m_listMenu);
    separator->setSeparator(true);
    m_listMenu->insertAction(m_reportSeparator, separator);
}

// Without a current row, row 0 is read; an empty model gives an invalid index and so an empty
// string.
QString MasterDataWindow::selectedListText(int column) const
{
    const QModelIndex current = m_list->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    return m_model->index(row, column).data().toString();
}

// No menu over an empty list; the position is in viewport coordinates and is mapped to the screen.
void MasterDataWindow::openListMenu(const QPoint &position)
{
    if (m_model->rowCount() == 0)
        return;
    m_listMenu->popup(m_list->viewport()->mapToGlobal(position));
}

// The column layout is saved and the cursor closed before the base class handles the close.
void MasterDataWindow::closeEvent(QCloseEvent *event)
{
    SpaltenSpeichern(this, m_list);
    m_cursor.close();
    ChildWindow::closeEvent(event);
}
