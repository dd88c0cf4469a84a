#pragma once

#include "masterdata/ui/masterdatawindow.h"

// "Empfänger": the address book of payees and debtors, one entry per mandate reference and
// IBAN, with the transactions archived for the shown entry.
class FrmAdressbuch : public MasterDataWindow
{
    Q_OBJECT

public:
    // Fields by their caption: "Mandat", "Ausstellungsdatum", "Kontoinhaber", "Land", "BLZ",
    // "Konto-Nr.", "Bankname", "IBAN", "BICFI", "Fibu-Konto", "Name", "Straße", "Nr.", "PLZ",
    // "Ort", "Telefon", "Mobil", "E-Mail", "Internet".
    enum Field {
        Mandat,
        Ausstellungsdatum,
        Kontoinhaber,
        Land,
        BLZ,
        Konto,
        Bankname,
        IBAN,
        BICFI,
        Fibukonto,
        Name,
        Strasse,
        HausNr,
        PLZ,
        Ort,
        Telefon,
        Mobil,
        Email,
        Internet,
        FieldCount
    };

    explicit FrmAdressbuch(QWidget *parent = nullptr);

    CaptionedField *field(Field field) const { return fieldAt(field); }
    QPushButton *newButton() const { return m_new; }

    // Empties the fields for a payee that the next save adds.
    void newEntry();

protected:
    Cursor openCursor() override;
    void fillLists() override;
    ZahlungsListe listRows() override;
    QList<QWidget *> requiredFields() const override;
    bool savesNewRow() override;
    void writeRow(const QVariantMap &values, bool newRow) override;
    bool removeRow() override;

private:
    void noMatch(Field searched);

    QPushButton *m_new;
};
