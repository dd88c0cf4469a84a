/*
 * Builds the window for evaluations and reports: three list tabs made in one loop (cumulated SEPA
 * files, position details with a monthly chart, manual bookings) and a fourth tab for bank
 * returns. Each tab shares one row in m_filters, m_models, m_lists and m_menus, all indexed by the
 * tab number. Filter edits call listeLaden for their tab, and switching tabs calls it for the new
 * one. opened() fills the drop-downs and dates and then triggers the first load. The context menus
 * lead to edit, recreate, delete, report, export, import and re-collect. The returns tab hands the
 * first re-collection list to a shared target that is set through setWiedervorlageZiel.
 */
#include "reports/ui/frmuebersicht.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "messages/messages.h"
#include "reports/auswertung.h"
#include "reports/ui/listexportdialog.h"
#include "reports/ui/textrowsmodel.h"
#include "sepa/amounttext.h"
#include "sepa/rueckgabegruende.h"
#include "sepa/sepaarchive.h"
#include "sepa/separueckgaben.h"
#include "sepa/ui/frmrueckgabeneinlesen.h"
#include "sepa/ui/frmsepa.h"
#include "sepa/ui/frmsepaeinzelsatz.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/reportpreview.h"
#include "ui/style.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The form's key, used both as the window name and as the lookup key that UebersetzterText uses
// for menu captions.
const QString kForm = QStringLiteral("frmUebersicht");
// Property name under which each menu action keeps its German caption, so that languageChanged can
// translate again from the German text rather than from a caption that is already translated.
const char *const kGermanText = "zxGermanText";
// The date a date filter held when it was last valid (an empty text: no limit).
const char *const kLetztesDatum = "zxLetztesDatum";

// One function-local static shared by every instance of the window: setWiedervorlageZiel writes it
// and ErneutEinziehen reads it. Until it is set it stays empty, and ErneutEinziehen then returns
// false.
FrmUebersicht::WiedervorlageZiel &wiedervorlageZiel()
{
    static FrmUebersicht::WiedervorlageZiel ziel;
    return ziel;
}

// Chooses the text by isGerman() at the moment of the call, so a text built earlier keeps its
// language; both arguments are read as UTF-8.
QString tx(const char *de, const char *en)
{
    return isGerman() ? QString::fromUtf8(de) : QString::fromUtf8(en);
}

// Wraps ZeilenListe with striped rows and a default column width of 1400 twips, converted to
// pixels for the current screen.
QTreeView *makeList(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    QTreeView *list = ZeilenListe(name, model, parent);
    list->setAlternatingRowColors(true);
    list->header()->setDefaultSectionSize(Style::twipsToPixels(1400));
    return list;
}

} // namespace

