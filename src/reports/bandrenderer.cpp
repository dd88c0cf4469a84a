/*
 * Lays out the rows of a band report as pages of placed bands (report, page and group headers and
 * footers around one detail band per row), with the sums in cents that sum items show, and paints
 * them with QPainter in twips. The constructor maps column names without regard to case, resolves
 * each item's column once and runs layOut, which fills m_pages with placements and the sums. paint
 * scales the device to twips and hands each page to paintPage, sharing one TextPainter over all
 * pages so fonts, shaped captions and glyph batches carry across. writePdf paints every page into
 * a QPdfWriter over a QSaveFile and commits the file only when painting succeeded.
 */
#include "reports/bandrenderer.h"

#include "base/appstate.h"
#include "base/commonhelpers.h"
#include "base/datetext.h"
#include "reports/reportlayouts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>

#include <cmath>

namespace {

QString plainText(const QVariant &value)
{
    // A null value gives an empty text, so group keys treat null and empty cells alike.
    return value.isNull() ? QString() : value.toString();
}

qint64 cents(const QVariant &value)
{
    // Amounts are euros; scaling and rounding to the nearest cent absorbs binary error, e.g. 19.99
    // * 100 is not exactly 1999 in a double but rounds to 1999. Null counts as 0.
    return value.isNull() ? 0 : std::llround(value.toDouble() * 100.0);
}

// Two rows belong to one group when their group columns show the same; null and empty alike.
QStringList groupKey(const ReportData &data, const QList<int> &columns, int row)
{
    // One entry per group column in order; a column not in the data (-1) adds an empty entry and
    // so never splits a group.
    QStringList key;
    for (int c : columns)
        key << (c >= 0 ? plainText(data.rows.at(row).value(c)) : QString());
    return key;
}

} // namespace

// Turns texts into glyphs and draws them. Reports hold thousands of short single-line values in
// Latin script: those are mapped straight through the font's character map, without the text
// layout machinery; a text that wraps, breaks lines or needs a glyph the font lacks goes
// through QTextLayout. Captions repeat on every row and page and are shaped once.
class BandRenderer::TextPainter
{
public:
    // The family is used for items that name no font family of their own.
    explicit TextPainter(const QString &family)
        : m_family(family)
    {
    }

    void draw(QPainter &painter, const ReportItem &item, const QRect &rect, const QString &text)
    {
        // Empty text draws nothing and leaves gathered batches untouched.
        if (text.isEmpty())
            return;
        const int fontIndex = fontFor(item);
        const FontEntry &font = m_fonts.at(fontIndex);
        // Any text with a line break skips the character-map path and goes through the text
        // layout.
        const bool simple = !text.contains(QLatin1Char('\n'));
        Shaped own;
        const Shaped *shaped = nullptr;
        // Captions come again and again: keep what they were shaped to.
        const bool cached = item.kind == ReportItem::Kind::Label;
        // Width, height and wrap are part of the key because the same caption shapes differently
        // in another box.
        const Key key {text, fontIndex, rect.width(), rect.height(), item.wrap};
        if (cached) {
            if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
                shaped = &*it;
        }
        if (!shaped) {
            // Non-wrapping items may be elided on the fast path; a wrapping item that does not fit
            // on one line falls back to the layout, which wraps it.
            if (!(simple && shapeSimple(text, font, rect.width(), !item.wrap, own)))
                own = shapeLaidOut(text, font.font, rect.width(), item.wrap, rect.height());
            if (cached) {
                // The cache is simply emptied past 5000 entries; the pointer is taken from the
                // insert after that, so it stays valid for this call.
                if (m_cache.size() > 5000)
                    m_cache.clear();
                shaped = &*m_cache.insert(key, own);
            } else {
                shaped = &own;
            }
        }
        // Every glyph run becomes its own text object in a PDF, with the state around it: runs in
        // the report font and colour are gathered and drawn together until something else is drawn.
        if (shaped->batchable) {
            // Batches are kept per font index and colour, so each combination is drawn as one run
            // at flush.
            const QRgb color = item.foreColor.rgba();
            Batch *batch = nullptr;
            for (Batch &b : m_batches) {
                if (b.font == fontIndex && b.color == color)
                    batch = &b;
            }
            if (!batch) {
                m_batches.append(Batch {fontIndex, color, {}, {}});
                batch = &m_batches.last();
            }
            // The single line is placed by the item's alignment; rect.y() is the box top, the
            // stored positions already hold the baseline offset.
            const QPointF origin(left(item, rect, shaped->lines.first()), rect.y());
            batch->glyphs += shaped->glyphs;
            const qsizetype first = batch->positions.size();
            // Positions are shifted to absolute page coordinates here, which is why flush draws
            // each batch at the origin.
            batch->positions.resize(first + shaped->positions.size());
            QPointF *out = batch->positions.data() + first;
            for (const QPointF &position : shaped->positions)
                *out++ = origin + position;
            return;
        }
        // Gathered text is drawn first so the order of painting stays that of the items.
        flush(painter);
        painter.setPen(item.foreColor);
        for (const Line &line : shaped->lines) {
            for (const QGlyphRun &run : line.runs)
                painter.drawGlyphRun(QPointF(left(item, rect, line), rect.y()), run);
        }
    }

