/*
 * Runs the workspace FrmDTA along its main road and its side paths. A payment file (CSV,
 * tab-separated text or DTAUS) is loaded through the file and settings dialogs into the source
 * list, and checked rows are taken over into the payment list. Rows whose bank cannot be found are
 * marked red and block the SEPA dialog until they are edited or deleted; the SEPA dialog then
 * writes the XML file and archives it in the database. Workspace and RecordEditor bundle a data
 * folder, scripted dialog answers and the window under test.
 */
#include "../dtausfixture.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "app/ui/frmmdi.h"
#include "bank/iban.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "comm/ui/frmemail.h"
#include "db/database.h"
#include "import/ui/frmdta.h"
#include "import/ui/frmeinstellung.h"
#include "import/ui/sourcelistmodel.h"
#include "masterdata/ui/frmausstellungsdatum.h"
#include "masterdata/ui/frmesatz.h"
#include "masterdata/ui/frmverwendungszweck.h"
#include "messages/messages.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/paymentlistmodel.h"
#include "ui/style.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

using Kind = ScriptedDialogService::Kind;

namespace {
// The client's IBAN follows from the bank code 37040044 and account 0532013000 used in
// addClient(): DE, check digits 89, the eight-digit bank code, then the account padded to ten
// digits.
const QString kClient = QStringLiteral("SPORTVEREIN KOELN");
const QString kClientIban = QStringLiteral("DE89370400440532013000");
const QString kCreditorId = QStringLiteral("DE98ZZZ09999999999");

// Inserts one Anweisender row through named parameters. Its bank code, account and IBAN belong
// together, and several tests rely on that when they compare a computed IBAN with kClientIban.
void addClient(Database &db, const QString &url = {})
{
    db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI, "
                              "URL, Strasse, HausNr, PLZ, Ort) VALUES (:name, :id, 'DE', '37040044', '0532013000', "
                              "'Commerzbank', :iban, 'COBADEFFXXX', :url, 'Sportplatzweg', '1', '50667', 'Köln')"),
               {{QStringLiteral("name"), kClient},
                {QStringLiteral("id"), kCreditorId},
                {QStringLiteral("iban"), kClientIban},
                {QStringLiteral("url"), url}});
}

// Three payments, the third at a bank code the directory does not know.
QString dtausFile(const TestHome &home)
{
    using DtausFixture::Payment;
    // Amounts are in cents: 1250 + 2400 + 725 = 4375, shown as 43,75 €, the total road() expects
    // from both sources. The A record carries the kind LK, the client's bank code and the client's
    // name.
    const QByteArray data
        = DtausFixture::file({Payment {QStringLiteral("37040044"),
                                       QStringLiteral("0532013000"),
                                       1250,
                                       QStringLiteral("ERIKA MUSTER"),
                                       QStringLiteral("BEITRAG 2026"),
                                       {}},
                              Payment {QStringLiteral("10070000"),
                                       QStringLiteral("0001234567"),
                                       2400,
                                       QStringLiteral("MAX BEISPIEL"),
                                       QStringLiteral("BEITRAG 2026"),
                                       {}},
                              Payment {QStringLiteral("99999999"),
                                       QStringLiteral("1234567890"),
                                       725,
                                       QStringLiteral("OTTO UNBEKANNT"),
                                       QStringLiteral("BEITRAG 2026"),
                                       {}}},
                             DtausFixture::aRecord(QStringLiteral("LK"), QStringLiteral("37040044"), kClient));
    // Returns the written file's path for loadFile().
    return home.writeFile(QStringLiteral("lastschrift.txt"), data);
}

// Opens the workspace, loads a file, confirming the import settings when a text file asks for them.
void loadFile(FrmDTA *dta, ScriptedDialogService &dialogs, const QString &path)
{
    // The file answer is queued before the action fires, so the file dialog returns this path
    // instead of waiting for input; the settings handler stays armed until this function returns.
    dialogs.answerFile(path);
    WhenModal<FrmEinstellung> settings([](FrmEinstellung *dialog) { dialog->takeOverButton()->click(); });
    dta->fromFileAction()->trigger();
}

bool shownRed(const QAbstractItemModel *model, int row, int column)
{
    // Only an explicit red foreground counts; an unset role gives an invalid variant and so false.
    const QVariant brush = model->index(row, column).data(Qt::ForegroundRole);
    return brush.isValid() && brush.value<QBrush>().color() == QColor(Qt::red);
}

QString lastMessage(const ScriptedDialogService &dialogs)
{
    const QStringList texts = dialogs.texts(Kind::Message);
    // An empty list gives an empty string, so a missing message fails the comparison instead of
    // calling last() on an empty list.
    return texts.isEmpty() ? QString() : texts.last();
}

void selectPayment(FrmDTA *dta, int row)
{
    // Only the current index changes; the key presses and menu actions that follow act on this
    // current row.
    dta->paymentList()->setCurrentIndex(dta->paymentModel()->index(row, 0));
}

// One test's data folder, scripted dialogs and workspace window.
struct Workspace
{
    // Members are destroyed in reverse order, so the dialogs go before the data folder. dta is not
    // owned here; cleanup() closes the child windows.
    TestHome home;
    ScriptedDialogService dialogs;
    FrmDTA *dta = nullptr;

    // Opens the data folder, with the client unless told otherwise, and the workspace on it;
    // nullptr when the data folder cannot be opened.
    FrmDTA *open(bool withClient = true)
    {
        // A failed open returns before the database is touched, so callers only need to QVERIFY
        // the pointer.
        if (!home.open())
            return nullptr;
        if (withClient)
            addClient(home.db());
        dta = openChild<FrmDTA>();
        return dta;
    }
    // Needs an opened workspace, so that dta is set.
    void load(const QString &path) { loadFile(dta, dialogs, path); }
    // The three payments of road/zahlungen.csv, the third at a bank code the directory does not know.
    void loadPayments() { load(testDataPath(QStringLiteral("road/zahlungen.csv"))); }
    // Every source row checked and taken over into the payment list.
    void transferAll()
    {
        // One click checks every row only while none is checked; a second click deselects them
        // again, as the label change in road() shows.
        dta->selectAllBox()->click();
        dta->nextButton()->click();
    }
    // Deletes a row of the payment list through its pop-up menu, answering Yes to the question.
    void deletePayment(int row)
    {
        selectPayment(dta, row);
        // Yes is queued before the action, since the question is asked inside trigger().
        dialogs.answerQuestion(true);
        dta->paymentMenu()->findChild<QAction *>(QStringLiteral("mnuLoeschen"))->trigger();
    }
    // The workspace with the client and those three payments in its payment list.
    FrmDTA *openWithPayments()
    {
        // Afterwards the payment list holds three rows with row 2 red, so AnzahlFehler() is 1;
        // several tests start from this state.
        if (!open())
            return nullptr;
        loadPayments();
        transferAll();
        return dta;
    }
};

// The record editor on the one row of a list of its own, in a data folder of its own.
struct RecordEditor
{
    // model is declared before list and dialog last, so the dialog is destroyed first and the view
    // before the model it shows.
    TestHome home;
    ScriptedDialogService dialogs;
    PaymentListModel model;
    QTreeView list;
    std::unique_ptr<FrmESatz> dialog;

    // Opens the data folder and the editor on `row` (its account and mandate) with the amount
    // in cents; nullptr when the data folder cannot be opened.
    FrmESatz *open(const PaymentRow &row, qint64 cents)
    {
        if (!home.open())
            return nullptr;
        dialog = std::make_unique<FrmESatz>();
        list.setModel(&model);
        model.appendPayment(row, true);
        // The single appended row is made current; after apply(), the tests read the edited values
        // back from row 0 of model.
        list.setCurrentIndex(model.index(0, 0));
        // Designated initializers copy the row into the editor's values. BetragCent takes cents,
        // so 123450 shows as 1.234,50 €.
        const FrmESatz::Werte werte {.Mandat = row.Mandat,
                                     .IBAN = row.IBAN,
                                     .BetragCent = cents,
                                     .BLZ = row.BLZ,
                                     .Konto = row.Konto,
                                     .Land = row.Land};
        dialog->fill(werte, &list, false, QStringLiteral("frmTest"));
        return dialog.get();
    }
};
} // namespace

