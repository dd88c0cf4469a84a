/*
 * Builds the text of a list export and writes it to a file. exportListText joins the header and
 * the chosen rows with the format's separator, quoting each value through exportValue, and
 * exportListToFile writes those bytes with QSaveFile and sorts a failure into a permission problem
 * or another error.
 */
#include "reports/listexport.h"

#include "base/commonhelpers.h"

#include <QFileInfo>
#include <QSaveFile>

QChar exportSeparator(ExportFormat format)
{
    return format == ExportFormat::Excel ? QLatin1Char(';') : QLatin1Char('\t');
}

QString exportSuffix(ExportFormat format)
{
    return format == ExportFormat::Excel ? QStringLiteral("csv") : QStringLiteral("txt");
}

QString exportValue(const QString &value, QChar separator)
{
    // With ';' the value a;b"c becomes "a;b""c"; a tab-separated export leaves a semicolon
    // unquoted, since only its own separator counts.
    const bool quote = value.contains(separator) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    if (!quote)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray exportListText(const ListTable &table, ExportFormat format, ExportRows rows, int *lastRow, int *count)
{
    const QChar separator = exportSeparator(format);
    const qsizetype columns = table.headers.size();
    const QLatin1String lineEnd("\r\n");

    QString text;
    QStringList values;
    values.reserve(columns);
    for (const QString &header : table.headers)
        values << exportValue(header, separator);
    text += values.join(separator) + lineEnd;

    int last = -1;
    int written = 0;
    for (int row = 0; row < table.rows.size(); ++row) {
        if (rows == ExportRows::Checked && !table.isChecked(row))
            continue;
        const QStringList &cells = table.rows.at(row);
        values.clear();
        // value() gives an empty string past the end of a short row, and cells beyond the header
        // count are never read, so every line has the header's number of values.
        for (qsizetype column = 0; column < columns; ++column)
            values << exportValue(cells.value(column), separator);
        text += values.join(separator) + lineEnd;
        last = row;
        ++written;
    }
    if (lastRow)
        *lastRow = last;
    if (count)
        *count = written;
    return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

namespace {
// Whether a failed write was refused by the file system's permissions.
bool accessDenied(const QString &path)
{
    const QFileInfo file(path);
    // A directory at the path counts as denied even when writable; with no file there, only a
    // read-only folder that exists counts, so a missing folder gives Failed.
    if (file.exists())
        return !file.isWritable() || file.isDir();
    const QFileInfo folder(file.absolutePath());
    return folder.exists() && !folder.isWritable();
}
} // namespace

ExportResult exportListToFile(const ListTable &table, const QString &path, ExportFormat format, ExportRows rows)
{
    ExportResult result;
    result.path = path;
    int lastRow = -1;
    int count = 0;
    const QByteArray bytes = exportListText(table, format, rows, &lastRow, &count);

    QSaveFile file(path);
    // Replacing the file through a temporary copy would need the folder to be writable; an
    // existing file in a read-only folder is written in place, as before.
    file.setDirectWriteFallback(true);
    // The checks stop at the first failure: an empty path never opens, and a short write fails
    // before commit is tried. Row count and last row are set only on success.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.errorString = writeFailureReason(file);
        result.status
            = !path.isEmpty() && accessDenied(path) ? ExportResult::Status::AccessDenied : ExportResult::Status::Failed;
        return result;
    }
    result.status = ExportResult::Status::Written;
    result.rowsWritten = count;
    result.lastRow = lastRow;
    return result;
}
