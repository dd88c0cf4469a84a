/*
 * Drives the bank-directory update window and its CSV-import window end to end, using a temporary
 * data home, a local HTTP server for downloads and a ScriptedDialogService that records every
 * message and question. Each test opens a fresh TestHome, queues dialog answers or writes input
 * files, and points the BankDirectoryUrl setting at the server. It then triggers a menu entry or
 * button and checks the recorded dialogs, the window's bars and row counts in the BLZ table.
 * Answers must be queued before the action that asks for them. Tests that check the stored update
 * date fix the clock, and cleanup releases it.
 */
#include "support/localhttpserver.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "bank/ui/frmdateiblzupdate.h"
#include "bank/ui/frmupdate.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedDialogService::Kind;

namespace {
// Finds a menu action by its objectName rather than its text, so lookups still work after the GB
// caption test switches language; returns nullptr when no action has that name.
QAction *menuEntry(FrmUpdate *window, const QString &name)
{
    for (QAction *action : window->chooseMenu()->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

// The condition is pasted into the SQL as it stands; the default "1 = 1" counts every row, while
// banks("TypJN = 0") counts only the downloaded rows.
int banks(const char *where = "1 = 1")
{
    return MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE %1").arg(QLatin1String(where))).toInt();
}

// Returns the full path of the written file, or an empty string if it cannot be opened; the QFile
// destructor closes and flushes it before the caller reads it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return file.fileName();
}
} // namespace

class TestFrmUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }
    // Clock::setFixed is called with an empty date-time after every test, so a time fixed by one
    // test does not carry into the next.
    void cleanup() { Clock::setFixed({}); }

    void captionShowsLastUpdate_data();
    void captionShowsLastUpdate();
    void downloadAskedFirst();
    void downloadReplacesDownloadedRows();
    void downloadThatCannotBeImported();
    void localFileImport();
    void localFileWithShortHeaderChangesNothing();
    void localFileRequired();
    void bundesbankFileImport();
};

void TestFrmUpdate::captionShowsLastUpdate_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    // The same stored date, 02.10.2026, must be shown as DE's dd.MM.yyyy and as GB's ISO form
    // 2026-10-02.
    QTest::newRow("DE") << "DE"
                        << "Letzte Aktualisierung: 02.10.2026";
    QTest::newRow("GB") << "GB"
                        << "Last updated: 2026-10-02";
}

void TestFrmUpdate::captionShowsLastUpdate()
{
    QFETCH(QString, language);
    TestHome home;
    QVERIFY(home.open());
    AppState::instance().LanguageCode = language;
    // LastBankUpdate is stored in the German dd.MM.yyyy form whatever the language.
    AppState::instance().LastBankUpdate = QStringLiteral("02.10.2026");
    auto *window = openChild<FrmUpdate>();
    QTEST(window->windowTitle(), "caption");
    QVERIFY(!window->waitBar()->isVisible());
    QVERIFY(window->progressBar()->isVisible());
    // Only the GB row checks the translated second menu entry; the DE row stores the screenshot
    // instead.
    if (language == QLatin1String("GB"))
        QCOMPARE(window->chooseMenu()->actions().at(1)->text(), QStringLiteral("Load from file"));
    else
        saveScreenshot(window, QStringLiteral("frmUpdate"));
    delete window;
}

void TestFrmUpdate::downloadAskedFirst()
{
    TestHome home;
    QVERIFY(home.open());
    LocalHttpServer server;
    QVERIFY(server.listen());
    Settings::save(QStringLiteral("BankDirectoryUrl"), server.url());
    ScriptedDialogService dialogs;
    // Refusing question MessageText(58) must stop the download before any request is sent.
    dialogs.answerQuestion(false);
    auto *window = openChild<FrmUpdate>();
    menuEntry(window, QStringLiteral("mnuDownload"))->trigger();
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(58)});
    QVERIFY(!window->downloadRunning());
    // Gives any stray request 50 ms to reach the server, so a request count of zero means none was
    // made.
    QTest::qWait(50);
    QCOMPARE(server.requests, 0);
    delete window;
}

