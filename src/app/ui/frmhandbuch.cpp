/*
 * Shows an HTML file in a text browser that fills the child window. Following links automatically
 * is switched off, so the anchorClicked handler decides: local files load in place, and any other
 * address goes to the desktop through the dialog service. zeigen loads a file and reports whether
 * a document came of it.
 */
#include "app/ui/frmhandbuch.h"

#include "ui/dialogs.h"
#include "ui/style.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

FrmHandbuch::FrmHandbuch(QWidget *parent)
    : ChildWindow(QStringLiteral("frmHandbuch"), QStringLiteral("Handbuch"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHandbuch"));
    // Without this, QTextBrowser would follow links itself before the handler below could choose.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // Pages and anchors of the handbook open here; web and mail addresses are the desktop's.
        const QUrl url = m_browser->source().resolved(link);
        if (url.isLocalFile())
            m_browser->setSource(url);
        else
            Dialogs::service().openUrl(url);
    });
    layout->addWidget(m_browser);
}

QSize FrmHandbuch::sizeHint() const
{
    return {Style::twipsToPixels(12000), Style::twipsToPixels(8000)};
}

bool FrmHandbuch::zeigen(const QString &path)
{
    // An unreadable path returns false and leaves the browser unchanged.
    if (!QFileInfo(path).isReadable())
        return false;
    m_browser->setSource(QUrl::fromLocalFile(path));
    // An empty document also counts as failure, so the caller can close the window again.
    return !m_browser->document()->isEmpty();
}