// The loop builds tabs 0 to 2 from the parallel arrays headers, listNames and tabTexts. Slots 3
// and 4 of m_filters exist only for tab 1, and m_archiv exists only for tab 2. The connect steps
// inside the loop skip what is null, so each tab wires only the fields it owns.
FrmUebersicht::FrmUebersicht(QWidget *parent)
    : ChildWindow(kForm, QStringLiteral("Auswertungen und Berichte"), parent)
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab"));
    layout->addWidget(m_tabs, 1);

    const QStringList headers[3] = {
        {QStringLiteral("Index"), QStringLiteral("Nachrichten-ID"), QStringLiteral("Art"),
         QStringLiteral("Kontoinhaber"), QStringLiteral("IBAN"), QStringLiteral("Bank"), QStringLiteral("Datum"),
         QStringLiteral("Betrag"), QStringLiteral("Rückgaben")},
        {QStringLiteral("Index"), QStringLiteral("Nachrichten-ID"), QStringLiteral("Art"), QStringLiteral("Name"),
         QStringLiteral("IBAN"), QStringLiteral("Bank"), QStringLiteral("V.Zweck"), QStringLiteral("Datum"),
         QStringLiteral("Betrag"), QStringLiteral("Kontobezeichnung"), QStringLiteral("Rückgabe"),
         QStringLiteral("Vorabinformation")},
        {QStringLiteral("Mandat"), QStringLiteral("Datum"), QStringLiteral("Name"), QStringLiteral("Verwendungszweck"),
         QStringLiteral("IBAN"), QStringLiteral("Betrag"), QStringLiteral("Vorabinformation")}};
    const char *listNames[3] = {"lvSepa", "lvStatistik", "lvBuchung"};
    const char *tabTexts[3] = {"Kumulierte Buchungen", "Details (Positionsdaten)", "Manuelle Buchungen"};

    for (int tab = 0; tab < 3; ++tab) {
        auto *page = new QWidget(m_tabs);
        auto *grid = new QGridLayout(page);
        auto *filters = new QHBoxLayout;
        m_filters[tab][0] = new CaptionedField(QStringLiteral("txtKontoinhaber(%1)").arg(tab),
                                               QStringLiteral("Kontoinhaber"), CaptionedField::MultiColumn, page);
        Style::setHintToolTip(m_filters[tab][0], QStringLiteral("Wählen Sie den Kontoinhaber aus"));
        m_filters[tab][0]->setMinimumWidth(Style::twipsToPixels(3600));
        filters->addWidget(m_filters[tab][0]);
        for (int i : {1, 2}) {
            m_filters[tab][i] = new CaptionedField(
                QStringLiteral("txtDatum%1(%2)").arg(i == 1 ? "Von" : "Bis").arg(tab),
                i == 1 ? QStringLiteral("Datum von") : QStringLiteral("Datum bis"), CaptionedField::Date, page);
            m_filters[tab][i]->setMaxLength(10);
            m_filters[tab][i]->setMinimumWidth(Style::twipsToPixels(1700));
            Style::setHintToolTip(m_filters[tab][i], QStringLiteral("Wählen Sie das Ausführungsdatum der Bank aus"));
            filters->addWidget(m_filters[tab][i]);
        }
        if (tab == 1) {
            m_filters[1][3] = new CaptionedField(QStringLiteral("txtEmpfaenger"), QStringLiteral("Empfänger"),
                                                 CaptionedField::MultiColumn, page);
            m_filters[1][4] = new CaptionedField(QStringLiteral("txtFibukonto"), QStringLiteral("Fibu-Konto"),
                                                 CaptionedField::MultiColumn, page);
            Style::setHintToolTip(m_filters[1][4],
                                  QStringLiteral("Wählen Sie das Fibukonto aus, wodrauf die Buchung erfolgt"));
            m_filters[1][3]->setMinimumWidth(Style::twipsToPixels(2400));
            m_filters[1][4]->setMinimumWidth(Style::twipsToPixels(2400));
            filters->addWidget(m_filters[1][3]);
            filters->addWidget(m_filters[1][4]);
        }
        if (tab == 2) {
            m_archiv = new QCheckBox(QStringLiteral("Archiv anzeigen"), page);
            m_archiv->setObjectName(QStringLiteral("chkArchiv"));
            m_archiv->setChecked(true);
            filters->addWidget(m_archiv, 0, Qt::AlignBottom);
        }
        filters->addStretch();
        grid->addLayout(filters, 0, 0);
        // A changed filter shows its list at once; a date that does not exist is named and the
        // last valid one stays.
        for (int i : {1, 2})
            connect(m_filters[tab][i], &CaptionedField::editingFinished, this, [this, tab, i] {
                // datumPruefen returns true only for a valid date that differs from the last one,
                // so retyping the same date loads nothing. A tab that is not visible is skipped
                // here, because currentChanged loads it once it is shown.
                if (datumPruefen(m_filters[tab][i]) && m_tabs->currentIndex() == tab)
                    listeLaden(tab);
            });
        // The client, payee and account drop-downs reload on each selection; null slots (3 and 4
        // outside tab 1) are passed over.
        for (int i : {0, 3, 4}) {
            if (m_filters[tab][i])
                connect(m_filters[tab][i], &CaptionedField::valueChanged, this, [this, tab] {
                    if (m_tabs->currentIndex() == tab)
                        listeLaden(tab);
                });
        }
        // Only the pass for tab 2, which has just made the check box, finds it set; the earlier
        // passes have not created it yet.
        if (m_archiv)
            connect(m_archiv, &QCheckBox::toggled, this, [this] {
                if (m_tabs->currentIndex() == 2)
                    listeLaden(2);
            });

        m_models[tab] = new TextRowsModel(headers[tab], this);
        m_lists[tab] = makeList(QString::fromLatin1(listNames[tab]), m_models[tab], page);
        // Only the file list and the detail list get header sorting and the right-click hint; the
        // manual bookings list gets neither.
        if (tab < 2) {
            Style::setHintToolTip(m_lists[tab], QStringLiteral("Rechts Klicken für Funktionsauswahl"));
            m_lists[tab]->header()->setSectionsClickable(true);
            QTreeView *view = m_lists[tab];
            connect(view->header(), &QHeaderView::sectionClicked, this,
                    [view](int column) { SpalteSortieren(view, column); });
        }
        if (tab == 1) {
            // The months of the chosen period beside the list, following the same filters.
            m_chart = new QChartView(page);
            m_chart->setObjectName(QStringLiteral("chtStatistik"));
            m_chart->setRenderHint(QPainter::Antialiasing);
            m_chart->setMinimumWidth(380);
            auto *split = new QSplitter(Qt::Horizontal, page);
            split->addWidget(m_lists[tab]);
            split->addWidget(m_chart);
            split->setStretchFactor(0, 3);
            split->setStretchFactor(1, 2);
            grid->addWidget(split, 1, 0);
            // Gives the view the "no data" chart at once, so it shows a titled empty chart until
            // the first load fills it.
            chartFuellen({});
        } else {
            grid->addWidget(m_lists[tab], 1, 0);
        }
        grid->setRowStretch(1, 1);
        m_tabs->addTab(page, QString::fromUtf8(tabTexts[tab]));

        m_menus[tab] = new QMenu(this);
        QMenu *menu = m_menus[tab];
        // Each action keeps its name and German text beside its translated caption;
        // languageChanged depends on both.
        const auto add = [menu](const char *name, const char *text) {
            QAction *action
                = menu->addAction(UebersetzterText(kForm, QString::fromLatin1(name), QString::fromUtf8(text)));
            action->setObjectName(QString::fromLatin1(name));
            action->setProperty(kGermanText, QString::fromUtf8(text));
            return action;
        };
        // Editing and recreating apply to a whole SEPA file, so only the file list offers them;
        // deleting is likewise limited to it further down.
        if (tab == 0) {
            connect(add("mnuBearbeiten", "Bearbeiten"), &QAction::triggered, this, &FrmUebersicht::Bearbeiten);
            connect(add("mnuErneut", "Erneut erstellen"), &QAction::triggered, this, [this] { ErneutErstellen(); });
        }
        connect(add("mnuVorschau", "Vorschau"), &QAction::triggered, this, [this, tab] { Bericht(tab, true); });
        connect(add("mnuDrucken", "Drucken"), &QAction::triggered, this, [this, tab] { Bericht(tab, false); });
        connect(add("mnuExportExcel", "Export (Excel)"), &QAction::triggered, this,
                [this, tab] { Exportieren(tab, true); });
        connect(add("mnuExportText", "Export (Text)"), &QAction::triggered, this,
                [this, tab] { Exportieren(tab, false); });
        if (tab == 0)
            connect(add("mnuLoeschen", "Löschen"), &QAction::triggered, this, [this] { Loeschen(); });
        connect(add("mnuAktualisieren", "Aktualisieren"), &QAction::triggered, this, [this, tab] { listeLaden(tab); });
        // The menu opens at the clicked point, mapped from the viewport to screen coordinates.
        connect(m_lists[tab], &QTreeView::customContextMenuRequested, this,
                [this, tab](const QPoint &at) { m_menus[tab]->popup(m_lists[tab]->viewport()->mapToGlobal(at)); });
    }

    // Added after the loop, so the returns page becomes the fourth tab behind the three list tabs.
    m_tabs->addTab(rueckgabenSeite(), QStringLiteral("Rückgaben"));

    m_summe = new QLabel(this);
    m_summe->setObjectName(QStringLiteral("lstSumme"));
    m_summe->setFrameShape(QFrame::Box);
    layout->addWidget(m_summe);
    // Connected last because QTabWidget reports a current change when its first tab is added;
    // connecting earlier would load lists while the filters are still being built.
    connect(m_tabs, &QTabWidget::currentChanged, this, &FrmUebersicht::listeLaden);
}

