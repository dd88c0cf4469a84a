#include "import/ui/frmeinstellung.h"

#include "base/appstate.h"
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
// An example of the expected file: a header line and two rows, separated by semicolons.
QPixmap layoutExample()
{
    const QStringList lines {QStringLiteral("Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto"),
                             QStringLiteral("M-001;Erika Muster;Beitrag 2026;12,50;37040044;532013000"),
                             QStringLiteral("M-002;Max Beispiel;Beitrag 2026;24,00;10070000;1234567")};
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString &line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    QPixmap pixmap(width + 16, metrics.height() * int(lines.size()) + 12);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setFont(font);
    p.setPen(QPen(Qt::black));
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < lines.size(); ++i) {
        p.setPen(i == 0 ? Style::accentDark : QColor(Qt::black));
        p.drawText(8, 6 + metrics.ascent() + i * metrics.height(), lines.at(i));
    }
    return pixmap;
}
} // namespace

FrmEinstellung::FrmEinstellung(bool textMode, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEinstellung"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(true);
    // No control box: the dialog is left with its button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *layout = new QGridLayout(this);
    m_headers = new QCheckBox(QStringLiteral("Erste Zeile enthält Spaltenbeschriftung"), this);
    m_headers->setObjectName(QStringLiteral("chkSpalteJN"));
    m_headers->setChecked(true);
    layout->addWidget(m_headers, 0, 0, 1, 2);

    m_separator
        = new CaptionedField(QStringLiteral("txt"), QStringLiteral("Trennzeichen"), CaptionedField::MultiColumn, this);
    m_separator->setListColumns({{QStringLiteral("Trennzeichen"), 1200}});
    for (const QString &separator : textMode
             ? QStringList {QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("Tab")}
             : QStringList {QStringLiteral(";"), QStringLiteral("|")})
        m_separator->addListRow({separator});
    m_separator->selectListRow(textMode ? 2 : 0);
    layout->addWidget(m_separator, 1, 0);

    m_skipCheck = new QCheckBox(QStringLiteral("IBAN verwenden und nicht prüfen"), this);
    m_skipCheck->setObjectName(QStringLiteral("chkNichtValidieren"));
    m_skipCheck->setStyleSheet(QStringLiteral("color: red;"));
    m_skipCheck->setEnabled(false);
    layout->addWidget(m_skipCheck, 2, 0, 1, 2);

    auto *example = new QLabel(this);
    example->setObjectName(QStringLiteral("Picture1"));
    example->setPixmap(layoutExample());
    layout->addWidget(example, 3, 0, 1, 2);

    m_takeOver = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
    m_takeOver->setObjectName(QStringLiteral("cmdUebernehmen"));
    Style::setHintToolTip(m_takeOver, QStringLiteral("Klicken Sie, um Änderungen zu übernehmen"));
    m_takeOver->setDefault(true);
    layout->addWidget(m_takeOver, 4, 1, Qt::AlignRight);
    connect(m_takeOver, &QPushButton::clicked, this, &QDialog::accept);

    DialogEinrichten(this);
    setFixedSize(sizeHint());
}

void FrmEinstellung::Aufruf(bool textMode, QWidget *parent)
{
    FrmEinstellung dialog(textMode, parent);
    dialog.exec();
}

void FrmEinstellung::done(int result)
{
    // Closing stores the choices; without a separator the dialog stays open.
    AppState &state = AppState::instance();
    state.FirstRowHeaders = m_headers->isChecked();
    state.SkipIbanCheck = m_skipCheck->isChecked();
    state.FieldSeparator = m_separator->text();
    if (PflichtfelderPruefen({m_separator}))
        return;
    QDialog::done(result);
}
