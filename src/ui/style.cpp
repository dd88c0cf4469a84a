/*
 * Sets the program's look and places its windows. Style supplies the font, the twip and pixel
 * conversion, hint tooltips that keep their plain text in a property, and the application style
 * sheet. The free functions set up a window as it opens: FensterEinrichten places a client-area
 * child, styles its controls and applies the language; FensterEinpassen shrinks a child to the
 * room left by that placement; DialogEinrichten sets up dialogs; BerichtsfensterEinrichten places
 * a report preview. Placement uses fixed twip offsets at 15 twips per pixel, and ChildWindows is
 * asked to keep the result inside the area.
 */
#include "ui/style.h"

#include "base/appstate.h"
#include "reports/reportlayouts.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/language.h"
#include "ui/pictures.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleFactory>
#include <QToolButton>

namespace {
// Property holding a hint's plain text, so it can be read back after setToolTip has replaced the
// visible tooltip with HTML.
const char *kToolTipText = "zxToolTipText";

QMdiSubWindow *subWindowOf(QWidget *window)
{
    // Gives nullptr for a null window or one that is not inside an MDI subwindow.
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

// Centred a little above and left of the middle, then pulled whole into the client area: a
// tall window would otherwise start with its title bar under the toolbar.
void placeInArea(QMdiSubWindow *sub)
{
    // The offsets are 300 twips = 20 px and 200 twips = 13 px (13.33 rounded). Example: a 400 ×
    // 300 frame in a 1000 × 800 viewport is moved to (287, 230).
    const QSize area = sub->mdiArea()->viewport()->size();
    const int top = area.height() / 2 - sub->height() / 2 - Style::twipsToPixels(300);
    const int left = area.width() / 2 - sub->width() / 2 - Style::twipsToPixels(200);
    sub->move(left, top);
    ChildWindows::fitInside(sub);
}
} // namespace

QString Style::fontFamily()
{
    return schemeFontFamily();
}

QFont Style::schemeFont(double pointSize)
{
    QFont font(fontFamily());
    font.setPointSizeF(pointSize);
    return withoutLigatures(font);
}

int Style::twipsToPixels(int twips)
{
    // A fixed 15 twips per pixel whatever the screen. Rounding makes the round trip inexact: 200
    // twips → 13 px → 195 twips.
    return qRound(twips / 15.0);
}

int Style::pixelsToTwips(int pixels)
{
    return pixels * 15;
}

namespace {
// Widgets and toolbar actions carry the same hint; the plain text stays readable beside it.
template<class T> void setHint(T *target, const QString &text, const QString &title)
{
    if (!target)
        return;
    // The plain text is stored even when it is empty, and then the tooltip is cleared too.
    target->setProperty(kToolTipText, text);
    // Title and text are HTML-escaped, and white-space:pre keeps their spaces and line breaks.
    target->setToolTip(text.isEmpty() ? QString()
                                      : QStringLiteral("<p style='white-space:pre'><b>%1</b><br>%2</p>")
                                            .arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
}
} // namespace

void Style::setHintToolTip(QWidget *widget, const QString &text, const QString &title)
{
    setHint(widget, text, title);
}

void Style::setHintToolTip(QAction *action, const QString &text, const QString &title)
{
    setHint(action, text, title);
}

QString Style::hintToolTipText(const QWidget *widget)
{
    if (!widget)
        return {};
    const QVariant stored = widget->property(kToolTipText);
    // A widget that never went through setHint falls back to its ordinary tooltip. Running
    // SteuerelementeGestalten again therefore rewraps the stored plain text rather than the HTML.
    return stored.isValid() ? stored.toString() : widget->toolTip();
}

void Style::setWhiteBackground(QWidget *widget)
{
    // Without autoFillBackground the palette's Window colour would not be painted behind the
    // widget.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}

void Style::applyApplicationStyle(QApplication &app)
{
    // If Fusion cannot be created, the platform style stays.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setFont(schemeFont(10));
    // Set once for the application: every window and child window frame shows it.
    app.setWindowIcon(Pictures::programIcon());
    // Buttons: black border and text on the light accent; darker while pressed or under the mouse.
    app.setStyleSheet(QStringLiteral(
        "QPushButton, QToolButton#cmdButton { color: black; border: 1px solid black; border-radius: 3px;"
        " padding: 4px 12px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6FA1FF, stop:1 #6FA1FF); }"
        "QPushButton:hover { border-color: #3A7BD5; }"
        "QPushButton:focus { border-color: #6FA1FF; border-width: 2px; }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6FA1FF, stop:1 #3A7BD5); }"
        "QPushButton:disabled { background: rgb(224,224,224); color: gray; }"
        "QPushButton::menu-indicator { subcontrol-position: right center; right: 4px; }"
        "QMenu { background: white; border: 1px solid red; }"
        "QMenu::item:selected { background: #6FA1FF; color: black; }"
        "QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled { background: rgb(224,224,224);"
        " color: #404040; }"
        "QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled { color: #595959; }"
        "QGroupBox { border: 1px solid black; margin-top: 10px; padding-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }"
        "QToolTip { background: #FFFFE1; color: black; border: 1px solid black; }"));
}

void FensterEinrichten(QWidget *window)
{
    if (!window)
        return;
    // The wait cursor is set only after the null check, so it is always matched by the restore at
    // the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (QMdiSubWindow *sub = subWindowOf(window); sub && sub->mdiArea())
        placeInArea(sub);
    SteuerelementeGestalten(window);
    const AppState &state = AppState::instance();
    // In German the form keeps its own texts; any other language is applied only when the language
    // database is available.
    if (!isGerman() && state.LanguageDatabaseAvailable) {
        SpracheAnwenden(window, state.LanguageCode);
        window->setWindowTitle(FormularTitel(window));
    }
    QApplication::restoreOverrideCursor();
}

void FensterEinpassen(QWidget *window)
{
    QMdiSubWindow *sub = subWindowOf(window);
    if (!sub || !sub->mdiArea() || sub->isMaximized())
        return;
    // The room in which the placement above leaves the whole frame inside the client area.
    const QSize area = sub->mdiArea()->viewport()->size();
    const QSize room(area.width() - 2 * Style::twipsToPixels(200), area.height() - 2 * Style::twipsToPixels(300));
    // Example: a 1000 × 800 viewport leaves room for 974 × 760, so a 1200 × 500 frame shrinks to
    // 974 × 500 (unless its minimumSizeHint is larger) and is then placed again.
    const QSize size = sub->size().boundedTo(room).expandedTo(sub->minimumSizeHint());
    // An unchanged size returns without moving, so a frame that already fits keeps its position.
    if (size == sub->size())
        return;
    sub->resize(size);
    placeInArea(sub);
}

void DialogEinrichten(QDialog *dialog, bool languageTitle)
{
    if (!dialog)
        return;
    Style::setWhiteBackground(dialog);
    SteuerelementeGestalten(dialog);
    // Unlike FensterEinrichten, dialogs get SpracheAnwenden in German too; the title is only
    // replaced with languageTitle and a language database.
    SpracheAnwenden(dialog, AppState::instance().LanguageCode);
    if (languageTitle && AppState::instance().LanguageDatabaseAvailable)
        dialog->setWindowTitle(FormularTitel(dialog));
    // A dialog that grows (a list of refused rows) stays whole on the screen.
    ChildWindows::keepInside(dialog);
}

void SteuerelementeGestalten(QWidget *window)
{
    if (!window)
        return;
    const bool de = isGerman();
    const QFont font = Style::schemeFont(10);
    // findChildren searches all descendants, so controls inside nested frames are styled too; each
    // control takes only the first branch it matches.
    const QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (auto *field = qobject_cast<CaptionedField *>(control)) {
            field->applyScheme(de, AppState::instance().CurrencyFormat);
            Style::setHintToolTip(field, Style::hintToolTipText(field));
        } else if (auto *frame = qobject_cast<QGroupBox *>(control)) {
            frame->setFont(font);
        } else if (qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) {
            control->setFont(font);
            QPalette palette = control->palette();
            palette.setColor(QPalette::Text, Style::checkMark); // the check mark
            control->setPalette(palette);
        } else if (auto *button = qobject_cast<QPushButton *>(control)) {
            control->setFont(font);
            Style::setHintToolTip(control, Style::hintToolTipText(control));
            // A button's drop-down menu in the button's light blue, not the toolbar menus' white.
            if (button->menu())
                button->menu()->setStyleSheet(
                    QStringLiteral("QMenu { background: #6FA1FF; border: 1px solid black; }"
                                   " QMenu::item { color: black; padding: 4px 20px; }"
                                   " QMenu::item:selected { background: #3A7BD5; color: black; }"
                                   " QMenu::item:disabled { color: #404040; }"));
        } else if (qobject_cast<QLabel *>(control)) {
            // Labels above 10 pt keep their font; only labels at or below 10 pt get the scheme
            // font.
            if (control->font().pointSizeF() <= 10.0)
                control->setFont(font);
        }
    }
}

void BerichtsfensterEinrichten(QWidget *preview, const std::function<void()> &adjustLanguage)
{
    if (!preview)
        return;
    // The frame that moves is the MDI subwindow when there is one, otherwise the preview itself.
    QWidget *frame = subWindowOf(preview) ? static_cast<QWidget *>(subWindowOf(preview)) : preview;
    // The area is the parent's size, else the screen's available size; inside a client area, the
    // viewport size replaces both below.
    QSize area = frame->parentWidget() ? frame->parentWidget()->size() : QSize();
    // A preview of its own takes its place on the screen.
    if (!area.isValid() && frame->screen())
        area = frame->screen()->availableGeometry().size();
    if (QMdiSubWindow *sub = subWindowOf(preview); sub && sub->mdiArea())
        area = sub->mdiArea()->viewport()->size();
    // 13000 twips round to 867 px, 100 twips to 7 px and 400 twips to 27 px. A 1200 × 800 viewport
    // gives the geometry (154, 7, 867, 773).
    const int width = Style::twipsToPixels(13000);
    const int left = area.width() / 2 - width / 2 - Style::twipsToPixels(200);
    const int height = area.height() - Style::twipsToPixels(400);
    frame->setGeometry(left, Style::twipsToPixels(100), width, height);
    ChildWindows::fitInside(frame);
    const AppState &state = AppState::instance();
    // adjustLanguage may be empty; it is only called for a non-German language when the language
    // database is available.
    if (!isGerman() && state.LanguageDatabaseAvailable && adjustLanguage)
        adjustLanguage();
}
