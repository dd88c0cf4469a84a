/*
 * Reads a window's texts from the language database and writes them onto its controls, matching
 * the window's objectName to FormularName and each control's objectName to Feldname.
 * SpracheAnwenden walks every named child once. It loads label and popup rows up front into hashes
 * and queries tab and list-header rows per control; toolbars and lists go through helpers that
 * share headerOf. The language column is always chosen by languageColumn, so only "DE" or "GB" is
 * ever spliced into the SQL. Every public reader first checks that the database is flagged
 * available and open, and catches DbError, so a failed query keeps the texts already shown.
 */
#include "ui/language.h"

#include "base/appstate.h"
#include "base/datetext.h"
#include "db/database.h"
#include "db/databases.h"
#include "ui/captionedfield.h"
#include "ui/style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>

#include <memory>

namespace {
// Both the application flag and the open handle must hold; every public function here returns
// early or falls back when this is false.
bool languageDatabaseUsable()
{
    return AppState::instance().LanguageDatabaseAvailable && LanguageDatabase().isOpen();
}

// Only tree and table views have a horizontal header here; any other view yields null, which makes
// applyListHeaders and SpaltenSpeichern return without doing anything.
QHeaderView *headerOf(QAbstractItemView *list)
{
    if (auto *tree = qobject_cast<QTreeView *>(list))
        return tree->header();
    if (auto *table = qobject_cast<QTableView *>(list))
        return table->horizontalHeader();
    return nullptr;
}

// Rows of one table for the window, keyed by field name, in ID order.
QHash<QString, QString> textsByField(const QString &table, const QString &form, const QString &column)
{
    // The first row per field wins: with ORDER BY ID, a duplicate Feldname keeps the text of its
    // lowest ID, because the contains check skips later rows.
    QHash<QString, QString> texts;
    QSqlQuery q = LanguageDatabase().exec(
        QStringLiteral("SELECT Feldname, %1 FROM %2 WHERE FormularName = :form ORDER BY ID").arg(column, table),
        {{QStringLiteral("form"), form}});
    while (q.next()) {
        if (!texts.contains(q.value(0).toString()))
            texts.insert(q.value(0).toString(), q.value(1).toString());
    }
    return texts;
}

// Header texts and widths (twips) of a list's columns from LabelUebersetzungListView.
void applyListHeaders(QAbstractItemView *list, const QString &form, const QString &column)
{
    QHeaderView *header = headerOf(list);
    QAbstractItemModel *model = list->model();
    if (!header || !model)
        return;
    // Rows are matched to columns by position, not by name: the n-th row in Index1, ID order
    // labels column n.
    QSqlQuery q = LanguageDatabase().exec(
        QStringLiteral("SELECT %1, Width FROM LabelUebersetzungListView WHERE FormularName = :form AND "
                       "ListView = :list ORDER BY Index1, ID")
            .arg(column),
        {{QStringLiteral("form"), form}, {QStringLiteral("list"), list->objectName()}});
    // Stops at whichever runs out first. Example: a model with 5 columns and 3 rows relabels
    // columns 0 to 2, and columns 3 and 4 keep their model headings; extra rows are ignored.
    for (int i = 0; i < model->columnCount() && q.next(); ++i) {
        model->setHeaderData(i, Qt::Horizontal, q.value(0).toString());
        bool ok = false;
        // Width is stored as text, parsed as a double and truncated, so "1440.7" gives 1440; an
        // empty or non-numeric width leaves the section size alone while the header text is still
        // set.
        const int width = int(q.value(1).toString().toDouble(&ok));
        if (ok)
            header->resizeSection(i, Style::twipsToPixels(width));
    }
}

// Separators are dropped so that the list positions line up with the Popup table's Item numbers,
// where Item 1 is the first non-separator entry.
QList<QAction *> entriesOf(QMenu *menu)
{
    QList<QAction *> entries;
    if (!menu)
        return entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action;
    }
    return entries;
}

