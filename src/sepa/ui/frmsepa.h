#pragma once

#include "sepa/paymentrow.h"
#include "sepa/sepacodes.h"

#include <QDialog>
#include <QString>

class CaptionedField;
struct MandantFelder;
class QCheckBox;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// What a caller hands to the SEPA dialog: the client's header, the list's total and count,
// and the payment list. A caller sets what it means and leaves the rest.
struct SepaAufruf
{
    QString Kontoinhaber; // the client; of several with that name, the one with this IBAN
    QString IBAN;
    QString BICFI;
    QString Bankname;
    qint64 BetragCent = 0; // the list's total in cents
    qint32 Anzahl = 0; // the number of payments
    // 0 writes a new file from Zeilen; an archive key writes that archived file again (Zeilen
    // is then not used).
    qint32 SEPAIndex = 0;
    QString ReferenzID; // empty or NOTPROVIDED: the file's message identifier and block number
    QString SEPAID; // creditor identifier
    QString LastCode; // local instrument (CORE, B2B); empty takes the first of the list
    QString LastType; // sequence type (FRST, RCUR, ...); empty takes the first of the list
    SepaArt Art = SepaArt::Lastschrift;
    PaymentList Zeilen;
    QString URL; // the client's web address, offered after a written file
    bool bolSave = false; // store every counterparty in the address book
};

// The call for a new file of `rows`: the client and its header as shown (the chosen client's
// web address goes along), the rows with their total and count.
SepaAufruf sepaAufrufAusListe(const QString &kontoinhaber, const MandantFelder &kopf, const PaymentList &rows);

// "SEPA-Datei erstellen": the modal dialog through which every SEPA file is written. The
// caller hands over the client's header and its payment list; the user checks the header,
// picks folder, kind, execution date, local instrument and sequence type, and the create
// button runs the file writer (or, for an archived file, the re-creation writer).
class FrmSEPA : public QDialog
{
    Q_OBJECT

public:
    // Loads the dialog: code lists, client list, the folder of setting "LW"; clears
    // AppState::SepaDateiErstellt.
    explicit FrmSEPA(QWidget *parent = nullptr);

    // Shows the dialog modally and returns when it is closed; afterwards
    // AppState::instance().SepaDateiErstellt tells whether a run wrote a file. Returns the
    // archive key of the new file written, 0 when none was.
    static qint32 Aufruf(const SepaAufruf &aufruf, QWidget *parent = nullptr);

    // The file the last dialog wrote (full path); empty when it wrote none. The callers that
    // keep their list after a write use it to ask before the same payments are written again.
    static QString geschriebeneDatei();

    // The steps of Aufruf before the dialog is shown; Aufruf runs them and then exec().
    void einrichten(const SepaAufruf &aufruf);

    // The create button's run: required fields, writer, messages. True when a file was written.
    bool SepaDateiErstellen();

    CaptionedField *txtLW() const { return m_lw; }
    CaptionedField *txtSepa(int index) const; // 0 to 8
    QRadioButton *optDTA(int index) const; // 0 direct debit, 1 transfer
    QCheckBox *chkSave() const { return m_save; }
    CaptionedField *cmbLcCode() const { return m_lcCode; }
    CaptionedField *cmbPain() const { return m_pain; }
    CaptionedField *cmbSeqType() const { return m_seqType; }
    QPushButton *cmdCreateDTA() const { return m_create; }
    // The writer's complete explanation of the last refused run, or the notes of the last
    // written one (characters replaced, texts cut); hidden while there is none.
    QPlainTextEdit *txtFehler() const { return m_errors; }
    // 0, the archive key given for re-creation, or the key of the last archived new file.
    qint32 sepaIndex() const { return m_sepaIndex; }

public slots:
    void done(int result) override;

private:
    void artGewaehlt(int art);
    void lastschriftArtGeaendert();
    void mandantGewaehlt();
    void archivPruefen();
    bool terminVerschoben();
    void fehlerZeigen(const QString &text);

    CaptionedField *m_lw = nullptr;
    CaptionedField *m_sepa[9] = {};
    QRadioButton *m_opt[2] = {};
    QCheckBox *m_save = nullptr;
    QFrame *m_frame = nullptr;
    CaptionedField *m_lcCode = nullptr;
    CaptionedField *m_pain = nullptr;
    CaptionedField *m_seqType = nullptr;
    QPushButton *m_create = nullptr;
    QPlainTextEdit *m_errors = nullptr;

    bool m_bolSave = false;
    qint32 m_sepaIndex = 0;
    bool m_neuErstellen = false; // re-creation of an archived file
    PaymentList m_lvSepa;
    QString m_url;
    QString m_geschrieben; // the file this dialog wrote
    // The chosen client's address: the creditor's postal address of a direct debit.
    QString m_strasse;
    QString m_hausNr;
    QString m_plz;
    QString m_ort;
    QString m_land;
};
