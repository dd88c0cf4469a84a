#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class Database;

// One run of the real zahlorix-cli: its exit code and both output streams.
struct CliRun
{
    int exitCode;
    QString out;
    QString err;
    bool crashed = false; // ended by a signal
};

// Runs zahlorix-cli as a user would. The inherited ZAHLORIX_HOME is dropped so a test never
// touches the machine's data folder; a non-empty home becomes the child's ZAHLORIX_HOME, and
// env adds further variables. Stops the test program if zahlorix-cli does not finish.
CliRun runCli(const QStringList &args, const QString &home = {}, const QProcessEnvironment &env = {});

// Paths of the test fixtures (tests/data) and of the shared reference data (../shared).
QString testDataPath(const QString &name);
QString sharedPath(const QString &relative);

// Validates a SEPA file against both reference schema sets beside the checkout, the ISO
// schemas (../shared/xsd) and the German banks' (../shared/xsd/gbic5). Returns the problems
// of both, each prefixed with its folder; empty when the file is valid under both.
QStringList sepaSchemaErrors(const QString &file);
// The message identifier in the group header of a SEPA file; empty when it has none.
QString sepaMessageId(const QString &file);

// A fresh data folder for one test: a temporary $ZAHLORIX_HOME with its own settings file,
// and, when opened, a new Daten.db whose bank directory comes from tests/data/blz_small.txt.
// The destructor closes the databases and removes the folder.
class TestHome
{
public:
    enum class Banks { Small, None };

    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString root() const;
    QString path(const QString &relative) const;
    // Writes data to a file in the folder and returns its path; stops the test program when
    // the file cannot be written.
    QString writeFile(const QString &relative, const QByteArray &data) const;

    // Initialises AppState for this folder and runs OpenDatabases; returns its result.
    bool open(Banks banks = Banks::Small);
    // The same on the empty server database of an ODBC source (the setting Server for this
    // process only), set up first as `zahlorix-cli server init` does.
    bool openServer(const QString &source, Banks banks = Banks::Small);
    // Opens on SQLite, or on `source` when it is not empty.
    bool open(const QString &source, Banks banks = Banks::Small);
    Database &db();

private:
    QTemporaryDir m_dir;
};
