#pragma once

#include "ui/childwindow.h"

#include <functional>

class CaptionedField;
struct BerichtAuftrag;
class QChartView;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;
class ReportPreview;
class TextRowsModel;
struct Monatssumme;
struct SepaWiedervorlage;

// "Auswertungen und Berichte": what the archive holds, in four tabs: the written files, their
// single transactions (with a bar chart of the months), the manual bookings and the debits
// the banks returned. From the files tab an archived file is edited, written again or
// deleted; returned files and transactions are marked with their reason. The returns tab
// reads the banks' files and hands the returns that may be collected again to the workspace.
class FrmUebersicht : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmUebersicht(QWidget *parent = nullptr);
    void opened() override;
    void languageChanged() override;
    // Room for the files list's columns; a smaller client area makes it smaller.
    QSize sizeHint() const override;

    enum { TabRueckgaben = 3 };

    // Loading the list of a tab (0 files, 1 transactions, 2 bookings, 3 returns).
    void listeLaden(int tab);

    // The commands of the files list, on its selected line.
    void Bearbeiten();
    bool ErneutErstellen();
    bool Loeschen();
    void Exportieren(int tab, bool excel);
    // "Vorschau" (true) and "Drucken" of a tab's report with the tab's filters: the
    // accompanying sheet of the selected file, the statistics, the manual bookings. Returns
    // the preview window when one opened.
    ReportPreview *Bericht(int tab, bool vorschau);
    BerichtAuftrag berichtAuftrag(int tab, bool vorschau) const;

    // "Rückgaben einlesen": the banks' files are read and the lists loaded again.
    int RueckgabenEinlesen();
    // "Erneut einziehen": the selected returns (all without a selection) whose reason allows it
    // become a new payment list, handed to the receiver set by setWiedervorlageZiel; the others
    // are named. True when a list was handed over.
    bool ErneutEinziehen();
    // Who takes a list to collect again (the workspace); set by the main window, since the
    // workspace lies above this window. The receiver returns whether it took the list.
    using WiedervorlageZiel = std::function<bool(const SepaWiedervorlage &)>;
    static void setWiedervorlageZiel(WiedervorlageZiel ziel);

    QTabWidget *tabs() const { return m_tabs; }
    // Filters per tab: client, from, to; on the second tab also payee (3) and account (4); the
    // returns tab has only from (1) and to (2).
    CaptionedField *filter(int tab, int index) const;
    QCheckBox *archivBox() const { return m_archiv; }
    QCheckBox *gebuehrenBox() const { return m_gebuehren; }
    QPushButton *einlesenButton() const { return m_einlesen; }
    QPushButton *erneutButton() const { return m_erneut; }
    QTreeView *list(int tab) const { return m_lists[tab]; }
    TextRowsModel *model(int tab) const { return m_models[tab]; }
    QLabel *summe() const { return m_summe; }
    QChartView *chart() const { return m_chart; }
    QMenu *menu(int tab) const { return m_menus[tab]; }
    // The SEPAIndex of the selected line of the files list; 0 without one.
    qint32 selectedIndex() const;

private:
    void summeSetzen(qint64 cents);
    // False for a date that does not exist: it is named and the last valid one restored.
    bool datumPruefen(CaptionedField *field);
    // The chosen client of a tab's filter; empty for "(alle)".
    QString kontoinhaber(int tab) const;
    void chartFuellen(const QList<Monatssumme> &monate);
    QWidget *rueckgabenSeite();

    QTabWidget *m_tabs = nullptr;
    CaptionedField *m_filters[4][5] = {};
    QCheckBox *m_archiv = nullptr;
    QCheckBox *m_gebuehren = nullptr;
    QPushButton *m_einlesen = nullptr;
    QPushButton *m_erneut = nullptr;
    QTreeView *m_lists[4] = {};
    TextRowsModel *m_models[4] = {};
    QMenu *m_menus[4] = {};
    QLabel *m_summe = nullptr;
    QChartView *m_chart = nullptr;
};
