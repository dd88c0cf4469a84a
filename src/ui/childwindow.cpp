#include "ui/childwindow.h"

#include "ui/style.h"

#include <QCloseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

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

void ChildWindow::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void ChildWindows::place(ChildWindow *window)
{
    g_windows.removeAll(nullptr);
    g_windows << window;
    window->adjustSize();
    const bool fixed = window->isFixedSize();
    if (fixed)
        window->setFixedSize(window->sizeHint().expandedTo(window->minimumSize()));
    // Esc closes the fixed-size windows, which work like dialogs; Ctrl+F4 comes with the frame's
    // system menu.
    if (fixed) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, &ChildWindow::closeWindow);
    }
    if (g_area) {
        QMdiSubWindow *sub = g_area->addSubWindow(window);
        if (fixed) {
            // The system menu hint brings the close button and Ctrl+F4; without the maximise
            // button and with the option below it does not take over a maximised neighbour's size.
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                | Qt::WindowCloseButtonHint);
            // Maximising takes the window's own size limits away; they come back with its size.
            const QSize own = window->size();
            QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                             [sub, window, own](Qt::WindowStates, Qt::WindowStates now) {
                                 if (!(now & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                                     return;
                                 QTimer::singleShot(0, sub, [sub, window, own] {
                                     sub->showNormal();
                                     window->setFixedSize(own);
                                     sub->adjustSize();
                                 });
                             });
        }
        const bool dontMaximise = g_area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        if (fixed)
            g_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
        sub->adjustSize();
        sub->show();
        g_area->setActiveSubWindow(sub);
        g_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, dontMaximise);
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
