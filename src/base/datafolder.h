#pragma once

#include <QString>

// The folder that holds the program's data: $ZAHLORIX_HOME when set, else
// ~/.local/share/Korvelt/Zahlorix. Paths below it are fixed names, never outside input.
namespace DataFolder {
QString root();
QString path(const QString &relative); // "DB/Daten.db" → <root>/DB/Daten.db
bool isPortable(); // true when $ZAHLORIX_HOME decides the folder
void setRoot(const QString &folder); // the command line's --home; empty returns to the default

// A file shipped with the program, such as the handbook "doc/handbuch.html": below
// <prefix>/share/zahlorix when installed, else in the source folder for a program run from its
// build folder. Empty when neither holds it.
QString shippedFile(const QString &relative);
} // namespace DataFolder
