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
#include "sepa/amounttext.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/listmenu.h"
#include "ui/paymentlistmodel.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

using namespace FrmDTAParts;

QTreeView *FrmDTAParts::makeList(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    QTreeView *list = ZeilenListe(name, model, parent);
    list->setAlternatingRowColors(true);
    list->header()->setSectionsClickable(true);
    // The default column width is 1400 twips converted to pixels.
    list->header()->setDefaultSectionSize(Style::twipsToPixels(1400));
    list->setStyleSheet(QStringLiteral("QTreeView { border: 1px solid black; }"));
    return list;
}

// Each entry's triggered signal runs its command. Only the payment menu gets its keys bound on its
// list; the source menu offers just the two exports. The entry texts are then translated by object
// name under kForm.
void FrmDTA::buildMenus()
{
    using ListenMenue::eintrag;
    m_paymentMenu = new QMenu(this);
    m_paymentMenu->setObjectName(QStringLiteral("mnuSepa"));
    connect(eintrag(m_paymentMenu, QStringLiteral("mnuHinzufuegen"), QStringLiteral("Hinzufügen"),
                    QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, &FrmDTA::Hinzufuegen);
    connect(eintrag(m_paymentMenu, QStringLiteral("mnuBearbeiten"), QStringLiteral("Bearbeiten"),
                    QKeySequence(Qt::CTRL | Qt::Key_B)),
            &QAction::triggered, this, &FrmDTA::Bearbeiten);
    connect(eintrag(m_paymentMenu, QStringLiteral("mnuLoeschen"), QStringLiteral("Löschen"),
                    QKeySequence(Qt::CTRL | Qt::Key_Delete)),
            &QAction::triggered, this, &FrmDTA::Loeschen);
    // Ctrl+O, the key this command had before, still runs it.
    connect(eintrag(m_paymentMenu, QStringLiteral("mnuAusstellungsdatum"), QStringLiteral("Ausstellungsdatum"),
                    QKeySequence(Qt::CTRL | Qt::Key_D), QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, &FrmDTA::AusstellungsdatumFuerAlle);
    connect(eintrag(m_paymentMenu, QStringLiteral("mnuVerwendungszweck"), QStringLiteral("Verwendungszweck"),
                    QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &FrmDTA::VerwendungszweckFuerAlle);
    m_paymentMenu->addSeparator();
    connect(eintrag(m_paymentMenu, QStringLiteral("mnuExportExcel"), QStringLiteral("Export (Excel)")),
            &QAction::triggered, this, [this] { ZahlungslisteExportieren(true); });
    connect(eintrag(m_paymentMenu, QStringLiteral("mnuExportText"), QStringLiteral("Export (Text)")),
            &QAction::triggered, this, [this] { ZahlungslisteExportieren(false); });
    ListenMenue::tastenIn(m_paymentList, m_paymentMenu);

    m_sourceMenu = new QMenu(this);
    m_sourceMenu->setObjectName(QStringLiteral("mnuQuelle"));
    connect(eintrag(m_sourceMenu, QStringLiteral("mnuExportExcel"), QStringLiteral("Export (Excel)")),
            &QAction::triggered, this, [this] { QuelllisteExportieren(true); });
    connect(eintrag(m_sourceMenu, QStringLiteral("mnuExportText"), QStringLiteral("Export (Text)")),
            &QAction::triggered, this, [this] { QuelllisteExportieren(false); });
    ListenMenue::texteSetzen(m_paymentMenu, kForm);
    ListenMenue::texteSetzen(m_sourceMenu, kForm);
}

void FrmDTA::languageChanged()
{
    // The language tables name the box by its unchecked text; a checked box says "Alle abwählen".
    alleAuswaehlenText();
    ListenMenue::texteSetzen(m_paymentMenu, kForm);
    ListenMenue::texteSetzen(m_sourceMenu, kForm);
}

void FrmDTA::alleAuswaehlenText()
{
    const bool checked = m_selectAll->isChecked();
    // A checked box offers unchecking ("chkAlleAb"), and an unchecked one offers checking
    // ("chkAlle").
    m_selectAll->setText(checked
                             ? UebersetzterText(kForm, QStringLiteral("chkAlleAb"), QStringLiteral("Alle abwählen"))
                             : UebersetzterText(kForm, QStringLiteral("chkAlle"), QStringLiteral("Alle auswählen")));
}

void FrmDTA::alleAuswaehlen(bool checked)
{
    // Checks or unchecks every source row, then makes the box's text match its state.
    m_sourceModel->setAllChecked(checked);
    alleAuswaehlenText();
}

void FrmDTA::GesamtSumme()
{
    // The counts come from the rows now in the list, so added, edited or deleted rows are
    // reflected.
    const PaymentList rows = m_paymentModel->rows();
    m_sums[0]->setText(QString::number(rows.size()));
    // In the currency format, as after the transfer: the total keeps its "€".
    m_sums[1]->setText(formatAmountCents(paymentListCents(rows)));
    // The header tells what the file will hold, so it follows a deleted or changed row.
    m_sums[2]->setText(m_sums[0]->text());
    m_sums[3]->setText(m_sums[1]->text());
}
int FrmDTA::selectedPayment() const
{
    const QModelIndex current = m_paymentList->currentIndex();
    // Returns -1 when there is no current index or when the current row is not actually selected.
    // Edit and delete then do nothing.
    if (!current.isValid() || !m_paymentList->selectionModel()->isRowSelected(current.row(), {}))
        return -1;
    return current.row();
}

void FrmDTA::Hinzufuegen()
{
    FrmESatz::Werte werte;
    // A new row is proposed with today's date as dd.MM.yyyy; true opens the editor in add mode.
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
    // An amount that cannot be parsed opens the editor with 0 cents.
    werte.BetragCent = amountCents(p.Betrag).value_or(0);
    werte.BLZ = p.BLZ;
    werte.Konto = p.Konto;
    werte.Datum = p.Ausstellungsdatum;
    werte.Bankname = p.Bankname;
    werte.Strasse = p.Strasse;
    werte.HausNr = p.Nr;
    // Only the first two characters of the country are passed on.
    werte.Land = p.Land.left(2);
    werte.PLZ = p.PLZ;
    werte.Ort = p.Ort;
    FrmESatz::Aufruf(werte, m_paymentList, false, kForm, this);
}

void FrmDTA::Loeschen()
{
    if (m_paymentModel->rowCount() == 0)
        return;
    // The confirmation comes before the selection check, so a "yes" with no selected row still
    // deletes nothing.
    if (!Dialogs::question(this, MessageText(39)))
        return;
    const int row = selectedPayment();
    if (row < 0)
        return;
    // Deleting a red row lowers the error count, but never below zero.
    if (m_paymentModel->isRed(row) && m_anzahlFehler > 0)
        --m_anzahlFehler;
    m_paymentModel->removePayment(row);
    GesamtSumme();
}

void FrmDTA::AusstellungsdatumFuerAlle()
{
    // The edit works on a copy; the model is updated only when the dialog reports a change.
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
    // The payment list always exports all of its rows.
    exportViewWithDialog(m_paymentList, csv ? ExportFormat::Excel : ExportFormat::Text, ExportRows::All);
}

void FrmDTA::QuelllisteExportieren(bool csv)
{
    // The source list exports only its checked rows, the ones "&Weiter" would take over.
    exportViewWithDialog(m_sourceList, csv ? ExportFormat::Excel : ExportFormat::Text, ExportRows::Checked);
}
