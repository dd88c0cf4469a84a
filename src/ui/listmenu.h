#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The pop-up menu of a list whose entries carry keys, as the payment lists of the workspace
// and the bookings window have: every entry shows its text in the program's language with
// its key, and the key pressed in the list runs the entry, so that what the menu shows is
// what the keys do.
namespace ListenMenue {

// An entry named for the language tables, with its German text and its key (none: empty);
// `alias`, a second key that runs it too without being shown.
QAction *eintrag(QMenu *menu, const QString &name, const QString &germanText, const QKeySequence &key = {},
                 const QKeySequence &alias = {});
// A sub-menu named for the language tables, with its German text.
QMenu *untermenue(QMenu *menu, const QString &name, const QString &germanText);
// The texts of the menu's entries and sub-menus in the language of the moment, each with its
// key as the language writes it ("Strg+N", "Ctrl+N").
void texteSetzen(QMenu *menu, const QString &formName);
// A key pressed in the list runs the enabled entry of the menu (or of a sub-menu) with that key.
void tastenIn(QWidget *list, QMenu *menu);
// How the program's language writes a key.
QString tastenText(const QKeySequence &key);

} // namespace ListenMenue
