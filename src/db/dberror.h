#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failure numbers the windows react to. They keep the numbers the users and the
// message texts know them by.
enum class DbErrorCode : int {
    InvalidNull = 94, // a null value where a value was needed
    NoCurrentRecord = 3021, // no current row
    DuplicateKey = 3022, // the key value exists already
    FileNotFound = 3024, // database file or data source not found
    DiskFull = 3026, // no space left on the disk
    ReadOnly = 3027, // the database or its folder cannot be written
    LoginRefused = 3029, // the server refused the user name or password
    FileInUse = 3045, // file already in use
    General = 3146, // any other failure of the engine
    ServerUnreachable = 3151, // the server of a data source cannot be reached
    RelatedRecords = 3200, // refused because related rows exist in another table
    ItemNotFound = 3265, // no column of that name
};

class DbError : public std::exception
{
public:
    DbError(DbErrorCode code, const QString &description);
    DbError(int code, const QString &description);

    int code() const { return m_code; }
    bool is(DbErrorCode code) const { return m_code == static_cast<int>(code); }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_code;
    QString m_description;
    QByteArray m_what;
};
