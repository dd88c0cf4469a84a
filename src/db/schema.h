#pragma once

#include "db/tabledef.h"

#include <QList>

class Database;

// The tables of Daten.db and Language.db as the program creates them.
namespace Schema {
const QList<TableDef> &mainTables();
const QList<TableDef> &languageTables();
const TableDef *mainTable(const QString &name);
const TableDef *languageTable(const QString &name);

// A table, column or result name in the program's spelling ("adressbuch" gives
// "Adressbuch"), for names a server gives back in lower case; unknown names stay as they are.
QString canonicalName(const QString &name);

// Creates every missing table of the list (a new file gets the whole schema).
void createMissing(Database &db, const QList<TableDef> &tables);
// After rows were written with their own numeric keys: on a server database the numbering of
// new rows continues above the highest key (SQLite does that by itself).
void continueKeys(Database &db, const QList<TableDef> &tables);
} // namespace Schema