void TestFrmUpdate::downloadReplacesDownloadedRows()
{
    TestHome home;
    QVERIFY(home.open());
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    // A row with TypJN -1 stands for a bank the user entered; it must survive the download.
    MainDatabase().execute(QStringLiteral("INSERT INTO BLZ (Land, BLZ, Name, TypJN) VALUES ('DE', '99900000', "
                                          "'Eigene Bank', -1)"));
    LocalHttpServer server;
    QVERIFY(server.listen());
    // The second data row leaves PLZ, Ort and BIC empty, and these must be stored as NULL.
    server.body = QByteArrayLiteral("Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                                    "DE;37040044;Commerzbank;50447;Koeln;COBADEFFXXX\r\n"
                                    "DE;10070000;Deutsche Bank;;;\r\n");
    Settings::save(QStringLiteral("BankDirectoryUrl"), server.url());
    ScriptedDialogService dialogs;
    dialogs.answerQuestion(true);
    auto *window = openChild<FrmUpdate>();
    // The QPointer becomes null when the window deletes itself after a successful import.
    QPointer<FrmUpdate> alive(window);
    // The spy is attached before the trigger so that it cannot miss a download that finishes
    // quickly.
    QSignalSpy finished(window, &FrmUpdate::downloadFinished);
    menuEntry(window, QStringLiteral("mnuDownload"))->trigger();
    // While the download runs, the wait bar takes the place of the progress bar.
    QVERIFY(window->downloadRunning());
    QVERIFY(window->waitBar()->isVisible());
    QVERIFY(!window->progressBar()->isVisible());
    QVERIFY(finished.wait(20000));

    QCOMPARE(dialogs.texts(Kind::Message), QStringList {QStringLiteral("Update erfolgreich durchgeführt!")});
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Information);
    // The existing TypJN = 0 rows are replaced by the two rows of the body, and the user's row
    // (TypJN -1) is kept.
    QCOMPARE(banks("TypJN = 0"), 2);
    QCOMPARE(banks("TypJN <> 0"), 1);
    QCOMPARE(banks("BLZ = '10070000' AND PLZ IS NULL AND BIC IS NULL"), 1);
    // The fixed clock of 14 Dec 2026 gives "14.12.2026" in both the setting and AppState; BLZ.csv
    // is removed from the data folder after the import.
    QCOMPARE(Settings::read(QStringLiteral("LastUpdate")), QStringLiteral("14.12.2026"));
    QCOMPARE(AppState::instance().LastBankUpdate, QStringLiteral("14.12.2026"));
    QVERIFY(!QFile::exists(DataFolder::path(QStringLiteral("BLZ.csv"))));
    QTRY_VERIFY(alive.isNull()); // the window closes after a success
}

void TestFrmUpdate::downloadThatCannotBeImported()
{
    TestHome home;
    QVERIFY(home.open());
    LocalHttpServer server;
    QVERIFY(server.listen());
    // With an empty body, the download finishes with Outcome::ImportFailed.
    server.body = QByteArray(); // an empty file
    Settings::save(QStringLiteral("BankDirectoryUrl"), server.url());
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmUpdate>();
    QSignalSpy finished(window, &FrmUpdate::downloadFinished);
    // Download is called directly rather than through the menu entry, and no answer to a question
    // is queued.
    window->Download();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().value<BankDirectoryDownload::Outcome>(),
             BankDirectoryDownload::Outcome::ImportFailed);
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().startsWith(MessageText(60)));
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Critical);
    // The six rows the test home starts with are all kept, BLZ.csv stays on disk, the window stays
    // open and the progress bar is shown again.
    QCOMPARE(banks(), 6); // nothing lost
    QVERIFY(QFile::exists(DataFolder::path(QStringLiteral("BLZ.csv"))));
    QVERIFY(!window->isClosed());
    QVERIFY(window->progressBar()->isVisible());
    QVERIFY(!window->waitBar()->isVisible());
    delete window;
}

