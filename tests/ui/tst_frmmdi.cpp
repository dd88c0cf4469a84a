/*
 * Tests the main MDI window and what it starts. Covered are the first start, the toolbar and its
 * menus, the hidden popup menus, checks run at start-up, the language switch, shutdown, the
 * handbook, the about box, the import-settings dialog and closing child windows. Each test opens a
 * TestHome data folder and creates a ScriptedDialogService before it builds FrmMDI and calls
 * startUp. That way queued answers are ready when start-up asks, and every dialog is recorded
 * instead of shown. Network access goes to a LocalHttpServer whose URL is saved in the settings
 * first. cleanup undoes the fixed clock and default locale that single tests change.
 */
#include "support/localhttpserver.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmabout.h"
#include "app/ui/frmbackground.h"
#include "app/ui/frmhandbuch.h"
#include "app/ui/frmmdi.h"
#include "bank/ui/frmblz.h"
#include "bank/ui/frmibanrechner.h"
#include "bank/ui/frmupdate.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "import/textreader.h"
#include "import/ui/frmeinstellung.h"
#include "messages/messages.h"
#include "sepa/amounttext.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QScopeGuard>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using Kind = ScriptedDialogService::Kind;

namespace {
// Object names of the toolbar's actions in their order; buttons that carry a menu appear under
// their own names.
QStringList toolbarKeys(const FrmMDI &window)
{
    QStringList keys;
    for (QAction *action : window.toolBar()->actions())
        keys << action->objectName();
    return keys;
}

// Entries of the menu hanging on the toolbar action named button, with "-" for each separator. The
// list is empty when no action has that name or the action has no menu.
QStringList menuKeys(const FrmMDI &window, const QString &button)
{
    QStringList keys;
    for (QAction *action : window.toolBar()->actions()) {
        if (action->objectName() != button || !action->menu())
            continue;
        for (QAction *entry : action->menu()->actions())
            keys << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
    }
    return keys;
}

// A three-bank directory in the download format: semicolon-separated, a header row and CRLF line
// ends. Importing it must leave exactly 3 rows in BLZ.
QByteArray bankFile()
{
    return QByteArrayLiteral("Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                             "DE;37040044;Commerzbank;50447;Koeln;COBADEFFXXX\r\n"
                             "DE;10070000;Deutsche Bank;10883;Berlin;DEUTDEBBXXX\r\n"
                             "AT;12000;UniCredit Bank Austria;1010;Wien;BKAUATWWXXX\r\n");
}
} // namespace

class TestFrmMDI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }
    // Runs after each test function. It clears the fixed time that updateReminder sets, so later
    // tests see the real date.
    void cleanup()
    {
        Clock::setFixed({});
        // A start in English sets the program's number format.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void freshStart();
    void toolbarShowsOnlyWorkingCommands();
    void hiddenMenusFromTheToolbar();
    void emptyBankDirectoryStartsDownload();
    void interruptedSepaFileIsSettled();
    void upgradeAsksForTheCountry_data();
    void upgradeAsksForTheCountry();
    void updateReminder_data();
    void updateReminder();
    void languageSwitchedTwiceReturnsToGerman();
    void languageForTheNextStart();
    void shutDownSavesSettings();
    void handbook_data();
    void handbook();
    void handbookWithoutAProgram_data();
    void handbookWithoutAProgram();
    void aboutBox();
    void importSettingsDialog_data();
    void importSettingsDialog();
    void importSettingsNeedSeparator();
    void importSettingsExampleIsRead_data();
    void importSettingsExampleIsRead();
    void childWindowsClose_data();
    void childWindowsClose();
    void qtTextsFollowLanguage();
    void unreadableLanguageDatabase();
    void waitingForAnotherWriterIsShown();
};

void TestFrmMDI::freshStart()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();

    const AppState &state = AppState::instance();
    // With no saved position the window opens at the top-left corner.
    QCOMPARE(window.pos(), QPoint(0, 0));
    // The first size asks for more than many screens have: the window fits the available screen.
    const QRect available = window.screen()->availableGeometry();
    // frame is the size of the title bar and borders, taken off the available size so the outer
    // window fits. Worked through at the 15 twips per pixel that shutDownSavesSettings shows,
    // 25000 by 15000 twips is about 1667 by 1000 pixels. boundedTo then takes the smaller value of
    // each dimension.
    const QSize frame = window.frameGeometry().size() - window.size();
    QCOMPARE(window.size(),
             QSize(Style::twipsToPixels(25000), Style::twipsToPixels(15000)).boundedTo(available.size() - frame));
    QVERIFY(available.contains(window.frameGeometry()));
    QCOMPARE(window.windowTitle(),
             QStringLiteral("Zahlorix | Anwender: ") + state.UserName + QStringLiteral(" | Datenbank = lokal"));
    QCOMPARE(state.LanguageCode, QStringLiteral("DE"));
    // Start-up with banks sets the last bank update to today in dd.MM.yyyy form.
    QCOMPARE(state.LastBankUpdate, Clock::today().toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(state.BankCount, 6);
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Status: Programm geladen, Datenbank vorhanden und geöffnet!"));
    QCOMPARE(window.statusPanelText(2), QStringLiteral("Anwender: ") + state.UserName);
    QCOMPARE(window.statusPanelText(3), QStringLiteral("Rechner: ") + state.ComputerName);
    QCOMPARE(window.background()->labelText(), QStringLiteral("Zahlorix V4.0.0"));
    // Nothing asked or reported on a fresh start with banks.
    QVERIFY(dialogs.entries().isEmpty());
    QVERIFY(ChildWindows::all().isEmpty());
    // The background leaves 200 twips on the right.
    QCOMPARE(window.background()->width(), window.mdiArea()->viewport()->width() - Style::twipsToPixels(200));
    // A fixed size keeps the screenshots comparable between machines.
    window.resize(1100, 700);
    saveScreenshot(&window, QStringLiteral("frmMDI"));

    // The look of a toolbar menu, a child window in the client area and an open drop-down.
    QAction *stammdaten = toolbarEntry(window.toolBar(), QStringLiteral("btnStammdaten"));
    auto *tool = qobject_cast<QToolButton *>(window.toolBar()->widgetForAction(stammdaten));
    QVERIFY(tool);
    // The pointer pressed the button, then chose an entry below it and rests on the work area.
    tool->setAttribute(Qt::WA_UnderMouse, true);
    QCursor::setPos(window.mapToGlobal(QPoint(500, 400)));
    // popup() is asynchronous, so visibility is awaited with QTRY.
    QMenu *menu = stammdaten->menu();
    menu->popup(window.mapToGlobal(QPoint(10, 80)));
    QTRY_VERIFY(menu->isVisible());
    saveScreenshot(menu, QStringLiteral("frmMDI_menu"));
    menu->hide();
    // The closed menu leaves no hover frame on its button.
    QCoreApplication::processEvents();
    QVERIFY(!tool->underMouse());
    window.runCommand(QStringLiteral("btnBank"));
    saveScreenshot(&window, QStringLiteral("frmMDI_frmBLZ"));
    auto *blz = qobject_cast<FrmBLZ *>(ChildWindows::find(QStringLiteral("frmBLZ")));
    // Clicking the country field opens its drop-down, whose popup is a separate window.
    blz->field(9)->click();
    QWidget *popup = blz->field(9)->comboBox()->view()->window();
    QTRY_VERIFY(popup->isVisible());
    saveScreenshot(popup, QStringLiteral("dropdown_countries"));
    blz->field(9)->comboBox()->hidePopup();
}

