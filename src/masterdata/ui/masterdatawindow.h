#pragma once

#include "db/cursor.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"

struct ZahlungsListe;
class QAction;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;

// What the address book and the client window share: one row at a time on the tabs
// "Kontoinformationen (F1)", "Adresse (F2)" and "Logo", the navigation, saving and deleting
// buttons, the frame of the last change, the list of what was archived for the row with its
// total, the logo picture, and the keys F1, F2, Enter (search) and Escape.
class MasterDataWindow : public ChildWindow
{
    Q_OBJECT

public:
    // One field of the window: control name, caption, column of the row, kind and tool tip.
    struct FieldDef
    {
        const char *name;
        const char *caption;
        const char *column;
        CaptionedField::Format format;
        const char *toolTip;
    };

    void opened() override;
    void languageChanged() override;

    QTabWidget *tabs() const { return m_tabs; }
    QTreeView *paymentList() const { return m_list; }
    QStandardItemModel *paymentModel() const { return m_model; }
    QLabel *sumCaption() const { return m_sumCaption; } // "Summe:"
    QLabel *sumLabel() const { return m_sum; } // the total
    QMenu *listMenu() const { return m_listMenu; }
    QPushButton *navButton(int index) const { return m_nav[index]; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *loadPictureButton() const { return m_loadPicture; }
    QPushButton *deletePictureButton() const { return m_deletePicture; }
    QPushButton *mailButton() const { return m_mail; }
    QLabel *picture() const { return m_picture; }
    QString picturePath() const;
    CaptionedField *stampField(int index) const { return m_stamps[index]; } // Datum, Anwender, Computer
    QPlainTextEdit *remarksField() const { return m_remarks; }
    const Cursor &cursor() const { return m_cursor; }
    // False after a search that found nothing: the fields show no stored row then.
    bool rowShown() const { return m_rowShown; }

    void navigate(int button);
    // Shows the cursor's current row again, dropping what was typed.
    void showRow();
    virtual void save() = 0;
    virtual void remove() = 0;
    void loadPicture();
    void deletePicture();
    void mailToDefaultClient();
    void exportList(bool excel);

    // The picture kinds of the file dialog: those Qt reads.
    static QString pictureFilter();

protected:
    MasterDataWindow(const QString &formName, const QString &caption, const QStringList &listHeaders, QWidget *parent);

    QGridLayout *accountGrid() const { return m_accountGrid; }
    QGridLayout *addressGrid() const { return m_addressGrid; }
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // The window's fields, in the order of their definitions.
    QList<CaptionedField *> createFields(const QList<FieldDef> &defs);
    // Every field's column with its value (a drop-down's code), with the remarks and the logo.
    QVariantMap fieldValues() const;
    // The e-mail field with its drop-down button beside it.
    QWidget *withMailButton(CaptionedField *field);
    // The address fields both windows lay out alike.
    struct AddressFields
    {
        CaptionedField *name, *strasse, *hausNr, *plz, *ort, *telefon, *mobil, *email, *internet;
    };
    // The address tab's rows: name; street and number; post code and town; the telephones;
    // the e-mail (with its button) and the internet address. Returns the next free row.
    int layoutAddress(const AddressFields &fields);
    // The remarks below the address fields, over the whole width.
    void addRemarks(int row, const QString &toolTip);
    // Enter in a non-empty field runs the search.
    void onEnter(CaptionedField *field, const std::function<void()> &search);
    // The account fields that complete each other.
    struct AccountFields
    {
        CaptionedField *land, *blz, *konto, *iban, *bankname, *bic;
    };
    // Leaving the bank code recomputes the IBAN and looks the bank up; leaving the account
    // recomputes the IBAN; leaving the post code looks the town up. Leaving the IBAN writes it
    // without blanks in capitals and, for a right IBAN, takes its country; of a German IBAN
    // also bank code and account, and bank name and BIC where the directory knows them.
    void completeAccount(const AccountFields &account, CaptionedField *plz, CaptionedField *ort);
    // The required fields of a save: bank code and account only where the IBAN is German.
    static QList<QWidget *> withoutBankCode(const QList<QWidget *> &required, const QString &iban, QWidget *blz,
                                            QWidget *konto);
    // "Neu" before the delete and save buttons; `run` empties the window for a new row.
    QPushButton *addNewButton(const QString &toolTip, const std::function<void()> &run);

    virtual Cursor openCursor() = 0;
    virtual int openFailureMessage() const = 0;
    // Fills the drop-down lists before the first row is shown.
    virtual void fillLists() { }
    // Called after the fields show the cursor's current row.
    virtual void rowFilled() { }
    virtual ZahlungsListe listRows() = 0;

    // Puts an entry in front of the list menu's exports (a separator between them).
    QAction *addReportEntry(const QString &name, const QString &text, const std::function<void()> &run);
    // "Vorschau" and "Drucken" of the window's overview report (called with preview true or false).
    void addOverviewEntries(const std::function<void(bool preview)> &overview);
    // A separator after the report entries added so far.
    void addReportSeparator();
    // The text in a column of the list's selected line (the first line when none is selected).
    QString selectedListText(int column) const;

    // After a search without match: the fields emptied, the list too, no stored row shown.
    void showNoMatch(const QList<QWidget *> &emptied, QWidget *focus);
    // The required-field check; a looked-up field reading "Nicht ermittelbar" holds no value
    // and is emptied first, so that the check marks it. True when something is missing.
    bool requiredMissing(const QList<QWidget *> &required, const QList<CaptionedField *> &lookedUp);
    // After deleting: the row that follows, or the new last row, as ">" shows it.
    void showAfterDelete();
    // After a save or delete: the row the cursor stands on, or the empty window.
    void showCurrentOrEmpty();
    void setRowShown(bool shown) { m_rowShown = shown; }
    // Checks the e-mail address before handing it over ("@" and a "." after it).
    void setMailAddressChecked(bool checked) { m_checkMail = checked; }
    void setMailField(CaptionedField *field) { m_mailField = field; }
    void clearAll();
    // Selects the line of a stored value; a value the list lacks leaves nothing selected.
    static void setListValue(CaptionedField *field, const QString &value);

    Cursor m_cursor;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void completeBankFields(const AccountFields &account, CaptionedField *plz, CaptionedField *ort);
    void completeFromIban(const AccountFields &account);
    void rebuildList();
    void setSum(qint64 cents);
    void lockEmptyNavigation();
    void showPicture(const QString &path);
    void openListMenu(const QPoint &position);

    QTabWidget *m_tabs;
    QGridLayout *m_accountGrid;
    QGridLayout *m_addressGrid;
    QHBoxLayout *m_buttons;
    QTreeView *m_list;
    QStandardItemModel *m_model;
    QLabel *m_sumCaption;
    QLabel *m_sum;
    QMenu *m_listMenu;
    QAction *m_reportSeparator = nullptr;
    QPushButton *m_nav[4];
    QPushButton *m_save;
    QPushButton *m_delete;
    QPushButton *m_loadPicture;
    QPushButton *m_deletePicture;
    QPushButton *m_mail = nullptr;
    QLabel *m_picture;
    QLabel *m_picturePath;
    CaptionedField *m_stamps[3];
    QPlainTextEdit *m_remarks = nullptr;
    CaptionedField *m_mailField = nullptr;
    QList<FieldDef> m_defs;
    QList<CaptionedField *> m_defined;
    bool m_rowShown = false;
    bool m_checkMail = false;
};
