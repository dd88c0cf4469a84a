#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// A table of the data shipped inside the program: tab-separated UTF-8, a heading line with
// the column names, "\n", "\t" and "\\" escaped inside values.
struct ShippedTable
{
    QStringList columns;
    QList<QStringList> rows;
};

namespace DeliveredData {
ShippedTable read(const QString &resourcePath);
ShippedTable messages(); // Meldungen
ShippedTable countries(); // Laender

// A new Daten.db: the whole schema, countries, messages, the number range 'SEPAIndex' and the
// accounting account "*" (the bank directory is filled by the bank layer).
void createMainDatabase(Database &db);
// Messages of this version that an older database lacks (existing texts stay).
void addMissingMessages(Database &db);

// Creates the tables of Language.db and fills them from the shipped language data when
// their shipped rows changed, keeping the column widths the user stored.
void prepareLanguageDatabase(Database &db);
QString messageFromShippedData(int number, const QString &languageCode);
} // namespace DeliveredData
