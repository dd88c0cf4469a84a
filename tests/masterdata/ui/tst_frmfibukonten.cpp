/*
 * Exercises the ledger-account window FrmFibukonten against a fresh data folder for each test.
 * Every test opens the window and queues answers in a ScriptedDialogService before the click that
 * asks. It then checks the shown fields, the recorded dialog texts and the whole Fibukonten table
 * through allAccounts. init gives every test the same two rows: "*" named "Ohne Konto" and "4711"
 * named "Mitgliedsbeiträge". Together the tests pin down which deletes, saves and searches the
 * window allows, and where it goes afterwards.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "db/database.h"
#include "masterdata/ui/frmfibukonten.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using Kind = ScriptedDialogService::Kind;

namespace {
// Joins every account as "number|name", sorted by number and separated by ';', with a missing name
// written as empty; for example "*|Ohne Konto;4711|Mitgliedsbeiträge". "*" sorts first because
// SQLite compares bytes and '*' comes before every digit.
QString allAccounts(Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT group_concat(Fibukonto || '|' || IFNULL(Bezeichnung, ''), ';') FROM "
                               "(SELECT * FROM Fibukonten ORDER BY Fibukonto)"))
        .toString();
}

} // namespace

class TestFrmFibukonten : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }
    void init()
    {
        // A new home per test, so rows added by one test never reach the next.
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // The "*" row already exists in a freshly opened folder; giving it a name makes it
        // readable in allAccounts.
        m_home->db().execute(QStringLiteral("UPDATE Fibukonten SET Bezeichnung = 'Ohne Konto' WHERE Fibukonto = '*'"));
        m_home->db().execute(
            QStringLiteral("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('4711', 'Mitgliedsbeiträge')"));
    }
    void cleanup()
    {
        // Windows close while the home they were opened on still exists; only then is the home
        // dropped.
        closeChildWindows();
        m_home.reset();
    }

    void defaultAccountSurvivesDeleting();
    void deletingAnotherAccount();
    void saving();
    void search_data();
    void search();
    void renamingInOtherCapitalsKeepsThePayees();
    void newAccount();

private:
    std::unique_ptr<TestHome> m_home;
};

// The window opens on "*". A delete is confirmed with question 13, answered Yes, and is then
// refused with message 44.
void TestFrmFibukonten::defaultAccountSurvivesDeleting()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmFibukonten>();
    QCOMPARE(window->windowTitle(), QStringLiteral("Fibu-Konten"));
    QCOMPARE(window->kontoField()->text(), QStringLiteral("*"));
    saveScreenshot(window, QStringLiteral("frmFibukonten"));
    const QString before = allAccounts(m_home->db());
    // Neither as shown nor with another number typed over it can "*" be deleted.
    for (const QString &typed : {QStringLiteral("*"), QStringLiteral("9999")}) {
        // The recorded dialogs are cleared each round, so the checks below see only this click's
        // question and message.
        dialogs.clear();
        window->kontoField()->setText(typed);
        dialogs.answerQuestion(true);
        window->deleteButton()->click();
        QCOMPARE(dialogs.entries(Kind::Question).first().text, MessageText(13));
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(44)});
        // The table string must match the one taken before the loop, so neither attempt removed or
        // changed a row.
        QCOMPARE(allAccounts(m_home->db()), before);
    }
}

void TestFrmFibukonten::deletingAnotherAccount()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmFibukonten>();
    // Button 3 brings up 4711, the second of the two rows.
    window->navButton(3)->click();
    QCOMPARE(window->kontoField()->text(), QStringLiteral("4711"));
    // Typing "*" over it does not protect it: the row decides.
    window->kontoField()->setText(QStringLiteral("*"));
    dialogs.answerQuestion(true);
    window->deleteButton()->click();
    // Only "*" is left: the shown row is deleted even though its number field says "*".
    QCOMPARE(allAccounts(m_home->db()), QStringLiteral("*|Ohne Konto"));
    // After the delete the window falls back to the remaining "*" row.
    QCOMPARE(window->kontoField()->text(), QStringLiteral("*"));
}

void TestFrmFibukonten::saving()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmFibukonten>();
    // An empty number is refused with message 25; nothing is added.
    window->kontoField()->setText(QString());
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    QCOMPARE(dialogs.count(Kind::Message), 1);
    // Only the start of the message is fixed: text 25 followed by a line break. Whatever follows
    // is not checked.
    QVERIFY(dialogs.texts(Kind::Message).first().startsWith(MessageText(25) + QLatin1Char('\n')));
    QCOMPARE(allAccounts(m_home->db()), QStringLiteral("*|Ohne Konto;4711|Mitgliedsbeiträge"));

    // A new number adds an account and leaves the shown one.
    window->kontoField()->setText(QStringLiteral("8400"));
    window->bezeichnungField()->setText(QStringLiteral("Spenden"));
    window->beschreibungField()->setPlainText(QStringLiteral("Zweckgebundene Spenden"));
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    QCOMPARE(allAccounts(m_home->db()), QStringLiteral("*|Ohne Konto;4711|Mitgliedsbeiträge;8400|Spenden"));
    // A save stamps the record with the database's user, and the window shows that stamp.
    QCOMPARE(window->userField()->text(), m_home->db().stampUser());

    // An existing number changes that account, whichever was shown.
    window->navButton(0)->click();
    window->kontoField()->setText(QStringLiteral("4711"));
    window->bezeichnungField()->setText(QStringLiteral("Beiträge"));
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    QCOMPARE(allAccounts(m_home->db()), QStringLiteral("*|Ohne Konto;4711|Beiträge;8400|Spenden"));
}

void TestFrmFibukonten::search_data()
{
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<QString>("text");
    // A number must match as a whole, while a name may match by part; "47" finds nothing,
    // "beiträge" finds "Mitgliedsbeiträge".
    QTest::addColumn<QString>("found"); // empty: message 45
    QTest::newRow("number") << true << "4711"
                            << "4711";
    QTest::newRow("part of a number") << true << "47"
                                      << "";
    QTest::newRow("part of the name") << false << "beiträge"
                                      << "4711";
    QTest::newRow("unknown name") << false << "Zinsen"
                                  << "";
}

void TestFrmFibukonten::search()
{
    QFETCH(bool, byNumber);
    QFETCH(QString, text);
    QFETCH(QString, found);
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmFibukonten>();
    // Enter in the number field searches by number; Enter in the name field searches by name.
    typeAndEnter(byNumber ? window->kontoField() : window->bezeichnungField(), text);
    if (found.isEmpty()) {
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(45)});
    } else {
        // A hit opens no dialog at all and shows the found account's number.
        QVERIFY(dialogs.entries().isEmpty());
        QCOMPARE(window->kontoField()->text(), found);
    }
}

// An account renamed only in its capitals stays the account of the payees that hold it: they
// follow the new spelling.
void TestFrmFibukonten::renamingInOtherCapitalsKeepsThePayees()
{
    // A lower-case account "spende", held by payee M-1, next to M-2, which holds 4711.
    m_home->db().execute(
        QStringLiteral("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('spende', 'Spenden')"));
    m_home->db().execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Fibukonto) VALUES "
                                        "('M-1', 'Erika', 'DE89370400440532013000', 'spende'), "
                                        "('M-2', 'Jörg', 'DE02120300000000202051', '4711')"));
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmFibukonten>();
    typeAndEnter(window->kontoField(), QStringLiteral("spende"));
    QCOMPARE(window->bezeichnungField()->text(), QStringLiteral("Spenden"));
    // The whole text is selected so the keystrokes replace "spende" instead of appending to it.
    window->kontoField()->lineEdit()->selectAll();
    QTest::keyClicks(window->kontoField()->lineEdit(), QStringLiteral("SPENDE"));
    dialogs.answerQuestion(true);
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    // No message: a number differing only in capitals counts as the same account, not as a clash.
    QCOMPARE(dialogs.count(Kind::Message), 0);
    // The account is stored as "SPENDE" and sorts after "4711", since letters follow digits in
    // byte order.
    QCOMPARE(allAccounts(m_home->db()), QStringLiteral("*|Ohne Konto;4711|Mitgliedsbeiträge;SPENDE|Spenden"));
    QCOMPARE(m_home->db()
                 .scalar(QStringLiteral("SELECT group_concat(Mandat || '=' || Fibukonto, ';') FROM "
                                        "(SELECT * FROM Adressbuch ORDER BY Mandat)"))
                 .toString(),
             QStringLiteral("M-1=SPENDE;M-2=4711"));
}

// "Neu" empties the window for a new account; a number in use is not replaced unasked.
void TestFrmFibukonten::newAccount()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmFibukonten>();
    QTest::mouseClick(window->newButton(), Qt::LeftButton);
    QCOMPARE(window->kontoField()->text(), QString());
    QCOMPARE(window->bezeichnungField()->text(), QString());
    QTest::keyClicks(window->kontoField()->lineEdit(), QStringLiteral("4711"));
    QTest::keyClicks(window->bezeichnungField()->lineEdit(), QStringLiteral("Spenden"));
    // Answers are queued in the order the window asks: question 14 first, then 205 naming the
    // number already in use.
    dialogs.answerQuestion(true); // save
    dialogs.answerQuestion(false); // not over the account in use
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    QCOMPARE(dialogs.texts(Kind::Question),
             (QStringList {MessageText(14), MessageText(205).arg(QStringLiteral("4711"))}));
    // Declining the second question leaves 4711 unchanged and adds nothing.
    QCOMPARE(allAccounts(m_home->db()), QStringLiteral("*|Ohne Konto;4711|Mitgliedsbeiträge"));

    QTest::mouseClick(window->newButton(), Qt::LeftButton);
    QTest::keyClicks(window->kontoField()->lineEdit(), QStringLiteral("8400"));
    QTest::keyClicks(window->bezeichnungField()->lineEdit(), QStringLiteral("Spenden"));
    dialogs.answerQuestion(true);
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    QCOMPARE(allAccounts(m_home->db()), QStringLiteral("*|Ohne Konto;4711|Mitgliedsbeiträge;8400|Spenden"));
    // After saving, the window stays on the new account.
    QCOMPARE(window->kontoField()->text(), QStringLiteral("8400"));
    // The new account is the last: the way back is open, the way forward closed.
    for (int button = 0; button < 4; ++button)
        QVERIFY2(window->navButton(button)->isEnabled() == (button < 2), qPrintable(QString::number(button)));
    // Button 1 steps back one row, from 8400 to 4711.
    QTest::mouseClick(window->navButton(1), Qt::LeftButton);
    QCOMPARE(window->kontoField()->text(), QStringLiteral("4711"));
}

QTEST_MAIN(TestFrmFibukonten)
#include "tst_frmfibukonten.moc"
