/*
 * Drives the database source window FrmDBAuswahl as a user would. A SQLite file is built in each
 * test's data folder with QSQLITE, or an Access file is taken from the shared test data, and the
 * window is opened on it. A table or query is chosen, a condition or a typed statement is run with
 * Filtern(), and checked rows are taken over with Uebertragen(). fromDatabase() runs the same
 * window as a modal started from the workspace's "Aus Datenbank" action, so the rows travel on
 * into FrmDTA's source model and past the import settings dialog. Scripted dialogs collect every
 * message, and the tests compare those texts, the result list and the stored settings.
 */
#include "support/testsupport.h"
#include "uitest.h"

#include "base/settings.h"
#include "db/database.h"
#include "import/accessfile.h"
#include "import/ui/frmdbauswahl.h"
#include "import/ui/frmdta.h"
#include "import/ui/frmeinstellung.h"
#include "import/ui/sourcelistmodel.h"
#include "messages/messages.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

using Kind = ScriptedDialogService::Kind;

// "Laden" › "Aus Datenbank": the source window on a SQLite file and an Access file, through
// the transfer file into the workspace's source list.
class TestFrmDBAuswahl : public QObject
{
    Q_OBJECT

    // A SQLite file in the data folder made by `statements`; empty when one of them fails.
    static QString makeSqliteFile(const TestHome &home, const QString &name, const QStringList &statements)
    {
        // The file name doubles as the connection name, so each call within one test needs a file
        // name of its own.
        const QString path = home.path(name);
        bool done = true;
        {
            // db and q live in this inner block so both are destroyed before removeDatabase(); Qt
            // warns and keeps the connection in use while a QSqlDatabase or query still refers to
            // it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            done = db.open();
            QSqlQuery q(db);
            // The && stops running statements after the first failure, so a failed CREATE is never
            // followed by an INSERT on a missing table, and a failed open() runs none at all.
            for (const QString &statement : statements)
                done = done && q.exec(statement);
        }
        QSqlDatabase::removeDatabase(name);
        // An empty return lets callers write QVERIFY(!source.isEmpty()) instead of inspecting SQL
        // errors; the file itself may already exist, half filled.
        return done ? path : QString();
    }

    // One table whose name holds a space, so every statement the window builds must quote it. The
    // first row has bank code and account and no IBAN, the second has an IBAN only and a name with
    // a doubled quote (the SQL escape for one apostrophe), and the third has an amount above 50.
    // The amounts 12.5, 99.99 and 250 are stored as REAL.
    static QString makeSource(const TestHome &home)
    {
        return makeSqliteFile(
            home, QStringLiteral("quelle.db"),
            {QStringLiteral("CREATE TABLE \"Mitglieder 2024\" (Mandat TEXT, Name TEXT, Zweck TEXT, Betrag REAL, "
                            "BLZ TEXT, Konto TEXT, Land TEXT, IBAN TEXT)"),
             QStringLiteral("INSERT INTO \"Mitglieder 2024\" VALUES ('M-1', 'Erika Muster', 'Beitrag', 12.5, "
                            "'37040044', '532013000', 'DE', NULL), ('M-2', 'Sean O''Brien', 'Beitrag', 99.99, "
                            "NULL, NULL, 'DE', 'DE89370400440532013000'), ('M-3', 'Max Beispiel', 'Spende', "
                            "250, '37040044', '532013000', 'DE', NULL)")});
    }

    // One test's data folder and scripted dialogs, and the source window reading a file.
    struct FileWindow
    {
        // Members are destroyed in reverse order, so the window goes first, then the scripted
        // dialogs, and the data folder last, once nothing uses its files any more.
        TestHome home;
        ScriptedDialogService dialogs;
        std::unique_ptr<FrmDBAuswahl> window;

        // Opens the data folder and the window, on the SQLite file of makeSource() when
        // `withSource`; nullptr when the data folder cannot be opened.
        FrmDBAuswahl *open(bool withSource)
        {
            if (!home.open())
                return nullptr;
            // makeSource() runs only after home.open(), because it writes into the opened folder.
            const QString source = withSource ? makeSource(home) : QString();
            window = std::make_unique<FrmDBAuswahl>();
            // The kind is set before the source; the caller must still call Oeffnen() or click the
            // open button before any tables are listed.
            window->setKind(OutsideKind::File);
            if (withSource)
                window->setSource(source);
            return window.get();
        }
    };

