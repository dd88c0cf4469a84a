#include "ui/childwindow.h"

#include "ui/style.h"

#include <QCloseEvent>
#include <QPointer>

namespace {
QPointer<QMdiArea> g_area;
QList<QPointer<ChildWindow>> g_windows;
} // namespace

ChildWindow::ChildWindow(const QString &formName, const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    Style::setWhiteBackground(this);
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

void ChildWindow::opened()
{
    FensterEinrichten(this);
}

void ChildWindows::setArea(QMdiArea *area)
{
    g_area = area;
}

QMdiArea *ChildWindows::area()
{
    return g_area;
}

QList<ChildWindow *> ChildWindows::all()
{
    QList<ChildWindow *> result;
    for (const QPointer<ChildWindow> &window : std::as_const(g_windows)) {
        if (window && !window->isClosed())
            result << window.data();
    }
    return result;
}

ChildWindow *ChildWindows::find(const QString &formName)
{
    for (ChildWindow *window : all()) {
        if (window->objectName() == formName)
            return window;
    }
    return nullptr;
}

void ChildWindows::place(ChildWindow *window)
{
    g_windows.removeAll(nullptr);
    g_windows << window;
    window->adjustSize();
    if (window->isFixedSize())
        window->setFixedSize(window->sizeHint().expandedTo(window->minimumSize()));
    if (g_area) {
        QMdiSubWindow *sub = g_area->addSubWindow(window);
        if (window->isFixedSize())
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                | Qt::WindowCloseButtonHint);
        sub->adjustSize();
        sub->show();
        g_area->setActiveSubWindow(sub);
    } else {
        window->show();
    }
    window->opened();
}

void ChildWindows::activate(ChildWindow *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()); sub && sub->mdiArea()) {
        sub->showNormal();
        sub->mdiArea()->setActiveSubWindow(sub);
        return;
    }
    window->raise();
    window->activateWindow();
}