void TestFrmUpdate::localFileImport()
{
    TestHome home;
    QVERIFY(home.open());
    QTemporaryDir dir;
    // The CH row carries only three fields, so its PLZ and the fields after it are missing.
    const QString path = writeFile(
        dir, QStringLiteral("banken.csv"),
        QByteArrayLiteral("Land;BLZ;Name;PLZ;Ort;BIC\r\nAT;12000;UniCredit Bank Austria;1010;Wien;BKAUATWW\r\n"
                          "CH;00230;UBS Switzerland\r\n"));
    ScriptedDialogService dialogs;
    // The file answer goes to the field's chooser and the yes answer to the confirmation question
    // MessageText(61).
    dialogs.answerFile(path);
    dialogs.answerQuestion(true);
    auto *update = openChild<FrmUpdate>();
    menuEntry(update, QStringLiteral("mnuAusDatei"))->trigger();
    auto *window = qobject_cast<FrmDateiBLZUpdate *>(ChildWindows::find(QStringLiteral("frmDateiBLZUpdate")));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Aus CSV-Datei laden"));
    window->fileField()->click(); // the file chooser
    QCOMPARE(window->fileField()->text(), path);
    saveScreenshot(window, QStringLiteral("frmDateiBLZUpdate"));
    window->takeOverButton()->click();
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(61)});
    QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(62)});
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Information);
    // The two file rows come in with TypJN not 0, beside the six unchanged rows; the short CH row
    // gets PLZ '' (not NULL, unlike a download) and a non-null Anwender.
    QCOMPARE(banks("TypJN <> 0"), 2);
    QCOMPARE(banks("TypJN = 0"), 6);
    QCOMPARE(banks("BLZ = '00230' AND PLZ = '' AND Anwender IS NOT NULL"), 1);
    delete window;
    delete update;
}

// A header without the BIC column is rejected with the warning MessageText(63) before any question
// is asked.
void TestFrmUpdate::localFileWithShortHeaderChangesNothing()
{
    TestHome home;
    QVERIFY(home.open());
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("kurz.csv"),
                                   QByteArrayLiteral("Land;BLZ;Name;PLZ;Ort\r\nAT;12000;Bank;1010;Wien\r\n"));
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmDateiBLZUpdate>();
    window->fileField()->setText(path);
    window->takeOverButton()->click();
    QCOMPARE(dialogs.count(Kind::Question), 0);
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().startsWith(MessageText(63)));
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Warning);
    QCOMPARE(banks(), 6);
    delete window;
}

void TestFrmUpdate::localFileRequired()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmDateiBLZUpdate>();
    window->takeOverButton()->click();
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().startsWith(QStringLiteral("Sie haben 1 Feld(er)")));
    // The field's own chooser opens, and is cancelled here.
    QCOMPARE(dialogs.count(Kind::OpenFile), 1);
    // An empty required field is shown with the yellow background (255, 255, 132).
    QCOMPARE(window->fileField()->background(), QColor(255, 255, 132));
    delete window;
}

void TestFrmUpdate::bundesbankFileImport()
{
    TestHome home;
    // With Banks::None, open returns false and the BLZ table starts empty, so all six rows below
    // come from blz_small.txt.
    QVERIFY(!home.open(TestHome::Banks::None));
    Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    ScriptedDialogService dialogs;
    dialogs.answerFile(testDataPath(QStringLiteral("blz_small.txt")));
    auto *window = openChild<FrmUpdate>();
    menuEntry(window, QStringLiteral("mnuBundesbank"))->trigger();
    QCOMPARE(dialogs.count(Kind::OpenFile), 1);
    QCOMPARE(banks(), 6);
    QCOMPARE(dialogs.texts(Kind::Message),
             QStringList {QStringLiteral("Update erfolgreich durchgeführt!\n6 Banken übernommen.")});
    QCOMPARE(Settings::read(QStringLiteral("LastUpdate")), QStringLiteral("15.12.2026"));

    // A file that is no Bundesbank file changes nothing.
    QTemporaryDir dir;
    // Recorded dialogs are cleared so that the second import's single critical message is counted
    // alone.
    dialogs.clear();
    dialogs.answerFile(writeFile(dir, QStringLiteral("falsch.txt"), QByteArrayLiteral("kein Bankleitzahlenformat\n")));
    menuEntry(window, QStringLiteral("mnuBundesbank"))->trigger();
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Critical);
    QCOMPARE(banks(), 6);
    delete window;
}

QTEST_MAIN(TestFrmUpdate)
#include "tst_frmupdate.moc"