void TestFrmMDI::toolbarShowsOnlyWorkingCommands()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI window;
    // The toolbar is built by startUp alone; the window does not need to be shown.
    window.startUp();
    // Every key shown has a command; the buttons of windows not built yet are left out.
    for (const QString &key : toolbarKeys(window)) {
        QAction *action = toolbarEntry(window.toolBar(), key);
        // Each button either carries a menu or names a registered command.
        QVERIFY2(action->menu() || FrmMDI::commands().contains(key), qPrintable(key));
        QVERIFY(action->toolTip().contains(QStringLiteral("Hinweis")));
        QCOMPARE(window.toolBar()->iconSize(), QSize(48, 48));
    }
    for (const QString &button : toolbarKeys(window)) {
        for (const QString &entry : menuKeys(window, button))
            QVERIFY2(entry == QLatin1String("-") || FrmMDI::commands().contains(entry), qPrintable(entry));
    }
    QVERIFY(toolbarKeys(window).contains(QStringLiteral("btnStammdaten")));
    QVERIFY(toolbarKeys(window).contains(QStringLiteral("btnSprache")));
    QVERIFY(toolbarKeys(window).contains(QStringLiteral("btnHilfe")));
    QVERIFY(menuKeys(window, QStringLiteral("btnStammdaten")).contains(QStringLiteral("btnBank")));
    QVERIFY(menuKeys(window, QStringLiteral("btnSepa")).contains(QStringLiteral("btnIban")));
    QVERIFY(menuKeys(window, QStringLiteral("btnExtras")).contains(QStringLiteral("btnInfo")));
    QVERIFY(menuKeys(window, QStringLiteral("btnExtras")).contains(QStringLiteral("btnUpdate")));
    // These entries must be present in their menus even though the toolbar keys are otherwise
    // checked generically.
    for (const auto &[menu, key] : {std::pair {"btnStammdaten", "btnEMail"}, std::pair {"btnExtras", "btnBackup"},
                                    std::pair {"btnExtras", "btnSupport"}})
        QVERIFY(menuKeys(window, QString::fromLatin1(menu)).contains(QString::fromLatin1(key)));
    // No menu starts, ends or doubles a separator line.
    for (const QString &button : toolbarKeys(window)) {
        const QString joined = menuKeys(window, button).join(QLatin1Char(','));
        // Joining with commas turns a doubled separator into "-,-" and a leading or trailing one
        // into a leading or trailing "-".
        QVERIFY(!joined.startsWith(QLatin1Char('-')) && !joined.endsWith(QLatin1Char('-')));
        QVERIFY(!joined.contains(QStringLiteral("-,-")));
    }

    // A button with a menu only opens the menu.
    toolbarEntry(window.toolBar(), QStringLiteral("btnStammdaten"))->trigger();
    QVERIFY(ChildWindows::all().isEmpty());

    // The commands open their windows, one instance each.
    toolbarEntry(window.toolBar(), QStringLiteral("btnBank"))->trigger();
    toolbarEntry(window.toolBar(), QStringLiteral("btnIban"))->trigger();
    toolbarEntry(window.toolBar(), QStringLiteral("btnInfo"))->trigger();
    toolbarEntry(window.toolBar(), QStringLiteral("btnUpdate"))->trigger();
    // Triggering btnBank again reuses the open window, so four commands give four subwindows.
    toolbarEntry(window.toolBar(), QStringLiteral("btnBank"))->trigger();
    QCOMPARE(window.mdiArea()->subWindowList().size(), 4);
    QVERIFY(ChildWindows::find(QStringLiteral("frmBLZ")));
    QVERIFY(ChildWindows::find(QStringLiteral("frmIBANRechner")));
    QVERIFY(ChildWindows::find(QStringLiteral("frmAbout")));
    // Opened from the toolbar, the update window does not start downloading by itself, unlike at a
    // start with an empty bank directory.
    QVERIFY(!qobject_cast<FrmUpdate *>(ChildWindows::find(QStringLiteral("frmUpdate")))->downloadRunning());
    QVERIFY(dialogs.entries().isEmpty());

    // btnBeenden hides the main window and closes every child.
    toolbarEntry(window.toolBar(), QStringLiteral("btnBeenden"))->trigger();
    QVERIFY(!window.isVisible());
    QVERIFY(ChildWindows::all().isEmpty());
}