// Re-translates every menu caption from the stored German text and then reloads the visible tab.
void FrmUebersicht::languageChanged()
{
    for (QMenu *menu : m_menus) {
        for (QAction *action : menu->actions())
            action->setText(UebersetzterText(kForm, action->objectName(), action->property(kGermanText).toString()));
    }
    // The total line and the chart speak the language of their last load.
    listeLaden(m_tabs->currentIndex());
}

// The window asks for at least 15000 by 7800 twips, even when its content would fit in less.
QSize FrmUebersicht::sizeHint() const
{
    return ChildWindow::sizeHint().expandedTo(QSize(Style::twipsToPixels(15000), Style::twipsToPixels(7800)));
}

// The returns tab has only a period filter, slots 1 and 2; it has no client drop-down, so slot 0
// of this row stays unset.
QWidget *FrmUebersicht::rueckgabenSeite()
{
    const int tab = TabRueckgaben;
    auto *page = new QWidget(m_tabs);
    auto *grid = new QGridLayout(page);
    auto *filters = new QHBoxLayout;
    for (int i : {1, 2}) {
        m_filters[tab][i] = new CaptionedField(QStringLiteral("txtRueckgabe%1").arg(i == 1 ? "Von" : "Bis"),
                                               i == 1 ? QStringLiteral("Rückgabe von") : QStringLiteral("Rückgabe bis"),
                                               CaptionedField::Date, page);
        m_filters[tab][i]->setMaxLength(10);
        m_filters[tab][i]->setMinimumWidth(Style::twipsToPixels(1700));
        Style::setHintToolTip(m_filters[tab][i],
                              QStringLiteral("Der Zeitraum, in dem die Bank die Lastschriften "
                                             "zurückgegeben hat"));
        filters->addWidget(m_filters[tab][i]);
        // A changed period shows its returns at once.
        connect(m_filters[tab][i], &CaptionedField::editingFinished, this, [this, tab, i] {
            if (datumPruefen(m_filters[tab][i]))
                listeLaden(TabRueckgaben);
        });
    }
    m_gebuehren = new QCheckBox(QStringLiteral("Rücklastgebühren hinzurechnen"), page);
    m_gebuehren->setObjectName(QStringLiteral("chkGebuehren"));
    Style::setHintToolTip(m_gebuehren,
                          QStringLiteral("Die von der Bank gemeldeten Gebühren werden beim erneuten "
                                         "Einzug auf den Betrag aufgeschlagen"));
    filters->addWidget(m_gebuehren, 0, Qt::AlignBottom);
    filters->addStretch();
    m_einlesen = new QPushButton(QStringLiteral("Rückgaben &einlesen"), page);
    m_einlesen->setObjectName(QStringLiteral("cmdEinlesen"));
    Style::setHintToolTip(m_einlesen,
                          QStringLiteral("camt.054, camt.053, pain.002 oder ZIP-Dateien der Bank "
                                         "einlesen"));
    m_erneut = new QPushButton(QStringLiteral("Erneut ein&ziehen"), page);
    m_erneut->setObjectName(QStringLiteral("cmdErneutEinziehen"));
    Style::setHintToolTip(m_erneut,
                          QStringLiteral("Die markierten Rückgaben (ohne Markierung alle), deren Grund es "
                                         "erlaubt, kommen als neue Zahlungsliste in den Arbeitsbereich"));
    filters->addWidget(m_einlesen, 0, Qt::AlignBottom);
    filters->addWidget(m_erneut, 0, Qt::AlignBottom);
    grid->addLayout(filters, 0, 0);

    // Eleven columns, filled in this same order by listeLaden from each SepaRueckgabe.
    m_models[tab] = new TextRowsModel({QStringLiteral("Index"), QStringLiteral("Pos"), QStringLiteral("Mandat"),
                                       QStringLiteral("Name"), QStringLiteral("IBAN"), QStringLiteral("Betrag"),
                                       QStringLiteral("Gebühren"), QStringLiteral("Grund"), QStringLiteral("Datum"),
                                       QStringLiteral("Neu eingezogen"), QStringLiteral("Datei der Bank")},
                                      this);
    m_lists[tab] = makeList(QStringLiteral("lvRueckgaben"), m_models[tab], page);
    // "Erneut einziehen" takes several returns at once.
    m_lists[tab]->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lists[tab]->header()->setSectionsClickable(true);
    Style::setHintToolTip(m_lists[tab], QStringLiteral("Rechts Klicken für Funktionsauswahl"));
    QTreeView *view = m_lists[tab];
    connect(view->header(), &QHeaderView::sectionClicked, this, [view](int column) { SpalteSortieren(view, column); });
    grid->addWidget(view, 1, 0);
    grid->setRowStretch(1, 1);

    m_menus[tab] = new QMenu(this);
    QMenu *menu = m_menus[tab];
    const auto add = [menu](const char *name, const char *text) {
        QAction *action = menu->addAction(UebersetzterText(kForm, QString::fromLatin1(name), QString::fromUtf8(text)));
        action->setObjectName(QString::fromLatin1(name));
        action->setProperty(kGermanText, QString::fromUtf8(text));
        return action;
    };
    connect(add("mnuRueckgabenEinlesen", "Rückgaben einlesen"), &QAction::triggered, this,
            [this] { RueckgabenEinlesen(); });
    connect(add("mnuErneutEinziehen", "Erneut einziehen"), &QAction::triggered, this, [this] { ErneutEinziehen(); });
    connect(add("mnuRueckgabenExcel", "Export (Excel)"), &QAction::triggered, this,
            [this] { Exportieren(TabRueckgaben, true); });
    connect(add("mnuRueckgabenText", "Export (Text)"), &QAction::triggered, this,
            [this] { Exportieren(TabRueckgaben, false); });
    connect(add("mnuRueckgabenAktualisieren", "Aktualisieren"), &QAction::triggered, this,
            [this] { listeLaden(TabRueckgaben); });
    connect(view, &QTreeView::customContextMenuRequested, this,
            [this, view](const QPoint &at) { m_menus[TabRueckgaben]->popup(view->viewport()->mapToGlobal(at)); });
    connect(m_einlesen, &QPushButton::clicked, this, [this] { RueckgabenEinlesen(); });
    connect(m_erneut, &QPushButton::clicked, this, [this] { ErneutEinziehen(); });
    return page;
}

