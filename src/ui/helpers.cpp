/*
 * Shared helpers for the data-entry windows: checking and marking required fields, clearing and
 * locking lists of controls, moving a database cursor with four navigation buttons whose enabled
 * state follows the row, and copying a chosen client row into bank fields. It also builds and
 * sorts row lists whose columns grow to fit their values, with tooltips for cut text, and opens
 * addresses, programs and documents through the dialog service. Controls are told apart by
 * qobject_cast, checking CaptionedField before the plain Qt widgets. Navigation buttons are found
 * by the object names cmdNav(0) to cmdNav(3).
 */
#include "ui/helpers.h"

#include "base/appstate.h"
#include "db/cursor.h"
#include "db/dberror.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/columnfit.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>

namespace {
// The text of a control that has one; std::nullopt for controls without text.
std::optional<QString> textOf(QWidget *control)
{
    // Types are tried in this order, and the first match decides which text is read.
    if (auto *field = qobject_cast<CaptionedField *>(control))
        return field->text();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *text = qobject_cast<QTextEdit *>(control))
        return text->toPlainText();
    if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        return text->toPlainText();
    // Controls of any other type are not checked for emptiness.
    return std::nullopt;
}

void paint(QWidget *control, const QColor &color)
{
    // CaptionedField paints its own background; other controls get a style sheet, which replaces
    // any style sheet they had.
    if (auto *field = qobject_cast<CaptionedField *>(control)) {
        field->setBackground(color);
        return;
    }
    // An invalid colour clears the style sheet and turns auto fill off, giving back the control's
    // usual look.
    if (color.isValid())
        control->setStyleSheet(QStringLiteral("background: %1;").arg(color.name()));
    else
        control->setStyleSheet(QString());
    control->setAutoFillBackground(color.isValid());
}

QAbstractButton *navButton(QWidget *window, int index)
{
    // Looked up by object name, so a window without that button just gets nullptr.
    return window->findChild<QAbstractButton *>(QStringLiteral("cmdNav(%1)").arg(index));
}

void enableNav(QWidget *window, bool backwards, bool forwards)
{
    // Buttons 0 and 1 lead backwards, 2 and 3 forwards; missing buttons are skipped.
    for (int i = 0; i < 4; ++i) {
        if (QAbstractButton *button = navButton(window, i))
            button->setEnabled(i < 2 ? backwards : forwards);
    }
}

QIcon arrowIcon(int index)
{
    // 0 "<<", 1 "<", 2 ">", 3 ">>": one or two triangles with a bar at the outer end.
    QPixmap pixmap(24, 24);
    // Transparent, so only the drawn shapes show on the button.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Style::accentDark);
    const bool left = index < 2;
    const bool doubled = index == 0 || index == 3;
    // Each triangle is 8 pixels wide and spans y 5 to 19 around the middle line y 12; x is its
    // left edge, and the point faces the arrow's direction.
    const auto triangle = [&](qreal x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x, 12);
            path.lineTo(x + 8, 5);
            path.lineTo(x + 8, 19);
        } else {
            path.moveTo(x + 8, 12);
            path.lineTo(x, 5);
            path.lineTo(x, 19);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    if (doubled) {
        // Left double arrows have triangles at x 6 and 13, overlapping by one pixel, with the bar
        // at x 3 to 5; right ones have triangles at x 4 and 11 with the bar at x 19 to 21.
        triangle(left ? 6 : 4);
        triangle(left ? 13 : 11);
        p.drawRect(left ? QRectF(3, 5, 2, 14) : QRectF(19, 5, 2, 14));
    } else {
        // A single triangle at x 8 spans 8 to 16, centred in the 24-pixel square.
        triangle(8);
    }
    return QIcon(pixmap);
}
} // namespace