// Toolbar actions and the entries of their drop-down menus are matched by objectName against
// Feldname; the tooltip columns are named by the language column plus the suffixes ToolTipText and
// ToolTipTitel.
void applyToolBar(QToolBar *bar, const QString &form, const QString &column)
{
    struct BarRow
    {
        QString text, toolTip, title;
    };
    QHash<QString, BarRow> rows;
    // Rows whose German text is "-" are excluded, so they never rename anything; with a duplicate
    // Feldname, insert keeps the last row in POS order.
    QSqlQuery q = LanguageDatabase().exec(
        QStringLiteral("SELECT Feldname, %1, %1ToolTipText, %1ToolTipTitel FROM tblLabelUebersetzungBar "
                       "WHERE FormularName = :form AND DE <> '-' ORDER BY POS")
            .arg(column),
        {{QStringLiteral("form"), form}});
    while (q.next())
        rows.insert(q.value(0).toString(),
                    BarRow {q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    // Without rows the bar stays untouched, fonts included.
    if (rows.isEmpty())
        return;
    for (QAction *action : bar->actions()) {
        const auto row = rows.constFind(action->objectName());
        // An empty objectName is skipped explicitly, so a row with an empty Feldname cannot match
        // unnamed actions.
        if (action->objectName().isEmpty() || row == rows.constEnd())
            continue;
        action->setText(row->text);
        // Every renamed action loses bold, whatever its design font was.
        QFont font = action->font();
        font.setBold(false);
        action->setFont(font);
        Style::setHintToolTip(action, row->toolTip, row->title);
        for (QAction *entry : entriesOf(action->menu())) {
            const auto entryRow = rows.constFind(entry->objectName());
            // Entries whose text is "-" keep it even when a row matches their name.
            if (entry->text() == QLatin1String("-") || entryRow == rows.constEnd())
                continue;
            entry->setText(entryRow->text);
        }
    }
}
} // namespace

bool isGerman()
{
    // Only the exact code "DE" counts; an empty or any other code is treated as not German.
    return AppState::instance().LanguageCode == QLatin1String("DE");
}

QString languageColumn(const QString &languageCode)
{
    // Everything other than "GB", empty included, maps to "DE", so an unknown code reads German
    // texts; this return value is the only text placed into SQL column names.
    return languageCode == QLatin1String("GB") ? QStringLiteral("GB") : QStringLiteral("DE");
}

void SpracheAnwenden(QWidget *window, const QString &languageCode)
{
    if (!window || !languageDatabaseUsable())
        return;
    const QString form = window->objectName();
    const QString column = languageColumn(languageCode);
    // The wait cursor is set before the try and restored after the catch, so a DbError still
    // restores it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QHash<QString, QString> labels = textsByField(QStringLiteral("LabelUebersetzung"), form, column);
        // Popup texts per field, keyed by Item number; a later row with the same field and Item
        // overwrites an earlier one.
        QHash<QString, QHash<int, QString>> popups;
        {
            QSqlQuery q = LanguageDatabase().exec(
                QStringLiteral("SELECT Feldname, Item, %1 FROM Popup WHERE FormularName = :form").arg(column),
                {{QStringLiteral("form"), form}});
            while (q.next())
                popups[q.value(0).toString()].insert(q.value(1).toInt(), q.value(2).toString());
        }
        const QFont font = Style::schemeFont(10);
        // findChildren searches recursively, so controls inside frames, tab pages and toolbars are
        // visited as well as the toolbars themselves.
        const QList<QWidget *> controls = window->findChildren<QWidget *>();
        for (QWidget *control : controls) {
            const QString name = control->objectName();
            // Unnamed controls cannot match any row, and they keep their font too.
            if (name.isEmpty())
                continue;
            // Toolbar buttons keep the toolbar's own size, labels the size their window gave them.
            if (!qobject_cast<QToolBar *>(control) && !qobject_cast<QToolBar *>(control->parentWidget())
                && !qobject_cast<QLabel *>(control))
                control->setFont(font);

            // A push button whose name has Popup rows gets its menu entries renamed by Item,
            // 1-based over non-separator entries: Item 2 sets entries.at(1), and Items outside
            // 1..count are ignored. Its hint tooltip is then cleared.
            if (auto *button = qobject_cast<QPushButton *>(control); button && popups.contains(name)) {
                const QList<QAction *> entries = entriesOf(button->menu());
                for (auto it = popups.value(name).constBegin(); it != popups.value(name).constEnd(); ++it) {
                    if (it.key() >= 1 && it.key() <= entries.size())
                        entries.at(it.key() - 1)->setText(it.value());
                }
                Style::setHintToolTip(button, QString());
            }
            // Toolbars skip the label, tab and list steps below; applyToolBar handles their
            // actions.
            if (auto *bar = qobject_cast<QToolBar *>(control)) {
                applyToolBar(bar, form, column);
                continue;
            }
            // One LabelUebersetzung text per control. The control's type decides whether it
            // becomes the caption, title or text; other types with a row are left unchanged.
            const auto label = labels.constFind(name);
            if (label != labels.constEnd()) {
                if (auto *field = qobject_cast<CaptionedField *>(control)) {
                    field->setCaption(label.value());
                } else if (auto *frame = qobject_cast<QGroupBox *>(control)) {
                    frame->setTitle(label.value());
                } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
                    button->setText(label.value());
                } else if (auto *text = qobject_cast<QLabel *>(control)) {
                    text->setText(label.value());
                    // The label's tooltip is cleared along with the new text.
                    text->setToolTip(QString());
                }
            }
            // Tab captions are positional: the n-th row in ID order names tab n, stopping when
            // either rows or tabs run out.
            if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
                QSqlQuery q = LanguageDatabase().exec(
                    QStringLiteral("SELECT %1 FROM LabelUebersetzungSSTab WHERE FormularName = :form AND SSTab = :tab "
                                   "ORDER BY ID")
                        .arg(column),
                    {{QStringLiteral("form"), form}, {QStringLiteral("tab"), name}});
                for (int i = 0; q.next() && i < tabs->count(); ++i)
                    tabs->setTabText(i, q.value(0).toString());
                tabs->tabBar()->setFont(font);
                // Only the tab widget named "SSTab" is reset to its first page.
                if (name == QLatin1String("SSTab"))
                    tabs->setCurrentIndex(0);
            }
            // Tree and table views get their stored captions and widths, then the scheme font on
            // their header.
            if (auto *list = qobject_cast<QAbstractItemView *>(control); list && headerOf(list)) {
                applyListHeaders(list, form, column);
                headerOf(list)->setFont(font);
            }
        }
    } catch (const DbError &) {
        // a damaged language table leaves the texts as they are
    }
    QApplication::restoreOverrideCursor();
}

