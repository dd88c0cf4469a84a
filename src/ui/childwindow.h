#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

// A window that opens inside the main window's client area. Its objectName is its form name
// (frmBLZ ...), which the language tables use; there is one instance per kind.
class ChildWindow : public QWidget
{
    Q_OBJECT

public:
    ChildWindow(const QString &formName, const QString &caption, QWidget *parent = nullptr);

    // Runs once the window sits in the client area: placement, styling, translation, data.
    virtual void opened();
    // Runs after the language tables were applied to the window on a language switch, for
    // texts that depend on the window's state.
    virtual void languageChanged() { }
    // A fixed size window keeps the size its layout asks for.
    bool isFixedSize() const { return m_fixedSize; }

    // True once the window accepted its closing (it is deleted a moment later).
    bool isClosed() const { return m_closed; }
    // Closes the window with its frame in the client area (Esc in a fixed-size window).
    void closeWindow();

protected:
    void setFixedSizeWindow(bool fixed) { m_fixedSize = fixed; }
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_fixedSize = false;
    bool m_closed = false;
};

namespace ChildWindows {
// The main window's client area; without one (a window tested alone) windows open on their own.
void setArea(QMdiArea *area);
QMdiArea *area();
// Every open child window, in the order they were opened.
QList<ChildWindow *> all();
ChildWindow *find(const QString &formName);
// Puts a new window into the client area (or shows it alone), sizes and shows it, then calls
// opened().
void place(ChildWindow *window);
void activate(ChildWindow *window);
// Keeps a window whole inside its work area, now and whenever it grows or is restored: a child
// window (its frame) inside the client area, a window of its own inside its screen's available
// area. A window that cannot shrink that far keeps its top left corner inside.
void keepInside(QWidget *window);
// Moves (and where needed shrinks) a window's frame once so that it lies inside its work area.
void fitInside(QWidget *window);
} // namespace ChildWindows

// The open window of that kind brought to the front, or a new one.
template<class T, class... Args> T *openChild(Args &&...args)
{
    for (ChildWindow *window : ChildWindows::all()) {
        if (T *existing = qobject_cast<T *>(window)) {
            ChildWindows::activate(existing);
            return existing;
        }
    }
    T *window = new T(std::forward<Args>(args)...);
    ChildWindows::place(window);
    return window;
}