    // Draws the gathered runs; called before anything that is not text and at the end of a page.
    void flush(QPainter &painter)
    {
        // Each batch becomes a single glyph run in its raw font and colour.
        for (const Batch &batch : std::as_const(m_batches)) {
            QGlyphRun run;
            run.setRawFont(m_fonts.at(batch.font).raw);
            run.setGlyphIndexes(batch.glyphs);
            run.setPositions(batch.positions);
            painter.setPen(QColor::fromRgba(batch.color));
            painter.drawGlyphRun(QPointF(), run);
        }
        // Cleared so no glyph is drawn twice.
        m_batches.clear();
    }

private:
    // A line keeps its natural width for alignment besides its runs.
    struct Line
    {
        QList<QGlyphRun> runs;
        qreal width = 0;
    };
    struct Shaped
    {
        QList<Line> lines;
        // One line in the item's own font, not underlined: its glyphs are kept here instead of
        // in a run, to be drawn together with others.
        bool batchable = false;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    struct Batch
    {
        int font;
        QRgb color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    static qreal left(const ReportItem &item, const QRect &rect, const Line &line)
    {
        qreal x = rect.x();
        if (item.alignment & Qt::AlignRight)
            x += rect.width() - line.width;
        else if (item.alignment & Qt::AlignHCenter)
            x += (rect.width() - line.width) / 2.0;
        return x;
    }
    struct FontEntry
    {
        QFont font;
        QRawFont raw;
        quint32 space = 0; // glyph of the blank, left out of the runs: it draws nothing
        // 0 when the font has no ellipsis glyph; shapeSimple then leaves too long texts to the
        // layout path.
        quint32 ellipsis = 0;
    };
    struct Key
    {
        QString text;
        int font;
        int width;
        int height;
        bool wrap;
        bool operator==(const Key &other) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.text, key.font, key.width, key.height, key.wrap);
    }

    // The font index is memoised by the item's address, which holds because the report's items are
    // not moved while the renderer paints.
    int fontFor(const ReportItem &item)
    {
        if (auto it = m_fontOfItem.constFind(&item); it != m_fontOfItem.constEnd())
            return *it;
        const QString family = item.fontFamily.isEmpty() ? m_family : item.fontFamily;
        QFont font(family);
        // Twips are the painter's unit: a point is 20 of them.
        font.setPixelSize(std::max(1, int(std::lround(item.fontSize * 20.0))));
        // The report fonts come with a demi-bold face: asking for more makes the PDF engine
        // embolden it by drawing every glyph twice.
        font.setWeight(item.bold ? QFont::DemiBold : QFont::Normal);
        font.setItalic(item.italic);
        font.setUnderline(item.underline);
        font.setHintingPreference(QFont::PreferNoHinting);
        font = withoutLigatures(font);
        int index = -1;
        // Items that end up with an equal font share one entry, and therefore one raw font and one
        // batch.
        for (int i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts.at(i).font == font)
                index = i;
        }
        if (index < 0) {
            FontEntry entry;
            entry.font = font;
            entry.raw = QRawFont::fromFont(font);
            // Both special glyphs come from one lookup; value() yields 0 for a glyph the font does
            // not return.
            const QList<quint32> special = entry.raw.glyphIndexesForString(QStringLiteral(" …"));
            entry.space = special.value(0);
            entry.ellipsis = special.value(1);
            m_fonts << entry;
            index = int(m_fonts.size()) - 1;
        }
        m_fontOfItem.insert(&item, index);
        return index;
    }