    // The workspace's "Aus Datenbank" on a file: the window opens it, `choose` takes rows
    // over, the import settings are taken as offered.
    struct FromDatabase
    {
        // Set by openChild() before the action runs; the two flags stay false when the matching
        // modal never appeared, which the tests assert.
        FrmDTA *dta = nullptr;
        bool windowSeen = false;
        bool settingsSeen = false;
    };
    static FromDatabase fromDatabase(const QString &source, const std::function<void(FrmDBAuswahl *)> &choose)
    {
        FromDatabase run;
        // The workspace is a child window that stays open for the caller to inspect; cleanup()
        // closes it.
        run.dta = openChild<FrmDTA>();
        // Accepts the import settings with the take-over button whenever that modal appears, so
        // the transfer does not wait for input.
        WhenModal<FrmEinstellung> settings([](FrmEinstellung *dialog) { dialog->takeOverButton()->click(); });
        // The handler captures source and choose by reference, which holds because it runs inside
        // trigger() below while this function's frame still exists. The window is configured and
        // opened here because the action creates it, not the test.
        WhenModal<FrmDBAuswahl> window([&](FrmDBAuswahl *w) {
            w->setKind(OutsideKind::File);
            w->setSource(source);
            w->Oeffnen();
            choose(w);
        });
        run.dta->fromDatabaseAction()->trigger();
        // seen() is read right after trigger(), before both handlers go out of scope at the end of
        // the function.
        run.windowSeen = window.seen();
        run.settingsSeen = settings.seen();
        return run;
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    // QTest runs cleanup() after each test function and after each data row, so no window from one
    // case carries into the next.
    void cleanup() { closeChildWindows(); }

    // The checked rows of a filtered SQLite table reach the source list; the transfer file is
    // gone afterwards and the settings keep the source.
    void sqliteIntoWorkspace()
    {
        TestHome home;
        QVERIFY(home.open());
        const QString source = makeSource(home);
        QVERIFY(!source.isEmpty());
        // It is passed nowhere; its message texts are read after the run and must be empty,
        // showing the whole transfer raised no message.
        ScriptedDialogService dialogs;
        QString statement;
        // The statement is copied out before setFilter(), so the comparison below checks the
        // column list ObjektWaehlen() builds, with each column and the spaced table name in double
        // quotes.
        const FromDatabase run = fromDatabase(source, [&](FrmDBAuswahl *w) {
            QCOMPARE(w->tableList()->count(), 1);
            w->tableList()->setCurrentRow(0);
            w->ObjektWaehlen(true, w->tableList()->item(0)->text());
            statement = w->statement();
            // Every Name in makeSource() contains a lower-case e, so the starred pattern keeps all
            // three rows, which the count of 3 confirms.
            w->setFilter({QStringLiteral("Name"), QStringLiteral("like"), QStringLiteral("*e*")});
            w->Filtern();
            saveScreenshot(w, QStringLiteral("frmDBAuswahl"));
            QCOMPARE(w->resultList()->topLevelItemCount(), 3);
            w->AlleAuswaehlen(true);
            // Checking all rows and then unchecking index 2 leaves two rows, the count compared
            // with sourceModel() below.
            w->resultList()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
            w->Uebertragen();
        });
        QVERIFY(run.windowSeen);
        QVERIFY(run.settingsSeen);
        FrmDTA *dta = run.dta;
        QCOMPARE(statement,
                 QStringLiteral("SELECT \"Mandat\", \"Name\", \"Zweck\", \"Betrag\", \"BLZ\", \"Konto\", "
                                "\"Land\", \"IBAN\" FROM \"Mitglieder 2024\""));
        QCOMPARE(dialogs.texts(Kind::Message), QStringList());
        QCOMPARE(dta->sourceModel()->rowCount(), 2);
        // Row 1 is the second table row: the doubled quote of the INSERT arrives as a single
        // apostrophe.
        QCOMPARE(dta->sourceModel()->rows().at(1).Name, QStringLiteral("Sean O'Brien"));
        // The REAL 12.5 arrives with a decimal comma and two decimals.
        QCOMPARE(dta->sourceModel()->rows().at(0).Betrag, QStringLiteral("12,50"));
        // The transfer file lives in the data folder only while the workspace reads it; it must be
        // gone afterwards.
        QVERIFY(!QFile::exists(home.path(QStringLiteral("DB_Export.csv"))));
        // The file path and its kind are stored. A file stores LW_Opt as 0, while refusals() shows
        // a connect string storing 2.
        QCOMPARE(Settings::read(QStringLiteral("LW_DB")), source);
        QCOMPARE(Settings::read(QStringLiteral("LW_Opt")), QStringLiteral("0"));
    }

    // Refusals the window shows: a statement that writes, a result too short for the transfer.
    void refusals()
    {
        FileWindow f;
        FrmDBAuswahl *w = f.open(true);
        QVERIFY(w);
        // A DELETE must produce message 90 as the first message; the table still yields all three
        // rows afterwards, so nothing was deleted.
        w->setStatement(QStringLiteral("DELETE FROM \"Mitglieder 2024\""));
        w->Filtern();
        QCOMPARE(f.dialogs.texts(Kind::Message).value(0), MessageText(90));
        // Two columns are enough to fill the result list with all three rows, but not enough for
        // the transfer.
        w->setStatement(QStringLiteral("SELECT Mandat, Name FROM \"Mitglieder 2024\""));
        w->Filtern();
        QCOMPARE(w->resultList()->topLevelItemCount(), 3);
        w->Uebertragen();
        // value(1) is the second message. Its tail lists the six fields the result lacks under the
        // transfer's own names, Verwendungszweck rather than the table's Zweck.
        QVERIFY(f.dialogs.texts(Kind::Message)
                    .value(1)
                    .endsWith(QStringLiteral("Verwendungszweck, Betrag, BLZ, Konto, Land, IBAN")));
        // A refused transfer leaves neither a transfer file name nor a file on disk.
        QVERIFY(w->transferFile().isEmpty());
        QVERIFY(!QFile::exists(f.home.path(QStringLiteral("DB_Export.csv"))));
        // A connect string keeps its password out of the settings.
        w->setKind(OutsideKind::ConnectString);
        w->setSource(QStringLiteral("DSN=Kasse;UID=max;PWD=geheim"));
        // Closing with reject() is enough to write the settings. The password part is dropped, and
        // the semicolon closing the part before it is kept.
        w->reject();
        QCOMPARE(Settings::read(QStringLiteral("LW_DB")), QStringLiteral("DSN=Kasse;UID=max;"));
        QCOMPARE(Settings::read(QStringLiteral("LW_Opt")), QStringLiteral("2"));
    }

    // A condition is shown in the statement with its value as "?" (bound, never written into
    // the text); a statement typed afterwards replaces it and runs as typed.
    void theConditionStandsInTheStatement_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typed"); // empty: the statement with the condition runs
        QTest::addColumn<QStringList>("mandates");

        // The pattern is in lower case while the stored name has a capital B, so the match has to
        // ignore case to find M-2.
        QTest::newRow("like") << "Name"
                              << "like"
                              << "*brien*"
                              << "" << QStringList {"M-2"};
        // The apostrophe needs no escaping, because the value is bound rather than written into
        // the text.
        QTest::newRow("a quote in the value") << "Name"
                                              << "="
                                              << "Sean O'Brien"
                                              << "" << QStringList {"M-2"};
        // Compared as numbers, 12.5, 99.99 and 250 against 50 leave M-2 and M-3.
        QTest::newRow("a number") << "Betrag"
                                  << ">"
                                  << "50"
                                  << "" << QStringList {"M-2", "M-3"};
        // The typed statement replaces the whole shown text, so its own WHERE on M-3 decides the
        // result and the name pattern plays no part.
        QTest::newRow("typed afterwards")
            << "Name"
            << "like"
            << "*brien*"
            << "SELECT * FROM \"Mitglieder 2024\" WHERE Mandat = 'M-3'" << QStringList {"M-3"};
        // The condition names Zweck, which this statement does not select; all three rows still
        // come back, so the typed text runs without the condition.
        QTest::newRow("typed with a column the condition lacks")
            << "Zweck"
            << "="
            << "Spende"
            << "SELECT Mandat AS M, Name FROM \"Mitglieder 2024\"" << QStringList {"M-1", "M-2", "M-3"};
    }

