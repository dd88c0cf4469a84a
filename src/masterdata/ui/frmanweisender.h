#pragma once

#include "masterdata/ui/masterdatawindow.h"

// "Mandant": the clients in whose name SEPA files are written, with their creditor
// identifier and bank account, the files archived for each, and "Neu" for a new client.
class FrmAnweisender : public MasterDataWindow
{
    Q_OBJECT

public:
    // Fields by their caption: "Mandant", "Land", "BLZ", "Konto-Nr.", "Bankname", "IBAN",
    // "BICFI", "Gläubiger ID", "Name", "Straße", "Nr.", "PLZ", "Ort", "Telefon", "Mobil",
    // "Internet", "E-Mail", "Programm / URL".
    enum Field {
        Mandant,
        Land,
        BLZ,
        Konto,
        Bankname,
        IBAN,
        BICFI,
        GlaeubigerId,
        Name,
        Strasse,
        HausNr,
        PLZ,
        Ort,
        Telefon,
        Mobil,
        Internet,
        Email,
        Url,
        FieldCount
    };

    explicit FrmAnweisender(QWidget *parent = nullptr);

    CaptionedField *field(Field field) const { return fieldAt(field); }
    QPushButton *newButton() const { return m_new; }
    QPushButton *startButton() const { return m_start; }

    // Empties the fields for a client that the next save adds.
    void newClient();
    // Opens the web address of the bank or starts the banking program.
    void start();

protected:
    Cursor openCursor() override;
    void fillLists() override;
    ZahlungsListe listRows() override;
    QList<QWidget *> requiredFields() const override;
    bool savesNewRow() override;
    void writeRow(const QVariantMap &values, bool newRow) override;
    bool saveRefused(const DbError &error) override;
    bool removeRow() override;

private:
    // After a search without match: every text field but `kept` and the country emptied.
    void noMatch(const QList<Field> &kept, Field focus);

    QPushButton *m_new;
    QPushButton *m_start;
};
