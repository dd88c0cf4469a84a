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

    CaptionedField *field(Field field) const { return m_fields[field]; }
    QPushButton *newButton() const { return m_new; }

    void save() override;
    void remove() override;
    // Empties the fields for a payee that the next save adds.
    void newEntry();

protected:
    Cursor openCursor() override;
    int openFailureMessage() const override { return 15; }
    void fillLists() override;
    ZahlungsListe listRows() override;
    void rowFilled() override;

private:
    void search(Field field, const QString &column);

    CaptionedField *m_fields[FieldCount];
    QPushButton *m_new;
    bool m_newEntry = false;
};
