/*
 * A captioned input widget: a caption above either a line edit, optionally with a side button
 * (calculator, calendar, file or folder chooser), or, for MultiColumn, a combo box whose popup is
 * a multi-column tree list. The format chosen at construction decides which widget exists, and
 * most methods test m_combo or m_edit and do nothing for the other kind. List cells keep the text
 * they were filled with in kFilledRole, so showListInLanguage can swap the shown text while
 * listCell and value still return the stored text. applyScheme sets the language-dependent
 * tooltips, date masks and currency pattern, and updateEditorStyle rebuilds the editor's style
 * sheet from background and text colour. Amount fields reformat their text when they lose focus
 * and evaluate calculator input through Expression.
 */
#include "ui/captionedfield.h"

#include "ui/language.h"

#include "base/datetext.h"
#include "db/records.h"
#include "sepa/amounttext.h"
#include "sepa/sepacodes.h"
#include "ui/columnfit.h"
#include "ui/dialogs.h"
#include "ui/style.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <optional>

namespace {
// A list cell's text as it was filled, kept beside the text shown in the window's language.
constexpr int kFilledRole = Qt::UserRole + 7;

// A small arithmetic expression (+ - * / and parentheses, decimal comma or point) for the
// calculator of amount fields.
class Expression
{
public:
    // Spaces are removed first, so "1 + 2" parses like "1+2".
    explicit Expression(QString text)
        : m_text(std::move(text).remove(QLatin1Char(' ')))
    {
    }

    // Recursive descent: sum over products over factors, so * and / bind tighter than + and -;
    // "2+3*4" gives 14. The whole text must be consumed, so "2+3)" stops at ")" and yields no
    // value.
    std::optional<double> evaluate()
    {
        m_pos = 0;
        const std::optional<double> value = sum();
        if (!value || m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    // Past the end it returns a null QChar, which matches no operator and ends every loop.
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    std::optional<double> sum()
    {
        std::optional<double> left = product();
        // Left to right: "10-4-3" gives 3, not 9.
        while (left && (peek() == QLatin1Char('+') || peek() == QLatin1Char('-'))) {
            const QChar op = m_text.at(m_pos++);
            const std::optional<double> right = product();
            if (!right)
                return std::nullopt;
            left = op == QLatin1Char('+') ? *left + *right : *left - *right;
        }
        return left;
    }

    std::optional<double> product()
    {
        std::optional<double> left = factor();
        while (left && (peek() == QLatin1Char('*') || peek() == QLatin1Char('/'))) {
            const QChar op = m_text.at(m_pos++);
            const std::optional<double> right = factor();
            // Division by zero yields no value instead of infinity, which disables OK in the
            // calculator.
            if (!right || (op == QLatin1Char('/') && *right == 0.0))
                return std::nullopt;
            left = op == QLatin1Char('*') ? *left * *right : *left / *right;
        }
        return left;
    }

    std::optional<double> factor()
    {
        // Unary minus recurses, so "--5" gives 5 and "-(2+3)" gives -5.
        if (peek() == QLatin1Char('-')) {
            ++m_pos;
            const std::optional<double> value = factor();
            return value ? std::optional<double>(-*value) : std::nullopt;
        }
        if (peek() == QLatin1Char('(')) {
            ++m_pos;
            const std::optional<double> value = sum();
            // A missing closing parenthesis fails the whole expression.
            if (peek() != QLatin1Char(')'))
                return std::nullopt;
            ++m_pos;
            return value;
        }
        const int start = m_pos;
        while (peek().isDigit() || peek() == QLatin1Char(',') || peek() == QLatin1Char('.'))
            ++m_pos;
        if (start == m_pos)
            return std::nullopt;
        QString number = m_text.mid(start, m_pos - start);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = number.toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

    QString m_text;
    int m_pos = 0;
};

// Removes the field's currency symbol and any euro sign, then trims; "1.234,56 €" becomes
// "1.234,56".
QString cleanAmountText(QString text, const QString &symbol)
{
    if (!symbol.isEmpty())
        text.remove(symbol);
    return text.remove(QChar(0x20AC)).trimmed();
}

// A drop-down column grows to its longest value up to the common limit; the popup with it.
void listColumnFit(QTreeView *view, int column, const QString &text)
{
    // Hidden columns and empty texts never widen a column.
    if (view->isColumnHidden(column) || text.isEmpty())
        return;
    // Columns only grow, capped at SpaltenBreiteHoechstens; a text narrower than the current width
    // changes nothing.
    const int wanted = qMin(ZellenBreite(view, text), SpaltenBreiteHoechstens());
    if (wanted <= view->columnWidth(column))
        return;
    view->setColumnWidth(column, wanted);
    // The popup's minimum width is the sum of the visible column widths plus a 20-pixel margin.
    int total = 0;
    for (int i = 0; i < view->model()->columnCount(); ++i) {
        if (!view->isColumnHidden(i))
            total += view->columnWidth(i);
    }
    view->setMinimumWidth(total + 20);
}
} // namespace

CaptionedField::CaptionedField(const QString &objectName, const QString &caption, Format format, QWidget *parent)
    : QWidget(parent)
    , m_format(format)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("caption"));
    layout->addWidget(m_caption);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    layout->addLayout(row);