void TestFrmMDI::hiddenMenusFromTheToolbar()
{
    TestHome home;
    QVERIFY(home.open());
    FrmMDI window;
    window.startUp();
    // createPopupMenu hands ownership of the menu to the caller, so unique_ptr deletes it.
    std::unique_ptr<QMenu> popup(window.createPopupMenu());
    QStringList menus;
    for (QAction *action : popup->actions())
        menus << (action->menu() ? action->menu()->objectName() : action->objectName());
    QCOMPARE(menus,
             (QStringList {QStringLiteral("mnuAnsicht"), QStringLiteral("mnuSprache"), QStringLiteral("mnuDB")}));
    // Its backup entry opens the backup window.
    QMenu *db = popup->findChild<QMenu *>(QStringLiteral("mnuDB"));
    QAction *backup = db->findChild<QAction *>(QStringLiteral("mnuDatensicherung"));
    QVERIFY(backup);
    QCOMPARE(backup->text(), QStringLiteral("Daten-Sicherung"));
    backup->trigger();
    QVERIFY(ChildWindows::find(QStringLiteral("frmDatensicherung")));
    QMenu *view = popup->findChild<QMenu *>(QStringLiteral("mnuAnsicht"));
    // The four entries of the view menu exist but are all disabled.
    QCOMPARE(view->actions().size(), 4);
    for (QAction *colour : view->actions())
        QVERIFY(!colour->isEnabled());
    QMenu *language = popup->findChild<QMenu *>(QStringLiteral("mnuSprache"));
    QCOMPARE(language->actions().at(0)->text(), QStringLiteral("Deutsch"));
    QCOMPARE(language->actions().at(1)->text(), QStringLiteral("Englisch"));
}

void TestFrmMDI::emptyBankDirectoryStartsDownload()
{
    TestHome home;
    // open() returns false when the folder gets no banks.
    QVERIFY(!home.open(TestHome::Banks::None));
    LocalHttpServer server;
    QVERIFY(server.listen());
    server.body = bankFile();
    // Saved before startUp, so the download that start-up begins goes to the local server.
    Settings::save(QStringLiteral("BankDirectoryUrl"), server.url());
    ScriptedDialogService dialogs;

    FrmMDI window;
    window.show();
    window.startUp();

    QCOMPARE(AppState::instance().BankCount, 0);
    QCOMPARE(AppState::instance().LanguageCode, QStringLiteral("DE"));
    const auto messages = dialogs.entries(Kind::Message);
    // The missing banks are reported once, critically, before the update window opens.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().text,
             QStringLiteral("Es konnten keine Bankdaten ermittelt werden!\nBitte führen Sie "
                            "das Update durch!\nDie Daten müssen geladen werden!"));
    QCOMPARE(messages.first().icon, DialogService::Icon::Critical);
    QCOMPARE(messages.first().title, QStringLiteral("Korvelt"));
    auto *update = qobject_cast<FrmUpdate *>(ChildWindows::find(QStringLiteral("frmUpdate")));
    QVERIFY(update);
    // The download starts at once, without asking.
    QVERIFY(update->downloadRunning());
    QVERIFY(update->waitBar()->isVisible());
    QVERIFY(!update->progressBar()->isVisible());
    QCOMPARE(dialogs.count(Kind::Question), 0);
    saveScreenshot(&window, QStringLiteral("frmMDI_download"));

    QSignalSpy finished(update, &FrmUpdate::downloadFinished);
    // The import can take a while, so the wait allows up to 20 seconds. The signal's first
    // argument carries the outcome.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().value<BankDirectoryDownload::Outcome>(),
             BankDirectoryDownload::Outcome::Imported);
    // Exactly one request reached the server, so the download was not repeated.
    QCOMPARE(server.requests, 1);
    QCOMPARE(dialogs.texts(Kind::Message).last(), QStringLiteral("Update erfolgreich durchgeführt!"));
    QCOMPARE(dialogs.entries(Kind::Message).last().icon, DialogService::Icon::Information);
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt(), 3);
    // The update window closes itself after the import, though not within this call, hence QTRY.
    QTRY_VERIFY(!ChildWindows::find(QStringLiteral("frmUpdate")));
}

// An archived file whose publication a crash interrupted, with neither file nor draft left:
// the start takes the entry back and says so.
void TestFrmMDI::interruptedSepaFileIsSettled()
{
    TestHome home;
    QVERIFY(home.open());
    // Neither the file nor its .tmp draft is ever created, as after a crash before either was
    // written.
    const QString file = home.path(QStringLiteral("SEPA-LST.XML"));
    // The counter stands at 1 as if index 1 had been handed out for the archived header.
    MainDatabase().execute(QStringLiteral("UPDATE NummernKreise SET Wert = 1 WHERE Schluessel = 'SEPAIndex'"));
    MainDatabase().execute(
        QStringLiteral(
            "INSERT INTO SEPAKoepfe (SEPAIndex, Art, Dateiname, NachrichtenID) VALUES (1, 'DD', :f, 'ID-1')"),
        {{QStringLiteral("f"), file}});
    MainDatabase().execute(QStringLiteral("INSERT INTO SEPAAusstehend (SEPAIndex, Dateiname, Entwurf, NachrichtenID) "
                                          "VALUES (1, :f, :e, 'ID-1')"),
                           {{QStringLiteral("f"), file}, {QStringLiteral("e"), file + QStringLiteral(".tmp")}});
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.startUp();

    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().contains(QStringLiteral("Archiveintrag wurde zurückgenommen")));
    QVERIFY(!MainDatabase().scalar(QStringLiteral("SELECT 1 FROM SEPAKoepfe")).isValid());
    QVERIFY(!MainDatabase().scalar(QStringLiteral("SELECT 1 FROM SEPAAusstehend")).isValid());
    // Taking back the entry also resets the counter, from 1 to 0.
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT Wert FROM NummernKreise")).toInt(), 0);
}

