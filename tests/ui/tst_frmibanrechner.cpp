/*
 * Tests the IBAN calculator window on its own, without a main window, opening it with openChild
 * and deleting it at the end of each test. Fields are reached by index, as the checks show: 0 bank
 * code, 1 account, 2 bank name, 3 IBAN, 4 BIC, 9 country. The choice menu's entry 0 splits an IBAN
 * into its parts and entry 1 computes one from bank code and account. Most tests open a data
 * folder with banks and create a scripted dialog service. That service records every message, so a
 * test can assert that none was shown.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "bank/ui/frmibanrechner.h"
#include "base/appstate.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

using Kind = ScriptedDialogService::Kind;

class TestFrmIBANRechner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }

    void computeIban_data();
    void computeIban();
    void splitIban_data();
    void splitIban();
    void invalidComputationMarksAccountRed();
    void requiredFields();
    void databaseNotOpenDisablesFields();
};

void TestFrmIBANRechner::computeIban_data()
{
    QTest::addColumn<QString>("bankCode");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<QString>("bic");
    // The account is padded to ten digits in the IBAN: 532013000 becomes 0532013000 after the bank
    // code.
    QTest::newRow("Commerzbank") << "37040044"
                                 << "532013000"
                                 << "DE89370400440532013000"
                                 << "Commerzbank"
                                 << "COBADEFFXXX";
    // A bank code missing from the directory still gets an IBAN (1234 padded to 0000001234), while
    // name and BIC are reported as not found.
    QTest::newRow("unknown bank") << "12345678"
                                  << "1234"
                                  << "DE94123456780000001234"
                                  << "Nicht ermittelbar"
                                  << "Nicht ermittelbar";
}

void TestFrmIBANRechner::computeIban()
{
    QFETCH(QString, bankCode);
    QFETCH(QString, account);
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmIBANRechner>();
    QCOMPARE(window->windowTitle(), QStringLiteral("IBAN Rechner"));
    // The country starts as DE.
    QCOMPARE(window->field(9)->value(), QStringLiteral("DE"));
    window->field(0)->setText(bankCode);
    window->field(1)->setText(account);
    // Checking the label first means a reordered menu fails here rather than triggering the wrong
    // action.
    QCOMPARE(window->choiceMenu()->actions().at(1)->text(), QStringLiteral("IBAN berechnen"));
    window->choiceMenu()->actions().at(1)->trigger();
    QTEST(window->field(3)->text(), "iban");
    QTEST(window->field(2)->text(), "bankName");
    QTEST(window->field(4)->text(), "bic");
    // A successful computation shows no dialog.
    QVERIFY(dialogs.entries().isEmpty());
    if (QTest::currentDataTag() == QLatin1String("Commerzbank"))
        saveScreenshot(window, QStringLiteral("frmIBANRechner"));
    delete window;
}

// The country is named in the window's language; the code stays what is kept.
void TestFrmIBANRechner::splitIban_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("austria");
    QTest::addColumn<QString>("germany");
    QTest::newRow("German") << "DE"
                            << "Österreich"
                            << "Deutschland";
    QTest::newRow("English") << "GB"
                             << "Austria"
                             << "Germany";
}

void TestFrmIBANRechner::splitIban()
{
    QFETCH(QString, language);
    TestHome home;
    QVERIFY(home.open());
    // Set before the window opens, with a fresh data folder, so the window comes up in that
    // language.
    AppState::instance().LanguageCode = language;
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmIBANRechner>();
    // AT is chosen first, so the split has to take DE from the IBAN's first two letters.
    QVERIFY(window->field(9)->setValue(QStringLiteral("AT")));
    QTEST(window->field(9)->text(), "austria");
    window->field(3)->setText(QStringLiteral("DE89370400440532013000"));
    window->choiceMenu()->actions().at(0)->trigger();
    QCOMPARE(window->field(9)->value(), QStringLiteral("DE"));
    QTEST(window->field(9)->text(), "germany");
    QCOMPARE(window->field(0)->text(), QStringLiteral("37040044"));
    // Split out of the IBAN, the account keeps its ten-digit form with the leading zero.
    QCOMPARE(window->field(1)->text(), QStringLiteral("0532013000"));
    QCOMPARE(window->field(2)->text(), QStringLiteral("Commerzbank"));
    QCOMPARE(window->field(4)->text(), QStringLiteral("COBADEFFXXX"));
    QVERIFY(dialogs.entries().isEmpty());
    delete window;
}

void TestFrmIBANRechner::invalidComputationMarksAccountRed()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmIBANRechner>();
    const QColor normal = window->field(1)->textColor();
    window->field(0)->setText(QStringLiteral("37040044"));
    // The hyphen makes the account unusable for the computation.
    window->field(1)->setText(QStringLiteral("53-2013"));
    window->choiceMenu()->actions().at(1)->trigger();
    // Pure red marks the account, and the computation stops before the bank lookup.
    QCOMPARE(window->field(1)->textColor(), QColor(255, 0, 0));
    QVERIFY(window->field(2)->text().isEmpty()); // stopped before the bank lookup
    saveScreenshot(window, QStringLiteral("frmIBANRechner_invalid"));

    window->field(1)->setText(QStringLiteral("532013000"));
    window->choiceMenu()->actions().at(1)->trigger();
    QCOMPARE(window->field(3)->text(), QStringLiteral("DE89370400440532013000"));
    // The next valid computation restores the colour read before the first one.
    QCOMPARE(window->field(1)->textColor(), normal);
    delete window;
}

void TestFrmIBANRechner::requiredFields()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmIBANRechner>();
    // Splitting with an empty IBAN field reports exactly one missing field.
    window->choiceMenu()->actions().at(0)->trigger();
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().startsWith(QStringLiteral("Sie haben 1 Feld(er)")));
    window->field(0)->setText(QStringLiteral("37040044"));
    // Computing with a bank code but no account reports again and writes no IBAN.
    window->choiceMenu()->actions().at(1)->trigger();
    QCOMPARE(dialogs.count(Kind::Message), 2);
    QVERIFY(window->field(3)->text().isEmpty());
    delete window;
}

void TestFrmIBANRechner::databaseNotOpenDisablesFields()
{
    TestHome home;
    // open() fails without banks, yet the window still opens.
    QVERIFY(!home.open(TestHome::Banks::None));
    auto *window = openChild<FrmIBANRechner>();
    QVERIFY(!window->choiceButton()->isEnabled());
    // The first five fields and the menu button are disabled, while the country stays selectable.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!window->field(i)->isEnabled());
    QVERIFY(window->field(9)->isEnabled());
    saveScreenshot(window, QStringLiteral("frmIBANRechner_closed_database"));
    delete window;
}

// Generates main, which creates the application and runs the private slots in order.
QTEST_MAIN(TestFrmIBANRechner)
#include "tst_frmibanrechner.moc"