    // Exactly one of m_combo and m_edit is created: a combo for MultiColumn, a line edit for every
    // other format.
    if (format == MultiColumn) {
        m_combo = new QComboBox(this);
        m_listModel = new QStandardItemModel(this);
        m_listView = new QTreeView(m_combo);
        m_listView->setRootIsDecorated(false);
        m_listView->setHeaderHidden(true);
        m_listView->setAllColumnsShowFocus(true);
        m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_combo->setModel(m_listModel);
        m_combo->setView(m_listView);
        m_combo->setMinimumContentsLength(8);
        m_combo->setMaxVisibleItems(12);
        m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        row->addWidget(m_combo);
        // activated fires only on a user's choice and reports both valueChanged and
        // editingFinished; currentIndexChanged, also fired by code, reports only textChanged.
        connect(m_combo, &QComboBox::activated, this, [this] {
            emit valueChanged();
            emit editingFinished();
        });
        connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { emit textChanged(text()); });
        setFocusProxy(m_combo);
    } else {
        m_edit = new QLineEdit(this);
        row->addWidget(m_edit);
        connect(m_edit, &QLineEdit::editingFinished, this, &CaptionedField::editingFinished);
        connect(m_edit, &QLineEdit::textChanged, this, &CaptionedField::textChanged);
        // A field marked as missing loses the mark as soon as it holds a value.
        connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &value) {
            // Only the required-field marking is removed; any other background stays.
            if (m_background == Style::requiredField && !value.isEmpty())
                setBackground(QColor());
        });
        // A port field accepts integers from 0 to 65535 only.
        if (format == Port)
            m_edit->setValidator(new QIntValidator(0, 65535, m_edit));
        if (format == Amount)
            m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // These formats get a side button whose glyph and action follow the format (see onButton).
        if (format == Amount || format == Date || format == DateAlt || format == File || format == Folder) {
            m_button = new QToolButton(this);
            m_button->setObjectName(QStringLiteral("fieldButton"));
            m_button->setFocusPolicy(Qt::NoFocus);
            m_button->setText(format == Amount                            ? QStringLiteral("±")
                                  : (format == Date || format == DateAlt) ? QStringLiteral("▦")
                                                                          : QStringLiteral("…"));
            m_button->setStyleSheet(QStringLiteral("QToolButton { background: #6FA1FF; border: 1px solid black;"
                                                   " border-left: none; padding: 0 4px; }"
                                                   "QToolButton:hover { background: #3A7BD5; }"));
            row->addWidget(m_button);
            connect(m_button, &QToolButton::clicked, this, &CaptionedField::onButton);
        }
        // The filter resets the cursor of shown-only fields, places clicks in empty date fields
        // and reformats amounts.
        m_edit->installEventFilter(this);
        setFocusProxy(m_edit);
    }
    // Starts German with a euro pattern; applyScheme also sets the date mask, so a date field has
    // its mask from construction on.
    applyScheme(true, QStringLiteral("#,##0.00 €"));
    updateEditorStyle();
}

QString CaptionedField::caption() const
{
    return m_caption->text();
}

void CaptionedField::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QString CaptionedField::text() const
{
    // A combo with no selection (index -1) gives an empty text.
    if (m_combo)
        return m_combo->currentIndex() < 0 ? QString() : m_combo->currentText();
    const QString text = m_edit->text();
    // A masked field with no digit counts as empty; an untouched date field shows "..", yet text()
    // returns "".
    if (!m_edit->inputMask().isEmpty() && !text.contains(QRegularExpression(QStringLiteral("\\d"))))
        return {};
    return text;
}

