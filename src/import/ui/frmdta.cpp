#include "import/ui/frmdta.h"

#include "app/appstate.h"
#include "app/clock.h"
#include "app/datafolder.h"
#include "app/messages.h"
#include "app/settings.h"
#include "app/ui/frmeinstellung.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "import/dtausreader.h"
#include "import/textreader.h"
#include "import/ui/paymentlistmodel.h"
#include "import/ui/sourcelistmodel.h"
#include "masterdata/ui/frmausstellungsdatum.h"
#include "masterdata/ui/frmesatz.h"
#include "masterdata/ui/frmverwendungszweck.h"
#include "reports/ui/listexportdialog.h"
#include "sepa/sepacodes.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QString kForm = QStringLiteral("frmDTA");
const char *const kGermanText = "zxGermanText";
const char *const kShortcutText = "zxShortcutText";

Database *mainDatabase()
{
    return AppState::instance().DatabaseOpen ? &MainDatabase() : nullptr;
}

DialogService::Icon iconOf(ImportMessage::Icon icon)
{
    switch (icon) {
    case ImportMessage::Icon::Warning:
        return DialogService::Icon::Warning;
    case ImportMessage::Icon::Critical:
        return DialogService::Icon::Critical;
    case ImportMessage::Icon::Information:
        break;
    }
    return DialogService::Icon::Information;
}

// The file types of the open dialog, in the order the command tells them apart.
enum class FileKind { Unknown, Dtaus, Text, Csv };

// The file dialog gives the chosen file but not the chosen type: a ".dat" file is DTAUS, a
// ".csv" file CSV, and a ".txt" file DTAUS when it starts like an A record ("0128A"), else
// tab-separated text.
FileKind fileKindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dat"))
        return FileKind::Dtaus;
    if (suffix == QLatin1String("csv"))
        return FileKind::Csv;
    if (suffix != QLatin1String("txt"))
        return FileKind::Unknown;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Text;
    const QByteArray start = file.read(5);
    const bool dtaus = start.size() == 5 && start.at(4) == 'A'
        && std::all_of(start.cbegin(), start.cbegin() + 4, [](char c) { return c >= '0' && c <= '9'; });
    return dtaus ? FileKind::Dtaus : FileKind::Text;
}

