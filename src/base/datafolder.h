#pragma once

#include <QList>
#include <QString>

// The folder that holds the program's data: $ZAHLORIX_HOME when set, else
// ~/.local/share/Korvelt/Zahlorix. Paths below it are fixed names, never outside input.
namespace DataFolder {
QString root();
QString path(const QString &relative); // "DB/Daten.db" → <root>/DB/Daten.db
bool isPortable(); // true when $ZAHLORIX_HOME decides the folder
void setRoot(const QString &folder); // the command line's --home; empty returns to the default
// $ZAHLORIX_HOME is set but empty (an unset variable in a script) and no root was set: the
// folder is not decided, and the program refuses to guess the user's real one.
bool homeVariableIsEmpty();

// What makes a data folder or database unsafe: another user owns it, others may write to it,
// or the database is a link to a file of another user (never opened).
struct Concern
{
    enum Kind { ForeignOwner, WritableByOthers, LinkToForeignFile };
    Kind kind;
    QString path;
    QString owner; // the owning user, for ForeignOwner and LinkToForeignFile
    QString target; // the file a link leads to
    QString permissions; // as "ls -l" shows them, for WritableByOthers
};
// The concerns of the folder, its "DB" folder and the database file, those that exist.
QList<Concern> concerns(const QString &folder, const QString &database);
// The database is a link to a file another user owns.
bool isLinkToForeignFile(const QString &database, Concern *concern = nullptr);

// A file shipped with the program, such as the handbook "doc/handbuch.html": below
// <prefix>/share/zahlorix when installed, else in the source folder for a program run from its
// build folder. Empty when neither holds it.
QString shippedFile(const QString &relative);
} // namespace DataFolder