// Returns true when something is missing and the message was shown, false when every checked field
// is filled.
bool PflichtfelderPruefen(const QList<QWidget *> &controls)
{
    int count = 0;
    QWidget *firstEmpty = nullptr;
    for (QWidget *control : controls) {
        // Labels wait for the second pass; null entries are skipped.
        if (!control || qobject_cast<QLabel *>(control))
            continue;
        const std::optional<QString> text = textOf(control);
        if (!text)
            continue;
        // Filled fields get their mark removed, so a field filled since the last check loses its
        // colour.
        if (text->isEmpty()) {
            paint(control, Style::requiredField);
            ++count;
            // Only the first empty field in list order takes the focus.
            if (!firstEmpty) {
                firstEmpty = control;
                control->setFocus();
            }
        } else {
            paint(control, QColor());
        }
    }
    // Labels are checked after all other controls, so they are counted and marked but never chosen
    // as the field to focus.
    for (QWidget *control : controls) {
        auto *label = qobject_cast<QLabel *>(control);
        if (!label)
            continue;
        if (label->text().isEmpty()) {
            paint(label, Style::requiredField);
            ++count;
        } else {
            paint(label, QColor());
        }
    }
    // Nothing missing: no message, and the marks were already cleared above.
    if (count == 0)
        return false;
    // Example: two empty fields and one empty label give a count of 3 in the message.
    const QString text = isGerman()
        ? QStringLiteral("Sie haben %1 Feld(er) nicht mit Daten gefüllt.\nBitte tragen Sie dort Wert(e) ein, damit "
                         "die Verarbeitung fortgeführt werden kann.")
              .arg(count)
        : QStringLiteral("You have %1 Field (s) not filled with data.\nPlease enter a value there, so that processing "
                         "can continue.")
              .arg(count);
    // The first control serves as the dialog's parent; for an empty list value(0) gives nullptr.
    Dialogs::message(controls.value(0), text, DialogService::Icon::Critical);
    if (firstEmpty) {
        // Focus goes back to the first empty field once the box closes, and a CaptionedField there
        // is also clicked.
        firstEmpty->setFocus();
        if (auto *field = qobject_cast<CaptionedField *>(firstEmpty))
            field->click();
    }
    return true;
}

void FelderLeeren(const QList<QWidget *> &controls)
{
    for (QWidget *control : controls) {
        // Each control is cleared by its first matching type; an editable combo loses its typed
        // text, any other combo loses its selection, and other kinds are left alone.
        if (auto *field = qobject_cast<CaptionedField *>(control))
            field->setText(QString());
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->clear();
        else if (auto *label = qobject_cast<QLabel *>(control))
            label->clear();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->isEditable() ? combo->clearEditText() : combo->setCurrentIndex(-1);
        else if (auto *text = qobject_cast<QTextEdit *>(control))
            text->clear();
        else if (auto *text = qobject_cast<QPlainTextEdit *>(control))
            text->clear();
    }
}

void TextBegrenzen(QPlainTextEdit *edit, int maxLength)
{
    // Cutting calls setPlainText, which emits textChanged again; that second run finds the text
    // within the limit and returns, so it goes no further. The edit as context object ends the
    // connection with the edit.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxLength] {
        const QString text = edit->toPlainText();
        if (text.size() <= maxLength)
            return;
        edit->setPlainText(text.left(maxLength));
        // The cursor is put at the end after the text is replaced.
        edit->moveCursor(QTextCursor::End);
    });
}

// The first parameter is not used; each non-null control is enabled or disabled as a whole.
void FelderSperren(QWidget *, bool locked, const QList<QWidget *> &controls)
{
    for (QWidget *control : controls) {
        if (control)
            control->setEnabled(!locked);
    }
}

// button is the index of the pressed navigation button (0 first, 1 previous, 2 next, 3 last);
// afterwards the buttons are set to match where the cursor stands.
void Navigieren(QWidget *window, int button, Cursor &cursor)
{
    try {
        switch (button) {
        case 0:
            cursor.moveFirst();
            break;
        case 1:
            cursor.movePrevious();
            // Stepping back from the first row leaves the cursor before it, so it is put back on
            // the first.
            if (cursor.bof())
                cursor.moveFirst();
            break;
        case 2:
            cursor.moveNext();
            if (cursor.eof())
                cursor.moveLast();
            break;
        case 3:
            cursor.moveLast();
            break;
        default:
            // Other indices move nothing but still refresh the buttons below.
            break;
        }
    } catch (const DbError &) {
        // an empty cursor or no current row: nothing to move
    }
    // The buttons lead only where there is a row: none with a single row, no way back from the
    // first, no way on from the last.
    if (cursor.isOpen() && cursor.recordCount() > 0) {
        // A cursor left before the first or after the last row (a row deleted) stays on a row.
        if (cursor.eof())
            cursor.moveLast();
        else if (cursor.bof())
            cursor.moveFirst();
        // Example with five rows: at position 0 back is off and forward on, and at position 4
        // forward is off. With one row both 0 > 0 and 0 < 0 fail, so all four are off. A closed or
        // empty cursor leaves the buttons as they were.
        const int position = cursor.position();
        enableNav(window, position > 0, position < cursor.recordCount() - 1);
    }
}