QTreeView *makeList(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    auto *list = new QTreeView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true); // 32,767 rows scroll without measuring each
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAlternatingRowColors(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultSectionSize(Style::twipsToPixels(1400));
    list->setStyleSheet(QStringLiteral("QTreeView { border: 1px solid black; }"));
    return list;
}
} // namespace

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
    m_frameBox = new QCheckBox(m_frame);
    m_frameBox->setObjectName(QStringLiteral("chkMandant"));
    m_frameBox->setStyleSheet(QStringLiteral("QCheckBox { background: white; padding: 0 2px; }"));
    m_frameBox->adjustSize();
    m_frameBox->move(8, 2);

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
        if (!def.caption) {
            m_fields[def.index] = nullptr;
            continue;
        }
        m_fields[def.index] = new CaptionedField(QStringLiteral("txt(%1)").arg(def.index),
                                                 QString::fromUtf8(def.caption), def.format, m_frame);
    }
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
    m_sums[2]->setParent(m_frame);
    m_sums[3]->setParent(m_frame);
    frameLayout->addWidget(m_sums[2], 3, 2);
    frameLayout->addWidget(m_sums[3], 3, 3);
    layout->addWidget(m_frame, 0, 0, 2, 1);

    m_load = new QPushButton(QStringLiteral("&Laden"), this);
    m_load->setObjectName(QStringLiteral("cmdLaden"));
    Style::setHintToolTip(m_load,
                          QStringLiteral("Klicken Sie rechts auf den Pfeil, um eine Datei oder Datenbank zu "
                                         "wählen"));
    auto *loadMenu = new QMenu(m_load);
    m_fromFile = loadMenu->addAction(QStringLiteral("Aus Datei"));
    m_fromFile->setObjectName(QStringLiteral("mnuAusDatei"));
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
    m_upperCase = new QCheckBox(QStringLiteral("Umwandeln in Grossbuchstaben"), sourcePage);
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
    m_tabs->addTab(paymentPage, QStringLiteral("Umwandlungsfähige Zieldaten (Sepa)"));
    m_tabs->setTabToolTip(1, QStringLiteral("Übersicht aller übertragenen Datensätze aus der Quelle"));
    layout->addWidget(m_tabs, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);

    buildMenus();

    connect(m_fromFile, &QAction::triggered, this, &FrmDTA::DateiOeffnen);
    connect(m_new, &QPushButton::clicked, this, &FrmDTA::Neu);
    connect(m_next, &QPushButton::clicked, this, &FrmDTA::Weiter);
    connect(m_sepa, &QPushButton::clicked, this, &FrmDTA::SepaErzeugen);
    connect(m_selectAll, &QCheckBox::toggled, this, &FrmDTA::alleAuswaehlen);
    connect(m_frameBox, &QCheckBox::clicked, this, &FrmDTA::rahmenUmschalten);
    connect(m_fields[5], &CaptionedField::valueChanged, this, &FrmDTA::MandantWaehlen);
    connect(m_fields[3], &CaptionedField::editingFinished, this, [this] { kopfVerlassen(&BlzVerlassen); });
    connect(m_fields[8], &CaptionedField::editingFinished, this, [this] { kopfVerlassen(&KontoVerlassen); });
    connect(m_fields[9], &CaptionedField::editingFinished, this, [this] { kopfVerlassen(&LandVerlassen); });
    for (int index : {6, 11}) {
        // The button of an empty date field fills in today's date.
        CaptionedField *date = m_fields[index];
        connect(date->button(), &QAbstractButton::clicked, this, [date] {
            if (date->text().isEmpty())
                date->setDate(Clock::today());
        });
    }
    connect(m_paymentList, &QTreeView::doubleClicked, this, &FrmDTA::Bearbeiten);
    connect(m_paymentList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_paymentModel->rowCount() == 0)
            return;
        menuTexteSetzen(m_paymentMenu);
        m_paymentMenu->popup(m_paymentList->viewport()->mapToGlobal(pos));
    });
    connect(m_sourceList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_sourceModel->rowCount() == 0)
            return;
        menuTexteSetzen(m_sourceMenu);
        m_sourceMenu->popup(m_sourceList->viewport()->mapToGlobal(pos));
    });
    connect(m_paymentList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SpalteSortieren(m_paymentList, column); });
    connect(m_sourceList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SpalteSortieren(m_sourceList, column); });
    m_paymentList->installEventFilter(this);

    resize(Style::twipsToPixels(15500), Style::twipsToPixels(10500));
}

void FrmDTA::buildMenus()
{
    struct Entry
    {
        const char *name;
        const char *text;
        const char *shortcut;
        void (FrmDTA::*command)();
    };
    const Entry entries[] = {
        {"mnuHinzufuegen", "Hinzufügen", "Ctrl+N", &FrmDTA::Hinzufuegen},
        {"mnuBearbeiten", "Bearbeiten", "Ctrl+B", &FrmDTA::Bearbeiten},
        {"mnuLoeschen", "Löschen", "Del", &FrmDTA::Loeschen},
        {"mnuAusstellungsdatum", "Ausstellungsdatum", "Ctrl+D", &FrmDTA::AusstellungsdatumFuerAlle},
        {"mnuVerwendungszweck", "Verwendungszweck", "Ctrl+W", &FrmDTA::VerwendungszweckFuerAlle},
    };
    const auto add = [](QMenu *menu, const char *name, const char *text, const char *shortcut) {
        QAction *action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        action->setProperty(kGermanText, QString::fromUtf8(text));
        // The shortcut is shown only; the keys are taken by the list itself.
        action->setProperty(kShortcutText, QString::fromLatin1(shortcut));
        return action;
    };
    m_paymentMenu = new QMenu(this);
    m_paymentMenu->setObjectName(QStringLiteral("mnuSepa"));
    for (const Entry &entry : entries)
        connect(add(m_paymentMenu, entry.name, entry.text, entry.shortcut), &QAction::triggered, this, entry.command);
    m_paymentMenu->addSeparator();
    connect(add(m_paymentMenu, "mnuExportExcel", "Export (Excel)", ""), &QAction::triggered, this,
            [this] { ZahlungslisteExportieren(true); });
    connect(add(m_paymentMenu, "mnuExportText", "Export (Text)", ""), &QAction::triggered, this,
            [this] { ZahlungslisteExportieren(false); });

    m_sourceMenu = new QMenu(this);
    m_sourceMenu->setObjectName(QStringLiteral("mnuQuelle"));
    connect(add(m_sourceMenu, "mnuExportExcel", "Export (Excel)", ""), &QAction::triggered, this,
            [this] { QuelllisteExportieren(true); });
    connect(add(m_sourceMenu, "mnuExportText", "Export (Text)", ""), &QAction::triggered, this,
            [this] { QuelllisteExportieren(false); });
    menuTexteSetzen(m_paymentMenu);
    menuTexteSetzen(m_sourceMenu);
}