// Each private slot is a test function; the ones ending in _data supply rows to the function of
// the same name.
class TestRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareUiTest(); }
    void cleanup()
    {
        // Undoes what single tests change: executionDateAfterLoading() fixes the clock and
        // amountsInProgramLanguage() sets an English default locale, and either would carry into
        // the next test.
        Clock::setFixed({});
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        closeChildWindows();
    }

    void road_data();
    void road();
    void newUserRoad();
    void withoutBankDirectory();
    void fileKinds_data();
    void fileKinds();
    void nothingChecked();
    void signatureDateForAllRows();
    void popupMenus();
    void deletingTheRedRow();
    void samePaymentsAskBeforeASecondFile();
    void upperCaseRemittance();
    void recordEditorAdds();
    void recordEditorUnknownBank();
    void recordEditorKeepsTheGivenIban();
    void remittanceForAllRows();
    void frameCheckBoxWithoutClients();
    void exportCheckedSourceRows();
    void sortByColumn();
    void columnsInEnglish();
    void selectAllAfterLanguageSwitch();
    void columnsFitTheirContent();
    void settingsDialogClosed();
    void loadMenuInButtonColours();
    void fullList();
    void executionDateAfterLoading();
    void readerFindingsShown_data();
    void readerFindingsShown();
    void payeesOfferedTheEmail();
    void amountsInProgramLanguage_data();
    void amountsInProgramLanguage();
};

void TestRoad::road_data()
{
    // Three runs of one road: CSV and DTAUS as direct debits, and CSV switched to a transfer,
    // which writes another file name and has no signature-date note.
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("fileName");
    // The direct debits' mandates have no signature date yet: the rows written with today's date.
    QTest::addColumn<QString>("assumedRows");
    QTest::newRow("csv direct debit") << QStringLiteral("csv") << false << QStringLiteral("SEPA-LST.XML")
                                      << QStringLiteral("Zeilen 2–4");
    QTest::newRow("dtaus direct debit") << QStringLiteral("dtaus") << false << QStringLiteral("SEPA-LST.XML")
                                        << QStringLiteral("Zeilen 1–3");
    QTest::newRow("csv switched to transfer")
        << QStringLiteral("csv") << true << QStringLiteral("SEPA-UEB.XML") << QString();
}

// The success message's note on signature dates the mandates did not have.
static QString assumedNote(const QString &rows)
{
    // No rows give no note at all, not even the blank line, so a transfer run compares the bare
    // success text.
    if (rows.isEmpty())
        return {};
    // The date is today by the program's clock, in dd.MM.yyyy, so a fixed clock changes the
    // expected text with it.
    return QStringLiteral("\n\nUnterschriftsdatum angenommen: %1 (%2); das richtige Datum des Mandats kann im "
                          "Adressbuch eingetragen werden.")
        .arg(Clock::today().toString(QStringLiteral("dd.MM.yyyy")), rows);
}

void TestRoad::road()
{
    QFETCH(QString, source);
    QFETCH(bool, transfer);
    QFETCH(QString, fileName);
    QFETCH(QString, assumedRows);
    TestHome home;
    QVERIFY(home.open());
    addClient(home.db());
    ScriptedDialogService dialogs;
    FrmMDI main;
    main.show();
    // The main window is shown and started before its toolbar entry is triggered.
    main.startUp();
    main.resize(1400, 900);

    // "Sepa" › "Aus Datei" opens the workspace.
    QAction *entry = toolbarEntry(main.toolBar(), QStringLiteral("btnAusDatei"));
    QVERIFY(entry);
    entry->trigger();
    // The action creates the workspace, so the test finds it among the child windows by object
    // name.
    auto *dta = qobject_cast<FrmDTA *>(ChildWindows::find(QStringLiteral("frmDTA")));
    QVERIFY(dta);
    QCOMPARE(dta->windowTitle(), QStringLiteral("Konvertieren"));
    // The stored client is chosen at once, filling its IBAN and creditor id into the locked
    // header.
    QCOMPARE(dta->field(5)->comboBox()->currentText(), kClient);
    QCOMPARE(dta->field(0)->text(), kClientIban);
    QCOMPARE(dta->field(7)->text(), kCreditorId);
    QVERIFY(!dta->field(0)->isEnabled());
    // Before loading, only the load button works and the payment tab is off.
    QVERIFY(!dta->nextButton()->isEnabled());
    QVERIFY(!dta->newButton()->isEnabled());
    QVERIFY(!dta->sepaButton()->isEnabled());
    QVERIFY(dta->loadButton()->isEnabled());
    QVERIFY(!dta->tabs()->isTabEnabled(1));

    const QString path
        = source == QLatin1String("csv") ? testDataPath(QStringLiteral("road/zahlungen.csv")) : dtausFile(home);
    loadFile(dta, dialogs, path);
    // sumField(3) and sumField(7) are the source's count and total: 3 rows and 43,75 €.
    QCOMPARE(dta->sourceModel()->rowCount(), 3);
    QCOMPARE(dta->sumField(3)->text(), QStringLiteral("3"));
    QCOMPARE(dta->sumField(7)->text(), QStringLiteral("43,75 €"));
    QVERIFY(dta->nextButton()->isEnabled());
    QVERIFY(dta->newButton()->isEnabled());
    QVERIFY(dta->selectAllBox()->isEnabled());
    // isEnabled() would be false while tab 1 is disabled; isEnabledTo() looks only up to that tab
    // page, showing that the box itself is enabled.
    QVERIFY(dta->savePayersBox()->isEnabledTo(dta->tabs()->widget(1))); // on the still disabled tab
    if (source == QLatin1String("dtaus")) {
        // The A record fills the header; its unknown bank code is reported and marked at once.
        QCOMPARE(dta->field(2)->value(), QStringLiteral("LK"));
        QCOMPARE(dta->field(5)->comboBox()->currentText(), kClient);
        QCOMPARE(dta->field(7)->text(), kCreditorId);
        QCOMPARE(lastMessage(dialogs), MessageText(76) + QStringLiteral(" 1"));
        // Only the third payment, at the bank code the directory lacks, is marked; the others are
        // known.
        QVERIFY(shownRed(dta->sourceModel(), 2, 0));
        QVERIFY(!shownRed(dta->sourceModel(), 1, 0));
    } else {
        // A CSV has no A record, yet the kind still shows LK, and loading it shows no message.
        QCOMPARE(dta->field(2)->value(), QStringLiteral("LK"));
        QVERIFY(dialogs.texts(Kind::Message).isEmpty());
    }
    // The execution date: six days after the creation date, off the weekend.
    const QDate created = dta->field(6)->date();
    QVERIFY(created.isValid());
    // The expected date is computed from the shown creation date, so the check holds on any day.
    QCOMPARE(dta->field(11)->date(), AusfuehrungsdatumNachLaden(created));

    dta->selectAllBox()->click();
    QCOMPARE(dta->sourceModel()->checkedCount(), 3);
    // Once every row is checked, the box shows its deselect label.
    QCOMPARE(dta->selectAllBox()->text(), QStringLiteral("Alle abwählen"));
    if (transfer)
        QVERIFY(dta->field(2)->setValue(QStringLiteral("GK")));
    saveScreenshot(dta, QStringLiteral("frmDTA_quelle_") + source);

    // Cleared so that an empty entries() proves taking over showed no dialog at all.
    dialogs.clear();
    dta->nextButton()->click();
    QVERIFY(dialogs.entries().isEmpty());
    PaymentListModel *payments = dta->paymentModel();
    QCOMPARE(payments->rowCount(), 3);
    // AnzahlFehler() counts the red rows: the one payment at the unknown bank.
    QCOMPARE(dta->AnzahlFehler(), 1);
    QVERIFY(shownRed(payments, 2, 0));
    // Columns 0 and 10 are red but 11 is not, so the mark is set per cell, not for the whole row.
    QVERIFY(shownRed(payments, 2, 10));
    QVERIFY(!shownRed(payments, 2, 11));
    QVERIFY(!shownRed(payments, 0, 0));
    QCOMPARE(payments->row(2).BICFI, QStringLiteral("Nicht ermittelbar"));
    // The first payment uses the client's own bank code and account, so its computed IBAN and BIC
    // equal the client's.
    QCOMPARE(payments->row(0).IBAN, kClientIban);
    QCOMPARE(payments->row(0).BICFI, QStringLiteral("COBADEFFXXX"));
    // sumField(0) and sumField(1) are the payment list's count and total, the same 3 and 43,75 €
    // as the source.
    QCOMPARE(dta->sumField(0)->text(), QStringLiteral("3"));
    QCOMPARE(dta->sumField(1)->text(), QStringLiteral("43,75 €"));
    QVERIFY(dta->tabs()->isTabEnabled(1));
    // Taking over enables tab 1, switches to it and locks the load button.
    QCOMPARE(dta->tabs()->currentIndex(), 1);
    QVERIFY(dta->sepaButton()->isEnabled());
    QVERIFY(!dta->loadButton()->isEnabled());
    saveScreenshot(dta, QStringLiteral("frmDTA_zahlungen_") + source);

    // The red row blocks the SEPA file.
    int sepaShown = 0;
    {
        // Any FrmSEPA that appears is counted and rejected, so a wrong opening shows up in
        // sepaShown instead of blocking the test; the block scope disarms the handler before the
        // next step.
        WhenModal<FrmSEPA> unexpected([&](FrmSEPA *dialog) {
            ++sepaShown;
            dialog->reject();
        });
        dta->sepaButton()->click();
    }
    QCOMPARE(sepaShown, 0);
    QCOMPARE(dialogs.entries(Kind::Message).size(), 1);
    QCOMPARE(dialogs.entries(Kind::Message).first().text, MessageText(34) + QStringLiteral("1"));
    // The refusal is message 34 followed by 1, shown with a critical icon.
    QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Critical);

    // Corrected in the record editor (Ctrl+B in the list), the row turns black.
    selectPayment(dta, 2);
    // Set inside the handler and checked after it, because the editor's state can only be read
    // while it is open.
    bool applyWasDisabled = false;
    {
        WhenModal<FrmESatz> editor([&](FrmESatz *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Buchungssatz bearbeiten"));
            QCOMPARE(dialog->field(0)->text(), payments->row(2).Mandat);
            QCOMPARE(dialog->field(9)->text(), QStringLiteral("Nicht ermittelbar"));
            applyWasDisabled = !dialog->applyButton()->isEnabled();
            saveScreenshot(dialog, QStringLiteral("frmESatz_") + source);
            dialog->field(7)->setText(QStringLiteral("43060967"));
            // setText() does not emit editingFinished, so it is emitted by hand to run the bank
            // lookup the way leaving the field would.
            emit dialog->field(7)->editingFinished();
            QCOMPARE(dialog->field(9)->text(), QStringLiteral("GLS Gemeinschaftsbank"));
            QCOMPARE(dialog->field(3)->text(), QStringLiteral("GENODEM1GLS"));
            QVERIFY(dialog->applyButton()->isEnabled());
            dialog->applyButton()->click();
        });
        // Ctrl+B on the list opens the editor on the current row, row 2.
        QTest::keyClick(dta->paymentList(), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(editor.seen());
    }
    QVERIFY(applyWasDisabled);
    QCOMPARE(dta->AnzahlFehler(), 0);
    QVERIFY(!shownRed(payments, 2, 0));
    QCOMPARE(payments->row(2).BLZ, QStringLiteral("43060967"));
    QVERIFY(payments->row(2).IBAN.startsWith(QStringLiteral("DE")));
    // A German IBAN is DE, two check digits, the eight-digit bank code and the ten-digit account,
    // so characters 4 to 11 must be the new bank code.
    QCOMPARE(payments->row(2).IBAN.mid(4, 8), QStringLiteral("43060967"));
    // Correcting the bank leaves count and total as they were.
    QCOMPARE(dta->sumField(0)->text(), QStringLiteral("3"));
    QCOMPARE(dta->sumField(1)->text(), QStringLiteral("43,75 €"));

    // Now the SEPA dialog opens with the header and the total, and writes the file.
    const QString out = home.path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    dialogs.clear();
    // Reset first, so the check after the dialog proves that this run set it.
    AppState::instance().SepaDateiErstellt = false;
    bool written = false;
    {
        WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
            QCOMPARE(dialog->txtSepa(0)->text(), kClient);
            QCOMPARE(dialog->txtSepa(2)->text(), kClientIban);
            QCOMPARE(dialog->txtSepa(3)->text(), QStringLiteral("COBADEFFXXX"));
            QCOMPARE(dialog->txtSepa(6)->text(), kCreditorId);
            QCOMPARE(dialog->txtSepa(7)->text(), QStringLiteral("43,75 €"));
            QCOMPARE(dialog->txtSepa(8)->text(), QStringLiteral("3"));
            // optDTA(1) is checked exactly when the header was switched to GK.
            QCOMPARE(dialog->optDTA(1)->isChecked(), transfer);
            QVERIFY(dialog->chkSave()->isChecked());
            dialog->txtLW()->setText(out);
            saveScreenshot(dialog, QStringLiteral("frmSEPA_") + source);
            // SepaDateiErstellen() is called directly and its result kept; accept() then closes
            // the dialog.
            written = dialog->SepaDateiErstellen();
            dialog->accept();
        });
        dta->sepaButton()->click();
        QVERIFY(sepa.seen());
    }
    QVERIFY2(written, qPrintable(dialogs.texts(Kind::Message).join(QLatin1Char('\n'))));
    QVERIFY(AppState::instance().SepaDateiErstellt);
    const QString file = out + QLatin1Char('/') + fileName;
    // The success text is message 51, a blank line and the file's full path, followed by the
    // signature-date note for direct debits only.
    QCOMPARE(dialogs.texts(Kind::Message),
             QStringList {MessageText(51) + QStringLiteral("\n\n") + file + assumedNote(assumedRows)});
    QVERIFY(QFile::exists(file));
    // sepaSchemaErrors() validates the written XML against the schema, and an empty list means it
    // passed.
    const QStringList errors = sepaSchemaErrors(file);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // The archive holds one header and one detail row per payment; Art is TRF for a transfer and
    // DD for a direct debit.
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAKoepfe")).toInt(), 1);
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPADetaildaten")).toInt(), 3);
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT Art FROM SEPAKoepfe")).toString(),
             transfer ? QStringLiteral("TRF") : QStringLiteral("DD"));
    // The window stays open.
    QVERIFY(ChildWindows::find(QStringLiteral("frmDTA")));

    // Closing keeps the folder of the loaded file for the next time.
    dta->close();
    // The stored folder is that of the loaded file: the shared test data folder for CSV, the data
    // folder for DTAUS.
    QCOMPARE(Settings::read(QStringLiteral("LW")), QFileInfo(path).absolutePath());
}