void TestFrmMDI::upgradeAsksForTheCountry_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("land");
    QTest::newRow("Yes and AT") << true << "AT" << QVariant(QStringLiteral("AT"));
    // Typing lower-case at does not store AT: the row keeps DE, the value the input offers.
    QTest::newRow("Yes and lower-case at") << true << "at" << QVariant(QStringLiteral("DE"));
    // No skips the input, and existing rows keep NULL in the new column.
    QTest::newRow("No") << false << "" << QVariant();
}

void TestFrmMDI::upgradeAsksForTheCountry()
{
    QFETCH(bool, yes);
    QFETCH(QString, typed);
    QFETCH(QVariant, land);
    TestHome home;
    QVERIFY(home.open());
    // An address book of a version before the country column.
    MainDatabase().execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN) VALUES ('M-1', 'Muster', "
                                          "'DE89370400440532013000')"));
    MainDatabase().execute(QStringLiteral("ALTER TABLE Adressbuch DROP COLUMN Land"));
    QVERIFY(!MainDatabase().hasColumn(QStringLiteral("Adressbuch"), QStringLiteral("Land")));
    ScriptedDialogService dialogs;
    // Both answers are queued before startUp, which asks during the upgrade.
    dialogs.answerQuestion(yes);
    dialogs.answerInput(typed);
    FrmMDI window;
    window.startUp();

    QCOMPARE(dialogs.count(Kind::Question), 1);
    QVERIFY(dialogs.texts(Kind::Question).first().startsWith(QStringLiteral("Spalte Land im Adressbuch hinzugefügt!")));
    QCOMPARE(dialogs.entries(Kind::Question).first().title, QStringLiteral("Korvelt"));
    QCOMPARE(dialogs.count(Kind::Input), yes ? 1 : 0);
    if (yes) {
        QVERIFY(dialogs.texts(Kind::Input).first().startsWith(QStringLiteral("Bitte Default-Landeskennung")));
        // The input dialog is offered DE as its default.
        QCOMPARE(dialogs.entries(Kind::Input).first().arguments, QStringList {QStringLiteral("DE")});
    }
    QVERIFY(MainDatabase().hasColumn(QStringLiteral("Adressbuch"), QStringLiteral("Land")));
    const QVariant stored = MainDatabase().scalar(QStringLiteral("SELECT Land FROM Adressbuch WHERE Mandat = 'M-1'"));
    // Both nullness and text are compared, since a null QVariant and an empty string would give
    // the same toString().
    QCOMPARE(stored.isNull(), land.isNull());
    QCOMPARE(stored.toString(), land.toString());
}

void TestFrmMDI::updateReminder_data()
{
    QTest::addColumn<QString>("lastUpdate");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("asked");
    // As the rows show, start-up asks once today's calendar quarter is at least two after the
    // quarter of the last update. March to July is Q1 to Q3 and is asked. April to June stays
    // within Q2, and December to March is only Q4 to Q1, so neither is asked. December 2025 to
    // December 2026 is asked.
    QTest::newRow("31 March to 1 July") << "31.03.2026" << QDate(2026, 7, 1) << true;
    QTest::newRow("1 April to 30 June") << "01.04.2026" << QDate(2026, 6, 30) << false;
    QTest::newRow("one quarter boundary") << "15.12.2025" << QDate(2026, 3, 31) << false;
    QTest::newRow("a year back") << "13.12.2025" << QDate(2026, 12, 13) << true;
}

void TestFrmMDI::updateReminder()
{
    QFETCH(QString, lastUpdate);
    QFETCH(QDate, today);
    QFETCH(bool, asked);
    TestHome home;
    QVERIFY(home.open());
    // The clock is fixed at 9:00 on the row's day; cleanup releases it.
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    Settings::save(QStringLiteral("LastUpdate"), lastUpdate);
    ScriptedDialogService dialogs;
    // Yes opens the update window, which still waits and does not download.
    dialogs.answerQuestion(true);
    FrmMDI window;
    window.startUp();
    if (!asked) {
        QVERIFY(dialogs.entries().isEmpty());
        QVERIFY(!ChildWindows::find(QStringLiteral("frmUpdate")));
        return;
    }
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(74)});
    QCOMPARE(dialogs.entries(Kind::Question).first().icon, DialogService::Icon::Question);
    auto *update = qobject_cast<FrmUpdate *>(ChildWindows::find(QStringLiteral("frmUpdate")));
    QVERIFY(update);
    QVERIFY(!update->downloadRunning());
    // The update window's title carries the stored date unchanged.
    QCOMPARE(update->windowTitle(), QStringLiteral("Letzte Aktualisierung: ") + lastUpdate);
}

