/*
 * Paints a white layer holding a product picture anchored at the top right and a right-aligned
 * label that ends just left of it. It also writes texts into the status panels of the main window
 * it was given. The constructor builds both labels. BackgroundOption fills the label, re-runs the
 * layout and then sets panels 1 to 3. resizeEvent places both labels again from the current width
 * each time it runs.
 */
#include "app/ui/frmbackground.h"

#include "app/ui/frmmdi.h"
#include "base/appstate.h"
#include "ui/language.h"
#include "ui/pictures.h"
#include "ui/style.h"

#include <QLabel>

FrmBackground::FrmBackground(FrmMDI *mainWindow, QWidget *parent)
    : QWidget(parent)
    , m_main(mainWindow)
{
    setObjectName(QStringLiteral("frmBackground"));
    // Not enabled for the user: clicks and keys pass it by, while the picture keeps its colours.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    Style::setWhiteBackground(this);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    // The picture is requested at 5400 by 3600 twips in pixels. adjustSize makes the label match
    // the pixmap, so resizeEvent can use its width.
    m_picture->setPixmap(Pictures::productPicture(QSize(Style::twipsToPixels(5400), Style::twipsToPixels(3600))));
    m_picture->adjustSize();

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lbl"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The white parent shows through the label.
    m_label->setAttribute(Qt::WA_TranslucentBackground);
}

void FrmBackground::BackgroundOption()
{
    m_label->setFont(Style::schemeFont(22));
    m_label->setText(AppState::productName() + QLatin1Char(' ') + AppState::instance().VersionText);
    m_label->adjustSize();
    // resizeEvent ignores its argument, so calling it with nullptr places the label again after
    // the new text changed its size hint.
    resizeEvent(nullptr);
    // Without a main window, only the label is updated.
    if (!m_main)
        return;
    const AppState &state = AppState::instance();
    m_main->setProgramStatus();
    const bool german = isGerman();
    m_main->setStatusPanelText(2, (german ? QStringLiteral("Anwender: ") : QStringLiteral("User: ")) + state.UserName);
    m_main->setStatusPanelText(3, (german ? QStringLiteral("Rechner: ") : QStringLiteral("PC: ")) + state.ComputerName);
}

QString FrmBackground::labelText() const
{
    return m_label->text();
}

void FrmBackground::resizeEvent(QResizeEvent *)
{
    // The picture sits at the top right; the label ends a little left of it.
    const int pictureLeft = width() - m_picture->width() - Style::twipsToPixels(100);
    m_picture->move(pictureLeft, Style::twipsToPixels(100));
    // The label is at least 3100 twips wide, otherwise its text width plus 150 twips. The 150
    // twips are taken off again below, so the label ends 150 twips left of the picture. Example in
    // twips: text 2000 gives max(3100, 2150) = 3100, spanning pictureLeft-3100 to pictureLeft-150.
    const int labelWidth = qMax(Style::twipsToPixels(3100), m_label->sizeHint().width() + Style::twipsToPixels(150));
    m_label->setGeometry(pictureLeft - labelWidth, Style::twipsToPixels(100), labelWidth - Style::twipsToPixels(150),
                         m_label->sizeHint().height());
}
