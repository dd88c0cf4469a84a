#pragma once

#include "db/cursor.h"

#include <QDialog>
#include <QString>

class CaptionedField;
class QAction;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "SEPA-Einzeldatensatz bearbeiten ...": the transactions of one archived file, one at a time,
// to correct a counterparty, its bank data, remittance text or amount, or to delete one. The
// header row of the file follows with its count and sum.
class FrmSEPAEinzelsatz : public QDialog
{
    Q_OBJECT

public:
    explicit FrmSEPAEinzelsatz(QWidget *parent = nullptr);

    // Shows the transactions of the archived file modally; returns when the user closed it.
    static void Aufruf(qint32 sepaIndex, QWidget *parent = nullptr);
    // The steps of Aufruf before the dialog is shown.
    void laden(qint32 sepaIndex);

    // txt(0) … txt(7) and txt(9) are captioned fields; txt(8) is the remittance text.
    CaptionedField *txt(int index) const { return m_txt[index]; }
    QPlainTextEdit *txtBegleittext() const { return m_text; }
    QCheckBox *chkBearbeiten() const { return m_edit; }
    QPushButton *cmdAuswahl() const { return m_function; }
    QPushButton *cmdNav(int index) const { return m_nav[index]; }
    QAction *mnuBearbeiten() const { return m_saveAction; }
    QAction *mnuLoeschen() const { return m_deleteAction; }
    const Cursor &cursor() const { return m_cursor; }

    void navigate(int button);
    // The menu's "&Bearbeiten": saves what the user changed in the shown transaction.
    bool speichern();
    // The menu's "&Löschen": asks, then deletes the shown transaction.
    bool loeschen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zeigen();
    void bearbeitenUmschalten(bool on);
    void bankfeldVerlassen(CaptionedField *field);
    void suchen(int index);
    void menueFreigeben(bool enabled);
    void navigationFreigeben();
    // A loaded text longer than a typing limit is shown whole: the limit grows to its length.
    void setzen(int index, const QString &text);
    QString begleittext() const;

    CaptionedField *m_txt[10] = {};
    QPlainTextEdit *m_text = nullptr;
    QCheckBox *m_edit = nullptr;
    QPushButton *m_function = nullptr;
    QPushButton *m_nav[4] = {};
    QAction *m_saveAction = nullptr;
    QAction *m_deleteAction = nullptr;

    Cursor m_cursor;
    qint32 m_sepaIndex = 0;
    int m_textLimit = 140;
    bool m_rowShown = false;
    // After a delete the position is the deleted row's place, already holding the next row.
    bool m_nachLoeschen = false;
    // A bank field's check shows a message; leaving a field meanwhile starts no second check.
    bool m_pruefungLaeuft = false;
    // The texts as shown from the stored row: a save writes only the columns that differ.
    QString m_shown[10];
};