void TestFrmMDI::languageSwitchedTwiceReturnsToGerman()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    window.runCommand(QStringLiteral("btnBank"));
    window.runCommand(QStringLiteral("btnIban"));
    window.runCommand(QStringLiteral("btnInfo"));
    auto *blz = qobject_cast<FrmBLZ *>(ChildWindows::find(QStringLiteral("frmBLZ")));
    auto *iban = qobject_cast<FrmIBANRechner *>(ChildWindows::find(QStringLiteral("frmIBANRechner")));
    QVERIFY(blz && iban);

    // Each text of the open windows, the main window's included, in German and in English.
    struct Text
    {
        // Read anew at each check, so it shows the text after the switch.
        std::function<QString()> shown;
        QString german;
        QString english;
    };
    const auto entry = [&window](const QString &key) {
        return toolbarEntry(window.toolBar(), key);
    };
    const QList<Text> texts {
        {[blz] { return blz->windowTitle(); }, "Bankleitzahlen", "Bank codes"},
        {[blz] { return blz->field(0)->caption(); }, "BLZ", "Bank code"},
        {[blz] { return blz->saveButton()->text(); }, "&Speichern", "&Save"},
        {[iban] { return iban->windowTitle(); }, "IBAN Rechner", "IBAN calculator"},
        {[iban] { return iban->choiceMenu()->actions().at(1)->text(); }, "IBAN berechnen", "Compute IBAN"},
        {[] { return ChildWindows::find(QStringLiteral("frmAbout"))->windowTitle(); }, "Info über", "About"},
        {[entry] { return entry(QStringLiteral("btnStammdaten"))->text(); }, "Stammdaten", "Master data"},
        {[entry] { return entry(QStringLiteral("btnBank"))->text(); }, "Banken", "Banks"},
        {[&window] { return window.statusPanelText(1); }, "Status: Programm geladen, Datenbank vorhanden und geöffnet!",
         "Status: Program loaded database available and open!"},
    };
    // btnSprache toggles: the first press goes to GB, the second back to DE.
    for (const QString &language : {QStringLiteral("GB"), QStringLiteral("DE")}) {
        entry(QStringLiteral("btnSprache"))->trigger();
        QCOMPARE(AppState::instance().LanguageCode, language);
        for (const Text &text : texts)
            QCOMPARE(text.shown(), language == QLatin1String("GB") ? text.english : text.german);
        if (language == QLatin1String("GB")) {
            QVERIFY(entry(QStringLiteral("btnSprache"))->toolTip().contains(QStringLiteral("Switch language")));
            window.resize(1100, 700);
            saveScreenshot(&window, QStringLiteral("frmMDI_english"));
        }
    }
    QVERIFY(dialogs.entries().isEmpty());
    // Nothing is saved while the program runs.
    QVERIFY(!Settings::contains(QStringLiteral("Language")));
}

void TestFrmMDI::languageForTheNextStart()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    {
        FrmMDI window;
        window.show();
        window.startUp();
        // The language in force already: nothing happens.
        window.chooseNextLanguage(QStringLiteral("DE"));
        QVERIFY(dialogs.entries().isEmpty());
        QVERIFY(window.isVisible());

        // Choosing a different language stores it, tells the user in the new language that a
        // restart is needed, and hides the window.
        window.chooseNextLanguage(QStringLiteral("GB"));
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {QStringLiteral("Program must be restarted!")});
        QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Information);
        QVERIFY(!window.isVisible());
        QCOMPARE(Settings::read(QStringLiteral("Language")), QStringLiteral("GB"));
    }
    // The next start.
    AppState::instance() = AppState();
    QVERIFY(home.open());
    FrmMDI window;
    window.startUp();
    QCOMPARE(AppState::instance().LanguageCode, QStringLiteral("GB"));
    // The stored GB is read at start, so the toolbar, status bar and new windows come up in
    // English.
    QCOMPARE(toolbarEntry(window.toolBar(), QStringLiteral("btnStammdaten"))->text(), QStringLiteral("Master data"));
    QCOMPARE(window.statusPanelText(1), QStringLiteral("Status: Program loaded database available and open!"));
    window.runCommand(QStringLiteral("btnBank"));
    QCOMPARE(ChildWindows::find(QStringLiteral("frmBLZ"))->windowTitle(), QStringLiteral("Bank codes"));
}

void TestFrmMDI::shutDownSavesSettings()
{
    TestHome home;
    QVERIFY(home.open());
    // Negative saved sizes and positions are corrected at start.
    Settings::save(QStringLiteral("MainWidth"), QStringLiteral("-10"));
    Settings::save(QStringLiteral("MainLeft"), QStringLiteral("-300"));
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    // Sizes of 0 or less become 5000 twips, positions 0.
    QCOMPARE(window.width(), Style::twipsToPixels(5000));
    QCOMPARE(window.x(), 0);

    window.move(30, 45);
    window.resize(900, 600);
    // A child open at shutdown must be closed as well.
    window.runCommand(QStringLiteral("btnBank"));
    window.close();
    QCOMPARE(Settings::read(QStringLiteral("MainLeft")), QString::number(Style::pixelsToTwips(window.x())));
    QCOMPARE(Settings::read(QStringLiteral("MainTop")), QString::number(Style::pixelsToTwips(window.y())));
    // 900 by 600 pixels are stored as 13500 by 9000 twips, which is 15 twips a pixel.
    QCOMPARE(Settings::read(QStringLiteral("MainWidth")), QStringLiteral("13500"));
    QCOMPARE(Settings::read(QStringLiteral("MainHeight")), QStringLiteral("9000"));
    QVERIFY(Settings::contains(QStringLiteral("Mainleft")));
    // Shutdown also stores the language, the update date and the database path, then closes the
    // database.
    QCOMPARE(Settings::read(QStringLiteral("Language")), QStringLiteral("DE"));
    QCOMPARE(Settings::read(QStringLiteral("LastUpdate")), Clock::today().toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(Settings::read(QStringLiteral("DB")), home.path(QStringLiteral("DB/Daten.db")));
    QVERIFY(!MainDatabase().isOpen());
    QVERIFY(!AppState::instance().DatabaseOpen);
    QVERIFY(ChildWindows::all().isEmpty());
}

void TestFrmMDI::handbook_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("opened"); // what the desktop gets: "file", "web" or "installed"

    // Without its own handbook the program opens the one it ships.
    QTest::newRow("English without file") << "GB" << false << 0 << ""
                                          << "installed";
    QTest::newRow("English with file") << "GB" << true << 0 << ""
                                       << "file";
    QTest::newRow("German, site answers") << "DE" << false << 200 << ""
                                          << "web";
    QTest::newRow("German, site does not answer") << "DE" << false << 404 << ""
                                                  << "installed";
}

