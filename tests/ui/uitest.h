#pragma once

#include "ui/captionedfield.h"
#include "ui/style.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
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