    // One line straight from the character map; false when the font lacks a character, or when
    // a text that may wrap does not fit on one line.
    bool shapeSimple(const QString &text, const FontEntry &font, int width, bool elide, Shaped &shaped)
    {
        // Without a usable raw font the layout path does the work.
        if (!font.raw.isValid())
            return false;
        QList<quint32> glyphs = font.raw.glyphIndexesForString(text);
        // A glyph count that differs from the character count (a character made of two UTF-16
        // units) or a glyph 0 (missing character) sends the text to the layout path.
        if (glyphs.size() != text.size() || glyphs.contains(0u))
            return false;
        QList<QPointF> advances = font.raw.advancesForGlyphIndexes(glyphs);
        qreal total = 0;
        for (const QPointF &a : std::as_const(advances))
            total += a.x();
        // A wrapping item that is too wide is laid out instead, where it can wrap.
        if (total > width && !elide)
            return false;
        if (total > width) {
            // Too long for its place: as many characters as fit, then an ellipsis.
            if (font.ellipsis == 0)
                return false;
            const qreal ellipsisWidth = font.raw.advancesForGlyphIndexes({font.ellipsis}).value(0).x();
            qreal used = 0;
            qsizetype keep = 0;
            // Greedy fill: with width 500, advances of 100 and an ellipsis of 80, four characters
            // fit (400 + 100 + 80 = 580 would not), giving a total of 480.
            while (keep < glyphs.size() && used + advances.at(keep).x() + ellipsisWidth <= width)
                used += advances.at(keep++).x();
            glyphs.resize(keep);
            advances.resize(keep);
            glyphs << font.ellipsis;
            advances << QPointF(ellipsisWidth, 0);
            total = used + ellipsisWidth;
        }
        QList<quint32> drawn;
        QList<QPointF> positions;
        drawn.reserve(glyphs.size());
        positions.reserve(glyphs.size());
        // Whole twips (a fortieth of a point) keep the page descriptions short.
        const qreal baseline = std::round(font.raw.ascent());
        qreal x = 0;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            // Blanks emit no glyph but still advance x, so the following characters keep their
            // places.
            if (glyphs.at(i) != font.space) {
                drawn << glyphs.at(i);
                positions << QPointF(std::round(x), baseline);
            }
            x += advances.at(i).x();
        }
        // Only text without underline can be batched; underlined text keeps its own run with the
        // underline flag set.
        if (!font.font.underline()) {
            // The line has no runs of its own; its width still serves the alignment in draw.
            shaped.lines = {Line {{}, total}};
            shaped.batchable = true;
            shaped.glyphs = std::move(drawn);
            shaped.positions = std::move(positions);
            return true;
        }
        QGlyphRun run;
        run.setRawFont(font.raw);
        run.setGlyphIndexes(drawn);
        run.setPositions(positions);
        run.setUnderline(true);
        shaped.lines = {Line {{run}, total}};
        return true;
    }

    static Shaped shapeLaidOut(const QString &text, const QFont &font, int width, bool wrap, int height)
    {
        QString shown = text;
        // Line separators break lines inside one paragraph of the layout.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        // Only a single non-wrapping line is elided to the box width.
        if (!wrap && !shown.contains(QChar::LineSeparator)) {
            const QFontMetricsF metrics(font);
            if (metrics.horizontalAdvance(shown) > width)
                shown = metrics.elidedText(shown, Qt::ElideRight, width);
        }
        QTextLayout layout(shown, font);
        QTextOption option;
        // Words too long for the width are broken anywhere rather than overflowing.
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal y = 0;
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A line that does not fit the item any more is left out, the first always shows.
            if (!lines.isEmpty() && y + line.height() > height + 1)
                break;
            line.setPosition(QPointF(0, y));
            y += line.height();
            lines << line;
        }
        layout.endLayout();

        Shaped shaped;
        for (const QTextLine &line : std::as_const(lines)) {
            Line l;
            l.width = line.naturalTextWidth();
            l.runs = line.glyphRuns();
            // Runs from QTextLayout get the underline from the item's font.
            for (QGlyphRun &run : l.runs)
                run.setUnderline(font.underline());
            shaped.lines << l;
        }
        return shaped;
    }

    QString m_family;
    QList<FontEntry> m_fonts;
    QHash<const ReportItem *, int> m_fontOfItem;
    QHash<Key, Shaped> m_cache;
    QList<Batch> m_batches;
};

