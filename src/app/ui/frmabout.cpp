/*
 * Builds the "Info über" child window as a fixed-size grid: the product picture spans both columns
 * on top, with an underlined link label at the lower left and the version at the lower right. The
 * link has no signal of its own. The window filters the link's events, colouring it red while the
 * mouse is over it and opening the product web address when a mouse button is released on it.
 */
#include "app/ui/frmabout.h"

#include "base/appstate.h"
#include "ui/dialogs.h"
#include "ui/pictures.h"
#include "ui/style.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>

FrmAbout::FrmAbout(QWidget *parent)
    : ChildWindow(QStringLiteral("frmAbout"), QStringLiteral("Info über"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    // The picture is sized in twips, 7200 by 4500, and converted to pixels.
    picture->setPixmap(Pictures::productPicture(QSize(Style::twipsToPixels(7200), Style::twipsToPixels(4500))));
    layout->addWidget(picture, 0, 0, 1, 2);

    m_link = new QLabel(QStringLiteral("Schauen Sie doch mal vorbei"), this);
    m_link->setObjectName(QStringLiteral("sevLabel1"));
    m_link->setCursor(Qt::PointingHandCursor);
    QFont linkFont = Style::schemeFont(10);
    linkFont.setUnderline(true);
    m_link->setFont(linkFont);
    m_link->installEventFilter(this);
    layout->addWidget(m_link, 1, 0, Qt::AlignLeft | Qt::AlignBottom);

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("sevLabel2"));
    m_version->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_version->setText(QStringLiteral("Version: ") + AppState::instance().VersionText);
    layout->addWidget(m_version, 1, 1, Qt::AlignRight | Qt::AlignBottom);
}

void FrmAbout::opened()
{
    FensterEinrichten(this);
    // opened() runs FensterEinrichten first and only then sets the version text and the link's
    // underline again, so both hold whatever that call does to the labels.
    m_version->setText(QStringLiteral("Version: ") + AppState::instance().VersionText);
    QFont linkFont = m_link->font();
    linkFont.setUnderline(true);
    m_link->setFont(linkFont);
}

bool FrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_link) {
        // Red and underlined under the mouse.
        if (event->type() == QEvent::Enter)
            m_link->setStyleSheet(QStringLiteral("color: red;"));
        else if (event->type() == QEvent::Leave)
            m_link->setStyleSheet(QString());
        else if (event->type() == QEvent::MouseButtonRelease)
            Dialogs::service().openUrl(QUrl(AppState::productWebAddress()));
    }
    // Every event is passed on, the link's included, so the filter only adds the hover colour and
    // the click and never swallows an event.
    return ChildWindow::eventFilter(watched, event);
}
