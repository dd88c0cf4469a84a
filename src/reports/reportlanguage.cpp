/*
 * Overrides a report's designed layout with the rows of the language database's Berichte table,
 * and looks up single translated texts. Both entry points first require a language other than DE
 * and an open language database, then read the report's rows by control name through rowsOf.
 * BerichtAnpassen applies each row to the items of that name and takes title, orientation and
 * margins from the first row that fills them, while Berichtstext returns one caption with the
 * German text as fallback.
 */
#include "reports/reportlanguage.h"

#include "base/appstate.h"
#include "db/database.h"
#include "db/databases.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool languageDatabaseUsable(const QString &languageCode)
{
    // DE is compared without case, so de counts as German too; German, or no usable database,
    // leaves the designed report untouched.
    return languageCode.compare(QLatin1String("DE"), Qt::CaseInsensitive) != 0
        && AppState::instance().LanguageDatabaseAvailable && LanguageDatabase().isOpen();
}

// The rows of one report by control name; the first row of a control counts.
QHash<QString, QSqlRecord> rowsOf(const QString &reportName)
{
    QHash<QString, QSqlRecord> rows;
    try {
        QSqlQuery q
            = LanguageDatabase().exec(QStringLiteral("SELECT * FROM Berichte WHERE Reportname = :report ORDER BY ID"),
                                      {{QStringLiteral("report"), reportName}});
        // Rows come ordered by ID and only the first of each control is kept, so later duplicates
        // are ignored.
        while (q.next()) {
            const QString control = q.value(QStringLiteral("Control")).toString();
            if (!rows.contains(control))
                rows.insert(control, q.record());
        }
    } catch (const DbError &) {
        // A language database without the table leaves the report as designed.
    }
    return rows;
}

// The cell of a column, invalid when the row has no such column or the cell is null or empty.
QVariant cell(const QSqlRecord &row, const QString &column)
{
    const int i = row.indexOf(column);
    if (i < 0)
        return {};
    const QVariant value = row.value(i);
    // Empty text counts as missing too, so a blank cell never overwrites a designed value; a 0 is
    // still a value.
    if (value.isNull() || value.toString().isEmpty())
        return {};
    return value;
}

// Windows colour values keep red in the lowest byte.
QColor windowsColour(const QVariant &value)
{
    const qint64 v = value.toLongLong();
    // 255 gives pure red and 16711680 (255 shifted by 16) pure blue; bits above the third byte are
    // dropped.
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

bool yes(const QVariant &value)
{
    // Text that is not a number reads as 0 and so as false.
    return value.toInt() != 0;
}

void applyRow(ReportItem &item, ReportBand &band, const QSqlRecord &row, const QString &languageCode)
{
    // The band's page break and visibility come from the row of any of its items, so when several
    // rows fill them the item handled last in the band wins.
    if (const QVariant v = cell(row, QStringLiteral("SectionsForcePageBreak")); v.isValid())
        band.forcePageBreak = yes(v);
    if (const QVariant v = cell(row, QStringLiteral("SectionsVisible")); v.isValid())
        band.visible = yes(v);
    if (const QVariant v = cell(row, QStringLiteral("Visible")); v.isValid())
        item.visible = yes(v);
    if (const QVariant v = cell(row, QStringLiteral("BorderStyle")); v.isValid())
        item.border = v.toInt() != 0;
    // moveTop and moveLeft keep the size, setHeight and setWidth keep the top left corner, so
    // position and size columns can each be given alone.
    if (const QVariant v = cell(row, QStringLiteral("PosTop")); v.isValid())
        item.rect.moveTop(v.toInt());
    if (const QVariant v = cell(row, QStringLiteral("PosLeft")); v.isValid())
        item.rect.moveLeft(v.toInt());
    if (const QVariant v = cell(row, QStringLiteral("Height")); v.isValid())
        item.rect.setHeight(v.toInt());
    if (const QVariant v = cell(row, QStringLiteral("Width")); v.isValid())
        item.rect.setWidth(v.toInt());
    // Lines, boxes and pictures take only the back colour beyond position and size; font, text and
    // data columns of their rows are ignored.
    if (item.kind == ReportItem::Kind::Line || item.kind == ReportItem::Kind::Box
        || item.kind == ReportItem::Kind::Picture) {
        if (const QVariant v = cell(row, QStringLiteral("BackColor")); v.isValid())
            item.backColor = windowsColour(v);
        return;
    }
    if (const QVariant v = cell(row, QStringLiteral("Font")); v.isValid())
        item.fontFamily = v.toString();
    if (const QVariant v = cell(row, QStringLiteral("FontSize")); v.isValid()) {
        // Labels are set one point smaller than stored, so that the longer English captions fit.
        const double size = v.toDouble() - (item.kind == ReportItem::Kind::Label ? 1.0 : 0.0);
        // A stored size of 1 on a label gives 0 and leaves the designed size.
        if (size > 0)
            item.fontSize = size;
    }
    if (const QVariant v = cell(row, QStringLiteral("Bold")); v.isValid())
        item.bold = yes(v);
    if (const QVariant v = cell(row, QStringLiteral("Italic")); v.isValid())
        item.italic = yes(v);
    if (const QVariant v = cell(row, QStringLiteral("Underline")); v.isValid())
        item.underline = yes(v);
    if (const QVariant v = cell(row, QStringLiteral("BackColor")); v.isValid())
        item.backColor = windowsColour(v);
    if (const QVariant v = cell(row, QStringLiteral("ForeColor")); v.isValid())
        item.foreColor = windowsColour(v);
    if (const QVariant v = cell(row, QStringLiteral("Alignment")); v.isValid()) {
        const int a = v.toInt();
        // 1 is right, 2 centred, any other value left.
        item.alignment = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    }
    if (const QVariant v = cell(row, QStringLiteral("CanGrow")); v.isValid())
        item.wrap = yes(v);
    if (item.kind == ReportItem::Kind::Label) {
        // Labels take the column named by the upper-cased language code, so gb reads GB; fields
        // and sums take DataField instead.
        if (const QVariant v = cell(row, languageCode.toUpper()); v.isValid())
            item.text = v.toString();
    } else if (const QVariant v = cell(row, QStringLiteral("DataField")); v.isValid()) {
        item.field = v.toString();
    }
}

} // namespace

