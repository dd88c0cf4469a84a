/*
 * Drives the SEPA creation dialog FrmSEPA through its blocking static Aufruf entry and through
 * einrichten on a dialog the test owns, then checks the header it shows, the execution dates it
 * proposes, its archive checkbox, and the files, archive rows, messages and accompanying sheet
 * that creating a file produces. Each test starts from a fresh TestHome database holding one
 * Anweisender row for the client, a temporary output folder saved as setting LW, and a fixed
 * clock. Modal runs go through whileShown, which queues its body before Aufruf blocks.
 * ScriptedDialogService records every message, question and opened web address and returns queued
 * answers in order, so tests check them after Aufruf returns.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "messages/messages.h"
#include "sepa/sepawriter.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/reportpreview.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimeZone>

#include <functional>
#include <memory>

using Kind = ScriptedDialogService::Kind;

// The creation dialog driven like a user: the header it shows, the date proposals, the
// archive check, and the files its create button writes, each validated against both
// reference schema sets.
class TestFrmSEPA : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Recreated for each test; init saves its path as setting LW, which the dialog shows as its
    // folder and writes into.
    std::unique_ptr<QTemporaryDir> m_out;

    // Same name as the Anweisender row inserted in init, which is what lets the archive check
    // recognise this client.
    static QString client() { return QStringLiteral("Sportverein Grün-Weiß Köln e.V."); }
    static QString clientIban() { return QStringLiteral("DE89370400440532013000"); }
    static QString creditorId() { return QStringLiteral("DE98ZZZ09999999999"); }

    // A payment row with a fixed issue date, purpose, bank name and country; the amount is
    // formatted German currency text, not cents.
    static PaymentRow row(const QString &mandat, const QString &name, const QString &betrag, const QString &iban,
                          const QString &bic)
    {
        PaymentRow r;
        r.Mandat = mandat;
        r.Ausstellungsdatum = QStringLiteral("15.01.2024");
        r.Name = name;
        r.Verwendungszweck = QStringLiteral("Mitgliedsbeitrag 2027");
        r.Betrag = betrag;
        r.Bankname = QStringLiteral("Bank");
        r.Land = QStringLiteral("DE");
        r.IBAN = iban;
        r.BICFI = bic;
        return r;
    }

    // Two rows, 1.234,50 € plus 12,00 € = 1.246,50 €, which matches BetragCent 124650 in standard
    // and the sum the header shows. The first row has no BIC.
    static PaymentList payments()
    {
        return {row(QStringLiteral("M-0001"), QStringLiteral("Änne Köhler"), QStringLiteral("1.234,50 €"),
                    QStringLiteral("DE43500105170012345678"), QString()),
                row(QStringLiteral("M-0002"), QStringLiteral("Jörg Weiß"), QStringLiteral("12,00 €"),
                    QStringLiteral("DE67100700000009876543"), QStringLiteral("DEUTDEBBXXX"))};
    }

    // Runs the body while the dialog opened by Aufruf is shown, then closes it.
    void whileShown(const std::function<void(FrmSEPA *)> &body)
    {
        // A zero-delay timer fires only once the modal dialog's own event loop runs, so it must be
        // queued before Aufruf, which blocks. The body is copied into the lambda because
        // whileShown has already returned when the timer fires.
        QTimer::singleShot(0, this, [body] {
            auto *dialog = qobject_cast<FrmSEPA *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            body(dialog);
            // Rejecting ends the modal loop, so Aufruf returns and the test can check what the
            // body recorded.
            dialog->reject();
        });
    }

    // The call of a window that hands over the client and the two payments.
    static SepaAufruf standard(const PaymentList &list = payments())
    {
        SepaAufruf aufruf;
        aufruf.Kontoinhaber = client();
        aufruf.IBAN = clientIban();
        aufruf.BICFI = QStringLiteral("COBADEFFXXX");
        aufruf.Bankname = QStringLiteral("Commerzbank");
        // 124650 cents equals the sum of the two default rows; Anzahl follows the list size, so
        // both stay consistent for the default list only.
        aufruf.BetragCent = 124650;
        aufruf.Anzahl = qint32(list.size());
        aufruf.SEPAID = creditorId();
        aufruf.LastCode = QStringLiteral("CORE");
        aufruf.LastType = QStringLiteral("FRST");
        aufruf.Zeilen = list;
        return aufruf;
    }

    // Starts from standard and overrides holder, kind, web address, archive key and instrument,
    // then runs the dialog modally. art is a code such as DD or TRF; the result of sepaArtVonCode
    // is dereferenced, so only codes it knows may be passed.
    void aufruf(const QString &name, const PaymentList &list, const QString &art = QStringLiteral("DD"),
                const QString &url = {}, qint32 sepaIndex = 0, const QString &lastCode = QStringLiteral("CORE"))
    {
        SepaAufruf aufruf = standard(list);
        aufruf.Kontoinhaber = name;
        aufruf.Art = sepaArtVonCode(art)->art;
        aufruf.URL = url;
        aufruf.SEPAIndex = sepaIndex;
        aufruf.LastCode = lastCode;
        FrmSEPA::Aufruf(aufruf);
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        // Each test gets its own database, so archive rows written by one test are not seen by the
        // next.
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        m_out = std::make_unique<QTemporaryDir>();
        Settings::save(QStringLiteral("LW"), m_out->path());
        // Fixed clock with an offset of 3600 seconds from UTC; the date proposals of the header
        // tests count from this day.
        Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(10, 15), QTimeZone(3600)));
        // The client as a stored Anweisender with name, creditor id, IBAN and postal address; the
        // archive check matches name and IBAN against it, and the street ends up in direct-debit
        // files.
        m_home->db().execute(
            QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI, "
                           "URL, Strasse, HausNr, PLZ, Ort) VALUES (:name, :id, 'DE', '37040044', '532013000', "
                           "'Commerzbank', :iban, 'COBADEFFXXX', 'https://bank.example/upload', 'Aachener Straße', "
                           "'12', '50674', 'Köln')"),
            {{QStringLiteral("name"), client()},
             {QStringLiteral("id"), creditorId()},
             {QStringLiteral("iban"), clientIban()}});
    }

    void cleanup()
    {
        // The output folder is deleted before the home; the language is reset because the English
        // tests change the shared AppState singleton.
        m_out.reset();
        m_home.reset();
        AppState::instance().LanguageCode = QStringLiteral("DE");
    }

    void headerFromAufruf()
    {
        // Records the dialogs raised while it lives; with no queued answers, the test expects none
        // to be raised.
        ScriptedDialogService dialogs;
        const PaymentList list = payments();
        bool checked = false;
        whileShown([&](FrmSEPA *dialog) {
            // Text and state are captured inside the timer body while the dialog is up, since
            // Aufruf only returns after reject.
            QCOMPARE(dialog->windowTitle(), QStringLiteral("SEPA-Datei erstellen"));
            QCOMPARE(dialog->txtLW()->text(), m_out->path());
            QCOMPARE(dialog->txtSepa(0)->text(), client());
            QCOMPARE(dialog->txtSepa(1)->text(), QStringLiteral("Commerzbank"));
            QCOMPARE(dialog->txtSepa(2)->text(), clientIban());
            // No reference: the file carries its message identifier and block number.
            QCOMPARE(dialog->txtSepa(4)->text(), QString());
            QCOMPARE(dialog->txtSepa(6)->text(), creditorId());
            // 124650 cents shown as German currency text: 1.246,50 €.
            QCOMPARE(dialog->txtSepa(7)->text(), QStringLiteral("1.246,50 €"));
            QCOMPARE(dialog->txtSepa(8)->text(), QStringLiteral("2"));
            QCOMPARE(dialog->cmbLcCode()->value(), QStringLiteral("CORE"));
            QCOMPARE(dialog->cmbSeqType()->value(), QStringLiteral("FRST"));
            // A direct debit (Art DD from aufruf) selects the pain.008 schema version.
            QCOMPARE(dialog->cmbPain()->text(), QStringLiteral("pain.008.001.08"));
            // Option 0 is the direct-debit choice, matching the DD kind passed in.
            QVERIFY(dialog->optDTA(0)->isChecked());
            // The header is the caller's; folder, date, kind, lists and archive box stay open.
            for (int i : {0, 1, 2, 3, 4, 6, 7, 8})
                QVERIFY2(!dialog->txtSepa(i)->isEnabled(), qPrintable(QString::number(i)));
            for (QWidget *open : QList<QWidget *> {dialog->txtLW(), dialog->txtSepa(5), dialog->optDTA(0),
                                                   dialog->optDTA(1), dialog->cmbLcCode(), dialog->cmbSeqType()})
                QVERIFY2(open->isEnabled(), qPrintable(open->objectName()));
            // Recorded rather than verified in place, so the assertion after Aufruf fails the test
            // function itself.
            checked = dialog->chkSave()->isChecked() && dialog->chkSave()->isEnabled();
            QVERIFY(dialog->txtFehler()->isHidden());
            saveScreenshot(dialog, QStringLiteral("frmSEPA"));
        });
        aufruf(client(), list);
        QVERIFY(checked);
        // Showing and rejecting the dialog without creating a file leaves the flag unset.
        QVERIFY(!AppState::instance().SepaDateiErstellt);
        QVERIFY(dialogs.entries().isEmpty());
    }

    // Rows are: today, kind code, instrument code, proposed execution date. CORE counts six
    // settlement days and B2B one; a transfer takes the next settlement day.
    void dateProposals_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("lastCode");
        QTest::addColumn<QDate>("proposed");
        // 2026-12-11 is a Friday, 2026-12-14 a Monday; only settlement days count.
        QTest::newRow("CORE on a Friday: six settlement days") << QDate(2026, 12, 11) << "DD"
                                                               << "CORE" << QDate(2026, 12, 21);
        // Monday 14: days 15, 16, 17, 18, 21 and 22 count, so the sixth is the 22nd.
        QTest::newRow("CORE on a Monday") << QDate(2026, 12, 14) << "DD"
                                          << "CORE" << QDate(2026, 12, 22);
        // Friday 18: the 21st to the 24th count as four days, the 25th and the weekend are
        // skipped, then the 28th and 29th make six.
        QTest::newRow("CORE across Christmas") << QDate(2026, 12, 18) << "DD"
                                               << "CORE" << QDate(2026, 12, 29);
        // B2B needs one settlement day: Tuesday 15 gives Wednesday 16.
        QTest::newRow("B2B on a Tuesday") << QDate(2026, 12, 15) << "DD"
                                          << "B2B" << QDate(2026, 12, 16);
        // A transfer skips the weekend: Friday gives the following Monday.
        QTest::newRow("transfer on a Friday: Monday") << QDate(2026, 12, 11) << "TRF"
                                                      << "" << QDate(2026, 12, 14);
        QTest::newRow("transfer on a Monday: Tuesday") << QDate(2026, 12, 14) << "TRF"
                                                       << "" << QDate(2026, 12, 15);
    }

    void dateProposals()
    {
        QFETCH(QDate, today);
        QFETCH(QString, art);
        QFETCH(QString, lastCode);
        QFETCH(QDate, proposed);
        // Overrides the clock that init fixed, so each row starts from its own day.
        Clock::setFixed(QDateTime(today, QTime(9, 0)));
        ScriptedDialogService dialogs;
        QDate shown;
        bool listsEnabled = true;
        QString pain;
        whileShown([&](FrmSEPA *dialog) {
            shown = dialog->txtSepa(5)->date();
            listsEnabled = dialog->cmbLcCode()->isEnabled() && dialog->cmbSeqType()->isEnabled();
            pain = dialog->cmbPain()->text();
        });
        // The instrument code goes in as LastCode; for transfers it is empty.
        aufruf(client(), payments(), art, {}, 0, lastCode);
        QCOMPARE(shown, proposed);
        // Instrument and sequence lists are open only for direct debits.
        QCOMPARE(listsEnabled, art == QLatin1String("DD"));
        QCOMPARE(pain,
                 art == QLatin1String("DD") ? QStringLiteral("pain.008.001.08") : QStringLiteral("pain.001.001.09"));
    }

    // The dialog is created and set up directly, not through Aufruf, so the test can click it
    // after it is shown without a timer.
    void switchingKindAndInstrument()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0))); // a Monday
        ScriptedDialogService dialogs;
        FrmSEPA dialog;
        const PaymentList list = payments();
        SepaAufruf aufruf = standard(list);
        aufruf.ReferenzID = QStringLiteral("REF-1");
        // An empty sequence code makes the dialog preselect the first list row, FRST.
        aufruf.LastType.clear();
        dialog.einrichten(aufruf);
        dialog.show();
        QCOMPARE(dialog.txtSepa(4)->text(), QStringLiteral("REF-1"));
        QCOMPARE(dialog.cmbSeqType()->value(), QStringLiteral("FRST")); // empty code: the first row
        // CORE from a Monday, six settlement days ahead, as in the date proposal rows.
        QCOMPARE(dialog.txtSepa(5)->date(), QDate(2026, 12, 22));

        // Switching to transfer moves the date to the next settlement day and locks the
        // direct-debit fields, including the creditor id in field 6.
        dialog.optDTA(1)->click();
        QCOMPARE(dialog.txtSepa(5)->date(), QDate(2026, 12, 15));
        QVERIFY(!dialog.cmbLcCode()->isEnabled());
        QVERIFY(!dialog.cmbSeqType()->isEnabled());
        QVERIFY(!dialog.txtSepa(6)->isEnabled());
        QCOMPARE(dialog.cmbPain()->text(), QStringLiteral("pain.001.001.09"));
        saveScreenshot(&dialog, QStringLiteral("frmSEPA_transfer"));

        // Switching back restores the CORE proposal and the pain.008 version.
        dialog.optDTA(0)->click();
        QCOMPARE(dialog.txtSepa(5)->date(), QDate(2026, 12, 22));
        QVERIFY(dialog.cmbLcCode()->isEnabled());
        QVERIFY(dialog.txtSepa(6)->isEnabled());
        QCOMPARE(dialog.cmbPain()->text(), QStringLiteral("pain.008.001.08"));

        // The writer refuses COR1, so it is not offered.
        QVERIFY(!dialog.cmbLcCode()->setValue(QStringLiteral("COR1")));
        // Only two instruments are listed; the rejected COR1 leaves the date unchanged.
        QCOMPARE(dialog.cmbLcCode()->listRowCount(), 2);
        QCOMPARE(dialog.txtSepa(5)->date(), QDate(2026, 12, 22));
        // Choosing B2B recomputes the date with one settlement day: Monday gives Tuesday.
        QVERIFY(dialog.cmbLcCode()->setValue(QStringLiteral("B2B")));
        QCOMPARE(dialog.txtSepa(5)->date(), QDate(2026, 12, 15));
        QVERIFY(dialogs.entries().isEmpty());
    }

    // The box is checked and enabled only when name and IBAN both match the stored Anweisender; a
    // different IBAN alone turns it off.
    void archiveCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("archived");
        QTest::newRow("known client") << client() << clientIban() << true;
        QTest::newRow("unknown name") << "Fremde GmbH" << clientIban() << false;
        QTest::newRow("known name, other IBAN") << client() << "DE02120300000000202051" << false;
    }

    void archiveCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, iban);
        QFETCH(bool, archived);
        ScriptedDialogService dialogs;
        FrmSEPA dialog;
        const PaymentList list = payments();
        SepaAufruf aufruf = standard(list);
        aufruf.Kontoinhaber = name;
        aufruf.IBAN = iban;
        // Clearing BIC and codes shows that the archive check depends only on name and IBAN.
        aufruf.BICFI.clear();
        aufruf.Bankname = QStringLiteral("Bank");
        aufruf.LastCode.clear();
        aufruf.LastType.clear();
        dialog.einrichten(aufruf);
        QCOMPARE(dialog.txtSepa(0)->text(), name);
        QCOMPARE(dialog.chkSave()->isChecked(), archived);
        QCOMPARE(dialog.chkSave()->isEnabled(), archived);
    }

    // Each kind writes a file of its own fixed name in the output folder.
    void writesValidArchivedFile_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("file");
        QTest::newRow("direct debit") << "DD"
                                      << "SEPA-LST.XML";
        QTest::newRow("transfer") << "TRF"
                                  << "SEPA-UEB.XML";
    }

    void writesValidArchivedFile()
    {
        QFETCH(QString, art);
        QFETCH(QString, file);
        ScriptedDialogService dialogs;
        // Answers are handed out in order: first the sheet question, then the question about
        // opening the web address.
        dialogs.answerQuestion(false); // no accompanying sheet
        dialogs.answerQuestion(true); // open the client's web address
        const PaymentList list = payments();
        qint32 key = 0;
        bool stillOpen = false;
        whileShown([&](FrmSEPA *dialog) {
            // True on success; since the sheet was declined, the dialog stays open and the test
            // can read the new archive key.
            QVERIFY(dialog->SepaDateiErstellen());
            key = dialog->sepaIndex();
            stillOpen = dialog->isVisible();
        });
        aufruf(client(), list, art, QStringLiteral("https://bank.example/upload"));

        // The file name follows the kind: SEPA-LST.XML for direct debits, SEPA-UEB.XML for
        // transfers.
        const QString path = m_out->path() + QLatin1Char('/') + file;
        QVERIFY(QFile::exists(path));
        // Validated against the reference schemas; the joined errors become the failure text.
        const QStringList problems = sepaSchemaErrors(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(AppState::instance().SepaDateiErstellt);
        QVERIFY(stillOpen);
        QVERIFY(key > 0);
        // The chosen client's address is the creditor's postal address of a direct debit.
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(written.readAll());
        // The stored client's street appears only in direct-debit files, where it is the
        // creditor's postal address.
        QCOMPARE(xml.contains(QStringLiteral("Aachener Straße")), art == QLatin1String("DD"));
        // The archive key names one SEPAKoepfe row whose Art is the kind code, plus one
        // SEPADetaildaten row per payment.
        const Cursor head = m_home->db().snapshot(QStringLiteral("SELECT * FROM SEPAKoepfe WHERE SEPAIndex = :key"),
                                                  {{QStringLiteral("key"), key}});
        QVERIFY(!head.eof());
        QCOMPARE(head.text(QStringLiteral("Art")), art);
        QCOMPARE(m_home->db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM SEPADetaildaten WHERE SEPAIndex = :key"),
                             {{QStringLiteral("key"), key}})
                     .toInt(),
                 2);

        // The success message names the written file.
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(51) + QStringLiteral("\n\n") + path});
        // Question 52 (sheet) comes before 53 (web address); 53 is asked only because a web
        // address was passed.
        QCOMPARE(dialogs.texts(Kind::Question), (QStringList {MessageText(52), MessageText(53)}));
        QCOMPARE(dialogs.texts(Kind::OpenUrl), QStringList {QStringLiteral("https://bank.example/upload")});
        // The success message uses the information icon.
        QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Information);
    }

    void noWebAddressNoQuestion()
    {
        ScriptedDialogService dialogs;
        const PaymentList list = payments();
        whileShown([&](FrmSEPA *dialog) { QVERIFY(dialog->SepaDateiErstellen()); });
        aufruf(client(), list);
        // With no web address, only the sheet question is asked.
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(52)});
        QCOMPARE(dialogs.texts(Kind::Message).size(), 1);
        QVERIFY(dialogs.texts(Kind::Message).first().startsWith(MessageText(51) + QStringLiteral("\n\n")));
    }

    // A second file into the same folder: the first one is renamed to its backup name, its
    // archive entry follows it, and the success message says where it went.
    void secondFileSaysWhereTheFirstWent()
    {
        // Each file raises the sheet question; after the second file the next queued answer is
        // used.
        ScriptedDialogService dialogs;
        // No sheet after the first file; yes to writing the same payments once more.
        dialogs.answerQuestion(false);
        dialogs.answerQuestion(true);
        const PaymentList list = payments();
        QList<qint32> keys;
        whileShown([&](FrmSEPA *dialog) {
            QVERIFY(dialog->SepaDateiErstellen());
            // The same open dialog creates twice; each run gives its own archive key.
            keys << dialog->sepaIndex();
            QVERIFY(dialog->SepaDateiErstellen());
            keys << dialog->sepaIndex();
        });
        aufruf(client(), list);
        const QString path = m_out->path() + QStringLiteral("/SEPA-LST.XML");
        // The backup name is asserted exactly; it depends on the fixed clock from init.
        const QString backup = m_out->path() + QStringLiteral("/SEPA-LST_111226345.XML");
        // The first message names only the path; the second adds a sentence naming the old path
        // and its backup name.
        QCOMPARE(
            dialogs.texts(Kind::Message),
            (QStringList {MessageText(51) + QStringLiteral("\n\n") + path,
                          MessageText(51) + QStringLiteral("\n\n") + path + QStringLiteral("\n\n")
                              + QStringLiteral("Die bisherige Datei %1 wurde umbenannt in %2.").arg(path, backup)}));
        QCOMPARE(keys.size(), 2);
        // The first archive row now points at the backup and the second at the new file; the
        // message id read for each named file matches its stored NachrichtenID.
        for (int i = 0; i < 2; ++i) {
            const QString named = m_home->db()
                                      .scalar(QStringLiteral("SELECT Dateiname FROM SEPAKoepfe WHERE SEPAIndex = :key"),
                                              {{QStringLiteral("key"), keys.at(i)}})
                                      .toString();
            QCOMPARE(named, i == 0 ? backup : path);
            QCOMPARE(sepaMessageId(named),
                     m_home->db()
                         .scalar(QStringLiteral("SELECT NachrichtenID FROM SEPAKoepfe WHERE SEPAIndex = :key"),
                                 {{QStringLiteral("key"), keys.at(i)}})
                         .toString());
        }
    }

    void sheetOfTheNewFileOnYes_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("kind");
        QTest::newRow("direct debit") << "DD"
                                      << "Lastschrift (SEPA)";
        QTest::newRow("transfer") << "TRF"
                                  << "Überweisung (SEPA)";
    }

    // Yes to question 52 closes the dialog and previews the sheet of the file just archived.
    void sheetOfTheNewFileOnYes()
    {
        QFETCH(QString, art);
        QFETCH(QString, kind);
        ScriptedDialogService dialogs;
        // Yes to the sheet question closes the dialog itself, so this test uses its own timer
        // instead of whileShown.
        dialogs.answerQuestion(true);
        const PaymentList list = payments();
        qint32 key = 0;
        bool closed = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<FrmSEPA *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->SepaDateiErstellen());
            key = dialog->sepaIndex();
            closed = !dialog->isVisible();
            // Rejects only if the dialog did not close itself, so Aufruf still returns when the
            // check fails.
            if (!closed)
                dialog->reject();
        });
        aufruf(client(), list, art);
        QVERIFY(closed);
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(52)});
        ReportPreview *preview = nullptr;
        // The sheet is a non-modal top-level preview that outlives the dialog; it is found among
        // the visible top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *p = qobject_cast<ReportPreview *>(w); p && p->isVisible())
                preview = p;
        }
        QVERIFY(preview);
        QCOMPARE(preview->objectName(), QStringLiteral("rptBegleitzettelSEPA"));
        QCOMPARE(preview->windowTitle(), QStringLiteral("SEPA - Begleitzettel"));
        QVERIFY(!preview->isModal());
        // One sheet row per payment; the heading is a fixed first line followed by the German kind
        // text.
        QCOMPARE(preview->report().data.rows.size(), 2);
        QCOMPARE(preview->report().layout.text(QStringLiteral("lblUeberschrift")),
                 QStringLiteral("Datenträger Begleitschreiben\n") + kind);
        // The sheet shows the message id stored for the archive key just written.
        QCOMPARE(preview->report().layout.text(QStringLiteral("txtNachrichtenID")),
                 m_home->db()
                     .scalar(QStringLiteral("SELECT NachrichtenID FROM SEPAKoepfe WHERE SEPAIndex = :key"),
                             {{QStringLiteral("key"), key}})
                     .toString());
        saveScreenshot(preview, QStringLiteral("frmsepa-sheet-") + art);
        // Closed so the preview does not stay open into later tests.
        preview->close();
    }

    // A client with no Anweisender row gets an unchecked box; the file is still written, the key
    // stays 0, and no archive row exists.
    void unknownClientWritesWithoutArchive()
    {
        ScriptedDialogService dialogs;
        const PaymentList list = payments();
        whileShown([&](FrmSEPA *dialog) {
            QVERIFY(!dialog->chkSave()->isChecked());
            QVERIFY(dialog->SepaDateiErstellen());
            QCOMPARE(dialog->sepaIndex(), 0);
        });
        aufruf(QStringLiteral("Fremde GmbH"), list);
        QVERIFY(QFile::exists(m_out->path() + QStringLiteral("/SEPA-LST.XML")));
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAKoepfe")).toInt(), 0);
    }

    void badRowsShownInFull()
    {
        ScriptedDialogService dialogs;
        PaymentList list;
        // The IBAN's check digits are 00, which no valid IBAN carries, so every one of the 45 rows
        // is refused.
        for (int i = 1; i <= 45; ++i)
            list << row(QStringLiteral("M-%1").arg(i), QStringLiteral("Zahler %1").arg(i), QStringLiteral("10,00 €"),
                        QStringLiteral("DE00123456780000000000"), QString());
        QString shown;
        bool stillOpen = false;
        whileShown([&](FrmSEPA *dialog) {
            // Refused runs return false, keep the dialog open and show the error box.
            QVERIFY(!dialog->SepaDateiErstellen());
            stillOpen = dialog->isVisible();
            QVERIFY(!dialog->txtFehler()->isHidden());
            shown = dialog->txtFehler()->toPlainText();
            saveScreenshot(dialog, QStringLiteral("frmSEPA_refused"));
        });
        SepaAufruf aufruf = standard(list);
        // 45 rows of 10,00 € make 45000 cents.
        aufruf.BetragCent = 45000;
        FrmSEPA::Aufruf(aufruf);
        QVERIFY(stillOpen);
        QVERIFY(!AppState::instance().SepaDateiErstellt);
        QVERIFY(!QFile::exists(m_out->path() + QStringLiteral("/SEPA-LST.XML")));
        // Every refused row is named in the error box as "Zeile n (name)".
        for (int i = 1; i <= 45; ++i)
            QVERIFY2(shown.contains(QStringLiteral("Zeile %1 (Zahler %1)").arg(i)), qPrintable(QString::number(i)));
        // One message, starting with the text of message 19 and using the information icon; only
        // the first row is checked in it.
        const QList<ScriptedDialogService::Entry> messages = dialogs.entries(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().text.startsWith(MessageText(19)));
        QCOMPARE(messages.first().icon, DialogService::Icon::Information);
        QVERIFY(messages.first().text.contains(QStringLiteral("Zeile 1 (Zahler 1)")));
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAKoepfe")).toInt(), 0);
    }

    // Rows are: typed date, date it is moved to. Christmas goes past the weekend to Monday the
    // 28th, a Sunday to Monday, New Year past the weekend to the 4th; a past date becomes today,
    // not a lead-time date.
    void typedDateMovedWithNotice_data()
    {
        QTest::addColumn<QDate>("typed");
        QTest::addColumn<QDate>("moved");
        // Today is Friday, 11 December 2026.
        QTest::newRow("Christmas") << QDate(2026, 12, 25) << QDate(2026, 12, 28);
        QTest::newRow("a Sunday") << QDate(2026, 12, 20) << QDate(2026, 12, 21);
        QTest::newRow("in the past") << QDate(2026, 3, 2) << QDate(2026, 12, 11);
        QTest::newRow("New Year") << QDate(2027, 1, 1) << QDate(2027, 1, 4);
    }

    // A typed date the banks cannot settle is moved, with a notice, before anything is written.
    void typedDateMovedWithNotice()
    {
        QFETCH(QDate, typed);
        QFETCH(QDate, moved);
        ScriptedDialogService dialogs;
        QDate shown;
        bool second = false;
        // The first run refuses and moves the date; the second, with the moved date, is expected
        // to write the file.
        whileShown([&](FrmSEPA *dialog) {
            dialog->txtSepa(5)->setDate(typed);
            QVERIFY(!dialog->SepaDateiErstellen());
            shown = dialog->txtSepa(5)->date();
            QVERIFY(!QFile::exists(m_out->path() + QStringLiteral("/SEPA-LST.XML")));
            second = dialog->SepaDateiErstellen();
        });
        aufruf(client(), payments());
        QCOMPARE(shown, moved);
        const QList<ScriptedDialogService::Entry> messages = dialogs.entries(Kind::Message);
        QVERIFY(!messages.isEmpty());
        // The notice names both the moved and the typed date in dd.MM.yyyy form.
        QVERIFY2(messages.first().text.contains(moved.toString(QStringLiteral("dd.MM.yyyy"))),
                 qPrintable(messages.first().text));
        QVERIFY2(messages.first().text.contains(typed.toString(QStringLiteral("dd.MM.yyyy"))),
                 qPrintable(messages.first().text));
        QVERIFY(second);
        const QString path = m_out->path() + QStringLiteral("/SEPA-LST.XML");
        const QStringList errors = sepaSchemaErrors(path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The written file carries the moved date in ISO form as the requested collection date.
        QVERIFY(file.readAll().contains("<ReqdColltnDt>" + moved.toString(Qt::ISODate).toUtf8() + "</ReqdColltnDt>"));
    }

    // Rows written differently from the list stay named in the window after the file is written.
    void changedRowsNamedAfterWriting()
    {
        ScriptedDialogService dialogs;
        PaymentList list = payments();
        // The Ł is outside the banks' character set and 150 characters exceed the 140-character
        // purpose limit, so both are changed when writing.
        list[1].Name = QStringLiteral("Łukasz Nowak");
        list[1].Verwendungszweck = QString(150, QLatin1Char('x'));
        QString shown;
        bool visible = false;
        whileShown([&](FrmSEPA *dialog) {
            QVERIFY(dialog->SepaDateiErstellen());
            // The error box stays visible after success to list the changed rows; the unchanged
            // first row is not named.
            visible = !dialog->txtFehler()->isHidden();
            shown = dialog->txtFehler()->toPlainText();
        });
        aufruf(client(), list);
        QVERIFY(visible);
        QVERIFY2(shown.contains(QStringLiteral("Zeile 2 (Łukasz Nowak): Name an den Zeichensatz der Banken angepasst")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Verwendungszweck auf 140 Zeichen gekürzt")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("Zeile 1")));
        const QList<ScriptedDialogService::Entry> messages = dialogs.entries(Kind::Message);
        QVERIFY(!messages.isEmpty());
        // The message carries the text of message 140 filled with 1, as one row was changed.
        QVERIFY(messages.first().text.contains(MessageText(140).arg(1)));
        // The archive stores the adapted name, with Ł written as L.
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Empfaenger FROM SEPADetaildaten WHERE pos = 2")).toString(),
                 QStringLiteral("Lukasz Nowak"));
    }

    void requiredFieldsStopTheRun()
    {
        ScriptedDialogService dialogs;
        const PaymentList list = payments();
        FrmSEPA dialog;
        SepaAufruf aufruf = standard(list);
        // Clearing the creditor id and then the folder leaves two required fields empty.
        aufruf.SEPAID.clear();
        dialog.einrichten(aufruf);
        dialog.show();
        dialog.txtLW()->setText(QString());
        // The create button goes through the same check; one message counts both fields and
        // nothing is written.
        dialog.cmdCreateDTA()->click();
        QCOMPARE(dialogs.count(Kind::Message), 1);
        QVERIFY(dialogs.texts(Kind::Message).first().contains(QStringLiteral("2 Feld(er)"))); // folder, creditor id
        QVERIFY(!AppState::instance().SepaDateiErstellt);
        QVERIFY(!QFile::exists(m_out->path() + QStringLiteral("/SEPA-LST.XML")));
    }

    // Writes an archived file directly, then deletes it, so a file found later must come from the
    // dialog's rewrite.
    void recreatesArchivedFile()
    {
        // First a new archived file, then the same file written again from the archive.
        SepaAuftrag auftrag;
        auftrag.Ordner = m_out->path();
        auftrag.Art = QStringLiteral("DD");
        auftrag.Kontoinhaber = client();
        auftrag.Bankname = QStringLiteral("Commerzbank");
        auftrag.IBAN = clientIban();
        auftrag.BICFI = QStringLiteral("COBADEFFXXX");
        auftrag.ReferenzID = QStringLiteral("NOTPROVIDED");
        auftrag.Ausfuehrungsdatum = QStringLiteral("17.12.2026");
        auftrag.SEPAID = creditorId();
        auftrag.Kontrollsumme = QStringLiteral("1.246,50 €");
        auftrag.AnzahlDatensaetze = QStringLiteral("2");
        auftrag.LastCode = QStringLiteral("CORE");
        auftrag.LastType = QStringLiteral("RCUR");
        auftrag.Archivieren = true;
        auftrag.Zeilen = payments();
        const SepaResult first = SepaDateiSchreiben(auftrag);
        QVERIFY2(first.written(), qPrintable(first.message));
        QVERIFY(first.sepaIndex > 0);
        QFile::remove(first.path);

        ScriptedDialogService dialogs;
        bool fixed = false;
        QString seqType;
        whileShown([&](FrmSEPA *dialog) {
            // For an archived file, kind options and both code lists are locked, and the stored
            // sequence type RCUR is shown.
            fixed = !dialog->optDTA(0)->isEnabled() && !dialog->optDTA(1)->isEnabled()
                && !dialog->cmbLcCode()->isEnabled() && !dialog->cmbSeqType()->isEnabled();
            seqType = dialog->cmbSeqType()->value();
            QVERIFY(dialog->SepaDateiErstellen());
            QCOMPARE(dialog->sepaIndex(), first.sepaIndex);
        });
        // An empty list with Anzahl 2 and the stored archive key: the payments come from the
        // archive, not from the call.
        SepaAufruf aufruf = standard(PaymentList());
        aufruf.Anzahl = 2;
        aufruf.SEPAIndex = first.sepaIndex;
        aufruf.LastType = QStringLiteral("RCUR");
        FrmSEPA::Aufruf(aufruf);
        QVERIFY(fixed);
        QCOMPARE(seqType, QStringLiteral("RCUR"));
        const QString path = m_out->path() + QStringLiteral("/SEPA-LST.XML");
        QVERIFY(QFile::exists(path));
        const QStringList problems = sepaSchemaErrors(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(AppState::instance().SepaDateiErstellt);
        // Written again, not archived again.
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAKoepfe")).toInt(), 1);
    }

    void closingKeepsFolder()
    {
        ScriptedDialogService dialogs;
        const PaymentList list = payments();
        QTemporaryDir other;
        // The folder is only typed, then the dialog is rejected; closing still saves it as LW.
        whileShown([&](FrmSEPA *dialog) { dialog->txtLW()->setText(other.path()); });
        aufruf(client(), list);
        QCOMPARE(Settings::read(QStringLiteral("LW")), other.path());
    }

    void englishTexts()
    {
        // Reset to DE in cleanup.
        AppState::instance().LanguageCode = QStringLiteral("GB");
        ScriptedDialogService dialogs;
        FrmSEPA dialog;
        const PaymentList list = payments();
        SepaAufruf aufruf = standard(list);
        aufruf.BICFI.clear();
        aufruf.LastCode.clear();
        aufruf.LastType.clear();
        dialog.einrichten(aufruf);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create SEPA file"));
        QCOMPARE(dialog.txtSepa(5)->caption(), QStringLiteral("Execution date"));
        QCOMPARE(dialog.cmdCreateDTA()->text(), QStringLiteral("Create SEPA file"));
        // The code lists in the dialog's language; their codes stay the values.
        QCOMPARE(dialog.cmbLcCode()->text(), QStringLiteral("Core direct debit"));
        QCOMPARE(dialog.cmbLcCode()->value(), QStringLiteral("CORE"));
        QCOMPARE(dialog.cmbSeqType()->caption(), QStringLiteral("Sequence type"));
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("frmSEPA_english"));
    }

    // In English, the dialog names each sequence type and local instrument in the words the
    // evaluation lists show for the same code.
    void englishCodeWordsAsInTheLists_data()
    {
        // Rows are: which list (sequence type or instrument), code, and the German list text for
        // that code.
        QTest::addColumn<bool>("sequenceType");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("listText"); // the German text the lists are filled with
        QTest::newRow("FRST") << true << "FRST"
                              << "Erst-Lastschrift";
        QTest::newRow("RCUR") << true << "RCUR"
                              << "Folge-Lastschrift";
        QTest::newRow("OOFF") << true << "OOFF"
                              << "Einmal-Lastschrift";
        QTest::newRow("FNAL") << true << "FNAL"
                              << "Letztmalige-Lastschrift";
        QTest::newRow("CORE") << false << "CORE"
                              << "Basis-Lastschrift";
        QTest::newRow("B2B") << false << "B2B"
                             << "Firmen-Lastschrift";
    }

    void englishCodeWordsAsInTheLists()
    {
        QFETCH(bool, sequenceType);
        QFETCH(QString, code);
        QFETCH(QString, listText);
        AppState::instance().LanguageCode = QStringLiteral("GB");
        ScriptedDialogService dialogs;
        FrmSEPA dialog;
        dialog.einrichten(standard());
        CaptionedField *field = sequenceType ? dialog.cmbSeqType() : dialog.cmbLcCode();
        QVERIFY(field->setValue(code));
        // Listenwert gives the list word in the current language; it must differ from the German
        // text, so the comparison cannot pass untranslated.
        const QString listWord = Listenwert(listText);
        QVERIFY2(listWord != listText, qPrintable(listWord));
        QCOMPARE(field->text(), listWord);
    }
};

// Creates the application object the dialogs need and runs every private slot as a test.
QTEST_MAIN(TestFrmSEPA)
#include "tst_frmsepa.moc"