void CaptionedField::setText(const QString &text)
{
    if (m_combo) {
        if (text.isEmpty()) {
            m_combo->setCurrentIndex(-1);
            return;
        }
        // Matches the shown model column. A text that is not in the list leaves the selection
        // unchanged.
        const int index = m_combo->findText(text);
        if (index >= 0)
            m_combo->setCurrentIndex(index);
        return;
    }
    m_edit->setText(text);
    // A field only shown shows a long text from its start ("Deutsche Kreditbank Be…", not
    // "…che Kreditbank Berlin").
    if (m_edit->isReadOnly() || !m_edit->isEnabled())
        m_edit->setCursorPosition(0);
}

void CaptionedField::setReadOnly(bool readOnly)
{
    // Making a field read-only also disables its button, so the chooser or calculator cannot write
    // into it.
    if (m_edit)
        m_edit->setReadOnly(readOnly);
    if (m_button)
        m_button->setEnabled(!readOnly);
}

void CaptionedField::setMaxLength(int length)
{
    if (m_edit)
        m_edit->setMaxLength(length);
}

void CaptionedField::setAlignment(Qt::Alignment alignment)
{
    if (m_edit)
        m_edit->setAlignment(alignment);
}

void CaptionedField::setTextColor(const QColor &color)
{
    m_textColor = color;
    updateEditorStyle();
}

QColor CaptionedField::textColor() const
{
    // Falls back to the palette colour when none was set.
    return m_textColor.isValid() ? m_textColor : editor()->palette().color(QPalette::Text);
}

void CaptionedField::setBackground(const QColor &color)
{
    m_background = color;
    updateEditorStyle();
}

QColor CaptionedField::background() const
{
    return m_background.isValid() ? m_background : editor()->palette().color(QPalette::Base);
}

void CaptionedField::updateEditorStyle()
{
    // The editor's own sheet wins over the application's; disabled fields keep the scheme grey,
    // with dark text that stays readable on it.
    // A drop-down opens as a scrolling list below the field, not over it.
    QString sheet = QStringLiteral("%1 { border: 1px solid black;%2")
                        .arg(QLatin1String(m_combo ? "QComboBox" : "QLineEdit"),
                             QLatin1String(m_combo ? " combobox-popup: 0;" : ""));
    // Background and colour enter the sheet only when set; an invalid QColor leaves the scheme's
    // default.
    if (m_background.isValid())
        sheet += QStringLiteral(" background: %1;").arg(m_background.name());
    if (m_textColor.isValid())
        sheet += QStringLiteral(" color: %1;").arg(m_textColor.name());
    sheet += QStringLiteral(" } %1:focus { border-color: #6FA1FF; } %1:disabled { background: rgb(224,224,224);"
                            " color: %2; }")
                 .arg(QLatin1String(m_combo ? "QComboBox" : "QLineEdit"), Style::lockedText.name());
    editor()->setStyleSheet(sheet);
}

QWidget *CaptionedField::editor() const
{
    return m_combo ? static_cast<QWidget *>(m_combo) : static_cast<QWidget *>(m_edit);
}

QString CaptionedField::dateFormat() const
{
    // The date format follows the scheme language, DE or GB.
    return dateFormatFor(m_german ? QStringLiteral("DE") : QStringLiteral("GB"));
}

void CaptionedField::setAmount(double amount)
{
    if (m_edit)
        m_edit->setText(currencyText(amount, m_currency));
}

double CaptionedField::amount(bool *ok) const
{
    // Symbols are stripped, then the text is parsed with the default locale and then the C locale.
    // If both fail the result is 0 and *ok is false.
    const QString text = cleanAmountText(m_edit ? m_edit->text() : QString(), m_currency.symbol);
    bool parsed = false;
    double value = QLocale().toDouble(text, &parsed);
    if (!parsed)
        value = QLocale::c().toDouble(text, &parsed);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0.0;
}

void CaptionedField::setDate(const QDate &date)
{
    if (m_edit)
        m_edit->setText(date.isValid() ? date.toString(dateFormat()) : QString());
}

QDate CaptionedField::date() const
{
    // Parsed with the current language's format; text in the other format gives an invalid QDate.
    return m_edit ? QDate::fromString(m_edit->text(), dateFormat()) : QDate();
}

