/*
 * Helpers for tests that need fixture files, a private data folder or the command-line program.
 * TestHome points DataFolder at a fresh temporary folder and resets settings overrides and
 * AppState both when it is made and when it is destroyed, so tests do not see each other's state.
 * open() and openServer() then open the databases there. runCli() starts the built zahlorix-cli
 * with a controlled environment, and the SEPA helpers inspect files already written.
 */
#include "support/testsupport.h"

#include "bank/opendatabases.h"
#include "support/testconfig.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "sepa/schemavalidation.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>

QString testDataPath(const QString &name)
{
    return QStringLiteral(ZAHLORIX_TEST_DATA_DIR "/") + name;
}

QString sharedPath(const QString &relative)
{
    return QDir::cleanPath(QStringLiteral(ZAHLORIX_SHARED_DIR "/") + relative);
}

QString sepaMessageId(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = f.readAll();
    // Takes the first <MsgId> and the first </MsgId>, and skipping seven characters drops the
    // opening tag. For example, <MsgId>A1</MsgId> at offset 0 gives mid(7, 2), which is A1.
    const qsizetype from = text.indexOf("<MsgId>");
    const qsizetype to = text.indexOf("</MsgId>");
    return from < 0 || to < from ? QString() : QString::fromUtf8(text.mid(from + 7, to - from - 7));
}

QStringList sepaSchemaErrors(const QString &file)
{
    QStringList problems;
    for (const QString &folder : {sharedPath(QStringLiteral("xsd")), sharedPath(QStringLiteral("xsd/gbic5"))}) {
        const SchemaValidation v = validateSepaFile(file, folder);
        // A missing schema is listed as a problem rather than skipped, so that folder cannot pass
        // the file silently.
        if (v.status == SchemaValidation::Status::NoSchema)
            problems << folder + QStringLiteral(": no schema ") + v.schemaFile;
        for (const QString &error : v.errors)
            problems << folder + QStringLiteral(": ") + error;
    }
    return problems;
}

CliRun runCli(const QStringList &args, const QString &home, const QProcessEnvironment &env)
{
    QProcessEnvironment childEnv = QProcessEnvironment::systemEnvironment();
    childEnv.remove(QStringLiteral("ZAHLORIX_HOME"));
    if (!home.isEmpty())
        childEnv.insert(QStringLiteral("ZAHLORIX_HOME"), home);
    // Variables in env are inserted last, so they override both the inherited ones and
    // ZAHLORIX_HOME.
    childEnv.insert(env);
    QProcess p;
    p.setProcessEnvironment(childEnv);
    p.start(QStringLiteral(ZAHLORIX_CLI_PATH), args);
    // Two minutes at most; a hung child stops the whole test program, not only the current test.
    if (!p.waitForFinished(120000))
        qFatal("zahlorix-cli did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()),
            p.exitStatus() == QProcess::CrashExit};
}

TestHome::TestHome()
{
    Settings::clearOverrides();
    DataFolder::setRoot(m_dir.path());
    // Replacing the singleton with a default object discards state left by a previous test before
    // it is initialised for German.
    AppState::instance() = AppState();
    AppState::instance().initialise(QLocale(QLocale::German, QLocale::Germany));
}

TestHome::~TestHome()
{
    // Databases are closed before the folder goes, and the fixed clock and data root are reset for
    // the next test.
    CloseDatabases();
    Settings::clearOverrides();
    AppState::instance() = AppState();
    Clock::setFixed({});
    DataFolder::setRoot({});
}

QString TestHome::root() const
{
    return m_dir.path();
}

QString TestHome::path(const QString &relative) const
{
    return QDir::cleanPath(m_dir.path() + QLatin1Char('/') + relative);
}

QString TestHome::writeFile(const QString &relative, const QByteArray &data) const
{
    const QString file = path(relative);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

bool TestHome::open(Banks banks)
{
    Settings::save(QStringLiteral("BundesbankFile"),
                   banks == Banks::Small ? testDataPath(QStringLiteral("blz_small.txt")) : QString());
    AppState::instance().initialise(QLocale(QLocale::German, QLocale::Germany));
    return OpenDatabases();
}

bool TestHome::openServer(const QString &source, Banks banks)
{
    // The override makes the main database a server one. It is opened once to be initialised, then
    // closed and opened again, so the program sees a prepared database.
    Settings::setOverride(QStringLiteral("Server"), source);
    open(banks);
    QString error;
    if (!MainDatabase().isServer() || !initialiseServerDatabase(MainDatabase(), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    CloseDatabases();
    return open(banks);
}

bool TestHome::open(const QString &source, Banks banks)
{
    return source.isEmpty() ? open(banks) : openServer(source, banks);
}

Database &TestHome::db()
{
    return MainDatabase();
}
