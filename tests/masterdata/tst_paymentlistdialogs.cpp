/*
 * Drives the remittance-text dialog FrmVerwendungszweck and the signature-date dialog
 * FrmAusstellungsdatum through VerwendungszweckUebertragen and AusstellungsdatumUebertragen on a
 * two-row payment list. Each test queues a body with whileShown before calling the blocking list
 * operation. The zero-delay timer then fires inside the dialog's modal loop, edits its widgets,
 * and rejects the dialog if it is still open. init gives every test a fresh TestHome with both
 * mandates in Adressbuch and a fixed clock, and cleanup drops it. A ScriptedDialogService per test
 * collects the messages raised, so a test can check for none or for exactly one.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "masterdata/ui/frmausstellungsdatum.h"
#include "masterdata/ui/frmverwendungszweck.h"
#include "ui/dialogs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Kind = ScriptedDialogService::Kind;

// The remittance-text and signature-date dialogs, driven through their list operations on a
// payment list, with the address book of a fresh data folder.
class TestPaymentListDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Builds two rows that differ in mandate, name, IBAN and amount. Both start with remittance
    // text "alt" and an old dotted signature date, so a test can tell whether an operation
    // overwrote them. The second amount has a thousands separator and a currency sign; the
    // expected remittance texts show it appended exactly as written.
    static PaymentList payments()
    {
        PaymentList list;
        const QStringList betraege {"12,00", "1.234,50 €"};
        for (int i = 0; i < 2; ++i) {
            PaymentRow row;
            row.Mandat = QStringLiteral("M-%1").arg(i + 1);
            row.Name = i == 0 ? QStringLiteral("Änne Köhler") : QStringLiteral("Jörg Weiß");
            row.IBAN = i == 0 ? QStringLiteral("DE43500105170012345678") : QStringLiteral("DE67100700000009876543");
            row.Betrag = betraege.at(i);
            row.Verwendungszweck = QStringLiteral("alt");
            row.Ausstellungsdatum = QStringLiteral("01.01.2020");
            list << row;
        }
        return list;
    }

    // Runs the body on the modal dialog of type T as soon as it is shown.
    template<class T> void whileShown(const std::function<void(T *)> &body)
    {
        // The zero delay lets the callback run once the caller's blocking list operation has
        // entered the modal event loop, so whileShown must be called before that operation. A
        // failing QVERIFY here returns only from the lambda, not from the test function.
        QTimer::singleShot(0, this, [body] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            body(dialog);
            // Rejecting a dialog the body left open ends the modal loop, so the list operation
            // returns instead of blocking the test. A dialog the body already closed is not
            // touched again.
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    // Reads the stored date of one mandate straight from the database rather than from the list,
    // so a test can see whether the address book itself was written.
    QString bookDate(const QString &mandat)
    {
        return m_home->db()
            .scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch WHERE Mandat = :m"),
                    {{QStringLiteral("m"), mandat}})
            .toString();
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        // A new data folder per test keeps address-book writes from one data row out of the next.
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // The fixed clock makes the year in the example label and the calendar's preselected day
        // predictable.
        Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
        const PaymentList list = payments();
        // Each list row gets an address-book entry with an older ISO date and the account "*", so
        // signatureDate can detect whether the book was updated.
        for (const PaymentRow &row : list)
            m_home->db().execute(
                QStringLiteral("INSERT INTO Adressbuch (Mandat, AusstellungsDatum, Empfaenger, IBAN, "
                               "Fibukonto) VALUES (:m, '2020-01-01', :n, :i, '*')"),
                {{QStringLiteral("m"), row.Mandat}, {QStringLiteral("n"), row.Name}, {QStringLiteral("i"), row.IBAN}});
    }

    void cleanup() { m_home.reset(); }

    void remittanceText_data()
    {
        QTest::addColumn<bool>("appendAmount");
        QTest::addColumn<QStringList>("expected");
        // Both rows expect the same text. With appendAmount set, each row gets its own Betrag
        // after a space, exactly as written in the list.
        QTest::newRow("text only") << false << QStringList {"Mitgliedsbeitrag", "Mitgliedsbeitrag"};
        QTest::newRow("text and amount") << true
                                         << QStringList {"Mitgliedsbeitrag 12,00", "Mitgliedsbeitrag 1.234,50 €"};
    }

    void remittanceText()
    {
        QFETCH(bool, appendAmount);
        QFETCH(QStringList, expected);
        ScriptedDialogService dialogs;
        PaymentList list = payments();
        QString exampleBefore;
        QString exampleAfter;
        // The example label is read before and after editing to show that it follows the amount
        // checkbox, not the typed text.
        whileShown<FrmVerwendungszweck>([&](FrmVerwendungszweck *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Verwendungszweck ändern"));
            exampleBefore = dialog->lblBeispiel()->text();
            dialog->txtVerwendungszweck()->setPlainText(QStringLiteral("Mitgliedsbeitrag"));
            dialog->chkBetrag()->setChecked(appendAmount);
            exampleAfter = dialog->lblBeispiel()->text();
            saveScreenshot(dialog, QStringLiteral("frmVerwendungszweck"));
            dialog->cmdUebernehmen()->click();
        });
        // Blocks in the dialog until the queued body clicks Übernehmen. True means the text was
        // applied to every row.
        QVERIFY(VerwendungszweckUebertragen(list));
        QCOMPARE(exampleBefore, QStringLiteral("Bsp: Ihr Mitgliedsbeitrag 2026"));
        QCOMPARE(exampleAfter,
                 appendAmount ? QStringLiteral("Bsp: Ihr Beitrag von 12,00")
                              : QStringLiteral("Bsp: Ihr Mitgliedsbeitrag 2026"));
        QCOMPARE(list.at(0).Verwendungszweck, expected.at(0));
        QCOMPARE(list.at(1).Verwendungszweck, expected.at(1));
        // The static accessors keep the last accepted text and checkbox state after the dialog is
        // gone. remittanceTextRefusedOrCancelled relies on this to prefill the next opening.
        QCOMPARE(FrmVerwendungszweck::Verwendungszweck(), QStringLiteral("Mitgliedsbeitrag"));
        QCOMPARE(FrmVerwendungszweck::BetragAnfuegen(), appendAmount);
        // Accepting valid input raises no message.
        QVERIFY(dialogs.entries().isEmpty());
    }

    void remittanceTextRefusedOrCancelled()
    {
        ScriptedDialogService dialogs;
        PaymentList list = payments();
        // An earlier text is offered again; emptied, the check refuses it and the dialog stays.
        whileShown<FrmVerwendungszweck>([&](FrmVerwendungszweck *dialog) {
            dialog->txtVerwendungszweck()->setPlainText(QStringLiteral("Spende"));
            dialog->cmdUebernehmen()->click();
        });
        QVERIFY(VerwendungszweckUebertragen(list));

        bool offered = false;
        bool stayed = false;
        whileShown<FrmVerwendungszweck>([&](FrmVerwendungszweck *dialog) {
            offered = dialog->txtVerwendungszweck()->toPlainText() == QLatin1String("Spende");
            dialog->txtVerwendungszweck()->clear();
            dialog->cmdUebernehmen()->click();
            // Read right after the click: a still-visible dialog means Übernehmen refused the
            // empty text. whileShown then rejects the dialog.
            stayed = dialog->isVisible();
        });
        list = payments();
        // The rejection by whileShown makes the operation return false, and the freshly built rows
        // keep their text.
        QVERIFY(!VerwendungszweckUebertragen(list));
        QVERIFY(offered);
        QVERIFY(stayed);
        QCOMPARE(dialogs.count(Kind::Message), 1); // the required-field message
        // Closed without "Übernehmen": the earlier text is not applied again.
        QCOMPARE(list.at(0).Verwendungszweck, QStringLiteral("alt"));
        // Clearing the field without accepting does not reset the remembered text.
        QCOMPARE(FrmVerwendungszweck::Verwendungszweck(), QStringLiteral("Spende"));
    }

    // The field caps input at MaxLength, so the 200 characters set programmatically come back
    // shorter. With an empty list the dialog is still shown, but the operation reports false and
    // adds no rows.
    void remittanceTextLimits()
    {
        ScriptedDialogService dialogs;
        PaymentList empty;
        int length = 0;
        bool shown = false;
        whileShown<FrmVerwendungszweck>([&](FrmVerwendungszweck *dialog) {
            shown = true;
            dialog->txtVerwendungszweck()->setPlainText(QString(200, QLatin1Char('x')));
            length = int(dialog->txtVerwendungszweck()->toPlainText().size());
            dialog->cmdUebernehmen()->click();
        });
        QVERIFY(!VerwendungszweckUebertragen(empty));
        QVERIFY(shown);
        QCOMPARE(length, FrmVerwendungszweck::MaxLength);
        QVERIFY(empty.isEmpty());
    }

    void remittanceTextEnglish()
    {
        // The GB language code is set before any dialog is built, so both the queued dialog and
        // the one constructed below use the English texts.
        AppState::instance().LanguageCode = QStringLiteral("GB");
        ScriptedDialogService dialogs;
        PaymentList list = payments();
        whileShown<FrmVerwendungszweck>([&](FrmVerwendungszweck *dialog) {
            dialog->txtVerwendungszweck()->setPlainText(QStringLiteral("Subscription"));
            dialog->chkBetrag()->setChecked(false);
            dialog->cmdUebernehmen()->click();
        });
        QVERIFY(VerwendungszweckUebertragen(list));
        // A dialog constructed directly, without the list operation, shows the label and checkbox
        // texts for the current language.
        FrmVerwendungszweck dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Change remittance text"));
        QCOMPARE(dialog.lblBeispiel()->text(), QStringLiteral("Exa. Your membership subscription 2026"));
        dialog.chkBetrag()->setChecked(true);
        QCOMPARE(dialog.lblBeispiel()->text(), QStringLiteral("Exa: Your membership from 12,00"));
        QCOMPARE(dialog.chkBetrag()->text(), QStringLiteral("Append amount"));
        dialog.chkBetrag()->setChecked(false);
        QCOMPARE(dialog.lblBeispiel()->text(), QStringLiteral("Bsp: Your membership subscription 2026"));
    }

    void signatureDate_data()
    {
        QTest::addColumn<bool>("saveAllowed");
        QTest::addColumn<bool>("tick");
        // bookChanged is true only when saving is allowed and the box is ticked. The list rows
        // take the chosen day in every case.
        QTest::addColumn<bool>("bookChanged");
        QTest::newRow("saving allowed and ticked") << true << true << true;
        QTest::newRow("saving allowed, not ticked") << true << false << false;
        QTest::newRow("saving not allowed") << false << true << false;
    }

    void signatureDate()
    {
        QFETCH(bool, saveAllowed);
        QFETCH(bool, tick);
        QFETCH(bool, bookChanged);
        ScriptedDialogService dialogs;
        PaymentList list = payments();
        // Starts as the opposite of saveAllowed, so the comparison below fails if the body never
        // ran.
        bool boxEnabled = !saveAllowed;
        QDate calendarDay;
        whileShown<FrmAusstellungsdatum>([&](FrmAusstellungsdatum *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Datum übertragen"));
            boxEnabled = dialog->chkAdressbuch()->isEnabled();
            // The calendar opens on the fixed clock's day, not on the rows' old date.
            calendarDay = dialog->calendar()->selectedDate();
            if (tick)
                dialog->chkAdressbuch()->setChecked(true);
            if (saveAllowed && tick)
                saveScreenshot(dialog, QStringLiteral("frmAusstellungsdatum"));
            // Activation closes the dialog with the activated day, which differs from the
            // preselected one. The expected results therefore prove that the activated day is the
            // one applied.
            emit dialog->calendar()->activated(QDate(2026, 12, 1)); // the double click
        });
        // When saveAllowed is false the checkbox is disabled. Even though the body still ticks it,
        // the address book keeps its old date.
        QVERIFY(AusstellungsdatumUebertragen(list, saveAllowed));
        QCOMPARE(boxEnabled, saveAllowed);
        QCOMPARE(calendarDay, QDate(2026, 12, 11));
        QCOMPARE(FrmAusstellungsdatum::Ausstellungsdatum(), QStringLiteral("01.12.2026"));
        for (const PaymentRow &row : std::as_const(list))
            QCOMPARE(row.Ausstellungsdatum, QStringLiteral("01.12.2026"));
        // the list shows the day, the address book stores it as ISO text
        const QString expected = bookChanged ? QStringLiteral("2026-12-01") : QStringLiteral("2020-01-01");
        QCOMPARE(bookDate(QStringLiteral("M-1")), expected);
        QCOMPARE(bookDate(QStringLiteral("M-2")), expected);
        // A successful transfer raises no message.
        QVERIFY(dialogs.entries().isEmpty());
    }

    void signatureDateLeftWithoutChoice()
    {
        ScriptedDialogService dialogs;
        PaymentList list = payments();
        // An earlier choice does not survive the next opening.
        whileShown<FrmAusstellungsdatum>(
            [](FrmAusstellungsdatum *dialog) { emit dialog->calendar()->activated(QDate(2026, 11, 2)); });
        // This first opening leaves a remembered date behind, which the second opening must not
        // reuse.
        QVERIFY(AusstellungsdatumUebertragen(list, true));
        list = payments();
        // Rejecting without activating returns false, clears the static date and leaves the rows
        // with their old date.
        whileShown<FrmAusstellungsdatum>([](FrmAusstellungsdatum *dialog) { dialog->reject(); });
        QVERIFY(!AusstellungsdatumUebertragen(list, true));
        QVERIFY(FrmAusstellungsdatum::Ausstellungsdatum().isEmpty());
        QCOMPARE(list.at(0).Ausstellungsdatum, QStringLiteral("01.01.2020"));

        PaymentList empty;
        whileShown<FrmAusstellungsdatum>(
            [](FrmAusstellungsdatum *dialog) { emit dialog->calendar()->activated(QDate(2026, 11, 2)); });
        // With an empty list the operation reports false, even though a day was chosen.
        QVERIFY(!AusstellungsdatumUebertragen(empty, true));
    }
};

// The full application main is used because these tests show widgets.
QTEST_MAIN(TestPaymentListDialogs)
#include "tst_paymentlistdialogs.moc"