QString FormularTitel(QWidget *window)
{
    // The same fixed text is returned when the database is unusable, when no row matches and when
    // the query throws; a row with an empty text is returned as empty.
    if (!window || !languageDatabaseUsable())
        return QStringLiteral("No Entry in Database");
    try {
        QSqlQuery q = LanguageDatabase().exec(QStringLiteral("SELECT %1 FROM Formulare WHERE Formularname = :form")
                                                  .arg(languageColumn(AppState::instance().LanguageCode)),
                                              {{QStringLiteral("form"), window->objectName()}});
        if (q.next())
            return q.value(0).toString();
    } catch (const DbError &) {
    }
    return QStringLiteral("No Entry in Database");
}

void SpaltenLaden(QWidget *window, QAbstractItemView *list)
{
    if (!window || !list)
        return;
    // The list font is set even without the language database, so lists look the same either way;
    // only headers and widths depend on it.
    list->setFont(Style::schemeFont(10));
    if (!languageDatabaseUsable())
        return;
    try {
        applyListHeaders(list, window->objectName(), languageColumn(AppState::instance().LanguageCode));
    } catch (const DbError &) {
    }
}

// Widths go back in twips to the same rows that SpaltenLaden reads, matched by the same Index1, ID
// order.
void SpaltenSpeichern(QWidget *window, QAbstractItemView *list)
{
    QHeaderView *header = headerOf(list);
    if (!window || !list || !header || !list->model() || !languageDatabaseUsable())
        return;
    Database &db = LanguageDatabase();
    const QVariantMap key {{QStringLiteral("form"), window->objectName()},
                           {QStringLiteral("list"), list->objectName()}};
    try {
        QList<qint64> ids;
        QSqlQuery q = db.exec(QStringLiteral("SELECT ID FROM LabelUebersetzungListView WHERE FormularName = :form AND "
                                             "ListView = :list ORDER BY Index1, ID"),
                              key);
        while (q.next())
            ids << q.value(0).toLongLong();
        // commit is reached only when every statement before it succeeded.
        Transaction transaction(db);
        const int columns = list->model()->columnCount();
        // With no rows yet, one row per column is inserted, Index1 counting from 1 and the current
        // header text stored as DE, so the next load finds them in column order.
        if (ids.isEmpty()) {
            for (int i = 0; i < columns; ++i) {
                QVariantMap row = key;
                row.insert(QStringLiteral("idx"), i + 1);
                row.insert(QStringLiteral("de"), list->model()->headerData(i, Qt::Horizontal).toString());
                row.insert(QStringLiteral("width"), QString::number(Style::pixelsToTwips(header->sectionSize(i))));
                db.execute(QStringLiteral("INSERT INTO LabelUebersetzungListView (FormularName, ListView, Index1, DE, "
                                          "Width) VALUES (:form, :list, :idx, :de, :width)"),
                           row);
            }
        } else {
            // Existing rows only get their widths updated, position by position; surplus columns
            // or rows stay as they are, and header texts are never rewritten.
            for (int i = 0; i < columns && i < ids.size(); ++i) {
                db.execute(QStringLiteral("UPDATE LabelUebersetzungListView SET Width = :width WHERE ID = :id"),
                           {{QStringLiteral("width"), QString::number(Style::pixelsToTwips(header->sectionSize(i)))},
                            {QStringLiteral("id"), ids.at(i)}});
            }
        }
        transaction.commit();
    } catch (const DbError &) {
    }
}

