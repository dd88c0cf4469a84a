#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QAction;
class QApplication;
class QDialog;
class QWidget;

// The colour and font scheme of every window, and the placement of child windows.
namespace Style {
// Colours of the scheme.
inline const QColor disabledBackground {224, 224, 224};
inline const QColor accentLight {111, 161, 255};
inline const QColor accentDark {58, 123, 213};
inline const QColor checkMark {255, 0, 0};
// The text of a locked field: about 8:1 on the locked grey.
inline const QColor lockedText {0x40, 0x40, 0x40};
inline const QColor border {0, 0, 0};
inline const QColor requiredField {255, 255, 132};

// The first installed of "Century Gothic", "URW Gothic", else the system sans font.
QString fontFamily();
QFont schemeFont(double pointSize = 10.0);

// Window positions and sizes are kept in twips (1/1440 inch); the screen has 96 logical dpi.
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

// Tool tips carry the title "Hinweis" above their text, in both languages.
void setHintToolTip(QWidget *widget, const QString &text, const QString &title = QStringLiteral("Hinweis"));
void setHintToolTip(QAction *action, const QString &text, const QString &title = QStringLiteral("Hinweis"));
QString hintToolTipText(const QWidget *widget); // the text without its title

// A white window background, as every window of the program has.
void setWhiteBackground(QWidget *widget);

// The application style sheet and font; called once by the program and by window tests.
void applyApplicationStyle(QApplication &app);
} // namespace Style

// Placement in the main window's client area, styling and (not German) translation of one
// child window when it opens.
void FensterEinrichten(QWidget *window);
// A child window that grew past the client area while it filled its lists is made as small as
// the room there (not below its minimum size) and placed again.
void FensterEinpassen(QWidget *window);
// A modal dialog once its controls exist: white, the scheme for every control, the texts of the
// current language and, with languageTitle, its caption from the language tables.
void DialogEinrichten(QDialog *dialog, bool languageTitle = true);
// The scheme for every control of the window, in the current language.
void SteuerelementeGestalten(QWidget *window);
// A report preview: 100 twips from the top, 13000 twips wide, centred, 400 twips less high
// than the main client area; adjustLanguage lays the report out for a language other than
// German when the language database is there.
void BerichtsfensterEinrichten(QWidget *preview, const std::function<void()> &adjustLanguage = {});
