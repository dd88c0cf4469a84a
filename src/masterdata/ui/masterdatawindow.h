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
class DbError;

// What the address book and the client window share: one row at a time on the tabs
// "Kontoinformationen (F1)", "Adresse (F2)" and "Logo", the navigation, saving and deleting
// buttons, the frame of the last change, the list of what was archived for the row with its
// total, the logo picture, and the keys F1, F2, Enter (search) and Escape. Saving and deleting
// run here; the windows name their required fields and call their core operations.
class MasterDataWindow : public ChildWindow
{
    Q_OBJECT

public:
    // One field of the window: control name, caption, column of the row, kind, tool tip and
    // the longest text it takes (0: no limit of its own).
    struct FieldDef
    {
        const char *name;
        const char *caption;
        const char *column;
        CaptionedField::Format format;
        const char *toolTip;
        int maxLength = 0;
    };
    // The numbered messages of a window's failures and questions.
    struct Messages
    {
        int openFailed; // the table cannot be opened
        int writeFailed; // a save or delete failed
        int askNew; // the fields show no stored row: add them as a new one?
    };
    // The tool tips in which the windows' account fields differ.
    struct AccountToolTips
    {
        const char *land;
        const char *blz;
        const char *bic;
    };
    // "Land", "BLZ", "Konto-Nr.", "Bankname", "IBAN" and "BICFI", in this order.
    static QList<FieldDef> accountFieldDefs(const AccountToolTips &toolTips);
    // "Name", "Straße", "Nr.", "PLZ", "Ort", "Telefon" and "Mobil", in this order.
    static QList<FieldDef> addressFieldDefs();
    static FieldDef mailFieldDef(const char *toolTip);
    static FieldDef internetFieldDef();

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
    // Asks, checks the required fields, asks before adding a row the fields do not show
    // (unless "Neu" asked for it), writes, and shows the saved row; a failure is said.
    void save();
    // Deletes the shown row after asking, and shows the one that follows.
    void remove();
    void loadPicture();
    void deletePicture();
    void mailToDefaultClient();
    void exportList(bool excel);

    // The picture kinds of the file dialog: those Qt reads.
    static QString pictureFilter();

protected:
    MasterDataWindow(const QString &formName, const QString &caption, const QStringList &listHeaders,
                     const Messages &messages, QWidget *parent);

    QGridLayout *accountGrid() const { return m_accountGrid; }
    QGridLayout *addressGrid() const { return m_addressGrid; }
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // Creates the window's fields in the order of their definitions (which is their tab order).
    void createFields(const QList<FieldDef> &defs);
    CaptionedField *fieldAt(int index) const { return m_defined.at(index); }
    // Every field's column with its value (a drop-down's code), with the remarks and the logo.
    QVariantMap fieldValues() const;
    // The e-mail field with its drop-down button beside it.
    QWidget *withMailButton(CaptionedField *field);
    // From `row` on the account tab: the country; bank code and account; the bank's name;
    // IBAN and BIC. Returns the next free row.
    int layoutAccount(int row);
    // The address tab's rows: name; street and number; post code and town; the telephones;
    // the e-mail (with its button) and the internet address. Returns the next free row.
    int layoutAddress();
    // The remarks below the address fields, over the whole width.
    void addRemarks(int row, const QString &toolTip);
    // Enter in a non-empty field looks for a row whose column of that field contains the text
    // and shows it; `noMatch` runs when there is none.
    void searchOnEnter(CaptionedField *field, const std::function<void()> &noMatch);
    // Leaving the bank code recomputes the IBAN and looks the bank up; leaving the account
    // recomputes the IBAN; leaving the post code looks the town up. Leaving the IBAN writes it
    // without blanks in capitals and, for a right IBAN, takes its country; of a German IBAN
    // also bank code and account, and bank name and BIC where the directory knows them.
    void completeAccount();
    // "Neu" before the delete and save buttons; `run` empties the window for a new row and
    // ends with beginNewRow().
    QPushButton *addNewButton(const QString &toolTip, const std::function<void()> &run);
    // The next save adds a row without asking; the first tab shows, `focus` has the cursor.
    void beginNewRow(QWidget *focus);

    virtual Cursor openCursor() = 0;
    // Fills the drop-down lists before the first row is shown.
    virtual void fillLists() { }
    virtual ZahlungsListe listRows() = 0;
    // What a save needs filled; bank code and account are dropped where the IBAN is not German.
    virtual QList<QWidget *> requiredFields() const = 0;
    // Whether the save adds a row rather than changing the shown one; may open the cursor.
    virtual bool savesNewRow() = 0;
    // The core operation of a save, on the open cursor.
    virtual void writeRow(const QVariantMap &values, bool newRow) = 0;
    // A save's failure the window explains itself; false leaves it to the general message.
    virtual bool saveRefused(const DbError &) { return false; }
    // Deletes the cursor's row; false when it may not go (the window has said why).
    virtual bool removeRow() = 0;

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
    // The fields both windows have, found among the defined ones by their control names.
    struct AccountFields
    {
        CaptionedField *land = nullptr, *blz = nullptr, *konto = nullptr, *iban = nullptr, *bankname = nullptr,
                       *bic = nullptr;
    };
    struct AddressFields
    {
        CaptionedField *name = nullptr, *strasse = nullptr, *hausNr = nullptr, *plz = nullptr, *ort = nullptr,
                       *telefon = nullptr, *mobil = nullptr, *email = nullptr, *internet = nullptr;
    };
    CaptionedField *defined(const char *name) const;
    // The required-field check; a looked-up field reading "Nicht ermittelbar" holds no value
    // and is emptied first, so that the check marks it. True when something is missing.
    bool requiredMissing();
    // After deleting: the row that follows, or the new last row, as ">" shows it.
    void showAfterDelete();
    void writeFailed(const DbError &error);
    void completeBankFields();
    void completeFromIban();
    void rebuildList();
    void nameListMenuEntries();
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
    AccountFields m_account;
    AddressFields m_address;
    Messages m_messages;
    bool m_rowShown = false;
    // "Neu" was pressed: the next save adds a row without asking.
    bool m_newRow = false;
    bool m_checkMail = false;
};
