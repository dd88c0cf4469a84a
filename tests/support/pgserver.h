#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A PostgreSQL server of its own for one test program: a cluster made by initdb in a
// temporary folder (as the user "postgres" when the tests run as root), listening only on a
// socket in that folder, and an odbc.ini/odbcinst.ini of its own there, so that QtSql's ODBC
// driver reaches it by a data source name. The destructor stops the server and removes all.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // False with the reason in error() when the server could not be made or started.
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    // Creates an empty database and an ODBC data source of the same name for it (written to
    // the odbc.ini of this server); returns false when the database cannot be made.
    bool createDatabase(const QString &name);
    // The connection string of a database, for QODBC or `--server`.
    QString connectionString(const QString &database) const;
    // ODBCINI and ODBCSYSINI pointing at this server's files, for child processes.
    QProcessEnvironment environment() const;
    // Sets those variables in this process too (before the first ODBC connection).
    void applyEnvironment() const;

private:
    bool run(const QString &program, const QStringList &arguments, int timeoutMs = 60000);

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_data;
    int m_port = 0;
    bool m_running = false;
    QString m_error;
    QString m_driver;
};

// For a test program whose functions run on both engines: addRows() in initTestCase_data
// gives the global column "server" with the rows "SQLite" and "PostgreSQL"; newSource() in
// init() gives an empty text on the SQLite row and on the PostgreSQL row the data source of a
// new empty database, on a server started at first use and stopped with this object.
class TestEngines
{
public:
    static void addRows();
    QString newSource();

private:
    std::unique_ptr<PostgresServer> m_server;
    int m_databases = 0;
};
