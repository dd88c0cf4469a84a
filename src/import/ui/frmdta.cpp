/*
 * Builds the conversion window and resets it between runs. The constructor lays out a header frame
 * for the ordering party, a load button with a file/database menu, and two tabs: source rows and
 * convertible SEPA payments. It wires these widgets to the slots that do the work. `opened()` and
 * `Neu()` both go through `ArbeitsbereichLeeren`, which returns every list, sum and button to the
 * empty state, and then through `ersterMandant`, which fills the header from the first client.
 * `closeEvent` stores the last folder and the column layouts that the reset loads again.
 */
#include "import/ui/frmdta.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "import/ui/frmdtaparts.h"
#include "import/ui/sourcelistmodel.h"
#include "masterdata/ui/frmvorabinfo.h"
#include "sepa/sepacodes.h"
#include "ui/captionedfield.h"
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
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace FrmDTAParts;

// Gives callers nullptr instead of a closed connection, so a null check replaces an `isOpen` test
// at each use.
Database *FrmDTAParts::mainDatabase()
{
    return MainDatabase().isOpen() ? &MainDatabase() : nullptr;
}

// Returns the same main database as `mainDatabase`, but it is gated on the application's
// `DatabaseOpen` flag. A null result makes the header handlers below fall back to
// `KontoVerlassen`.
Database *FrmDTAParts::bankDatabase()
{
    return AppState::instance().DatabaseOpen ? &MainDatabase() : nullptr;
}

