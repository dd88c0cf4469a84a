/*
 * A modal settings dialog for the CSV and tab-text readers: it offers a header-line choice, a
 * separator list and an IBAN-check box, and it shows the expected layout drawn as a picture.
 * Aufruf builds and runs the dialog and returns true only when it is accepted. On "Übernehmen",
 * done writes the choices into AppState, where the conversion window then reads them through
 * ImportSettings::fromAppState. Closing the dialog stores nothing.
 */
#include "import/ui/frmeinstellung.h"

#include "base/appstate.h"
#include "sepa/amounttext.h"
#include "ui/captionedfield.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// The example as a picture: a tab is drawn as an arrow, the header line in the accent colour.
QPixmap layoutExample(bool textMode)
{
    QStringList lines = FrmEinstellung::beispiel(textMode);
    if (textMode) {
        // Tabs become arrows (U+2192) so the separator is visible, and a legend line explains the
        // arrow.
        for (QString &line : lines)
            line.replace(QLatin1Char('\t'), QChar(0x2192));
        lines << QStringLiteral("(%1 = Tab)").arg(QChar(0x2192));
    }
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    // The picture is 8 pixels wider than the longest line on each side and 6 pixels taller at top
    // and bottom, with one font height per line.
    QPixmap pixmap(width + 16, metrics.height() * int(lines.size()) + 12);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setFont(font);
    p.setPen(QPen(Qt::black));
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < lines.size(); ++i) {
        // Only the first line, the column header, is drawn in the accent colour.
        p.setPen(i == 0 ? Style::accentDark : QColor(Qt::black));
        p.drawText(8, 6 + metrics.ascent() + i * metrics.height(), lines.at(i));
    }
    return pixmap;
}
} // namespace

QStringList FrmEinstellung::beispiel(bool textMode)
{
    // The layouts the readers take: 8 fields in a CSV file, 11 in a tab-separated text file;
    // amounts in the number format the windows read.
    const QString first = formatCentsNumber(1250);
    const QString second = formatCentsNumber(2400);
    if (!textMode)
        return {QStringLiteral("Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN"),
                QStringLiteral("M-001;Erika Muster;Beitrag 2026;%1;37040044;532013000;DE;").arg(first),
                QStringLiteral("M-002;Max Beispiel;Beitrag 2026;%1;;;;DE02120300000000202051").arg(second)};
    return {QStringLiteral("Mandat\tName\tVerwendungszweck\tBetrag\tBLZ\tKonto\tLand\tStrasse\tNr\tPLZ\tOrt"),
            QStringLiteral("M-001\tErika Muster\tBeitrag 2026\t%1\t37040044\t532013000\tDE\tWeg\t1\t50667\tKöln")
                .arg(first),
            QStringLiteral("M-002\tMax Beispiel\tBeitrag 2026\t%1\t10070000\t1234567\tDE\tGasse\t2\t10115\tBerlin")
                .arg(second)};
}

FrmEinstellung::FrmEinstellung(bool textMode, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEinstellung"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(true);
    // The close box (and Esc) cancels: the choices stay as they were and nothing is read.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QGridLayout(this);
    m_headers = new QCheckBox(QStringLiteral("Erste Zeile enthält Spaltenbeschriftung"), this);
    m_headers->setObjectName(QStringLiteral("chkSpalteJN"));
    m_headers->setChecked(true);
    layout->addWidget(m_headers, 0, 0, 1, 2);

    m_separator
        = new CaptionedField(QStringLiteral("txt"), QStringLiteral("Trennzeichen"), CaptionedField::MultiColumn, this);
    m_separator->setListColumns({{QStringLiteral("Trennzeichen"), 1200}});
    // Text mode offers ";", "|" and "Tab" and preselects "Tab" (index 2); CSV mode offers only ";"
    // and "|" and preselects ";".
    for (const QString &separator : textMode
             ? QStringList {QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("Tab")}
             : QStringList {QStringLiteral(";"), QStringLiteral("|")})
        m_separator->addListRow({separator});
    m_separator->selectListRow(textMode ? 2 : 0);
    layout->addWidget(m_separator, 1, 0);

    m_skipCheck = new QCheckBox(QStringLiteral("IBAN verwenden und nicht prüfen"), this);
    m_skipCheck->setObjectName(QStringLiteral("chkNichtValidieren"));
    m_skipCheck->setStyleSheet(QStringLiteral("color: red;"));
    // The box starts disabled and unchecked, so accepting stores false unless something enables
    // it.
    m_skipCheck->setEnabled(false);
    layout->addWidget(m_skipCheck, 2, 0, 1, 2);

    auto *example = new QLabel(this);
    example->setObjectName(QStringLiteral("Picture1"));
    example->setPixmap(layoutExample(textMode));
    layout->addWidget(example, 3, 0, 1, 2);

    m_takeOver = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
    m_takeOver->setObjectName(QStringLiteral("cmdUebernehmen"));
    Style::setHintToolTip(m_takeOver, QStringLiteral("Klicken Sie, um Änderungen zu übernehmen"));
    m_takeOver->setDefault(true);
    layout->addWidget(m_takeOver, 4, 1, Qt::AlignRight);
    connect(m_takeOver, &QPushButton::clicked, this, &QDialog::accept);

    DialogEinrichten(this);
    // The size is fixed at the layout's natural size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

bool FrmEinstellung::Aufruf(bool textMode, QWidget *parent)
{
    FrmEinstellung dialog(textMode, parent);
    return dialog.exec() == QDialog::Accepted;
}

void FrmEinstellung::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    // "Übernehmen" stores the choices; without a separator the dialog stays open.
    AppState &state = AppState::instance();
    // The choices go into AppState before the separator check, so an empty separator is already
    // stored when the dialog stays open.
    state.FirstRowHeaders = m_headers->isChecked();
    state.SkipIbanCheck = m_skipCheck->isChecked();
    state.FieldSeparator = m_separator->text();
    // A missing separator keeps the dialog open; QDialog::done is not called, and Aufruf does not
    // return yet.
    if (PflichtfelderPruefen({m_separator}))
        return;
    QDialog::done(result);
}
