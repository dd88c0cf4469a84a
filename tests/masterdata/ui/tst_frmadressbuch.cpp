/*
 * Exercises the payee window FrmAdressbuch through Qt Test against a real database. Each test
 * starts from a fresh TestHome seeded in init with two payees, M-1 and then M-2. Each test opens
 * the window with openChild, drives its fields, buttons and menus, and checks both the widgets and
 * the Adressbuch table. ScriptedDialogService sits between the window and the user: tests queue
 * answers with answerQuestion or answerFile before the click that asks, and read back every
 * question, message and opened URL it recorded. cleanup closes child windows before dropping the
 * home, so no window outlives its database.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "db/cursor.h"
#include "db/database.h"
#include "masterdata/ui/frmadressbuch.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/reportpreview.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

using Kind = ScriptedDialogService::Kind;

namespace {
// Inserts one Adressbuch row in which only mandate, name and IBAN vary. Bank code, account, bank
// name, BIC, Fibukonto '*', street and town are fixed. Values are bound as named parameters, so a
// name with an apostrophe such as "Luca D'Angelo" needs no quoting.
void addPayee(Database &db, const QString &mandat, const QString &name, const QString &iban)
{
    db.execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, Land, BLZ, Konto, Bankname, IBAN, BICFI, "
                              "Fibukonto, Strasse, Ort) VALUES (:mandat, :name, 'DE', '37040044', '0532013000', "
                              "'Commerzbank', :iban, 'COBADEFFXXX', '*', 'Hauptstraße', 'Köln')"),
               {{QStringLiteral("mandat"), mandat}, {QStringLiteral("name"), name}, {QStringLiteral("iban"), iban}});
}

// Joins every row as Mandat|Empfaenger|IBAN with ';' between rows, in ID order, for example
// "M-1|Erika Muster|DE89...;M-2|...". Comparing the result before and after an action shows
// whether a save or delete touched any row. On an empty table group_concat gives NULL, which
// toString turns into an empty string.
QString allPayees(Database &db)
{
    return db
        .scalar(QStringLiteral("SELECT group_concat(Mandat || '|' || Empfaenger || '|' || IBAN, ';') FROM "
                               "(SELECT * FROM Adressbuch ORDER BY ID)"))
        .toString();
}

// kIbanA holds the same bank code 37040044 and account 0532013000 that addPayee writes; it is
// M-1's IBAN. kIbanB, given to M-2, carries a different bank code and account, so an IBAN search
// can tell the two rows apart.
const QString kIbanA = QStringLiteral("DE89370400440532013000");
const QString kIbanB = QStringLiteral("DE02120300000000202051");
} // namespace

class TestFrmAdressbuch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }
    // Every test starts with exactly two payees, M-1 before M-2 by ID, so M-1 is the row the
    // window opens on.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        addPayee(m_home->db(), QStringLiteral("M-1"), QStringLiteral("Erika Muster"), kIbanA);
        addPayee(m_home->db(), QStringLiteral("M-2"), QStringLiteral("Luca D'Angelo"), kIbanB);
    }
    // Windows are closed first, while the database they read is still open.
    void cleanup()
    {
        closeChildWindows();
        m_home.reset();
    }

    void opensOnTheFirstEntry();
    void search_data();
    void search();
    void failedSearchThenDeleteAndSave();
    void savingEditsTheEntryOfMandateAndIban();
    void ibanAfterTheCountryLayout_data();
    void ibanAfterTheCountryLayout();
    void unknownBankIsNoValue();
    void picture();
    void reportEntries();
    void newPayeeFromAnIbanAlone_data();
    void newPayeeFromAnIbanAlone();
    void mailLinkHoldsOnlyTheAddress();

private:
    // Owned by the fixture for one test only; it is created in init and destroyed in cleanup.
    std::unique_ptr<TestHome> m_home;
};

// The window opens on the first row, which has no payments, so the sum reads zero. navButton(0) is
// disabled on the first row, navButton(2) steps forward, and navButton(3) is disabled on the last
// row.
void TestFrmAdressbuch::opensOnTheFirstEntry()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAdressbuch>();
    QCOMPARE(window->windowTitle(), QStringLiteral("Empfänger"));
    QCOMPARE(window->field(FrmAdressbuch::Mandat)->text(), QStringLiteral("M-1"));
    QCOMPARE(window->field(FrmAdressbuch::Fibukonto)->value(), QStringLiteral("*"));
    QCOMPARE(window->field(FrmAdressbuch::Land)->value(), QStringLiteral("DE"));
    QCOMPARE(window->sumCaption()->text(), QStringLiteral("Summe:"));
    QCOMPARE(window->sumLabel()->text(), QStringLiteral("0,00 €"));
    QVERIFY(!window->navButton(0)->isEnabled());
    window->navButton(2)->click();
    QCOMPARE(window->field(FrmAdressbuch::Mandat)->text(), QStringLiteral("M-2"));
    // A second forward step on the last row leaves M-2 in place.
    window->navButton(2)->click();
    QCOMPARE(window->field(FrmAdressbuch::Mandat)->text(), QStringLiteral("M-2"));
    QVERIFY(!window->navButton(3)->isEnabled());
    // F2 shows the address, Escape the stored row again.
    QTest::keyClick(window->field(FrmAdressbuch::Mandat)->lineEdit(), Qt::Key_F2);
    QCOMPARE(window->tabs()->currentIndex(), 1);
    // The typed town is never saved, so Escape must bring back the stored "Köln".
    window->field(FrmAdressbuch::Ort)->setText(QStringLiteral("getippt"));
    QTest::keyClick(window->field(FrmAdressbuch::Ort)->lineEdit(), Qt::Key_Escape);
    QCOMPARE(window->field(FrmAdressbuch::Ort)->text(), QStringLiteral("Köln"));
    QTest::keyClick(window->field(FrmAdressbuch::Ort)->lineEdit(), Qt::Key_F1);
    QCOMPARE(window->tabs()->currentIndex(), 0);
    // Neither navigation nor the keys may raise any dialog.
    QVERIFY(dialogs.entries().isEmpty());
    saveScreenshot(window, QStringLiteral("frmAdressbuch"));
}

// Each row names a field, the text typed into it and confirmed with Enter, and the mandate that
// must be shown afterwards.
void TestFrmAdressbuch::search_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::newRow("name with apostrophe") << int(FrmAdressbuch::Kontoinhaber) << "D'Angelo"
                                          << "M-2";
    // The mandate is typed in lower case, so the search must ignore case.
    QTest::newRow("mandate, any case") << int(FrmAdressbuch::Mandat) << "m-2"
                                       << "M-2";
    // "1203000" occurs only inside kIbanB, so only M-2 can match.
    QTest::newRow("part of the IBAN") << int(FrmAdressbuch::IBAN) << "1203000"
                                      << "M-2";
    // Both seeded rows hold account 0532013000, so "0532" matches both, and the expected result is
    // M-1 even when M-2 is shown.
    QTest::newRow("account") << int(FrmAdressbuch::Konto) << "0532"
                             << "M-1";
}

void TestFrmAdressbuch::search()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, found);
    auto *window = openChild<FrmAdressbuch>();
    // Moves to the row that is not expected before searching. If M-1 is expected, button 3 goes to
    // M-2; otherwise button 0 stays on M-1. A search that did nothing would therefore fail the
    // comparison.
    window->navButton(found == QLatin1String("M-1") ? 3 : 0)->click();
    typeAndEnter(window->field(FrmAdressbuch::Field(field)), text);
    QVERIFY(window->rowShown());
    QCOMPARE(window->field(FrmAdressbuch::Mandat)->text(), found);
}

void TestFrmAdressbuch::failedSearchThenDeleteAndSave()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAdressbuch>();
    // This IBAN belongs to no payee, so the search must leave no row shown.
    typeAndEnter(window->field(FrmAdressbuch::IBAN), QStringLiteral("DE02500105170137075030"));
    QVERIFY(!window->rowShown());
    // The searched field keeps its text, the account fields are empty, the address stays.
    QCOMPARE(window->field(FrmAdressbuch::IBAN)->text(), QStringLiteral("DE02500105170137075030"));
    QCOMPARE(window->field(FrmAdressbuch::Mandat)->text(), QString());
    QCOMPARE(window->field(FrmAdressbuch::BLZ)->text(), QString());
    QCOMPARE(window->field(FrmAdressbuch::Land)->value(), QString());
    QCOMPARE(window->field(FrmAdressbuch::Strasse)->text(), QStringLiteral("Hauptstraße"));

    // "Löschen" deletes nothing the user cannot see.
    dialogs.answerQuestion(true);
    // The queued Yes goes unused, because with no row shown the delete asks nothing.
    window->deleteButton()->click();
    QVERIFY(dialogs.entries().isEmpty());
    // Snapshot of both seeded rows, used later to prove that the save only appends.
    const QString before = allPayees(m_home->db());
    QCOMPARE(before, QStringLiteral("M-1|Erika Muster|") + kIbanA + QStringLiteral(";M-2|Luca D'Angelo|") + kIbanB);

    // Saving asks whether to add the payee, and adds it with an ISO date.
    dialogs.clear();
    typeAndLeave(window->field(FrmAdressbuch::Mandat), QStringLiteral("M-3"));
    // The date is typed as dd.MM.yyyy; the database must receive 2026-01-15.
    window->field(FrmAdressbuch::Ausstellungsdatum)->setText(QStringLiteral("15.01.2026"));
    typeAndLeave(window->field(FrmAdressbuch::Kontoinhaber), QStringLiteral("Neue Zahlerin"));
    // setValue reports whether the combo accepted the value; "DE" must be one of its entries.
    QVERIFY(window->field(FrmAdressbuch::Land)->setValue(QStringLiteral("DE")));
    typeAndLeave(window->field(FrmAdressbuch::BLZ), QStringLiteral("50010517"));
    // The nine-digit account is padded to ten digits (0137075030). Bank code 50010517 and the
    // padded account, behind DE and check digits 02, give the very IBAN searched for above.
    typeAndLeave(window->field(FrmAdressbuch::Konto), QStringLiteral("137075030"));
    QCOMPARE(window->field(FrmAdressbuch::IBAN)->text(), QStringLiteral("DE02500105170137075030"));
    // Two Yes answers are queued, one for each question the save asks, and they are consumed in
    // the order asked.
    dialogs.answerQuestion(true);
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    // First the save question, then the question whether to add a new payee.
    QCOMPARE(dialogs.texts(Kind::Question), (QStringList {MessageText(14), MessageText(16)}));
    QCOMPARE(allPayees(m_home->db()), before + QStringLiteral(";M-3|Neue Zahlerin|DE02500105170137075030"));
    QCOMPARE(
        m_home->db().scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch WHERE Mandat = 'M-3'")).toString(),
        QStringLiteral("2026-01-15"));
    // After the insert, the new row counts as shown.
    QVERIFY(window->rowShown());
}

void TestFrmAdressbuch::savingEditsTheEntryOfMandateAndIban()
{
    ScriptedDialogService dialogs;
    // The window still shows M-1, yet the save targets the row that matches the typed mandate and
    // IBAN.
    auto *window = openChild<FrmAdressbuch>();
    // Shown is M-1; mandate and IBAN of M-2 typed in make the save change M-2.
    window->field(FrmAdressbuch::Mandat)->setText(QStringLiteral("M-2"));
    window->field(FrmAdressbuch::IBAN)->setText(kIbanB);
    // An empty issue date must be stored as NULL, not as an empty text.
    window->field(FrmAdressbuch::Ausstellungsdatum)->setText(QString());
    window->field(FrmAdressbuch::Kontoinhaber)->setText(QStringLiteral("Luca D'Angelo-Rossi"));
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    // An existing row is changed, so only the save question is asked, without the add question.
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(14)});
    // M-1 is untouched and only M-2's name changed, which proves that the shown row did not decide
    // the target.
    QCOMPARE(allPayees(m_home->db()),
             QStringLiteral("M-1|Erika Muster|") + kIbanA + QStringLiteral(";M-2|Luca D'Angelo-Rossi|") + kIbanB);
    QVERIFY(
        m_home->db().scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch WHERE Mandat = 'M-2'")).isNull());
    QCOMPARE(window->field(FrmAdressbuch::Mandat)->text(), QStringLiteral("M-2"));
}

// Each row gives a country, bank code and account, and the IBAN the window must derive from them.
// An empty IBAN means none can be built.
void TestFrmAdressbuch::ibanAfterTheCountryLayout_data()
{
    QTest::addColumn<QString>("land");
    QTest::addColumn<QString>("blz");
    QTest::addColumn<QString>("konto");
    QTest::addColumn<QString>("iban");
    // Five-digit Swiss bank code plus twelve-digit account: 00762011623852957 behind CH93.
    QTest::newRow("Swiss account of twelve digits") << "CH"
                                                    << "00762"
                                                    << "011623852957"
                                                    << "CH9300762011623852957";
    // An eleven-digit account does not fit the ten-digit German account slot, so no IBAN results.
    QTest::newRow("German account too long") << "DE"
                                             << "37040044"
                                             << "12345678901"
                                             << "";
}

void TestFrmAdressbuch::ibanAfterTheCountryLayout()
{
    QFETCH(QString, land);
    QFETCH(QString, blz);
    QFETCH(QString, konto);
    QFETCH(QString, iban);
    auto *window = openChild<FrmAdressbuch>();
    // The window starts with M-1's IBAN, which must not survive the change of country and bank
    // data.
    QCOMPARE(window->field(FrmAdressbuch::IBAN)->text(), kIbanA);
    QVERIFY(window->field(FrmAdressbuch::Land)->setValue(land));
    typeAndLeave(window->field(FrmAdressbuch::BLZ), blz);
    typeAndLeave(window->field(FrmAdressbuch::Konto), konto);
    // Never the IBAN of the row shown before.
    QCOMPARE(window->field(FrmAdressbuch::IBAN)->text(), iban);
}

void TestFrmAdressbuch::unknownBankIsNoValue()
{
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAdressbuch>();
    // 99999999 matches no bank, so BIC and bank name get the marker text instead of a value.
    typeAndLeave(window->field(FrmAdressbuch::BLZ), QStringLiteral("99999999"));
    QCOMPARE(window->field(FrmAdressbuch::BICFI)->text(), QStringLiteral("Nicht ermittelbar"));
    const QString before = allPayees(m_home->db());
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    // Exactly one message is shown. It counts two empty fields: the marker text counts as no value
    // in both BIC and bank name.
    QCOMPARE(dialogs.count(Kind::Message), 1);
    QVERIFY(dialogs.texts(Kind::Message).first().startsWith(QStringLiteral("Sie haben 2 Feld(er)")));
    // The refused save leaves M-1's stored bank code and all other rows unchanged.
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT BLZ FROM Adressbuch WHERE Mandat = 'M-1'")).toString(),
             QStringLiteral("37040044"));
    QCOMPARE(allPayees(m_home->db()), before);
}

// Picture filter, picture loading, saving the path, and a picture whose file later disappears.
void TestFrmAdressbuch::picture()
{
    // The file dialog offers the pictures Qt reads, and no Windows metafiles.
    const QString filter = MasterDataWindow::pictureFilter();
    QVERIFY(filter.contains(QStringLiteral("*.png")));
    QVERIFY(filter.contains(QStringLiteral("*.jpg")));
    QVERIFY(!filter.contains(QStringLiteral("wmf")));
    QVERIFY(!filter.contains(QStringLiteral("emf")));

    // A 40×20 PNG written into the test home gives a known width to check after loading.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = m_home->path(QStringLiteral("logo.png"));
    QVERIFY(image.save(path));
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAdressbuch>();
    // The queued file name answers the file dialog opened by the load button.
    dialogs.answerFile(path);
    window->loadPictureButton()->click();
    QCOMPARE(window->picturePath(), path);
    QCOMPARE(window->picture()->pixmap().width(), 40);
    dialogs.answerQuestion(true);
    window->saveButton()->click();
    // Only the path is stored in Logo, not the image data.
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Logo FROM Adressbuch WHERE Mandat = 'M-1'")).toString(), path);

    // A stored picture that is gone shows an empty area and keeps its path.
    QVERIFY(QFile::remove(path));
    // Stepping to M-2 and back to the first row reloads M-1 from the table, now without its file.
    window->navButton(2)->click();
    window->navButton(0)->click();
    QVERIFY(window->picture()->pixmap().isNull());
    QCOMPARE(window->picturePath(), path);
    // Removing the picture clears the path, so the next save stores no logo.
    window->deletePictureButton()->click();
    QCOMPARE(window->picturePath(), QString());
}

// The list's report entries: the payee's overview (the logo only in the preview) and the bank
// voucher of the selected line's file.
void TestFrmAdressbuch::reportEntries()
{
    // Gives M-1 a real logo file, so the overview report can carry an image.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString logo = m_home->path(QStringLiteral("logo.png"));
    QVERIFY(image.save(logo));
    m_home->db().execute(QStringLiteral("UPDATE Adressbuch SET Logo = :logo WHERE Mandat = 'M-1'"),
                         {{QStringLiteral("logo"), logo}});
    // One transfer file with index 4 and one detail line for M-1's mandate and IBAN. Together they
    // make the single line in the payment list.
    m_home->db().execute(
        QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Kontoinhaber, IBAN, NachrichtenID, DatumAnlage) VALUES "
                       "(4, 'TRF', 'Verein A', 'DE02120300000000202051', 'ID-260401-0900', '2026-04-01 09:00:00')"));
    m_home->db().execute(QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, Empfaenger, IBAN, "
                                        "Betrag, Verwendungszweck, DatumAnlage) VALUES (4, 'TRF', 1, 'M-1', "
                                        "'Erika Muster', :iban, 25, 'Auslagen', '2026-04-01 09:00:00')"),
                         {{QStringLiteral("iban"), kIbanA}});
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAdressbuch>();
    QCOMPARE(window->paymentModel()->rowCount(), 1);
    // Returns the last visible ReportPreview among all widgets, or null when none is shown.
    const auto shownPreview = [] {
        ReportPreview *found = nullptr;
        for (QWidget *w : QApplication::allWidgets()) {
            if (auto *p = qobject_cast<ReportPreview *>(w); p && p->isVisible())
                found = p;
        }
        return found;
    };

    // The payee's reports, then apart the bank voucher, then the exports.
    QStringList entries;
    // Separators are written as "-", so the comparison checks grouping as well as names and order.
    for (const QAction *action : window->listMenu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    QCOMPARE(entries,
             (QStringList {"mnuVorschau", "mnuDrucken", "-", "mnuBankbelegVorschau", "mnuBankbelegDrucken", "-",
                           "mnuExportExcel", "mnuExportText"}));

    window->listMenu()->findChild<QAction *>(QStringLiteral("mnuVorschau"))->trigger();
    ReportPreview *overview = shownPreview();
    QVERIFY(overview);
    QCOMPARE(overview->objectName(), QStringLiteral("rptBuchungsUebersicht"));
    // The overview is made for the shown payee, M-1.
    QCOMPARE(overview->report().layout.text(QStringLiteral("lblEmpfaenger")), QStringLiteral("Erika Muster"));
    QCOMPARE(overview->report().data.rows.size(), 1);
    QVERIFY(!overview->report().data.logo.isNull());
    overview->close();
    // Processes pending deferred deletions, so the closed overview is cleaned up before the next
    // report opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The test expects this entry to produce a visible preview named rptSepaUe, built from the
    // selected line's file.
    window->listMenu()->findChild<QAction *>(QStringLiteral("mnuBankbelegDrucken"))->trigger();
    ReportPreview *voucher = shownPreview();
    QVERIFY(voucher);
    QCOMPARE(voucher->objectName(), QStringLiteral("rptSepaUe"));
    QCOMPARE(voucher->report().data.rows.size(), 1);
    voucher->close();
    // Neither report may raise a message.
    QVERIFY(dialogs.entries(Kind::Message).isEmpty());
}

// "Neu" and a payee known by name, IBAN and mandate alone: a German IBAN, typed with blanks,
// brings bank code, account, bank name and BIC; a foreign one needs neither bank code nor
// account. The IBAN is stored as the archive holds it, so the payee's payments are found.
void TestFrmAdressbuch::newPayeeFromAnIbanAlone_data()
{
    // Each row gives the IBAN as typed, the BIC and bank name to type by hand (empty when the
    // window must find them), and the six column values expected in the stored row.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QStringList>("stored"); // Land, BLZ, Konto, Bankname, IBAN, BICFI
    // Lower case with blanks: the stored IBAN is upper case without blanks, and bank code,
    // account, bank name and BIC come from the German bank code inside it.
    QTest::newRow("German") << "de89 3704 0044 0532 0130 00" << QString() << QString()
                            << QStringList {
                                   "DE",         "37040044", "0532013000", "Commerzbank", "DE89370400440532013000",
                                   "COBADEFFXXX"};
    // A foreign IBAN fills in nothing, so BIC and bank name are typed by hand, and bank code and
    // account stay empty.
    QTest::newRow("Austrian") << "AT61 1904 3002 3457 3201"
                              << "BKAUATWW"
                              << "UniCredit Bank Austria"
                              << QStringList {"AT",      "", "", "UniCredit Bank Austria", "AT611904300234573201",
                                              "BKAUATWW"};
}

void TestFrmAdressbuch::newPayeeFromAnIbanAlone()
{
    QFETCH(QString, typed);
    QFETCH(QString, bic);
    QFETCH(QString, bank);
    QFETCH(QStringList, stored);
    ScriptedDialogService dialogs;
    auto *window = openChild<FrmAdressbuch>();
    // "Neu" must empty the fields, even though the window opened on M-1.
    QTest::mouseClick(window->newButton(), Qt::LeftButton);
    QCOMPARE(window->field(FrmAdressbuch::Mandat)->text(), QString());
    QCOMPARE(window->field(FrmAdressbuch::IBAN)->text(), QString());
    // keyClicks types without leaving the field. The IBAN below uses typeAndLeave, because its
    // expansion is expected once the field is left.
    QTest::keyClicks(window->field(FrmAdressbuch::Mandat)->lineEdit(), QStringLiteral("M-9"));
    QTest::keyClicks(window->field(FrmAdressbuch::Kontoinhaber)->lineEdit(), QStringLiteral("Zoe Martin"));
    typeAndLeave(window->field(FrmAdressbuch::IBAN), typed);
    QCOMPARE(window->field(FrmAdressbuch::IBAN)->text(), stored.at(4));
    QCOMPARE(window->field(FrmAdressbuch::Land)->value(), stored.at(0));
    // Only the foreign row supplies BIC and bank name to type.
    if (!bic.isEmpty())
        QTest::keyClicks(window->field(FrmAdressbuch::BICFI)->lineEdit(), bic);
    if (!bank.isEmpty())
        QTest::keyClicks(window->field(FrmAdressbuch::Bankname)->lineEdit(), bank);
    dialogs.answerQuestion(true);
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    // Asked only whether to save: "Neu" said already that this is a new entry.
    QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(14)});
    QCOMPARE(dialogs.count(Kind::Message), 0);
    // Exactly one row with the new mandate must exist, holding the normalized values.
    Cursor row = m_home->db().snapshot(QStringLiteral("SELECT * FROM Adressbuch WHERE Mandat = 'M-9'"));
    QCOMPARE(row.recordCount(), 1);
    QStringList values;
    for (const char *column : {"Land", "BLZ", "Konto", "Bankname", "IBAN", "BICFI"})
        values << row.text(QString::fromLatin1(column));
    QCOMPARE(values, stored);
    // A new payee gets '*' as its Fibukonto, the same value the seeded rows carry.
    QCOMPARE(row.text(QStringLiteral("Fibukonto")), QStringLiteral("*"));
}

// Generates the main() that runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestFrmAdressbuch)
void TestFrmAdressbuch::mailLinkHoldsOnlyTheAddress()
{
    // The address book hands the text over unchecked, but never as a query that names an
    // attachment or further recipients.
    ScriptedDialogService dialogs;
    // The mailto link must carry the whole text as its path, with '?' and '&' encoded, so a mail
    // program sees no attach or cc parameters.
    auto *window = openChild<FrmAdressbuch>();
    window->field(FrmAdressbuch::Email)->setText(QStringLiteral("a@b.de?attach=/home/u/x&cc=c@d.de"));
    window->mailButton()->menu()->findChild<QAction *>(QStringLiteral("mnuStandardClient"))->trigger();
    const QStringList opened = dialogs.texts(ScriptedDialogService::Kind::OpenUrl);
    QCOMPARE(opened.size(), 1);
    // Parsing the opened text back shows how a mail client would read it.
    const QUrl link(opened.first());
    QCOMPARE(link.scheme(), QStringLiteral("mailto"));
    QVERIFY(!link.hasQuery());
    QCOMPARE(link.path(), QStringLiteral("a@b.de?attach=/home/u/x&cc=c@d.de"));
}

#include "tst_frmadressbuch.moc"
