// The frame "Mandant" of the conversion workspace: the ordering party's header, filled from
// the chosen client or typed, with the bank data completed as the fields are left.
#include "import/ui/frmdta.h"

#include "db/database.h"
#include "import/ui/frmdtaparts.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace FrmDTAParts;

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

MandantFelder FrmDTA::mandantFelder() const
{
    return {.Mandanten = m_fields[5],
            .IBAN = m_fields[0],
            .BICFI = m_fields[1],
            .BLZ = m_fields[3],
            .Konto = m_fields[8],
            .Bankname = m_fields[4],
            .SEPAID = m_fields[7],
            .Land = m_fields[9]};
}

void FrmDTA::MandantWaehlen()
{
    if (!MandantUebernehmen(mandantFelder()))
        return;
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
