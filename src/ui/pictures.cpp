/*
 * Draws the program's pictures with QPainter at run time. A toolbar icon is a rounded badge in the
 * accent colours, holding either a white glyph looked up by key or a small drawing of bars or two
 * figures. The product picture is a gradient background with three stacked slips, the product name
 * and a euro coin. Each helper in the anonymous namespace paints into a rectangle given by its
 * caller and sets its own pen and brush, so order only matters in that later drawing covers
 * earlier drawing. The program icon is taken from the icon theme, with resource PNGs as the
 * fallback.
 */
#include "ui/pictures.h"

#include "base/appstate.h"
#include "ui/style.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// Fills rect with a vertical gradient from the light to the dark accent and outlines it in a
// darker accent. The corner radius is a fixed 9 px, so in the 42 px toolbar badge the corners take
// about a fifth of the side.
void drawBadge(QPainter &p, const QRectF &rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, Style::accentLight);
    gradient.setColorAt(1, Style::accentDark);
    p.setPen(QPen(Style::accentDark.darker(130), 1.2));
    p.setBrush(gradient);
    p.drawRoundedRect(rect, 9, 9);
}

// Centres glyph in rect in bold white; size is truncated to an int pixel size, so 26.7 would
// become 26.
void drawGlyph(QPainter &p, const QRectF &rect, const QString &glyph, double size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(rect, Qt::AlignCenter, glyph);
}

void drawBars(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The width is split into sevenths and bar i starts at left + w·(1 + 1.3i). With a 42 px rect
    // (w = 6) the bars start 6, 13.8, 21.6 and 29.4 px past the left edge, and the last ends at
    // 35.4, leaving about one w of margin on each side.
    const double w = r.width() / 7;
    const double heights[] = {0.35, 0.6, 0.45, 0.8};
    for (int i = 0; i < 4; ++i) {
        // Each bar stands on a baseline 18% of the height above the bottom and is at most 62% of
        // the height tall, scaled by its heights entry; for 42 px the tallest bar is 42·0.62·0.8 ≈
        // 20.8 px.
        const double h = r.height() * 0.62 * heights[i];
        p.drawRect(QRectF(r.left() + w * (1 + i * 1.3), r.bottom() - r.height() * 0.18 - h, w, h));
    }
}

void drawPeople(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 2; ++i) {
        // The left figure is drawn first in half-transparent white (alpha 170), so the opaque
        // right figure overlaps it. Each figure is a head circle of radius 0.11·width above a body
        // from drawChord, whose angles are in sixteenths of a degree (0 to 180·16 is the upper
        // half of the ellipse).
        const double cx = r.left() + r.width() * (i == 0 ? 0.38 : 0.62);
        p.setBrush(i == 0 ? QColor(255, 255, 255, 170) : QColor(Qt::white));
        p.drawEllipse(QPointF(cx, r.top() + r.height() * 0.36), r.width() * 0.11, r.width() * 0.11);
        p.drawChord(QRectF(cx - r.width() * 0.2, r.top() + r.height() * 0.52, r.width() * 0.4, r.height() * 0.5), 0,
                    180 * 16);
    }
}
} // namespace

QIcon Pictures::toolbarIcon(const QString &key)
{
    // The pixmap starts transparent so only the badge shows, and the badge is inset 3 px on each
    // side, which leaves room for its 1.2 px outline inside the 48 px pixmap.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF rect(3, 3, 42, 42);
    drawBadge(p, rect);
    // The table is built on the first call and shared by later calls. A key that is in neither the
    // table nor the two drawn cases gets "•", so the badge is never left blank.
    static const QHash<QString, QString> glyphs {
        {QStringLiteral("btnStammdaten"), QStringLiteral("☰")}, {QStringLiteral("btnSepa"), QStringLiteral("€")},
        {QStringLiteral("btnSprache"), QStringLiteral("⇄")},    {QStringLiteral("btnExtras"), QStringLiteral("⚙")},
        {QStringLiteral("btnHilfe"), QStringLiteral("?")},
    };
    // These two keys skip the glyph table and get drawings instead.
    if (key == QLatin1String("btnAuswertung"))
        drawBars(p, rect);
    else if (key == QLatin1String("btnAdressen"))
        drawPeople(p, rect);
    else
        drawGlyph(p, rect, glyphs.value(key, QStringLiteral("•")), 26);
    return QIcon(pixmap);
}

QPixmap Pictures::productPicture(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, size.width(), size.height());
    QLinearGradient sky(all.topLeft(), all.bottomRight());
    sky.setColorAt(0, QColor(240, 246, 255));
    sky.setColorAt(1, QColor(200, 220, 250));
    p.fillRect(all, sky);

    // A stack of payment slips with the euro sign.
    const double unit = qMin(size.width(), size.height()) / 10.0;
    // Unit is a tenth of the shorter side. Slips are painted from i = 2 down to 0, so the front
    // slip (i = 0) comes last and covers the others; each slip behind is shifted half a unit down
    // and right. For a 200 × 150 picture, unit = 15 and the front slip starts at (18, 21) and is
    // 137 × 84.
    for (int i = 2; i >= 0; --i) {
        const QRectF slip(unit * (1.2 + i * 0.5), unit * (1.4 + i * 0.5), size.width() - unit * 4.2,
                          size.height() - unit * 4.4);
        p.setPen(QPen(Style::accentDark, 1.5));
        p.setBrush(i == 0 ? QColor(Qt::white) : QColor(235, 242, 255));
        p.drawRoundedRect(slip, unit * 0.3, unit * 0.3);
        // Only the front slip gets three accent lines at 55%, 69% and 83% of its height, the last
        // stopping 3 units short of the right edge, and the product name centred in its upper
        // half.
        if (i == 0) {
            p.setPen(QPen(Style::accentLight, unit * 0.18, Qt::SolidLine, Qt::RoundCap));
            for (int line = 0; line < 3; ++line) {
                const double y = slip.top() + slip.height() * (0.55 + line * 0.14);
                p.drawLine(QPointF(slip.left() + unit * 0.6, y),
                           QPointF(slip.right() - unit * (line == 2 ? 3 : 0.6), y));
            }
            QFont font(Style::fontFamily());
            font.setPixelSize(int(slip.height() * 0.36));
            font.setBold(true);
            p.setFont(font);
            p.setPen(Style::accentDark);
            p.drawText(QRectF(slip.left(), slip.top(), slip.width(), slip.height() * 0.5), Qt::AlignCenter,
                       AppState::productName());
        }
    }
    QFont euro(QStringLiteral("DejaVu Sans"));
    euro.setPixelSize(int(unit * 2.6));
    euro.setBold(true);
    p.setFont(euro);
    // The coin is 2.8 units across and ends half a unit in from the bottom-right corner, drawn
    // over the slips.
    const QRectF coin(size.width() - unit * 3.3, size.height() - unit * 3.3, unit * 2.8, unit * 2.8);
    p.setPen(QPen(Style::accentDark.darker(120), 2));
    p.setBrush(Style::accentLight);
    p.drawEllipse(coin);
    p.setPen(Qt::white);
    p.drawText(coin, Qt::AlignCenter, QStringLiteral("€"));

    // The border rectangle is one pixel smaller on the right and bottom, which keeps the 1 px
    // outline inside the pixmap.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(all.adjusted(0, 0, -1, -1));
    return pixmap;
}

// The built-in icon holds one resource PNG for each size from 16 to 256; fromTheme returns it only
// when the current theme has no icon of that name.
QIcon Pictures::programIcon()
{
    QIcon builtIn;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/zahlorix-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("zahlorix"), builtIn);
}
