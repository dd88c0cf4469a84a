#pragma once

#include <QString>

#include <functional>

class Database;
class QFile;

// The bank directory (table BLZ): lookup and the two imports of semicolon-separated bank files
// (the download of the maker's bank file is in bankdirectorydownload.h). Rows of the downloaded file carry TypJN false,
// rows of local files TypJN true; each import replaces only rows of its own origin.

struct BankDaten
{
    QString name; // "Nicht ermittelbar" when the bank is unknown
    QString bic; // "Nicht ermittelbar" when unknown, empty when the bank has none
};

BankDaten BankSuchen(Database &db, const QString &land, const QString &blz);
BankDaten BankSuchen(const QString &land, const QString &blz);

// How an import reports its progress: the range once, then the lines read so far (header
// included).
struct BankImportProgress
{
    std::function<void(int minimum, int maximum)> setRange;
    std::function<void(int value)> setValue;
};

// Imports the downloaded bank file (header line, then Land;BLZ;Name;PLZ;Ort;BIC with empty
// fields stored as null) in place of the earlier downloaded rows. All or nothing: on false
// the directory is unchanged and `error` names the reason.
bool DownloadEinlesen(Database &db, const QString &path, const BankImportProgress &progress = {},
                      QString *error = nullptr);

// Imports a local bank file of the same layout (its first line must have six fields and is
// not imported). `askReplace` is asked once, before anything changes, whether the rows of
// earlier local imports are removed (message 61); without it they stay. All or nothing.
bool DateiEinlesen(Database &db, const QString &path, const std::function<bool(const QString &question)> &askReplace,
                   QString *error = nullptr);

// The downloaded rows are fresh again: LastBankUpdate and the setting LastUpdate become today
// ("dd.MM.yyyy"), so the quarterly reminder starts anew.
void markBankDirectoryUpdated();