void TestFrmMDI::handbook()
{
    QFETCH(QString, language);
    QFETCH(bool, fileThere);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    TestHome home;
    QVERIFY(home.open());
    LocalHttpServer server;
    QVERIFY(server.listen());
    server.status = status;
    // The body only needs to start like a PDF.
    server.body = "%PDF-1.4";
    Settings::save(QStringLiteral("HandbookUrl"), server.url(QStringLiteral("/handbuch.pdf")));
    Settings::save(QStringLiteral("Language"), language);
    if (fileThere) {
        QDir().mkpath(home.path(QStringLiteral("Hilfe")));
        QFile file(home.path(QStringLiteral("Hilfe/Handbook.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
    }
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.startUp();
    window.runCommand(QStringLiteral("btnHilfe"));
    QCOMPARE(dialogs.texts(Kind::Message), message.isEmpty() ? QStringList() : QStringList {message});
    if (!message.isEmpty())
        QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Information);
    const QStringList urls = dialogs.texts(Kind::OpenUrl);
    if (opened.isEmpty())
        QVERIFY(urls.isEmpty());
    else if (opened == QLatin1String("file"))
        QCOMPARE(urls, QStringList {QUrl::fromLocalFile(home.path(QStringLiteral("Hilfe/Handbook.pdf"))).toString()});
    else if (opened == QLatin1String("installed")) {
        const QString installed = DataFolder::shippedFile(QStringLiteral("doc/handbuch.html"));
        QVERIFY(installed.endsWith(QStringLiteral("/doc/handbuch.html")));
        QCOMPARE(urls, QStringList {QUrl::fromLocalFile(installed).toString()});
    } else
        QCOMPARE(urls, QStringList {server.url(QStringLiteral("/handbuch.pdf"))});
    // Only German contacts the server, once.
    QCOMPARE(server.requests, language == QLatin1String("DE") ? 1 : 0);
}

void TestFrmMDI::handbookWithoutAProgram_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("yes");
    // The English handbook (a PDF file) or the installed HTML one: no program opens it.
    QTest::newRow("English PDF, shown in the program") << "GB" << true << true;
    QTest::newRow("English, declined") << "GB" << false << false;
    QTest::newRow("German, shown in the program") << "DE" << false << true;
}

void TestFrmMDI::handbookWithoutAProgram()
{
    QFETCH(QString, language);
    QFETCH(bool, fileThere);
    QFETCH(bool, yes);
    TestHome home;
    QVERIFY(home.open());
    LocalHttpServer server;
    QVERIFY(server.listen());
    server.status = 404;
    Settings::save(QStringLiteral("HandbookUrl"), server.url(QStringLiteral("/handbuch.pdf")));
    Settings::save(QStringLiteral("Language"), language);
    const QString pdf = home.path(QStringLiteral("Hilfe/Handbook.pdf"));
    if (fileThere) {
        QDir().mkpath(home.path(QStringLiteral("Hilfe")));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
    }
    const QString installed = DataFolder::shippedFile(QStringLiteral("doc/handbuch.html"));
    QVERIFY(!installed.isEmpty());
    ScriptedDialogService dialogs;
    // The desktop fails to open anything, so the program asks instead whether to show the handbook
    // itself.
    dialogs.setDesktopSucceeds(false);
    dialogs.answerQuestion(yes);
    FrmMDI window;
    window.show();
    window.startUp();
    window.runCommand(QStringLiteral("btnHilfe"));
    // Never the PDF program's message: the handbook's place is named and the own view offered.
    QVERIFY(dialogs.texts(Kind::Message).isEmpty());
    const QStringList questions = dialogs.texts(Kind::Question);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(QDir::toNativeSeparators(fileThere ? pdf : installed)),
             qPrintable(questions.first()));
    QVERIFY(questions.first().contains(language == QLatin1String("DE") ? QStringLiteral("im Programm angezeigt")
                                                                       : QStringLiteral("Show it in the program")));
    auto *viewer = qobject_cast<FrmHandbuch *>(ChildWindows::find(QStringLiteral("frmHandbuch")));
    QCOMPARE(viewer != nullptr, yes);
    if (!viewer)
        return;
    // The viewer always shows the shipped HTML, even when the question named the PDF.
    QCOMPARE(viewer->browser()->source(), QUrl::fromLocalFile(installed));
    QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("Zahlorix")));
    // Closes the viewer explicitly before the main window is destroyed.
    viewer->closeWindow();
}

