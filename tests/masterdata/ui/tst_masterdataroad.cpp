/*
 * Drives whole roads through the main window, from master data to a written SEPA file. Road holds
 * a fresh data folder, the started main window and scripted dialogs. Its helpers enter the client
 * through "Mandant" and payees through "Kunden". They load a two-line CSV into the workspace
 * FrmDTA and write the file through the modal FrmSEPA dialog. Each test calls open, then
 * addClient, before the workspace, because the workspace picks the first client in its list. The
 * written XML is checked against the schema and for the typed data.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmmdi.h"
#include "base/appstate.h"
#include "db/cursor.h"
#include "db/database.h"
#include "import/ui/frmdta.h"
#include "import/ui/frmeinstellung.h"
#include "masterdata/ui/frmadressbuch.h"
#include "masterdata/ui/frmanweisender.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/paymentlistmodel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

using Kind = ScriptedDialogService::Kind;

namespace {
// The client name, typed as both the client key and the name shown in the file.
const QString kClient = QStringLiteral("SPORTVEREIN KOELN");
const QString kCreditorId = QStringLiteral("DE98ZZZ09999999999");
// The IBAN that bank code 37040044 and account 532013000 give; the client and every typed payee
// use that pair.
const QString kErikaIban = QStringLiteral("DE89370400440532013000");

// Reads the whole file as UTF-8; a file that cannot be opened gives an empty string, so every
// later contains check fails.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The data folder, the main window and the scripted dialogs of one road.
struct Road
{
    // main is declared last, so it is destroyed first, before the dialogs and the data folder it
    // uses.
    TestHome home;
    ScriptedDialogService dialogs;
    std::unique_ptr<FrmMDI> main;

    bool open()
    {
        // A folder that fails to open stops the road before any window exists.
        if (!home.open())
            return false;
        main = std::make_unique<FrmMDI>();
        main->show();
        main->startUp();
        main->resize(1366, 768);
        // Clearing after startUp keeps whatever start-up recorded out of the road's checks.
        dialogs.clear();
        return true;
    }

    // Opens a window through its entry of the toolbar menus.
    template<class T> T *openFromToolbar(const QString &key, const QString &form)
    {
        // Toolbar entries are found by object name. Both a missing entry and a window of another
        // type give nullptr.
        auto *entry = main->findChild<QAction *>(key);
        if (!entry)
            return nullptr;
        entry->trigger();
        return qobject_cast<T *>(ChildWindows::find(form));
    }

    // "Adressen" › "Mandant", "Neu", the client typed in and saved.
    bool addClient()
    {
        // The window opens empty of clients, so "Neu" starts the only record the road will have.
        auto *window = openFromToolbar<FrmAnweisender>(QStringLiteral("btnMandant"), QStringLiteral("frmAnweisender"));
        if (!window)
            return false;
        window->newButton()->click();
        typeAndLeave(window->field(FrmAnweisender::Mandant), kClient);
        typeAndLeave(window->field(FrmAnweisender::BLZ), QStringLiteral("37040044"));
        typeAndLeave(window->field(FrmAnweisender::Konto), QStringLiteral("532013000"));
        typeAndLeave(window->field(FrmAnweisender::GlaeubigerId), kCreditorId);
        typeAndLeave(window->field(FrmAnweisender::Name), kClient);
        typeAndLeave(window->field(FrmAnweisender::Strasse), QStringLiteral("Sportplatzweg"));
        typeAndLeave(window->field(FrmAnweisender::HausNr), QStringLiteral("1"));
        typeAndLeave(window->field(FrmAnweisender::PLZ), QStringLiteral("50667"));
        typeAndLeave(window->field(FrmAnweisender::Ort), QStringLiteral("Köln"));
        // One Yes for the save question; a second question would find no queued answer.
        dialogs.answerQuestion(true);
        window->saveButton()->click();
        saveScreenshot(window, QStringLiteral("frmAnweisender_neu"));
        window->close();
        // Success means exactly one client row; a refused save leaves zero.
        return home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Anweisender")).toInt() == 1;
    }

    // "Adressen" › "Kunden": one payee with mandate, signature date and account, saved as new.
    bool addPayee(const QString &mandat, const QString &name, const QString &datum)
    {
        auto *window = openFromToolbar<FrmAdressbuch>(QStringLiteral("btnKunden"), QStringLiteral("frmAdressbuch"));
        if (!window)
            return false;
        typeAndLeave(window->field(FrmAdressbuch::Mandat), mandat);
        // The signature date is set directly in its field, while the other fields are typed and
        // left.
        window->field(FrmAdressbuch::Ausstellungsdatum)->setText(datum);
        typeAndLeave(window->field(FrmAdressbuch::Kontoinhaber), name);
        typeAndLeave(window->field(FrmAdressbuch::BLZ), QStringLiteral("37040044"));
        typeAndLeave(window->field(FrmAdressbuch::Konto), QStringLiteral("532013000"));
        dialogs.answerQuestion(true); // save?
        dialogs.answerQuestion(true); // a new entry?
        // Returns true whenever the window opened; callers check the stored rows themselves.
        window->saveButton()->click();
        saveScreenshot(window, QStringLiteral("frmAdressbuch_neu"));
        window->close();
        return true;
    }

    // The workspace with the first client chosen, the two payments loaded and taken over.
    FrmDTA *workspace()
    {
        auto *dta = openFromToolbar<FrmDTA>(QStringLiteral("btnAusDatei"), QStringLiteral("frmDTA"));
        if (!dta)
            return nullptr;
        // Row 0 of the client list, the only client in a fresh folder.
        dta->field(5)->selectListRow(0);
        // The signal is emitted after the selection so the workspace takes up the chosen client.
        emit dta->field(5)->valueChanged();
        // The IBAN column is empty in both rows, so each account comes from bank code and account
        // number; M-001 matches the mandate typed by addPayee.
        const QString csv = home.writeFile(QStringLiteral("zahlungen.csv"),
                                           "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                                           "M-001;Erika Muster;Beitrag 2026;12,50;37040044;532013000;DE;\r\n"
                                           "M-002;Max Beispiel;Beitrag 2026;24,00;10070000;1234567;DE;\r\n");
        // The answer is queued before the trigger, so the file question returns this CSV.
        dialogs.answerFile(csv);
        // Whenever the import settings dialog shows, its take-over button is pressed, so the
        // import goes on without a person.
        WhenModal<FrmEinstellung> settings([](FrmEinstellung *dialog) { dialog->takeOverButton()->click(); });
        dta->fromFileAction()->trigger();
        dta->selectAllBox()->click();
        // Selecting all rows first makes "next" carry both lines into the payment list.
        dta->nextButton()->click();
        return dta;
    }

    // The SEPA dialog writes the file into a folder of the data folder; its path, or empty.
    QString writeFile(FrmDTA *dta)
    {
        const QString out = home.path(QStringLiteral("out"));
        QDir().mkpath(out);
        bool written = false;
        // The file is created inside the modal dialog's handler; written records whether creation
        // reported success.
        WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
            dialog->txtLW()->setText(out);
            written = dialog->SepaDateiErstellen();
            dialog->accept();
        });
        dta->sepaButton()->click();
        // The dialog writes under the fixed name SEPA-LST.XML in the chosen folder.
        return written ? out + QStringLiteral("/SEPA-LST.XML") : QString();
    }
};
} // namespace

class TestMasterDataRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }
    void cleanup() { closeChildWindows(); }

    void clientFromTheWindowWritesAFile();
    void payeeOfTheAddressBookUsedByTheNextFile();
    void twoMandatesOnOneIbanSurviveStoringPayees();
};

void TestMasterDataRoad::clientFromTheWindowWritesAFile()
{
    Road road;
    QVERIFY(road.open());
    // A fresh folder holds no client, so the one counted later must come from the window.
    QCOMPARE(road.home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Anweisender")).toInt(), 0);
    // On failure the recorded messages are printed to show why the save was refused.
    QVERIFY2(road.addClient(), qPrintable(road.dialogs.texts(Kind::Message).join(QLatin1Char('\n'))));

    FrmDTA *dta = road.workspace();
    QVERIFY(dta);
    QCOMPARE(dta->field(5)->comboBox()->currentText(), kClient);
    // Field 0 shows the IBAN derived from the client's bank code and account.
    QCOMPARE(dta->field(0)->text(), kErikaIban);
    // Field 7 carries the creditor id typed into the client window.
    QCOMPARE(dta->field(7)->text(), kCreditorId);
    QCOMPARE(dta->paymentModel()->rowCount(), 2);
    const QString file = road.writeFile(dta);
    QVERIFY2(!file.isEmpty(), qPrintable(road.dialogs.texts(Kind::Message).join(QLatin1Char('\n'))));
    // The file must pass the schema before its contents are searched.
    const QStringList errors = sepaSchemaErrors(file);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    const QString xml = fileText(file);
    QVERIFY(xml.contains(QStringLiteral("<Id>") + kCreditorId + QStringLiteral("</Id>")));
    QVERIFY(xml.contains(QStringLiteral("<StrtNm>Sportplatzweg</StrtNm>")));
    QVERIFY(xml.contains(QStringLiteral("<TwnNm>Köln</TwnNm>")));
    QVERIFY(xml.contains(QStringLiteral("<Nm>") + kClient + QStringLiteral("</Nm>")));
}

void TestMasterDataRoad::payeeOfTheAddressBookUsedByTheNextFile()
{
    Road road;
    QVERIFY(road.open());
    QVERIFY(road.addClient());
    QVERIFY(road.addPayee(QStringLiteral("M-001"), QStringLiteral("Erika Muster"), QStringLiteral("01.03.2025")));
    // The date typed as "01.03.2025" is stored in ISO form.
    QCOMPARE(road.home.db()
                 .scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch WHERE Mandat = 'M-001'"))
                 .toString(),
             QStringLiteral("2025-03-01"));

    FrmDTA *dta = road.workspace();
    QVERIFY(dta);
    // The CSV has no date, so the workspace row takes the signature date from the address-book
    // entry with mandate M-001, shown in German form.
    QCOMPARE(dta->paymentModel()->row(0).Ausstellungsdatum, QStringLiteral("01.03.2025"));
    const QString file = road.writeFile(dta);
    QVERIFY(!file.isEmpty());
    QVERIFY(sepaSchemaErrors(file).isEmpty());
    const QString xml = fileText(file);
    QVERIFY(xml.contains(QStringLiteral("<MndtId>M-001</MndtId>")));
    // In the XML the same date appears again in ISO form.
    QVERIFY(xml.contains(QStringLiteral("<DtOfSgntr>2025-03-01</DtOfSgntr>")));
}

void TestMasterDataRoad::twoMandatesOnOneIbanSurviveStoringPayees()
{
    Road road;
    QVERIFY(road.open());
    QVERIFY(road.addClient());
    QVERIFY(road.addPayee(QStringLiteral("M-001"), QStringLiteral("Erika Muster"), QStringLiteral("01.03.2025")));
    // Both payees share the same bank code and account, hence the same IBAN, but have different
    // mandates.
    QVERIFY(road.addPayee(QStringLiteral("M-009"), QStringLiteral("Erika Zweitmandat"), QStringLiteral("02.03.2025")));
    QCOMPARE(road.home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Adressbuch")).toInt(), 2);

    FrmDTA *dta = road.workspace();
    QVERIFY(dta);
    // With this box checked, writing the file also stores the payees in the address book.
    dta->savePayersBox()->setChecked(true);
    QVERIFY(!road.writeFile(dta).isEmpty());

    Cursor book = road.home.db().snapshot(
        QStringLiteral("SELECT Mandat, Empfaenger FROM Adressbuch WHERE IBAN = :iban ORDER BY Mandat"),
        {{QStringLiteral("iban"), kErikaIban}});
    // Both rows survive storing: M-001, whose CSV line matches, and M-009 with its own name, still
    // under the same IBAN.
    QCOMPARE(book.recordCount(), 2);
    QCOMPARE(book.text(QStringLiteral("Mandat")), QStringLiteral("M-001"));
    book.moveNext();
    QCOMPARE(book.text(QStringLiteral("Mandat")), QStringLiteral("M-009"));
    QCOMPARE(book.text(QStringLiteral("Empfaenger")), QStringLiteral("Erika Zweitmandat"));
}

QTEST_MAIN(TestMasterDataRoad)
#include "tst_masterdataroad.moc"
