#pragma once

#include "masterdata/monthlycollection.h"

#include <QDialog>

class CaptionedField;
class ReportPreview;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// "Vorabinformation": the advance notice of a client's open bookings by e-mail before the file
// is written. Shows every debtor with amount, address and the notice sent, the collection
// date with the client's notice period, and the client's template in the program's language.
// "Senden" keeps date guard, template and period with the client and sends to those not yet
// notified for that date; debtors without an address are named.
class FrmVorabinfo : public QDialog
{
    Q_OBJECT

public:
    // The client's open bookings, or (with `sepaIndex`) the rows of that archived direct-debit
    // file, whose collection date then stands.
    FrmVorabinfo(qint64 mandantId, QWidget *parent = nullptr, qint32 sepaIndex = 0);
    ~FrmVorabinfo() override;

    // Shows the dialog modally for the client's open bookings.
    static void Aufruf(qint64 mandantId, QWidget *parent = nullptr);
    // Shows the dialog modally for a file just written and archived.
    static void AufrufArchiv(qint32 sepaIndex, QWidget *parent = nullptr);

    // "Senden": false when nothing could be sent (guard, no account, no debtor).
    bool Senden();
    // "Briefe drucken": the notices of the debtors without an e-mail address as letters, one
    // page each, in the report preview; nullptr when there is none to print.
    ReportPreview *BriefeDrucken();
    // The guard: a date closer than the notice period is said and replaced by the earliest
    // allowed one; true when the date was fine.
    bool DatumPruefen();

    CaptionedField *txtFaellig() const { return m_date; }
    CaptionedField *txtVorlauf() const { return m_period; }
    CaptionedField *txtBetreff() const { return m_subject; }
    QPlainTextEdit *txtText() const { return m_text; }
    QTreeWidget *lvVorabinfo() const { return m_list; }
    QPushButton *cmdSenden() const { return m_send; }
    QPushButton *cmdBriefe() const { return m_letters; }

private:
    void listeLaden();
    int vorlauftage() const;

    qint64 m_mandantId;
    qint32 m_sepaIndex;
    VorabinfoLauf m_lauf;
    CaptionedField *m_date;
    CaptionedField *m_period;
    CaptionedField *m_subject;
    QPlainTextEdit *m_text;
    QTreeWidget *m_list;
    QPushButton *m_send;
    QPushButton *m_letters;
    QPushButton *m_close;
    bool m_checking = false;
};
