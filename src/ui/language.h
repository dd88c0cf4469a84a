#pragma once

#include <QString>

class QAbstractItemView;
class QWidget;

// Window texts from Language.db: the window's objectName is its form name, each control's
// objectName its field name ("txt(3)" for an element of a control array). Missing rows leave
// the German design texts in place; nothing here shows a message.

// Replaces captions, tool-bar texts, drop-down menu entries, tab captions and list headers of
// one window by those of the language ("DE" or "GB").
void SpracheAnwenden(QWidget *window, const QString &languageCode);
// The window's caption in the current language; "No Entry in Database" when it has no row.
QString FormularTitel(QWidget *window);
// Header texts and stored widths of a list's columns; SpaltenSpeichern stores the widths back
// (and the German headers when the list has no rows yet).
void SpaltenLaden(QWidget *window, QAbstractItemView *list);
void SpaltenSpeichern(QWidget *window, QAbstractItemView *list);

// Whether the windows speak German at the moment (language code "DE").
bool isGerman();

// The language column to read: "GB" for English, else "DE" (never a text from outside).
QString languageColumn(const QString &languageCode);

// One text of a window in the current language: the LabelUebersetzung row of the form and
// field, or the German text given when there is none.
QString UebersetzterText(const QString &formName, const QString &fieldName, const QString &germanText);

// A list value the core gives in German (kind of payment, sequence type, the account "Ohne
// Zuordnung", a date "dd.MM.yyyy") as a list shows it in the current language (in English a date
// as the English date fields take it, "yyyy-MM-dd"); what is stored stays as it is.
QString Listenwert(const QString &german);

// Qt's own texts (standard buttons, file dialogs) in the language: German loads Qt's German
// translation, English removes it. False when the German translation is not installed.
bool QtTexteLaden(const QString &languageCode);
