/*
 * Drives the data connection manager inside a started main window and checks switching between
 * local database files and ODBC server sources. Dialogs are never shown: a scripted dialog service
 * records each one and gives answers queued in advance, in order. One PostgreSQL server runs for
 * the whole test case. It has a set-up database and an empty one, and its ODBC ini file gets an
 * extra source that does not answer. Each test builds its own Program, whose start() opens a fresh
 * data folder, starts the main window and opens the manager. Answers must be queued before the
 * button that asks is clicked.
 */
#include "support/pgserver.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmdatenverknuepfung.h"
#include "app/ui/frmmdi.h"
#include "bank/opendatabases.h"
#include "bank/ui/frmibanrechner.h"
#include "base/appstate.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

using Kind = ScriptedDialogService::Kind;

namespace {
// A window with a pending change: closing asks, and No keeps it open, as an editor does.
class PendingChangeWindow : public ChildWindow
{
public:
    PendingChangeWindow()
        : ChildWindow(QStringLiteral("frmPending"), QStringLiteral("Pending"))
    {
    }

protected:
    // The answer comes from the scripted dialog service's next queued answer. On No the event is
    // ignored and the window stays among the open children; on Yes the base class closes it as
    // usual.
    void closeEvent(QCloseEvent *event) override
    {
        if (!Dialogs::question(this, QStringLiteral("Änderungen verwerfen?"))) {
            event->ignore();
            return;
        }
        ChildWindow::closeEvent(event);
    }
};

// The title's tail names the kind of database in use, local or server, so the tests read it after
// each switch.
QString caption()
{
    return FrmMDI::current()->windowTitle();
}
} // namespace

// The server and the ini path live for the whole test case. Each test function builds its own
// Program, so the data folder, dialogs and main window start fresh each time.
class TestFrmDatenverknuepfung : public QObject
{
    Q_OBJECT

    std::unique_ptr<PostgresServer> m_server;
    // The ini file named by the server's ODBCINI. setUpNewSource points ODBCINI elsewhere around
    // each call and sets it back to this path, so later tests still see the server's sources.
    QString m_odbcIni;

    // The main window on a fresh data folder, with the manager opened from the hidden menu.
    struct Program
    {
        // Members are built in this order and destroyed in reverse. The main window therefore goes
        // before the dialog service and the data folder it uses.
        TestHome home;
        ScriptedDialogService dialogs;
        FrmMDI main;
        // Null until start() has found the manager window.
        FrmDatenverknuepfung *manager = nullptr;

        bool start()
        {
            // Without an opened data folder the main window has nothing to start on, so start()
            // reports failure at once.
            if (!home.open())
                return false;
            main.show();
            main.startUp();
            // Drops whatever start-up asked or reported, so each test counts only the dialogs
            // caused by its own actions.
            dialogs.clear();
            main.runCommand(QStringLiteral("mnuDatenbankManager"));
            // The manager is looked up by its form key. If the command did not open it, the cast
            // gives null and start() returns false.
            manager = qobject_cast<FrmDatenverknuepfung *>(ChildWindows::find(QStringLiteral("frmDatenverknuepfung")));
            return manager != nullptr;
        }
        // A second local database of the program beside the first.
        QString secondDatabase()
        {
            // The copy lives inside the test's data folder, in its own subfolder.
            const QString path = home.path(QStringLiteral("Zweite/Daten.db"));
            // SQLite does not create missing directories for VACUUM INTO, so the folder is made
            // first.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // VACUUM INTO writes a complete copy of the open main database, with the same tables
            // and banks. The target must not exist yet, so one Program can make this copy only
            // once.
            MainDatabase().execute(QStringLiteral("VACUUM INTO :path"), {{QStringLiteral("path"), path}});
            return path;
        }
    };

private slots:
    void initTestCase()
    {
        prepareUiTest();
        // The server stays up until cleanupTestCase; if it did not start, its error text is the
        // failure message.
        m_server = std::make_unique<PostgresServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        // Exports the server's environment, among it ODBCINI, so the program under test finds the
        // server's data sources.
        m_server->applyEnvironment();
        // zahlorix gets the program's tables below; leer stays empty for the not-set-up case.
        QVERIFY2(m_server->createDatabase(QStringLiteral("zahlorix")), qPrintable(m_server->error()));
        QVERIFY2(m_server->createDatabase(QStringLiteral("leer")), qPrintable(m_server->error()));
        {
            // The server database set up as its set-up command does, with the small bank file.
            TestHome home;
            // A Database can only be opened once a data folder is open. The folder and the
            // connection close again at the end of this block.
            QVERIFY(home.open());
            Database server;
            server.openServer(QStringLiteral("zahlorix"));
            QString error;
            // Fails the whole test case with the set-up's own error text if the server database
            // cannot be prepared.
            QVERIFY2(initialiseServerDatabase(server, &error), qPrintable(error));
        }
        // A data source whose server does not answer.
        m_odbcIni = m_server->environment().value(QStringLiteral("ODBCINI"));
        // Appending keeps the server's own entries. The new source comes last, which is the order
        // opening() checks.
        QFile ini(m_odbcIni);
        QVERIFY(ini.open(QIODevice::Append));
        // The blank line closes the section, so a later appended section starts cleanly.
        ini.write("[abwesend]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=1\nDatabase=keine\n"
                  "Username=postgres\n\n");
    }
    // Stops the server after the last test function.
    void cleanupTestCase() { m_server.reset(); }

