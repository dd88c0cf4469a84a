#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The export of any list of the program to a file: "Excel" (semicolon-separated CSV) or
// "Text" (tab-separated). The file is UTF-8 with a byte-order mark, lines end with CR LF, and
// a value holding the separator, a double quote or a line break is quoted with its quotes
// doubled, so that the program's own CSV reader and spreadsheet programs read back exactly
// what the list showed.

// A list as it is shown: its header texts and, in display order, the texts of its rows and
// the state of each row's check box.
struct ListTable
{
    QStringList headers;
    QList<QStringList> rows;
    QList<bool> checked; // one per row; a missing entry counts as not checked

    bool isChecked(int row) const { return row >= 0 && row < checked.size() && checked.at(row); }
};

enum class ExportFormat { Excel, Text };
enum class ExportRows { All, Checked };

// ";" for Excel, the tab character for Text.
QChar exportSeparator(ExportFormat format);
// "csv" or "txt".
QString exportSuffix(ExportFormat format);

// One value as the file holds it: quoted when it contains the separator, a quote, CR or LF.
QString exportValue(const QString &value, QChar separator);

// The whole file: byte-order mark, the header line, then one line per exported row with as
// many values as there are headers (missing cells empty, further cells left out), every line
// ended by CR LF. `lastRow` receives the list index of the last exported row (-1 for none),
// `count` the number of exported rows.
QByteArray exportListText(const ListTable &table, ExportFormat format, ExportRows rows, int *lastRow = nullptr,
                          int *count = nullptr);

struct ExportResult
{
    enum class Status {
        Written,
        AccessDenied, // the folder or an existing file may not be written
        Failed, // any other failure; nothing was changed
    };
    Status status = Status::Failed;
    QString path;
    QString errorString; // the system's description after a failure
    int rowsWritten = 0;
    int lastRow = -1; // the list index of the last exported row, -1 when none

    bool written() const { return status == Status::Written; }
};

// Writes the file, replacing an existing one only once the new text is complete. Shows
// nothing: the window reports the outcome.
ExportResult exportListToFile(const ListTable &table, const QString &path, ExportFormat format, ExportRows rows);
