#include "ui/childwindow.h"

#include "ui/style.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace {
QPointer<QMdiArea> g_area;
QList<QPointer<ChildWindow>> g_windows;

// The widget that is moved on screen: the frame in the client area, or the window itself.
QWidget *frameOf(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()); sub && sub->mdiArea())
        return sub;
    return window;
}

// Re-fits its window whenever the window's size changes or it is shown again.
class WorkAreaKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once the frame has handled its new size itself: a frame moved from inside its own
        // resize handling is placed again by it.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && !m_pending) {
            m_pending = true;
            QPointer<QWidget> frame = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, this, [this, frame] {
                m_pending = false;
                if (frame)
                    ChildWindows::fitInside(frame);
            });
        }
        return false;
    }

private:
    bool m_pending = false;
};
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
    if (!event->isAccepted())
        return;
    m_closed = true;
    // A window that closes itself takes its frame along; when the frame asked, it is closing
    // already and this returns at once.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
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
    keepInside(window);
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

void ChildWindows::fitInside(QWidget *window)
{
    if (!window)
        return;
    QWidget *frame = frameOf(window);
    if (frame->isMaximized() || frame->isMinimized() || frame->isFullScreen())
        return;
    QRect room;
    QSize decoration; // what the window manager adds around a window of its own
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame)) {
        room = sub->mdiArea()->viewport()->rect();
    } else if (frame->isWindow() && frame->screen()) {
        room = frame->screen()->availableGeometry();
        decoration = frame->frameGeometry().size() - frame->size();
    } else {
        return;
    }
    if (room.isEmpty())
        return;
    const QSize wanted = frame->size().boundedTo(room.size() - decoration);
    if (wanted != frame->size())
        frame->resize(wanted.expandedTo(frame->minimumSize()));
    const QSize outer = frame->size() + decoration;
    const QPoint at = frame->isWindow() ? frame->frameGeometry().topLeft() : frame->pos();
    const int left = std::max(room.left(), std::min(at.x(), room.right() + 1 - outer.width()));
    const int top = std::max(room.top(), std::min(at.y(), room.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != at)
        frame->move(left, top);
}

void ChildWindows::keepInside(QWidget *window)
{
    if (!window)
        return;
    QWidget *frame = frameOf(window);
    const QString keeperName = QStringLiteral("zxWorkAreaKeeper");
    if (!frame->findChild<QObject *>(keeperName, Qt::FindDirectChildrenOnly)) {
        auto *keeper = new WorkAreaKeeper(frame);
        keeper->setObjectName(keeperName);
        frame->installEventFilter(keeper);
    }
    fitInside(frame);
}
