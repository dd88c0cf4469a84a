/*
 * Checks the program's user-interface helpers with Qt Test, calling each helper directly and
 * comparing its effects on widgets, cursors, files and the language database. A
 * ScriptedDialogService created on the stack collects the messages, questions, opened URLs,
 * program starts and file requests the code under test makes, and hands back scripted answers, so
 * expectations are written as lists of recorded entries. TestHome supplies the data folder and
 * databases for the tests that need them. The language is switched through the shared AppState
 * singleton, and several tests put it back to German so later tests see the default. Three small
 * widget classes stand in for real windows, and programFolder builds one temporary folder of
 * scripts that the address and program-start tests share.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "base/commonhelpers.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/columnfit.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGlyphRun>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <fcntl.h>

using Kind = ScriptedDialogService::Kind;

namespace {
// A window with the four navigation buttons.
struct NavWindow : QWidget
{
    // Four buttons, in the order first, previous, next, last: index 0 to 3 is also the button
    // number passed to Navigieren.
    QPushButton *nav[4];
    NavWindow()
    {
        auto *layout = new QVBoxLayout(this);
        for (int i = 0; i < 4; ++i) {
            nav[i] = new QPushButton(QStringLiteral("b%1").arg(i), this);
            // Each button gets an object name of the form cmdNav(index).
            nav[i]->setObjectName(QStringLiteral("cmdNav(%1)").arg(i));
            layout->addWidget(nav[i]);
        }
    }
    // Reads the buttons in index order into one digit each, '1' for enabled and '0' for disabled.
    // For example, a cursor on the first row gives "0011": first and previous are off, next and
    // last are on.
    QString enabled() const
    {
        QString s;
        for (QPushButton *b : nav)
            s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

// A child window that cannot shrink below 900 by 700 pixels, larger than the 600 by 400 MDI area
// that largeWindowKeepsItsTitleBarInside places it in.
class BigWindow : public ChildWindow
{
    Q_OBJECT

public:
    BigWindow()
        : ChildWindow(QStringLiteral("frmBig"), QStringLiteral("Groß"))
    {
        setMinimumSize(900, 700);
        setFixedSizeWindow(true);
    }
};

class FieldWindow : public ChildWindow
{
    Q_OBJECT

public:
    CaptionedField *date;
    CaptionedField *amount;
    CaptionedField *bank;
    CaptionedField *file;
    CaptionedField *folder;
    // One captioned field for each of five field types, so a single styling call can be checked
    // against every kind of button and mask at once. The object names follow the txt(n) pattern
    // with differing numbers.
    FieldWindow()
        : ChildWindow(QStringLiteral("frmBLZ"), QStringLiteral("Bankleitzahlen"))
    {
        auto *layout = new QVBoxLayout(this);
        date = new CaptionedField(QStringLiteral("txt(5)"), QStringLiteral("Datum"), CaptionedField::Date, this);
        amount = new CaptionedField(QStringLiteral("txt(6)"), QStringLiteral("Betrag"), CaptionedField::Amount, this);
        bank = new CaptionedField(QStringLiteral("txt(0)"), QStringLiteral("BLZ"), CaptionedField::BankCode, this);
        file = new CaptionedField(QStringLiteral("txt(7)"), QStringLiteral("Datei"), CaptionedField::File, this);
        folder = new CaptionedField(QStringLiteral("txt(8)"), QStringLiteral("Ordner"), CaptionedField::Folder, this);
        for (QWidget *w : {date, amount, bank, file, folder})
            layout->addWidget(w);
    }
};
} // namespace

// Qt Test runs every private slot as a test in declaration order. A slot ending in _data supplies
// the rows for the slot of the same name, and that slot runs once per row.
class TestUiServices : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all other slots and prepares the shared application state for widget tests.
    void initTestCase() { prepareUiTest(); }

    void requiredFieldsMarkedCountedAndFocused();
    void requiredFieldsEnglishAndLabels();
    void navigation_data();
    void navigation();
    void nextWorkingDay_data();
    void nextWorkingDay();
    void openAddress_data();
    void openAddress();
    void programFileStartsAlone();
    void documentWithoutProgram();
    void nzText();
    void clearAndLockFields();
    void sortByColumnFlips();
    void stylingFollowsLanguage_data();
    void stylingFollowsLanguage();
    void clickIntoAnEmptyDateField_data();
    void clickIntoAnEmptyDateField();
    void shownTextFromItsStart_data();
    void shownTextFromItsStart();
    void englishWithoutLanguageDatabaseKeepsGermanTexts();
    void largeWindowKeepsItsTitleBarInside();
    void textsKeepTheirLetters();
    void systemErrorsInTheLanguage_data();
    void systemErrorsInTheLanguage();
    void reportPreviewPlacement();
    void amountFieldUsesCurrencyFormat();
    void fileFieldAsksDialogService();
    void columnsStoredAndLoaded();
    void openFileRemembersTheFilter();
    void lockedFieldReadable();
    void dropDownHoldsCodeShowsName();
    void listColumnsFitTheLongestValue();
    void dropDownColumnsFitTheirValues();
};

// PflichtfelderPruefen returns true when at least one field is empty. It then shows one critical
// message with the number of empty fields, marks each empty field with a background colour, leaves
// filled fields on the normal base colour and puts the focus into the first empty field.
void TestUiServices::requiredFieldsMarkedCountedAndFocused()
{
    TestHome home;
    ScriptedDialogService dialogs;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    CaptionedField *fields[3];
    for (int i = 0; i < 3; ++i) {
        fields[i] = new CaptionedField(QStringLiteral("txt(%1)").arg(i), QStringLiteral("F%1").arg(i),
                                       CaptionedField::Plain, &window);
        layout->addWidget(fields[i]);
    }
    window.show();
    // The window must be active before the check; otherwise the focus assertion on the first empty
    // field could not hold.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fields[0]->setText(QStringLiteral("da"));

    // Only the first field has text, so two of the three are empty, and the message text below
    // counts 2.
    const QList<QWidget *> list {fields[0], fields[1], fields[2]};
    QVERIFY(PflichtfelderPruefen(list));
    QCOMPARE(dialogs.count(Kind::Message), 1);
    const auto message = dialogs.entries(Kind::Message).first();
    QCOMPARE(message.text,
             QStringLiteral("Sie haben 2 Feld(er) nicht mit Daten gefüllt.\nBitte tragen Sie dort "
                            "Wert(e) ein, damit die Verarbeitung fortgeführt werden kann."));
    QCOMPARE(message.title, QStringLiteral("Korvelt"));
    QCOMPARE(message.icon, DialogService::Icon::Critical);
    QCOMPARE(fields[1]->background(), QColor(255, 255, 132));
    QCOMPARE(fields[2]->background(), QColor(255, 255, 132));
    // The normal colour is read from the filled field's own palette, so the comparison does not
    // depend on the platform style.
    const QColor windowColour = fields[0]->lineEdit()->palette().color(QPalette::Base);
    QCOMPARE(fields[0]->background(), windowColour);
    QVERIFY(fields[1]->lineEdit()->hasFocus());
    saveScreenshot(&window, QStringLiteral("required_fields"));

    // Typing into a marked field takes the mark away at once, before the next check.
    QTest::keyClicks(fields[1]->lineEdit(), QStringLiteral("x"));
    QCOMPARE(fields[1]->background(), windowColour);
    QCOMPARE(fields[2]->background(), QColor(255, 255, 132));
    // Filling the last field without typing, then checking again: nothing is missing, so the check
    // returns false, shows no message and leaves no mark.
    fields[2]->setText(QStringLiteral("y"));
    // Clears the earlier entries so the count of zero below refers only to the second check.
    dialogs.clear();
    QVERIFY(!PflichtfelderPruefen(list));
    QCOMPARE(dialogs.count(Kind::Message), 0);
    QCOMPARE(fields[1]->background(), windowColour);
    QCOMPARE(fields[2]->background(), windowColour);
}

// With the language code set to GB, the same check produces the English message. Of the filled
// edit, the empty label and the push button, the message counts one field.
void TestUiServices::requiredFieldsEnglishAndLabels()
{
    TestHome home;
    ScriptedDialogService dialogs;
    AppState::instance().LanguageCode = QStringLiteral("GB");
    QWidget window;
    auto *edit = new QLineEdit(&window);
    edit->setText(QStringLiteral("x"));
    auto *label = new QLabel(&window);
    auto *button = new QPushButton(QStringLiteral("no text property"), &window);
    QVERIFY(PflichtfelderPruefen(QList<QWidget *> {edit, label, button}));
    QCOMPARE(dialogs.texts(Kind::Message),
             QStringList {QStringLiteral("You have 1 Field (s) not filled with data.\nPlease enter a value there, so "
                                         "that processing can continue.")});
}

// Each row starts the cursor on row start of the six-row table, presses a button (0 first, 1
// previous, 2 next, 3 last), then expects the new position and the enabled state of the four
// buttons. For example, start 3 with button 1 lands on row 2, which is at neither end, so all four
// buttons stay on, giving "1111".
void TestUiServices::navigation_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("enabled"); // <<, <, >, >>

    QTest::newRow("first") << 3 << 0 << 0 << "0011";
    QTest::newRow("previous in the middle") << 3 << 1 << 2 << "1111";
    QTest::newRow("previous on the first row") << 0 << 1 << 0 << "0011";
    QTest::newRow("next in the middle") << 2 << 2 << 3 << "1111";
    // At the last row, next does not move past it: the position stays 5 and only first and
    // previous remain enabled.
    QTest::newRow("next on the last row") << 5 << 2 << 5 << "1100";
    QTest::newRow("last") << 1 << 3 << 5 << "1100";
    QTest::newRow("next onto the last row") << 4 << 2 << 5 << "1100";
    QTest::newRow("previous onto the first row") << 1 << 1 << 0 << "0011";
}

void TestUiServices::navigation()
{
    QFETCH(int, start);
    QFETCH(int, button);
    QFETCH(int, position);
    QFETCH(QString, enabled);
    TestHome home;
    QVERIFY(home.open());
    // Opens the BLZ table ordered by BLZ. The test data holds six rows, so positions run from 0 to
    // 5.
    Cursor cursor = MainDatabase().openTable(QStringLiteral("BLZ"), {}, {}, QStringLiteral("BLZ"));
    QCOMPARE(cursor.recordCount(), 6);
    cursor.moveTo(start);
    NavWindow window;
    Navigieren(&window, button, cursor);
    QCOMPARE(cursor.position(), position);
    QCOMPARE(window.enabled(), enabled);

    // With a single row there is nowhere to go, whichever button.
    Cursor single = MainDatabase().openTable(QStringLiteral("BLZ"), {}, {}, QStringLiteral("BLZ"));
    while (single.recordCount() > 1) {
        single.moveLast();
        single.remove();
    }
    Navigieren(&window, button, single);
    QCOMPARE(window.enabled(), QStringLiteral("0000"));

    // An empty cursor is passed over.
    Cursor empty = MainDatabase().openTable(QStringLiteral("BLZ"), QStringLiteral("Land = 'XX'"));
    Navigieren(&window, button, empty);
    QVERIFY(empty.eof());
}

// A Saturday or Sunday moves to the following Monday, and a weekday stays as it is. The rows also
// cover the closing days the helper treats as non-working: a closing day moves to the next open
// day. For example, Good Friday skips the weekend and Easter Monday and lands on Tuesday, while
// the day before Good Friday and Christmas Eve stay. One weekend row crosses into the next year.
void TestUiServices::nextWorkingDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("Friday stays") << QDate(2026, 12, 11) << QDate(2026, 12, 11);
    QTest::newRow("Saturday to Monday") << QDate(2026, 12, 12) << QDate(2026, 12, 14);
    QTest::newRow("Sunday to Monday") << QDate(2026, 12, 13) << QDate(2026, 12, 14);
    QTest::newRow("Monday stays") << QDate(2026, 12, 14) << QDate(2026, 12, 14);
    QTest::newRow("Saturday across the year") << QDate(2022, 12, 31) << QDate(2023, 1, 2);
    // The closing days of TARGET2 settle nothing either.
    QTest::newRow("New Year's Day on a Friday") << QDate(2027, 1, 1) << QDate(2027, 1, 4);
    QTest::newRow("Good Friday") << QDate(2026, 4, 3) << QDate(2026, 4, 7);
    QTest::newRow("Easter Monday") << QDate(2026, 4, 6) << QDate(2026, 4, 7);
    QTest::newRow("Good Friday in March") << QDate(2024, 3, 29) << QDate(2024, 4, 2);
    QTest::newRow("Maundy Thursday stays") << QDate(2024, 3, 28) << QDate(2024, 3, 28);
    QTest::newRow("Labour Day") << QDate(2026, 5, 1) << QDate(2026, 5, 4);
    QTest::newRow("Christmas Eve stays") << QDate(2026, 12, 24) << QDate(2026, 12, 24);
    QTest::newRow("Christmas to Monday") << QDate(2026, 12, 25) << QDate(2026, 12, 28);
    QTest::newRow("Boxing Day on a Tuesday") << QDate(2028, 12, 26) << QDate(2028, 12, 27);
}

void TestUiServices::nextWorkingDay()
{
    QFETCH(QDate, date);
    QFETCH(QDate, expected);
    QCOMPARE(NaechsterWerktag(date), expected);
}

namespace {
// A folder with a banking program whose path holds a blank, a file that is not executable and
// a script whose interpreter is missing.
QString programFolder()
{
    // Static, so the folder is made once per test run and lives until the program ends. Every test
    // that calls programFolder gets the same path.
    static QTemporaryDir folder;
    // The lambda runs only on the first call. Its && chain stops at the first write that fails,
    // and made then stays false for the whole run.
    static const bool made = [] {
        QDir(folder.path()).mkpath(QStringLiteral("Meine Bank"));
        const auto write = [](const QString &name, const QByteArray &text, QFileDevice::Permissions permissions) {
            QFile file(folder.filePath(name));
            // A file counts as written only if it opened, took every byte and got its permissions.
            // Any failed step makes the whole setup fail.
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size()
                && file.setPermissions(permissions);
        };
        const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // The script writes its argument count into a temporary file and only then renames it to
        // gestartet. A reader that polls for gestartet therefore never sees a half-written file.
        return write(QStringLiteral("Meine Bank/bank.sh"),
                     "#!/bin/sh\necho \"$#\" > \"$(dirname \"$0\")/gestartet.tmp\"\n"
                     "mv \"$(dirname \"$0\")/gestartet.tmp\" \"$(dirname \"$0\")/gestartet\"\n",
                     executable)
            && write(QStringLiteral("liesmich.txt"), "Text\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            && write(QStringLiteral("kaputt.sh"), "#!/kein/solcher/interpreter\n", executable);
    }();
    // An empty result tells callers that setup failed; they check for it with QVERIFY before using
    // the path.
    return made ? folder.path() : QString();
}

// What the dialog service was asked, one line per entry.
QStringList shown(const ScriptedDialogService &dialogs)
{
    // Every entry becomes a kind prefix followed by its text, so a whole run compares against one
    // QStringList. Kinds with no prefix of their own are all marked "other".
    QStringList lines;
    for (const auto &entry : dialogs.entries()) {
        switch (entry.kind) {
        case Kind::OpenUrl:
            lines << QStringLiteral("url ") + entry.text;
            break;
        case Kind::Message:
            lines << QStringLiteral("message ") + entry.text;
            break;
        case Kind::Question:
            lines << QStringLiteral("question ") + entry.text;
            break;
        case Kind::StartProgram:
            lines << QStringLiteral("start ") + entry.text;
            break;
        default:
            lines << QStringLiteral("other ") + entry.text;
        }
    }
    return lines;
}
} // namespace

void TestUiServices::openAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("startAgreed");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QStringList>("expected");

    // A QVERIFY in a data function fails the whole test before any row runs, so a broken folder
    // setup stops here.
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());
    const QString bank = folder + QStringLiteral("/Meine Bank/bank.sh");
    // Expected messages are built from MessageText with the input filled in, so the rows follow
    // whatever wording the message table holds.
    const auto message = [](int number, const QString &text) {
        return QStringLiteral("message ") + MessageText(number).arg(text);
    };
    // Input that is only blanks records nothing at all.
    QTest::newRow("empty") << QStringLiteral("  ") << true << true << QStringList();
    QTest::newRow("https") << "https://bank.example/login" << true << true
                           << QStringList {QStringLiteral("url https://bank.example/login")};
    QTest::newRow("upper-case WWW.") << "WWW.korvelt.de" << true << true
                                     << QStringList {QStringLiteral("url http://www.korvelt.de")};
    QTest::newRow("upper-case HTTP is a web address too")
        << "HTTP://korvelt.de/x" << true << true << QStringList {QStringLiteral("url http://korvelt.de/x")};
    // Any scheme other than the web ones is not opened; it produces a message instead.
    QTest::newRow("other scheme") << "file:///etc/passwd" << true << true
                                  << QStringList {message(180, QStringLiteral("file:///etc/passwd"))};
    // Neither a shell command line nor a bare program name without a path is started. Both produce
    // the same message.
    QTest::newRow("command line through a shell")
        << "sh -c \"rm -rf ~\"" << true << true << QStringList {message(180, QStringLiteral("sh -c \"rm -rf ~\""))};
    QTest::newRow("program name without path")
        << "bank.sh" << true << true << QStringList {message(180, QStringLiteral("bank.sh"))};
    QTest::newRow("path with arguments is no file")
        << "/bin/sh -c id" << true << true << QStringList {message(181, QStringLiteral("/bin/sh -c id"))};
    QTest::newRow("folder") << folder << true << true << QStringList {message(182, folder)};
    QTest::newRow("not executable") << folder + QStringLiteral("/liesmich.txt") << true << true
                                    << QStringList {message(183, folder + QStringLiteral("/liesmich.txt"))};
    // The declined row records only the question; the program is never started.
    QTest::newRow("path with a blank, declined")
        << bank << false << true << QStringList {QStringLiteral("question ") + MessageText(184).arg(bank)};
    // Blanks around the path are trimmed, as both expected entries show. After agreement the whole
    // path, blank included, is started as one program.
    QTest::newRow("path with a blank, started as one program")
        << QStringLiteral(" %1 ").arg(bank) << true << true
        << QStringList {QStringLiteral("question ") + MessageText(184).arg(bank), QStringLiteral("start ") + bank};
    // When the scripted start fails, the message repeats the path together with the service's
    // fixed failure text.
    QTest::newRow("failed start says why")
        << bank << true << false
        << QStringList {
               QStringLiteral("question ") + MessageText(184).arg(bank), QStringLiteral("start ") + bank,
               QStringLiteral("message ")
                   + MessageText(185).arg(bank, QString::fromLatin1(ScriptedDialogService::kScriptedStartFailure))};
}

void TestUiServices::openAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, startAgreed);
    QFETCH(bool, startSucceeds);
    QFETCH(QStringList, expected);
    ScriptedDialogService dialogs;
    // The scripted answer to the start question and the outcome of the desktop call come from the
    // data row.
    dialogs.answerQuestion(startAgreed);
    dialogs.setDesktopSucceeds(startSucceeds);
    AdresseOeffnen(text);
    QCOMPARE(shown(dialogs), expected);
}

// Starts the real script with no scripted service, to prove the blank in the path does not split
// it into program and arguments.
void TestUiServices::programFileStartsAlone()
{
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());
    // The real start: the path with its blank is one program, which gets no arguments.
    QString error;
    QVERIFY2(startProgramFile(folder + QStringLiteral("/Meine Bank/bank.sh"), &error), qPrintable(error));
    QFile started(folder + QStringLiteral("/Meine Bank/gestartet"));
    // Polls every 20 milliseconds until the script's rename has made gestartet appear.
    while (!started.exists())
        QTest::qWait(20);
    QVERIFY(started.open(QIODevice::ReadOnly));
    // "0" is the script's own count of arguments: it was started with none.
    QCOMPARE(started.readAll(), QByteArray("0\n"));

    // A start the system refuses names the reason.
    QVERIFY(!startProgramFile(folder + QStringLiteral("/kaputt.sh"), &error));
    QVERIFY2(error.contains(QLatin1String("No such file")), qPrintable(error));
}

void TestUiServices::documentWithoutProgram()
{
    ScriptedDialogService dialogs;
    DokumentOeffnen(QStringLiteral("/tmp/handbuch.pdf"));
    QCOMPARE(dialogs.count(Kind::OpenUrl), 1);
    QCOMPARE(dialogs.entries(Kind::OpenUrl).first().text, QStringLiteral("file:///tmp/handbuch.pdf"));
    QCOMPARE(dialogs.count(Kind::Message), 0);

    // When the desktop cannot open the file, exactly one warning is shown, and it says no program
    // for viewing the document was found.
    dialogs.setDesktopSucceeds(false);
    DokumentOeffnen(QStringLiteral("/tmp/liste.csv"));
    const auto messages = dialogs.entries(Kind::Message);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().icon, DialogService::Icon::Warning);
    QCOMPARE(messages.first().text,
             QStringLiteral("Das Benutzerhandbuch konnte nicht geladen werden!\nEs konnte kein "
                            "Programm zum Anzeigen von PDF-Dateien ermittelt werden!"));
}

// NzText returns the fallback for an invalid variant, for a null QString variant and for a null
// QString. Any other value is turned into text, so 42 becomes "42".
void TestUiServices::nzText()
{
    QCOMPARE(NzText(QVariant(), QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(NzText(QVariant(QMetaType::fromType<QString>()), QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(NzText(QString(), QStringLiteral("0")), QStringLiteral("0"));
    QCOMPARE(NzText(42, QStringLiteral("x")), QStringLiteral("42"));
    // Called without a fallback on a non-null value, it returns the text unchanged.
    QCOMPARE(NzText(QStringLiteral("Text")), QStringLiteral("Text"));
}

void TestUiServices::clearAndLockFields()
{
    QWidget window;
    auto *field = new CaptionedField(QStringLiteral("txt(0)"), QStringLiteral("A"), CaptionedField::Plain, &window);
    auto *label = new QLabel(QStringLiteral("L"), &window);
    auto *button = new QPushButton(QStringLiteral("B"), &window);
    field->setText(QStringLiteral("voll"));
    // FelderLeeren empties the captioned field and the label but leaves the button's caption as it
    // was.
    FelderLeeren({field, label, button});
    QCOMPARE(field->text(), QString());
    QCOMPARE(label->text(), QString());
    QCOMPARE(button->text(), QStringLiteral("B"));
    // FelderSperren disables the listed widgets when passed true and enables them again when
    // passed false.
    FelderSperren(&window, true, {field, button});
    QVERIFY(!field->isEnabled());
    QVERIFY(!button->isEnabled());
    FelderSperren(&window, false, {field, button});
    QVERIFY(field->isEnabled());
    QVERIFY(button->isEnabled());
}

// Calling SpalteSortieren again on the same column reverses the order: ascending first, then
// descending, then ascending again.
void TestUiServices::sortByColumnFlips()
{
    QTreeWidget list;
    list.setColumnCount(2);
    for (const char *name : {"Meier", "Albers", "Zander"})
        list.addTopLevelItem(new QTreeWidgetItem(QStringList {QString::fromLatin1(name), QStringLiteral("x")}));
    SpalteSortieren(&list, 0);
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("Albers"));
    QCOMPARE(list.topLevelItem(2)->text(0), QStringLiteral("Zander"));
    SpalteSortieren(&list, 0);
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("Zander"));
    SpalteSortieren(&list, 0);
    QCOMPARE(list.topLevelItem(0)->text(0), QStringLiteral("Albers"));
}

// Each row gives the expected mask and tooltip texts for one language. The date mask follows the
// language's digit order: day first for DE, year first for GB.
void TestUiServices::stylingFollowsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("dateMask");
    QTest::addColumn<QString>("dateTip");
    QTest::addColumn<QString>("amountTip");
    QTest::addColumn<QString>("calculator");
    QTest::addColumn<QString>("fileTip");
    QTest::addColumn<QString>("folderTip");
    QTest::newRow("DE") << "DE"
                        << "99.99.9999"
                        << "Kalender öffnen"
                        << "Währung inkl. Taschenrechner"
                        << "Rechner"
                        << "Datei auswählen"
                        << "Ordner auswählen";
    QTest::newRow("GB") << "GB"
                        << "9999-99-99"
                        << "Open Calendar"
                        << "Currency incl. Calculator"
                        << "Calculator"
                        << "Choose file"
                        << "Choose folder";
}

void TestUiServices::stylingFollowsLanguage()
{
    QFETCH(QString, language);
    TestHome home;
    AppState::instance().LanguageCode = language;
    FieldWindow window;
    // SteuerelementeGestalten walks the window's fields and gives each one the mask, tooltip and
    // caption its type calls for in the current language.
    SteuerelementeGestalten(&window);
    QTEST(window.date->inputMask(), "dateMask");
    QTEST(window.date->buttonToolTip(), "dateTip");
    QTEST(window.amount->buttonToolTip(), "amountTip");
    QTEST(window.amount->calculatorCaption(), "calculator");
    QTEST(window.file->buttonToolTip(), "fileTip");
    QTEST(window.folder->buttonToolTip(), "folderTip");
    // A bank code gets the common settings but no button.
    QCOMPARE(window.bank->button(), nullptr);
    QCOMPARE(window.bank->buttonToolTip(), QString());
    QCOMPARE(window.bank->font().family(), Style::fontFamily());
    // The date button's own tooltip contains this word in both rows, so it holds more than the
    // language-dependent tip checked above.
    QVERIFY(window.date->button()->toolTip().contains(QStringLiteral("Hinweis")));
}

// Both rows type the same date in each language's digit order, so a single expected date serves
// both.
void TestUiServices::clickIntoAnEmptyDateField_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::newRow("DE") << "DE"
                        << "02112026";
    QTest::newRow("GB") << "GB"
                        << "20261102";
}

// Clicked anywhere, an empty date field takes the digits from its start; typed into the mask's
// end they would be lost.
void TestUiServices::clickIntoAnEmptyDateField()
{
    QFETCH(QString, language);
    QFETCH(QString, typed);
    TestHome home;
    AppState::instance().LanguageCode = language;
    FieldWindow window;
    SteuerelementeGestalten(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit *edit = window.date->lineEdit();
    // The click point lies 4 pixels inside the right edge, the place where the mask would
    // otherwise leave the cursor for an empty field.
    const QPoint end(edit->width() - 4, edit->height() / 2);
    QTest::mouseClick(edit, Qt::LeftButton, {}, end);
    QTest::keyClicks(edit, typed);
    QCOMPARE(window.date->date(), QDate(2026, 11, 2));
    // A filled field keeps the cursor where the click put it.
    QTest::mouseClick(edit, Qt::LeftButton, {}, end);
    QVERIFY(edit->cursorPosition() > 0);
    // Puts the shared language back to German so the tests after this one start from the default.
    AppState::instance().LanguageCode = QStringLiteral("DE");
}

// The first four rows show the bank name in a field that cannot be typed into, either set before
// the text arrives or applied afterwards. The last row is an ordinary editable field.
void TestUiServices::shownTextFromItsStart_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("fromStart");
    QTest::newRow("read-only") << "read-only" << true;
    QTest::newRow("disabled") << "disabled" << true;
    QTest::newRow("disabled after") << "disabled after" << true;
    QTest::newRow("read-only after") << "read-only after" << true;
    QTest::newRow("typed into") << "editable" << false;
}

// A long bank name in a field that is only shown starts with its first letters; a field being
// typed into keeps the cursor at the end.
void TestUiServices::shownTextFromItsStart()
{
    QFETCH(QString, state);
    QFETCH(bool, fromStart);
    TestHome home;
    FieldWindow window;
    // At 200 pixels wide the long name cannot fit, so the cursor position decides which part of it
    // is visible.
    window.resize(200, window.sizeHint().height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.bank->setReadOnly(state == QLatin1String("read-only"));
    // Only the "disabled" row disables the field before the text is set. The other rows leave it
    // enabled here.
    window.bank->setEnabled(state != QLatin1String("disabled"));
    const QString name = QStringLiteral("Deutsche Kreditbank Berlin, Zweigniederlassung Leipzig");
    window.bank->setText(name);
    // A frame disabled after its fields were filled, as the bookings window does with its client.
    if (state == QLatin1String("disabled after"))
        window.setEnabled(false);
    if (state == QLatin1String("read-only after"))
        window.bank->setReadOnly(true);
    QLineEdit *edit = window.bank->lineEdit();
    // Fields that are only shown put the cursor at 0 so the name shows from its start. The
    // editable field keeps it at the end of the text.
    QCOMPARE(edit->cursorPosition(), fromStart ? 0 : int(name.size()));
}

void TestUiServices::englishWithoutLanguageDatabaseKeepsGermanTexts()
{
    TestHome home;
    // Opening without banks fails and leaves no language database, which the next assertion
    // confirms.
    QVERIFY(!home.open(TestHome::Banks::None)); // no banks: no language database
    AppState::instance().LanguageCode = QStringLiteral("GB");
    QVERIFY(!AppState::instance().LanguageDatabaseAvailable);
    auto *window = new FieldWindow;
    ChildWindows::place(window);
    // Title and caption are translated through the language database, so without one they keep
    // their German texts. The button tooltip and the date mask still follow GB, as the next lines
    // show.
    QCOMPARE(window->windowTitle(), QStringLiteral("Bankleitzahlen"));
    QCOMPARE(window->bank->caption(), QStringLiteral("BLZ"));
    QCOMPARE(window->date->buttonToolTip(), QStringLiteral("Open Calendar"));
    QCOMPARE(window->date->inputMask(), QStringLiteral("9999-99-99"));
    delete window;
}

void TestUiServices::largeWindowKeepsItsTitleBarInside()
{
    TestHome home;
    QMdiArea area;
    // The area is smaller than BigWindow's fixed minimum size in both directions.
    area.resize(600, 400);
    area.show();
    ChildWindows::setArea(&area);
    auto *window = new BigWindow;
    ChildWindows::place(window);
    // Placing the window wraps it in a QMdiSubWindow, which becomes its parent.
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    QVERIFY(sub);
    // Too large for the client area and unable to shrink: its title bar and close box stay
    // reachable at the top left, never above or left of the area.
    QCOMPARE(sub->pos(), QPoint(0, 0));
    // One instance per kind: opening again brings the same window to the front.
    QCOMPARE(openChild<BigWindow>(), window);
    QCOMPARE(area.subWindowList().size(), 1);
    // Clears the registered area before the local QMdiArea is destroyed at the end of this
    // function.
    ChildWindows::setArea(nullptr);
}

// The scheme's font joins "Nr" into one "№" sign (and "fi" into one ligature) unless text is set
// letter by letter: every window font draws one glyph per letter.
void TestUiServices::textsKeepTheirLetters()
{
    const QString text = QStringLiteral("Konto-Nr. Offizier");
    QLabel label(text);
    // Checks the scheme font at size 10, the application font and the label's font. Each must draw
    // the text with one glyph per character.
    for (const QFont &font : {Style::schemeFont(10), QApplication::font(), label.font()}) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // The line width is far wider than the text, so the whole text lies in this one line and
        // its glyph runs cover every character.
        line.setLineWidth(2000);
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : line.glyphRuns())
            glyphs += run.glyphIndexes().size();
        QCOMPARE(glyphs, text.size());
    }
}

void TestUiServices::systemErrorsInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    // systemErrorText turns an errno value into a text in the current language. The rows pair
    // error numbers with the expected German or English wording.
    QTest::newRow("read-only, German") << "DE" << EROFS << "Das Dateisystem ist schreibgeschützt";
    QTest::newRow("read-only, English") << "GB" << EROFS << "Read-only file system";
    QTest::newRow("no room, German") << "DE" << ENOSPC << "Auf dem Datenträger ist kein Platz mehr frei";
    QTest::newRow("denied, German") << "DE" << EACCES << "Zugriff verweigert";
}

void TestUiServices::systemErrorsInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, error);
    QFETCH(QString, text);
    AppState::instance().LanguageCode = language;
    QCOMPARE(systemErrorText(error), text);
    // A file that cannot be opened is explained in the same words as the system call.
    QTemporaryDir dir;
    // The parent folder does not exist, so opening fails with ENOENT.
    QFile missing(dir.filePath(QStringLiteral("fehlt/datei.xml")));
    QVERIFY(!missing.open(QIODevice::WriteOnly));
    QCOMPARE(fileErrorText(missing), systemErrorText(ENOENT));
    QCOMPARE(fileErrorText(missing),
             language == QLatin1String("DE") ? QStringLiteral("Datei oder Ordner nicht vorhanden")
                                             : QStringLiteral("No such file or directory"));
    // A write that found the disk full names the disk, in the same language.
    QFile full(QStringLiteral("/dev/full"));
    // Unbuffered makes write reach the device at once, so the failure shows up in this call rather
    // than at a later flush.
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QVERIFY(full.write("x") < 0);
    // writeFailureReason adds the mount point that holds the file, here /dev, to the full-disk
    // text.
    QCOMPARE(writeFailureReason(full),
             language == QLatin1String("DE") ? QStringLiteral("Auf dem Datenträger von /dev ist kein Platz mehr frei.")
                                             : QStringLiteral("The disk of /dev has no free space left."));
    // One opened by its handle has no name: the disk is not named, and no empty name stands in.
    const int handle = ::open("/dev/full", O_WRONLY);
    QVERIFY(handle >= 0);
    QFile unnamed;
    QVERIFY(unnamed.open(handle, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle));
    QVERIFY(unnamed.write("x") < 0);
    // With no file name there is no disk to name, so only the plain system text is returned.
    QCOMPARE(writeFailureReason(unnamed), systemErrorText(ENOSPC));
    // Puts the shared language back to German for later tests.
    AppState::instance().LanguageCode = QStringLiteral("DE");
}

void TestUiServices::reportPreviewPlacement()
{
    TestHome home;
    QVERIFY(home.open());
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    QWidget *preview = new QWidget;
    QMdiSubWindow *sub = area.addSubWindow(preview);
    sub->resize(300, 200);
    sub->show();
    int adjusted = 0;
    // Always 13000 twips wide and 400 twips less high than the client area.
    BerichtsfensterEinrichten(preview, [&] { ++adjusted; });
    // Expected size and position are derived from the viewport, the area's client part, not from
    // the area's outer size.
    const QSize client = area.viewport()->size();
    QCOMPARE(sub->width(), Style::twipsToPixels(13000));
    QCOMPARE(sub->height(), client.height() - Style::twipsToPixels(400));
    QCOMPARE(sub->y(), Style::twipsToPixels(100));
    // The preview is centred in the client area, then moved 200 twips further left.
    QCOMPARE(sub->x(), client.width() / 2 - Style::twipsToPixels(13000) / 2 - Style::twipsToPixels(200));
    QCOMPARE(adjusted, 0); // German: the report keeps its own layout
    AppState::instance().LanguageCode = QStringLiteral("GB");
    // In English the function calls the callback once, for the report to adjust its layout to the
    // language.
    BerichtsfensterEinrichten(preview, [&] { ++adjusted; });
    QCOMPARE(adjusted, 1);
}

void TestUiServices::amountFieldUsesCurrencyFormat()
{
    CaptionedField field(QStringLiteral("txt(1)"), QStringLiteral("Betrag"), CaptionedField::Amount);
    // With a German currency scheme, the thousands separator is a dot and the decimal separator a
    // comma. For example, 1234.5 is shown as "1.234,50 €" and read back as 1234.5.
    field.applyScheme(true, QStringLiteral("#,##0.00 €"));
    field.setAmount(1234.5);
    QCOMPARE(field.text(), QStringLiteral("1.234,50 €"));
    bool ok = false;
    QCOMPARE(field.amount(&ok), 1234.5);
    QVERIFY(ok);
    // A scheme with three decimals changes the display at once: 2 becomes "2,000 €".
    field.applyScheme(true, QStringLiteral("#,##0.000 €"));
    field.setAmount(2);
    QCOMPARE(field.text(), QStringLiteral("2,000 €"));
    // Text that is not a number makes amount report failure through ok.
    field.setText(QStringLiteral("abc"));
    field.amount(&ok);
    QVERIFY(!ok);

    // Leaving the field shows a typed amount in the currency format, to the cent; a third
    // decimal stays as typed, to be refused, instead of being rounded away.
    field.applyScheme(true, QStringLiteral("#,##0.00 €"));
    // Each pair is typed text and the text after leaving the field. A dot is also taken as a
    // decimal separator: "12.5" becomes "12,50 €". Exponent notation and letters are left
    // unchanged.
    const QList<std::pair<QString, QString>> typed {
        {"12,5", "12,50 €"},  {"12.5", "12,50 €"}, {"999999999,99", "999.999.999,99 €"},
        {"12,345", "12,345"}, {"1e3", "1e3"},      {"abc", "abc"}};
    for (const auto &[text, shown] : typed) {
        field.setText(text);
        QFocusEvent out(QEvent::FocusOut);
        // Sends the focus-out event directly, so the test does not depend on real focus changes.
        QApplication::sendEvent(field.lineEdit(), &out);
        QCOMPARE(field.text(), shown);
    }
}

void TestUiServices::fileFieldAsksDialogService()
{
    ScriptedDialogService dialogs;
    // The answers are queued before the clicks. Each click takes its answer from the service
    // instead of showing a dialog.
    dialogs.answerFile(QStringLiteral("/tmp/banken.csv"));
    dialogs.answerFolder(QStringLiteral("/tmp/ausgabe"));
    FieldWindow window;
    window.file->click();
    window.folder->click();
    QCOMPARE(window.file->text(), QStringLiteral("/tmp/banken.csv"));
    QCOMPARE(window.folder->text(), QStringLiteral("/tmp/ausgabe"));
    QCOMPARE(dialogs.count(Kind::OpenFile), 1);
    QCOMPARE(dialogs.count(Kind::Folder), 1);
    // An empty field's chooser starts in the home folder, a filled one where the field points.
    QCOMPARE(dialogs.entries(Kind::OpenFile).first().arguments.value(0), QDir::homePath());
    QCOMPARE(dialogs.entries(Kind::Folder).first().arguments.value(0), QDir::homePath());
    window.folder->click();
    QCOMPARE(dialogs.entries(Kind::Folder).last().arguments.value(0), QStringLiteral("/tmp/ausgabe"));
}

void TestUiServices::openFileRemembersTheFilter()
{
    TestHome home;
    QVERIFY(home.open());
    ScriptedDialogService dialogs;
    // Two filters share the pattern *.txt, so the remembered choice must be the full filter text.
    // The pattern alone would not tell Eins and Zwei apart.
    const QString filters = QStringLiteral("Eins (*.txt);;Zwei (*.txt);;Drei (*.csv)");
    QString chosen;
    dialogs.answerFile(QStringLiteral("/tmp/a.txt"), QStringLiteral("Zwei (*.txt)"));
    QCOMPARE(Dialogs::openFile(nullptr, QStringLiteral("Datei"), QString(), filters, &chosen),
             QStringLiteral("/tmp/a.txt"));
    QCOMPARE(chosen, QStringLiteral("Zwei (*.txt)"));
    // The second argument is the filter the dialog opens with. It is empty on the first call,
    // before anything has been remembered.
    QCOMPARE(dialogs.entries(Kind::OpenFile).last().arguments.value(1), QString());

    // The next dialog opens on it; cancelling returns no filter and keeps the memory.
    QVERIFY(Dialogs::openFile(nullptr, QStringLiteral("Datei"), QString(), filters, &chosen).isEmpty());
    QVERIFY(chosen.isEmpty());
    QCOMPARE(dialogs.entries(Kind::OpenFile).last().arguments.value(1), QStringLiteral("Zwei (*.txt)"));
    dialogs.answerFile(QStringLiteral("/tmp/b.csv"), QStringLiteral("Drei (*.csv)"));
    Dialogs::openFile(nullptr, QStringLiteral("Datei"), QString(), filters, &chosen);
    // The third dialog still opens on Zwei, the earlier choice. Only after it returns does Drei
    // become the remembered filter.
    QCOMPARE(dialogs.entries(Kind::OpenFile).last().arguments.value(1), QStringLiteral("Zwei (*.txt)"));
    QCOMPARE(chosen, QStringLiteral("Drei (*.csv)"));

    // Another list of filters has its own memory.
    Dialogs::openFile(nullptr, QStringLiteral("Andere"), QString(), QStringLiteral("Vier (*.dat)"), &chosen);
    QCOMPARE(dialogs.entries(Kind::OpenFile).last().arguments.value(1), QString());
    Dialogs::openFile(nullptr, QStringLiteral("Datei"), QString(), filters, &chosen);
    QCOMPARE(dialogs.entries(Kind::OpenFile).last().arguments.value(1), QStringLiteral("Drei (*.csv)"));
}

void TestUiServices::lockedFieldReadable()
{
    // A locked field's text against its grey: at least 4.5:1.
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int v) {
            const double c = v / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
    };
    CaptionedField field(QStringLiteral("txt(0)"), QStringLiteral("IBAN"), CaptionedField::Plain);
    field.resize(400, 60);
    field.setText(QStringLiteral("MMMMMMMM"));
    field.show();
    field.setEnabled(false);
    const QImage image = field.lineEdit()->grab().toImage();
    // Samples 6 pixels in from the right edge at mid-height, a point the short left-aligned text
    // does not reach.
    const QRgb background = image.pixel(image.width() - 6, image.height() / 2);
    QCOMPARE(QColor(background), Style::disabledBackground);
    // The border is black; the text is measured inside it.
    double darkest = 1;
    // Skips a 3-pixel margin so the black border is not taken as text, and searches only the left
    // half, where the text is drawn.
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() / 2; ++x)
            darkest = std::min(darkest, luminance(image.pixel(x, y)));
    }
    const double ratio = (luminance(background) + 0.05) / (darkest + 0.05);
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
}

void TestUiServices::columnsStoredAndLoaded()
{
    TestHome home;
    QVERIFY(home.open());
    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto *list = new QTreeWidget(&window);
    list->setObjectName(QStringLiteral("lvTest"));
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Betrag")});
    list->header()->resizeSection(0, 150);
    list->header()->resizeSection(1, 90);

    // The first closing stores one row per column with the German header.
    SpaltenSpeichern(&window, list);
    // Index1 counts the columns from 1. The width is stored in twips, converted from the 150
    // pixels set above.
    QSqlQuery q = LanguageDatabase().exec(QStringLiteral("SELECT Index1, DE, Width FROM LabelUebersetzungListView "
                                                         "WHERE FormularName = 'frmTest' ORDER BY Index1"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Name"));
    QCOMPARE(q.value(2).toString(), QString::number(Style::pixelsToTwips(150)));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("Betrag"));
    QVERIFY(!q.next());

    // Later closings store the widths; the next opening uses them.
    list->header()->resizeSection(0, 210);
    SpaltenSpeichern(&window, list);
    // The second call updates the existing rows instead of adding new ones, so there are still
    // two.
    QCOMPARE(LanguageDatabase()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM LabelUebersetzungListView WHERE "
                                        "FormularName = 'frmTest'"))
                 .toInt(),
             2);
    QTreeWidget reopened(&window);
    reopened.setObjectName(QStringLiteral("lvTest"));
    // The placeholder headers show that both the widths and the German headers come from the
    // stored rows.
    reopened.setHeaderLabels({QStringLiteral("?"), QStringLiteral("?")});
    SpaltenLaden(&window, &reopened);
    // The width set in pixels goes to twips and back and must return exactly 210.
    QCOMPARE(reopened.header()->sectionSize(0), 210);
    QCOMPARE(reopened.headerItem()->text(1), QStringLiteral("Betrag"));
}

void TestUiServices::dropDownHoldsCodeShowsName()
{
    CaptionedField field(QStringLiteral("txt(9)"), QStringLiteral("Land"), CaptionedField::MultiColumn);
    // Each list column is given as a heading and a width. The value column and the shown column
    // below are numbered from 1.
    field.setListColumns({{QStringLiteral("Land"), 0}, {QStringLiteral("Bezeichnung"), 3000}});
    field.addListRow({QStringLiteral("AT"), QStringLiteral("Österreich")});
    field.addListRow({QStringLiteral("DE"), QStringLiteral("Deutschland")});
    field.setValueColumn(1);
    field.setShownColumn(2);
    QCOMPARE(field.text(), QString());
    // setValue finds the row whose first column holds the code. The field then shows that row's
    // second column and reports the code as its value.
    QVERIFY(field.setValue(QStringLiteral("DE")));
    QCOMPARE(field.text(), QStringLiteral("Deutschland"));
    QCOMPARE(field.value(), QStringLiteral("DE"));
    // A code not in the list is refused and the earlier value is kept.
    QVERIFY(!field.setValue(QStringLiteral("XX")));
    QCOMPARE(field.value(), QStringLiteral("DE"));
}

void TestUiServices::listColumnsFitTheLongestValue()
{
    const QString mandate = QStringLiteral("M-2024-000123-VEREINSBEITRAG");
    const QString longText = QString(300, QLatin1Char('X'));
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Mandat"), QStringLiteral("Verwendungszweck")});
    // 200 rows: the long mandate is in the last row and the overlong text in row 150. Both lie
    // beyond the first rows the 150-pixel-high view can show.
    for (int i = 0; i < 200; ++i)
        model.appendRow({new QStandardItem(i == 199 ? mandate : QStringLiteral("M-1")),
                         new QStandardItem(i == 150 ? longText : QStringLiteral("kurz"))});
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.resize(300, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    SpaltenBreiteAnpassen(&view);
    // The longest mandate lies far below the rows on screen; it fits all the same.
    QVERIFY(view.columnWidth(0) >= view.fontMetrics().horizontalAdvance(mandate));
    // A text longer than any sensible column is cut at the limit and shown whole as tooltip.
    QCOMPARE(view.columnWidth(1), SpaltenBreiteHoechstens());
    // Scrolls the cell into view, sends a tooltip request at its centre and returns what the
    // tooltip shows. It hides the tooltip again so one call cannot leak its text into the next.
    const auto tipAt = [&view](const QModelIndex &index) {
        view.scrollTo(index);
        const QPoint at = view.visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    };
    // The mandate column is wide enough for the mandate, so no tooltip is shown for it.
    QCOMPARE(tipAt(model.index(199, 0)), QString()); // shown whole: no tooltip
    QCOMPARE(tipAt(model.index(150, 1)), longText);
}

void TestUiServices::dropDownColumnsFitTheirValues()
{
    const QString mandate = QStringLiteral("M-2024-000123-VEREINSBEITRAG");
    const QString longName = QString(300, QLatin1Char('N'));
    CaptionedField field(QStringLiteral("cmbMandat"), QStringLiteral("Mandat"), CaptionedField::MultiColumn);
    // A column with width 0 is kept in the model but hidden from the popup.
    field.setListColumns({{QStringLiteral("Mandat"), 300}, {QStringLiteral("Name"), 1500}, {QStringLiteral("ID"), 0}},
                         true);
    field.addListRow({mandate, QStringLiteral("Erika Muster"), QStringLiteral("1")});
    field.addListRow({QStringLiteral("M-1"), longName, QStringLiteral("2")});
    // The combo box's popup is a QTreeView, which the column checks below need.
    auto *view = qobject_cast<QTreeView *>(field.comboBox()->view());
    QVERIFY(view);
    QVERIFY(view->columnWidth(0) >= view->fontMetrics().horizontalAdvance(mandate));
    QCOMPARE(view->columnWidth(1), SpaltenBreiteHoechstens());
    QVERIFY(view->isColumnHidden(2));
    // The popup is as wide as its columns.
    QVERIFY(view->minimumWidth() >= view->columnWidth(0) + view->columnWidth(1));
    // Only a cut cell carries a tooltip with its full text. The mandate cell fits and has none.
    QCOMPARE(view->model()->index(1, 1).data(Qt::ToolTipRole).toString(), longName);
    QVERIFY(!view->model()->index(0, 0).data(Qt::ToolTipRole).isValid());
}

// Creates the application object that widget tests need and runs every slot of TestUiServices.
QTEST_MAIN(TestUiServices)
#include "tst_uiservices.moc"