void NavigationsSymbole(QWidget *window, bool visible)
{
    // Each button present loses its text and gets the arrow drawn for its index; its visibility is
    // set in the same pass.
    for (int i = 0; i < 4; ++i) {
        QAbstractButton *button = navButton(window, i);
        if (!button)
            continue;
        button->setVisible(visible);
        button->setText(QString());
        button->setIcon(arrowIcon(i));
        button->setIconSize(QSize(20, 20));
    }
}

bool MandantUebernehmen(const MandantFelder &felder)
{
    const CaptionedField *clients = felder.Mandanten;
    const int row = clients->currentListRow();
    // No clients or no current row: nothing is copied, and false tells the caller.
    if (clients->listRowCount() == 0 || row < 0)
        return false;
    // The fields take fixed cells of the client row, in the order 6, 4, 2, 5, 3 and 7.
    felder.Bankname->setText(clients->listCell(row, 6));
    felder.BLZ->setText(clients->listCell(row, 4));
    felder.Konto->setText(clients->listCell(row, 2));
    felder.BICFI->setText(clients->listCell(row, 5));
    felder.IBAN->setText(clients->listCell(row, 3));
    felder.SEPAID->setText(clients->listCell(row, 7));
    const QString land = clients->listCell(row, 8);
    // An empty Land cell, or one that setValue rejects, clears the Land selection instead of
    // keeping the previous one.
    if (land.isEmpty() || !felder.Land->setValue(land))
        felder.Land->selectListRow(-1);
    return true;
}

QTreeView *ZeilenListe(const QString &name, QAbstractItemModel *model, QWidget *parent)
{
    auto *list = new QTreeView(parent);
    list->setObjectName(name);
    list->setModel(model);
    // No tree decoration, whole-row single selection and no editing make a flat, read-only row
    // list.
    list->setRootIsDecorated(false);
    // Rows of one height: a list of many thousand rows scrolls without measuring each.
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view emits customContextMenuRequested instead of showing a default menu.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The last column keeps its own width instead of filling the view, so the widths set by
    // SpaltenBreiteAnpassen hold.
    list->header()->setStretchLastSection(false);
    return list;
}

void SpalteSortieren(QAbstractItemView *list, int column)
{
    if (!list || !list->model())
        return;
    // The first click sorts ascending, each further one flips the direction.
    const char *key = "zxSortAscending";
    const QVariant last = list->property(key);
    // Example: with no stored property the list sorts ascending and stores true; the next call
    // reads true, sorts descending and stores false; the one after sorts ascending again. The flag
    // is per view, not per column, so sorting another column continues the flip.
    const Qt::SortOrder wanted = last.isValid() && last.toBool() ? Qt::DescendingOrder : Qt::AscendingOrder;
    list->setProperty(key, wanted == Qt::AscendingOrder);
    list->model()->sort(column, wanted);
    // Only tree and table views get a sort indicator; other views are sorted without one.
    if (auto *tree = qobject_cast<QTreeView *>(list))
        tree->header()->setSortIndicator(column, wanted);
    else if (auto *table = qobject_cast<QTableView *>(list))
        table->horizontalHeader()->setSortIndicator(column, wanted);
}

namespace {
// The rows measured for a column's width: enough for any list a person reads through.
constexpr int kMeasuredRows = 2000;

// Shows the full text of a cell that its column cuts, for views whose model gives no tooltip.
class CutTextTips : public QObject
{
public:
    // Parented to the viewport, so it is deleted with it; the object name lets
    // SpaltenBreiteAnpassen see that one is already installed.
    explicit CutTextTips(QAbstractItemView *view)
        : QObject(view->viewport())
        , m_view(view)
    {
        setObjectName(QStringLiteral("zxCutTextTips"));
    }

protected:
    // Tooltip events it handles are consumed, so the default tooltip never shows for those cells.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        // Points outside any cell, and cells whose model gives a tooltip, get the default
        // handling.
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return QObject::eventFilter(watched, event);
        const QString text = index.data().toString();
        const QRect cell = m_view->visualRect(index);
        // A text that fits its cell hides any tooltip still showing from another cell.
        if (text.isEmpty() || ZellenBreite(m_view, text) <= cell.width()) {
            QToolTip::hideText();
            return true;
        }
        // Passing the cell keeps the tooltip up only while the mouse stays inside it.
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        return true;
    }

private:
    // The view whose cells are measured; the filter itself watches that view's viewport.
    QAbstractItemView *m_view;
};
} // namespace