void TestRoad::newUserRoad()
{
    // A new user: an empty data folder, no stored client. The header is typed by hand.
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    FrmMDI main;
    main.show();
    main.startUp();
    QAction *entry = toolbarEntry(main.toolBar(), QStringLiteral("btnAusDatei"));
    QVERIFY(entry);
    entry->trigger();
    auto *dta = qobject_cast<FrmDTA *>(ChildWindows::find(QStringLiteral("frmDTA")));
    QVERIFY(dta);
    // No client is stored, so the holder list is empty.
    QCOMPARE(dta->field(5)->listRowCount(), 0);

    loadFile(dta, dialogs, testDataPath(QStringLiteral("road/zahlungen.csv")));
    QCOMPARE(dta->sourceModel()->rowCount(), 3);
    // Keys go into the combo box's line edit when the field has one, otherwise into its plain
    // edit; editingFinished is emitted by hand because key clicks alone do not leave the field.
    const auto type = [](CaptionedField *field, const QString &text) {
        QWidget *editor = field->comboBox() ? static_cast<QWidget *>(field->comboBox()->lineEdit()) : field->lineEdit();
        QTest::keyClicks(editor, text);
        emit field->editingFinished();
    };
    const QString holder = QStringLiteral("Turnverein Neustadt");
    type(dta->field(5), holder);
    type(dta->field(3), QStringLiteral("37040044"));
    type(dta->field(8), QStringLiteral("532013000"));
    type(dta->field(7), kCreditorId);
    // Bank code 37040044 with account 532013000 gives kClientIban even without a stored client,
    // and the BIC is looked up from the bank code.
    QCOMPARE(dta->field(0)->text(), kClientIban);
    QCOMPARE(dta->field(1)->text(), QStringLiteral("COBADEFFXXX"));

    // Only the two known banks: the unknown third row is left out.
    dta->sourceModel()->setChecked(0, true);
    dta->sourceModel()->setChecked(1, true);
    dta->nextButton()->click();
    QVERIFY2(dialogs.texts(Kind::Message).isEmpty(), qPrintable(dialogs.texts(Kind::Message).join(u'\n')));
    QCOMPARE(dta->paymentModel()->rowCount(), 2);
    QCOMPARE(dta->AnzahlFehler(), 0);

    const QString out = home.path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    bool written = false;
    {
        WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
            // The typed holder stands in the dialog, though no client has that name.
            QCOMPARE(dialog->txtSepa(0)->text(), holder);
            QCOMPARE(dialog->txtSepa(2)->text(), kClientIban);
            QCOMPARE(dialog->txtSepa(6)->text(), kCreditorId);
            // The save box starts unchecked, since the typed holder matches no stored client.
            QVERIFY(!dialog->chkSave()->isChecked());
            dialog->txtLW()->setText(out);
            saveScreenshot(dialog, QStringLiteral("frmSEPA_ohneMandant"));
            // This time the button is clicked instead of calling SepaDateiErstellen(), and success
            // is read from AppState.
            dialog->cmdCreateDTA()->click();
            written = AppState::instance().SepaDateiErstellt;
            dialog->accept();
        });
        dta->sepaButton()->click();
        QVERIFY(sepa.seen());
    }
    const QString file = out + QStringLiteral("/SEPA-LST.XML");
    QVERIFY2(written, qPrintable(dialogs.texts(Kind::Message).join(u'\n')));
    QCOMPARE(dialogs.texts(Kind::Message),
             QStringList {MessageText(51) + QStringLiteral("\n\n") + file + assumedNote(QStringLiteral("Zeilen 2–3"))});
    QStringList errors = sepaSchemaErrors(file);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QFile xml(file);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(xml.readAll());
    // The file carries the typed holder name, the computed IBAN and the creditor id.
    QVERIFY(content.contains(QStringLiteral("<Nm>") + holder + QStringLiteral("</Nm>")));
    QVERIFY(content.contains(kClientIban));
    QVERIFY(content.contains(kCreditorId));
    // Nothing archived for a client the database does not know.
    QCOMPARE(home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAKoepfe")).toInt(), 0);
}