    void theConditionStandsInTheStatement()
    {
        QFETCH(QString, column);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, typed);
        QFETCH(QStringList, mandates);
        FileWindow f;
        FrmDBAuswahl *w = f.open(true);
        QVERIFY(w);
        // Oeffnen() lists the file's tables, and the only one is picked by row 0.
        w->Oeffnen();
        w->tableList()->setCurrentRow(0);
        w->ObjektWaehlen(true, w->tableList()->item(0)->text());
        w->setFilter({column, op, value});
        const QString shown = w->statement();
        // The expected text is built from the row: like becomes upper-case LIKE, = and > stand as
        // given, and a ? takes the place of the value.
        QCOMPARE(shown,
                 QStringLiteral("SELECT * FROM \"Mitglieder 2024\"\nWHERE \"%1\" %2 ?")
                     .arg(column, op == QLatin1String("like") ? QStringLiteral("LIKE") : op));
        QVERIFY(!shown.contains(value));
        if (!typed.isEmpty())
            w->setStatement(typed);
        w->Filtern();
        QCOMPARE(f.dialogs.texts(Kind::Message), QStringList());
        QStringList found;
        // Column 0 holds the first selected column, the mandate, also under the alias M, so the
        // mandates identify the returned rows in their order.
        for (int i = 0; i < w->resultList()->topLevelItemCount(); ++i)
            found << w->resultList()->topLevelItem(i)->text(0);
        QCOMPARE(found, mandates);
    }

    // What an outside source may say: a missing file is named as missing, so is a damaged Access
    // file the library cannot read, the source's own text stands below a sentence of ours, an
    // Access file's stored queries are listed but not run.
    void whatTheSourceSays_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("message");
        // Each row names a case and the message number whose sentence must open the shown text.
        QTest::newRow("missing file") << "missing" << 228;
        QTest::newRow("damaged Access file") << "damaged" << 290;
        QTest::newRow("refused statement") << "refused" << 229;
        QTest::newRow("Access query") << "query" << 230;
    }

    void whatTheSourceSays()
    {
        QFETCH(QString, case_);
        QFETCH(int, message);
        FileWindow f;
        // Opened without a source; each branch sets its own.
        FrmDBAuswahl *w = f.open(false);
        QVERIFY(w);
        if (case_ == QLatin1String("missing") || case_ == QLatin1String("damaged")) {
            const QString path = f.home.path(case_ == QLatin1String("missing") ? QStringLiteral("weg.mdb")
                                                                               : QStringLiteral("kaputt.mdb"));
            // The current limits are saved so they can be restored right after the click.
            const AccessFile::Limits before = AccessFile::limits();
            if (case_ == QLatin1String("damaged")) {
                // Its catalog page cut short: the library would read the catalog for ever.
                QFile source(sharedPath(QStringLiteral("data/mdb/datetest.mdb")));
                QFile damaged(path);
                QVERIFY(source.open(QIODevice::ReadOnly) && damaged.open(QIODevice::WriteOnly));
                // Only the first 150016 bytes of a readable file are copied. The write count is
                // compared so that a short copy cannot pass as the damaged case.
                QCOMPARE(damaged.write(source.read(150016)), 150016);
                damaged.close();
                // The first limit is set to 64 << 20 while the seconds are kept; setLimits(before)
                // below restores both, so later tests read with the original limits.
                AccessFile::setLimits({64 << 20, before.seconds});
            }
            w->setSource(path);
            // Clicking the button instead of calling Oeffnen() also checks that cmdOeffnen is
            // connected.
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOeffnen")), Qt::LeftButton);
            AccessFile::setLimits(before);
            // For the missing file and the damaged file alike, the text is the sentence, a newline
            // and the full path.
            QCOMPARE(f.dialogs.texts(Kind::Message), QStringList {MessageText(message) + QLatin1Char('\n') + path});
        } else if (case_ == QLatin1String("refused")) {
            w->setSource(makeSource(f.home));
            // A column the table does not have, so the source itself rejects the statement.
            w->setStatement(QStringLiteral("SELECT Nichtda FROM \"Mitglieder 2024\""));
            w->Filtern();
            const QStringList texts = f.dialogs.texts(Kind::Message);
            QCOMPARE(texts.size(), 1);
            // The first line is the program's sentence; the source's own error text follows the
            // newline and must name the unknown column, in any case.
            QVERIFY2(texts.first().startsWith(MessageText(message) + QLatin1Char('\n')), qPrintable(texts.first()));
            QVERIFY(texts.first().contains(QStringLiteral("Nichtda"), Qt::CaseInsensitive));
        } else {
            // A shared Access file with stored queries, which appear in lstAbfragen after
            // Oeffnen().
            w->setSource(sharedPath(QStringLiteral("data/mdb/nwind.mdb")));
            w->Oeffnen();
            auto *queries = w->findChild<QListWidget *>(QStringLiteral("lstAbfragen"));
            QVERIFY(queries->count() > 0);
            const QString before = w->statement();
            // false picks a query rather than a table. The message appears and the statement keeps
            // its earlier text, so the query is not run.
            w->ObjektWaehlen(false, queries->item(0)->text());
            QCOMPARE(f.dialogs.texts(Kind::Message), QStringList {MessageText(message)});
            QCOMPARE(w->statement(), before);
        }
    }

    // Amounts held as text with a point ("12.50", as many programs export them) reach the
    // workspace as amounts; the other rows are not blocked by them.
    void textAmountsWithAPoint()
    {
        TestHome home;
        QVERIFY(home.open());
        // Betrag is a TEXT column here, holding the strings 12.50, -0.5 and 250; the rows carry
        // IBANs and no bank codes.
        const QString source = makeSqliteFile(
            home, QStringLiteral("text.db"),
            {QStringLiteral("CREATE TABLE Zahlungen (Mandat TEXT, Name TEXT, Zweck TEXT, Betrag TEXT, BLZ TEXT, "
                            "Konto TEXT, Land TEXT, IBAN TEXT)"),
             QStringLiteral("INSERT INTO Zahlungen VALUES ('M-1', 'Erika Muster', 'Beitrag', '12.50', NULL, NULL, "
                            "'DE', 'DE89370400440532013000'), ('M-2', 'Max Beispiel', 'Beitrag', '-0.5', NULL, "
                            "NULL, 'DE', 'DE89370400440532013000'), ('M-3', 'Jörg Weiß', 'Beitrag', '250', NULL, "
                            "NULL, 'DE', 'DE89370400440532013000')")});
        QVERIFY(!source.isEmpty());
        ScriptedDialogService dialogs;
        const FromDatabase run = fromDatabase(source, [](FrmDBAuswahl *w) {
            // The table is chosen by name without touching the list, and Filtern() with no
            // condition returns every row.
            w->ObjektWaehlen(true, QStringLiteral("Zahlungen"));
            w->Filtern();
            w->AlleAuswaehlen(true);
            w->Uebertragen();
        });
        QVERIFY(run.windowSeen);
        FrmDTA *dta = run.dta;
        QCOMPARE(dta->sourceModel()->rowCount(), 3);
        QCOMPARE(dta->sourceModel()->rows().at(0).Betrag, QStringLiteral("12,50"));
        // -0.5 gains a comma and a second decimal, while 250, which has no point, stays as
        // written.
        QCOMPARE(dta->sourceModel()->rows().at(1).Betrag, QStringLiteral("-0,50"));
        QCOMPARE(dta->sourceModel()->rows().at(2).Betrag, QStringLiteral("250"));
    }

    // Dates of an Access file show in the program's format.
    void accessDatesInTheProgramsFormat()
    {
        FileWindow f;
        FrmDBAuswahl *w = f.open(false);
        QVERIFY(w);
        w->setSource(sharedPath(QStringLiteral("data/mdb/datetest.mdb")));
        w->Oeffnen();
        QCOMPARE(w->tableList()->count(), 1);
        w->ObjektWaehlen(true, w->tableList()->item(0)->text());
        w->Filtern();
        QCOMPARE(f.dialogs.texts(Kind::Message), QStringList());
        QVERIFY(w->resultList()->topLevelItemCount() > 0);
        // A two-digit day and month and a four-digit year, separated by dots, with an optional
        // time; only whole cells match.
        static const QRegularExpression shown(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}( \\d{2}:\\d{2}:\\d{2})?$"));
        int dates = 0;
        for (int i = 0; i < w->resultList()->topLevelItemCount(); ++i) {
            for (int c = 0; c < w->resultList()->columnCount(); ++c) {
                const QString cell = w->resultList()->topLevelItem(i)->text(c);
                // No cell in any column may contain a slash; after that, at least one cell must
                // match the pattern.
                QVERIFY2(!cell.contains(QLatin1Char('/')), qPrintable(cell));
                if (shown.match(cell).hasMatch())
                    ++dates;
            }
        }
        QVERIFY(dates > 0);
    }

    // An Access file lists its tables and shows the rows of one, read in place.
    void accessFile()
    {
        FileWindow f;
        FrmDBAuswahl *w = f.open(false);
        QVERIFY(w);
        w->setSource(sharedPath(QStringLiteral("data/mdb/nwind.mdb")));
        w->Oeffnen();
        // The name Order Details contains a space, so the list must show table names exactly as
        // stored.
        QVERIFY(!w->tableList()->findItems(QStringLiteral("Order Details"), Qt::MatchExactly).isEmpty());
        w->ObjektWaehlen(true, QStringLiteral("Customers"));
        w->setFilter({QStringLiteral("Country"), QStringLiteral("="), QStringLiteral("Germany")});
        w->Filtern();
        QCOMPARE(f.dialogs.texts(Kind::Message), QStringList());
        QVERIFY(w->resultList()->topLevelItemCount() > 0);
        for (int i = 0; i < w->resultList()->topLevelItemCount(); ++i)
            QCOMPARE(w->resultList()->topLevelItem(i)->text(8), QStringLiteral("Germany"));
    }
};

// Creates the application object and runs every test slot; the included moc file supplies the
// slots' meta-object code.
QTEST_MAIN(TestFrmDBAuswahl)
#include "tst_frmdbauswahl.moc"
