/*
 * Builds the German design of each known report as a ReportLayout, with positions in the layout's
 * own units. Small builders make labels, fields, sums, lines, pictures and bands. Shared helpers
 * lay out the patterns that recur: the shadowed headline, caption/value pairs, page numbers, total
 * footers and column lists. Each report function appends its bands to l.bands in page order.
 * design() matches a name case-insensitively against reportNames() and calls the matching builder.
 * Every layout takes its font family from schemeFontFamily, which is computed once and cached.
 */
#include "reports/reportlayouts.h"

#include "reports/reportnames.h"

#include <QFontDatabase>

namespace {

using Kind = ReportItem::Kind;
using BandKind = ReportBand::Kind;

// Colour of the headline's shadow label in headline().
const QColor kAccentLight(111, 161, 255);
// Fill of the frame in transferForm; the value boxes inside it are white.
const QColor kFormColour(255, 241, 228); // the pale orange of a bank's transfer form

// The text may be empty, as in pair(), so that the value is set at run time. The defaults are 8
// pt, not bold and left-aligned, and every other member keeps ReportItem's default.
ReportItem label(const QString &name, int x, int y, int w, int h, const QString &text, double size = 8.0,
                 bool bold = false, Qt::Alignment alignment = Qt::AlignLeft)
{
    ReportItem item;
    item.name = name;
    item.kind = Kind::Label;
    item.rect = QRect(x, y, w, h);
    item.text = text;
    item.fontSize = size;
    item.bold = bold;
    item.alignment = alignment;
    return item;
}

// Binds the item to a data column, and format decides how the value is shown. There is no bold
// parameter, so callers that want bold set it on the returned item.
ReportItem field(const QString &name, int x, int y, int w, int h, const QString &column,
                 ReportFormat format = ReportFormat::Text, double size = 8.0, Qt::Alignment alignment = Qt::AlignLeft)
{
    ReportItem item;
    item.name = name;
    item.kind = Kind::Field;
    item.rect = QRect(x, y, w, h);
    item.field = column;
    item.format = format;
    item.fontSize = size;
    item.alignment = alignment;
    return item;
}

// Reuses field() for the common parts (Amount, 9 pt, right-aligned), then switches the kind to Sum
// and makes it bold.
ReportItem sum(const QString &name, int x, int y, int w, int h, const QString &column)
{
    ReportItem item = field(name, x, y, w, h, column, ReportFormat::Amount, 9.0, Qt::AlignRight);
    item.kind = Kind::Sum;
    item.bold = true;
    return item;
}

// A line of width w with zero height, so it runs horizontally at y.
ReportItem line(const QString &name, int x, int y, int w)
{
    ReportItem item;
    item.name = name;
    item.kind = Kind::Line;
    item.rect = QRect(x, y, w, 0);
    return item;
}

// Only the name and rect are set; no image source is given here.
ReportItem picture(const QString &name, int x, int y, int w, int h)
{
    ReportItem item;
    item.name = name;
    item.kind = Kind::Picture;
    item.rect = QRect(x, y, w, h);
    return item;
}

ReportBand band(BandKind kind, const QString &name, int height, const QList<ReportItem> &items)
{
    ReportBand b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    b.items = items;
    return b;
}

// Every layout built here gets the same cached family from schemeFontFamily.
ReportLayout layout(const QString &name, const QString &title, bool landscape)
{
    ReportLayout l;
    l.name = name;
    l.title = title;
    l.landscape = landscape;
    l.fontFamily = schemeFontFamily();
    return l;
}

// The headline in both labels: lblUeberschrift1 lies a little offset behind lblUeberschrift as
// its coloured shadow.
QList<ReportItem> headline(const QString &text, int width, int height)
{
    // The shadow is moved 25 units right and down and is listed before the top label. Both labels
    // wrap, so a long title breaks the same way in each.
    ReportItem shadow = label(QStringLiteral("lblUeberschrift1"), 25, 25, width, height, text, 16.0, true);
    shadow.foreColor = kAccentLight;
    shadow.wrap = true;
    ReportItem top = label(QStringLiteral("lblUeberschrift"), 0, 0, width, height, text, 16.0, true);
    top.wrap = true;
    return {shadow, top};
}

// A caption and the value set beside it at run time.
QList<ReportItem> pair(const QString &captionName, const QString &caption, const QString &valueName, int x, int y,
                       int captionWidth, int valueWidth, double size = 8.0)
{
    // The value label starts 50 units after the caption. For example, a caption at 0 with width
    // 2200 puts the value at 2250. Both are 260 high, and the value text is empty until run time.
    return {label(captionName, x, y, captionWidth, 260, caption, size, true),
            label(valueName, x + captionWidth + 50, y, valueWidth, 260, QString(), size)};
}

// Both variants end at the right edge: width-1550+1550 and width-1150+1150 both equal width.
// Without pagesWord, "Seite:" sits right-aligned before the numbers. With it, the numbers are
// right-aligned and "Seite(n)" follows them.
ReportBand pageNumbers(int width, bool pagesWord)
{
    if (!pagesWord)
        return band(BandKind::PageFooter, QStringLiteral("Seitenfuss"), 400,
                    {label(QStringLiteral("lblSeite"), width - 3000, 120, 1400, 250, QStringLiteral("Seite:"), 8.0,
                           false, Qt::AlignRight),
                     label(QStringLiteral("lblSeitenzahl"), width - 1550, 120, 1550, 250, QStringLiteral("%p / %P"),
                           8.0, false, Qt::AlignLeft)});
    return band(BandKind::PageFooter, QStringLiteral("Seitenfuss"), 400,
                {label(QStringLiteral("lblSeitenzahl"), width - 2000, 120, 800, 250, QStringLiteral("%p / %P"), 8.0,
                       false, Qt::AlignRight),
                 label(QStringLiteral("lblSeiten"), width - 1150, 120, 1150, 250, QStringLiteral("Seite(n)"), 8.0)});
}

// "Gesamt:" or "Gesamtsumme:" with the sum of a column at the right edge.
ReportBand totalFooter(BandKind kind, const QString &captionName, const QString &caption, const QString &sumName,
                       const QString &column, int width)
{
    // A report footer is named Berichtsfuss and is 700 high; any other kind is named Gruppenfuss
    // and is 480 high. The caption spans width-5200 to width-2800, and the sum runs from
    // width-2750 to the edge, leaving a 50-unit gap.
    return band(kind, kind == BandKind::ReportFooter ? QStringLiteral("Berichtsfuss") : QStringLiteral("Gruppenfuss"),
                kind == BandKind::ReportFooter ? 700 : 480,
                {line(QStringLiteral("linSumme"), width - 5200, 60, 5200),
                 label(captionName, width - 5200, 140, 2400, 280, caption, 9.0, true),
                 sum(sumName, width - 2750, 140, 2750, 280, column)});
}

// The columns of a list: a title in the page header and a field in the detail band each.
struct Column
{
    // Serves both as the data column and as the suffix of the item names lblSpalte… and txt….
    QString column;
    QString title;
    // Includes a 60-unit gap to the next column, which addColumns takes off the item width.
    int width;
    ReportFormat format = ReportFormat::Text;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The title and the field of one column share the same x, so titles line up over values. x
// advances by the full width while items get width-60. For example, a first column of 1500 gives
// items 1440 wide, and the next column starts at 1500. Fields sit at y 20 in the detail band.
void addColumns(ReportBand &header, ReportBand &detail, const QList<Column> &columns, int titleY, double size)
{
    int x = 0;
    for (const Column &c : columns) {
        header.items << label(QStringLiteral("lblSpalte") + c.column, x, titleY, c.width - 60, 260, c.title, size, true,
                              c.alignment);
        detail.items << field(QStringLiteral("txt") + c.column, x, 20, c.width - 60, 240, c.column, c.format, size,
                              c.alignment);
        x += c.width;
    }
}

ReportLayout begleitzettel()
{
    ReportLayout l = layout(QStringLiteral("rptBegleitzettelSEPA"), QStringLiteral("SEPA - Begleitzettel"), false);
    // The page size is taken from the layout, so a portrait page here.
    const int width = l.pageSize().width();

    // The headline text is empty in this design.
    QList<ReportItem> head = headline(QString(), 7400, 900);
    head << picture(QStringLiteral("Symbol1"), 7800, 0, width - 7800, 1300)
         << line(QStringLiteral("linKopf"), 0, 1450, width)
         << label(QStringLiteral("lblKreditorInformationen"), 0, 1600, 5000, 300,
                  QStringLiteral("Kreditor Informationen"), 10.0, true)
         << label(QStringLiteral("lblDokumentInformationen"), 5400, 1600, width - 5400, 300,
                  QStringLiteral("Dokument Informationen"), 10.0, true);
    // Left the creditor, right the document.
    const struct
    {
        const char *name;
        const char *caption;
        bool left;
    } pairs[] = {
        {"Kreditor", "Kreditor:", true},
        {"KreditorIBAN", "IBAN:", true},
        {"KreditorBIC", "BIC:", true},
        {"Ausfuehrungsdatum", "Ausführungsdatum:", true},
        {"Initiator", "Initiator:", false},
        {"DatumAnlage", "Datum:", false},
        {"AnzahlDatensaetze", "Transaktionsanzahl:", false},
        {"Kontrollsumme", "Summe:", false},
        {"NachrichtenID", "Nachrichtenkennung:", false},
    };
    // Separate counters let the left and right columns each step 300 from 2000. The four left rows
    // end at 3160 and the five right rows at 3460, both inside the 3700-high band.
    int leftY = 2000;
    int rightY = 2000;
    for (const auto &p : pairs) {
        const QString name = QString::fromLatin1(p.name);
        if (p.left) {
            // The caption is 2200 and the value 3050, so the value spans 2250 to 5300, before the
            // right column at 5400.
            head << pair(QStringLiteral("lbl") + name, QString::fromUtf8(p.caption), QStringLiteral("txt") + name, 0,
                         leftY, 2200, 3050);
            leftY += 300;
        } else {
            // The value starts at 5400+2100+50 = 7550, so a width of width-7550 reaches the page
            // edge.
            head << pair(QStringLiteral("lbl") + name, QString::fromUtf8(p.caption), QStringLiteral("txt") + name, 5400,
                         rightY, 2100, width - 7550);
            rightY += 300;
        }
    }
    l.bands << band(BandKind::ReportHeader, QStringLiteral("Berichtskopf"), 3700, head);
    l.bands << band(
        BandKind::PageHeader, QStringLiteral("Seitenkopf"), 560,
        {label(QStringLiteral("lblTransaktionen"), 0, 60, 5000, 320, QStringLiteral("Transaktionen"), 11.0, true),
         line(QStringLiteral("linTransaktionen"), 0, 460, width)});

    // Two columns of caption and value, the remittance text across the page.
    ReportBand detail = band(BandKind::Detail, QStringLiteral("Detail"), 1580, {});
    const int captionWidth = 2000;
    const int half = 5400;
    const auto add = [&](const QString &name, const QString &caption, const QString &column, int x, int y,
                         int valueWidth, ReportFormat format = ReportFormat::Text) {
        detail.items << label(QStringLiteral("lbl") + name, x, y, captionWidth, 240, caption, 8.0, true)
                     << field(QStringLiteral("txt") + name, x + captionWidth + 50, y, valueWidth, 240, column, format);
    };
    // half-2000-150 = 3250, so the left value spans 2050 to 5300 and stops 100 short of the right
    // half. rightValue starts at half+2050 and ends at width.
    const int leftValue = half - captionWidth - 150;
    const int rightValue = width - half - captionWidth - 50;
    add(QStringLiteral("Debitor"), QStringLiteral("Debitor:"), QStringLiteral("Debitor"), 0, 80, leftValue);
    add(QStringLiteral("Betrag"), QStringLiteral("Betrag:"), QStringLiteral("Betrag"), half, 80, rightValue,
        ReportFormat::Amount);
    add(QStringLiteral("DebitorIBAN"), QStringLiteral("Debitor IBAN:"), QStringLiteral("DebitorIBAN"), 0, 320,
        leftValue);
    add(QStringLiteral("DebitorBIC"), QStringLiteral("Debitor BIC:"), QStringLiteral("DebitorBIC"), half, 320,
        rightValue);
    add(QStringLiteral("Mandat"), QStringLiteral("Mandats-ID:"), QStringLiteral("Mandat"), 0, 560, leftValue);
    add(QStringLiteral("Ausstellungsdatum"), QStringLiteral("Ausstellungsdatum:"), QStringLiteral("Ausstellungsdatum"),
        half, 560, rightValue, ReportFormat::Date);
    // The transaction ID and the remittance text span the whole width below the two columns.
    add(QStringLiteral("TransactionsID"), QStringLiteral("Transaktions-ID:"), QStringLiteral("TransactionsID"), 0, 800,
        width - captionWidth - 50);
    add(QStringLiteral("Begleittext"), QStringLiteral("Begleittext:"), QStringLiteral("Begleittext"), 0, 1040,
        width - captionWidth - 50);
    // last() is the Begleittext field because add appends the field after its label. It grows to
    // 460 and wraps, ending at 1500, just above the separator at 1540.
    detail.items.last().rect.setHeight(460);
    detail.items.last().wrap = true;
    detail.items << line(QStringLiteral("linTrenner"), 0, 1540, width);
    l.bands << detail;

    // Uses the variant with "Seite:" before the numbers.
    l.bands << pageNumbers(width, false);
    // The place/date and signature dotted lines sit low in the footer, at y 900.
    l.bands << band(BandKind::ReportFooter, QStringLiteral("Berichtsfuss"), 1500,
                    {label(QStringLiteral("lblOrtDatum"), 0, 900, 5000, 300,
                           QStringLiteral("Ort, Datum........................................."), 9.0),
                     label(QStringLiteral("lblUnterschrift"), half, 900, width - half, 300,
                           QStringLiteral("Unterschrift, Stempel........................................"), 9.0)});
    return l;
}

// The overviews of a payee and of a client: headline, three caption/value pairs, the print
// date and a list with its total.
ReportLayout overview(const QString &name, const QString &title, const QList<std::pair<QString, QString>> &heads,
                      const QList<Column> &columns, const QString &totalCaption)
{
    ReportLayout l = layout(name, title, false);
    const int width = l.pageSize().width();
    // Unlike the other reports, the headline carries the report title in the design.
    QList<ReportItem> head = headline(title, 7400, 500);
    head << picture(QStringLiteral("Symbol1"), 7800, 0, width - 7800, 1300);
    l.bands << band(BandKind::ReportHeader, QStringLiteral("Berichtskopf"), 1450, head);

    ReportBand pageHeader = band(BandKind::PageHeader, QStringLiteral("Seitenkopf"), 1500, {});
    int y = 0;
    // The caption name is lblTitel plus the value name without its first three characters, so
    // lblIBAN gives lblTitelIBAN. Rows are 290 apart from 0; three rows end at 840, above the
    // column titles at 1050.
    for (const auto &[valueName, caption] : heads) {
        pageHeader.items << pair(QStringLiteral("lblTitel") + valueName.mid(3), caption, valueName, 0, y, 1800, 5400,
                                 9.0);
        y += 290;
    }
    // Right-aligned at the top right, ending at the page edge, with the placeholder text %D.
    pageHeader.items << label(QStringLiteral("lblDatum"), width - 2500, 0, 2500, 260, QStringLiteral("%D"), 9.0, false,
                              Qt::AlignRight);
    ReportBand detail = band(BandKind::Detail, QStringLiteral("Detail"), 270, {});
    addColumns(pageHeader, detail, columns, 1050, 8.0);
    pageHeader.items << line(QStringLiteral("linSpalten"), 0, 1380, width);
    // Bands go in order: header, page header, detail, page footer, report footer. The total sums
    // columns.last().column, so columns must be non-empty and end with the amount, as both callers
    // do.
    l.bands << pageHeader << detail << pageNumbers(width, true)
            << totalFooter(BandKind::ReportFooter, QStringLiteral("lblGesamt"), totalCaption,
                           QStringLiteral("sumBuchungsbetrag"), columns.last().column, width);
    return l;
}

// The column widths add up to 10466, the same total as the client overview.
ReportLayout buchungsUebersicht()
{
    return overview(
        QStringLiteral("rptBuchungsUebersicht"), QStringLiteral("Buchungsübersicht (Empfänger)"),
        {{QStringLiteral("lblEmpfaenger"), QStringLiteral("Kontoinhaber")},
         {QStringLiteral("lblIBAN"), QStringLiteral("IBAN")},
         {QStringLiteral("lblMandat"), QStringLiteral("Mandat")}},
        {{QStringLiteral("DatumAnlage"), QStringLiteral("Datum"), 1500, ReportFormat::Date},
         {QStringLiteral("LastArt"), QStringLiteral("Art"), 1600},
         {QStringLiteral("Verwendungszweck"), QStringLiteral("Verwendungszweck"), 5166},
         {QStringLiteral("Buchungsbetrag"), QStringLiteral("Betrag"), 2200, ReportFormat::Amount, Qt::AlignRight}},
        QStringLiteral("Gesamt:"));
}

// Five columns share the same 10466 total as buchungsUebersicht, and the last one is again
// Buchungsbetrag.
ReportLayout buchungsUebersichtAnweisender()
{
    return overview(
        QStringLiteral("rptBuchungsUebersichtAnweisender"), QStringLiteral("Buchungsübersicht (Mandant)"),
        {{QStringLiteral("lblMandant"), QStringLiteral("Kontoinhaber")},
         {QStringLiteral("lblIBAN"), QStringLiteral("IBAN")},
         {QStringLiteral("lblSEPAID"), QStringLiteral("Gläubiger ID")}},
        {{QStringLiteral("DatumAnlage"), QStringLiteral("Datum"), 1500, ReportFormat::Date},
         {QStringLiteral("Ausfuehrungsdatum"), QStringLiteral("Ausführung am"), 1800, ReportFormat::Date},
         {QStringLiteral("LastArt"), QStringLiteral("Art"), 2400},
         {QStringLiteral("AnzahlDatensaetze"), QStringLiteral("Anzahl Daten"), 1800, ReportFormat::Text,
          Qt::AlignRight},
         {QStringLiteral("Buchungsbetrag"), QStringLiteral("Betrag"), 2966, ReportFormat::Amount, Qt::AlignRight}},
        QStringLiteral("Gesamt:"));
}

// The client's address and the period above a wide list: statistics and manual bookings.
ReportBand clientPageHeader(int width)
{
    ReportBand header = band(BandKind::PageHeader, QStringLiteral("Seitenkopf"), 1700, {});
    // Splits the header at the middle of the page. Left values span 1350 to right-150. Right
    // values start at right+1350 and end at width-2650, which is 150 short of lblDatum at
    // width-2500.
    const int right = width / 2;
    header.items << pair(QStringLiteral("lblTitelName"), QStringLiteral("Name"), QStringLiteral("lblName"), 0, 0, 1300,
                         right - 1500, 9.0)
                 << pair(QStringLiteral("lblTitelStrasse"), QStringLiteral("Strasse"), QStringLiteral("lblStrasse"), 0,
                         290, 1300, right - 1500, 9.0)
                 << pair(QStringLiteral("lblTitelOrt"), QStringLiteral("Ort"), QStringLiteral("lblOrt"), 0, 580, 1300,
                         right - 1500, 9.0)
                 << pair(QStringLiteral("lblTitelKontoinhaber"), QStringLiteral("Mandant"),
                         QStringLiteral("lblKontoinhaber"), right, 0, 1300, width - right - 4000, 9.0)
                 << pair(QStringLiteral("lblTitelZeitraum"), QStringLiteral("Zeitraum"), QStringLiteral("lblZeitraum"),
                         right, 290, 1300, width - right - 4000, 9.0)
                 << label(QStringLiteral("lblDatum"), width - 2500, 0, 2500, 260, QStringLiteral("%D"), 9.0, false,
                          Qt::AlignRight);
    return header;
}

ReportLayout statistik()
{
    // Landscape, to fit the eight wide columns.
    ReportLayout l = layout(QStringLiteral("rptStatistik"), QStringLiteral("Buchungsstatistik"), true);
    const int width = l.pageSize().width();
    QList<ReportItem> head = headline(QStringLiteral("Buchungsstatistik"), 9000, 500);
    head << picture(QStringLiteral("Symbol1"), width - 3000, 0, 3000, 1300);
    l.bands << band(BandKind::ReportHeader, QStringLiteral("Berichtskopf"), 1450, head);

    ReportBand header = clientPageHeader(width);
    ReportBand detail = band(BandKind::Detail, QStringLiteral("Detail"), 250, {});
    // The fixed widths add up to 14000, so the last column's width of width-14000 ends exactly at
    // the page edge.
    addColumns(header, detail,
               {{QStringLiteral("Mandat"), QStringLiteral("Mandat"), 1550},
                {QStringLiteral("Empfaenger"), QStringLiteral("Kontoinhaber"), 2350},
                {QStringLiteral("NachrichtenID"), QStringLiteral("Nachricht-ID"), 1950},
                {QStringLiteral("Ausfuehrungsdatum"), QStringLiteral("Datum"), 1150, ReportFormat::Date},
                {QStringLiteral("Verwendungszweck"), QStringLiteral("Verwendungszweck"), 3350},
                {QStringLiteral("IBAN"), QStringLiteral("IBAN"), 2350},
                {QStringLiteral("Bankname"), QStringLiteral("Bankname"), 1300},
                {QStringLiteral("Buchungsbetrag"), QStringLiteral("Buchungsbetrag"), width - 14000,
                 ReportFormat::Amount, Qt::AlignRight}},
               1000, 7.5);
    // The titles of the group header below the column titles.
    ReportBand groupHeader = band(BandKind::GroupHeader, QStringLiteral("Gruppenkopf"), 380, {});
    // These are not passed to addColumns because their styles differ. The titles are italic and
    // not bold in the page header, at 1270 below the column titles at 1000. The values are bold
    // fields in the group header at y 80.
    const QList<Column> groupColumns {{QStringLiteral("LType"), QStringLiteral("Sepa-Type"), 2600},
                                      {QStringLiteral("Fibukonto"), QStringLiteral("Fibukonto"), 2000},
                                      {QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung"), 5000}};
    int x = 0;
    for (const Column &c : groupColumns) {
        ReportItem title = label(QStringLiteral("lblSpalte") + c.column, x, 1270, c.width - 60, 260, c.title, 7.5);
        title.italic = true;
        header.items << title;
        ReportItem value
            = field(QStringLiteral("txt") + c.column, x, 80, c.width - 60, 260, c.column, ReportFormat::Text, 8.0);
        value.bold = true;
        groupHeader.items << value;
        x += c.width;
    }
    header.items << line(QStringLiteral("linSpalten"), 0, 1600, width);
    // Set after all items are added, so the line at 1600 fits inside the 1680 height rather than
    // clientPageHeader's 1700.
    header.height = 1680;
    // The same three columns that the group header shows as fields.
    l.groupColumns = {QStringLiteral("LType"), QStringLiteral("Fibukonto"), QStringLiteral("Bezeichnung")};
    // The group footer with the subtotal follows the detail band, and the report footer with the
    // grand total comes last. Both sum Buchungsbetrag.
    l.bands << header << groupHeader << detail
            << totalFooter(BandKind::GroupFooter, QStringLiteral("lblZwischensumme"), QStringLiteral("Zwischensumme:"),
                           QStringLiteral("sumZwischensumme"), QStringLiteral("Buchungsbetrag"), width)
            << pageNumbers(width, true)
            << totalFooter(BandKind::ReportFooter, QStringLiteral("lblGesamtsumme"), QStringLiteral("Gesamtsumme:"),
                           QStringLiteral("sumGesamtsumme"), QStringLiteral("Buchungsbetrag"), width);
    return l;
}

ReportLayout buchungManuell()
{
    ReportLayout l = layout(QStringLiteral("rptBuchungManuell"), QStringLiteral("Buchungsübersicht (Manuell)"), true);
    const int width = l.pageSize().width();
    // The headline text is empty in this design.
    QList<ReportItem> head = headline(QString(), 9000, 500);
    head << picture(QStringLiteral("Symbol1"), width - 3000, 0, 3000, 1300);
    l.bands << band(BandKind::ReportHeader, QStringLiteral("Berichtskopf"), 1450, head);
    ReportBand header = clientPageHeader(width);
    ReportBand detail = band(BandKind::Detail, QStringLiteral("Detail"), 250, {});
    // The fixed widths add up to 13800, so Betrag's width of width-13800 ends at the page edge.
    addColumns(header, detail,
               {{QStringLiteral("Mandat"), QStringLiteral("Mandat"), 1550},
                {QStringLiteral("Name"), QStringLiteral("Kontoinhaber"), 2350},
                {QStringLiteral("ID"), QStringLiteral("ID"), 750, ReportFormat::Text, Qt::AlignRight},
                {QStringLiteral("Datum"), QStringLiteral("Datum"), 1200, ReportFormat::Date},
                {QStringLiteral("Verwendungszweck"), QStringLiteral("Verwendungszweck"), 3900},
                {QStringLiteral("IBAN"), QStringLiteral("IBAN"), 2350},
                {QStringLiteral("Bankname"), QStringLiteral("Bankname"), 1700},
                {QStringLiteral("Betrag"), QStringLiteral("Buchungsbetrag"), width - 13800, ReportFormat::Amount,
                 Qt::AlignRight}},
               1050, 7.5);
    // Titles sit at 1050 here, so the line moves up to 1380 and the height shrinks from 1700 to
    // 1450.
    header.items << line(QStringLiteral("linSpalten"), 0, 1380, width);
    header.height = 1450;
    l.bands << header << detail << pageNumbers(width, true)
            << totalFooter(BandKind::ReportFooter, QStringLiteral("lblGesamtsumme"), QStringLiteral("Gesamtsumme:"),
                           QStringLiteral("sumGesamtsumme"), QStringLiteral("Betrag"), width);
    return l;
}

// One transfer form at the given height: captions in small print above white boxes that hold
// the values, as on a bank's paper form.
QList<ReportItem> transferForm(int top, int width, const QString &titleName, const QString &title)
{
    QList<ReportItem> items;
    ReportItem frame;
    frame.name = QStringLiteral("shpFormular");
    frame.kind = Kind::Box;
    // The frame is 7200 high from top, which sepaUe relies on to place the copy below it.
    frame.rect = QRect(0, top, width, 7200);
    frame.backColor = kFormColour;
    frame.foreColor = QColor(200, 90, 40);
    items << frame;
    items << label(titleName, 200, top + 100, 7000, 360, title, 12.0, true);
    // A small 6 pt right-aligned label in the form's top right corner, level with the title.
    items << label(QStringLiteral("lblZahlorix"), width - 1700, top + 130, 1500, 200, QStringLiteral("Zahlorix"), 6.0,
                   false, Qt::AlignRight);
    // Each box stacks a 200-high caption at y, a white box 210 below it and the value field inset
    // by 100 on the left and right. With the default h of 420, the field spans box top+50 to box
    // top+390. Only boxes taller than 500 wrap, which here means only Verwendungszweck at 700.
    const auto box
        = [&](const QString &name, const QString &caption, const QString &column, int x, int y, int w, int h = 420,
              ReportFormat format = ReportFormat::Text, Qt::Alignment alignment = Qt::AlignLeft) {
              items << label(QStringLiteral("lbl") + name, x, top + y, w, 200, caption, 6.0);
              ReportItem white;
              white.name = QStringLiteral("shp") + name;
              white.kind = Kind::Box;
              white.rect = QRect(x, top + y + 210, w, h);
              white.backColor = Qt::white;
              white.foreColor = QColor(200, 90, 40);
              items << white;
              ReportItem value = field(QStringLiteral("txt") + name, x + 100, top + y + 260, w - 200, h - 80, column,
                                       format, 10.0, alignment);
              value.wrap = h > 500;
              items << value;
          };
    // Leaves 200 at each side. Right-hand boxes end at the same edge: 5100+inner-4900 and
    // 6300+inner-6100 both equal width-200.
    const int inner = width - 400;
    // Rows step 730 (210+420+100). After the 700-high purpose box the step is 1010, from 3470 to
    // 4480.
    box(QStringLiteral("Empfaenger"),
        QStringLiteral("Angaben zum Zahlungsempfänger: Name, Vorname/Firma (max. 27 Stellen, bei maschineller "
                       "Beschriftung max. 35 Stellen)"),
        QStringLiteral("Empfaenger"), 200, 550, inner);
    box(QStringLiteral("IBAN"), QStringLiteral("IBAN"), QStringLiteral("IBAN"), 200, 1280, inner);
    box(QStringLiteral("BICFI"), QStringLiteral("BIC des Kreditinstituts/Zahlungsdienstleisters (8 oder 11 Stellen)"),
        QStringLiteral("BICFI"), 200, 2010, 4700);
    box(QStringLiteral("Bankname"), QStringLiteral("Kreditinstitut"), QStringLiteral("Bankname"), 5100, 2010,
        inner - 4900);
    box(QStringLiteral("NachrichtenID"), QStringLiteral("Nachrichtenkennung"), QStringLiteral("NachrichtenID"), 200,
        2740, 5900);
    box(QStringLiteral("Betrag"), QStringLiteral("Betrag: Euro, Cent"), QStringLiteral("Betrag"), 6300, 2740,
        inner - 6100, 420, ReportFormat::Amount, Qt::AlignRight);
    box(QStringLiteral("Verwendungszweck"),
        QStringLiteral("Kunden-Referenznummer - Verwendungszweck, ggf. Name und Anschrift des Zahlers"),
        QStringLiteral("Verwendungszweck"), 200, 3470, inner, 700);
    box(QStringLiteral("Kontoinhaber"),
        QStringLiteral("Angaben zum Kontoinhaber/Zahler: Name, Vorname/Firma, Ort (max. 27 Stellen, keine Straßen- "
                       "oder Postfachangaben)"),
        QStringLiteral("Kontoinhaber"), 200, 4480, inner);
    box(QStringLiteral("IBANInhaber"), QStringLiteral("IBAN"), QStringLiteral("IBANInhaber"), 200, 5210, 5900);
    box(QStringLiteral("BICInhaber"), QStringLiteral("BIC"), QStringLiteral("BICInhaber"), 6300, 5210, inner - 6100);
    box(QStringLiteral("SEPAID"), QStringLiteral("Gläubiger-ID"), QStringLiteral("SEPAID"), 200, 5940, 3300);
    box(QStringLiteral("DatumAnlage"), QStringLiteral("Datum"), QStringLiteral("DatumAnlage"), 3700, 5940, 2400, 420,
        ReportFormat::Date);
    // Passes an empty column, so this box has no data column bound.
    box(QStringLiteral("Unterschrift"), QStringLiteral("Unterschrift(en)"), QString(), 6300, 5940, inner - 6100);
    return items;
}

ReportLayout sepaUe()
{
    ReportLayout l = layout(QStringLiteral("rptSepaUe"), QStringLiteral("SEPA-Überweisung"), false);
    const QSize page = l.pageSize();
    // Each transaction fills a page: the voucher above, its copy below the cutting line.
    ReportBand detail = band(BandKind::Detail, QStringLiteral("Detail"), page.height(), {});
    detail.forcePageBreak = true;
    // The voucher spans 0 to 7200, the grey cutting line is at 7600, and the copy starts at 8000
    // with its own title label name.
    detail.items << transferForm(0, page.width(), QStringLiteral("lblFormular"), QStringLiteral("SEPA-Überweisung"));
    ReportItem cut = line(QStringLiteral("linSchnitt"), 0, 7600, page.width());
    cut.foreColor = Qt::gray;
    detail.items << cut;
    detail.items << transferForm(8000, page.width(), QStringLiteral("lblKopie"),
                                 QStringLiteral("SEPA-Überweisung - Durchschrift für den Auftraggeber"));
    l.bands << detail;
    return l;
}

} // namespace

QString schemeFontFamily()
{
    // A function-local static, so the search runs once on first call, with thread-safe
    // initialisation. Century Gothic is preferred, then URW Gothic, then the system's general
    // font.
    static const QString family = [] {
        // hasFamily also finds a family that fontconfig lists once per foundry ("URW Gothic [urw]").
        for (const char *wanted : {"Century Gothic", "URW Gothic"}) {
            if (QFontDatabase::hasFamily(QString::fromLatin1(wanted)))
                return QString::fromLatin1(wanted);
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

// Takes the font by value and returns the changed copy. PreferNoShaping is ORed in, so the other
// strategy flags stay.
QFont withoutLigatures(QFont font)
{
    // Qt 6.4 has no per-feature switch; without shaping, Latin text keeps its plain glyphs.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

const QStringList &ReportLayouts::names()
{
    return reportNames();
}

// Returns the list's own spelling of a case-insensitive match, for example RPTSTATISTIK gives
// rptStatistik. It returns an empty string when nothing matches.
QString ReportLayouts::canonicalName(const QString &name)
{
    for (const QString &known : names()) {
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    }
    return {};
}

// Dispatches on the canonical name, so any casing works. An unknown name, or a known one with no
// builder below, yields a default-constructed layout.
ReportLayout ReportLayouts::design(const QString &name)
{
    const QString known = canonicalName(name);
    if (known == QLatin1String("rptBegleitzettelSEPA"))
        return begleitzettel();
    if (known == QLatin1String("rptBuchungsUebersicht"))
        return buchungsUebersicht();
    if (known == QLatin1String("rptBuchungsUebersichtAnweisender"))
        return buchungsUebersichtAnweisender();
    if (known == QLatin1String("rptStatistik"))
        return statistik();
    if (known == QLatin1String("rptBuchungManuell"))
        return buchungManuell();
    if (known == QLatin1String("rptSepaUe"))
        return sepaUe();
    return {};
}