void TestRoad::withoutBankDirectory()
{
    // An empty bank directory: the IBANs are computed from the country table, the banks stay
    // unknown without marking a row, and a CSV row with an IBAN is read.
    TestHome home;
    // open() reports false with no bank directory, and no database is open; the test goes on,
    // since reading and the IBAN calculation do not need one.
    QVERIFY(!home.open(TestHome::Banks::None));
    QVERIFY(!AppState::instance().DatabaseOpen);
    ScriptedDialogService dialogs;
    auto *dta = openChild<FrmDTA>();
    const QString path = home.writeFile(QStringLiteral("iban.csv"),
                                        "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                                        "M-1;Erika Muster;Beitrag;12,50;37040044;532013000;DE;\r\n"
                                        "M-2;Max Beispiel;Beitrag;24,00;;;;DE02120300000000202051\r\n");
    loadFile(dta, dialogs, path);
    QVERIFY2(dialogs.texts(Kind::Message).isEmpty(), qPrintable(dialogs.texts(Kind::Message).join(u'\n')));
    QCOMPARE(dta->sourceModel()->rowCount(), 2);
    QCOMPARE(dta->sourceModel()->rows().at(0).IBAN, kClientIban);
    // Row 1 has only an IBAN, so its bank code is read from characters 4 to 11: DE02 12030000
    // 0000202051 gives 12030000.
    QCOMPARE(dta->sourceModel()->rows().at(1).BLZ, QStringLiteral("12030000"));

    // Country, bank code and account are set directly, and finishing the bank code field computes
    // the IBAN; the BIC stays empty with no directory to look it up.
    dta->field(9)->setValue(QStringLiteral("DE"));
    dta->field(3)->setText(QStringLiteral("37040044"));
    dta->field(8)->setText(QStringLiteral("532013000"));
    emit dta->field(3)->editingFinished();
    QCOMPARE(dta->field(0)->text(), kClientIban);
    QVERIFY(dta->field(1)->text().isEmpty());

    dta->selectAllBox()->click();
    // BIC, bank name and holder are typed by hand, so the header is complete for taking over.
    dta->field(1)->setText(QStringLiteral("COBADEFFXXX"));
    dta->field(4)->setText(QStringLiteral("Commerzbank"));
    dta->field(5)->comboBox()->setEditText(QStringLiteral("Turnverein"));
    dta->nextButton()->click();
    QCOMPARE(dta->paymentModel()->rowCount(), 2);
    QCOMPARE(dta->paymentModel()->row(0).IBAN, kClientIban);
    // The payments' BICs stay empty and no row is marked: without a directory an unknown bank is
    // no error.
    QVERIFY(dta->paymentModel()->row(0).BICFI.isEmpty());
    QCOMPARE(dta->AnzahlFehler(), 0);
}

void TestRoad::fileKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("filter"); // chosen in the dialog; empty: the one that shows the file
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("messages");
    // Tab-separated rows with address columns. The first amount has a euro sign after a space, and
    // one town name has an umlaut in UTF-8.
    const QByteArray text
        = "Mandat\tName\tZweck\tBetrag\tBLZ\tKonto\tLand\tStrasse\tNr\tPLZ\tOrt\r\n"
          "T-1\tErika Muster\tBeitrag\t12,50 \xe2\x82\xac\t37040044\t532013000\tDE\tWeg\t1\t50667\tK\xc3\xb6ln\r\n"
          "T-2\tMax Beispiel\tBeitrag\t24,00\t10070000\t1234567\tDE\tGasse\t2\t10115\tBerlin\r\n";
    // Tab-separated text whose first bytes look like a DTAUS A record.
    const QByteArray lookalike
        = "0128A\tName\tZweck\tBetrag\tBLZ\tKonto\tLand\tStrasse\tNr\tPLZ\tOrt\r\n"
          "0129A\tErika Muster\tBeitrag\t12,50\t37040044\t532013000\tDE\tWeg\t1\t50667\tK\xc3\xb6ln\r\n";
    const QByteArray dtaus = DtausFixture::file({DtausFixture::Payment {QStringLiteral("37040044"),
                                                                        QStringLiteral("0532013000"),
                                                                        250,
                                                                        QStringLiteral("ERIKA MUSTER"),
                                                                        QStringLiteral("BEITRAG"),
                                                                        {}}});
    // Must match a filter offered by the file dialog, since the dialog's answer passes it back.
    const QString textFilter = QStringLiteral("Text (Tab-Separator) (*.txt)");
    QTest::newRow("tab-separated text") << QStringLiteral("zahlungen.txt") << text << textFilter << 2 << QStringList();
    // Read as text because the text filter is chosen: one data row after the heading.
    QTest::newRow("text like DTAUS") << QStringLiteral("zahlungen.txt") << lookalike << textFilter << 1
                                     << QStringList();
    // With no filter chosen the reader is picked from the content, so DTAUS is read as .dat and as
    // .txt alike.
    QTest::newRow("DTAUS as .dat") << QStringLiteral("lastschrift.dat") << dtaus << QString() << 1 << QStringList();
    QTest::newRow("DTAUS as .txt") << QStringLiteral("lastschrift.txt") << dtaus << QString() << 1 << QStringList();
    // The .xls name is refused with message 33 and nothing is read, though the content is the
    // readable text.
    QTest::newRow("unknown type") << QStringLiteral("zahlungen.xls") << text << QString() << 0
                                  << QStringList {MessageText(33)};
}

void TestRoad::fileKinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, filter);
    QFETCH(int, rows);
    QFETCH(QStringList, messages);
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    const QString path = w.home.writeFile(name, content);
    w.dialogs.answerFile(path, filter);
    WhenModal<FrmEinstellung> settings([](FrmEinstellung *dialog) { dialog->takeOverButton()->click(); });
    dta->fromFileAction()->trigger();
    // Exactly one file dialog, titled Datei öffnen.
    QCOMPARE(w.dialogs.entries(Kind::OpenFile).size(), 1);
    QCOMPARE(w.dialogs.entries(Kind::OpenFile).first().text, QStringLiteral("Datei öffnen"));
    QCOMPARE(w.dialogs.texts(Kind::Message), messages);
    QCOMPARE(dta->sourceModel()->rowCount(), rows);
    QCOMPARE(dta->nextButton()->isEnabled(), rows > 0);
    if (name == QLatin1String("zahlungen.txt") && rows == 2) {
        // The text reader keeps the address and drops the euro sign.
        const SourceRow &first = dta->sourceModel()->rows().first();
        // The euro sign is dropped and the space before it kept.
        QCOMPARE(first.Betrag, QStringLiteral("12,50 "));
        QCOMPARE(first.Ort, QStringLiteral("Köln"));
    }

    // Cancelling the file dialog changes nothing; the dialog opens on the filter chosen last,
    // also in a new window.
    w.dialogs.clear();
    // A new workspace after closing the old one; its trigger finds no queued file answer, so
    // nothing is loaded and no message appears.
    dta->close();
    dta = openChild<FrmDTA>();
    dta->fromFileAction()->trigger();
    QVERIFY(w.dialogs.texts(Kind::Message).isEmpty());
    if (!filter.isEmpty())
        QCOMPARE(w.dialogs.entries(Kind::OpenFile).first().arguments.value(1), filter);
}

void TestRoad::signatureDateForAllRows()
{
    Workspace w;
    FrmDTA *dta = w.openWithPayments();
    QVERIFY(dta);
    // The dialog may write the address book only when the payers are to be saved. Ctrl+D, the
    // key the menu shows, opens it, and Ctrl+O as before.
    for (bool save : {false, true}) {
        dta->savePayersBox()->setChecked(save);
        // Starts at the opposite of the expected value, so a dialog that never opened fails the
        // comparison.
        bool saveOffered = !save;
        WhenModal<FrmAusstellungsdatum> date([&](FrmAusstellungsdatum *dialog) {
            saveOffered = dialog->chkAdressbuch()->isEnabled();
            // A different day in each pass tells the passes apart in the rows.
            dialog->tagGewaehlt(QDate(2026, 11, save ? 2 : 1));
        });
        QTest::keyClick(dta->paymentList(), save ? Qt::Key_O : Qt::Key_D, Qt::ControlModifier);
        QVERIFY(date.seen());
        QCOMPARE(saveOffered, save);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dta->paymentModel()->row(i).Ausstellungsdatum,
                     save ? QStringLiteral("02.11.2026") : QStringLiteral("01.11.2026"));
    }
}

