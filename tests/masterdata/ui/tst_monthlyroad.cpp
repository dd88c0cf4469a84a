/*
 * Runs the monthly collection road and a workspace road through the windows, checking the
 * database, the written files and the mail that reaches a local SMTP test server. Each test starts
 * from a fresh data folder and a started main window, with the clock fixed at 4 January 2027,
 * 09:00, one hour east of UTC. The helpers open windows through toolbar actions, read one SQL
 * column as strings, and write the open bookings through the modal FrmSEPA dialog. writeFile
 * returns the XML text only when the file passes the schema. cleanup deletes the windows, then
 * tears down the main window, the dialogs and the home in that order, and sets the clock back to
 * an empty date-time.
 */
#include "comm/smtptestserver.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmmdi.h"
#include "base/clock.h"
#include "comm/emailoption.h"
#include "db/database.h"
#include "import/ui/frmdta.h"
#include "import/ui/frmeinstellung.h"
#include "masterdata/monthlycollection.h"
#include "masterdata/ui/frmadressbuch.h"
#include "masterdata/ui/frmanweisender.h"
#include "masterdata/ui/frmbuchungen.h"
#include "masterdata/ui/frmvorabinfo.h"
#include "messages/messages.h"
#include "reports/ui/frmuebersicht.h"
#include "reports/ui/textrowsmodel.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/paymentlistmodel.h"
#include "ui/reportpreview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>
#include <QTreeWidget>

#include <memory>

using Kind = ScriptedDialogService::Kind;

namespace {
const QString kClient = QStringLiteral("TURNVEREIN JAHN");
const QString kCreditorId = QStringLiteral("DE98ZZZ09999999999");

// One payee as typed into the address book, with the amount as the CSV or booking takes it.
struct Debtor
{
    const char *mandat;
    const char *name;
    const char *konto;
    const char *email;
    const char *betrag;
    const char *shown; // the amount as the notice shows it
};
// The third debtor has no e-mail, so she gets a postal address and a letter instead of mail. The
// amounts add up to 12.50 + 1020.00 + 7.25 = 1039.75, the control sum expected in February.
const Debtor kDebtors[] = {
    {"M-001", "Anna Ahrens", "532013000", "anna@example.org", "12,50", "12,50 €"},
    {"M-002", "Bert Brandt", "12345", "bert@example.org", "1.020,00", "1.020,00 €"},
    {"M-003", "Cara Conrad", "67890", "", "7,25", "7,25 €"},
};

// Whole file as UTF-8; empty when it cannot be opened.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// The monthly road in the windows, from an empty data folder: a client and three payees typed
// in, January booked and written, January carried to February, the debtors told in advance
// through a real SMTP server, February written. Every file is checked against both schemas.
class TestMonthlyRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<FrmMDI> m_main;

    // Finds the toolbar action by object name and returns the window registered under the form
    // name. Returns nullptr if the action is missing or the window has another type.
    template<class T> T *open(const QString &key, const QString &form)
    {
        auto *entry = m_main->findChild<QAction *>(key);
        if (!entry)
            return nullptr;
        entry->trigger();
        return qobject_cast<T *>(ChildWindows::find(form));
    }

    // The first column of every result row, in the query's order, as strings; an empty list when
    // no row matches.
    QStringList column(const QString &sql)
    {
        QStringList values;
        QSqlQuery q = m_home->db().exec(sql);
        while (q.next())
            values << q.value(0).toString();
        return values;
    }