void CaptionedField::setListColumns(const QList<ListColumn> &columns, bool headersShown)
{
    if (!m_listModel)
        return;
    // clear() drops rows and headers; a width of 0 twips hides the column.
    m_listModel->clear();
    m_listModel->setColumnCount(int(columns.size()));
    int totalWidth = 0;
    for (int i = 0; i < columns.size(); ++i) {
        m_listModel->setHeaderData(i, Qt::Horizontal, columns.at(i).caption);
        // The caption is also kept in kFilledRole so that showListInLanguage can translate the
        // header.
        m_listModel->setHeaderData(i, Qt::Horizontal, columns.at(i).caption, kFilledRole);
        const int width = Style::twipsToPixels(columns.at(i).widthTwips);
        m_listView->setColumnHidden(i, width == 0);
        if (width > 0)
            m_listView->setColumnWidth(i, width);
        totalWidth += width;
    }
    m_listView->setHeaderHidden(!headersShown);
    m_listView->setMinimumWidth(totalWidth + 20);
    if (headersShown) {
        for (int i = 0; i < columns.size(); ++i)
            listColumnFit(m_listView, i, columns.at(i).caption);
    }
}

void CaptionedField::fillList(const DropDownListData &data)
{
    // Data without rows leaves the list and its columns as they were.
    if (!m_listModel || data.rows.isEmpty())
        return;
    QList<ListColumn> columns;
    for (const ::ListColumn &column : data.columns)
        columns << ListColumn {column.caption, column.width};
    setListColumns(columns, data.headersShown);
    m_listEnglish = data.englishTexts;
    for (const QStringList &row : data.rows)
        addListRow(row);
    // The value column is set before showListInLanguage because that pass skips the value column.
    setValueColumn(data.valueColumn);
    showListInLanguage();
    setShownColumn(data.shownColumn);
    if (data.selectedRow >= 0)
        selectListRow(data.selectedRow);
}

void CaptionedField::fillList(const SepaCodeList &list)
{
    QList<ListColumn> columns;
    for (const SepaCodeColumn &column : list.columns)
        columns << ListColumn {column.caption, column.width};
    setListColumns(columns);
    // Code lists bring no English texts, so showListInLanguage shows them through Listenwert.
    m_listEnglish.clear();
    for (const SepaCodeRow &row : list.rows)
        addListRow({row.code, row.label});
    setValueColumn(list.valueColumn);
    showListInLanguage();
    setShownColumn(list.shownColumn);
    // A selected row of -1 clears the selection; a row at or past the count is ignored.
    selectListRow(list.selectedRow);
}

void CaptionedField::clearList()
{
    if (m_listModel)
        m_listModel->removeRows(0, m_listModel->rowCount());
}

void CaptionedField::addListRow(const QStringList &cells)
{
    if (!m_listModel)
        return;
    // A row added to a list filled with no rows (no clients yet) brings its own columns.
    if (m_listModel->columnCount() < cells.size())
        m_listModel->setColumnCount(int(cells.size()));
    QList<QStandardItem *> items;
    // Cells beyond the column count are dropped, and missing cells become empty items because
    // QStringList::value returns an empty string out of range.
    for (int i = 0; i < m_listModel->columnCount(); ++i) {
        auto *item = new QStandardItem(cells.value(i));
        item->setEditable(false);
        // What the widest column cannot show whole shows as the tooltip.
        if (ZellenBreite(m_listView, cells.value(i)) > SpaltenBreiteHoechstens())
            item->setToolTip(cells.value(i));
        items << item;
    }
    const bool wasEmpty = m_listModel->rowCount() == 0;
    m_listModel->appendRow(items);
    for (int i = 0; i < m_listModel->columnCount(); ++i)
        listColumnFit(m_listView, i, cells.value(i));
    // A QComboBox selects index 0 when its first row arrives; resetting to -1 leaves nothing
    // chosen until the user or a caller picks.
    if (wasEmpty)
        m_combo->setCurrentIndex(-1);
}

void CaptionedField::setShownColumn(int column)
{
    m_shownColumn = column;
    // Column numbers are 1-based, model columns 0-based: column 1 is model column 0.
    if (m_combo)
        m_combo->setModelColumn(column - 1);
}

int CaptionedField::listRowCount() const
{
    return m_listModel ? m_listModel->rowCount() : 0;
}

int CaptionedField::currentListRow() const
{
    return m_combo ? m_combo->currentIndex() : -1;
}

void CaptionedField::selectListRow(int row)
{
    // -1 clears the selection; a row past the end is ignored.
    if (m_combo && row < m_combo->count())
        m_combo->setCurrentIndex(row);
}

