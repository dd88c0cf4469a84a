// The two lists of the conversion workspace: their pop-up menus and keys, the row commands
// of the payment list, the sums and the list exports.
#include "import/ui/frmdta.h"

#include "base/clock.h"
#include "import/ui/frmdtaparts.h"
#include "import/ui/sourcelistmodel.h"
#include "masterdata/ui/frmausstellungsdatum.h"
#include "masterdata/ui/frmesatz.h"
#include "masterdata/ui/frmverwendungszweck.h"
#include "messages/messages.h"
#include "reports/ui/listexportdialog.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/paymentlistmodel.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QTreeView>

using namespace FrmDTAParts;

namespace {
const char *const kGermanText = "zxGermanText";
const char *const kShortcutText = "zxShortcutText";
} // namespace

QTreeView *FrmDTAParts::makeList(const QString &name, QAbstractItemModel *model, QWidget *parent)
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
        // Key names in the language of Qt's texts ("Strg+N", "Entf" in German).
        if (!shortcut.isEmpty())
            text += QLatin1Char('\t')
                + QKeySequence(shortcut, QKeySequence::PortableText).toString(QKeySequence::NativeText);
        action->setText(text);
    }
}
void FrmDTA::languageChanged()
{
    // The language tables name the box by its unchecked text; a checked box says "Alle abwählen".
    alleAuswaehlenText();
    menuTexteSetzen(m_paymentMenu);
    menuTexteSetzen(m_sourceMenu);
}

void FrmDTA::alleAuswaehlenText()
{
    const bool checked = m_selectAll->isChecked();
    m_selectAll->setText(checked
                             ? UebersetzterText(kForm, QStringLiteral("chkAlleAb"), QStringLiteral("Alle abwählen"))
                             : UebersetzterText(kForm, QStringLiteral("chkAlle"), QStringLiteral("Alle auswählen")));
}

void FrmDTA::alleAuswaehlen(bool checked)
{
    m_sourceModel->setAllChecked(checked);
    alleAuswaehlenText();
}

void FrmDTA::GesamtSumme()
{
    const ListenSumme summe = ::GesamtSumme(m_paymentModel->rows());
    m_sums[0]->setText(QString::number(summe.anzahl));
    // In the currency format, as after the transfer: the total keeps its "€".
    m_sums[1]->setText(formatAmountText(summe.summe));
    // The header tells what the file will hold, so it follows a deleted or changed row.
    m_sums[2]->setText(m_sums[0]->text());
    m_sums[3]->setText(m_sums[1]->text());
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
