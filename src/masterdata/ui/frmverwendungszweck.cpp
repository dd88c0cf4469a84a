/*
 * Asks for one remittance text and whether each row's amount should follow it. The answer is kept
 * in a function-local static that outlives every dialog, and VerwendungszweckUebertragen writes it
 * into all rows of a payment list. Aufruf clears the taken-over mark and runs the dialog modally;
 * uebernehmen stores the text, the flag and the mark, and the static getters read them back. Each
 * new dialog starts from the stored text and checkbox state.
 */
#include "masterdata/ui/frmverwendungszweck.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {
// The results of "Übernehmen", kept for the program run.
struct Ergebnis
{
    QString text;
    bool betrag = false;
    bool uebernommen = false; // "Übernehmen" was pressed in the latest opening
};

// This function-local static is created on first use and shared by every dialog and by
// VerwendungszweckUebertragen.
Ergebnis &ergebnis()
{
    static Ergebnis e;
    return e;
}
} // namespace

FrmVerwendungszweck::FrmVerwendungszweck(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVerwendungszweck"));
    setWindowTitle(QStringLiteral("Verwendungszweck ändern"));
    setModal(true);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);

    auto *caption = new QLabel(QStringLiteral("Verwendungszweck"), this);
    caption->setObjectName(QStringLiteral("lblVerwendungszweck"));
    layout->addWidget(caption, 0, 0, 1, 2);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtVerwendungszweck"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the checkbox instead of entering a tab character.
    m_text->setTabChangesFocus(true);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid black; }"));
    m_text->setFixedHeight(Style::twipsToPixels(900));
    m_text->setMinimumWidth(Style::twipsToPixels(6000));
    // Both the field and its viewport are filtered: mouse releases arrive at the viewport, while
    // focus changes arrive at the field itself.
    m_text->installEventFilter(this);
    m_text->viewport()->installEventFilter(this);
    layout->addWidget(m_text, 1, 0, 1, 2);
    TextBegrenzen(m_text, MaxLength); // as the payment's remittance field holds

    m_amount = new QCheckBox(QStringLiteral("Betrag anfügen"), this);
    m_amount->setObjectName(QStringLiteral("chkBetrag"));
    layout->addWidget(m_amount, 2, 0, 1, 2);
    // Each toggle rewrites the example line to match the checkbox.
    connect(m_amount, &QCheckBox::toggled, this, &FrmVerwendungszweck::beispielZeigen);

    m_example = new QLabel(this);
    m_example->setObjectName(QStringLiteral("lblBeispiel"));
    m_example->setStyleSheet(QStringLiteral("color: #3A7BD5;"));
    layout->addWidget(m_example, 3, 0);

    m_takeOver = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_takeOver->setObjectName(QStringLiteral("cmdUebernehmen"));
    m_takeOver->setDefault(true);
    layout->addWidget(m_takeOver, 3, 1, Qt::AlignRight);
    connect(m_takeOver, &QPushButton::clicked, this, &FrmVerwendungszweck::uebernehmen);

    // The last text of this run is offered again.
    m_text->setPlainText(ergebnis().text);
    m_amount->setChecked(ergebnis().betrag);

    DialogEinrichten(this);
    if (m_amount->isChecked())
        beispielZeigen();
    else
        m_example->setText(isGerman()
                               ? QStringLiteral("Bsp: Ihr Mitgliedsbeitrag %1").arg(Clock::today().year())
                               : QStringLiteral("Exa. Your membership subscription %1").arg(Clock::today().year()));
    // The fixed size is the layout's preferred size, widened to at least 6600 twips.
    setFixedSize(sizeHint().expandedTo(QSize(Style::twipsToPixels(6600), 0)));
}

void FrmVerwendungszweck::Aufruf(QWidget *parent)
{
    // The mark is reset before the dialog opens, so only an Übernehmen in this opening counts.
    // Closing the dialog leaves the mark false, while the text and checkbox stored earlier stay as
    // they were.
    ergebnis().uebernommen = false;
    FrmVerwendungszweck dialog(parent);
    dialog.exec();
}

QString FrmVerwendungszweck::Verwendungszweck()
{
    return ergebnis().text;
}

bool FrmVerwendungszweck::BetragAnfuegen()
{
    return ergebnis().betrag;
}

void FrmVerwendungszweck::beispielZeigen()
{
    const int year = Clock::today().year();
    if (m_amount->isChecked())
        m_example->setText(isGerman() ? QStringLiteral("Bsp: Ihr Beitrag von 12,00")
                                      : QStringLiteral("Exa: Your membership from 12,00"));
    else
        m_example->setText(isGerman() ? QStringLiteral("Bsp: Ihr Mitgliedsbeitrag %1").arg(year)
                                      : QStringLiteral("Bsp: Your membership subscription %1").arg(year));
}

void FrmVerwendungszweck::uebernehmen()
{
    // A true result from PflichtfelderPruefen keeps the dialog open and stores nothing.
    if (PflichtfelderPruefen({m_text}))
        return;
    ergebnis().text = m_text->toPlainText();
    ergebnis().betrag = m_amount->isChecked();
    ergebnis().uebernommen = true;
    accept();
}

bool FrmVerwendungszweck::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the field selects its whole text, so that a new one simply replaces it.
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A click selects everything only when it leaves no selection; a selection made by
        // dragging is kept.
        if (!m_text->textCursor().hasSelection())
            m_text->selectAll();
    } else if (watched == m_text && event->type() == QEvent::FocusIn) {
        m_text->selectAll();
    }
    // The event always goes on to the base filter, so the field still handles the click and the
    // focus itself.
    return QDialog::eventFilter(watched, event);
}

bool VerwendungszweckUebertragen(PaymentList &lvSepa, QWidget *parent)
{
    FrmVerwendungszweck::Aufruf(parent);
    // Closing the dialog without "Übernehmen" changes nothing, not even with an earlier text.
    const QString text = FrmVerwendungszweck::Verwendungszweck();
    if (!ergebnis().uebernommen || text.isEmpty() || lvSepa.isEmpty())
        return false;
    const bool betrag = FrmVerwendungszweck::BetragAnfuegen();
    for (PaymentRow &row : lvSepa)
        row.Verwendungszweck = betrag ? text + QLatin1Char(' ') + row.Betrag : text;
    return true;
}