    // The open bookings as a file through the creation dialog; the file's text. The dialog's
    // proposed sequence type is handed back.
    QString writeFile(FrmBuchungen *w, const QString &folder, const QDate &date, QString *proposedType)
    {
        const QString out = m_home->path(folder);
        QDir().mkpath(out);
        bool written = false;
        WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
            *proposedType = dialog->cmbSeqType()->value();
            dialog->txtLW()->setText(out);
            dialog->cmbLcCode()->setValue(QStringLiteral("CORE"));
            // An invalid date leaves the collection date the dialog offers; January passes QDate()
            // for that reason.
            if (date.isValid())
                dialog->findChild<CaptionedField *>(QStringLiteral("txtSepa(5)"))->setDate(date);
            written = dialog->SepaDateiErstellen();
            dialog->accept();
        });
        w->sepaButton()->click();
        if (!written)
            return {};
        const QString path = out + QStringLiteral("/SEPA-LST.XML");
        // Schema errors are logged and turn the result empty, so the caller's check fails with the
        // reasons in the log.
        const QStringList errors = sepaSchemaErrors(path);
        if (!errors.isEmpty())
            qWarning("%s", qPrintable(errors.join(QLatin1Char('\n'))));
        return errors.isEmpty() ? fileText(path) : QString();
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        m_dialogs = std::make_unique<ScriptedDialogService>();
        // "Today" is 4 January 2027. The 14-day rule and the notice timestamps below are worked
        // out from it.
        Clock::setFixed(QDateTime(QDate(2027, 1, 4), QTime(9, 0), QTimeZone(3600)));
        m_main = std::make_unique<FrmMDI>();
        m_main->show();
        m_main->startUp();
        m_main->resize(1366, 768);
        m_dialogs->clear();
    }
    void cleanup()
    {
        // Every child window is deleted while the main window still exists; then the main window
        // goes.
        for (ChildWindow *window : ChildWindows::all())
            delete window;
        m_main.reset();
        m_dialogs.reset();
        m_home.reset();
        // Clock is given an empty date-time in place of the fixed January morning.
        Clock::setFixed(QDateTime());
    }

    void januaryCarriedToFebruaryWithNotices()
    {
        // The client and the payees, typed into their windows.
        auto *client = open<FrmAnweisender>(QStringLiteral("btnMandant"), QStringLiteral("frmAnweisender"));
        QVERIFY(client);
        client->newButton()->click();
        typeAndLeave(client->field(FrmAnweisender::Mandant), kClient);
        typeAndLeave(client->field(FrmAnweisender::BLZ), QStringLiteral("37040044"));
        typeAndLeave(client->field(FrmAnweisender::Konto), QStringLiteral("532013000"));
        typeAndLeave(client->field(FrmAnweisender::GlaeubigerId), kCreditorId);
        typeAndLeave(client->field(FrmAnweisender::Name), kClient);
        typeAndLeave(client->field(FrmAnweisender::Strasse), QStringLiteral("Turnhallenweg"));
        typeAndLeave(client->field(FrmAnweisender::HausNr), QStringLiteral("3"));
        typeAndLeave(client->field(FrmAnweisender::PLZ), QStringLiteral("50667"));
        typeAndLeave(client->field(FrmAnweisender::Ort), QStringLiteral("Köln"));
        m_dialogs->answerQuestion(true);
        client->saveButton()->click();
        client->close();
        // The client save must have produced exactly one row before any payee is typed.
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Anweisender")).toInt(), 1);
        for (const Debtor &d : kDebtors) {
            auto *book = open<FrmAdressbuch>(QStringLiteral("btnKunden"), QStringLiteral("frmAdressbuch"));
            QVERIFY(book);
            typeAndLeave(book->field(FrmAdressbuch::Mandat), QString::fromLatin1(d.mandat));
            book->field(FrmAdressbuch::Ausstellungsdatum)->setText(QStringLiteral("01.12.2026"));
            typeAndLeave(book->field(FrmAdressbuch::Kontoinhaber), QString::fromLatin1(d.name));
            typeAndLeave(book->field(FrmAdressbuch::BLZ), QStringLiteral("37040044"));
            typeAndLeave(book->field(FrmAdressbuch::Konto), QString::fromLatin1(d.konto));
            typeAndLeave(book->field(FrmAdressbuch::Email), QString::fromLatin1(d.email));
            // Only the debtor without e-mail gets street, number, postcode and town; her letter's
            // address is built from them.
            if (!*d.email) {
                typeAndLeave(book->field(FrmAdressbuch::Strasse), QStringLiteral("Lindenallee"));
                typeAndLeave(book->field(FrmAdressbuch::HausNr), QStringLiteral("5"));
                typeAndLeave(book->field(FrmAdressbuch::PLZ), QStringLiteral("50668"));
                typeAndLeave(book->field(FrmAdressbuch::Ort), QStringLiteral("Köln"));
            }
            // Two Yes answers, in order: save, and store as a new entry.
            m_dialogs->answerQuestion(true);
            m_dialogs->answerQuestion(true);
            book->saveButton()->click();
            book->close();
        }
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Adressbuch")).toInt(), 3);

        // January: three bookings, chosen from the address book, written as first collections.
        auto *w = open<FrmBuchungen>(QStringLiteral("btnManuell"), QStringLiteral("frmBuchungen"));
        QVERIFY(w);
        // The booking window preselects the only client.
        QCOMPARE(w->field(5)->text(), kClient);
        for (const Debtor &d : kDebtors) {
            // The mandate is put into the combo and Return looks the payee up, which fills the
            // name into field 1.
            w->mandatField(0)->comboBox()->setEditText(QString::fromLatin1(d.mandat));
            QTest::keyClick(w->mandatField(0)->comboBox(), Qt::Key_Return);
            QCOMPARE(w->mandatField(1)->text(), QString::fromLatin1(d.name));
            w->mandatField(7)->setText(QString::fromUtf8(d.betrag));
            w->verwendungszweck()->setPlainText(QStringLiteral("Beitrag"));
            QVERIFY2(w->Buchen(), qPrintable(m_dialogs->texts(Kind::Message).join(QLatin1Char('\n'))));
        }
        QCOMPARE(w->model()->rowCount(), 3);
        QString proposed;
        const QString january = writeFile(w, QStringLiteral("januar"), QDate(), &proposed);
        QVERIFY2(!january.isEmpty(), qPrintable(m_dialogs->texts(Kind::Message).join(QLatin1Char('\n'))));
        // The mandates have never been collected, so the dialog proposes a first collection.
        QCOMPARE(proposed, QStringLiteral("FRST"));
        QVERIFY(january.contains(QStringLiteral("<SeqTp>FRST</SeqTp>")));
        // Writing the file takes the January bookings out of the open list.
        QCOMPARE(w->model()->rowCount(), 0);

        // Carried to February as follow-up collections; a second carry asks and, answered No,
        // adds nothing.
        m_dialogs->clear();
        // Two input answers, in order: the month to carry from and the month to carry to.
        m_dialogs->answerInput(QStringLiteral("01.2027"));
        m_dialogs->answerInput(QStringLiteral("02.2027"));
        QVERIFY(w->MonatUebertragen());
        // Message 241 reports the count and both months: 3 bookings from 01.2027 to 02.2027.
        QCOMPARE(m_dialogs->texts(Kind::Message).value(0),
                 MessageText(241).arg(QStringLiteral("3"), QStringLiteral("01.2027"), QStringLiteral("02.2027")));
        QCOMPARE(w->model()->rowCount(), 3);
        // The carried rows are follow-up collections dated in February.
        QCOMPARE(column(QStringLiteral("SELECT Sequenztyp FROM Buchungen WHERE ArchivJN = 0 ORDER BY ID")),
                 QStringList(3, QStringLiteral("RCUR")));
        QCOMPARE(column(QStringLiteral("SELECT substr(Buchungsdatum, 1, 7) FROM Buchungen WHERE ArchivJN = 0")),
                 QStringList(3, QStringLiteral("2027-02")));
        m_dialogs->clear();
        m_dialogs->answerInput(QStringLiteral("01.2027"));
        m_dialogs->answerInput(QStringLiteral("02.2027"));
        // Carrying the same months again asks question 240; No makes MonatUebertragen return false
        // and leaves the three rows alone.
        m_dialogs->answerQuestion(false);
        QVERIFY(!w->MonatUebertragen());
        QCOMPARE(m_dialogs->texts(Kind::Question),
                 QStringList {MessageText(240).arg(QStringLiteral("01.2027"), QStringLiteral("02.2027"))});
        QCOMPARE(w->model()->rowCount(), 3);

        // The advance notices: a date too close is refused and the earliest allowed proposed;
        // then every debtor with an address gets their own message.
        SmtpTestServer server;
        // The server starts with no options; storeAsMailServer then points the data folder's mail
        // settings at it, with the given sender.
        QVERIFY(server.start({}));
        QString error;
        QVERIFY2(server.storeAsMailServer(m_home->db(), QStringLiteral("kasse@turnverein.de"), &error),
                 qPrintable(error));
        const QDate february(2027, 2, 1);
        m_dialogs->clear();
        bool sent = false;
        // Starts true, so the later check proves DatumPruefen actually returned false.
        bool tooEarlyPassed = true;
        int listed = 0;
        int letterPages = 0;
        QString letterText, letterAddress;
        QDate proposedDate;
        WhenModal<FrmVorabinfo> notice([&](FrmVorabinfo *dialog) {
            listed = dialog->lvVorabinfo()->topLevelItemCount();
            // 11 January is only 7 days after the fixed today of 4 January. The rule needs 14, so
            // the check fails and proposes 18 January.
            dialog->txtFaellig()->setDate(QDate(2027, 1, 11));
            tooEarlyPassed = dialog->DatumPruefen();
            proposedDate = dialog->txtFaellig()->date();
            dialog->txtFaellig()->setDate(february);
            // Mail goes to the two debtors with an address; the third is listed in the closing
            // message.
            sent = dialog->Senden();
            // The debtor without an address gets a letter of one page.
            if (ReportPreview *letters = dialog->BriefeDrucken()) {
                letterPages = letters->pageCount();
                // Column 4 of the first report row holds the letter's text and column 1 its
                // address block.
                letterText = letters->report().data.rows.value(0).value(4).toString();
                letterAddress = letters->report().data.rows.value(0).value(1).toString();
                letters->resize(900, 1000);
                saveScreenshot(letters, QStringLiteral("rptVorabinformation"));
                letters->close();
            }
            saveScreenshot(dialog, QStringLiteral("frmVorabinfo"));
            // Rejecting closes the modal dialog so the click below can return.
            dialog->reject();
        });
        w->noticeButton()->click();
        // seen() proves the dialog actually appeared, so the values it set are not just their
        // initial ones.
        QVERIFY(notice.seen());
        QCOMPARE(listed, 3);
        QVERIFY(!tooEarlyPassed);
        QVERIFY(sent);
        QCOMPARE(letterPages, 1);
        QCOMPARE(letterAddress, QStringLiteral("Cara Conrad\nLindenallee 5\n50668 Köln"));
        for (const QString &expected : {QStringLiteral("Cara Conrad"), QStringLiteral("7,25 €"),
                                        QStringLiteral("01.02.2027"), QStringLiteral("M-003"), kCreditorId})
            QVERIFY2(letterText.contains(expected), qPrintable(expected + QStringLiteral(" in ") + letterText));
        QCOMPARE(proposedDate, QDate(2027, 1, 18));
        // Exactly two messages: the too-early warning, then the send summary naming the debtor
        // without e-mail.
        const QStringList shown = m_dialogs->texts(Kind::Message);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), EinzugZuFrueh(QDate(2027, 1, 11), Clock::today(), 14));
        QVERIFY2(shown.last().contains(MessageText(250) + QStringLiteral("\n  Cara Conrad (M-003)")),
                 qPrintable(shown.last()));
        const QList<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), 2);
        // Mails arrive in the order of kDebtors, so index i checks debtor i.
        for (int i = 0; i < 2; ++i) {
            const Debtor &d = kDebtors[i];
            const QJsonObject &m = messages.at(i);
            QCOMPARE(m.value(QStringLiteral("rcpt_tos")).toArray().first().toString(), QString::fromLatin1(d.email));
            const QString body = m.value(QStringLiteral("body")).toString();
            for (const QString &expected :
                 {QString::fromLatin1(d.name), QString::fromUtf8(d.shown), QStringLiteral("01.02.2027"),
                  QString::fromLatin1(d.mandat), kCreditorId, QStringLiteral("Beitrag")})
                QVERIFY2(body.contains(expected), qPrintable(expected + QStringLiteral(" in ") + body));
            QCOMPARE(m.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject")).toString(),
                     QStringLiteral("Vorabinformation zur SEPA-Lastschrift am 01.02.2027"));
        }

        // February: written as follow-up collections on the announced date; the archived rows
        // keep who was told.
        const QString feb = writeFile(w, QStringLiteral("februar"), february, &proposed);
        QVERIFY2(!feb.isEmpty(), qPrintable(m_dialogs->texts(Kind::Message).join(QLatin1Char('\n'))));
        QCOMPARE(proposed, QStringLiteral("RCUR"));
        QVERIFY(feb.contains(QStringLiteral("<SeqTp>RCUR</SeqTp>")));
        QVERIFY(feb.contains(QStringLiteral("<ReqdColltnDt>2027-02-01</ReqdColltnDt>")));
        QVERIFY(feb.contains(QStringLiteral("<NbOfTxs>3</NbOfTxs>")));
        // 12,50 + 1.020,00 + 7,25 gives 1039.75, written with a decimal point in the XML.
        QVERIFY(feb.contains(QStringLiteral("<CtrlSum>1039.75</CtrlSum>")));
        // Rows of the February file, by position: each e-mailed address is kept, and Cara, who got
        // a letter, shows as '-' from NULL.
        QCOMPARE(column(QStringLiteral("SELECT COALESCE(d.VorabinfoAn, '-') FROM SEPADetaildaten d JOIN SEPAKoepfe k "
                                       "ON k.SEPAIndex = d.SEPAIndex WHERE k.Ausfuehrungsdatum LIKE '2027-02-01%' "
                                       "ORDER BY d.pos")),
                 (QStringList {"anna@example.org", "bert@example.org", "-"}));

        // The evaluations window shows with each archived row when and to whom its notice went.
        auto *overview = open<FrmUebersicht>(QStringLiteral("btnAuswertung"), QStringLiteral("frmUebersicht"));
        QVERIFY(overview);
        // Filters (1,1) and (1,2) set the from and to dates of tab 1 to 1 February, so only the
        // February file is listed.
        overview->filter(1, 1)->setDate(february);
        overview->filter(1, 2)->setDate(february);
        overview->tabs()->setCurrentIndex(1);
        overview->listeLaden(1);
        QStringList notices;
        for (int row = 0; row < overview->model(1)->rowCount(); ++row)
            notices << overview->model(1)->row(row).value(11);
        // Column 11 joins the fixed clock's time with the address; the letter recipient's cell
        // stays empty.
        QCOMPARE(notices, (QStringList {"04.01.2027 09:00 anna@example.org", "04.01.2027 09:00 bert@example.org", ""}));
    }

    // The workspace writes a direct-debit file from a CSV list; its debtors are told in
    // advance from the written file, whose collection date stands.
    void workspaceFileNotifiedFromTheArchive()
    {
        // The client is written straight into the table, with IBAN and BIC already filled.
        m_home->db().execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, "
                                            "Bankname, IBAN, BICFI) VALUES (:name, :id, 'DE', '37040044', "
                                            "'532013000', 'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"),
                             {{QStringLiteral("name"), kClient}, {QStringLiteral("id"), kCreditorId}});
        // Only M-001 is in the address book and has e-mail; M-002 comes from the CSV alone.
        m_home->db().execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Email, Fibukonto) "
                                            "VALUES ('M-001', 'Anna Ahrens', 'DE89370400440532013000', "
                                            "'anna@example.org', '*')"));
        SmtpTestServer server;
        QVERIFY(server.start({}));
        QString error;
        QVERIFY2(server.storeAsMailServer(m_home->db(), QStringLiteral("kasse@turnverein.de"), &error),
                 qPrintable(error));

        auto *dta = open<FrmDTA>(QStringLiteral("btnAusDatei"), QStringLiteral("frmDTA"));
        QVERIFY(dta);
        // The first client is picked and the signal emitted, as in the master-data road.
        dta->field(5)->selectListRow(0);
        emit dta->field(5)->valueChanged();
        const QString csv = m_home->writeFile(QStringLiteral("beitraege.csv"),
                                              "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                                              "M-001;Anna Ahrens;Beitrag;12,50;37040044;532013000;DE;\r\n"
                                              "M-002;Bert Brandt;Beitrag;24,00;10070000;1234567;DE;\r\n");
        m_dialogs->answerFile(csv);
        WhenModal<FrmEinstellung> settings([](FrmEinstellung *dialog) { dialog->takeOverButton()->click(); });
        dta->fromFileAction()->trigger();
        dta->selectAllBox()->click();
        dta->nextButton()->click();
        QCOMPARE(dta->paymentModel()->rowCount(), 2);
        // Before a file is written there is nothing to announce, so the notice button is disabled.
        QVERIFY(!dta->noticeButton()->isEnabled());

        const QString out = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QDate collection(2027, 2, 1);
        bool written = false;
        WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
            dialog->txtLW()->setText(out);
            // The collection date is set here; the notice dialog must later show it unchanged.
            dialog->findChild<CaptionedField *>(QStringLiteral("txtSepa(5)"))->setDate(collection);
            written = dialog->SepaDateiErstellen();
            dialog->accept();
        });
        dta->sepaButton()->click();
        QVERIFY2(written, qPrintable(m_dialogs->texts(Kind::Message).join(QLatin1Char('\n'))));
        QVERIFY(sepaSchemaErrors(out + QStringLiteral("/SEPA-LST.XML")).isEmpty());
        // The written file enables the notice button.
        QVERIFY(dta->noticeButton()->isEnabled());

        bool sent = false;
        bool dateFixed = false;
        QDate shownDate;
        int listed = 0;
        WhenModal<FrmVorabinfo> notice([&](FrmVorabinfo *dialog) {
            // The due date comes from the written file and its field is read-only.
            shownDate = dialog->txtFaellig()->date();
            dateFixed = dialog->txtFaellig()->lineEdit()->isReadOnly();
            listed = dialog->lvVorabinfo()->topLevelItemCount();
            sent = dialog->Senden();
            dialog->reject();
        });
        dta->noticeButton()->click();
        QVERIFY(notice.seen());
        QCOMPARE(shownDate, collection);
        QVERIFY(dateFixed);
        // Both payments are listed, yet only M-001 has an address to mail.
        QCOMPARE(listed, 2);
        QVERIFY(sent);
        const QList<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().value(QStringLiteral("rcpt_tos")).toArray().first().toString(),
                 QStringLiteral("anna@example.org"));
        const QString body = messages.first().value(QStringLiteral("body")).toString();
        for (const QString &expected : {QStringLiteral("Anna Ahrens"), QStringLiteral("12,50 €"),
                                        QStringLiteral("01.02.2027"), QStringLiteral("M-001"), kCreditorId})
            QVERIFY2(body.contains(expected), qPrintable(expected + QStringLiteral(" in ") + body));
        // Only Anna's detail row records a notice; the other row has NULL, shown as '-'.
        QCOMPARE(column(QStringLiteral("SELECT COALESCE(VorabinfoAn, '-') FROM SEPADetaildaten ORDER BY pos")),
                 (QStringList {"anna@example.org", "-"}));
    }
};

QTEST_MAIN(TestMonthlyRoad)
#include "tst_monthlyroad.moc"