void TestFrmMDI::aboutBox()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    window.runCommand(QStringLiteral("btnInfo"));
    auto *about = qobject_cast<FrmAbout *>(ChildWindows::find(QStringLiteral("frmAbout")));
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("Info über"));
    QCOMPARE(about->versionLabel()->text(), QStringLiteral("Version: V4.0.0"));
    QVERIFY(about->linkLabel()->font().underline());
    // A click on the underlined label opens the product address through the dialog service.
    QTest::mouseClick(about->linkLabel(), Qt::LeftButton);
    QCOMPARE(dialogs.texts(Kind::OpenUrl), QStringList {AppState::productWebAddress()});
    saveScreenshot(about->parentWidget(), QStringLiteral("frmAbout"));
}

void TestFrmMDI::importSettingsDialog_data()
{
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<QStringList>("separators");
    QTest::addColumn<QString>("selected");
    // The Tab separator is offered only for text files, and each mode preselects its own
    // separator.
    QTest::newRow("text file") << true << QStringList {";", "|", "Tab"} << "Tab";
    QTest::newRow("csv file") << false << QStringList {";", "|"} << ";";
}

void TestFrmMDI::importSettingsDialog()
{
    QFETCH(bool, textMode);
    QFETCH(QStringList, separators);
    QFETCH(QString, selected);
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    // Set to false first, so the checked box and the stored true both come from the dialog.
    AppState::instance().FirstRowHeaders = false;
    QStringList shown;
    bool headersChecked = false;
    bool skipEnabled = true;
    // Aufruf runs the dialog modally and returns only once it closes. The checks are therefore
    // queued on a zero timer that fires inside the dialog's event loop and ends it with the
    // takeover button.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<FrmEinstellung *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (int i = 0; i < dialog->separatorField()->listRowCount(); ++i)
            shown << dialog->separatorField()->listCell(i, 1);
        headersChecked = dialog->headersBox()->isChecked();
        skipEnabled = dialog->skipCheckBox()->isEnabled();
        saveScreenshot(dialog, QStringLiteral("frmEinstellung"));
        dialog->takeOverButton()->click();
    });
    FrmEinstellung::Aufruf(textMode);
    QCOMPARE(shown, separators);
    QVERIFY(headersChecked);
    // The IBAN-check skip box starts disabled, and taking over leaves SkipIbanCheck false.
    QVERIFY(!skipEnabled);
    QCOMPARE(AppState::instance().FieldSeparator, selected);
    QVERIFY(AppState::instance().FirstRowHeaders);
    QVERIFY(!AppState::instance().SkipIbanCheck);
    QVERIFY(dialogs.entries().isEmpty());
}

void TestFrmMDI::importSettingsNeedSeparator()
{
    TestHome home;
    ScriptedDialogService dialogs;
    FrmEinstellung dialog(false);
    dialog.show();
    dialog.headersBox()->setChecked(false);
    // -1 clears the selection, leaving no separator.
    dialog.separatorField()->selectListRow(-1);
    dialog.takeOverButton()->click();
    // Without a separator the takeover is refused: the dialog stays open, one message is shown and
    // nothing is stored.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(!AppState::instance().FirstRowHeaders);
    // Row 1 is "|", the second entry of the CSV list.
    dialog.separatorField()->selectListRow(1);
    dialog.takeOverButton()->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(AppState::instance().FieldSeparator, QStringLiteral("|"));
}

void TestFrmMDI::importSettingsExampleIsRead_data()
{
    QTest::addColumn<bool>("textMode");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QLocale>("locale");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    // The text example has 11 tab-separated fields and the CSV example 8 semicolon-separated ones.
    QTest::newRow("text file") << true << 11 << german;
    QTest::newRow("csv file") << false << 8 << german;
    QTest::newRow("csv file, English program") << false << 8 << english;
}

void TestFrmMDI::importSettingsExampleIsRead()
{
    // The example the dialog shows is a file the reader of that mode takes whole.
    QFETCH(bool, textMode);
    QFETCH(int, fields);
    QFETCH(QLocale, locale);
    TestHome home;
    QVERIFY(home.open());
    // The program's language sets the number format at start-up.
    const QLocale before;
    QLocale::setDefault(locale);
    // The guard restores the locale even when a failed QCOMPARE returns early.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const QStringList lines = FrmEinstellung::beispiel(textMode);
    QCOMPARE(lines.first().split(textMode ? QLatin1Char('\t') : QLatin1Char(';')).size(), fields);
    ImportSettings settings;
    settings.FirstRowHeaders = true;
    settings.FieldSeparator = textMode ? QStringLiteral("Tab") : QStringLiteral(";");
    const QByteArray data = lines.join(QStringLiteral("\r\n")).toUtf8();
    const SourceReadResult result
        = textMode ? TextLesen(data, QStringLiteral("Tab"), settings) : CSVLesen(data, settings, &home.db());
    QCOMPARE(int(result.status), int(SourceReadResult::Status::Read));
    // With FirstRowHeaders set, the header line yields no row.
    QCOMPARE(result.rows.size(), lines.size() - 1);
    QCOMPARE(result.rows.first().Name, QStringLiteral("Erika Muster"));
    // The amount shown is one the window reads in that language.
    QVERIFY2(result.rows.first().Betrag.contains(locale.decimalPoint()), qPrintable(result.rows.first().Betrag));
    // Whatever the locale, the shown amount is read as 1250 cents.
    QCOMPARE(typedAmountCents(result.rows.first().Betrag), std::optional<qint64>(1250));
}

void TestFrmMDI::childWindowsClose_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("form");
    // fixed marks windows of fixed size; frmDTA is resizable and may be maximised.
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QKeySequence>("key");
    const QKeySequence esc(Qt::Key_Escape);
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    QTest::newRow("about, Esc") << "btnInfo"
                                << "frmAbout" << true << esc;
    QTest::newRow("bank codes, Esc") << "btnBank"
                                     << "frmBLZ" << true << esc;
    QTest::newRow("bank codes, Ctrl+F4") << "btnBank"
                                         << "frmBLZ" << true << ctrlF4;
    QTest::newRow("IBAN calculator, Esc") << "btnIban"
                                          << "frmIBANRechner" << true << esc;
    QTest::newRow("update, Ctrl+F4") << "btnUpdate"
                                     << "frmUpdate" << true << ctrlF4;
    QTest::newRow("workspace, Ctrl+F4") << "btnAusDatei"
                                        << "frmDTA" << false << ctrlF4;
}