void TestRoad::popupMenus()
{
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    // Empty lists have no pop-up menu.
    emit dta->sourceList()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!dta->sourceMenu()->isVisible());

    w.loadPayments();
    emit dta->sourceList()->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(dta->sourceMenu()->isVisible());
    dta->sourceMenu()->close();
    w.transferAll();
    emit dta->paymentList()->customContextMenuRequested(QPoint(5, 5));
    QMenu *menu = dta->paymentMenu();
    QVERIFY(menu->isVisible());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts,
             (QStringList {QStringLiteral("Hinzufügen\tStrg+N"), QStringLiteral("Bearbeiten\tStrg+B"),
                           QStringLiteral("Löschen\tStrg+Entf"), QStringLiteral("Ausstellungsdatum\tStrg+D"),
                           QStringLiteral("Verwendungszweck\tStrg+W"), QStringLiteral("-"),
                           QStringLiteral("Export (Excel)"), QStringLiteral("Export (Text)")}));
    saveScreenshot(menu, QStringLiteral("frmDTA_menu"));
    menu->close();

    // The menu follows a language switch made while the window is open, the key names too.
    AppState::instance().LanguageCode = QStringLiteral("GB");
    QtTexteLaden(QStringLiteral("GB"));
    emit dta->paymentList()->customContextMenuRequested(QPoint(5, 5));
    AppState::instance().LanguageCode = QStringLiteral("DE");
    QtTexteLaden(QStringLiteral("DE"));
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Add\tCtrl+N"));
    menu->close();

    // Exporting all rows of the payment list.
    const QString target = w.home.path(QStringLiteral("zahlungen.txt"));
    // The target file is queued before the export asks for it.
    w.dialogs.answerFile(target);
    menu->findChild<QAction *>(QStringLiteral("mnuExportText"))->trigger();
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A heading and three rows; the third row's second column is empty.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(3).startsWith(QStringLiteral("M-003\t\tOtto Unbekannt\t")));
}

void TestRoad::nothingChecked()
{
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    w.loadPayments();
    w.dialogs.clear();
    // No row is checked after loading, so taking over is refused with message 35 as information,
    // and the load button stays usable.
    dta->nextButton()->click();
    QCOMPARE(w.dialogs.texts(Kind::Message), QStringList {MessageText(35)});
    QCOMPARE(w.dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Information);
    QVERIFY(!dta->tabs()->isTabEnabled(1));
    QVERIFY(dta->loadButton()->isEnabled());

    // "&Neu" returns to the empty workspace with the first client chosen.
    dta->newButton()->click();
    QCOMPARE(dta->sourceModel()->rowCount(), 0);
    QVERIFY(!dta->newButton()->isEnabled());
    QVERIFY(!dta->nextButton()->isEnabled());
    QVERIFY(!dta->selectAllBox()->isEnabled());
    // After Neu the first stored client is chosen again, refilling its IBAN, and the source count
    // is blank.
    QCOMPARE(dta->field(0)->text(), kClientIban);
    QVERIFY(dta->sumField(3)->text().isEmpty());
}

void TestRoad::deletingTheRedRow()
{
    Workspace w;
    FrmDTA *dta = w.openWithPayments();
    QVERIFY(dta);
    QCOMPARE(dta->AnzahlFehler(), 1);

    // The pop-up menu and its keys: Ctrl+Del asks first; No keeps the row.
    selectPayment(dta, 2);
    // No answer is queued and the count stays 3, so an unanswered question counts as No.
    QTest::keyClick(dta->paymentList(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.dialogs.texts(Kind::Question), QStringList {MessageText(39)});
    QCOMPARE(dta->paymentModel()->rowCount(), 3);

    w.dialogs.answerQuestion(true);
    // The menu action does what the key does; with Yes queued the row goes.
    dta->paymentMenu()->findChild<QAction *>(QStringLiteral("mnuLoeschen"))->trigger();
    QCOMPARE(dta->paymentModel()->rowCount(), 2);
    QCOMPARE(dta->AnzahlFehler(), 0);
    // Deleting the 7,25 € row leaves 2 payments and 43,75 − 7,25 = 36,50 €.
    QCOMPARE(dta->sumField(0)->text(), QStringLiteral("2"));
    // The recount keeps the currency of the transfer.
    QCOMPARE(dta->sumField(1)->text(), QStringLiteral("36,50 €"));
    QCOMPARE(dta->paymentModel()->redCount(), 0);
    // The header tells what the file will hold, not what the list held before.
    QCOMPARE(dta->sumField(3)->text(), QStringLiteral("2"));
    QCOMPARE(dta->sumField(7)->text(), QStringLiteral("36,50 €"));
}

// Written once, the same list is not written again unasked: "Sepa erzeugen" names the file
// that holds the payments already, and No opens no dialog. A changed list asks nothing.
void TestRoad::samePaymentsAskBeforeASecondFile()
{
    Workspace w;
    FrmDTA *dta = w.openWithPayments();
    QVERIFY(dta);
    // The red row is deleted first, so the SEPA dialog is allowed to open.
    w.deletePayment(2);
    const QString out = w.home.path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    int shown = 0;
    // Each call arms a fresh handler that writes into out and counts how often the dialog appears.
    const auto write = [&] {
        WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
            ++shown;
            dialog->txtLW()->setText(out);
            dialog->SepaDateiErstellen();
            dialog->accept();
        });
        QTest::mouseClick(dta->sepaButton(), Qt::LeftButton);
    };
    write();
    QCOMPARE(shown, 1);
    // The one file in out, as an absolute path with native separators, which is the form message
    // 204 is expected to name.
    const QString file = QDir::toNativeSeparators(
        QFileInfo(out + QStringLiteral("/") + QFileInfo(QDir(out).entryList(QDir::Files).value(0)).fileName())
            .absoluteFilePath());
    w.dialogs.clear();
    write();
    QCOMPARE(shown, 1);
    // With no answer queued the question counts as No: the dialog stays shut (shown is still 1)
    // and no second header is archived.
    QCOMPARE(w.dialogs.texts(Kind::Question), QStringList {MessageText(204).arg(file)});
    QCOMPARE(w.home.db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAKoepfe")).toInt(), 1);

    // One row less is another file: no question.
    w.deletePayment(1);
    w.dialogs.clear();
    write();
    QCOMPARE(shown, 2);
    // The changed list opens the dialog again without asking about the first file.
    QVERIFY(!w.dialogs.texts(Kind::Question).contains(MessageText(204).arg(file)));
}

