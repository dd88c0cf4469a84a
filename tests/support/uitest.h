#pragma once

#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/style.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <functional>

// Shared by the window tests: the program's style and locale, and screenshots to look at.
inline void prepareUiTest()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Style::applyApplicationStyle(*qApp);
}

inline void saveScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(ZX_SCREENSHOT_DIR));
    widget->grab().save(QStringLiteral(ZX_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// Acts on the next modal dialog of type T as soon as it is shown; the dialogs of the road are
// modal and block the call that opened them.
template<class T> class WhenModal
{
public:
    explicit WhenModal(std::function<void(T *)> action)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, action] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            m_timer.stop();
            m_seen = true;
            action(dialog);
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    QTimer m_timer;
    bool m_seen = false;
};

// Types a text into a field and leaves it, as a user does: what happens on leaving runs.
inline void typeAndLeave(CaptionedField *field, const QString &text)
{
    field->setText(text);
    emit field->editingFinished();
}

// Types a text into a field and presses Enter.
inline void typeAndEnter(CaptionedField *field, const QString &text)
{
    field->setText(text);
    emit field->lineEdit()->returnPressed();
}

// Whether a window lies whole on a 1366x768 screen: a child window inside the main window's
// client area, a window of its own within the screen. `where` tells where it lies.
inline bool fitsSmallScreen(QWidget *window, QString *where = nullptr)
{
    QRect frame;
    QRect room(0, 0, 1366, 768);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()); sub && sub->mdiArea()) {
        frame = sub->geometry();
        room = sub->mdiArea()->viewport()->rect();
    } else {
        frame = QRect(QPoint(0, 0), window->frameGeometry().size());
    }
    if (where)
        *where = QStringLiteral("%1x%2 at %3,%4 in %5x%6")
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(frame.x())
                     .arg(frame.y())
                     .arg(room.width())
                     .arg(room.height());
    return room.contains(frame);
}

// The button of a toolbar, or the entry of one of its menus, by its object name; nullptr when
// there is none.
inline QAction *toolbarEntry(const QToolBar *toolBar, const QString &key)
{
    for (QAction *action : toolBar->actions()) {
        if (action->objectName() == key)
            return action;
        if (!action->menu())
            continue;
        for (QAction *entry : action->menu()->actions()) {
            if (entry->objectName() == key)
                return entry;
        }
    }
    return nullptr;
}

// Every child window the test opened is gone: the next test starts without any.
inline void closeChildWindows()
{
    for (ChildWindow *window : ChildWindows::all())
        delete window;
}
