/*
 * Drives the bank code window against a fresh data folder whose bank table comes from the small
 * fixture. init() gives each test a new TestHome, a scripted dialog service and an open FrmBLZ,
 * and cleanup() tears them down in reverse order. The dialog service records every message and
 * question and answers questions as told in advance. Tests click the window's buttons and type
 * into its fields, then check the fields, the window's cursor and the database rows.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "bank/ui/frmblz.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using Kind = ScriptedDialogService::Kind;

namespace {
// Gives the enabled state of the four navigation buttons as a text of 0 and 1 in button order. On
// the last row, 1100 means First and Previous are enabled while Next and Last are not.
QString enabledNav(const FrmBLZ &window)
{
    QString s;
    for (int i = 0; i < 4; ++i)
        s += window.navButton(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Emitting editingFinished is what makes the window search for the typed text.
void type(CaptionedField *field, const QString &text)
{
    field->setText(text);
    emit field->editingFinished();
}
} // namespace

class TestFrmBLZ : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        m_dialogs = std::make_unique<ScriptedDialogService>();
        m_window = openChild<FrmBLZ>();
    }
    void cleanup()
    {
        // The window goes first, while the databases it reads are still open; QPointer turns the
        // delete into a no-op if the window is already gone.
        delete m_window;
        m_dialogs.reset();
        m_home.reset();
    }

    void opensOnTheDefaultCountry();
    void navigation();
    void search_data();
    void search();
    void searchWithoutHitKeepsRow();
    void saveAskedAndStamped_data();
    void saveAskedAndStamped();
    void saveDeclinedChangesNothing();
    void deleteMovesToNextRow();
    void deleteLastRowShowsNewLast();
    void countryWithoutBanks();

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    QPointer<FrmBLZ> m_window;
};

void TestFrmBLZ::opensOnTheDefaultCountry()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Bankleitzahlen"));
    QCOMPARE(m_window->field(9)->value(), QStringLiteral("DE"));
    QCOMPARE(m_window->field(9)->text(), QStringLiteral("Deutschland"));
    // The fixture holds six rows for DE, and the window opens on the lowest bank code.
    QCOMPARE(m_window->cursor().recordCount(), 6);
    // The rows come in bank-code order.
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("10020890"));
    QCOMPARE(m_window->field(1)->text(), QStringLiteral("HYVEDEMM488"));
    QCOMPARE(m_window->field(2)->text(), QStringLiteral("UniCredit Bank - HypoVereinsbank"));
    QVERIFY(!m_window->field(3)->text().isEmpty());
    QVERIFY(!m_window->field(4)->text().isEmpty());
    QVERIFY(!m_window->dateField()->text().isEmpty());
    QVERIFY(m_window->field(0)->isEnabled());
    // The navigation buttons are picture buttons.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(m_window->navButton(i)->text().isEmpty());
        QVERIFY(!m_window->navButton(i)->icon().isNull());
    }
    QVERIFY(m_dialogs->entries().isEmpty());
    saveScreenshot(m_window, QStringLiteral("frmBLZ"));
}

void TestFrmBLZ::navigation()
{
    m_window->navButton(3)->click();
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("70150000"));
    QCOMPARE(m_window->field(2)->text(), QStringLiteral("Stadtsparkasse München"));
    // After Last, only First and Previous are enabled; after Previous, all four are; after First,
    // only Next and Last are.
    QCOMPARE(enabledNav(*m_window), QStringLiteral("1100"));
    m_window->navButton(1)->click();
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("50010517"));
    QCOMPARE(enabledNav(*m_window), QStringLiteral("1111"));
    m_window->navButton(0)->click();
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("10020890"));
    QCOMPARE(enabledNav(*m_window), QStringLiteral("0011"));
    m_window->navButton(2)->click();
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("10070000"));
}

void TestFrmBLZ::search_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bankCode");
    // Each row types into one field and expects the window to move to the row with the given bank
    // code; the BIC and name rows find a code other than the text they typed.
    QTest::newRow("bank code") << 0 << "10070000"
                               << "10070000";
    QTest::newRow("BIC") << 1 << "GENODEM1GLS"
                         << "43060967";
    QTest::newRow("name") << 2 << "ING-DiBa"
                          << "50010517";
}

void TestFrmBLZ::search()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    type(m_window->field(field), text);
    QTEST(m_window->field(0)->text(), "bankCode");
    QVERIFY(m_dialogs->entries().isEmpty());
}

void TestFrmBLZ::searchWithoutHitKeepsRow()
{
    m_window->navButton(2)->click(); // Deutsche Bank
    // An unknown code gives one information message, and the window stays on its row and puts that
    // row's code back into the field.
    type(m_window->field(0), QStringLiteral("99999999"));
    QCOMPARE(m_dialogs->texts(Kind::Message), QStringList {MessageText(26)});
    QCOMPARE(m_dialogs->entries(Kind::Message).first().icon, DialogService::Icon::Information);
    QCOMPARE(m_window->field(2)->text(), QStringLiteral("Deutsche Bank Fil Berlin"));
    QCOMPARE(m_window->cursor().text(QStringLiteral("BLZ")), QStringLiteral("10070000"));
    // The field shows the bank again, so "Speichern" cannot write the searched code over it.
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("10070000"));
    // Saving afterwards must neither insert the typed code nor change the shown bank.
    m_dialogs->answerQuestion(true);
    m_window->saveButton()->click();
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE BLZ = '99999999'")).toInt(), 0);
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT Name FROM BLZ WHERE BLZ = '10070000'")).toString(),
             QStringLiteral("Deutsche Bank Fil Berlin"));
}

void TestFrmBLZ::saveAskedAndStamped_data()
{
    // The stamp is shown in the date format of the program's language.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("German") << "DE"
                            << "13.12.2026 10:15:00";
    QTest::newRow("English") << "GB"
                             << "2026-12-13 10:15:00";
}

void TestFrmBLZ::saveAskedAndStamped()
{
    QFETCH(QString, language);
    QFETCH(QString, shown);
    // With the clock fixed, the stamp is stored in ISO form whatever the language, and only the
    // date field's display follows LanguageCode. The scope guard restores German even when a check
    // fails and returns early.
    Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 15)));
    AppState::instance().LanguageCode = language;
    const auto german = qScopeGuard([] { AppState::instance().LanguageCode = QStringLiteral("DE"); });
    // Typing the code first moves to that row, so the save updates it and the row count stays six.
    type(m_window->field(0), QStringLiteral("10070000"));
    m_window->field(2)->setText(QStringLiteral("Deutsche Bank Berlin"));
    m_window->field(1)->setText(QStringLiteral("DEUTDEBB"));
    m_dialogs->answerQuestion(true);
    m_window->saveButton()->click();
    QCOMPARE(m_dialogs->texts(Kind::Question), QStringList {MessageText(14)});
    Cursor row = MainDatabase().snapshot(QStringLiteral("SELECT * FROM BLZ WHERE BLZ = '10070000'"));
    QCOMPARE(row.recordCount(), 1);
    QCOMPARE(row.text(QStringLiteral("Name")), QStringLiteral("Deutsche Bank Berlin"));
    QCOMPARE(row.text(QStringLiteral("BIC")), QStringLiteral("DEUTDEBB"));
    QCOMPARE(row.text(QStringLiteral("Land")), QStringLiteral("DE"));
    QCOMPARE(row.text(QStringLiteral("Anwender")), AppState::instance().UserName);
    QCOMPARE(row.text(QStringLiteral("DatumAnlage")), QStringLiteral("2026-12-13 10:15:00"));
    QCOMPARE(m_window->dateField()->text(), shown);
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt(), 6);
    Clock::setFixed({});
}

void TestFrmBLZ::saveDeclinedChangesNothing()
{
    m_window->field(2)->setText(QStringLiteral("Geändert"));
    // Declining the save question must leave the stored name as it was.
    m_dialogs->answerQuestion(false);
    m_window->saveButton()->click();
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT Name FROM BLZ WHERE BLZ = '37040044'")).toString(),
             QStringLiteral("Commerzbank"));
}

void TestFrmBLZ::deleteMovesToNextRow()
{
    type(m_window->field(0), QStringLiteral("10070000"));
    // The first delete is declined and changes nothing; both attempts ask the same question, as
    // the later check of two equal texts shows.
    m_dialogs->answerQuestion(false);
    m_window->deleteButton()->click();
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ")).toInt(), 6);

    m_dialogs->answerQuestion(true);
    m_window->deleteButton()->click();
    QCOMPARE(m_dialogs->texts(Kind::Question), (QStringList {MessageText(13), MessageText(13)}));
    QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE BLZ = '10070000'")).toInt(), 0);
    QCOMPARE(m_window->cursor().recordCount(), 5);
    // After a delete, the window shows the row that followed the deleted one in code order.
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("37040044"));
}

void TestFrmBLZ::deleteLastRowShowsNewLast()
{
    // Deleting the last row leaves the window on the new last row, with Next and Last disabled
    // again.
    m_window->navButton(3)->click();
    m_dialogs->answerQuestion(true);
    m_window->deleteButton()->click();
    QCOMPARE(m_window->field(0)->text(), QStringLiteral("50010517"));
    QCOMPARE(enabledNav(*m_window), QStringLiteral("1100"));
}

void TestFrmBLZ::countryWithoutBanks()
{
    QVERIFY(m_window->field(9)->setValue(QStringLiteral("AT")));
    // valueChanged is emitted by hand so that the window reloads its cursor for the chosen
    // country, which has no banks here.
    emit m_window->field(9)->valueChanged();
    QCOMPARE(m_window->cursor().recordCount(), 0);
    // With no row, the five data fields are disabled and empty, while the country field stays
    // usable for picking another country.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!m_window->field(i)->isEnabled());
        QVERIFY(m_window->field(i)->text().isEmpty());
    }
    QVERIFY(m_window->field(9)->isEnabled());
    // Saving without a row reports the failure and stores nothing.
    m_dialogs->answerQuestion(true);
    m_window->saveButton()->click();
    QCOMPARE(m_dialogs->count(Kind::Message), 1);
    // The failure message begins with message 25 and a line break, with details after it.
    QVERIFY(m_dialogs->texts(Kind::Message).first().startsWith(MessageText(25) + QLatin1Char('\n')));

    // Switching back to DE restores all six rows and enables the fields again.
    QVERIFY(m_window->field(9)->setValue(QStringLiteral("DE")));
    emit m_window->field(9)->valueChanged();
    QCOMPARE(m_window->cursor().recordCount(), 6);
    QVERIFY(m_window->field(0)->isEnabled());
}

QTEST_MAIN(TestFrmBLZ)
#include "tst_frmblz.moc"