// A4 with zero margins; the report's own margins are applied as a translation in paint.
QPageLayout pageLayoutFor(const ReportLayout &layout)
{
    return QPageLayout(QPageSize(QPageSize::A4), layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

BandRenderer::BandRenderer(const BandReport &report)
    : m_report(report)
{
    // Names are stored lowercased so field lookups ignore case; of two columns with the same name
    // the later index wins.
    for (int i = 0; i < report.data.columns.size(); ++i)
        m_columns.insert(report.data.columns.at(i).toLower(), i);
    for (const ReportBand &band : report.layout.bands) {
        QList<int> columns;
        columns.reserve(band.items.size());
        // One index per item, in the order of band.items, so paintPage can find an item's column
        // by position; -1 for a field not in the data.
        for (const ReportItem &item : band.items)
            columns << column(item.field);
        m_itemColumns << columns;
    }
    layOut();
}

BandRenderer::~BandRenderer() = default;

int BandRenderer::column(const QString &name) const
{
    return m_columns.value(name.toLower(), -1);
}

void BandRenderer::layOut()
{
    const ReportLayout &layout = m_report.layout;
    const ReportData &data = m_report.data;
    const QList<ReportBand> &bands = layout.bands;
    // Only the first visible band of each kind takes part; later bands of the same kind are never
    // placed.
    const auto indexOf = [&](ReportBand::Kind kind) {
        for (int i = 0; i < bands.size(); ++i) {
            if (bands.at(i).kind == kind && bands.at(i).visible)
                return i;
        }
        return -1;
    };
    const int reportHeader = indexOf(ReportBand::Kind::ReportHeader);
    const int pageHeader = indexOf(ReportBand::Kind::PageHeader);
    const int groupHeader = indexOf(ReportBand::Kind::GroupHeader);
    const int detail = indexOf(ReportBand::Kind::Detail);
    const int groupFooter = indexOf(ReportBand::Kind::GroupFooter);
    const int pageFooter = indexOf(ReportBand::Kind::PageFooter);
    const int reportFooter = indexOf(ReportBand::Kind::ReportFooter);

    // The sums that footers show, in cents.
    QStringList sumColumns;
    // Every field shown by a sum item anywhere is summed once, whatever band shows it.
    for (const ReportBand &band : bands) {
        for (const ReportItem &item : band.items) {
            if (item.kind == ReportItem::Kind::Sum && !sumColumns.contains(item.field))
                sumColumns << item.field;
        }
    }
    QList<int> groupColumns;
    for (const QString &name : layout.groupColumns)
        groupColumns << column(name);
    const bool grouped = !groupColumns.isEmpty();

    // The group of each row: a new group wherever the group columns change.
    QList<int> groupOfRow;
    groupOfRow.reserve(data.rows.size());
    int groups = 0;
    QStringList previousKey;
    for (int row = 0; row < data.rows.size(); ++row) {
        if (grouped) {
            const QStringList key = groupKey(data, groupColumns, row);
            // Groups are numbered by order of appearance and only adjacent rows join: keys A, A,
            // B, A give groups 0, 0, 1, 2.
            if (row == 0 || key != previousKey)
                ++groups;
            previousKey = key;
        }
        // Ungrouped reports mark every row with group -1.
        groupOfRow << (grouped ? groups - 1 : -1);
    }
    for (const QString &name : std::as_const(sumColumns)) {
        const int c = column(name);
        // One slot per group; empty when the report is not grouped.
        QList<qint64> perGroup(groups, 0);
        qint64 total = 0;
        for (int row = 0; row < data.rows.size(); ++row) {
            // A sum field that is not a data column adds up to 0.
            const qint64 value = c >= 0 ? cents(data.rows.at(row).value(c)) : 0;
            total += value;
            if (grouped)
                perGroup[groupOfRow.at(row)] += value;
        }
        m_reportSums.insert(name, total);
        m_groupSums.insert(name, perGroup);
    }

    const int pageHeight = layout.pageSize().height();
    const int footerHeight = pageFooter >= 0 ? bands.at(pageFooter).height : 0;
    // Bands must end above the page footer, which is placed at this height on every page.
    const int bottom = pageHeight - footerHeight;
    int y = 0;
    int pageTop = 0; // where the bands of the page begin, below its headers
    // Pages after the first begin with the page header; on the first page the report header comes
    // before it, so those are placed by hand.
    const auto newPage = [&] {
        m_pages.append(QList<Placement>());
        y = 0;
        if (pageHeader >= 0 && m_pages.size() > 1) {
            m_pages.last().append(Placement {pageHeader, -1, -1, 0});
            y = bands.at(pageHeader).height;
        }
        pageTop = y;
    };
    const auto place = [&](int band, int row, int group) {
        if (band < 0)
            return;
        const ReportBand &b = bands.at(band);
        // A band that does not fit, or that asks for a break, starts a new page, but only when the
        // page already holds a band below its headers: a band taller than the page is placed
        // anyway and a forced break at the top adds no empty page.
        if ((y + b.height > bottom || b.forcePageBreak) && y > pageTop)
            newPage();
        m_pages.last().append(Placement {band, row, group, y});
        y += b.height;
    };

    newPage();
    // The first page opens with the report header, then the page header.
    place(reportHeader, -1, -1);
    place(pageHeader, -1, -1);
    // On the first page the bands begin below both headers.
    pageTop = y;
    for (int row = 0; row < data.rows.size(); ++row) {
        const int group = groupOfRow.at(row);
        // When the group changes, the footer of the previous group (with its last row and group
        // number) comes before the header of the new one.
        if (grouped && (row == 0 || group != groupOfRow.at(row - 1))) {
            if (row > 0)
                place(groupFooter, row - 1, group - 1);
            place(groupHeader, row, group);
        }
        place(detail, row, group);
    }
    // The last group's footer, after the last row.
    if (grouped && !data.rows.isEmpty())
        place(groupFooter, int(data.rows.size()) - 1, groupOfRow.last());
    place(reportFooter, -1, -1);
    // Page footers are added once all pages exist, at the same height on each.
    if (pageFooter >= 0) {
        for (QList<Placement> &page : m_pages)
            page.append(Placement {pageFooter, -1, -1, bottom});
    }
}

qint64 BandRenderer::reportSum(const QString &column) const
{
    // A column without a sum item gives 0.
    return m_reportSums.value(column);
}

QList<qint64> BandRenderer::groupSums(const QString &column) const
{
    return m_groupSums.value(column);
}

void BandRenderer::paintPage(QPainter &painter, int page, TextPainter &text) const
{
    const ReportLayout &layout = m_report.layout;
    const ReportData &data = m_report.data;
    // Page numbers start at 1; the count is that of all laid-out pages, not only the painted
    // range.
    const QString pageNumber = QString::number(page + 1);
    const QString pageCount = QString::number(m_pages.size());
    const QString printDate = shownDateText(data.printDate, layout.languageCode);

    for (const Placement &placement : m_pages.at(page)) {
        const ReportBand &band = layout.bands.at(placement.band);
        const QList<int> &columns = m_itemColumns.at(placement.band);
        for (qsizetype i = 0; i < band.items.size(); ++i) {
            const ReportItem &item = band.items.at(i);
            if (!item.visible)
                continue;
            // Item boxes are relative to their band and move down by the band's place on the page.
            const QRect rect = item.rect.translated(0, placement.y);
            // Lines are never filled, even with a background colour.
            const bool fill = item.backColor.isValid() && item.kind != ReportItem::Kind::Line;
            const bool frame = item.border || item.kind == ReportItem::Kind::Box;
            // Text gathered so far stays below what this item draws.
            if (fill || frame || item.kind == ReportItem::Kind::Line || item.kind == ReportItem::Kind::Picture)
                text.flush(painter);
            if (fill)
                painter.fillRect(rect, item.backColor);
            if (frame) {
                // A pen of 10 twips is half a point wide.
                painter.setPen(QPen(item.foreColor, 10));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            switch (item.kind) {
            case ReportItem::Kind::Label: {
                QString caption = item.text;
                // Placeholders: %p the page number, %P the page count, %D the print date in the
                // report's language.
                if (caption.contains(QLatin1Char('%'))) {
                    caption.replace(QLatin1String("%p"), pageNumber);
                    caption.replace(QLatin1String("%P"), pageCount);
                    caption.replace(QLatin1String("%D"), printDate);
                }
                text.draw(painter, item, rect, caption);
                break;
            }
            case ReportItem::Kind::Field: {
                // A field in a band placed without a row (page or report header or footer) shows
                // nothing.
                if (placement.row < 0)
                    break;
                const int c = columns.at(i);
                if (c >= 0)
                    text.draw(painter, item, rect,
                              reportValueText(data.rows.at(placement.row).value(c), item.format, layout.languageCode));
                break;
            }
            case ReportItem::Kind::Sum: {
                // In a band placed with a group (a group header or footer, or a detail row of a
                // grouped report) a sum shows that whole group's total; otherwise the report
                // total.
                const qint64 sum = placement.group >= 0 ? m_groupSums.value(item.field).value(placement.group)
                                                        : m_reportSums.value(item.field);
                text.draw(painter, item, rect, currencyText(double(sum) / 100.0));
                break;
            }
            case ReportItem::Kind::Line:
                painter.setPen(QPen(item.foreColor, 10));
                painter.drawLine(rect.topLeft(), rect.bottomRight());
                break;
            case ReportItem::Kind::Box:
                break;
            case ReportItem::Kind::Picture:
                if (!data.logo.isNull()) {
                    // The logo is scaled to fit the box, keeping its proportions, and centred in
                    // it.
                    const QSize size = data.logo.size().scaled(rect.size(), Qt::KeepAspectRatio);
                    QRect target(QPoint(0, 0), size);
                    target.moveCenter(rect.center());
                    painter.drawImage(target, data.logo);
                }
                break;
            }
        }
    }
    // Whatever text is still gathered is drawn before the page ends.
    text.flush(painter);
}

bool BandRenderer::paint(QPagedPaintDevice *device, int fromPage, int toPage, QString *error) const
{
    const ReportLayout &layout = m_report.layout;
    // The range is 1-based; a toPage of 0 or below, or past the end, means the last page.
    if (fromPage < 1)
        fromPage = 1;
    if (toPage <= 0 || toPage > pageCount())
        toPage = pageCount();
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QStringLiteral("Das Ausgabegerät lässt sich nicht öffnen.");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything is laid out in twips from the paper's corner.
    const qreal scaleX = device->logicalDpiX() / 1440.0;
    const qreal scaleY = device->logicalDpiY() / 1440.0;
    // One text painter for all pages, so fonts and shaped captions are made once per painting.
    TextPainter text(layout.fontFamily);
    for (int page = fromPage - 1; page < toPage; ++page) {
        // The device already stands on a fresh page for the first one; every later page asks for a
        // new one.
        if (page > fromPage - 1 && !device->newPage()) {
            if (error)
                *error = QStringLiteral("Eine neue Seite lässt sich nicht beginnen.");
            painter.end();
            return false;
        }
        // Saved and restored so the scale and margin translation do not add up from page to page.
        painter.save();
        painter.scale(scaleX, scaleY);
        painter.translate(layout.leftMargin, layout.topMargin);
        paintPage(painter, page, text);
        painter.restore();
    }
    return painter.end();
}

bool BandRenderer::writePdf(const QString &path, QString *error) const
{
    // The data goes to a temporary file; the target is replaced only by commit, and an early
    // return leaves it as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, fileErrorText(file));
        return false;
    }
    {
        // The writer lives in its own scope so it is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setPageLayout(pageLayoutFor(m_report.layout));
        // At 1440 dpi the painter's twips map one to one onto the PDF's units.
        writer.setResolution(1440);
        writer.setTitle(m_report.layout.title);
        writer.setCreator(AppState::productName());
        // Page 1 to 0 paints every page.
        if (!paint(&writer, 1, 0, error))
            return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, fileErrorText(file));
        return false;
    }
    return true;
}
