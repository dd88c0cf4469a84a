#pragma once

#include "ui/childwindow.h"

class CaptionedField;
struct BerichtAuftrag;
class QChartView;
class QCheckBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeView;
class ReportPreview;
class TextRowsModel;
struct Monatssumme;

// "Auswertungen und Berichte": what the archive holds, in three tabs: the written files, their
// single transactions (with a bar chart of the months) and the manual bookings. From the
// files tab an archived file is edited, written again or deleted.
class FrmUebersicht : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmUebersicht(QWidget *parent = nullptr);
    void opened() override;
    void languageChanged() override;
    // Room for the files list's columns; a smaller client area makes it smaller.
    QSize sizeHint() const override;

    // Loading the list of a tab (0 files, 1 transactions, 2 bookings).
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

    QTabWidget *tabs() const { return m_tabs; }
    // Filters per tab: client, from, to; on the second tab also payee (3) and account (4).
    CaptionedField *filter(int tab, int index) const;
    QCheckBox *archivBox() const { return m_archiv; }
    QTreeView *list(int tab) const { return m_lists[tab]; }
    TextRowsModel *model(int tab) const { return m_models[tab]; }
    QLabel *summe() const { return m_summe; }
    QChartView *chart() const { return m_chart; }
    QMenu *menu(int tab) const { return m_menus[tab]; }
    // The SEPAIndex of the selected line of the files list; 0 without one.
    qint32 selectedIndex() const;

private:
    void summeSetzen(double summe);
    void chartFuellen(const QList<Monatssumme> &monate);

    QTabWidget *m_tabs = nullptr;
    CaptionedField *m_filters[3][5] = {};
    QCheckBox *m_archiv = nullptr;
    QTreeView *m_lists[3] = {};
    TextRowsModel *m_models[3] = {};
    QMenu *m_menus[3] = {};
    QLabel *m_summe = nullptr;
    QChartView *m_chart = nullptr;
};
