#pragma once

#include "db/cursor.h"
#include "ui/childwindow.h"

class CaptionedField;
class QPushButton;

// "Bankleitzahlen": the rows of one country of the bank directory, with search by bank code,
// BIC or name, navigation, saving and deleting.
class FrmBLZ : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmBLZ(QWidget *parent = nullptr);
    void opened() override;

    CaptionedField *field(int index) const; // txt(0) … txt(4), txt(9)
    CaptionedField *dateField() const { return m_date; }
    CaptionedField *userField() const { return m_user; }
    QPushButton *navButton(int index) const { return m_nav[index]; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    const Cursor &cursor() const { return m_cursor; }

    void save();
    void remove();
    void navigate(int button);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadCountry();
    void showRow();
    // A country without banks: the fields blank and locked.
    void showNoRows();
    void search(int fieldIndex, const QString &column);
    QList<QWidget *> bankFields() const;

    CaptionedField *m_country;
    CaptionedField *m_fields[5];
    CaptionedField *m_date;
    CaptionedField *m_user;
    QPushButton *m_nav[4];
    QPushButton *m_save;
    QPushButton *m_delete;
    Cursor m_cursor;
};
