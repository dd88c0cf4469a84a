/*
 * Turns a list view's model into a ListTable and drives the export of such a table through three
 * layers. exportShown wraps exportListToFile and warns on a denied access. exportListWithDialog
 * adds the save dialog, the missing file ending, the failure message and the offer to open the
 * written file. exportViewWithDialog feeds it the view's table and then selects the last exported
 * row. The row number exportListWithDialog returns is the link back to the view: -1 means there is
 * nothing to select.
 */
#include "reports/ui/listexportdialog.h"

#include "base/appstate.h"
#include "messages/messages.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QItemSelectionModel>

// Only the top level of the model is read (the rows of an invalid parent), so child rows of a tree
// model are not exported. A null view, or a view without a model, gives an empty table, which
// exportListWithDialog then refuses.
ListTable listTableOfView(const QAbstractItemView *view)
{
    ListTable table;
    const QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return table;
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    for (int column = 0; column < columns; ++column)
        table.headers << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    table.rows.reserve(rows);
    table.checked.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        cells.reserve(columns);
        for (int column = 0; column < columns; ++column)
            cells << model->index(row, column).data(Qt::DisplayRole).toString();
        table.rows << cells;
        // checked stays parallel to rows, with one entry per row. It is true only when the first
        // column's check state is Qt::Checked; a model without check boxes gives false for every
        // row, since the invalid variant converts to 0.
        table.checked << (model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    }
    return table;
}

namespace {
// The export with the warning a denied access gets.
ExportResult exportShown(QWidget *parent, const ListTable &table, const QString &path, ExportFormat format,
                         ExportRows rows)
{
    // Only AccessDenied gets a warning here; any other failure is left to the caller.
    // exportListWithDialog therefore shows its own failure message after this one, while
    // exportListToFileShown shows none.
    const ExportResult result = exportListToFile(table, path, format, rows);
    if (result.status == ExportResult::Status::AccessDenied)
        Dialogs::message(parent, QStringLiteral("Fehlber beim erstellen der Datei ") + path,
                         DialogService::Icon::Warning);
    return result;
}
} // namespace

bool exportListToFileShown(QWidget *parent, const ListTable &table, const QString &path, ExportFormat format,
                           ExportRows rows)
{
    return exportShown(parent, table, path, format, rows).written();
}

int exportListWithDialog(QWidget *parent, const ListTable &table, ExportFormat format, ExportRows rows,
                         ExportMessages messages)
{
    // An empty table opens no dialog at all; the -1 makes exportViewWithDialog leave the view's
    // selection alone.
    if (table.rows.isEmpty())
        return -1;
    const bool excel = format == ExportFormat::Excel;
    QString path = Dialogs::service().saveFile(
        parent, excel ? QStringLiteral("Excel Export") : QStringLiteral("Text Export"), QString(),
        excel ? QStringLiteral("Excel (csv) (*.csv)") : QStringLiteral("Text (txt) (*.txt)"));
    // An empty path is how the save dialog reports cancelling.
    if (path.isEmpty())
        return -1;
    // The file dialogs of some desktops leave the type's ending to the user.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + exportSuffix(format);

    const ExportResult result = exportShown(parent, table, path, format, rows);
    // A denied access reaches this point after the warning from exportShown, so the user then sees
    // that warning and this message one after the other.
    if (!result.written()) {
        const QString text = messages == ExportMessages::Numbered ? MessageText(19)
            : isGerman() ? QStringLiteral("Datei ") + path + QStringLiteral(" konnte nicht erstellt werden!")
                         : QStringLiteral("File ") + path + QStringLiteral(" could not be created!");
        Dialogs::message(parent, text, DialogService::Icon::Critical);
        return -1;
    }
    const QString question = messages == ExportMessages::Numbered ? MessageText(18)
        : isGerman() ? QStringLiteral("Datei ") + path + QStringLiteral(" erfolgreich erstellt!\nÖffnen der Datei?")
                     : QStringLiteral("File ") + path + QStringLiteral(" created successfully!\nOpen the file?");
    if (Dialogs::question(parent, question))
        DokumentOeffnen(path);
    // The row is returned whether or not the user chose to open the file.
    return result.lastRow;
}

void exportViewWithDialog(QAbstractItemView *view, ExportFormat format, ExportRows rows, ExportMessages messages)
{
    if (!view || !view->model())
        return;
    const int lastRow = exportListWithDialog(view, listTableOfView(view), format, rows, messages);
    if (lastRow < 0)
        return;
    // The index is taken on the view's own model, so lastRow must be a row number of that model;
    // listTableOfView lists the rows in model order, which keeps the two aligned.
    const QModelIndex index = view->model()->index(lastRow, 0);
    // setCurrentIndex alone may leave other rows selected. ClearAndSelect with Rows leaves exactly
    // this whole row selected, and scrollTo brings it into view.
    view->setCurrentIndex(index);
    if (view->selectionModel())
        view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}