    void opening();
    void noneDisablesConnecting();
    void useThisDatabase_data();
    void useThisDatabase();
    void earlierFileIsUpgraded();
    void connectAndBack();
    void serverDownKeepsTheDatabase();
    void serverNotSetUp();
    void pendingChangesAskFirst();
    void setUpNewSource();
    void fitsAndSpeaksEnglish();
};

void TestFrmDatenverknuepfung::opening()
{
    Program program;
    QVERIFY(program.start());
    FrmDatenverknuepfung *w = program.manager;
    QCOMPARE(w->windowTitle(), QStringLiteral("Datenverbindungs-Manager"));
    // The path field starts with the database in use.
    QCOMPARE(w->txtDaten(0)->text(), AppState::instance().DatabasePath);
    QStringList names;
    for (int row = 0; row < w->txtDaten(1)->listRowCount(); ++row)
        names << w->txtDaten(1)->listCell(row, 1);
    // Row 0 is the none entry, then the data sources; column 1 holds the name.
    QCOMPARE(names, (QStringList {"(keine)", "zahlorix", "leer", "abwesend"}));
    // The none row is selected at first, which keeps the connect button disabled.
    QCOMPARE(w->txtDaten(1)->currentListRow(), 0);
    QVERIFY(!w->cmdOK()->isEnabled());
    QCOMPARE(program.main.statusPanelText(1), QStringLiteral("Status: Datenverknüpfungs-Manager gestartet ..."));
    // Opening the manager alone does not switch anything.
    QVERIFY(caption().endsWith(QStringLiteral(" | Datenbank = lokal")));
    saveScreenshot(w, QStringLiteral("frmDatenverknuepfung"));
}

void TestFrmDatenverknuepfung::noneDisablesConnecting()
{
    Program program;
    QVERIFY(program.start());
    FrmDatenverknuepfung *w = program.manager;
    w->txtDaten(1)->selectListRow(1);
    // Selecting a real source enables both the connect button and the password.
    QVERIFY(w->cmdOK()->isEnabled());
    QVERIFY(w->txtKennwort()->isEnabled());
    w->txtDaten(1)->selectListRow(0);
    QVERIFY(!w->cmdOK()->isEnabled());
    QVERIFY(!w->txtKennwort()->isEnabled());
    // Pressed anyway, it does nothing.
    w->DatenquelleVerbinden();
    // Not even the confirmation question is asked when no source is chosen.
    QCOMPARE(program.dialogs.entries().size(), 0);
}

