#pragma once

#include "db/cursor.h"
#include "ui/childwindow.h"

class CaptionedField;
class QPlainTextEdit;
class QPushButton;

// "Fibu-Konten": the accounting accounts to which payees of the address book are assigned,
// one at a time, with search, saving and deleting. The account "*" cannot be deleted.
class FrmFibukonten : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmFibukonten(QWidget *parent = nullptr);
    void opened() override;

    CaptionedField *kontoField() const { return m_konto; }
    CaptionedField *bezeichnungField() const { return m_bezeichnung; }
    QPlainTextEdit *beschreibungField() const { return m_beschreibung; }
    CaptionedField *dateField() const { return m_date; }
    CaptionedField *userField() const { return m_user; }
    QPushButton *navButton(int index) const { return m_nav[index]; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *newButton() const { return m_new; }
    const Cursor &cursor() const { return m_cursor; }

    void save();
    void remove();
    void navigate(int button);
    void searchKonto();
    void searchBezeichnung();
    // Empties the fields for an account that the next save adds.
    void newAccount();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showRow();
    void showEmpty();

    CaptionedField *m_konto;
    CaptionedField *m_bezeichnung;
    QPlainTextEdit *m_beschreibung;
    CaptionedField *m_date;
    CaptionedField *m_user;
    QPushButton *m_nav[4];
    QPushButton *m_save;
    QPushButton *m_delete;
    QPushButton *m_new;
    Cursor m_cursor;
    bool m_newAccount = false;
};
