/*
 * Exercises the backup window against a fresh home, created by init for every test. Each test
 * drives FrmDatensicherung through its widgets or by calling Durchfuehren directly, while a
 * ScriptedDialogService records the message boxes instead of showing them. The checks then read
 * the files under the home's Backup folder, the optional copy target, the stored settings and the
 * backup log. cleanup deletes every child window before dropping the home, so no window from one
 * test is left when the next one opens.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/settings.h"
#include "comm/backup.h"
#include "comm/ui/frmdatensicherung.h"
#include "db/database.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using Kind = ScriptedDialogService::Kind;

class TestFrmDatensicherung : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // An unreadable or missing file yields an empty array, so a test that needs a real backup must
    // first check that the result is non-empty.
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }
    void cleanup()
    {
        // Windows go before the home is reset, so none of them is still open while the home is
        // torn down.
        for (ChildWindow *w : ChildWindows::all())
            delete w;
        m_home.reset();
    }

    void backupOnlyAndBackupWithCopy_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("only the backup") << false;
        QTest::newRow("backup and copy") << true;
    }

    // Runs twice: copy false makes only the backup, and copy true also copies the database into a
    // chosen folder.
    void backupOnlyAndBackupWithCopy()
    {
        QFETCH(bool, copy);
        ScriptedDialogService dialogs;
        auto *window = openChild<FrmDatensicherung>();
        // Nothing leaves the machine while the maker's mailbox is not set up.
        QVERIFY(!window->chkSenden()->isEnabled());
        QVERIFY(!window->chkSenden()->isChecked());
        QVERIFY(!window->lblSendenAus()->isHidden());
        QVERIFY(window->lblSendenAus()->text().contains(QStringLiteral("MakerBackupMailbox")));
        // The folder starts as the backup folder, but choosing the copy option empties it, as the
        // copy branch below shows.
        QCOMPARE(window->txtBackup()->text(), backupFolder());
        saveScreenshot(window, QStringLiteral("frmDatensicherung"));

        const QString target = m_home->path(QStringLiteral("Stick"));
        QVERIFY(QDir().mkpath(target));
        if (copy) {
            window->optKopieren()->setChecked(true);
            QCOMPARE(window->txtBackup()->text(), QString());
            // With an empty folder the run stops at one message and writes no backup at all.
            window->Durchfuehren(); // the folder is required
            QCOMPARE(dialogs.count(Kind::Message), 1);
            QVERIFY(!QFile::exists(m_home->path(QStringLiteral("Backup/Daten.db"))));
            // Cleared so that the later comparison sees only the success message.
            dialogs.clear();
            window->txtBackup()->setText(target);
        }
        QTest::mouseClick(window->cmdDurchfuehren(), Qt::LeftButton);
        QString expected = QStringLiteral("Datensicherung erfolgreich durchgeführt!");
        if (copy)
            expected += QStringLiteral("\nDie Datenbank wurde in das Zielverzeichnis kopiert!");
        // Compared as a whole: in the copy case the second sentence follows the first after a
        // newline.
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {expected});
        QVERIFY(window->isClosed());
        QVERIFY(QFile::exists(m_home->path(QStringLiteral("Backup/Daten.db"))));
        QCOMPARE(QFile::exists(target + QStringLiteral("/Daten.db")), copy);
        // Sending stays off because its check box was disabled. The stored path is the copy target
        // when copying and the backup folder otherwise.
        QCOMPARE(Settings::read(QStringLiteral("BackupSending")), QStringLiteral("False"));
        QCOMPARE(Settings::read(QStringLiteral("BackupPath")), copy ? target : backupFolder());
    }

    // A first good run makes a backup and a log. A second run that fails must then leave that
    // backup byte for byte, only add to the log, and keep the window open.
    void failedRunKeepsTheWindowAndTheOldBackup()
    {
        ScriptedDialogService dialogs;
        auto *first = openChild<FrmDatensicherung>();
        first->Durchfuehren();
        const QString backup = m_home->path(QStringLiteral("Backup/Daten.db"));
        const QByteArray before = contents(backup);
        const QByteArray log = contents(backupLogFile());
        QVERIFY(!before.isEmpty());

        // A non-empty directory where Daten.db.tmp would go is what makes the second run fail in
        // this test.
        QVERIFY(QDir().mkpath(backup + QStringLiteral(".tmp/inhalt")));
        dialogs.clear();
        auto *window = openChild<FrmDatensicherung>();
        window->Durchfuehren();
        const QList<ScriptedDialogService::Entry> messages = dialogs.entries(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().text.startsWith(QStringLiteral("Es trat ein Fehler bei der Datensicherung auf!\n")));
        QCOMPARE(messages.first().icon, DialogService::Icon::Critical);
        QVERIFY(!window->isClosed());
        QCOMPARE(contents(backup), before);
        // The old log must survive as a prefix: a failed run may only append.
        QVERIFY(contents(backupLogFile()).startsWith(log));
    }

    // A chosen folder that cannot be written: the message names it, the backup in the Backup
    // folder stays that of the last good run, and the log says the run failed.
    void anUnwritableFolderChangesNothing()
    {
        ScriptedDialogService dialogs;
        openChild<FrmDatensicherung>()->Durchfuehren();
        const QString backup = m_home->path(QStringLiteral("Backup/Daten.db"));
        const QByteArray before = contents(backup);
        const QByteArray log = contents(backupLogFile());
        // After this change the database differs from the first backup, so an equal backup file
        // after the run shows that it was not rewritten.
        m_home->db().execute(QStringLiteral("CREATE TABLE Neu (x INTEGER)"));
        const QString target = m_home->path(QStringLiteral("Stick"));
        // The copy target Daten.db is made a non-empty directory, so the database cannot be
        // written there.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/Daten.db/inhalt")));

        dialogs.clear();
        auto *window = openChild<FrmDatensicherung>();
        QTest::mouseClick(window->optKopieren(), Qt::LeftButton);
        QVERIFY(window->optKopieren()->isChecked());
        window->txtBackup()->setText(target);
        QTest::mouseClick(window->cmdDurchfuehren(), Qt::LeftButton);
        const QStringList messages = dialogs.texts(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(target + QStringLiteral("/Daten.db")), qPrintable(messages.first()));
        QVERIFY(!window->isClosed());
        QCOMPARE(contents(backup), before);
        // No temporary file may be left behind after the failed copy.
        QVERIFY(!QFile::exists(backup + QStringLiteral(".tmp")));
        const QByteArray after = contents(backupLogFile());
        QVERIFY(after.startsWith(log));
        QVERIFY(after.mid(log.size()).startsWith("Backup failed at: "));
    }
};

QTEST_MAIN(TestFrmDatensicherung)
#include "tst_frmdatensicherung.moc"
