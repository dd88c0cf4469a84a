#pragma once

#include <QColor>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

// A band report as the program prints it: a report header, a page header, optional group
// header and footer, a detail band repeated per data row, a page footer and a report footer.
// Positions and sizes are in twips (1/1440 inch) inside the band, font sizes in points.

// How an item shows its value.
enum class ReportFormat {
    Text,
    Date, // ISO date text shown as the report's language shows dates (dd.MM.yyyy in German)
    DateTime, // ISO date and time shown as that date and hh:mm
    Amount, // a number in the currency format
};

// A value as a report in the language ("DE" or "GB") shows it; null shows nothing.
QString reportValueText(const QVariant &value, ReportFormat format, const QString &languageCode);

struct ReportItem
{
    enum class Kind {
        Label, // fixed text; "%D" is the print date, "%p" the page number and "%P" the page count
        Field, // the named column of the current data row
        Sum, // the sum of the named column over the group (group footer) or the report
        Line, // a line from the top left to the bottom right corner of its rectangle
        Box, // a frame, filled with the back colour when it has one
        Picture, // the report's logo, scaled into the rectangle
    };

    QString name; // the control name the language rows use (lblIBAN, txtBetrag ...)
    Kind kind = Kind::Label;
    QRect rect;
    QString text; // caption of a label
    QString field; // data column of a field or sum
    ReportFormat format = ReportFormat::Text;
    double fontSize = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wrap = false; // breaks into as many lines as the rectangle holds; else one elided line
    bool visible = true;
    bool border = false;
    QColor foreColor = Qt::black;
    QColor backColor; // invalid: transparent
    QString fontFamily; // empty: the report's font
};

struct ReportBand
{
    enum class Kind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

    Kind kind = Kind::Detail;
    QString name;
    int height = 0;
    bool visible = true;
    bool forcePageBreak = false; // a new page before the band (not on an empty page)
    QList<ReportItem> items;
};

struct ReportLayout
{
    QString name; // rptBegleitzettelSEPA ...
    QString title; // the preview's caption and the PDF title
    bool landscape = false;
    int topMargin = 720;
    int bottomMargin = 720;
    int leftMargin = 720;
    int rightMargin = 720;
    QString fontFamily;
    QString languageCode = QStringLiteral("DE"); // the language the report is printed in: its dates
    // Columns whose change of value starts a new group (group header and footer around it).
    QStringList groupColumns;
    QList<ReportBand> bands;

    ReportBand *band(ReportBand::Kind kind);
    const ReportBand *band(ReportBand::Kind kind) const;
    // Every item of that name, in all bands.
    QList<ReportItem *> items(const QString &name);
    // Sets the caption of every label of that name.
    void setText(const QString &name, const QString &text);
    QString text(const QString &name) const;
    // The printable page in twips: A4 less the margins.
    QSize pageSize() const;
};

// The data of one run: the rows of the report's query and its logo.
struct ReportData
{
    QStringList columns;
    QList<QVariantList> rows;
    QImage logo;
    QDate printDate; // "%D"

    int column(const QString &name) const; // -1 when unknown
};

struct BandReport
{
    ReportLayout layout;
    ReportData data;
};