void TestFrmDatenverknuepfung::useThisDatabase_data()
{
    QTest::addColumn<QString>("target"); // "second", "missing", "empty", "text"
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QString>("reason"); // part of the message; empty: no message
    // second is a VACUUM copy of the open database; missing is a path never created; empty is a
    // copy whose BLZ table was emptied; text is a plain text file named .db.
    QTest::newRow("another database") << "second" << true << true << "";
    QTest::newRow("answered No") << "second" << false << false << "";
    QTest::newRow("missing file") << "missing" << true << false << "";
    QTest::newRow("no bank directory") << "empty" << true << false << "Bankverzeichnis";
    QTest::newRow("not a database") << "text" << true << false << "nicht gewechselt";
}

void TestFrmDatenverknuepfung::useThisDatabase()
{
    QFETCH(QString, target);
    QFETCH(bool, yes);
    QFETCH(bool, switched);
    QFETCH(QString, reason);
    Program program;
    QVERIFY(program.start());
    // Taken before the switch, so a declined or failed switch can be shown to change neither the
    // open database nor the stored DB setting.
    const QString before = MainDatabase().path();
    const QString storedBefore = Settings::read(QStringLiteral("DB"));
    QString path;
    if (target == QLatin1String("second")) {
        path = program.secondDatabase();
    } else if (target == QLatin1String("missing")) {
        path = program.home.path(QStringLiteral("Fehlt/Daten.db"));
    } else if (target == QLatin1String("empty")) {
        path = program.secondDatabase();
        Database other;
        other.open(path);
        // Only the copy loses its banks. other closes at the end of this block, before the manager
        // opens the file.
        other.execute(QStringLiteral("DELETE FROM BLZ"));
    } else {
        path = program.home.writeFile(QStringLiteral("notiz.db"), "Das ist keine Datenbank.\n");
    }
    FrmDatenverknuepfung *w = program.manager;
    w->txtDaten(0)->setText(path);
    // One answer, for the confirmation question that each case is asked first.
    program.dialogs.answerQuestion(yes);
    w->Command1()->click();

    // The question comes before any check of the target, so even the missing file gets it.
    QCOMPARE(program.dialogs.texts(Kind::Question), QStringList {MessageText(70)});
    // Whatever the outcome, a database stays open and the title still says local.
    QVERIFY(AppState::instance().DatabaseOpen);
    QVERIFY(MainDatabase().isOpen());
    QVERIFY(caption().endsWith(QStringLiteral(" | Datenbank = lokal")));
    const QList<ScriptedDialogService::Entry> messages = program.dialogs.entries(Kind::Message);
    if (switched) {
        // A successful switch opens the new file and stores its path under DB for the next start.
        QCOMPARE(MainDatabase().path(), path);
        QCOMPARE(Settings::read(QStringLiteral("DB")), path);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).text, MessageText(73));
        QCOMPARE(messages.at(0).icon, DialogService::Icon::Information);
        return;
    }
    // On every failure path, the open database, the stored setting and the shown path all keep
    // their old values.
    QCOMPARE(MainDatabase().path(), before);
    QCOMPARE(Settings::read(QStringLiteral("DB")), storedBefore);
    QCOMPARE(AppState::instance().DatabasePath, before);
    // A missing file or a No produces no message. The empty bank table and the non-database file
    // each produce one critical message.
    if (reason.isEmpty()) {
        QCOMPARE(messages.size(), 0);
    } else {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.at(0).text.contains(reason), qPrintable(messages.at(0).text));
        QCOMPARE(messages.at(0).icon, DialogService::Icon::Critical);
    }
    // The database in use still answers.
    QVERIFY(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt() > 0);
}

// A file of an earlier version, without the address book's country, gets it at the switch.
void TestFrmDatenverknuepfung::earlierFileIsUpgraded()
{
    Program program;
    QVERIFY(program.start());
    const QString older = program.secondDatabase();
    {
        Database file;
        file.open(older);
        // The copy closes at the end of this block, before the manager opens it.
        file.execute(QStringLiteral("ALTER TABLE Adressbuch DROP COLUMN Land"));
    }
    program.manager->txtDaten(0)->setText(older);
    // The answers are taken in order: first the switch question, then the upgrade's question.
    program.dialogs.answerQuestion(true); // switch
    program.dialogs.answerQuestion(false); // no country for the existing rows
    program.manager->Command1()->click();

    const QStringList questions = program.dialogs.texts(Kind::Question);
    QCOMPARE(questions.size(), 2);
    // The second question comes from the upgrade and is only asked after the switch was confirmed.
    QVERIFY(questions.at(1).startsWith(QStringLiteral("Spalte Land im Adressbuch hinzugefügt!")));
    QCOMPARE(MainDatabase().path(), older);
    // Answering No about the country still adds the column.
    QVERIFY(MainDatabase().hasColumn(QStringLiteral("Adressbuch"), QStringLiteral("Land")));
    QCOMPARE(program.dialogs.texts(Kind::Message), QStringList {MessageText(73)});
}