void TestFrmMDI::childWindowsClose()
{
    QFETCH(QString, command);
    QFETCH(QString, form);
    QFETCH(bool, fixed);
    QFETCH(QKeySequence, key);
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    // Key sequences reach the child only while the main window is active.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (fixed) {
        // Another child maximised: the fixed-size window still opens at its own size.
        window.runCommand(QStringLiteral("btnAusDatei"));
        qobject_cast<QMdiSubWindow *>(ChildWindows::find(QStringLiteral("frmDTA"))->parentWidget())->showMaximized();
    }
    window.runCommand(command);
    ChildWindow *child = ChildWindows::find(form);
    QVERIFY(child);
    auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget());
    QVERIFY(sub);
    // Lets the subwindow finish its layout and flags before they are checked.
    QCoreApplication::processEvents();
    QVERIFY(sub->windowFlags() & Qt::WindowSystemMenuHint); // the close button
    if (fixed) {
        QVERIFY(!sub->isMaximized());
        // A fixed window opens at its maximum size, even with another child maximised.
        QCOMPARE(child->size(), child->maximumSize());
        // The frame wraps the content, no empty area beside it.
        QVERIFY(sub->width() <= child->width() + 20);
        QVERIFY(sub->height() <= child->height() + 60);
        saveScreenshot(&window, QStringLiteral("childWindow_") + form);
    }
    QCOMPARE(window.mdiArea()->activeSubWindow(), sub);
    // Keys go to the widget that holds focus in the child, or to the child itself when none does.
    QWidget *focus = child->focusWidget() ? child->focusWidget() : child;
    focus->setFocus();
    QTest::keySequence(focus, key);
    // Closing completes after the key is handled, so it is awaited.
    QTRY_VERIFY(!ChildWindows::find(form));
}

void TestFrmMDI::qtTextsFollowLanguage()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    // A fresh QMessageBox takes its standard button texts from the Qt translator installed at that
    // moment.
    const auto yesText = [] {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return QStringList {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::Cancel)->text()};
    };
    QCOMPARE(yesText(), (QStringList {QStringLiteral("&Ja"), QStringLiteral("Abbrechen")}));
    window.switchLanguage();
    QCOMPARE(yesText(), (QStringList {QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
    window.switchLanguage();
    QCOMPARE(yesText(), (QStringList {QStringLiteral("&Ja"), QStringLiteral("Abbrechen")}));
}

void TestFrmMDI::unreadableLanguageDatabase()
{
    // A folder where Language.db belongs: it can be neither opened nor created.
    TestHome home;
    QVERIFY(QDir().mkpath(home.path(QStringLiteral("DB/Language.db"))));
    // The data folder still opens, but marks the language database unavailable.
    QVERIFY(home.open());
    QVERIFY(!AppState::instance().LanguageDatabaseAvailable);
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    // Without the language database the message comes in English, as a critical one.
    QCOMPARE(dialogs.texts(Kind::Message), QStringList {QStringLiteral("The program couldn't find language moduls!")});
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Critical);
}

namespace {
// Records what the status bar says each time it is painted.
class PaintedMessages : public QObject
{
public:
    explicit PaintedMessages(QStatusBar *bar)
        : m_bar(bar)
    {
        bar->installEventFilter(this);
    }
    QStringList messages;

protected:
    // Returning false lets painting go on as normal. Only non-empty messages are recorded, in the
    // order they were painted.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint && !m_bar->currentMessage().isEmpty())
            messages << m_bar->currentMessage();
        return false;
    }

private:
    QStatusBar *m_bar;
};
} // namespace

void TestFrmMDI::waitingForAnotherWriterIsShown()
{
    // While another program holds the database, the status bar says so at once (the window
    // cannot run its events meanwhile) and is cleared once the statement got through.
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI window;
    window.show();
    window.startUp();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintedMessages painted(window.statusBar());

    QProcess shell;
    // The sqlite3 shell opens the same file as a second writer.
    shell.start(QStringLiteral("sqlite3"), {home.path(QStringLiteral("DB/Daten.db"))});
    QVERIFY(shell.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock, the SELECT's output signals it is held, and the lock
    // stays for two seconds before COMMIT.
    shell.write("BEGIN IMMEDIATE;\nSELECT 'gesperrt';\n.system sleep 2\nCOMMIT;\n");
    shell.closeWriteChannel();
    // Once that output arrives the lock is held, so the update below has to wait for it.
    QVERIFY(shell.waitForReadyRead(-1));
    // Blocks until the shell commits; meanwhile the program shows the waiting message on the
    // status bar.
    home.db().execute(QStringLiteral("UPDATE NummernKreise SET Wert = Wert WHERE Schluessel = 'SEPAIndex'"));
    QVERIFY(shell.waitForFinished(-1));

    QVERIFY(painted.messages.contains(
        QStringLiteral("Die Datenbank wird gerade von einem anderen Programm beschrieben – bitte warten …")));
    // Afterwards the message is cleared and no override cursor is left.
    QVERIFY(window.statusBar()->currentMessage().isEmpty());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Generates main, which creates the application and runs the private slots in order.
QTEST_MAIN(TestFrmMDI)
#include "tst_frmmdi.moc"
