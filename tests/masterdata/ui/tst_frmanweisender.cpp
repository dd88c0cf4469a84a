/*
 * Tests FrmAnweisender, the window for clients who issue SEPA payments, against a database that
 * starts empty in every test. Tests add their own clients with addClient, open the window with
 * openChild, and drive it while ScriptedDialogService answers questions and file dialogs and
 * records every message, opened URL and started program. Checks cover both the widgets and the
 * Anweisender, SEPAKoepfe and Buchungen tables. The tests cover creating, searching, saving,
 * refusing and deleting clients, listing and exporting archived files, the start and mail buttons,
 * and switching language. Tests that switch AppState to English restore German before any
 * comparison can end the test early.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "comm/ui/frmemail.h"
#include "db/cursor.h"
#include "db/database.h"
#include "masterdata/ui/frmanweisender.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/reportpreview.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using Kind = ScriptedDialogService::Kind;

namespace {
// Inserts one client in which only name, SEPA ID and IBAN vary; bank code, account, bank name and
// BIC are fixed. Called twice with the same ID and IBAN, it yields two clients that differ only in
// name.
void addClient(Database &db, const QString &name, const QString &sepaId, const QString &iban)
{
    db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) "
                              "VALUES (:name, :id, 'DE', '37040044', '0532013000', 'Commerzbank', :iban, "
                              "'COBADEFFXXX')"),
               {{QStringLiteral("name"), name}, {QStringLiteral("id"), sepaId}, {QStringLiteral("iban"), iban}});
}

// Every client as one text, in table order: what a wrong save would change.
QString allClients(Database &db)
{
    // Gives rows such as "Verein A|DE98ZZZ09999999999|DE89...", joined with ';'. An empty table
    // gives NULL and therefore an empty string.
    return db
        .scalar(QStringLiteral("SELECT group_concat(Kontoinhaber || '|' || SEPAID || '|' || IBAN, ';') FROM "
                               "(SELECT * FROM Anweisender ORDER BY ID)"))
        .toString();
}

} // namespace

class TestFrmAnweisender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }
    // Unlike the payee tests, no rows are seeded here, so each test decides how many clients
    // exist.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }
    // Windows are closed first, while the database is still open.
    void cleanup()
    {
        closeChildWindows();
        m_home.reset();
    }

    void newClientFromAnEmptyFolder();
    void unknownBankIsNoValue();
    void saveAfterFailedSearchAddsAClient_data();
    void saveAfterFailedSearchAddsAClient();
    void deleting();
    void archivedFilesWithTotalAndExport();
    void startButton_data();
    void startButton();
    void programChosenInAFileDialog();
    void mailAddressChecked_data();
    void mailAddressChecked();
    void switchedToEnglish();
    void mailFromTheProgram();
    void newClient_data();
    void newClient();
    void renamedClientKeepsItsBookings();

private:
    // Owned for one test only; it is created in init and destroyed in cleanup.
    std::unique_ptr<TestHome> m_home;
};

// Starting from an empty table, the window must show no row and default the country to DE.
void TestFrmAnweisender::newClientFromAnEmptyFolder()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    QCOMPARE(window->windowTitle(), QStringLiteral("Mandant"));
    QVERIFY(!window->rowShown());
    QCOMPARE(window->field(FrmAnweisender::Mandant)->text(), QString());
    QCOMPARE(window->field(FrmAnweisender::Land)->value(), QStringLiteral("DE"));
    // Without rows there is nowhere to go, and deleting asks nothing.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!window->navButton(i)->isEnabled());
    // With nothing shown, the delete must not even ask.
    window->deleteButton()->click();
    QVERIFY(dialogs.entries().isEmpty());

    window->newButton()->click();
    typeAndLeave(window->field(FrmAnweisender::Mandant), QStringLiteral("Verein"));
    typeAndLeave(window->field(FrmAnweisender::BLZ), QStringLiteral("37040044"));
    // The nine-digit account is padded to 0532013000. Behind bank code 37040044 it gives the BBAN
    // of DE89370400440532013000, and the bank code also yields bank name and BIC.
    typeAndLeave(window->field(FrmAnweisender::Konto), QStringLiteral("532013000"));
    QCOMPARE(window->field(FrmAnweisender::IBAN)->text(), QStringLiteral("DE89370400440532013000"));
    QCOMPARE(window->field(FrmAnweisender::Bankname)->text(), QStringLiteral("Commerzbank"));
    QCOMPARE(window->field(FrmAnweisender::BICFI)->text(), QStringLiteral("COBADEFFXXX"));
    typeAndLeave(window->field(FrmAnweisender::GlaeubigerId), QStringLiteral("DE98ZZZ09999999999"));
    typeAndLeave(window->field(FrmAnweisender::Url), QStringLiteral("https://bank.example"));

    // "No" to saving writes nothing.
    window->saveButton()->click();
    // No answer is queued, so the save question is declined, and the table must stay empty.
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(14)});
    QCOMPARE(allClients(m_home->db()), QString());

    dialogs.clear();
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(14)});
    QCOMPARE(allClients(m_home->db()), QStringLiteral("Verein|DE98ZZZ09999999999|DE89370400440532013000"));
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT URL FROM Anweisender")).toString(),
             QStringLiteral("https://bank.example"));
    QVERIFY(window->rowShown());
    // The first stamp field is filled once the row has been saved.
    QVERIFY(!window->stampField(0)->text().isEmpty());
    // The only client: the arrows have nowhere to go.
    for (int button = 0; button < 4; ++button)
        QVERIFY(!window->navButton(button)->isEnabled());
    saveScreenshot(window, QStringLiteral("frmAnweisender"));
}

// An unknown bank code fills the bank name with a marker text, and the save must treat that text
// as no value.
void TestFrmAnweisender::unknownBankIsNoValue()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    window->newButton()->click();
    typeAndLeave(window->field(FrmAnweisender::Mandant), QStringLiteral("Verein"));
    typeAndLeave(window->field(FrmAnweisender::BLZ), QStringLiteral("99999999"));
    typeAndLeave(window->field(FrmAnweisender::Konto), QStringLiteral("1234567890"));
    typeAndLeave(window->field(FrmAnweisender::GlaeubigerId), QStringLiteral("DE98ZZZ09999999999"));
    QCOMPARE(window->field(FrmAnweisender::Bankname)->text(), QStringLiteral("Nicht ermittelbar"));
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    // Bank name and BIC count as empty: the check names two fields, and nothing is written.
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().startsWith(QStringLiteral("Sie haben 2 Feld(er)")));
    // The refused save writes no row at all.
    QCOMPARE(allClients(m_home->db()), QString());
}

// Columns: the field searched, the text typed into it, the field expected to hold focus after the
// failed search, and a field that keeps its text (-1 when none does).
void TestFrmAnweisender::saveAfterFailedSearchAddsAClient_data()
{
    QTest::addColumn<int>("searched");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("kept"); // a field besides the searched one and "Land" that keeps its text
    QTest::newRow("Mandant") << int(FrmAnweisender::Mandant) << "Neuer Verein" << int(FrmAnweisender::Land) << -1;
    QTest::newRow("Gläubiger ID") << int(FrmAnweisender::GlaeubigerId) << "DE02ZZZ00000000001"
                                  << int(FrmAnweisender::Land) << -1;
    // After a failed account search, focus goes to the bank code instead of the country.
    QTest::newRow("Konto-Nr.") << int(FrmAnweisender::Konto) << "999" << int(FrmAnweisender::BLZ) << -1;
    // In the IBAN row, the bank code is expected to stay filled besides the searched IBAN.
    QTest::newRow("IBAN") << int(FrmAnweisender::IBAN) << "DE02120300000000202051" << int(FrmAnweisender::Land)
                          << int(FrmAnweisender::BLZ);
}

void TestFrmAnweisender::saveAfterFailedSearchAddsAClient()
{
    QFETCH(int, searched);
    QFETCH(QString, text);
    QFETCH(int, focus);
    QFETCH(int, kept);
    // Two clients with equal SEPA ID and IBAN, so only the name tells them apart. navButton(3)
    // then shows the last one, Verein B.
    addClient(m_home->db(), QStringLiteral("Verein A"), QStringLiteral("DE98ZZZ09999999999"),
              QStringLiteral("DE89370400440532013000"));
    addClient(m_home->db(), QStringLiteral("Verein B"), QStringLiteral("DE98ZZZ09999999999"),
              QStringLiteral("DE89370400440532013000"));
    const QString before = allClients(m_home->db());
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    window->navButton(3)->click();
    QCOMPARE(window->field(FrmAnweisender::Mandant)->text(), QStringLiteral("Verein B"));

    auto *field = window->field(FrmAnweisender::Field(searched));
    typeAndEnter(field, text);
    QVERIFY(!window->rowShown());
    // The searched text stays in its field, so the user can correct it.
    QCOMPARE(field->text(), text);
    QCOMPARE(window->field(FrmAnweisender::Land)->value(), QStringLiteral("DE"));
    // Every field except the searched one and Land must be empty unless it is the kept field.
    // Because kept is -1 in most rows, all those fields must be empty there.
    for (int i = 0; i < FrmAnweisender::FieldCount; ++i) {
        if (i != searched && i != FrmAnweisender::Land)
            QCOMPARE(window->field(FrmAnweisender::Field(i))->text().isEmpty(), i != kept);
    }
    // No client is shown, so Verein B's payments are cleared from the list.
    QCOMPARE(window->paymentModel()->rowCount(), 0);
    QWidget *focused = window->focusWidget();
    QVERIFY(focused);
    // Focus may sit on an editor inside the captioned field, so either the field itself or a
    // descendant counts.
    QVERIFY(window->field(FrmAnweisender::Field(focus))->isAncestorOf(focused)
            || window->field(FrmAnweisender::Field(focus)) == focused);

    // Filled in and saved, the fields become a new client after the question; No keeps all.
    typeAndLeave(window->field(FrmAnweisender::Mandant), QStringLiteral("Verein C"));
    typeAndLeave(window->field(FrmAnweisender::BLZ), QStringLiteral("37040044"));
    typeAndLeave(window->field(FrmAnweisender::Konto), QStringLiteral("532013000"));
    typeAndLeave(window->field(FrmAnweisender::GlaeubigerId), QStringLiteral("DE98ZZZ09999999999"));
    // Yes to the save question, then No to the second question: the table must stay unchanged.
    dialogs.answerQuestion(true);
    dialogs.answerQuestion(false);
    window->saveButton()->click();
    // The save question comes first, then question 80, which decides whether a client is added.
    QCOMPARE(dialogs.texts(Kind::Question), (QStringList {MessageText(14), MessageText(80)}));
    QCOMPARE(allClients(m_home->db()), before);

    // The same two questions answered Yes append Verein C, and it becomes the shown row.
    dialogs.answerQuestion(true);
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    QCOMPARE(allClients(m_home->db()), before + QStringLiteral(";Verein C|DE98ZZZ09999999999|DE89370400440532013000"));
    QVERIFY(window->rowShown());
}

void TestFrmAnweisender::deleting()
{
    addClient(m_home->db(), QStringLiteral("Verein A"), QStringLiteral("DE98ZZZ09999999999"),
              QStringLiteral("DE89370400440532013000"));
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();

    // The only client stays.
    dialogs.answerQuestion(true);
    // With a single client, the window asks question 13, answered Yes, and then shows message 75.
    // The existing comment above states that this client stays.
    window->deleteButton()->click();
    QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(75)});
    QCOMPARE(dialogs.entries(Kind::Question).first().text, MessageText(13));

    // After a search without match nothing is shown, so nothing is deleted.
    addClient(m_home->db(), QStringLiteral("Verein B"), QStringLiteral("DE98ZZZ09999999999"),
              QStringLiteral("DE89370400440532013000"));
    // A fresh window is opened so that its rows include the second client added just before.
    window->close();
    delete window;
    window = openChild<FrmAnweisender>();
    typeAndEnter(window->field(FrmAnweisender::Mandant), QStringLiteral("niemand"));
    dialogs.clear();
    // This queued Yes goes unused by the refused delete below and stays pending. It answers the
    // later delete of Verein A.
    dialogs.answerQuestion(true);
    window->deleteButton()->click();
    QVERIFY(dialogs.entries().isEmpty());
    // Both clients are still in the table.
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Anweisender")).toInt(), 2);

    // Escape shows the row again; deleting it shows the next one.
    QTest::keyClick(window->field(FrmAnweisender::Mandant)->lineEdit(), Qt::Key_Escape);
    QCOMPARE(window->field(FrmAnweisender::Mandant)->text(), QStringLiteral("Verein A"));
    // Answered by the Yes still pending from above, this delete removes Verein A, and the next
    // client takes its place.
    window->deleteButton()->click();
    QCOMPARE(allClients(m_home->db()), QStringLiteral("Verein B|DE98ZZZ09999999999|DE89370400440532013000"));
    QCOMPARE(window->field(FrmAnweisender::Mandant)->text(), QStringLiteral("Verein B"));
}

void TestFrmAnweisender::archivedFilesWithTotalAndExport()
{
    const QString iban = QStringLiteral("DE89370400440532013000");
    // Two archived files for Verein A: a COR1 direct debit over 30.50 with two records, and a
    // transfer over 10 with one record.
    addClient(m_home->db(), QStringLiteral("Verein A"), QStringLiteral("DE98ZZZ09999999999"), iban);
    m_home->db().execute(
        QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, AnzahlDatensaetze, Kontrollsumme, "
                       "SEPAID, Kontoinhaber, IBAN, LastCode, DatumAnlage) VALUES "
                       "(1, 'DD', '2026-03-02', 2, 30.5, 'DE98ZZZ09999999999', 'Verein A', :iban, 'COR1', "
                       "'2026-03-01 10:00:00'), "
                       "(2, 'TRF', '2026-04-02', 1, 10, 'DE98ZZZ09999999999', 'Verein A', :iban, '', "
                       "'2026-04-01 10:00:00')"),
        {{QStringLiteral("iban"), iban}});
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    QCOMPARE(window->paymentModel()->rowCount(), 2);
    // Row 1 holds the March COR1 file, so the later April transfer is listed first.
    QCOMPARE(window->paymentModel()->index(1, 2).data().toString(), QStringLiteral("Eil-Lastschrift"));
    // The expected 20,50 € equals the direct debit's 30.50 less the transfer's 10.
    QCOMPARE(window->sumLabel()->text(), QStringLiteral("20,50 €"));
    saveScreenshot(window, QStringLiteral("frmAnweisender_dateien"));

    // The list menu offers the client's overview and the two exports; Excel writes every row.
    QStringList entries;
    for (QAction *action : window->listMenu()->actions())
        entries << action->text();
    // An empty text stands for the separator between the reports and the exports.
    QCOMPARE(entries,
             (QStringList {QStringLiteral("Vorschau"), QStringLiteral("Drucken"), QString(),
                           QStringLiteral("Export (Excel)"), QStringLiteral("Export (Text)")}));
    window->listMenu()->findChild<QAction *>(QStringLiteral("mnuVorschau"))->trigger();
    ReportPreview *preview = nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *p = qobject_cast<ReportPreview *>(w); p && p->isVisible())
            preview = p;
    }
    QVERIFY(preview);
    QCOMPARE(preview->objectName(), QStringLiteral("rptBuchungsUebersichtAnweisender"));
    // The overview holds both files and names the client's SEPA ID.
    QCOMPARE(preview->report().data.rows.size(), 2);
    QCOMPARE(preview->report().layout.text(QStringLiteral("lblSEPAID")), QStringLiteral("DE98ZZZ09999999999"));
    preview->close();
    const QString path = m_home->path(QStringLiteral("dateien.csv"));
    // The queued path answers the export's save dialog. The export then asks question 18, and no
    // answer to it is queued.
    dialogs.answerFile(path);
    window->listMenu()->findChild<QAction *>(QStringLiteral("mnuExportExcel"))->trigger();
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(18)});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), QStringLiteral("Datum Zahlung;Art;Typ;Anzahl;Betrag;ID"));
    // Amounts use the German decimal comma and the € sign, and the last column is the file's
    // SEPAIndex.
    QCOMPARE(lines.value(2), QStringLiteral("02.03.2026;Lastschrift;Eil-Lastschrift;2;30,50 €;1"));

    // Switched to English, the list speaks English too.
    AppState::instance().LanguageCode = QStringLiteral("GB");
    window->languageChanged();
    AppState::instance().LanguageCode = QStringLiteral("DE");
    QStringList english;
    for (int column = 0; column < 3; ++column)
        english << window->paymentModel()->index(1, column).data().toString();
    // In English the date is shown as ISO text, and type and kind are translated.
    QCOMPARE(english, (QStringList {"2026-03-02", "Direct debit", "COR1 direct debit"}));
}

void TestFrmAnweisender::startButton_data()
{
    // Each row gives the text put into the URL field, the kind of the single dialog expected, and
    // that dialog's text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("web address") << "https://bank.example" << int(Kind::OpenUrl) << "https://bank.example";
    QTest::newRow("www in capitals") << "WWW.bank.example" << int(Kind::OpenUrl) << "http://www.bank.example";
    // A bare name is neither address nor file, so message 180 names it.
    QTest::newRow("a name is refused") << "HTTP-Banking" << int(Kind::Message) << MessageText(180).arg("HTTP-Banking");
    QTest::newRow("program with argument is no file")
        << "/opt/bank/start --konto 1" << int(Kind::Message) << MessageText(181).arg("/opt/bank/start --konto 1");
}

void TestFrmAnweisender::startButton()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, target);
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    // With the URL field empty, the start button raises nothing.
    window->startButton()->click();
    QVERIFY(dialogs.entries().isEmpty());
    window->field(FrmAnweisender::Url)->setText(text);
    window->startButton()->click();
    // Exactly one dialog is expected, either the opened URL or the refusal message.
    QCOMPARE(dialogs.entries().size(), 1);
    QCOMPARE(int(dialogs.entries().first().kind), kind);
    QCOMPARE(dialogs.entries().first().text, target);
}

void TestFrmAnweisender::programChosenInAFileDialog()
{
    // The banking program is chosen with the field's file dialog; the start shows it first.
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    dialogs.answerFile(QStringLiteral("/bin/true"));
    // The field's own fieldButton opens a file dialog, which the queued path answers.
    window->field(FrmAnweisender::Url)->findChild<QAbstractButton *>(QStringLiteral("fieldButton"))->click();
    QCOMPARE(window->field(FrmAnweisender::Url)->text(), QStringLiteral("/bin/true"));
    dialogs.clear();
    dialogs.answerQuestion(true);
    window->startButton()->click();
    // Before starting, the window asks question 184 naming the program. Only after the queued Yes
    // is the program recorded as started.
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(184).arg(QStringLiteral("/bin/true"))});
    QCOMPARE(dialogs.texts(Kind::StartProgram), QStringList {QStringLiteral("/bin/true")});
}

void TestFrmAnweisender::mailAddressChecked_data()
{
    // Each row gives an address and whether the mail link must open.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("valid") << "info@verein.example" << true;
    QTest::newRow("no at sign") << "info.verein.example" << false;
    QTest::newRow("no dot after the at sign") << "info.verein@example" << false;
    // An address carrying a query is refused outright, unlike in the payee window, which encodes
    // the query into the path.
    QTest::newRow("query naming an attachment") << "info@verein.example?attach=/home/u/x" << false;
}

void TestFrmAnweisender::mailAddressChecked()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    window->field(FrmAnweisender::Email)->setText(address);
    window->mailButton()->menu()->findChild<QAction *>(QStringLiteral("mnuStandardClient"))->trigger();
    // A valid address opens mailto: plus the address. Any other shows message 20 and opens
    // nothing.
    if (opened) {
        QCOMPARE(dialogs.texts(Kind::OpenUrl), QStringList {QStringLiteral("mailto:") + address});
    } else {
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(20)});
        QCOMPARE(dialogs.count(Kind::OpenUrl), 0);
    }
}

void TestFrmAnweisender::switchedToEnglish()
{
    auto *window = openChild<FrmAnweisender>();
    // Both the application state and the window are switched, so texts set from either source turn
    // English.
    AppState::instance().LanguageCode = QStringLiteral("GB");
    SpracheAnwenden(window, QStringLiteral("GB"));
    const QStringList texts {FormularTitel(window),
                             window->tabs()->tabText(0),
                             window->field(FrmAnweisender::GlaeubigerId)->caption(),
                             window->newButton()->text(),
                             window->sumCaption()->text(),
                             window->paymentModel()->headerData(0, Qt::Horizontal).toString()};
    // German is restored before the comparison, because a failing QCOMPARE would return and leave
    // English for later tests.
    AppState::instance().LanguageCode = QStringLiteral("DE");
    QCOMPARE(texts,
             (QStringList {QStringLiteral("Client"), QStringLiteral("Account information (F1)"),
                           QStringLiteral("Creditor ID"), QStringLiteral("&New"), QStringLiteral("Sum:"),
                           QStringLiteral("Payment date")}));
    saveScreenshot(window, QStringLiteral("frmAnweisender_englisch"));
}

// "Aus Programm" opens the program's e-mail window for the client's address, "Einstellung" its
// settings window.
void TestFrmAnweisender::mailFromTheProgram()
{
    // Neither menu entry may open a URL. Both open child windows of the program instead.
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    window->field(FrmAnweisender::Email)->setText(QStringLiteral("info@verein.example"));
    QMenu *menu = window->mailButton()->menu();
    menu->findChild<QAction *>(QStringLiteral("mnuAusProgramm"))->trigger();
    auto *mail = qobject_cast<FrmEmail *>(ChildWindows::find(QStringLiteral("frmEmail")));
    QVERIFY(mail);
    // The e-mail window's field 4 is expected to receive the client's address.
    QCOMPARE(mail->field(4)->text(), QStringLiteral("info@verein.example"));
    QCOMPARE(dialogs.count(Kind::OpenUrl), 0);
    menu->findChild<QAction *>(QStringLiteral("mnuEinstellung"))->trigger();
    QVERIFY(ChildWindows::find(QStringLiteral("frmEmailEinstellung")));
}

// "Neu" and a client from its name, IBAN and creditor identifier alone: a German IBAN, typed
// with blanks, brings bank code, account, bank name and BIC. A name that another client
// holds already (in any capitals) is refused with a word, since bookings and files could no
// longer be told apart.
void TestFrmAnweisender::newClient_data()
{
    // Each row gives the new client's name, the IBAN as typed, the message expected (empty for
    // none), and all clients expected afterwards.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("clients");
    const QString verein = QStringLiteral("Verein|DE98ZZZ09999999999|DE89370400440532013000");
    QTest::newRow("from the IBAN") << "Chor"
                                   << "de43 5001 0517 0012 3456 78" << QString()
                                   << verein + QStringLiteral(";Chor|DE98ZZZ09999999999|DE43500105170012345678");
    // A name with a trailing blank and different capitals is still taken. Message 200 names it
    // trimmed as "VEREIN", and the table keeps only the original client.
    QTest::newRow("name taken") << "VEREIN "
                                << "DE43500105170012345678" << MessageText(200).arg(QStringLiteral("VEREIN")) << verein;
}

void TestFrmAnweisender::newClient()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, clients);
    // One existing client named "Verein", which the second row collides with.
    addClient(m_home->db(), QStringLiteral("Verein"), QStringLiteral("DE98ZZZ09999999999"),
              QStringLiteral("DE89370400440532013000"));
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    QTest::mouseClick(window->newButton(), Qt::LeftButton);
    QTest::keyClicks(window->field(FrmAnweisender::Mandant)->lineEdit(), name);
    // Both rows type the same IBAN, so its expansion into bank code 50010517, account 0012345678
    // and BIC INGDDEFFXXX is checked in each. Only the name decides whether the save succeeds.
    typeAndLeave(window->field(FrmAnweisender::IBAN), typed);
    QCOMPARE(window->field(FrmAnweisender::BLZ)->text(), QStringLiteral("50010517"));
    QCOMPARE(window->field(FrmAnweisender::Konto)->text(), QStringLiteral("0012345678"));
    QVERIFY(!window->field(FrmAnweisender::Bankname)->text().isEmpty());
    QCOMPARE(window->field(FrmAnweisender::BICFI)->text(), QStringLiteral("INGDDEFFXXX"));
    QTest::keyClicks(window->field(FrmAnweisender::GlaeubigerId)->lineEdit(), QStringLiteral("DE98ZZZ09999999999"));
    dialogs.answerQuestion(true);
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    // The first row expects no message, and the second exactly the refusal.
    QCOMPARE(dialogs.texts(Kind::Message), message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(allClients(m_home->db()), clients);
}

// A client's new name reaches its open bookings, which go by its ID and so stay its own.
void TestFrmAnweisender::renamedClientKeepsItsBookings()
{
    // One open booking (ArchivJN 0), linked to the client through MandantID and carrying its old
    // name.
    addClient(m_home->db(), QStringLiteral("Verein"), QStringLiteral("DE98ZZZ09999999999"),
              QStringLiteral("DE89370400440532013000"));
    m_home->db().execute(QStringLiteral("INSERT INTO Buchungen (MandantID, Mandant, Mandat, Betrag, ArchivJN) "
                                        "SELECT ID, Kontoinhaber, 'M-1', 5, 0 FROM Anweisender"));
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAnweisender>();
    // The client is renamed in place and saved with the queued Yes.
    window->field(FrmAnweisender::Mandant)->setText(QStringLiteral("Verein e.V."));
    dialogs.answerQuestion(true);
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    QCOMPARE(dialogs.count(Kind::Message), 0);
    // The join goes by ID, so it finds the booking and shows that its stored name followed the
    // rename.
    QCOMPARE(m_home->db()
                 .scalar(QStringLiteral("SELECT b.Mandant FROM Buchungen b JOIN Anweisender a ON a.ID = b.MandantID"))
                 .toString(),
             QStringLiteral("Verein e.V."));
}

// Generates the main() that runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestFrmAnweisender)
#include "tst_frmanweisender.moc"
