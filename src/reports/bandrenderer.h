#pragma once

#include "reports/bandreport.h"

#include <QHash>
#include <QList>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Lays a band report out on pages and paints it with QPainter onto a printer or a PDF file.
// The layout is done once when the renderer is made, so that "%P" (the page count) is known
// before the first page is painted.
class BandRenderer
{
public:
    explicit BandRenderer(const BandReport &report);
    ~BandRenderer();
    BandRenderer(const BandRenderer &) = delete;
    BandRenderer &operator=(const BandRenderer &) = delete;

    int pageCount() const { return int(m_pages.size()); }

    // Paints pages fromPage to toPage (1-based; 0 for toPage means the last) onto a device whose
    // page layout the caller has set with pageLayoutFor(); the painter starts at the paper's
    // corner. False with a reason when the device cannot be painted on.
    bool paint(QPagedPaintDevice *device, int fromPage = 1, int toPage = 0, QString *error = nullptr) const;

    // Writes all pages as a PDF file; an existing file is replaced only when the whole report
    // was written.
    bool writePdf(const QString &path, QString *error = nullptr) const;

    // The sums a group footer or the report footer shows, in cents: by column, the whole
    // report and each group in order.
    qint64 reportSum(const QString &column) const;
    QList<qint64> groupSums(const QString &column) const;

private:
    struct Placement
    {
        int band; // index into the layout's bands
        int row; // data row of a detail or group band, else -1
        int group; // group index of group bands, else -1
        int y;
    };
    class TextPainter;

    void layOut();
    void paintPage(QPainter &painter, int page, TextPainter &text) const;

    int column(const QString &name) const; // -1 when the data has no such column

    const BandReport &m_report;
    QHash<QString, int> m_columns; // lower-case name to index
    QList<QList<int>> m_itemColumns; // data column of each band's items, looked up once
    QList<QList<Placement>> m_pages;
    QHash<QString, QList<qint64>> m_groupSums;
    QHash<QString, qint64> m_reportSums;
};

// A4 in the report's orientation, without margins (the report keeps its own).
QPageLayout pageLayoutFor(const ReportLayout &layout);
