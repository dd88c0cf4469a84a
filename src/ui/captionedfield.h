#pragma once

#include "base/appstate.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

struct DropDownListData;
struct SepaCodeList;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QToolButton;
class QTreeView;

// The text field with a caption above it that every window uses. The format decides what its
// button does: an amount with a calculator, a date with a calendar, a file or a folder chooser;
// or the field is a drop-down with several columns, one of them holding the value (the code) and
// one shown.
class CaptionedField : public QWidget
{
    Q_OBJECT

public:
    enum Format {
        Plain = 0,
        Amount = 1,
        Date = 2,
        DateAlt = 3,
        BankCode = 4,
        Port = 7,
        File = 10,
        Folder = 11,
        MultiColumn = 100,
    };
    Q_ENUM(Format)

    struct ListColumn
    {
        QString caption;
        int widthTwips = 0; // 0 hides the column
    };

    explicit CaptionedField(const QString &objectName, const QString &caption, Format format = Plain,
                            QWidget *parent = nullptr);

    Format format() const { return m_format; }
    QString caption() const;
    void setCaption(const QString &caption);

    // The text as typed or shown; a date field without digits is empty, a drop-down gives the
    // shown column of its selected line.
    QString text() const;
    void setText(const QString &text);

    void setReadOnly(bool readOnly);
    void setMaxLength(int length);
    void setAlignment(Qt::Alignment alignment);
    void setTextColor(const QColor &color); // invalid: the normal colour
    QColor textColor() const;
    // The background of the input part; invalid: the system's window background.
    void setBackground(const QColor &color);
    QColor background() const;

    // Amount (format 1) in the currency format: "1.234,50 €".
    void setAmount(double amount);
    double amount(bool *ok = nullptr) const;
    // Date (formats 2 and 3) in the mask of the language.
    void setDate(const QDate &date);
    QDate date() const;

    // Drop-down with columns (format MultiColumn); column numbers count from 1.
    void setListColumns(const QList<ListColumn> &columns, bool headersShown = false);
    void clearList();
    void addListRow(const QStringList &cells);
    void setValueColumn(int column) { m_valueColumn = column; }
    void setShownColumn(int column);
    int listRowCount() const;
    int currentListRow() const; // -1 when none
    void selectListRow(int row);
    QString listCell(int row, int column) const; // as filled, whatever the language shows
    QString shownListCell(int row, int column) const;
    QString value() const; // the value column of the selected line
    bool setValue(const QString &value); // selects the line holding it; false when none does
    // Fills the drop-down from list data; data without rows leaves the field as it was.
    void fillList(const DropDownListData &data);
    // Fills the drop-down from a code list: its rows replace the list's, also by none.
    void fillList(const SepaCodeList &list);
    QComboBox *comboBox() const { return m_combo; }

    // Settings of the scheme: button tool tips, calculator caption and date mask in German or
    // English, and the number format of amounts.
    void applyScheme(bool german, const QString &currencyFormat);
    QString buttonToolTip() const;
    QString inputMask() const;
    QString calculatorCaption() const { return m_calculatorCaption; }

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    QWidget *editor() const;
    // What a click on the field does: opens its drop-down or picker.
    void click();

signals:
    void editingFinished();
    void textChanged(const QString &text);
    void valueChanged(); // a drop-down line was chosen

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onButton();
    void openCalendar();
    QString startPath() const;
    void openCalculator();
    void updateEditorStyle();
    QString dateFormat() const;
    // The shown columns of the drop-down in the current language.
    void showListInLanguage();

    Format m_format;
    QLabel *m_caption = nullptr;
    QLineEdit *m_edit = nullptr;
    QComboBox *m_combo = nullptr;
    QTreeView *m_listView = nullptr;
    QStandardItemModel *m_listModel = nullptr;
    QToolButton *m_button = nullptr;
    QColor m_textColor;
    QColor m_background;
    int m_valueColumn = 1;
    int m_shownColumn = 1;
    bool m_german = true;
    QHash<QString, QString> m_listEnglish; // the list's own English cell texts by German text
    CurrencyPattern m_currency;
    QString m_calculatorCaption = QStringLiteral("Rechner");
};