void BerichtAnpassen(ReportLayout &layout, const QString &reportName, const QString &languageCode)
{
    if (!languageDatabaseUsable(languageCode))
        return;
    // Set before the rows are read, so the report's dates follow this language even when the table
    // has no rows for the report.
    layout.languageCode = languageCode;
    const QHash<QString, QSqlRecord> rows = rowsOf(reportName);
    if (rows.isEmpty())
        return;
    // The report's own values come from the first control whose row fills them.
    QStringList reportValuesSet;
    // Once a report-wide column has been filled it is skipped for later items, so the first item,
    // in band and item order, whose row has a non-empty value decides.
    const auto reportValue = [&](const QSqlRecord &row, const QString &column) {
        if (reportValuesSet.contains(column))
            return QVariant();
        const QVariant v = cell(row, column);
        if (v.isValid())
            reportValuesSet << column;
        return v;
    };
    for (ReportBand &band : layout.bands) {
        for (ReportItem &item : band.items) {
            const auto it = rows.constFind(item.name);
            if (it == rows.constEnd())
                continue;
            const QSqlRecord &row = *it;
            if (const QVariant v = reportValue(row, QStringLiteral("Title")); v.isValid())
                layout.title = v.toString();
            // Only 2 means landscape; any other value sets portrait.
            if (const QVariant v = reportValue(row, QStringLiteral("Orientation")); v.isValid())
                layout.landscape = v.toInt() == 2;
            if (const QVariant v = reportValue(row, QStringLiteral("TopMargin")); v.isValid())
                layout.topMargin = v.toInt();
            if (const QVariant v = reportValue(row, QStringLiteral("BottomMargin")); v.isValid())
                layout.bottomMargin = v.toInt();
            if (const QVariant v = reportValue(row, QStringLiteral("LeftMargin")); v.isValid())
                layout.leftMargin = v.toInt();
            if (const QVariant v = reportValue(row, QStringLiteral("RightMargin")); v.isValid())
                layout.rightMargin = v.toInt();
            applyRow(item, band, row, languageCode);
        }
    }
}

QString Berichtstext(const QString &reportName, const QString &control, const QString &germanText,
                     const QString &languageCode)
{
    if (!languageDatabaseUsable(languageCode))
        return germanText;
    // The rows are read anew on each call, one query per translated text.
    const QHash<QString, QSqlRecord> rows = rowsOf(reportName);
    if (const auto it = rows.constFind(control); it != rows.constEnd()) {
        if (const QVariant v = cell(*it, languageCode.toUpper()); v.isValid())
            return v.toString();
    }
    return germanText;
}