void CaptionedField::showListInLanguage()
{
    if (!m_listModel)
        return;
    // The German text a cell was filled with stays beside it, so that a language switch shows
    // it again; the value column is what is stored and stays as it is.
    const int role = kFilledRole;
    for (int row = 0; row < m_listModel->rowCount(); ++row) {
        for (int column = 0; column < m_listModel->columnCount(); ++column) {
            // The value column holds the stored code and is never translated.
            if (column + 1 == m_valueColumn)
                continue;
            QStandardItem *item = m_listModel->item(row, column);
            if (!item)
                continue;
            // The first pass stores the current text as the filled text, so repeated switches
            // translate from it and never from a translation.
            if (!item->data(role).isValid())
                item->setData(item->text(), role);
            const QString german = item->data(role).toString();
            const auto english = m_listEnglish.constFind(german);
            // English shows the m_listEnglish entry when one exists; otherwise Listenwert maps the
            // German text.
            const QString shown = english != m_listEnglish.constEnd() && !isGerman() ? *english : Listenwert(german);
            if (item->text() != shown)
                item->setText(shown);
        }
    }
    // Only headers that carry a filled caption are translated.
    for (int column = 0; column < m_listModel->columnCount(); ++column) {
        const QVariant caption = m_listModel->headerData(column, Qt::Horizontal, role);
        if (caption.isValid())
            m_listModel->setHeaderData(column, Qt::Horizontal, Listenwert(caption.toString()));
    }
}

// The text a cell was filled with: a list shown in English still hands its callers the stored
// German value or date.
QString CaptionedField::listCell(int row, int column) const
{
    if (!m_listModel || row < 0 || row >= m_listModel->rowCount())
        return {};
    // Column is 1-based; the filled text is preferred over the shown one.
    const QModelIndex index = m_listModel->index(row, column - 1);
    const QVariant filled = index.data(kFilledRole);
    return filled.isValid() ? filled.toString() : index.data().toString();
}

QString CaptionedField::shownListCell(int row, int column) const
{
    if (!m_listModel || row < 0 || row >= m_listModel->rowCount())
        return {};
    return m_listModel->index(row, column - 1).data().toString();
}

QString CaptionedField::value() const
{
    return listCell(currentListRow(), m_valueColumn);
}