// Indexes without a range check; slots that a tab does not use may be null.
CaptionedField *FrmUebersicht::filter(int tab, int index) const
{
    return m_filters[tab][index];
}

void FrmUebersicht::setWiedervorlageZiel(WiedervorlageZiel ziel)
{
    wiedervorlageZiel() = std::move(ziel);
}

// Returns what the import function reports as stored. It then reloads the visible tab, because
// imported returns change what the file and detail lists show.
int FrmUebersicht::RueckgabenEinlesen()
{
    const int stored = ::RueckgabenEinlesen(this);
    // The marks of the other lists follow as well.
    listeLaden(m_tabs->currentIndex());
    return stored;
}

// Collects the keys of the selected rows, or every row when none is selected. sepaErneutEinziehen
// turns them into one new payment list per account and reports which returns it skips. Only the
// first list goes to the shared target, and the result is that target's answer.
bool FrmUebersicht::ErneutEinziehen()
{
    TextRowsModel *model = m_models[TabRueckgaben];
    QList<qint64> ids;
    const QModelIndexList selected = m_lists[TabRueckgaben]->selectionModel()->selectedRows();
    for (const QModelIndex &index : selected)
        ids << model->key(index.row());
    // Example: with nothing selected and five rows listed, all five keys are passed on; with two
    // rows selected, only those two.
    if (ids.isEmpty()) {
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->key(row);
    }
    if (ids.isEmpty()) {
        Dialogs::message(this,
                         tx("Im gewählten Zeitraum gibt es keine Rückgaben.",
                            "There are no returns in the "
                            "chosen period."),
                         DialogService::Icon::Information);
        return false;
    }
    QStringList ausgelassen;
    QList<SepaWiedervorlage> lists;
    try {
        lists = sepaErneutEinziehen(MainDatabase(), ids, m_gebuehren->isChecked(), &ausgelassen);
    } catch (const DbError &error) {
        Dialogs::message(this, tx("Fehler ist aufgetreten: \n", "An error occurred: \n") + error.description(),
                         DialogService::Icon::Critical, tx("FEHLER", "ERROR"));
        return false;
    }
    // Skipped returns are named, but the remaining ones still go on to the workspace.
    if (!ausgelassen.isEmpty()) {
        Dialogs::message(this,
                         tx("Nicht erneut eingezogen werden:", "These are not collected again:") + QStringLiteral("\n")
                             + ausgelassen.join(QLatin1Char('\n')),
                         DialogService::Icon::Information);
    }
    // No list at all (every return skipped, for instance) means nothing goes to the workspace.
    if (lists.isEmpty())
        return false;
    if (lists.size() > 1) {
        // The workspace holds one client account; the others stay open for the next run.
        Dialogs::message(
            this,
            tx("Die Rückgaben gehören zu %1 Konten. In den Arbeitsbereich kommt die Liste für %2 (%3); die übrigen "
               "ziehen Sie danach mit „Erneut einziehen“ ein.",
               "The returns belong to %1 accounts. The list for %2 (%3) goes to the workspace; collect the others "
               "afterwards with \"Collect again\".")
                .arg(lists.size())
                .arg(lists.first().Kontoinhaber, lists.first().IBAN),
            DialogService::Icon::Information);
    }
    const WiedervorlageZiel &ziel = wiedervorlageZiel();
    // False when no target has been set.
    return ziel && ziel(lists.first());
}