void TestRoad::upperCaseRemittance()
{
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    const QString path = w.home.path(QStringLiteral("umlaut.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as UTF-8 so the umlauts reach the reader intact.
    file.write(QStringLiteral("Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                              "M-1;Jörg Müller;Gebühr März;5,00;37040044;532013000;DE;\r\n")
                   .toUtf8());
    file.close();
    w.load(path);
    dta->selectAllBox()->click();
    dta->upperCaseBox()->setChecked(true);
    dta->nextButton()->click();
    const QString text = dta->paymentModel()->row(0).Verwendungszweck;
    // Each umlaut becomes two letters: Gebuehr Maerz is 13 characters, padded with spaces to 27.
    QCOMPARE(text.size(), 27);
    QCOMPARE(text, QStringLiteral("Gebuehr Maerz").leftJustified(27, QLatin1Char(' ')));
}

void TestRoad::recordEditorAdds()
{
    Workspace w;
    FrmDTA *dta = w.openWithPayments();
    QVERIFY(dta);
    // A red row selected while adding stays red: adding corrects nothing.
    selectPayment(dta, 2);
    w.dialogs.clear();

    WhenModal<FrmESatz> editor([&](FrmESatz *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Buchungssatz hinzufügen"));
        // A new record gets the next mandate after the three loaded rows, today's date and a zero
        // amount.
        QCOMPARE(dialog->field(0)->text(), QStringLiteral("0004"));
        QCOMPARE(dialog->field(5)->date(), Clock::today());
        QCOMPARE(dialog->field(4)->text(), QStringLiteral("0,00 €"));
        QVERIFY(dialog->addressBookBox()->isEnabled());
        QVERIFY(!dialog->addressBookBox()->isChecked());
        dialog->field(1)->setText(QStringLiteral("Neue Zahlerin"));
        dialog->field(10)->setValue(QStringLiteral("DE"));
        dialog->field(7)->setText(QStringLiteral("50010517"));
        dialog->field(8)->setText(QStringLiteral("5413224620"));
        // setText() emits no editingFinished, so it is emitted for the account and then for the
        // bank code, to run the lookups.
        emit dialog->field(8)->editingFinished();
        emit dialog->field(7)->editingFinished();
        dialog->field(4)->setText(QStringLiteral("12,50 €"));
        dialog->field(13)->setText(QStringLiteral("99999"));
        emit dialog->field(13)->editingFinished();
        // A postcode the directory does not know shows Nicht ermittelbar for the town, and
        // applying still works.
        QCOMPARE(dialog->field(14)->text(), QStringLiteral("Nicht ermittelbar"));
        dialog->remittanceField()->setPlainText(QString(150, QLatin1Char('x')));
        // The 150 characters are cut to 140.
        QCOMPARE(dialog->remittanceField()->toPlainText().size(), 140);
        dialog->addressBookBox()->setChecked(true);
        dialog->applyButton()->click();
    });
    QTest::keyClick(dta->paymentList(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(editor.seen());

    PaymentListModel *payments = dta->paymentModel();
    QCOMPARE(payments->rowCount(), 4);
    const PaymentRow &added = payments->row(3);
    QCOMPARE(added.Mandat, QStringLiteral("0004"));
    // The amount is kept without its euro sign but with the space before it.
    QCOMPARE(added.Betrag, QStringLiteral("12,50 "));
    QCOMPARE(added.Land, QStringLiteral("DE"));
    // BIC and bank name come from the bank code 50010517.
    QCOMPARE(added.BICFI, QStringLiteral("INGDDEFFXXX"));
    QCOMPARE(added.Bankname, QStringLiteral("ING-DiBa"));
    QVERIFY(added.IBAN.startsWith(QStringLiteral("DE")));
    QCOMPARE(added.IBAN.mid(4, 8), QStringLiteral("50010517"));
    QVERIFY(added.Email.isEmpty());
    QVERIFY(!payments->isRed(3));
    // The added row is clean, and row 2 stays red.
    QVERIFY(payments->isRed(2));
    QCOMPARE(dta->AnzahlFehler(), 1);
    QCOMPARE(dta->sumField(0)->text(), QStringLiteral("4"));
    // 4 rows, and 43,75 + 12,50 = 56,25 €.
    QCOMPARE(dta->sumField(1)->text(), QStringLiteral("56,25 €"));
    // Saved in the address book under its IBAN.
    QCOMPARE(w.home.db()
                 .scalar(QStringLiteral("SELECT Name FROM Adressbuch WHERE IBAN = :iban"),
                         {{QStringLiteral("iban"), added.IBAN}})
                 .toString(),
             QStringLiteral("Neue Zahlerin"));
    // Message 270 is the only message shown.
    QCOMPARE(w.dialogs.texts(Kind::Message), QStringList {MessageText(270)});

    // Escape closes the editor and changes nothing.
    selectPayment(dta, 0);
    WhenModal<FrmESatz> cancelled([](FrmESatz *dialog) {
        dialog->field(1)->setText(QStringLiteral("Geändert"));
        // Escape in the name field closes the editor; the name typed before it does not reach the
        // row.
        QTest::keyClick(dialog->field(1)->lineEdit(), Qt::Key_Escape);
    });
    dta->paymentMenu()->findChild<QAction *>(QStringLiteral("mnuBearbeiten"))->trigger();
    QVERIFY(cancelled.seen());
    QCOMPARE(payments->row(0).Name, QStringLiteral("Erika Muster"));
}

void TestRoad::recordEditorUnknownBank()
{
    PaymentRow row;
    row.Mandat = QStringLiteral("M-9");
    row.BLZ = QStringLiteral("99999999");
    row.Konto = QStringLiteral("1234567890");
    row.Land = QStringLiteral("DE");
    RecordEditor editor;
    // 123450 cents open as 1.234,50 €; the bank code 99999999 is unknown, so apply starts
    // disabled.
    FrmESatz *dialog = editor.open(row, 123450);
    QVERIFY(dialog);
    QVERIFY(!dialog->applyButton()->isEnabled());
    QCOMPARE(dialog->field(9)->text(), QStringLiteral("Nicht ermittelbar"));
    QCOMPARE(dialog->field(4)->text(), QStringLiteral("1.234,50 €"));
    dialog->field(7)->setText(QStringLiteral("70150000"));
    emit dialog->field(7)->editingFinished();
    // A known bank code enables apply.
    QVERIFY(dialog->applyButton()->isEnabled());
    dialog->field(1)->setText(QStringLiteral("Paula Probe"));
    dialog->addressBookBox()->setChecked(true);
    // apply() writes back into row 0 of the editor's own model.
    dialog->apply();
    const PaymentListModel &model = editor.model;
    QVERIFY(!model.isRed(0));
    // The amount keeps its thousands point and drops the currency.
    QCOMPARE(model.row(0).Betrag, QStringLiteral("1.234,50 "));
    QCOMPARE(model.row(0).Bankname, QStringLiteral("Stadtsparkasse München"));
    // A changed row goes into the address book when no entry has its mandate, IBAN and name.
    QCOMPARE(editor.home.db()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM Adressbuch WHERE Mandat = 'M-9' AND IBAN = :iban"),
                         {{QStringLiteral("iban"), model.row(0).IBAN}})
                 .toInt(),
             1);
    QCOMPARE(editor.dialogs.texts(Kind::Message), QStringList {MessageText(270)});
}

void TestRoad::recordEditorKeepsTheGivenIban()
{
    // A mistyped IBAN beside the bank code and account of another account: opening the row
    // shows the IBAN it was read with, not one computed from them.
    PaymentRow row;
    row.Mandat = QStringLiteral("M-1");
    row.IBAN = QStringLiteral("DE89370400440532013001");
    row.BLZ = QStringLiteral("37040044");
    row.Konto = QStringLiteral("0532013001");
    row.Land = QStringLiteral("DE");
    RecordEditor editor;
    FrmESatz *dialog = editor.open(row, 100);
    QVERIFY(dialog);
    // The given IBAN, one digit off in its account, is shown unchanged, while the bank name is
    // still looked up from the bank code.
    QCOMPARE(dialog->field(2)->text(), QStringLiteral("DE89370400440532013001"));
    QCOMPARE(dialog->field(9)->text(), QStringLiteral("Commerzbank"));
}

void TestRoad::remittanceForAllRows()
{
    Workspace w;
    FrmDTA *dta = w.openWithPayments();
    QVERIFY(dta);
    WhenModal<FrmVerwendungszweck> remittance([](FrmVerwendungszweck *dialog) {
        dialog->txtVerwendungszweck()->setPlainText(QStringLiteral("Jahresbeitrag"));
        // With the amount box unchecked no amount is added to the text, so every row gets exactly
        // Jahresbeitrag.
        dialog->chkBetrag()->setChecked(false);
        dialog->cmdUebernehmen()->click();
    });
    // Ctrl+W opens the remittance dialog for all rows.
    QTest::keyClick(dta->paymentList(), Qt::Key_W, Qt::ControlModifier);
    QVERIFY(remittance.seen());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(dta->paymentModel()->row(i).Verwendungszweck, QStringLiteral("Jahresbeitrag"));
    // The marks stay with their rows.
    QVERIFY(dta->paymentModel()->isRed(2));
}

void TestRoad::frameCheckBoxWithoutClients()
{
    Workspace w;
    FrmDTA *dta = w.open(false);
    QVERIFY(dta);
    QCOMPARE(dta->field(5)->listRowCount(), 0);
    // With no client and empty fields the box is refused with message 37 and stays unchecked.
    dta->frameBox()->click();
    QCOMPARE(w.dialogs.texts(Kind::Message), QStringList {MessageText(37)});
    QVERIFY(!dta->frameBox()->isChecked());

    // With the four fields filled the box is accepted and unchecking locks the fields.
    w.dialogs.clear();
    // Bank code, holder, creation date and kind are the four fields the box needs.
    dta->field(3)->setText(QStringLiteral("37040044"));
    dta->field(5)->comboBox()->setEditText(QStringLiteral("Freier Name"));
    dta->field(6)->setDate(QDate(2026, 12, 14));
    dta->field(2)->setValue(QStringLiteral("LK"));
    dta->frameBox()->click();
    QVERIFY(w.dialogs.entries().isEmpty());
    QVERIFY(dta->frameBox()->isChecked());
    QVERIFY(dta->field(0)->isEnabled());
    // Unchecking locks the header fields again, IBAN and holder included.
    dta->frameBox()->click();
    QVERIFY(!dta->field(0)->isEnabled());
    QVERIFY(!dta->field(5)->isEnabled());

    // Leaving "BLZ" and "Konto" completes the header.
    dta->frameBox()->click();
    dta->field(8)->setText(QStringLiteral("532013000"));
    emit dta->field(8)->editingFinished();
    QCOMPARE(dta->field(0)->text(), kClientIban);
    emit dta->field(3)->editingFinished();
    QCOMPARE(dta->field(1)->text(), QStringLiteral("COBADEFFXXX"));
    QCOMPARE(dta->field(4)->text(), QStringLiteral("Commerzbank"));
}

void TestRoad::exportCheckedSourceRows()
{
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    w.loadPayments();
    // Only rows 0 and 2 are checked, and only those are exported.
    dta->sourceModel()->setChecked(0, true);
    dta->sourceModel()->setChecked(2, true);
    const QString target = w.home.path(QStringLiteral("quelle.csv"));
    w.dialogs.answerFile(target);
    dta->sourceMenu()->findChild<QAction *>(QStringLiteral("mnuExportExcel"))->trigger();
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines
        = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Mandat;Name;Verwendungszweck;Betrag")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("M-001;Erika Muster;")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("M-003;Otto Unbekannt;")));
}

void TestRoad::sortByColumn()
{
    Workspace w;
    FrmDTA *dta = w.openWithPayments();
    QVERIFY(dta);
    // The header click on column 2, the name, is emitted directly; the first click sorts
    // ascending.
    emit dta->paymentList()->header()->sectionClicked(2);
    PaymentListModel *payments = dta->paymentModel();
    QCOMPARE(payments->row(0).Name, QStringLiteral("Erika Muster"));
    QCOMPARE(payments->row(2).Name, QStringLiteral("Otto Unbekannt"));
    emit dta->paymentList()->header()->sectionClicked(2);
    // Descending, and the red mark travels with its row.
    QCOMPARE(payments->row(0).Name, QStringLiteral("Otto Unbekannt"));
    // Descending order puts the red row at index 0, and its mark moves with it.
    QVERIFY(payments->isRed(0));
    QVERIFY(!payments->isRed(2));
}

void TestRoad::columnsInEnglish()
{
    TestHome home;
    QVERIFY(home.open());
    // The code is GB only while the window is built and set back right after, so the English texts
    // below were fixed at construction.
    AppState::instance().LanguageCode = QStringLiteral("GB");
    ScriptedDialogService dialogs;
    auto *dta = openChild<FrmDTA>();
    AppState::instance().LanguageCode = QStringLiteral("DE");
    QCOMPARE(dta->windowTitle(), QStringLiteral("Convert"));
    QCOMPARE(dta->paymentModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Signature date"));
    QCOMPARE(dta->sourceModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Remittance text"));
    QCOMPARE(dta->field(5)->caption(), QStringLiteral("Account holder"));
    QCOMPARE(dta->tabs()->tabText(1), QStringLiteral("Convertible target data (SEPA)"));
    saveScreenshot(dta, QStringLiteral("frmDTA_englisch"));
}

void TestRoad::selectAllAfterLanguageSwitch()
{
    TestHome home;
    QVERIFY(home.open());
    addClient(home.db());
    ScriptedDialogService dialogs;
    FrmMDI main;
    main.show();
    main.startUp();
    auto *dta = openChild<FrmDTA>();
    loadFile(dta, dialogs, testDataPath(QStringLiteral("road/zahlungen.csv")));
    dta->selectAllBox()->click();
    QCOMPARE(dta->selectAllBox()->text(), QStringLiteral("Alle abwählen"));
    // switchLanguage() toggles between German and English, and the box text follows the checked
    // state in either language.
    main.switchLanguage();
    QCOMPARE(dta->selectAllBox()->text(), QStringLiteral("Deselect all"));
    main.switchLanguage();
    QCOMPARE(dta->selectAllBox()->text(), QStringLiteral("Alle abwählen"));
    // Clicking again deselects every row, and the label turns back to its select form.
    dta->selectAllBox()->click();
    QCOMPARE(dta->selectAllBox()->text(), QStringLiteral("Alle auswählen"));
}

void TestRoad::columnsFitTheirContent()
{
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    // At first show the headings fit, in English too ("Country" is wider than its stored width).
    AppState::instance().LanguageCode = QStringLiteral("GB");
    // Neu is enabled by hand so the empty workspace is rebuilt while the code is GB, giving
    // English headings.
    dta->newButton()->setEnabled(true);
    dta->newButton()->click();
    AppState::instance().LanguageCode = QStringLiteral("DE");
    for (QTreeView *list : {dta->sourceList(), dta->paymentList()}) {
        for (int i = 0; i < list->model()->columnCount(); ++i)
            QVERIFY2(list->columnWidth(i) >= list->header()->sectionSizeHint(i),
                     qPrintable(list->model()->headerData(i, Qt::Horizontal).toString()));
    }
    w.loadPayments();
    w.transferAll();
    for (QTreeView *list : {dta->sourceList(), dta->paymentList()}) {
        const QAbstractItemView *view = list;
        for (int i = 0; i < list->model()->columnCount(); ++i) {
            const QString what
                = list->objectName() + QLatin1Char(' ') + list->model()->headerData(i, Qt::Horizontal).toString();
            QVERIFY2(list->columnWidth(i) >= list->header()->sectionSizeHint(i), qPrintable(what));
            // With rows loaded, every column must also fit its widest content.
            QVERIFY2(list->columnWidth(i) >= view->sizeHintForColumn(i), qPrintable(what));
        }
    }
    saveScreenshot(dta, QStringLiteral("frmDTA_spalten"));
}

void TestRoad::settingsDialogClosed()
{
    // Closing the import settings by the close box cancels the loading: nothing is read.
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    w.dialogs.answerFile(testDataPath(QStringLiteral("road/zahlungen.csv")));
    // The dialog is closed through close() instead of the take-over button.
    WhenModal<FrmEinstellung> settings([](FrmEinstellung *dialog) { dialog->close(); });
    dta->fromFileAction()->trigger();
    QVERIFY(settings.seen());
    QCOMPARE(dta->sourceModel()->rowCount(), 0);
    QVERIFY(!dta->nextButton()->isEnabled());
    QVERIFY(!dta->newButton()->isEnabled());
    QVERIFY(w.dialogs.texts(Kind::Message).isEmpty());
}

void TestRoad::loadMenuInButtonColours()
{
    // The drop-down of "&Laden" is the button's light blue, not a toolbar menu's white.
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    QMenu *menu = dta->loadButton()->menu();
    menu->popup(dta->mapToGlobal(QPoint(10, 10)));
    // QTRY_VERIFY waits until the popup is visible before it is grabbed.
    QTRY_VERIFY(menu->isVisible());
    const QImage image = menu->grab().toImage();
    // A pixel near the right edge at half height is taken as the menu's background and must be the
    // accent's light colour.
    QCOMPARE(QColor(image.pixel(image.width() - 4, image.height() / 2)), Style::accentLight);
    saveScreenshot(menu, QStringLiteral("frmDTA_laden"));
    menu->close();
}

void TestRoad::fullList()
{
    // A list of 32,767 rows, the most a source may hold, is shown and transferred whole.
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    const int count = 32767;
    QByteArray csv = "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n";
    // Each row pays 1,00 and the account cycles through seven values (532013000 + i % 7), so
    // 32,767 rows total 32.767,00 €.
    for (int i = 1; i <= count; ++i)
        csv += "M-" + QByteArray::number(i) + ";Name " + QByteArray::number(i) + ";Beitrag;1,00;37040044;"
            + QByteArray::number(532013000 + i % 7) + ";DE;\r\n";
    const QString path = w.home.path(QStringLiteral("gross.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();
    w.load(path);
    QCOMPARE(dta->sourceList()->model()->rowCount(), count);
    w.transferAll();
    QCOMPARE(dta->paymentList()->model()->rowCount(), count);
    QCOMPARE(dta->sumField(1)->text(), QStringLiteral("32.767,00 €"));
    // Scrolling to the bottom draws the last rows; no message may appear.
    dta->paymentList()->scrollToBottom();
    QVERIFY(w.dialogs.texts(Kind::Message).isEmpty());
}

void TestRoad::executionDateAfterLoading()
{
    // The CSV reader proposes today + 3; the workspace then sets its own date: a Monday's file
    // is due the following Monday (Monday + 6 is a Sunday).
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    w.loadPayments();
    QCOMPARE(dta->field(6)->date(), QDate(2026, 12, 14));
    // The creation date is the fixed day; +6 lands on a Sunday, so the execution date moves to the
    // next Monday, seven days on.
    QCOMPARE(dta->field(11)->date(), QDate(2026, 12, 21));

    // The button of an emptied date field fills in today's date.
    dta->field(11)->setText(QString());
    dta->field(11)->button()->click();
    QCOMPARE(dta->field(11)->date(), QDate(2026, 12, 14));
    // A filled one keeps its date (the calendar opens on it).
    dta->field(6)->setDate(QDate(2026, 12, 1));
    dta->field(6)->button()->click();
    QCOMPARE(dta->field(6)->date(), QDate(2026, 12, 1));
}

void TestRoad::readerFindingsShown_data()
{
    // What a reader found is shown in the workspace: in its message, and as red rows that
    // block the SEPA file until they are corrected or deleted.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QList<int>>("redRows");
    QTest::addColumn<QString>("count"); // "Anzahl Sätze" of the source
    const QByteArray heading = "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n";
    QTest::newRow("mistyped IBAN kept and marked")
        << QStringLiteral("iban.csv")
        << (heading + "M-1;Erika;B;1,00;;;;DE89370400440532013000\r\nM-2;Max;B;2,00;;;;DE89370400440532013001\r\n")
        << MessageText(78) + QStringLiteral("\nZeile 3") << QList<int> {1} << QStringLiteral("2");
    QTest::newRow("skipped line holding data")
        << QStringLiteral("leer.csv") << (heading + ";Erika;B;1,00;37040044;1;DE;\r\nM-2;Max;B;2,00;37040044;2;DE;\r\n")
        << MessageText(77) + QStringLiteral("\nZeile 2") << QList<int>() << QStringLiteral("1");
    QTest::newRow("quote left open") << QStringLiteral(
        "quote.csv") << (heading + "M-1;Erika;B;1,00;37040044;1;DE;\r\nM-2;\"Max;B;2,00;37040044;2;DE;\r\n")
                                     << MessageText(33)
            + QStringLiteral("\nZeile 3: Das Anführungszeichen, das hier ein Feld öffnet, wird bis zum Dateiende "
                             "nicht geschlossen.")
                                     << QList<int>() << QString();
    const DtausFixture::Payment payment {QStringLiteral("37040044"),     QStringLiteral("0532013000"), 250,
                                         QStringLiteral("ERIKA MUSTER"), QStringLiteral("BEITRAG"),    {}};
    // The E record claims 2 payments of 5,00 € while a single C record of 2,50 € is read, a
    // difference of 1 and 2,50 €. Its sums are twice one payment's: 2 × 532013000 = 1064026000 and
    // 2 × 37040044 = 74080088. The header count shows 2.
    QTest::newRow("DTAUS missing its last C record") << QStringLiteral("kurz.dat")
                                                     << (DtausFixture::aRecord() + DtausFixture::cRecord(payment)
                                                         + DtausFixture::eRecord(2, 500, {payment, payment}))
                                                     << MessageText(79)
            + QStringLiteral("\nE-Satz: Anzahl 2, Summe 5,00 €\nC-Sätze gelesen: Anzahl 1, Summe 2,50 €\n"
                             "Differenz: Anzahl 1, Summe 2,50 €\n"
                             "Summe der Kontonummern: E-Satz 1064026000, C-Sätze gelesen 532013000\n"
                             "Summe der Bankleitzahlen: E-Satz 74080088, C-Sätze gelesen 37040044")
                                                     << QList<int>() << QStringLiteral("2");
}

void TestRoad::readerFindingsShown()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QList<int>, redRows);
    QFETCH(QString, count);
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    // The file is written and loaded in one step, and the settings dialog is accepted if it
    // appears.
    w.load(w.home.writeFile(name, content));
    QCOMPARE(w.dialogs.texts(Kind::Message), message.isEmpty() ? QStringList() : QStringList {message});
    QCOMPARE(dta->sumField(3)->text(), count);
    for (int row = 0; row < dta->sourceModel()->rowCount(); ++row)
        QCOMPARE(shownRed(dta->sourceModel(), row, 0), redRows.contains(row));

    w.dialogs.clear();
    // Taking over keeps the marks: the payment list's red rows and AnzahlFehler() match the
    // source.
    w.transferAll();
    QCOMPARE(dta->AnzahlFehler(), int(redRows.size()));
    for (int row = 0; row < dta->paymentModel()->rowCount(); ++row)
        QCOMPARE(shownRed(dta->paymentModel(), row, 0), redRows.contains(row));
    if (!redRows.isEmpty()) {
        // The IBAN stays as given, and the SEPA file is refused while the row is red.
        QCOMPARE(dta->paymentModel()->row(1).IBAN, QStringLiteral("DE89370400440532013001"));
        dta->sepaButton()->click();
        QCOMPARE(lastMessage(w.dialogs), MessageText(34) + QStringLiteral("1"));
    }
}

// After a written file the payees with an e-mail address in the address book can be told.
void TestRoad::payeesOfferedTheEmail()
{
    Workspace w;
    FrmDTA *dta = w.open();
    QVERIFY(dta);
    const QList<std::pair<QString, QString>> payees {{QStringLiteral("M-001"), QStringLiteral("erika@x.de")},
                                                     {QStringLiteral("M-002"), QStringLiteral("max@y.de")}};
    // The IBANs come from the program's own IbanBerechnen() with the bank codes and accounts of
    // the first two payments, so the address book entries match those rows.
    const QStringList accounts {
        IbanBerechnen(w.home.db(), QStringLiteral("DE"), QStringLiteral("37040044"), QStringLiteral("532013000")),
        IbanBerechnen(w.home.db(), QStringLiteral("DE"), QStringLiteral("10070000"), QStringLiteral("1234567"))};
    for (int i = 0; i < 2; ++i)
        w.home.db().execute(QStringLiteral("INSERT INTO Adressbuch (Empfaenger, Mandat, IBAN, Email) VALUES "
                                           "(:name, :mandat, :iban, :email)"),
                            {{QStringLiteral("name"), payees.at(i).first},
                             {QStringLiteral("mandat"), payees.at(i).first},
                             {QStringLiteral("iban"), accounts.at(i)},
                             {QStringLiteral("email"), payees.at(i).second}});
    w.loadPayments();
    w.transferAll();
    // The collected addresses are joined with a semicolon after each one, the last included.
    QCOMPARE(dta->emailSammlung(), QStringLiteral("erika@x.de;max@y.de;"));
    w.deletePayment(2); // the red row, whose bank is unknown
    QCOMPARE(dta->paymentModel()->rowCount(), 2);
    QCOMPARE(dta->AnzahlFehler(), 0);

    const QString out = w.home.path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    // Cleared before queuing, so the two answers below are taken in order by the two questions.
    w.dialogs.clear();
    w.dialogs.answerQuestion(false); // question 52: no accompanying sheet
    w.dialogs.answerQuestion(true); // message 29
    {
        WhenModal<FrmSEPA> sepa([&](FrmSEPA *dialog) {
            dialog->txtLW()->setText(out);
            dialog->SepaDateiErstellen();
            dialog->accept();
        });
        dta->sepaButton()->click();
        QVERIFY(sepa.seen());
    }
    QVERIFY(w.dialogs.texts(Kind::Question).contains(MessageText(29)));
    auto *mail = qobject_cast<FrmEmail *>(ChildWindows::find(QStringLiteral("frmEmail")));
    QVERIFY(mail);
    // The mail window gets the addresses without the trailing semicolon.
    QCOMPARE(mail->field(4)->text(), QStringLiteral("erika@x.de;max@y.de"));
}

void TestRoad::amountsInProgramLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("amount");
    QTest::addColumn<QString>("total"); // empty: the amount is refused
    // A German list read by a German program: 1.234,50 is accepted.
    QTest::newRow("German list, German program")
        << QStringLiteral("DE") << QByteArray("1.234,50") << QStringLiteral("1.234,50 €");
    QTest::newRow("English list, English program")
        << QStringLiteral("GB") << QByteArray("1,234.50") << QStringLiteral("1,234.50 €");
    // The same German list read by an English program is refused.
    QTest::newRow("German list, English program") << QStringLiteral("GB") << QByteArray("1.234,50") << QString();
}

// Amounts are read in the format of the program's language, whatever the desktop's is; a
// refused amount is named with the format expected.
void TestRoad::amountsInProgramLanguage()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, amount);
    QFETCH(QString, total);
    Workspace w;
    // The workspace is not opened through open(): the language has to be saved and the main window
    // started before the workspace window exists.
    QVERIFY(w.home.open());
    addClient(w.home.db());
    // The program's language is read at start-up; the desktop's own format is English.
    Settings::save(QStringLiteral("Language"), language);
    // The desktop format is en_US while the refusal names en_GB, so the program's language
    // decides, not the desktop's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    FrmMDI main;
    main.startUp();
    w.dta = openChild<FrmDTA>();
    // Cleared so that lastMessage() reads only what loading shows.
    w.dialogs.clear();
    w.load(w.home.writeFile(QStringLiteral("liste.csv"),
                            "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                            "M-1;Erika;Beitrag;"
                                + amount + ";;;;DE89370400440532013000\r\n"));
    if (!total.isEmpty()) {
        QCOMPARE(w.dialogs.texts(Kind::Message), QStringList());
        QCOMPARE(w.dta->sumField(7)->text(), total);
        return;
    }
    QCOMPARE(w.dta->sourceModel()->rowCount(), 0);
    const QString message = lastMessage(w.dialogs);
    // The message quotes the refused value and names the expected format with an example.
    QVERIFY2(message.contains(QStringLiteral("\"1.234,50\"")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("(en_GB)")) && message.contains(QStringLiteral("1,234.50")),
             qPrintable(message));
}

// Creates the application object and runs every test slot; the included moc file supplies the
// slots' meta-object code.
QTEST_MAIN(TestRoad)
#include "tst_road.moc"