void FrmDTA::menuTexteSetzen(QMenu *menu)
{
    // In the language of the moment: it may have been switched since the window opened.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QString text = UebersetzterText(kForm, action->objectName(), action->property(kGermanText).toString());
        const QString shortcut = action->property(kShortcutText).toString();
        if (!shortcut.isEmpty())
            text += QLatin1Char('\t') + shortcut;
        action->setText(text);
    }
}

CaptionedField *FrmDTA::field(int index) const
{
    return index >= 0 && index < 12 ? m_fields[index] : nullptr;
}

CaptionedField *FrmDTA::sumField(int index) const
{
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

QWidget *FrmDTA::kontoinhaberEditor() const
{
    // The required-field check reads the typed name, also one that is no client.
    return m_fields[5]->comboBox()->lineEdit();
}

QString FrmDTA::kontoinhaber() const
{
    return m_fields[5]->comboBox()->currentText().trimmed();
}

void FrmDTA::setKontoinhaber(const QString &name)
{
    QComboBox *combo = m_fields[5]->comboBox();
    const int row = combo->findText(name);
    combo->setCurrentIndex(row);
    if (row < 0)
        combo->setEditText(name);
}

void FrmDTA::opened()
{
    ArbeitsbereichLeeren();
    FensterEinrichten(this);
    try {
        m_fields[5]->fillList(MandantenListe(MainDatabase()));
    } catch (const DbError &) {
        // without a client table the name is typed
    }
    ersterMandant();
}

void FrmDTA::ersterMandant()
{
    if (m_fields[5]->listRowCount() == 0)
        return;
    m_fields[5]->selectListRow(0);
    MandantWaehlen();
}

void FrmDTA::ArbeitsbereichLeeren()
{
    m_tabs->setTabEnabled(0, true);
    m_tabs->setCurrentIndex(0);
    m_tabs->setTabEnabled(1, false);

    FelderLeeren(textFields());
    m_fields[5]->comboBox()->setCurrentIndex(-1);
    m_fields[5]->comboBox()->clearEditText();
    m_sourceModel->clear();
    m_paymentModel->clear();
    m_anzahlFehler = 0;
    m_emails.clear();

    try {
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
    m_fresh = true;

    SpaltenLaden(this, m_sourceList);
    SpaltenLaden(this, m_paymentList);
}

void FrmDTA::Neu()
{
    ArbeitsbereichLeeren();
    ersterMandant();
}

void FrmDTA::MandantWaehlen()
{
    CaptionedField *clients = m_fields[5];
    const int row = clients->currentListRow();
    if (clients->listRowCount() == 0 || row < 0)
        return;
    m_fields[4]->setText(clients->listCell(row, 6));
    m_fields[3]->setText(clients->listCell(row, 4));
    m_fields[8]->setText(clients->listCell(row, 2));
    m_fields[1]->setText(clients->listCell(row, 5));
    m_fields[0]->setText(clients->listCell(row, 3));
    m_fields[7]->setText(clients->listCell(row, 7));
    const QString land = clients->listCell(row, 8);
    if (land.isEmpty() || !m_fields[9]->setValue(land))
        m_fields[9]->selectListRow(-1);
    FelderSperren(this, true, {m_fields[0], m_fields[1], m_fields[3], m_fields[9], m_fields[4], m_fields[8]});
    FelderSperren(this, true, {m_sums[3], m_sums[2]});
}

KopfBankdaten FrmDTA::kopf() const
{
    KopfBankdaten k;
    k.Land = m_fields[9]->value();
    k.BLZ = m_fields[3]->text();
    k.Konto = m_fields[8]->text();
    k.IBAN = m_fields[0]->text();
    k.BIC = m_fields[1]->text();
    k.Bankname = m_fields[4]->text();
    return k;
}

void FrmDTA::setKopf(const KopfBankdaten &k)
{
    m_fields[0]->setText(k.IBAN);
    m_fields[1]->setText(k.BIC);
    m_fields[4]->setText(k.Bankname);
}

void FrmDTA::kopfVerlassen(void (*rule)(KopfBankdaten &, Database *))
{
    KopfBankdaten k = kopf();
    try {
        rule(k, mainDatabase());
    } catch (const DbError &) {
        return; // a country without a usable layout: the fields stay as typed
    }
    setKopf(k);
}

void FrmDTA::rahmenUmschalten(bool checked)
{
    if (checked && m_fields[5]->listRowCount() == 0 && m_fresh && !m_fromDatabase) {
        const bool filled = !m_fields[3]->text().isEmpty() && !kontoinhaber().isEmpty()
            && !m_fields[6]->text().isEmpty() && !m_fields[2]->text().isEmpty();
        if (!filled) {
            Dialogs::message(this, MessageText(37), DialogService::Icon::Information);
            m_frameBox->setChecked(false);
            return;
        }
    }
    FelderSperren(this, !checked, textFields());
}

void FrmDTA::alleAuswaehlen(bool checked)
{
    m_sourceModel->setAllChecked(checked);
    m_selectAll->setText(checked
                             ? UebersetzterText(kForm, QStringLiteral("chkAlleAb"), QStringLiteral("Alle abwählen"))
                             : UebersetzterText(kForm, QStringLiteral("chkAlle"), QStringLiteral("Alle auswählen")));
}

void FrmDTA::DateiOeffnen()
{
    const QString filter = QStringLiteral("DTAUS (*.txt);;DTAUS (*.dat);;Text (Tab-Separator) (*.txt);;Excel (*.csv)");
    const QString start = Settings::read(QStringLiteral("LW"), DataFolder::root());
    const QString path = Dialogs::service().openFile(
        this, isGerman() ? QStringLiteral("Datei öffnen") : QStringLiteral("Open file"), start, filter);
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();

    switch (fileKindOf(path)) {
    case FileKind::Dtaus:
        DTAUSEinlesen(path);
        break;
    case FileKind::Text:
        TextAnzeigen(path);
        break;
    case FileKind::Csv:
        m_fresh = false;
        m_readingCsv = true;
        CSVAnzeigen(path);
        m_readingCsv = false;
        break;
    case FileKind::Unknown:
        Dialogs::message(this, MessageText(33), DialogService::Icon::Information);
        return;
    }

    befehleFreigeben();
    m_fields[11]->setDate(AusfuehrungsdatumNachLaden(m_fields[6]->date()));
}

void FrmDTA::DTAUSEinlesen(const QString &path)
{
    const QString land = m_fields[9]->value();
    quelleUebernehmen(::DTAUSEinlesen(path, land, mainDatabase()));
}

void FrmDTA::TextAnzeigen(const QString &path)
{
    m_sourceModel->clear();
    FrmEinstellung::Aufruf(true, this);
    quelleUebernehmen(::TextAnzeigen(path, QStringLiteral("Tab"), ImportSettings::fromAppState()));
}

void FrmDTA::CSVAnzeigen(const QString &path)
{
    FrmEinstellung::Aufruf(false, this);
    m_sourceModel->clear();
    quelleUebernehmen(::CSVAnzeigen(path, ImportSettings::fromAppState(), mainDatabase()));
    befehleFreigeben();
}

void FrmDTA::befehleFreigeben()
{
    m_new->setEnabled(true);
    m_next->setEnabled(true);
    m_selectAll->setEnabled(true);
    m_savePayers->setEnabled(AppState::instance().DatabaseOpen);
}

void FrmDTA::quelleUebernehmen(const SourceReadResult &result)
{
    m_sourceModel->setRows(result.rows);
    // A new source starts unchecked, whatever the box showed for the last one.
    m_selectAll->blockSignals(true);
    m_selectAll->setChecked(false);
    m_selectAll->blockSignals(false);
    alleAuswaehlen(false);

    const HeaderValues &h = result.header;
    if (h.Satzart)
        m_fields[2]->setValue(*h.Satzart);
    if (h.BLZ)
        m_fields[3]->setText(*h.BLZ);
    if (h.Kontoinhaber)
        setKontoinhaber(*h.Kontoinhaber);
    if (h.Konto)
        m_fields[8]->setText(*h.Konto);
    if (h.IBAN)
        m_fields[0]->setText(*h.IBAN);
    if (h.BIC)
        m_fields[1]->setText(*h.BIC);
    if (h.Bankname)
        m_fields[4]->setText(*h.Bankname);
    if (h.GlaeubigerId)
        m_fields[7]->setText(*h.GlaeubigerId);
    if (h.Erstellungsdatum)
        m_fields[6]->setDate(*h.Erstellungsdatum);
    if (h.Ausfuehrungsdatum)
        m_fields[11]->setDate(*h.Ausfuehrungsdatum);
    if (result.anzahl)
        m_sums[2]->setText(QString::number(*result.anzahl));
    if (result.summe)
        m_sums[3]->setText(result.gesamtbetrag);
    meldungenZeigen(result.messages);
}

void FrmDTA::meldungenZeigen(const QList<ImportMessage> &messages)
{
    for (const ImportMessage &message : messages)
        Dialogs::message(this, message.text(), iconOf(message.icon));
}

void FrmDTA::Weiter()
{
    const QList<QWidget *> required {m_fields[0],          m_fields[1], m_fields[2], m_fields[3], m_fields[4],
                                     kontoinhaberEditor(), m_fields[6], m_fields[8], m_fields[9]};
    if (PflichtfelderPruefen(required))
        return;
    if (DatenUebernehmen()) {
        m_new->setEnabled(true);
        m_tabs->setTabEnabled(1, true);
        m_tabs->setCurrentIndex(1);
        m_sepa->setEnabled(true);
        m_load->setEnabled(false);
    }
}

bool FrmDTA::DatenUebernehmen()
{
    UebernahmeOptionen optionen;
    optionen.Grossbuchstaben = m_upperCase->isChecked();
    optionen.SkipIbanCheck = AppState::instance().SkipIbanCheck;
    const UebernahmeErgebnis ergebnis = ::DatenUebernehmen(m_sourceModel->rows(), optionen, mainDatabase());
    // The rows transferred before a failure stay in the list.
    m_paymentModel->setRows(ergebnis.zeilen, ergebnis.rot);
    m_anzahlFehler = ergebnis.AnzahlFehler;
    m_emails = ergebnis.emails;
    switch (ergebnis.status) {
    case UebernahmeErgebnis::Status::Uebernommen:
        m_sums[0]->setText(QString::number(ergebnis.anzahl));
        m_sums[1]->setText(ergebnis.gesamtbetrag);
        return true;
    case UebernahmeErgebnis::Status::KeineZeile:
        meldungenZeigen(ergebnis.messages());
        return false;
    case UebernahmeErgebnis::Status::Fehler:
        Dialogs::message(this, UebernahmeErgebnis::fixedMessage(), DialogService::Icon::Critical);
        return false;
    }
    return false;
}

void FrmDTA::GesamtSumme()
{
    const ListenSumme summe = ::GesamtSumme(m_paymentModel->rows());
    m_sums[0]->setText(QString::number(summe.anzahl));
    m_sums[1]->setText(summe.text);
}

void FrmDTA::SepaErzeugen()
{
    if (m_anzahlFehler != 0) {
        Dialogs::message(this, MessageText(34) + QString::number(m_anzahlFehler), DialogService::Icon::Critical);
        return;
    }
    const QList<QWidget *> required {m_fields[0],          m_fields[1], m_fields[2], m_fields[3], m_fields[4],
                                     kontoinhaberEditor(), m_fields[6], m_fields[7], m_fields[8], m_fields[9]};
    if (PflichtfelderPruefen(required))
        return;
    const std::optional<SepaArt> art = sepaArtAusSatzart(m_fields[2]->value());
    if (!art)
        return;
    sepaDialogAufrufen(*art);
}

int FrmDTA::selectedPayment() const
{
    const QModelIndex current = m_paymentList->currentIndex();
    if (!current.isValid() || !m_paymentList->selectionModel()->isRowSelected(current.row(), {}))
        return -1;
    return current.row();
}

void FrmDTA::Hinzufuegen()
{
    FrmESatz::Werte werte;
    werte.Datum = Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
    FrmESatz::Aufruf(werte, m_paymentList, true, kForm, this);
}

void FrmDTA::Bearbeiten()
{
    const int row = selectedPayment();
    if (row < 0)
        return;
    const PaymentRow &p = m_paymentModel->row(row);
    FrmESatz::Werte werte;
    werte.Mandat = p.Mandat;
    werte.Name = p.Name;
    werte.Verwendung = p.Verwendungszweck;
    werte.IBAN = p.IBAN;
    werte.BICFI = p.BICFI;
    werte.Betrag = p.amountValue();
    werte.BLZ = p.BLZ;
    werte.Konto = p.Konto;
    werte.Datum = p.Ausstellungsdatum;
    werte.Bankname = p.Bankname;
    werte.Strasse = p.Strasse;
    werte.HausNr = p.Nr;
    werte.Land = p.Land.left(2);
    werte.PLZ = p.PLZ;
    werte.Ort = p.Ort;
    FrmESatz::Aufruf(werte, m_paymentList, false, kForm, this);
}

void FrmDTA::Loeschen()
{
    if (m_paymentModel->rowCount() == 0)
        return;
    if (!Dialogs::question(this, MessageText(39)))
        return;
    const int row = selectedPayment();
    if (row < 0)
        return;
    if (m_paymentModel->isRed(row) && m_anzahlFehler > 0)
        --m_anzahlFehler;
    m_paymentModel->removePayment(row);
    GesamtSumme();
}

void FrmDTA::AusstellungsdatumFuerAlle()
{
    PaymentList rows = m_paymentModel->rows();
    if (AusstellungsdatumUebertragen(rows, m_savePayers->isChecked(), this))
        m_paymentModel->updateRows(rows);
}

void FrmDTA::VerwendungszweckFuerAlle()
{
    PaymentList rows = m_paymentModel->rows();
    if (VerwendungszweckUebertragen(rows, this))
        m_paymentModel->updateRows(rows);
}

void FrmDTA::ZahlungslisteExportieren(bool csv)
{
    exportViewWithDialog(m_paymentList, csv ? ExportFormat::Excel : ExportFormat::Text, ExportRows::All);
}

void FrmDTA::QuelllisteExportieren(bool csv)
{
    exportViewWithDialog(m_sourceList, csv ? ExportFormat::Excel : ExportFormat::Text, ExportRows::Checked);
}

void FrmDTA::sepaDialogAufrufen(SepaArt art)
{
    bool ok = false;
    const double betrag = parseAmountText(m_sums[1]->text(), &ok);
    const qint32 anzahl = m_sums[0]->text().toInt();
    CaptionedField *clients = m_fields[5];
    const QString url = clients->currentListRow() >= 0 ? clients->listCell(clients->currentListRow(), 9) : QString();
    const int kind = art == SepaArt::Lastschrift ? 0 : 1;
    // The dialog reads the list while it is open; a copy keeps it steady.
    const PaymentList rows = m_paymentModel->rows();
    FrmSEPA::Aufruf(kontoinhaber(), m_fields[0]->text(), m_fields[1]->text(), m_fields[4]->text(), ok ? betrag : 0,
                    anzahl, 0, QString(), m_fields[7]->text(), QString(), QString(), QString(), rows, url, QString(),
                    kind, m_savePayers->isChecked(), this);
}

bool FrmDTA::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_paymentList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_N:
                Hinzufuegen();
                return true;
            case Qt::Key_B:
                Bearbeiten();
                return true;
            case Qt::Key_Delete:
                Loeschen();
                return true;
            case Qt::Key_O:
                AusstellungsdatumFuerAlle();
                return true;
            case Qt::Key_W:
                VerwendungszweckFuerAlle();
                return true;
            default:
                break;
            }
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void FrmDTA::closeEvent(QCloseEvent *event)
{
    Settings::save(QStringLiteral("LW"), m_folder.isEmpty() ? DataFolder::root() : m_folder);
    SpaltenSpeichern(this, m_sourceList);
    SpaltenSpeichern(this, m_paymentList);
    ChildWindow::closeEvent(event);
}