// Keeps the last accepted value in the field's kLetztesDatum property: a QDate for a date, an
// empty QString for a cleared field. It returns true when that value changed or was never stored.
// Example: the stored date is 01.03., and the user types 01.03. again, so the result is false and
// nothing reloads.
bool FrmUebersicht::datumPruefen(CaptionedField *field)
{
    const QString text = field->text();
    const QVariant last = field->property(kLetztesDatum);
    if (text.isEmpty() || field->date().isValid()) {
        field->setProperty(kLetztesDatum, text.isEmpty() ? QVariant(QString()) : QVariant(field->date()));
        // Only a change loads the list again.
        return !last.isValid() || last != field->property(kLetztesDatum);
    }
    // An unreadable date is rejected with a warning that names the text and the field's caption.
    Dialogs::message(this, MessageText(220).arg(text, field->caption()), DialogService::Icon::Warning);
    // The field returns to the last accepted date, or to empty when the last value was empty or
    // never stored; in either case the caller does not reload.
    if (last.typeId() == QMetaType::QDate)
        field->setDate(last.toDate());
    else
        field->setText(QString());
    return false;
}

// Returns an empty text, meaning no client limit, when row 0 or no row is chosen.
QString FrmUebersicht::kontoinhaber(int tab) const
{
    // The first line is "(alle)".
    CaptionedField *field = m_filters[tab][0];
    return field->currentListRow() > 0 ? field->text() : QString();
}

