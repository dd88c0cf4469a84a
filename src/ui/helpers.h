#pragma once

#include "base/commonhelpers.h"

#include <QList>
#include <QString>

class CaptionedField;
class Cursor;
class QAbstractItemModel;
class QAbstractItemView;
class QPlainTextEdit;
class QTreeView;
class QWidget;

// Paints every empty field of the list light yellow (the others in the window colour), tells
// how many are empty and puts the focus on the first; true when at least one is empty.
bool PflichtfelderPruefen(const QList<QWidget *> &controls);
void FelderLeeren(const QList<QWidget *> &controls);
// Cuts what is typed or pasted into the field to maxLength characters, the cursor at the end.
void TextBegrenzen(QPlainTextEdit *edit, int maxLength);
// true disables, false enables.
void FelderSperren(QWidget *window, bool locked, const QList<QWidget *> &controls);

// The client header of the windows that write a file from their own list (the workspace's
// frame "Mandant", the bookings window's head): the client list and the client's bank data.
struct MandantFelder
{
    const CaptionedField *Mandanten = nullptr; // the list of the clients' table
    CaptionedField *IBAN = nullptr;
    CaptionedField *BICFI = nullptr;
    CaptionedField *BLZ = nullptr;
    CaptionedField *Konto = nullptr;
    CaptionedField *Bankname = nullptr;
    CaptionedField *SEPAID = nullptr;
    CaptionedField *Land = nullptr; // a country the list lacks leaves nothing selected
};
// Fills the header with the client chosen in the client list; false when none is chosen.
bool MandantUebernehmen(const MandantFelder &felder);

// Moves the cursor with the button cmdNav(button) of the window (0 first, 1 previous, 2 next,
// 3 last) and enables the four buttons as the new position allows.
void Navigieren(QWidget *window, int button, Cursor &cursor);
// The four navigation buttons as picture buttons, shown or hidden.
void NavigationsSymbole(QWidget *window, bool visible);
// A list of whole rows showing `model`: one row selected at a time, nothing edited in place,
// a pop-up menu of its own, the last column as wide as its values.
QTreeView *ZeilenListe(const QString &name, QAbstractItemModel *model, QWidget *parent);
// Sorts the list by the column as text; each call flips the direction.
void SpalteSortieren(QAbstractItemView *list, int column);
// Widens every column of the list that is narrower than its heading or its longest value, up
// to a limit (ui/columnfit.h); wider columns keep their width. A value cut by its column shows
// in full as the cell's tooltip.
void SpaltenBreiteAnpassen(QTreeView *list);

// A web address to the browser; the absolute path of a program, after the user has seen and
// confirmed it, started as that one file without arguments and without a shell; any other
// text refused with a message, as is a path that is missing or not executable. A failed
// start is reported with the system's reason.
void AdresseOeffnen(const QString &text, QWidget *parent = nullptr);
// A document opened with the program the desktop associates with its type.
void DokumentOeffnen(const QString &path);
