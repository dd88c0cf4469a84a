#pragma once

#include "reports/listexport.h"

#include <QString>

class QAbstractItemView;
class QWidget;

// The list export as the windows offer it: the save dialog, the file, and the messages.

// A list view as the export takes it: the header texts of the model's columns and, in the
// view's display order, the shown texts of each row and the check box of its first column.
ListTable listTableOfView(const QAbstractItemView *view);

// Writes the file; when access is denied, warns "Fehlber beim erstellen der Datei " and the
// path. True when the file was written.
bool exportListToFileShown(QWidget *parent, const ListTable &table, const QString &path, ExportFormat format,
                           ExportRows rows);

// Which messages follow the export: the file texts of most lists ("Datei … erfolgreich
// erstellt!"), or the numbered messages 18 and 19 of the address book and the client window.
enum class ExportMessages { FileTexts, Numbered };

// The export with its dialog: nothing for a list without rows; the save dialog "Excel Export"
// or "Text Export" (cancelling ends it silently); the file; then the failure message, or the
// question whether to open the written file. Returns the list index of the last exported row,
// -1 when nothing was written.
int exportListWithDialog(QWidget *parent, const ListTable &table, ExportFormat format, ExportRows rows,
                         ExportMessages messages = ExportMessages::FileTexts);
// The same for a list view; afterwards the last exported row is the view's current row.
void exportViewWithDialog(QAbstractItemView *view, ExportFormat format, ExportRows rows,
                          ExportMessages messages = ExportMessages::FileTexts);
