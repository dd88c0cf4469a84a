/*
 * Computes an IBAN from country, bank code and account, or splits an IBAN back into them. The
 * choice button's menu runs one of the two. Both paths end in lookUpBank, which fills the bank
 * name and BIC from country and bank code. Database errors are caught in the two menu handlers:
 * the split then leaves the fields as far as they got, and the computation marks the account red.
 * opened fills the country list and locks everything but the country when no database is open.
 */
#include "bank/ui/frmibanrechner.h"

#include "bank/bankdirectory.h"
#include "bank/iban.h"
#include "base/appstate.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "ui/captionedfield.h"
#include "ui/helpers.h"
#include "ui/style.h"

#include <QGridLayout>
#include <QMenu>
#include <QPushButton>

FrmIBANRechner::FrmIBANRechner(QWidget *parent)
    : ChildWindow(QStringLiteral("frmIBANRechner"), QStringLiteral("IBAN Rechner"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);

    // The country field carries the name txt(9), which is why field() maps index 9 to it.
    m_country = new CaptionedField(QStringLiteral("txt(9)"), QStringLiteral("Land"), CaptionedField::MultiColumn, this);
    const char *captions[5] = {"BLZ", "Konto", "Bankname", "IBAN", "BIC"};
    for (int i = 0; i < 5; ++i) {
        // Indexes 0 and 1 (bank code and account) use the BankCode kind; the other three are
        // Plain.
        m_fields[i] = new CaptionedField(QStringLiteral("txt(%1)").arg(i), QString::fromLatin1(captions[i]),
                                         i < 2 ? CaptionedField::BankCode : CaptionedField::Plain, this);
    }
    m_fields[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fields[1]->setMaxLength(15);
    m_fields[2]->setMinimumWidth(Style::twipsToPixels(5000));
    layout->addWidget(m_country, 0, 0, 1, 2);
    layout->addWidget(m_fields[0], 1, 0);
    layout->addWidget(m_fields[1], 1, 1);
    // Grid order differs from index order: the IBAN (3) sits above the bank name (2), and the BIC
    // (4) shares the last row with the choice button.
    layout->addWidget(m_fields[3], 2, 0, 1, 2);
    layout->addWidget(m_fields[2], 3, 0, 1, 2);
    layout->addWidget(m_fields[4], 4, 0);

    m_choice = new QPushButton(QStringLiteral("Auswahl"), this);
    m_choice->setObjectName(QStringLiteral("cmdUebernehmen"));
    Style::setHintToolTip(m_choice, QStringLiteral("Klicken Sie auf dem Pfeil, um eine Auswahl zu erhalten"));
    m_menu = new QMenu(m_choice);
    QAction *split = m_menu->addAction(QStringLiteral("Bankleitzahl und Konto"));
    split->setObjectName(QStringLiteral("mnuZerlegen"));
    QAction *compute = m_menu->addAction(QStringLiteral("IBAN berechnen"));
    compute->setObjectName(QStringLiteral("mnuBerechnen"));
    m_choice->setMenu(m_menu);
    layout->addWidget(m_choice, 4, 1, Qt::AlignRight | Qt::AlignBottom);
    connect(split, &QAction::triggered, this, &FrmIBANRechner::BankleitzahlUndKonto);
    connect(compute, &QAction::triggered, this, &FrmIBANRechner::IbanBerechnenAusfuehren);
}

CaptionedField *FrmIBANRechner::field(int index) const
{
    if (index == 9)
        return m_country;
    // Any index other than 0 to 4 or 9 gives nullptr.
    return index >= 0 && index < 5 ? m_fields[index] : nullptr;
}

void FrmIBANRechner::opened()
{
    try {
        // A DbError while reading the countries leaves the list empty, and the window still opens.
        m_country->fillList(LaenderListe(MainDatabase()));
    } catch (const DbError &) {
        // without countries the list stays empty
    }
    FensterEinrichten(this);
    // Without an open database the menu button is disabled and the five fields are locked; only
    // the country stays usable.
    if (!AppState::instance().DatabaseOpen) {
        m_choice->setEnabled(false);
        FelderSperren(this, true, {m_fields[0], m_fields[1], m_fields[2], m_fields[3], m_fields[4]});
    }
}

void FrmIBANRechner::BankleitzahlUndKonto()
{
    if (PflichtfelderPruefen({m_fields[3]}))
        return;
    try {
        // The country is set before lookUpBank runs, because the lookup reads it back from
        // m_country.
        const IbanTeile parts = IbanZerlegen(MainDatabase(), m_fields[3]->text());
        m_country->setValue(parts.land);
        m_fields[0]->setText(parts.blz);
        m_fields[1]->setText(parts.konto);
        lookUpBank();
    } catch (const DbError &) {
        // a country without a usable layout: nothing to split
    }
}

void FrmIBANRechner::IbanBerechnenAusfuehren()
{
    if (PflichtfelderPruefen({m_fields[0], m_fields[1]}))
        return;
    try {
        const QString iban
            = IbanBerechnen(MainDatabase(), m_country->value(), m_fields[0]->text(), m_fields[1]->text());
        m_fields[3]->setText(iban);
        if (!IbanPruefen(iban)) {
            m_fields[1]->setTextColor(QColor(255, 0, 0));
            return;
        }
        // A computation that succeeds takes the red mark of an earlier one away.
        m_fields[1]->setTextColor(QColor());
        lookUpBank();
    } catch (const DbError &) {
        m_fields[1]->setTextColor(QColor(255, 0, 0));
    }
}

void FrmIBANRechner::lookUpBank()
{
    // Called only inside the callers' try blocks, so a DbError from BankSuchen is caught there. In
    // the compute path that turns the account red again after the colour was just cleared.
    const BankDaten bank = BankSuchen(MainDatabase(), m_country->value(), m_fields[0]->text());
    m_fields[2]->setText(bank.name);
    m_fields[4]->setText(bank.bic);
}