// To the server database and back to the local file, each in the window.
void TestFrmDatenverknuepfung::connectAndBack()
{
    Program program;
    QVERIFY(program.start());
    const QString local = MainDatabase().path();
    FrmDatenverknuepfung *w = program.manager;
    QVERIFY(w->txtDaten(1)->setValue(QStringLiteral("zahlorix")));
    QVERIFY(w->cmdOK()->isEnabled());
    w->txtBenutzer()->setText(QStringLiteral("postgres"));
    // ; and } have special meaning in ODBC connection strings, and the connect must still succeed
    // with them in the password.
    w->txtKennwort()->setText(QStringLiteral("geheim;}"));
    program.dialogs.answerQuestion(true);
    w->cmdOK()->click();

    QCOMPARE(program.dialogs.texts(Kind::Question), QStringList {MessageText(70)});
    // Success gives one message and closes the manager.
    QCOMPARE(program.dialogs.texts(Kind::Message), QStringList {MessageText(71)});
    QVERIFY(w->isClosed());
    QVERIFY(caption().endsWith(QStringLiteral(" | Datenbank = SQL")));
    QVERIFY(AppState::instance().ServerDatabase);
    QVERIFY(AppState::instance().DatabaseOpen);
    QVERIFY(MainDatabase().isServer());
    QVERIFY(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt() > 0);
    // The stored connection names only the source and the user, with no password part.
    QCOMPARE(Settings::read(QStringLiteral("Server")), QStringLiteral("DSN=zahlorix;UID=postgres"));
    // The password is kept sealed only; the settings file never holds it.
    QVERIFY(Settings::read(QStringLiteral("ServerPassword")).startsWith(QStringLiteral("sb1:")));
    // Reads the settings file raw, so the plain password is shown to be absent from its bytes and
    // not only from the key read.
    QFile settings(Settings::filePath());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains("geheim"));
    // DB keeps the local path while the server is in use; the reopened manager offers it for going
    // back.
    QCOMPARE(Settings::read(QStringLiteral("DB")), local);

    // Opened again, the manager shows the source and user in use; the local file goes back.
    program.dialogs.clear();
    program.main.runCommand(QStringLiteral("mnuDatenbankManager"));
    w = qobject_cast<FrmDatenverknuepfung *>(ChildWindows::find(QStringLiteral("frmDatenverknuepfung")));
    QVERIFY(w);
    // The reopened manager shows the source and user from the settings, but never the password.
    QCOMPARE(w->txtDaten(1)->text(), QStringLiteral("zahlorix"));
    QCOMPARE(w->txtBenutzer()->text(), QStringLiteral("postgres"));
    QCOMPARE(w->txtKennwort()->text(), QString());
    QCOMPARE(w->txtDaten(0)->text(), local);
    program.dialogs.answerQuestion(true);
    w->Command1()->click();
    QCOMPARE(program.dialogs.texts(Kind::Message), QStringList {MessageText(73)});
    QVERIFY(caption().endsWith(QStringLiteral(" | Datenbank = lokal")));
    QVERIFY(!MainDatabase().isServer());
    QCOMPARE(MainDatabase().path(), local);
    // Going back to the local file removes both server keys from the settings.
    QVERIFY(!Settings::contains(QStringLiteral("Server")));
    QVERIFY(!Settings::contains(QStringLiteral("ServerPassword")));
    // After going back, the list is back on the none row, so connecting is disabled again.
    QCOMPARE(w->txtDaten(1)->currentListRow(), 0);
    QVERIFY(!w->cmdOK()->isEnabled());
    QCOMPARE(program.main.statusPanelText(1),
             QStringLiteral("Status: Programm geladen, Datenbank vorhanden und geöffnet!"));
}