QString UebersetzterText(const QString &formName, const QString &fieldName, const QString &germanText)
{
    const QString code = AppState::instance().LanguageCode;
    // German skips the database entirely.
    if (code == QLatin1String("DE") || !languageDatabaseUsable())
        return germanText;
    try {
        const QVariant text = LanguageDatabase().scalar(
            QStringLiteral("SELECT %1 FROM LabelUebersetzung WHERE FormularName = :form AND Feldname = :field")
                .arg(languageColumn(code)),
            {{QStringLiteral("form"), formName}, {QStringLiteral("field"), fieldName}});
        // An empty or missing text in the chosen column falls back to germanText.
        if (!text.toString().isEmpty())
            return text.toString();
    } catch (const DbError &) {
    }
    return germanText;
}

QString Listenwert(const QString &german)
{
    // Exact, case-sensitive lookup; two spellings of the final direct debit map to the same
    // English text.
    static const QHash<QString, QString> english {
        {QStringLiteral("Lastschrift"), QStringLiteral("Direct debit")},
        {QStringLiteral("Überweisung"), QStringLiteral("Credit transfer")},
        {QStringLiteral("Erst-Lastschrift"), QStringLiteral("First direct debit")},
        {QStringLiteral("Folge-Lastschrift"), QStringLiteral("Recurring direct debit")},
        {QStringLiteral("Einmal-Lastschrift"), QStringLiteral("One-off direct debit")},
        {QStringLiteral("Letztmalige-Lastschrift"), QStringLiteral("Final direct debit")},
        {QStringLiteral("letztmalige Lastschrift"), QStringLiteral("Final direct debit")},
        {QStringLiteral("Basis-Lastschrift"), QStringLiteral("Core direct debit")},
        {QStringLiteral("Firmen-Lastschrift"), QStringLiteral("B2B direct debit")},
        {QStringLiteral("Eil-Lastschrift"), QStringLiteral("COR1 direct debit")},
        {QStringLiteral("Abbuchung"), QStringLiteral("Debit order")},
        {QStringLiteral("Gutschrift"), QStringLiteral("Credit")},
        {QStringLiteral("Ohne Zuordnung"), QStringLiteral("Unassigned")},
        {QStringLiteral("Buchungen ohne eigenes Konto"), QStringLiteral("Bookings without an account of their own")},
        // Headings of drop-down lists
        {QStringLiteral("Mandat"), QStringLiteral("Mandate")},
        {QStringLiteral("Empfänger"), QStringLiteral("Payee")},
        {QStringLiteral("Fibukonto"), QStringLiteral("Account")},
        {QStringLiteral("Bezeichnung"), QStringLiteral("Name")},
        {QStringLiteral("Kontoinhaber"), QStringLiteral("Account holder")},
    };
    if (isGerman())
        return german;
    // Dates as the English date fields take them.
    static const QRegularExpression germanDate(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$"));
    // A string that fits the pattern but is no real date, such as day 31 of February, fails
    // isValid and falls through to the table lookup, which returns it unchanged.
    if (german.size() == 10 && germanDate.match(german).hasMatch()) {
        const QDate date = QDate::fromString(german, QStringLiteral("dd.MM.yyyy"));
        if (date.isValid())
            return shownDateText(date, AppState::instance().LanguageCode);
    }
    // Values missing from the table come back as given.
    return english.value(german, german);
}

bool QtTexteLaden(const QString &languageCode)
{
    // At most one translator is installed at a time, held in this static; each call removes and
    // deletes the previous one first, so switching to English simply leaves none installed.
    static QTranslator *loaded = nullptr;
    if (loaded) {
        QCoreApplication::removeTranslator(loaded);
        delete loaded;
        loaded = nullptr;
    }
    // Any code other than "GB" loads German, since languageColumn maps it to "DE".
    if (languageColumn(languageCode) != QLatin1String("DE"))
        return true;
    auto translator = std::make_unique<QTranslator>();
    // Looks in Qt's installed translations directory for the qtbase file of the German locale;
    // when nothing loads, false is returned and no translator is left installed, because the old
    // one was already removed.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The unique_ptr hands ownership to the static only after a successful load, so a failed load
    // deletes the new translator.
    loaded = translator.release();
    QCoreApplication::installTranslator(loaded);
    return true;
}