FrmDTA::FrmDTA(QWidget *parent)
    : ChildWindow(kForm, QStringLiteral("Konvertieren"), parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);

    // The frame "Mandant" with the header of the ordering party; its caption carries a check box.
    m_frame = new QGroupBox(QStringLiteral("Mandant"), this);
    m_frame->setObjectName(QStringLiteral("fraMandant"));
    // The caption moves right to make room for the check box in front of it.
    m_frame->setStyleSheet(QStringLiteral("QGroupBox::title { subcontrol-origin: margin; left: 26px; }"));
    auto *frameLayout = new QGridLayout(m_frame);
    frameLayout->setContentsMargins(10, 16, 10, 8);
    frameLayout->setHorizontalSpacing(10);
    frameLayout->setVerticalSpacing(6);
    // The check box is a child of the frame but sits in no layout. It is sized by `adjustSize` and
    // placed at a fixed position over the caption, which the stylesheet above shifted to the
    // right.
    m_frameBox = new QCheckBox(m_frame);
    m_frameBox->setObjectName(QStringLiteral("chkMandant"));
    m_frameBox->setStyleSheet(QStringLiteral("QCheckBox { background: white; padding: 0 2px; }"));
    m_frameBox->adjustSize();
    m_frameBox->move(8, 2);

    // The index gives both the slot in `m_fields` and the object name, e.g. index 3 becomes
    // "txt(3)".
    struct FieldDef
    {
        int index;
        const char *caption;
        CaptionedField::Format format;
    };
    const FieldDef defs[] = {
        {0, "IBAN", CaptionedField::Plain},
        {1, "BIC / SWIFT", CaptionedField::Plain},
        {2, "Satzart", CaptionedField::MultiColumn},
        {3, "BLZ", CaptionedField::BankCode},
        {4, "Bankname", CaptionedField::Plain},
        {5, "Kontoinhaber", CaptionedField::MultiColumn},
        {6, "Erstellungsdatum", CaptionedField::Date},
        {7, "Gläubiger-ID", CaptionedField::Plain},
        {8, "Konto", CaptionedField::BankCode},
        {9, "Land", CaptionedField::MultiColumn},
        {10, nullptr, CaptionedField::Plain},
        {11, "Ausführungsdatum", CaptionedField::Date},
    };
    for (const FieldDef &def : defs) {
        // A null caption leaves its slot empty, so slot 10 never holds a field. Code that walks
        // `m_fields` must skip nulls, as `textFields` does.
        if (!def.caption) {
            m_fields[def.index] = nullptr;
            continue;
        }
        m_fields[def.index] = new CaptionedField(QStringLiteral("txt(%1)").arg(def.index),
                                                 QString::fromUtf8(def.caption), def.format, m_frame);
    }
    // These indexes follow the table above: 8 is "Konto", limited to 15 characters and
    // right-aligned; 6 and 11 are the two date fields, limited to 10 characters.
    m_fields[8]->setMaxLength(15);
    m_fields[8]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fields[6]->setMaxLength(10);
    m_fields[11]->setMaxLength(10);
    // The client list: free text is allowed, the list proposes the clients.
    QComboBox *clients = m_fields[5]->comboBox();
    clients->setEditable(true);
    clients->setInsertPolicy(QComboBox::NoInsert);
    m_fields[5]->setMinimumWidth(Style::twipsToPixels(4200));
    m_fields[4]->setMinimumWidth(Style::twipsToPixels(4200));
    m_fields[0]->setMinimumWidth(Style::twipsToPixels(3600));

    // `sumIndex` supplies the object names txtE(0), txtE(1), txtE(3) and txtE(7); `sumField` maps
    // the same numbers back to the array slots. Even slots are counts, centred and narrower; odd
    // slots are amounts, right-aligned.
    const char *sumCaptions[4] = {"Anzahl Sätze", "Gesamtbetrag", "Anzahl Sätze", "Gesamtbetrag"};
    const int sumIndex[4] = {0, 1, 3, 7};
    for (int i = 0; i < 4; ++i) {
        m_sums[i] = new CaptionedField(QStringLiteral("txtE(%1)").arg(sumIndex[i]), QString::fromUtf8(sumCaptions[i]),
                                       CaptionedField::Plain, this);
        m_sums[i]->setReadOnly(true);
        m_sums[i]->setAlignment(i % 2 == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        m_sums[i]->setMaximumWidth(Style::twipsToPixels(i % 2 == 0 ? 2000 : 2200));
    }

    frameLayout->addWidget(m_fields[5], 0, 0, 1, 2);
    frameLayout->addWidget(m_fields[9], 0, 2);
    frameLayout->addWidget(m_fields[2], 0, 3);
    frameLayout->addWidget(m_fields[3], 1, 0);
    frameLayout->addWidget(m_fields[8], 1, 1);
    frameLayout->addWidget(m_fields[0], 1, 2);
    frameLayout->addWidget(m_fields[1], 1, 3);
    frameLayout->addWidget(m_fields[4], 2, 0, 1, 2);
    frameLayout->addWidget(m_fields[7], 2, 2);
    frameLayout->addWidget(m_fields[6], 3, 0);
    frameLayout->addWidget(m_fields[11], 3, 1);
    // Sums 2 and 3 move into the header frame; sums 0 and 1 move onto the payment page further
    // down.
    m_sums[2]->setParent(m_frame);
    m_sums[3]->setParent(m_frame);
    frameLayout->addWidget(m_sums[2], 3, 2);
    frameLayout->addWidget(m_sums[3], 3, 3);
    // The frame takes rows 0–1 of column 0, the button column sits beside it, and the tabs span
    // row 2 across both columns.
    layout->addWidget(m_frame, 0, 0, 2, 1);

    m_load = new QPushButton(QStringLiteral("&Laden"), this);
    m_load->setObjectName(QStringLiteral("cmdLaden"));
    Style::setHintToolTip(m_load,
                          QStringLiteral("Klicken Sie rechts auf den Pfeil, um eine Datei oder Datenbank zu "
                                         "wählen"));
    // The menu is owned by the button. Loading starts only from its two actions, since `m_load`
    // has no `clicked` connection of its own.
    auto *loadMenu = new QMenu(m_load);
    m_fromFile = loadMenu->addAction(QStringLiteral("Aus Datei"));
    m_fromFile->setObjectName(QStringLiteral("mnuAusDatei"));
    m_fromDatabaseAction = loadMenu->addAction(QStringLiteral("Aus Datenbank"));
    m_fromDatabaseAction->setObjectName(QStringLiteral("mnuAusDatenbank"));
    m_load->setMenu(loadMenu);
    m_new = new QPushButton(QStringLiteral("&Neu"), this);
    m_new->setObjectName(QStringLiteral("cmdNeu"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_load);
    buttons->addWidget(m_new);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 1, 2, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab"));

    auto *sourcePage = new QWidget(m_tabs);
    auto *sourceLayout = new QGridLayout(sourcePage);
    m_sourceModel = new SourceListModel(this);
    m_sourceList = makeList(QStringLiteral("lvTable"), m_sourceModel, sourcePage);
    m_selectAll = new QCheckBox(QStringLiteral("Alle auswählen"), sourcePage);
    m_selectAll->setObjectName(QStringLiteral("chkAlle"));
    m_upperCase = new QCheckBox(QStringLiteral("Umwandeln in Großbuchstaben"), sourcePage);
    m_upperCase->setObjectName(QStringLiteral("chkGross"));
    m_next = new QPushButton(QStringLiteral("&Weiter"), sourcePage);
    m_next->setObjectName(QStringLiteral("cmdWeiter"));
    Style::setHintToolTip(m_next, QStringLiteral("Klicken Sie auf Weiter, um die markierten Daten zu übernehmen"));
    sourceLayout->addWidget(m_sourceList, 0, 0, 1, 4);
    sourceLayout->addWidget(m_selectAll, 1, 0);
    sourceLayout->addWidget(m_upperCase, 1, 1);
    sourceLayout->setColumnStretch(2, 1);
    sourceLayout->addWidget(m_next, 1, 3);
    m_tabs->addTab(sourcePage, QStringLiteral("Quell-Informationen"));
    m_tabs->setTabToolTip(0, QStringLiteral("Übersicht aller eingelesenen Datensätze"));

    auto *paymentPage = new QWidget(m_tabs);
    auto *paymentLayout = new QGridLayout(paymentPage);
    m_paymentModel = new PaymentListModel(this);
    m_paymentList = makeList(QStringLiteral("lvSepa"), m_paymentModel, paymentPage);
    m_savePayers = new QCheckBox(QStringLiteral("Zahlungsleistender speichern"), paymentPage);
    m_savePayers->setObjectName(QStringLiteral("chkSpeichern"));
    m_sums[0]->setParent(paymentPage);
    m_sums[1]->setParent(paymentPage);
    m_sepa = new QPushButton(QStringLiteral("&Sepa erzeugen"), paymentPage);
    m_sepa->setObjectName(QStringLiteral("cmdSepa"));
    Style::setHintToolTip(m_sepa, QStringLiteral("Klicken Sie um die SEPA-Datei zu erzeugen"));
    paymentLayout->addWidget(m_paymentList, 0, 0, 1, 5);
    paymentLayout->addWidget(m_savePayers, 1, 0, Qt::AlignBottom);
    paymentLayout->setColumnStretch(1, 1);
    paymentLayout->addWidget(m_sums[0], 1, 2);
    paymentLayout->addWidget(m_sums[1], 1, 3);
    paymentLayout->addWidget(m_sepa, 1, 4, Qt::AlignBottom);
    // The debtors of the direct-debit file just written can be told in advance.
    m_notice = new QPushButton(QStringLiteral("Vorabinformation"), paymentPage);
    m_notice->setObjectName(QStringLiteral("cmdVorabinfo"));
    m_notice->setEnabled(false);
    paymentLayout->addWidget(m_notice, 2, 4, Qt::AlignBottom);
    // The button starts disabled. Its handler opens the archive only when a positive value is
    // stored, so zero or a negative value does nothing.
    connect(m_notice, &QPushButton::clicked, this, [this] {
        if (m_geschriebeneLastschrift > 0)
            FrmVorabinfo::AufrufArchiv(m_geschriebeneLastschrift, this);
    });
    m_tabs->addTab(paymentPage, QStringLiteral("Umwandlungsfähige Zieldaten (Sepa)"));
    m_tabs->setTabToolTip(1, QStringLiteral("Übersicht aller übertragenen Datensätze aus der Quelle"));
    layout->addWidget(m_tabs, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);

    buildMenus();

    connect(m_fromFile, &QAction::triggered, this, &FrmDTA::DateiOeffnen);
    connect(m_fromDatabaseAction, &QAction::triggered, this, &FrmDTA::DatenbankOeffnen);
    connect(m_new, &QPushButton::clicked, this, &FrmDTA::Neu);
    connect(m_next, &QPushButton::clicked, this, &FrmDTA::Weiter);
    connect(m_sepa, &QPushButton::clicked, this, &FrmDTA::SepaErzeugen);
    connect(m_selectAll, &QCheckBox::toggled, this, &FrmDTA::alleAuswaehlen);
    connect(m_frameBox, &QCheckBox::clicked, this, &FrmDTA::rahmenUmschalten);
    // Choosing or typing a client refills the header through `MandantWaehlen`.
    connect(m_fields[5], &CaptionedField::valueChanged, this, &FrmDTA::MandantWaehlen);
    // Without a bank directory only the IBAN is completed; bank name and BIC are typed.
    connect(m_fields[3], &CaptionedField::editingFinished, this,
            [this] { kopfVerlassen(bankDatabase() ? &BlzVerlassen : &KontoVerlassen); });
    connect(m_fields[8], &CaptionedField::editingFinished, this, [this] { kopfVerlassen(&KontoVerlassen); });
    connect(m_fields[9], &CaptionedField::editingFinished, this,
            [this] { kopfVerlassen(bankDatabase() ? &LandVerlassen : &KontoVerlassen); });
    // Only the two date fields get the today button.
    for (int index : {6, 11}) {
        // The button of an empty date field fills in today's date.
        CaptionedField *date = m_fields[index];
        // Each lambda captures the field pointer itself. A date already typed is left alone; only
        // an empty field gets today's date.
        connect(date->button(), &QAbstractButton::clicked, this, [date] {
            if (date->text().isEmpty())
                date->setDate(Clock::today());
        });
    }
    connect(m_paymentList, &QTreeView::doubleClicked, this, &FrmDTA::Bearbeiten);
    // No menu appears on an empty list. The texts are set again before each popup, and the
    // position is mapped from viewport coordinates, which is what item views report.
    connect(m_paymentList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_paymentModel->rowCount() == 0)
            return;
        ListenMenue::texteSetzen(m_paymentMenu, kForm);
        m_paymentMenu->popup(m_paymentList->viewport()->mapToGlobal(pos));
    });
    connect(m_sourceList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_sourceModel->rowCount() == 0)
            return;
        ListenMenue::texteSetzen(m_sourceMenu, kForm);
        m_sourceMenu->popup(m_sourceList->viewport()->mapToGlobal(pos));
    });
    connect(m_paymentList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SpalteSortieren(m_paymentList, column); });
    connect(m_sourceList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SpalteSortieren(m_sourceList, column); });

    resize(Style::twipsToPixels(15500), Style::twipsToPixels(10500));
}
// Any index outside 0–11 returns nullptr, and so does 10, whose slot was left empty.
CaptionedField *FrmDTA::field(int index) const
{
    return index >= 0 && index < 12 ? m_fields[index] : nullptr;
}