void TestFrmDatenverknuepfung::serverDownKeepsTheDatabase()
{
    Program program;
    QVERIFY(program.start());
    const QString before = MainDatabase().path();
    FrmDatenverknuepfung *w = program.manager;
    // abwesend is the appended source whose server does not answer.
    QVERIFY(w->txtDaten(1)->setValue(QStringLiteral("abwesend")));
    w->txtKennwort()->setText(QStringLiteral("geheim"));
    program.dialogs.answerQuestion(true);
    w->cmdOK()->click();

    const QList<ScriptedDialogService::Entry> messages = program.dialogs.entries(Kind::Message);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).icon, DialogService::Icon::Critical);
    // The reason names the data source that did not answer.
    QVERIFY2(messages.at(0).text.contains(QStringLiteral("abwesend")), qPrintable(messages.at(0).text));
    QVERIFY2(messages.at(0).text.contains(QStringLiteral("bisherige bleibt in Gebrauch")),
             qPrintable(messages.at(0).text));
    // Unlike a successful connect, a failed one leaves the manager open.
    QVERIFY(!w->isClosed());
    QVERIFY(AppState::instance().DatabaseOpen);
    QVERIFY(!AppState::instance().ServerDatabase);
    QCOMPARE(MainDatabase().path(), before);
    // Nothing about the failed server is stored.
    QVERIFY(!Settings::contains(QStringLiteral("Server")));
    QVERIFY(!Settings::contains(QStringLiteral("ServerPassword")));
    QVERIFY(caption().endsWith(QStringLiteral(" | Datenbank = lokal")));
    QVERIFY(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt() > 0);
}

void TestFrmDatenverknuepfung::serverNotSetUp()
{
    Program program;
    QVERIFY(program.start());
    const QString before = MainDatabase().path();
    FrmDatenverknuepfung *w = program.manager;
    // leer answers but holds none of the program's tables.
    QVERIFY(w->txtDaten(1)->setValue(QStringLiteral("leer")));
    program.dialogs.answerQuestion(true);
    w->cmdOK()->click();
    const QStringList messages = program.dialogs.texts(Kind::Message);
    QCOMPARE(messages.size(), 1);
    // The message carries the set-up failure's text; the local database stays in use.
    QVERIFY2(messages.at(0).contains(QStringLiteral("server init")), qPrintable(messages.at(0)));
    QCOMPARE(MainDatabase().path(), before);
    QVERIFY(!Settings::contains(QStringLiteral("Server")));
    QVERIFY(caption().endsWith(QStringLiteral(" | Datenbank = lokal")));
}

void TestFrmDatenverknuepfung::pendingChangesAskFirst()
{
    Program program;
    QVERIFY(program.start());
    const QString before = MainDatabase().path();
    const QString second = program.secondDatabase();
    // Two other children: the calculator closes without asking, while the pending window asks from
    // its closeEvent.
    openChild<FrmIBANRechner>();
    auto *pending = new PendingChangeWindow;
    ChildWindows::place(pending);
    FrmDatenverknuepfung *w = program.manager;
    w->txtDaten(0)->setText(second);

    // Switch: Yes; discard the change: No. Nothing is switched.
    program.dialogs.answerQuestion(true);
    // This No is the answer to the pending window's own question.
    program.dialogs.answerQuestion(false);
    w->Command1()->click();
    // The switch stops at the first refused close: no message, the pending window stays and the
    // old database remains.
    QCOMPARE(program.dialogs.texts(Kind::Question), (QStringList {MessageText(70), "Änderungen verwerfen?"}));
    QCOMPARE(program.dialogs.count(Kind::Message), 0);
    QVERIFY(ChildWindows::all().contains(pending));
    QCOMPARE(MainDatabase().path(), before);

    // Asked again and discarded: the other windows close, the manager stays and switches.
    program.dialogs.clear();
    // Second round: Yes to the switch and Yes to discarding.
    program.dialogs.answerQuestion(true);
    program.dialogs.answerQuestion(true);
    w->Command1()->click();
    QCOMPARE(program.dialogs.texts(Kind::Question).size(), 2);
    // Every other child is closed, and only the manager itself remains.
    QCOMPARE(ChildWindows::all(), QList<ChildWindow *> {w});
    QCOMPARE(MainDatabase().path(), second);
    QCOMPARE(program.dialogs.texts(Kind::Message), QStringList {MessageText(73)});
}