void SpaltenBreiteAnpassen(QTreeView *list)
{
    if (!list || !list->model())
        return;
    // Found by object name among the viewport's direct children, so repeated calls install only
    // one filter.
    if (!list->viewport()->findChild<QObject *>(QStringLiteral("zxCutTextTips"), Qt::FindDirectChildrenOnly))
        list->viewport()->installEventFilter(new CutTextTips(list));
    const QAbstractItemModel *model = list->model();
    QHeaderView *header = list->header();
    const QAbstractItemView *view = list;
    // At most kMeasuredRows rows are read, so a longer list is sized by its first rows.
    const int rows = qMin(model->rowCount(), kMeasuredRows);
    for (int i = 0; i < model->columnCount(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        // Every row counts, not only those on screen: a long value further down is not cut.
        int content = view->sizeHintForColumn(i);
        // The row loop stops once the limit is reached, since no wider value could widen the
        // column further.
        for (int row = 0; row < rows && content < SpaltenBreiteHoechstens(); ++row)
            content = qMax(content, ZellenBreite(list, model->index(row, i).data().toString()));
        // Example: a header hint of 80, content of 300 and a limit of 400 give 300; content of 900
        // gives 400, and the cut cells then show tooltips. A column is only ever widened here,
        // never narrowed.
        const int wanted = qMax(header->sectionSizeHint(i), qMin(content, SpaltenBreiteHoechstens()));
        if (wanted > header->sectionSize(i))
            header->resizeSection(i, wanted);
    }
}

void AdresseOeffnen(const QString &text, QWidget *parent)
{
    // Surrounding spaces are dropped before the address is classified.
    const QString address = text.trimmed();
    switch (addressActionFor(address)) {
    case AddressAction::Nothing:
        return;
    case AddressAction::Browser: {
        const QUrl url = webAddressFor(address);
        // A web address the desktop cannot open is reported in its display form.
        if (!Dialogs::service().openUrl(url))
            Dialogs::message(parent, MessageText(186).arg(url.toDisplayString()), DialogService::Icon::Warning);
        return;
    }
    case AddressAction::Refused:
        Dialogs::message(parent, MessageText(180).arg(address), DialogService::Icon::Warning);
        return;
    case AddressAction::Program:
        break;
    }
    // The text may come from a database others can edit: the one file it names is checked,
    // shown and started only when the user agrees, without a shell and without arguments.
    static const QHash<ProgramProblem, int> problems {
        {ProgramProblem::Missing, 181}, {ProgramProblem::NotAFile, 182}, {ProgramProblem::NotExecutable, 183}};
    // Each problem kind has its own message; on any problem the program is not offered for
    // starting.
    const ProgramProblem problem = programProblem(address);
    if (problem != ProgramProblem::None) {
        Dialogs::message(parent, MessageText(problems.value(problem)).arg(address), DialogService::Icon::Warning);
        return;
    }
    // The question defaults to No, so pressing Enter alone never starts the program.
    if (!Dialogs::question(parent, MessageText(184).arg(address), true))
        return;
    QString error;
    // The reason the service gives is shown together with the address.
    if (!Dialogs::service().startProgram(address, &error))
        Dialogs::message(parent, MessageText(185).arg(address, error), DialogService::Icon::Warning);
}

void DokumentOeffnen(const QString &path)
{
    // The path goes to the desktop as a local file URL; the warning has no parent window and its
    // text is in German only.
    if (!Dialogs::service().openUrl(QUrl::fromLocalFile(path))) {
        Dialogs::message(nullptr,
                         QStringLiteral("Das Benutzerhandbuch konnte nicht geladen werden!\nEs konnte kein Programm "
                                        "zum Anzeigen von PDF-Dateien ermittelt werden!"),
                         DialogService::Icon::Warning);
    }
}