// Restores the window and column widths first and then fills the drop-downs. Next it sets every
// period to today minus 30 through today plus 30 days and seeds kLetztesDatum with those dates, so
// the first edit is compared against them. Tab 0 is loaded last.
void FrmUebersicht::opened()
{
    FensterEinrichten(this);
    for (QTreeView *list : m_lists)
        SpaltenLaden(this, list);
    FensterEinpassen(this);
    try {
        Database &db = MainDatabase();
        // Each drop-down starts with "(alle)", so that a filter can be cleared again.
        const auto mitAlle = [](DropDownListData list) {
            QStringList alle(qMax(1, int(list.columns.size())));
            alle[qMax(0, list.shownColumn - 1)] = tx("(alle)", "(all)");
            list.rows.prepend(alle);
            return list;
        };
        // The client list is read once and shared by the three list tabs.
        const DropDownListData clients = mitAlle(MandantenListe(db));
        for (int tab = 0; tab < 3; ++tab) {
            m_filters[tab][0]->fillList(clients);
            // The first client, as before; "(alle)" when there is none.
            m_filters[tab][0]->selectListRow(m_filters[tab][0]->listRowCount() > 1 ? 1 : 0);
        }
        // Payee and account start on "(alle)", so the detail list is not narrowed until the user
        // picks one.
        m_filters[1][3]->fillList(mitAlle(AdressbuchListe(db)));
        m_filters[1][3]->selectListRow(0);
        m_filters[1][4]->fillList(mitAlle(FibukontenListe(db)));
        m_filters[1][4]->selectListRow(0);
    } catch (const DbError &) {
        // without the tables the filters stay empty
    }
    const QDate today = Clock::today();
    // Four passes, because every tab, the returns tab included, has date fields in slots 1 and 2.
    for (int tab = 0; tab < 4; ++tab) {
        m_filters[tab][1]->setDate(today.addDays(-30));
        m_filters[tab][2]->setDate(today.addDays(30));
        for (int i : {1, 2})
            m_filters[tab][i]->setProperty(kLetztesDatum, m_filters[tab][i]->date());
    }
    // Switching tabs loads through currentChanged, so tab 0 is loaded directly only when it is
    // already current.
    if (m_tabs->currentIndex() == 0)
        listeLaden(0);
    else
        m_tabs->setCurrentIndex(0);
}

// Writes the total under the tabs; the label language follows LanguageCode at the time of the
// call.
void FrmUebersicht::summeSetzen(qint64 cents)
{
    const bool german = AppState::instance().LanguageCode == QLatin1String("DE");
    m_summe->setText((german ? QStringLiteral("Summe: ") : QStringLiteral("Sum: ")) + formatAmountCents(cents));
}

// Does nothing while no database is open or for a tab number out of range. Otherwise it loads the
// rows for the filters of that tab, sets the total and fits the column widths.
void FrmUebersicht::listeLaden(int tab)
{
    if (!AppState::instance().DatabaseOpen || tab < 0 || tab > TabRueckgaben)
        return;
    CaptionedField *const *f = m_filters[tab];
    try {
        Database &db = MainDatabase();
        if (tab == 0) {
            const AuswertungsListe list = SepaDateienListe(db, kontoinhaber(0), f[1]->date(), f[2]->date());
            m_models[0]->setRows(list.rows, list.keys, list.markiert);
            summeSetzen(list.summeCent);
        } else if (tab == 1) {
            // The detail list loads only when PflichtfelderPruefen does not return true for the
            // client and both dates.
            if (PflichtfelderPruefen({f[0], f[1], f[2]}))
                return;
            // Row 0 of payee or account is "(alle)", which is passed as an empty text, meaning no
            // limit.
            const QString mandat = f[3]->currentListRow() > 0 ? f[3]->value() : QString();
            const QString konto = f[4]->currentListRow() > 0 ? f[4]->value() : QString();
            const StatistikListe list
                = SepaStatistikListe(db, kontoinhaber(1), f[1]->date(), f[2]->date(), konto, mandat);
            // The cell callback takes its own copy of the rows, so the model can still read cells
            // after the list object goes out of scope.
            m_models[1]->setRows(
                int(list.rows.size()), [rows = list.rows](int row, int column) { return rows.text(row, column); },
                list.keys, list.markiert);
            chartFuellen(list.monate);
            summeSetzen(list.summeCent);
        } else if (tab == TabRueckgaben) {
            QList<QStringList> rows;
            QList<qint32> keys;
            qint64 summe = 0;
            // The total adds only the returned amounts; the fees are shown in their own column but
            // not summed.
            for (const SepaRueckgabe &r : sepaRueckgabenListe(db, f[1]->date(), f[2]->date())) {
                const qint64 betrag = r.betragCent;
                rows << QStringList {QString::number(r.sepaIndex),
                                     QString::number(r.pos),
                                     r.mandat,
                                     r.name,
                                     r.iban,
                                     formatAmountCents(betrag),
                                     r.gebuehrenCent ? formatAmountCents(*r.gebuehrenCent) : QString(),
                                     rueckgabeGrundText(r.grund),
                                     r.datum.toString(QStringLiteral("dd.MM.yyyy")),
                                     r.neuSepaIndex ? QString::number(r.neuSepaIndex) : QString(),
                                     r.quelle};
                // The return's id is the row key that ErneutEinziehen later reads back from the
                // model.
                keys << qint32(r.id);
                summe += betrag;
            }
            m_models[TabRueckgaben]->setRows(rows, keys);
            // The reason texts are long; the columns follow what they hold.
            m_lists[TabRueckgaben]->header()->resizeSections(QHeaderView::ResizeToContents);
            summeSetzen(summe);
        } else {
            const AuswertungsListe list
                = BuchungenListe(db, kontoinhaber(2), f[1]->date(), f[2]->date(), m_archiv->isChecked());
            m_models[2]->setRows(list.rows, list.keys);
            summeSetzen(list.summeCent);
        }
        // Runs for every tab after its load; on the returns tab it follows the resize to contents
        // above.
        SpaltenBreiteAnpassen(m_lists[tab]);
    } catch (const DbError &error) {
        Dialogs::message(this, tx("Fehler ist aufgetreten: \n", "An error occurred: \n") + error.description(),
                         DialogService::Icon::Critical, tx("FEHLER", "ERROR"));
    }
}

