/*
 * Builds and runs a throwaway PostgreSQL cluster for tests and lets the ODBC layer find it. The
 * constructor finds the server programs and the driver library, runs initdb and pg_ctl start
 * through run(), then writes odbcinst.ini and an empty odbc.ini into the temporary folder.
 * createDatabase() appends one data source per database to that odbc.ini, and environment() and
 * applyEnvironment() point ODBCINI and ODBCSYSINI there. run() records each failure in m_error,
 * and m_running guards both createDatabase() and the stop in the destructor. TestEngines starts
 * one server on the first PostgreSQL row and numbers its databases.
 */
#include "support/pgserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <unistd.h>

namespace {
// The Debian server programs live in a folder named by the major version.
QString serverBinFolder()
{
    // Reverse name order puts, say, 16 before 15, so the first folder that holds initdb is taken;
    // this compares the folder names as text.
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return {};
}

// The PostgreSQL driver's library as the system's odbcinst.ini names it.
QString odbcDriverLibrary()
{
    QFile ini(QStringLiteral("/etc/odbcinst.ini"));
    if (ini.open(QIODevice::ReadOnly)) {
        bool unicode = false;
        // Tracks whether the current section is [PostgreSQL Unicode]; each new header resets the
        // flag, so a Driver= line of another section is ignored, and mid(7) drops the seven
        // characters of Driver=.
        for (const QByteArray &raw : ini.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1Char('[')))
                unicode = line == QLatin1String("[PostgreSQL Unicode]");
            else if (unicode && line.startsWith(QLatin1String("Driver=")))
                return line.mid(7);
        }
    }
    // Without the file or that section, the bare library name is returned, and the constructor
    // then looks for it in the usual folders.
    return QStringLiteral("psqlodbcw.so");
}

bool asRoot()
{
    return geteuid() == 0;
}
} // namespace

PostgresServer::PostgresServer()
{
    m_bin = serverBinFolder();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL server programs not found (Debian package postgresql)");
        return;
    }
    QString driver = odbcDriverLibrary();
    // A bare name becomes a full path from the first folder that holds it; when none does, it
    // stays bare.
    if (!driver.startsWith(QLatin1Char('/'))) {
        for (const QString &folder :
             {QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"), QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"),
              QStringLiteral("/usr/lib/odbc")}) {
            if (QFile::exists(folder + QLatin1Char('/') + driver)) {
                driver = folder + QLatin1Char('/') + driver;
                break;
            }
        }
    }
    m_driver = driver;
    m_data = m_dir.filePath(QStringLiteral("data"));
    if (asRoot()) {
        // The server refuses to run as root; its folder belongs to "postgres".
        if (!run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir.path()}))
            return;
    }
    // trust authentication lets every later call log in as postgres without a password, and
    // --no-sync skips flushing the new files to disk.
    if (!run(m_bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync"),
              QStringLiteral("--locale=C.UTF-8")},
             120000))
        return;
    // Picks a port from 20000 to 49999. With listen_addresses empty the server opens no TCP
    // socket, so the port only names the Unix socket file in m_dir.
    m_port = 20000 + int(QRandomGenerator::global()->bounded(30000));
    const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -p %2 -c fsync=off "
                                           "-c max_connections=40")
                                .arg(m_dir.path())
                                .arg(m_port);
    // -w makes pg_ctl wait until the server accepts connections, so createDatabase() can follow at
    // once.
    if (!run(m_bin + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), m_data, QStringLiteral("-o"), options, QStringLiteral("-l"),
              m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("start")},
             120000))
        return;
    m_running = true;

    QFile odbcinst(m_dir.filePath(QStringLiteral("odbcinst.ini")));
    if (!odbcinst.open(QIODevice::WriteOnly)) {
        m_error = odbcinst.errorString();
        m_running = false;
        return;
    }
    // The section name is the one that each data source written by createDatabase() refers to in
    // its Driver line.
    odbcinst.write(QStringLiteral("[PostgreSQL Unicode]\nDriver=%1\n").arg(m_driver).toUtf8());
    QFile odbc(m_dir.filePath(QStringLiteral("odbc.ini")));
    odbc.open(QIODevice::WriteOnly);
}

PostgresServer::~PostgresServer()
{
    // Immediate mode ends the server without waiting for open connections; the folder itself goes
    // afterwards, when m_dir is destroyed.
    if (m_running)
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
             QStringLiteral("stop")});
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir.path());
    // Programs from the server folder run as postgres under runuser when this process is root;
    // other programs, such as chown, run as they are.
    const bool server = program.startsWith(m_bin);
    if (server && asRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program}
                          + arguments);
    else
        process.start(program, arguments);
    // A timeout, a crash or a non-zero exit all count as failure. The message keeps the full
    // command and its output, and the process is killed and reaped before returning.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
        process.kill();
        process.waitForFinished();
        return false;
    }
    return true;
}

bool PostgresServer::createDatabase(const QString &name)
{
    if (!m_running)
        return false;
    if (!run(m_bin + QStringLiteral("/createdb"),
             {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
              QStringLiteral("postgres"), name}))
        return false;
    QFile odbc(m_dir.filePath(QStringLiteral("odbc.ini")));
    if (!odbc.open(QIODevice::Append))
        return false;
    // Servername is the socket folder and Port picks the socket file there, because libpq treats a
    // host that is a path as a socket directory.
    odbc.write(
        QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%1\nUsername=postgres\n"
                       "UseServerSidePrepare=1\n\n")
            .arg(name, m_dir.path())
            .arg(m_port)
            .toUtf8());
    return true;
}

QString PostgresServer::connectionString(const QString &database) const
{
    return QStringLiteral("Driver={%1};Servername=%2;Port=%3;Database=%4;Username=postgres")
        .arg(m_driver, m_dir.path())
        .arg(m_port)
        .arg(database);
}

QProcessEnvironment PostgresServer::environment() const
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ODBCINI"), m_dir.filePath(QStringLiteral("odbc.ini")));
    env.insert(QStringLiteral("ODBCSYSINI"), m_dir.path());
    return env;
}

void PostgresServer::applyEnvironment() const
{
    const QProcessEnvironment env = environment();
    for (const QString &key : env.keys())
        qputenv(key.toLocal8Bit().constData(), env.value(key).toLocal8Bit());
}

void TestEngines::addRows()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("SQLite") << false;
    QTest::newRow("PostgreSQL") << true;
}

QString TestEngines::newSource()
{
    QFETCH_GLOBAL(bool, server);
    if (!server)
        return {};
    // The first PostgreSQL row starts the server and sets the ODBC variables in this process; a
    // failure stops the whole test program.
    if (!m_server) {
        m_server = std::make_unique<PostgresServer>();
        if (!m_server->isRunning())
            qFatal("%s", qPrintable(m_server->error()));
        m_server->applyEnvironment();
    }
    // Each call makes a new database (engine1, engine2 and so on), so every test function starts
    // on an empty one.
    const QString name = QStringLiteral("engine%1").arg(++m_databases);
    if (!m_server->createDatabase(name))
        qFatal("%s", qPrintable(m_server->error()));
    return name;
}
