/*
 * Qt Test cases that drive the FrmSEPAEinzelsatz dialog on a real archive. Each case gets a fresh
 * TestHome and a fixed clock from init, which writes and archives a three-row direct-debit file
 * with SepaDateiSchreiben and keeps its index. open() loads the dialog at that index and shows it.
 * A ScriptedDialogService records messages and answers questions, so tests can compare their
 * texts. The cases check which fields the edit box enables, what a save or delete changes in
 * SEPADetaildaten and in the SEPAKoepfe header, how the bank fields build the IBAN, the Enter
 * search and navigation. cleanup drops the home and unfixes the clock, so no case sees another's
 * data.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "sepa/sepacodes.h"
#include "sepa/sepawriter.h"
#include "sepa/ui/frmsepaeinzelsatz.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimeZone>

#include <memory>

using Kind = ScriptedDialogService::Kind;

// The editor of an archived file's transactions, driven like a user on a real archive: what it
// shows, what a save changes (and what it keeps), the bank fields, the search and deleting.
class TestFrmSEPAEinzelsatz : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // SEPAIndex of the file written in init; open() loads the dialog at it and the header queries
    // filter on it.
    qint32 m_index = 0;

    // Builds one payment row with a fixed issue date, purpose and country DE; the amount uses a
    // decimal comma, as a user would type it.
    static PaymentRow row(const QString &mandat, const QString &name, const QString &betrag, const QString &iban)
    {
        PaymentRow r;
        r.Mandat = mandat;
        r.Ausstellungsdatum = QStringLiteral("15.01.2024");
        r.Name = name;
        r.Verwendungszweck = QStringLiteral("Mitgliedsbeitrag 2027");
        r.Betrag = betrag;
        r.Land = QStringLiteral("DE");
        r.IBAN = iban;
        return r;
    }

    // The order header shared by init and the rewrite in changingTheAmountKeepsEverythingElse.
    // Ordner points into the "out" folder that init creates first. PainVersion is read through the
    // pointer that sepaArtVonCode returns for "DD" without a null check, so that code must be
    // known.
    SepaAuftrag auftrag() const
    {
        SepaAuftrag a;
        a.Ordner = m_home->path(QStringLiteral("out"));
        a.Art = QStringLiteral("DD");
        a.Kontoinhaber = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
        a.IBAN = QStringLiteral("DE89370400440532013000");
        a.BICFI = QStringLiteral("COBADEFFXXX");
        a.ReferenzID = QStringLiteral("NOTPROVIDED");
        a.Ausfuehrungsdatum = QStringLiteral("2026-03-02");
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        a.LastCode = QStringLiteral("CORE");
        a.LastType = QStringLiteral("RCUR");
        a.PainVersion = sepaArtVonCode(a.Art)->painVersion;
        return a;
    }

    // Reads the first row with this mandate into a map of column name to value. It returns an
    // empty map when no row matches, which is how deletingAsksFirst proves the delete. Comparing
    // whole maps catches a change in any column.
    QVariantMap storedRow(const QString &mandat) const
    {
        QSqlQuery q = m_home->db().exec(QStringLiteral("SELECT * FROM SEPADetaildaten WHERE Mandat = :m"),
                                        {{QStringLiteral("m"), mandat}});
        QVariantMap values;
        if (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                values.insert(q.record().fieldName(i), q.value(i));
        }
        return values;
    }

    // The unique_ptr destroys the dialog when the test function returns, before cleanup drops the
    // database.
    std::unique_ptr<FrmSEPAEinzelsatz> open()
    {
        auto dialog = std::make_unique<FrmSEPAEinzelsatz>();
        dialog->laden(m_index);
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // A fixed time makes every stamp the writer stores the same on each run; the offset of
        // 3600 seconds is UTC+1.
        Clock::setFixed(QDateTime(QDate(2026, 2, 20), QTime(10, 15, 0), QTimeZone(3600)));
        // The writer puts the file into Ordner, so the folder must exist first.
        QVERIFY(QDir().mkpath(m_home->path(QStringLiteral("out"))));
        SepaAuftrag a = auftrag();
        // Archiving stores the header and rows in the tables the dialog reads; without it, m_index
        // would point at nothing.
        a.Archivieren = true;
        a.Zeilen = {row(QStringLiteral("M-1"), QStringLiteral("Änne Köhler"), QStringLiteral("10,00"),
                        QStringLiteral("DE43500105170012345678")),
                    row(QStringLiteral("M-2"), QStringLiteral("Jörg Weiß"), QStringLiteral("20,00"),
                        QStringLiteral("DE67100700000009876543")),
                    row(QStringLiteral("M-3"), QStringLiteral("Jörg Weißmann"), QStringLiteral("30,00"),
                        QStringLiteral("DE23370400441000000000"))};
        // The control sum 10 + 20 + 30 = 60 and the count of 3 match the three rows.
        a.Kontrollsumme = QStringLiteral("60,00 €");
        a.AnzahlDatensaetze = QStringLiteral("3");
        const SepaResult r = SepaDateiSchreiben(a);
        QVERIFY2(r.written(), qPrintable(r.message));
        m_index = r.sepaIndex;
    }

    void cleanup()
    {
        m_home.reset();
        Clock::setFixed(QDateTime());
    }

    void opensInViewModeAndEditsOnRequest()
    {
        ScriptedDialogService dialogs;
        auto dialog = open();
        // The index field shows the file's index, and the first row, M-1, is shown first with its
        // amount formatted with a euro sign.
        QCOMPARE(dialog->txt(0)->text(), QString::number(m_index));
        QCOMPARE(dialog->txt(1)->text(), QStringLiteral("M-1"));
        QCOMPARE(dialog->txt(2)->text(), QStringLiteral("Änne Köhler"));
        QCOMPARE(dialog->txt(9)->text(), QStringLiteral("10,00 €"));
        // On the first row, buttons 0 and 1 (first, previous) are off and buttons 2 and 3 (next,
        // last) are on.
        QVERIFY(!dialog->cmdNav(0)->isEnabled() && !dialog->cmdNav(1)->isEnabled());
        QVERIFY(dialog->cmdNav(2)->isEnabled() && dialog->cmdNav(3)->isEnabled());
        // In view mode every editable field is off, as are the save and delete menu entries.
        for (int i : {1, 2, 3, 4, 7, 9})
            QVERIFY(!dialog->txt(i)->isEnabled());
        QVERIFY(!dialog->mnuBearbeiten()->isEnabled() && !dialog->mnuLoeschen()->isEnabled());
        saveScreenshot(dialog.get(), QStringLiteral("frmsepaeinzelsatz"));

        dialog->chkBearbeiten()->setChecked(true);
        for (int i : {1, 2, 3, 4, 7, 9})
            QVERIFY(dialog->txt(i)->isEnabled());
        QVERIFY(dialog->txtBegleittext()->isEnabled());
        // Fields 0, 5 and 6 stay read-only even in edit mode; field 5 shows the bank name, as
        // leavingTheBankFields checks.
        for (int i : {0, 5, 6})
            QVERIFY(!dialog->txt(i)->isEnabled());
        QVERIFY(dialog->mnuBearbeiten()->isEnabled() && dialog->mnuLoeschen()->isEnabled());

        // Moving to another row leaves edit mode and turns the fields and the save entry off
        // again.
        QTest::mouseClick(dialog->cmdNav(2), Qt::LeftButton);
        QCOMPARE(dialog->txt(1)->text(), QStringLiteral("M-2"));
        QVERIFY(!dialog->chkBearbeiten()->isChecked());
        QVERIFY(!dialog->txt(9)->isEnabled());
        QVERIFY(!dialog->mnuBearbeiten()->isEnabled());
    }

    // Stored values longer than the typing limits, and the creation stamps, survive a save
    // that changes only the amount; a file written again carries the new amount.
    void changingTheAmountKeepsEverythingElse()
    {
        const QString name = QStringLiteral("Ännchen von Tharau-Müller-Lüdenscheidt X"); // 40 characters
        const QString iban = QStringLiteral("PL61109010140000071219812874");
        // "Beitrag " repeated 20 times is 160 characters; trimmed() drops the final space, which
        // leaves 159.
        const QString text = QString(QStringLiteral("Beitrag ")).repeated(20).trimmed(); // 159 characters
        // The long values and the creation stamps (DatumAnlage, Anwender, Computer) are written
        // straight into the table, past any typing limit of the dialog.
        m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET Empfaenger = :n, IBAN = :i, Konto = :k, "
                                            "BLZ = :b, Verwendungszweck = :t, DatumAnlage = '2025-12-31', "
                                            "Anwender = 'Erika', Computer = 'PC-ALT' WHERE Mandat = 'M-1'"),
                             {{QStringLiteral("n"), name},
                              {QStringLiteral("i"), iban},
                              {QStringLiteral("k"), QStringLiteral("0000071219812874")},
                              {QStringLiteral("b"), QStringLiteral("10901014")},
                              {QStringLiteral("t"), text}});
        QVariantMap before = storedRow(QStringLiteral("M-1"));

        ScriptedDialogService dialogs;
        auto dialog = open();
        QCOMPARE(dialog->txt(2)->text(), name);
        QCOMPARE(dialog->txt(7)->text(), iban);
        QCOMPARE(dialog->txtBegleittext()->toPlainText(), text);
        dialog->chkBearbeiten()->setChecked(true);
        // Typed with the euro sign, the amount is still accepted.
        typeAndLeave(dialog->txt(9), QStringLiteral("12,50 €"));
        QVERIFY(dialog->speichern());
        // A successful save shows MessageText(81) exactly once.
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(81)});

        QVariantMap after = storedRow(QStringLiteral("M-1"));
        QCOMPARE(after.value(QStringLiteral("Betrag")).toDouble(), 12.5);
        // With Betrag removed from both snapshots, every other column must be unchanged, including
        // the over-long texts and the stamps.
        before.remove(QStringLiteral("Betrag"));
        after.remove(QStringLiteral("Betrag"));
        QCOMPARE(after, before);
        // The header follows its rows.
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Kontrollsumme FROM SEPAKoepfe")).toDouble(), 62.5);
        QCOMPARE(dialog->txt(9)->text(), QStringLiteral("12,50 €"));

        // Written again, the file sums the rows it reads.
        m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET IBAN = 'DE43500105170012345678', "
                                            "Verwendungszweck = 'Beitrag' WHERE Mandat = 'M-1'"));
        const QString out = m_home->path(QStringLiteral("neu"));
        QVERIFY(QDir().mkpath(out));
        SepaAuftrag again = auftrag();
        again.Ordner = out;
        // Rewrites the archived file of m_index into the separate "neu" folder, building it from
        // the stored rows.
        const SepaResult r = SepaDateiNeuSchreiben(again, m_index);
        QVERIFY2(r.written(), qPrintable(r.message));
        // The written XML must pass the schema check with no errors.
        const QStringList errors = sepaSchemaErrors(r.path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QFile file(r.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        // In the XML, amounts use a decimal point and two places: 12,50 becomes 12.50, and CtrlSum
        // is the row total 62.50.
        QVERIFY(xml.contains("<InstdAmt Ccy=\"EUR\">12.50</InstdAmt>"));
        QVERIFY(xml.contains("<CtrlSum>62.50</CtrlSum>"));
    }

    void anUnreadableAmountIsSaid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("no number") << QStringLiteral("zwölf");
        QTest::newRow("a third decimal") << QStringLiteral("12,345");
    }

    void anUnreadableAmountIsSaid()
    {
        QFETCH(QString, typed);
        ScriptedDialogService dialogs;
        auto dialog = open();
        dialog->chkBearbeiten()->setChecked(true);
        typeAndLeave(dialog->txt(9), typed);
        // Both rows of data fail the same way: speichern returns false, MessageText(82) is shown,
        // and the stored amount stays 10.
        QVERIFY(!dialog->speichern());
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(82)});
        QCOMPARE(storedRow(QStringLiteral("M-1")).value(QStringLiteral("Betrag")).toDouble(), 10.0);
    }

    // ibanBefore is put into the IBAN field, blz and konto are typed. refused says whether the
    // letters message is expected, iban is the expected IBAN afterwards, and bankKnown says
    // whether a bank name is found and the save entry enabled.
    void leavingTheBankFields_data()
    {
        QTest::addColumn<QString>("ibanBefore");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("bankKnown");

        QTest::newRow("letters refused") << "DE43500105170012345678"
                                         << "12A"
                                         << "12345678" << true << "DE43500105170012345678" << false;
        QTest::newRow("empty allowed") << "DE43500105170012345678"
                                       << ""
                                       << "" << false << "DE43500105170012345678" << false;
        // Known bank: DE, check digits 89, bank code 37040044 and account 532013000 padded to ten
        // digits, 0532013000.
        QTest::newRow("known bank") << "DE43500105170012345678"
                                    << "37040044"
                                    << "532013000" << false << "DE89370400440532013000" << true;
        // An unknown bank still gets an IBAN: DE73, then 99999999, then 1234 padded to 0000001234.
        QTest::newRow("unknown bank") << "DE43500105170012345678"
                                      << "99999999"
                                      << "1234" << false << "DE73999999990000001234" << false;
        // An IBAN that does not start with DE is left as it stands, whatever the bank fields hold.
        QTest::newRow("unknown country keeps the IBAN") << "XX12ABCDEFGH"
                                                        << "37040044"
                                                        << "532013000" << false << "XX12ABCDEFGH" << false;
    }

    void leavingTheBankFields()
    {
        QFETCH(QString, ibanBefore);
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        QFETCH(bool, refused);
        QFETCH(QString, iban);
        QFETCH(bool, bankKnown);

        // The stored row has its national bank code and account, as a converted DTAUS row has.
        m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET BLZ = '50010517', Konto = '0012345678' "
                                            "WHERE Mandat = 'M-1'"));
        ScriptedDialogService dialogs;
        auto dialog = open();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        dialog->chkBearbeiten()->setChecked(true);
        // setText does not leave the field, so no check runs on the new IBAN.
        dialog->txt(7)->setText(ibanBefore);
        // The user has moved on to the amount; only refused letters call the focus back.
        dialog->txt(9)->lineEdit()->setFocus();
        // The account is typed before the bank code, so the expected IBAN contains both new
        // values.
        typeAndLeave(dialog->txt(4), konto);
        typeAndLeave(dialog->txt(3), blz);
        // Lets queued events run, so messages and focus changes have happened before the checks.
        QCoreApplication::processEvents();
        if (refused) {
            QCOMPARE(dialogs.texts(Kind::Message),
                     QStringList {QStringLiteral("Nur numerische Daten sind zugelassen!")});
            // Refused letters empty the bank code field and give the focus back to it.
            QCOMPARE(dialog->txt(3)->text(), QString());
            QCOMPARE(QApplication::focusWidget(), dialog->txt(3)->lineEdit());
        } else {
            QCOMPARE(dialogs.count(Kind::Message), 0);
            QCOMPARE(QApplication::focusWidget(), dialog->txt(9)->lineEdit());
        }
        QCOMPARE(dialog->txt(7)->text(), iban);
        // The bank name and the save entry are only checked for an accepted, non-empty bank code
        // on a German IBAN.
        if (!blz.isEmpty() && !refused && ibanBefore.startsWith(QLatin1String("DE"))) {
            QCOMPARE(dialog->txt(5)->text() != QLatin1String("Nicht ermittelbar"), bankKnown);
            QCOMPARE(dialog->mnuBearbeiten()->isEnabled(), bankKnown);
        }
        if (!bankKnown) {
            // Nothing is stored with an unknown bank or an emptied bank code: empty fields may
            // be left, and the save asks for them.
            dialog->mnuBearbeiten()->setEnabled(true);
            dialogs.clear();
            QVERIFY(!dialog->speichern());
            QCOMPARE(storedRow(QStringLiteral("M-1")).value(QStringLiteral("IBAN")).toString(),
                     QStringLiteral("DE43500105170012345678"));
        }
    }

    // Typed letters in the bank code, then Tab: the real message box takes the focus from the
    // account field, whose check must not run meanwhile and build an IBAN from the letters.
    void lettersInTheBankCodeAreCheckedOnce()
    {
        m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET BLZ = '37040044', Konto = '532013000' "
                                            "WHERE Mandat = 'M-1'"));
        // There is no ScriptedDialogService here, so a real QMessageBox appears; every 10 ms the
        // timer accepts whatever modal box is active and records its text with the IBAN field as
        // it is at that moment.
        auto dialog = open();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        const QString iban = dialog->txt(7)->text();
        dialog->chkBearbeiten()->click();
        QVERIFY(dialog->chkBearbeiten()->isChecked());

        QStringList shown;
        QTimer closer;
        closer.setInterval(10);
        connect(&closer, &QTimer::timeout, [&shown, &dialog] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown << box->text() + QLatin1Char('|') + dialog->txt(7)->text();
            box->accept();
        });
        closer.start();
        dialog->txt(3)->lineEdit()->setFocus();
        dialog->txt(3)->lineEdit()->selectAll();
        QTest::keyClicks(dialog->txt(3)->lineEdit(), QStringLiteral("12A"));
        QTest::keyClick(dialog->txt(3)->lineEdit(), Qt::Key_Tab);
        // QTRY_COMPARE waits for the first box. The 50 ms wait gives a second box time to appear,
        // and the comparison below then proves there was none.
        QTRY_COMPARE(shown.size(), 1);
        QTest::qWait(50);
        closer.stop();
        // Exactly one message was shown, and the IBAN field was unchanged while it was up.
        QCOMPARE(shown, QStringList {QStringLiteral("Nur numerische Daten sind zugelassen!|") + iban});
        QCOMPARE(dialog->txt(7)->text(), iban);
        QCOMPARE(dialog->txt(3)->text(), QString());
        // After the box closes, the focus returns to the bank code field.
        QTRY_COMPARE(dialog->focusWidget(), dialog->txt(3)->lineEdit());
    }

    // A, B, C: the deleted row's place stays the position, so ">" shows the row after it.
    void navigatingAfterADelete_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("shown");

        // Rows are M-1, M-2, M-3. Buttons: 0 first, 1 previous, 2 next, 3 last. After deleting the
        // last row there is no row after it, and next shows M-2.
        QTest::newRow("first, then next") << "M-1" << 2 << "M-2";
        QTest::newRow("middle, then next") << "M-2" << 2 << "M-3";
        QTest::newRow("middle, then previous") << "M-2" << 1 << "M-1";
        QTest::newRow("last, then next") << "M-3" << 2 << "M-2";
        QTest::newRow("first, then first") << "M-1" << 0 << "M-2";
        QTest::newRow("first, then last") << "M-1" << 3 << "M-3";
    }

    void navigatingAfterADelete()
    {
        QFETCH(QString, deleted);
        QFETCH(int, button);
        QFETCH(QString, shown);
        ScriptedDialogService dialogs;
        auto dialog = open();
        // Clicks next until the row to delete is shown; every mandate in the data exists.
        while (dialog->txt(1)->text() != deleted)
            QTest::mouseClick(dialog->cmdNav(2), Qt::LeftButton);
        dialog->chkBearbeiten()->click();
        // The answer is queued before the trigger, so the delete confirmation gets a yes.
        dialogs.answerQuestion(true);
        dialog->mnuLoeschen()->trigger();
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(54)});
        // The button pressed after the delete must still be enabled.
        QVERIFY(dialog->cmdNav(button)->isEnabled());
        QTest::mouseClick(dialog->cmdNav(button), Qt::LeftButton);
        QCOMPARE(dialog->txt(1)->text(), shown);
    }

    // The file's header row keeps its count and sum equal to its rows after every edit.
    void theHeaderFollowsItsRows_data()
    {
        QTest::addColumn<QString>("mandat");
        QTest::addColumn<QString>("betrag"); // empty: the row is deleted
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QString>("summe");

        // Raised: 10 + 20 + 35 = 65.00 with three rows. Lowered: 9.99 + 20 + 30 = 59.99. Deleted:
        // 10 + 30 = 40.00 with two rows.
        QTest::newRow("raised") << "M-3"
                                << "35,00" << 3 << "65.00";
        QTest::newRow("lowered by a cent") << "M-1"
                                           << "9,99" << 3 << "59.99";
        QTest::newRow("deleted") << "M-2"
                                 << "" << 2 << "40.00";
    }

    void theHeaderFollowsItsRows()
    {
        QFETCH(QString, mandat);
        QFETCH(QString, betrag);
        QFETCH(int, anzahl);
        QFETCH(QString, summe);
        ScriptedDialogService dialogs;
        auto dialog = open();
        while (dialog->txt(1)->text() != mandat)
            QTest::mouseClick(dialog->cmdNav(2), Qt::LeftButton);
        dialog->chkBearbeiten()->click();
        if (betrag.isEmpty()) {
            dialogs.answerQuestion(true);
            dialog->mnuLoeschen()->trigger();
        } else {
            typeAndLeave(dialog->txt(9), betrag);
            // Saves through the menu action, as a user would, instead of calling speichern.
            dialog->mnuBearbeiten()->trigger();
        }
        QSqlQuery head = m_home->db().exec(
            QStringLiteral("SELECT AnzahlDatensaetze, Kontrollsumme FROM SEPAKoepfe WHERE SEPAIndex = :i"),
            {{QStringLiteral("i"), m_index}});
        QVERIFY(head.next());
        QCOMPARE(head.value(0).toInt(), anzahl);
        // Sums are compared as two-decimal strings, so values like 59.99 match without
        // floating-point error.
        QCOMPARE(QString::number(head.value(1).toDouble(), 'f', 2), summe);
        // The header sum must also equal the real sum of the remaining rows.
        const double rows = m_home->db()
                                .scalar(QStringLiteral("SELECT SUM(Betrag) FROM SEPADetaildaten WHERE SEPAIndex = :i"),
                                        {{QStringLiteral("i"), m_index}})
                                .toDouble();
        QCOMPARE(QString::number(rows, 'f', 2), summe);
    }

    void enterSearchesTheFile_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mandat");

        // The name search ignores case and matches part of a name: "weiß" finds Jörg Weiß (M-2)
        // before Jörg Weißmann. With no match the current row M-1 stays. "M-" matches every row
        // and stops at M-1, and 37040044 is part of M-3's IBAN.
        QTest::newRow("part of a name") << 2 << "weiß"
                                        << "M-2";
        QTest::newRow("name nobody has") << 2 << "Schulze"
                                         << "M-1";
        QTest::newRow("whole mandate") << 1 << "M-3"
                                       << "M-3";
        QTest::newRow("part of a mandate") << 1 << "M-"
                                           << "M-1";
        QTest::newRow("part of an IBAN") << 7 << "37040044"
                                         << "M-3";
    }

    void enterSearchesTheFile()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, mandat);
        ScriptedDialogService dialogs;
        auto dialog = open();
        dialog->chkBearbeiten()->setChecked(true);
        typeAndEnter(dialog->txt(field), text);
        // The row the dialog's cursor stands on is checked, and edit mode must survive the search.
        QCOMPARE(dialog->cursor().value(QStringLiteral("Mandat")).toString(), mandat);
        QVERIFY(dialog->chkBearbeiten()->isChecked());
    }

    void deletingAsksFirst()
    {
        ScriptedDialogService dialogs;
        auto dialog = open();
        dialog->chkBearbeiten()->setChecked(true);
        // Answering no cancels the delete: loeschen returns false and all three rows remain.
        dialogs.answerQuestion(false);
        QVERIFY(!dialog->loeschen());
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM SEPADetaildaten")).toInt(), 3);

        dialogs.answerQuestion(true);
        QVERIFY(dialog->loeschen());
        // Both attempts asked MessageText(13), but only the confirmed one showed MessageText(54).
        QCOMPARE(dialogs.texts(Kind::Question), (QStringList {MessageText(13), MessageText(13)}));
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(54)});
        QVERIFY(storedRow(QStringLiteral("M-1")).isEmpty());
        // After a delete the mandate and name fields are emptied, while the amount field still
        // shows 10,00 €.
        QCOMPARE(dialog->txt(1)->text(), QString());
        QCOMPARE(dialog->txt(2)->text(), QString());
        QCOMPARE(dialog->txt(9)->text(), QStringLiteral("10,00 €"));
    }
};

// Creates the application and runs the private slots in order; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFrmSEPAEinzelsatz)
#include "tst_frmsepaeinzelsatz.moc"