bool CaptionedField::setValue(const QString &value)
{
    for (int row = 0; row < listRowCount(); ++row) {
        // Case-insensitive match on the value column; the first match wins, and no match leaves
        // the selection as it was and returns false.
        if (listCell(row, m_valueColumn).compare(value, Qt::CaseInsensitive) == 0) {
            m_combo->setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

void CaptionedField::applyScheme(bool german, const QString &currencyFormat)
{
    // The date is read with the old format before m_german changes, then written back in the new
    // one, so a day.month.year entry becomes year-month-day.
    const QDate shownDate = (m_format == Date || m_format == DateAlt) ? date() : QDate();
    m_german = german;
    showListInLanguage();
    setFont(Style::schemeFont(10));
    switch (m_format) {
    case Amount: {
        Style::setHintToolTip(m_button,
                              german ? QStringLiteral("Währung inkl. Taschenrechner")
                                     : QStringLiteral("Currency incl. Calculator"));
        m_calculatorCaption = german ? QStringLiteral("Rechner") : QStringLiteral("Calculator");
        m_currency = currencyPatternOf(currencyFormat);
        break;
    }
    case Date:
    case DateAlt:
        Style::setHintToolTip(m_button, german ? QStringLiteral("Kalender öffnen") : QStringLiteral("Open Calendar"));
        // The mask follows the language; setDate below then writes the kept date into it.
        m_edit->setInputMask(german ? QStringLiteral("99.99.9999") : QStringLiteral("9999-99-99"));
        if (shownDate.isValid())
            setDate(shownDate);
        break;
    case File:
        Style::setHintToolTip(m_button, german ? QStringLiteral("Datei auswählen") : QStringLiteral("Choose file"));
        break;
    case Folder:
        Style::setHintToolTip(m_button, german ? QStringLiteral("Ordner auswählen") : QStringLiteral("Choose folder"));
        break;
    default:
        break;
    }
}

QString CaptionedField::buttonToolTip() const
{
    return m_button ? Style::hintToolTipText(m_button) : QString();
}

QString CaptionedField::inputMask() const
{
    return m_edit ? m_edit->inputMask() : QString();
}

void CaptionedField::click()
{
    if (m_combo) {
        m_combo->showPopup();
        return;
    }
    if (m_button && m_button->isEnabled())
        onButton();
}

bool CaptionedField::eventFilter(QObject *watched, QEvent *event)
{
    // A field that turns into one only shown shows its text from the start as well.
    if (watched == m_edit && (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)
        && (m_edit->isReadOnly() || !m_edit->isEnabled()))
        m_edit->setCursorPosition(0);
    // A click into an empty date field starts typing at its first digit, wherever it landed.
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease && (m_format == Date || m_format == DateAlt)
        && !m_edit->text().contains(QRegularExpression(QStringLiteral("\\d")))) {
        m_edit->deselect();
        m_edit->setCursorPosition(0);
    }
    // An amount is shown in the currency format once the user leaves the field.
    if (watched == m_edit && event->type() == QEvent::FocusOut && m_format == Amount && !m_edit->text().isEmpty()) {
        // In whole cents: a third decimal stays as typed, to be refused, never rounded away.
        if (m_currency.decimals == 2) {
            // With two decimals typedAmountCents refuses a third decimal, and the text is then
            // left as typed; other currencies go through the double conversion.
            if (const std::optional<qint64> value = typedAmountCents(m_edit->text())) {
                const QString number = formatCentsNumber(*value);
                // The symbol follows after a space when the currency has one.
                m_edit->setText(m_currency.symbol.isEmpty() ? number : number + QLatin1Char(' ') + m_currency.symbol);
            }
        } else {
            bool ok = false;
            const double value = amount(&ok);
            if (ok)
                setAmount(value);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CaptionedField::onButton()
{
    switch (m_format) {
    case Amount:
        openCalculator();
        break;
    case Date:
    case DateAlt:
        openCalendar();
        break;
    case File: {
        // startPath gives the typed path or the user's home folder.
        const QString path = Dialogs::service().openFile(this, caption(), startPath(), QString());
        if (!path.isEmpty()) {
            m_edit->setText(path);
            // editingFinished fires only when a path was chosen; cancelling leaves the text
            // untouched.
            emit editingFinished();
        }
        break;
    }
    case Folder: {
        const QString path = Dialogs::service().folder(this, caption(), startPath());
        if (!path.isEmpty()) {
            m_edit->setText(path);
            emit editingFinished();
        }
        break;
    }
    default:
        break;
    }
}

QString CaptionedField::startPath() const
{
    // The chooser of an empty field starts in the user's home, not wherever the program was started.
    const QString text = m_edit->text().trimmed();
    return text.isEmpty() ? QDir::homePath() : text;
}

void CaptionedField::openCalendar()
{
    auto *menu = new QMenu(this);
    // The menu deletes itself once closed, calendar with it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *calendar = new QCalendarWidget(menu);
    calendar->setGridVisible(true);
    calendar->setStyleSheet(QStringLiteral("QTableView { gridline-color: red; }"));
    if (date().isValid())
        calendar->setSelectedDate(date());
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu](const QDate &chosen) {
        setDate(chosen);
        menu->close();
        emit editingFinished();
    });
    // The calendar pops up just below the edit field.
    menu->popup(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
}

void CaptionedField::openCalculator()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("calculator"));
    dialog.setWindowTitle(m_calculatorCaption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *expression = new QLineEdit(&dialog);
    expression->setAlignment(Qt::AlignRight);
    bool ok = false;
    const double current = amount(&ok);
    if (ok)
        expression->setText(QLocale().toString(current, 'f', m_currency.decimals).remove(QLocale().groupSeparator()));
    auto *result = new QLabel(&dialog);
    result->setAlignment(Qt::AlignRight);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(expression);
    layout->addWidget(result);
    layout->addWidget(buttons);
    // Each evaluation shows the result or "?" and enables OK only when there is a value.
    const auto evaluate = [expression, result, buttons, this] {
        QString text = expression->text();
        text.remove(QLocale().groupSeparator());
        const std::optional<double> value = Expression(text).evaluate();
        result->setText(value ? QLocale().toString(*value, 'f', m_currency.decimals) : QStringLiteral("?"));
        buttons->button(QDialogButtonBox::Ok)->setEnabled(value.has_value());
        return value;
    };
    connect(expression, &QLineEdit::textChanged, &dialog, evaluate);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    evaluate();
    if (dialog.exec() == QDialog::Accepted) {
        // Evaluated again on accept; OK is enabled only with a value, so an accepted dialog
        // normally writes one.
        if (const std::optional<double> value = evaluate()) {
            setAmount(*value);
            emit editingFinished();
        }
    }
}
