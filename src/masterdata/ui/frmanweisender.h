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

    CaptionedField *field(Field field) const { return m_fields[field]; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *startButton() const { return m_start; }

    void save() override;
    void remove() override;
    // Empties the fields for a client that the next save adds.
    void newClient();
    // Opens the web address of the bank or starts the banking program.
    void start();

protected:
    Cursor openCursor() override;
    int openFailureMessage() const override { return 21; }
    void fillLists() override;
    void rowFilled() override;
    ZahlungsListe listRows() override;

private:
    void search(Field field, const QString &column, const QList<Field> &kept, Field focus);
    QList<QWidget *> textFields(const QList<Field> &except) const;

    CaptionedField *m_fields[FieldCount];
    QPushButton *m_new;
    QPushButton *m_start;
    bool m_newClient = false;
};
