#pragma once

#include <QList>
#include <QString>

class Database;

struct BankEntry
{
    QString land;
    QString blz;
    QString name;
    QString plz;
    QString ort;
    QString bic;
};

// The bank-code file the Bundesbank publishes: fixed-width lines of 168 characters in
// ISO 8859-1 (bank code 1-8, main-office mark 9, name 10-67, post code 68-72, town 73-107,
// short name 108-134, PAN 135-139, BIC 140-150, ...). Only main offices are taken.
struct BundesbankReadResult
{
    QList<BankEntry> banks;
    QString error; // empty on success
    int badLine = 0;
};

BundesbankReadResult parseBundesbankData(const QByteArray &data);
BundesbankReadResult readBundesbankFile(const QString &path);

// Replaces the downloaded rows of the bank directory (TypJN false) by the main offices of the
// file, all or nothing; the rows of local files stay. Returns the number of banks stored.
int importBundesbankFile(Database &db, const QString &path);