void TestFrmDatenverknuepfung::setUpNewSource()
{
    Program program;
    QVERIFY(program.start());
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
    // ODBCINI points at a file in a fresh temporary folder only around the click, then back at the
    // server's file.
    qputenv("ODBCINI", QFile::encodeName(ini));
    program.manager->cmdNewODBC()->click();
    qputenv("ODBCINI", QFile::encodeName(m_odbcIni));

    // With no file there, an example is written and handed to the desktop through the dialog
    // service's OpenUrl.
    QCOMPARE(program.dialogs.texts(Kind::OpenUrl), QStringList {QUrl::fromLocalFile(ini).toString()});
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("; [Zahlorix]"));
    QVERIFY(text.contains("; Driver      = PostgreSQL Unicode"));
    // Neither group nor others may read the new file.
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // An existing file is opened as it is.
    file.close();
    // A file with content of its own is neither overwritten nor padded with the example.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[eigene]\n");
    file.close();
    qputenv("ODBCINI", QFile::encodeName(ini));
    program.manager->NeueEinrichten();
    qputenv("ODBCINI", QFile::encodeName(m_odbcIni));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[eigene]\n"));
    file.close();

    // The empty file unixODBC leaves, readable by all, gets the example and becomes the user's
    // alone; without a program to edit it, its path is shown.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    program.dialogs.clear();
    // The desktop opening fails here, so the path is reported in message 191 instead.
    program.dialogs.setDesktopSucceeds(false);
    qputenv("ODBCINI", QFile::encodeName(ini));
    program.manager->NeueEinrichten();
    qputenv("ODBCINI", QFile::encodeName(m_odbcIni));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The empty file gets the same example, byte for byte, as the missing one did.
    QCOMPARE(file.readAll(), text);
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(program.dialogs.texts(Kind::Message), QStringList {MessageText(191).arg(ini)});
}

void TestFrmDatenverknuepfung::fitsAndSpeaksEnglish()
{
    Program program;
    QVERIFY(program.start());
    FrmDatenverknuepfung *w = program.manager;
    // The explanation is read whole in both languages: its label is as high as its text.
    for (const bool english : {false, true}) {
        // switchLanguage toggles, so one call goes from German to English.
        if (english)
            program.main.switchLanguage();
        QLabel *intro = w->lblDaten(0);
        // heightForWidth gives the height a word-wrapped label needs at its width; a lower label
        // would cut off text.
        QVERIFY2(intro->height() >= intro->heightForWidth(intro->width()), qPrintable(intro->text()));
        // Each button must be at least as wide as its text needs in the current language.
        for (QPushButton *button : {w->Command1(), w->cmdNewODBC(), w->cmdOK()})
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    // The shown cell is translated while the stored list text stays in German.
    QCOMPARE(w->txtDaten(1)->shownListCell(0, 1), QStringLiteral("(none)"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Data connection manager"));
    QCOMPARE(w->Command1()->text(), QStringLiteral("Use this database"));
    QCOMPARE(w->lblDaten(2)->text(), QStringLiteral("Choose or set up the ODBC connection"));
    QCOMPARE(w->txtDaten(1)->caption(), QStringLiteral("ODBC data source"));
    // The size limit applies to the MDI frame around the form, not to the form alone.
    QWidget *frame = w->parentWidget();
    QVERIFY(frame->width() <= 1366 && frame->height() <= 768 - 100);
    saveScreenshot(w, QStringLiteral("frmDatenverknuepfung-en"));
}

// QTEST_MAIN creates the application object and runs the private slots in declaration order. The
// moc include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestFrmDatenverknuepfung)
#include "tst_frmdatenverknuepfung.moc"