// Builds a new chart on each call and swaps it into the view, then deletes the one it replaces.
// The sums arrive in cents and are drawn in euros: 123456 cents become a bar of 1234.56.
void FrmUebersicht::chartFuellen(const QList<Monatssumme> &monate)
{
    const bool german = AppState::instance().LanguageCode == QLatin1String("DE");
    auto *chart = new QChart;
    chart->setTitle(german ? QStringLiteral("Summen je Monat") : QStringLiteral("Totals per month"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The bars and the axis in euros; the sums themselves are cents.
    qint64 highestCent = 0;
    for (const Monatssumme &m : monate)
        highestCent = qMax(highestCent, qMax(m.lastschriftenCent, m.ueberweisungenCent));
    const double highest = double(highestCent) / 100.0;
    // A period with no months, or with every sum at zero, gets a titled empty chart with no
    // legend.
    if (monate.isEmpty() || highest <= 0) {
        // No bars and no axes: an empty period says so instead of showing a scale of nothing.
        chart->setTitle(german ? QStringLiteral("Summen je Monat: keine Daten")
                               : QStringLiteral("Totals per month: no data"));
        chart->legend()->hide();
    } else {
        auto *debits = new QBarSet(german ? QStringLiteral("Lastschriften") : QStringLiteral("Direct debits"));
        auto *transfers = new QBarSet(german ? QStringLiteral("Überweisungen") : QStringLiteral("Transfers"));
        QStringList months;
        for (const Monatssumme &m : monate) {
            *debits << double(m.lastschriftenCent) / 100.0;
            *transfers << double(m.ueberweisungenCent) / 100.0;
            months << m.monat.toString(QStringLiteral("MM.yyyy"));
        }
        auto *series = new QBarSeries;
        series->append(debits);
        series->append(transfers);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(months);
        x->setLabelsFont(Style::schemeFont(8));
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        // Round steps, each labelled as an amount in the program's number format.
        const MonatsAchse achse = monatsAchse(highest);
        auto *y = new QCategoryAxis;
        y->setRange(0, double(achse.hoechstwert));
        y->setStartValue(0);
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (qint64 wert = 0; wert <= achse.hoechstwert; wert += achse.schritt)
            y->append(QLocale().toString(wert) + QStringLiteral(" €"), double(wert));
        y->setLabelsFont(Style::schemeFont(8));
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
    }
    // The old chart is deleted only after the view has taken the new one, so the view never holds
    // a deleted chart.
    QChart *old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

// The key of the current row in the file list, or 0 when there is no current row; callers treat
// any value of 0 or less as no selection.
qint32 FrmUebersicht::selectedIndex() const
{
    const QModelIndex current = m_lists[0]->currentIndex();
    return current.isValid() ? m_models[0]->key(current.row()) : 0;
}

// Opens the single-record dialog for the chosen file and then reloads the file list, so edits show
// in it.
void FrmUebersicht::Bearbeiten()
{
    const qint32 index = selectedIndex();
    if (index <= 0)
        return;
    FrmSEPAEinzelsatz::Aufruf(index, this);
    listeLaden(0);
}

bool FrmUebersicht::ErneutErstellen()
{
    const qint32 index = selectedIndex();
    if (index <= 0 || !Dialogs::question(this, MessageText(56)))
        return false;
    try {
        Cursor head = MainDatabase().snapshot(QStringLiteral("SELECT * FROM SEPAKoepfe WHERE SEPAIndex = :idx"),
                                              {{QStringLiteral("idx"), index}});
        if (head.recordCount() == 0)
            return false;
        head.moveFirst();
        // The file is written from its rows as they are now, corrections included: the dialog
        // shows their sum and number, not those the file had when it was first written.
        SepaAufruf aufruf;
        aufruf.Kontoinhaber = head.text(QStringLiteral("Kontoinhaber"));
        aufruf.IBAN = head.text(QStringLiteral("IBAN"));
        aufruf.BICFI = head.text(QStringLiteral("BICFI"));
        aufruf.Bankname = head.text(QStringLiteral("Bankname"));
        // Rounding rather than truncating keeps amounts such as 0.29, whose product with 100 lies
        // just below 29 as a double, at 29 cents.
        aufruf.BetragCent = std::llround(head.value(QStringLiteral("Kontrollsumme")).toDouble() * 100.0);
        aufruf.Anzahl = head.value(QStringLiteral("AnzahlDatensaetze")).toInt();
        QSqlQuery rows
            = MainDatabase().exec(QStringLiteral("SELECT Betrag FROM SEPADetaildaten WHERE SEPAIndex = :idx"),
                                  {{QStringLiteral("idx"), index}});
        qint32 anzahl = 0;
        qint64 cents = 0;
        while (rows.next()) {
            ++anzahl;
            cents += std::llround(rows.value(0).toDouble() * 100.0);
        }
        if (anzahl > 0) {
            aufruf.Anzahl = anzahl;
            aufruf.BetragCent = cents;
        }
        aufruf.SEPAIndex = index;
        aufruf.ReferenzID = head.text(QStringLiteral("ReferenzID"));
        aufruf.SEPAID = head.text(QStringLiteral("SEPAID"));
        aufruf.LastCode = head.text(QStringLiteral("LastCode"));
        aufruf.LastType = head.text(QStringLiteral("LastType"));
        // An unknown type code leaves Art at the default of SepaAufruf.
        if (const SepaArtInfo *art = sepaArtVonCode(head.text(QStringLiteral("Art"))))
            aufruf.Art = art->art;
        FrmSEPA::Aufruf(aufruf, this);
    } catch (const DbError &error) {
        Dialogs::message(this, tx("Fehler ist aufgetreten: \n", "An error occurred: \n") + error.description(),
                         DialogService::Icon::Critical, tx("FEHLER", "ERROR"));
        return false;
    }
    return AppState::instance().SepaDateiErstellt;
}

// Returns true only when the user agreed and the archive entry was removed; the file list is
// reloaded in every case.
bool FrmUebersicht::Loeschen()
{
    const qint32 index = selectedIndex();
    if (index <= 0 || !AppState::instance().DatabaseOpen)
        return false;
    bool deleted = false;
    try {
        Database &db = MainDatabase();
        if (Dialogs::question(this, MessageText(57), true))
            deleted = sepaArchivLoeschen(db, index);
        // Whatever the answer: the next file gets the number after the highest one left.
        sepaNummernkreisZuruecksetzen(db);
    } catch (const DbError &error) {
        Dialogs::message(this, tx("Fehler ist aufgetreten: \n", "An error occurred: \n") + error.description(),
                         DialogService::Icon::Critical, tx("FEHLER", "ERROR"));
    }
    listeLaden(0);
    return deleted;
}

// An empty list exports nothing; otherwise all rows of the view are exported, not just the
// selected ones.
void FrmUebersicht::Exportieren(int tab, bool excel)
{
    if (m_models[tab]->rowCount() == 0)
        return;
    exportViewWithDialog(m_lists[tab], excel ? ExportFormat::Excel : ExportFormat::Text, ExportRows::All);
}

// Assembles the report request from the filters of one tab. The file report needs only the chosen
// file's index. The other reports take the client's IBAN from cell 3 of its drop-down row, the
// client's name and both dates as dd.MM.yyyy, and are left blank when "(alle)" is chosen.
BerichtAuftrag FrmUebersicht::berichtAuftrag(int tab, bool vorschau) const
{
    CaptionedField *const *f = m_filters[tab];
    BerichtAuftrag a;
    a.Vorschau = vorschau;
    if (tab == 0) {
        a.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        a.SepaIndex = selectedIndex();
        return a;
    }
    const int client = f[0]->currentListRow();
    a.IBAN = client > 0 ? f[0]->listCell(client, 3) : QString();
    a.Kontoinhaber = client > 0 ? f[0]->text() : QString();
    a.DatumVon = f[1]->date().toString(QStringLiteral("dd.MM.yyyy"));
    a.DatumBis = f[2]->date().toString(QStringLiteral("dd.MM.yyyy"));
    if (tab == 1) {
        // The reports take the database layer's own wildcard for every payee and account.
        a.Bericht = QStringLiteral("rptStatistik");
        a.Name = f[3]->currentListRow() > 0 ? f[3]->value() : QStringLiteral("*");
        a.Fibukonto = f[4]->currentListRow() > 0 ? f[4]->value() : QStringLiteral("*");
    } else {
        a.Bericht = QStringLiteral("rptBuchungManuell");
        a.Archiv = m_archiv->isChecked();
    }
    return a;
}

// Refuses an empty list or a tab without a report, the returns tab included. The file report needs
// a chosen file, and the other two need a client other than "(alle)". It returns whatever
// BerichtDrucken gives, or nullptr when it refuses.
ReportPreview *FrmUebersicht::Bericht(int tab, bool vorschau)
{
    if (tab < 0 || tab > 2 || m_models[tab]->rowCount() == 0)
        return nullptr;
    if (tab == 0 && selectedIndex() <= 0)
        return nullptr;
    // The reports of the other tabs are made for one client.
    if (tab > 0 && m_filters[tab][0]->currentListRow() <= 0) {
        Dialogs::message(this, MessageText(221), DialogService::Icon::Information);
        m_filters[tab][0]->setFocus();
        return nullptr;
    }
    return BerichtDrucken(berichtAuftrag(tab, vorschau), this);
}
