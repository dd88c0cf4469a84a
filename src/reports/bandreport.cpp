/*
 * Turns report values into shown text by format and language, finds bands, items and captions of a
 * layout by kind or name, works out the printable page from A4 less the margins, and finds data
 * columns by name regardless of case.
 */
#include "reports/bandreport.h"

#include "base/appstate.h"
#include "base/datetext.h"

#include <QPageSize>

namespace {
QString dateText(const QVariant &value, bool withTime, const QString &languageCode)
{
    // A date value is shown as it is; anything else is read as text whose first ten characters
    // must be an ISO date, else the text comes back unchanged.
    if (value.typeId() == QMetaType::QDate)
        return shownDateText(value.toDate(), languageCode);
    const QString text = value.toString();
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return text;
    QString shown = shownDateText(date, languageCode);
    // The time is the five characters after the date and its separator, the hh:mm of an ISO
    // date-time; shorter text shows the date alone.
    if (withTime && text.size() >= 16)
        shown += QLatin1Char(' ') + text.mid(11, 5);
    return shown;
}
} // namespace

QString reportValueText(const QVariant &value, ReportFormat format, const QString &languageCode)
{
    if (value.isNull())
        return {};
    switch (format) {
    case ReportFormat::Text:
        break;
    case ReportFormat::Date:
        return dateText(value, false, languageCode);
    case ReportFormat::DateTime:
        return dateText(value, true, languageCode);
    case ReportFormat::Amount:
        return currencyText(value.toDouble());
    }
    return value.toString();
}

ReportBand *ReportLayout::band(ReportBand::Kind kind)
{
    for (ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

const ReportBand *ReportLayout::band(ReportBand::Kind kind) const
{
    for (const ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

QList<ReportItem *> ReportLayout::items(const QString &name)
{
    QList<ReportItem *> found;
    for (ReportBand &b : bands) {
        for (ReportItem &item : b.items) {
            if (item.name == name)
                found << &item;
        }
    }
    return found;
}

void ReportLayout::setText(const QString &name, const QString &text)
{
    for (ReportItem *item : items(name))
        item->text = text;
}

QString ReportLayout::text(const QString &name) const
{
    for (const ReportBand &b : bands) {
        for (const ReportItem &item : b.items) {
            if (item.name == name)
                return item.text;
        }
    }
    return {};
}

QSize ReportLayout::pageSize() const
{
    // A4 is 595 by 842 points, so 11900 by 16840 twips; with the default 720 margins this leaves
    // 10460 by 15400, or 15400 by 10460 in landscape.
    QSize paper = QPageSize(QPageSize::A4).sizePoints() * 20; // twips
    if (landscape)
        paper.transpose();
    return {paper.width() - leftMargin - rightMargin, paper.height() - topMargin - bottomMargin};
}

int ReportData::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