CaptionedField *FrmDTA::sumField(int index) const
{
    // Maps the object-name number to the slot: `sumField(3)` returns `m_sums[2]`, the count in the
    // header frame, while `sumField(2)` returns nullptr.
    switch (index) {
    case 0:
        return m_sums[0];
    case 1:
        return m_sums[1];
    case 3:
        return m_sums[2];
    case 7:
        return m_sums[3];
    default:
        return nullptr;
    }
}

// Collects the non-null header fields, then all four sums. `ArbeitsbereichLeeren` clears them in
// one call through this list.
QList<QWidget *> FrmDTA::textFields() const
{
    QList<QWidget *> fields;
    for (CaptionedField *field : m_fields) {
        if (field)
            fields << field;
    }
    for (CaptionedField *field : m_sums)
        fields << field;
    return fields;
}

void FrmDTA::opened()
{
    // The workspace is reset first so that the client list and `ersterMandant` run on an empty
    // header.
    ArbeitsbereichLeeren();
    FensterEinrichten(this);
    try {
        // If reading the client table fails, the list stays as it is and the combo box still takes
        // free text.
        m_fields[5]->fillList(MandantenListe(MainDatabase()));
    } catch (const DbError &) {
        // without a client table the name is typed
    }
    ersterMandant();
}

void FrmDTA::ersterMandant()
{
    // With no clients, the header stays empty. Otherwise row 0 is selected and the header is
    // filled through `MandantWaehlen`.
    if (m_fields[5]->listRowCount() == 0)
        return;
    m_fields[5]->selectListRow(0);
    MandantWaehlen();
}

void FrmDTA::ArbeitsbereichLeeren()
{
    // Shows the source tab and locks the payment tab.
    m_tabs->setTabEnabled(0, true);
    m_tabs->setCurrentIndex(0);
    m_tabs->setTabEnabled(1, false);

    FelderLeeren(textFields());
    // Clearing the text alone is not enough for the editable client combo box: its selected index
    // is also reset to -1, so no client stays chosen.
    m_fields[5]->comboBox()->setCurrentIndex(-1);
    m_fields[5]->comboBox()->clearEditText();
    m_sourceModel->clear();
    m_paymentModel->clear();
    m_anzahlFehler = 0;
    m_emails.clear();
    m_rueckgaben.clear();
    m_lastCode.clear();
    m_lastType.clear();

    try {
        // The country list is emptied before it is refilled, so repeated resets do not stack
        // entries. When the refill throws, the list stays empty.
        m_fields[9]->clearList();
        m_fields[9]->fillList(LaenderListe(MainDatabase()));
    } catch (const DbError &) {
        // an unreadable country table leaves the list empty
    }
    m_fields[2]->fillList(SatzartenFuellen());

    // Back to the empty state: only "&Laden" works until a source is loaded.
    m_new->setEnabled(false);
    m_next->setEnabled(false);
    m_sepa->setEnabled(false);
    m_selectAll->setChecked(false);
    m_selectAll->setEnabled(false);
    m_savePayers->setChecked(false);
    m_savePayers->setEnabled(false);
    m_load->setEnabled(true);
    // Marks that the workspace is freshly reset.
    m_fresh = true;

    // Stored column widths are loaded first and then widened where the headings need more room.
    SpaltenLaden(this, m_sourceList);
    SpaltenLaden(this, m_paymentList);
    // The stored widths may be narrower than the headings of the language shown.
    SpaltenBreiteAnpassen(m_sourceList);
    SpaltenBreiteAnpassen(m_paymentList);
}

void FrmDTA::Neu()
{
    // Does what `opened()` does, except that it skips `FensterEinrichten` and does not reload the
    // client list.
    ArbeitsbereichLeeren();
    ersterMandant();
}
void FrmDTA::closeEvent(QCloseEvent *event)
{
    // The last folder is stored under "LW", or the data root when no folder was chosen. The column
    // layouts are saved for `SpaltenLaden` to restore.
    Settings::save(QStringLiteral("LW"), m_folder.isEmpty() ? DataFolder::root() : m_folder);
    SpaltenSpeichern(this, m_sourceList);
    SpaltenSpeichern(this, m_paymentList);
    ChildWindow::closeEvent(event);
}
