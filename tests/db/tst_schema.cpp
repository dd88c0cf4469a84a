/*
 * Checks what opening a new data folder produces: a main and a language database holding every
 * table and column of Schema::mainTables, with fixed declared types and column order, delivered
 * rows, and a bank directory read from a small bank-code file. Most tests build their own
 * TestHome, open it and read back through Database, Cursor and scalar. Other tests feed crafted
 * bytes to parseBundesbankData. The rest check how OpenDatabases and CloseDatabases set the
 * AppState flags for a normal folder, an empty bank directory, a missing file and a second start.
 */
#include "bank/bundesbankfile.h"
#include "bank/opendatabases.h"
#include "base/appstate.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/schema.h"
#include "support/testsupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

// A new data folder: the database with its schema and delivered data, and OpenDatabases.
class TestSchema : public QObject
{
    Q_OBJECT

    static QString declaredType(Database &db, const QString &table, const QString &column)
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT type FROM pragma_table_info(:t) WHERE name = :c"),
                              {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}});
        // An unknown table or column yields no row and so an empty string, which then fails the
        // comparison.
        return q.next() ? q.value(0).toString() : QString();
    }

private slots:
    void freshDatabaseHasEveryTable()
    {
        TestHome home;
        QVERIFY(home.open());
        // Opening must create both database files under DB.
        QVERIFY(QFile::exists(home.path(QStringLiteral("DB/Daten.db"))));
        QVERIFY(QFile::exists(home.path(QStringLiteral("DB/Language.db"))));
        const QStringList tables = home.db().tables();
        for (const char *name : {"Anweisender", "Adressbuch", "Buchungen", "Fibukonten", "BLZ", "Laender", "PLZ",
                                 "SEPAKoepfe", "SEPADetaildaten", "NummernKreise", "EmailOption", "Meldungen"})
            QVERIFY2(tables.contains(QString::fromLatin1(name)), name);
        // Beyond table names, every ColumnDef of every main table must exist; a failure names it
        // as Table.Column.
        for (const TableDef &table : Schema::mainTables()) {
            const QStringList columns = home.db().columns(table.name);
            for (const ColumnDef &column : table.columns)
                QVERIFY2(columns.contains(column.name), qPrintable(table.name + QLatin1Char('.') + column.name));
        }
    }

    // One row per column, named Table.Column, whose declared type text must match exactly.
    void columnKindsAndPositions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::newRow("Anweisender.Land") << "Anweisender"
                                          << "Land"
                                          << "TEXT(2)";
        QTest::newRow("Adressbuch.Email") << "Adressbuch"
                                          << "Email"
                                          << "TEXT(100)";
        QTest::newRow("Adressbuch.Fibukonto") << "Adressbuch"
                                              << "Fibukonto"
                                              << "TEXT(15)";
        QTest::newRow("Adressbuch.PLZ") << "Adressbuch"
                                        << "PLZ"
                                        << "TEXT(100)";
        // Betrag is DOUBLE and ArchivJN is YESNO, the column that holds the 0 and -1 flags used in
        // the booking queries.
        QTest::newRow("Buchungen.Betrag") << "Buchungen"
                                          << "Betrag"
                                          << "DOUBLE";
        QTest::newRow("Buchungen.ArchivJN") << "Buchungen"
                                            << "ArchivJN"
                                            << "YESNO";
        QTest::newRow("Buchungen.EMail") << "Buchungen"
                                         << "EMail"
                                         << "TEXT(50)";
        QTest::newRow("Fibukonten.Fibukonto") << "Fibukonten"
                                              << "Fibukonto"
                                              << "TEXT(25)";
        QTest::newRow("BLZ.TypJN") << "BLZ"
                                   << "TypJN"
                                   << "YESNO";
        QTest::newRow("Laender.MaxKto") << "Laender"
                                        << "MaxKto"
                                        << "TINYINT";
        QTest::newRow("SEPAKoepfe.Ausfuehrungsdatum") << "SEPAKoepfe"
                                                      << "Ausfuehrungsdatum"
                                                      << "DATETIME";
        QTest::newRow("SEPADetaildaten.pos") << "SEPADetaildaten"
                                             << "pos"
                                             << "SMALLINT";
        QTest::newRow("EmailOption.Port") << "EmailOption"
                                          << "Port"
                                          << "SMALLINT";
        QTest::newRow("EmailOption.Prioritaet") << "EmailOption"
                                                << "Prioritaet"
                                                << "TINYINT";
    }

    void columnKindsAndPositions()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        TestHome home;
        // The result of open is not checked here; a failed open shows up as an empty declared
        // type.
        home.open();
        QCOMPARE(declaredType(home.db(), table, column), type);
    }

    void columnOrderThatMatters()
    {
        TestHome home;
        home.open();
        // BLZ must start with Land, BLZ, Name, PLZ, Ort, BIC in this order; ID comes last, here
        // and in Laender.
        QCOMPARE(home.db().columns(QStringLiteral("BLZ")).mid(0, 6),
                 (QStringList {"Land", "BLZ", "Name", "PLZ", "Ort", "BIC"}));
        QCOMPARE(home.db().columns(QStringLiteral("BLZ")).last(), QStringLiteral("ID"));
        QCOMPARE(home.db().columns(QStringLiteral("Laender")).last(), QStringLiteral("ID"));
        // Land sits at index 3 in both Anweisender and Adressbuch.
        QCOMPARE(home.db().columns(QStringLiteral("Anweisender")).at(3), QStringLiteral("Land"));
        QCOMPARE(home.db().columns(QStringLiteral("Adressbuch")).at(3), QStringLiteral("Land"));
    }

    void deliveredRows()
    {
        TestHome home;
        QVERIFY(home.open());
        Database &db = home.db();
        // Ordering by ID gives moveTo a fixed row to land on.
        Cursor countries = db.snapshot(QStringLiteral("SELECT * FROM Laender ORDER BY ID"));
        QVERIFY(countries.recordCount() >= 30);
        // The row reached by moveTo(5) is DE, whose layout adds up to 8 + 10 + 4 = 22.
        countries.moveTo(5);
        QCOMPARE(countries.text(QStringLiteral("Land")), QStringLiteral("DE"));
        QCOMPARE(countries.value(QStringLiteral("BLZLaenge")).toInt(), 8);
        QCOMPARE(countries.value(QStringLiteral("MaxKto")).toInt(), 10);
        QCOMPARE(countries.value(QStringLiteral("GesamtLaenge")).toInt(), 22);
        QCOMPARE(countries.value(QStringLiteral("BLZStart")).toInt(), 5);
        // Checks every row from moveFirst onward; for AT the sum is 5 + 11 + 4 = 20.
        for (countries.moveFirst(); !countries.eof(); countries.moveNext()) {
            // every layout adds up to its IBAN length
            QCOMPARE(countries.value(QStringLiteral("BLZLaenge")).toInt()
                         + countries.value(QStringLiteral("MaxKto")).toInt() + 4,
                     countries.value(QStringLiteral("GesamtLaenge")).toInt());
        }
        // AT and CH are found by value rather than by position.
        QVERIFY(countries.findFirst(QStringLiteral("Land"), QStringLiteral("AT")));
        QCOMPARE(countries.value(QStringLiteral("BLZLaenge")).toInt(), 5);
        QCOMPARE(countries.value(QStringLiteral("MaxKto")).toInt(), 11);
        QVERIFY(countries.findFirst(QStringLiteral("Land"), QStringLiteral("CH")));
        QCOMPARE(countries.value(QStringLiteral("MaxKto")).toInt(), 12);

        // The SEPAIndex counter starts at 0 in a new database.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(), 0);
        // Exactly one Fibukonten row has the account *.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Fibukonten WHERE Fibukonto = '*'")).toInt(), 1);
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Meldungen")).toInt() >= 50);
        // Message 34 must carry a non-empty GB text.
        QVERIFY(!db.scalar(QStringLiteral("SELECT GB FROM Meldungen WHERE ID = 34")).toString().isEmpty());
    }

    void bankDirectoryFromTheBundesbankFile()
    {
        TestHome home;
        QVERIFY(home.open());
        Database &db = home.db();
        // main offices only, each once
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM BLZ")).toInt(), 6);
        // Bank 70150000 comes out once, with name, place, postcode and BIC from the file, and
        // TypJN 0.
        Cursor bank = db.snapshot(QStringLiteral("SELECT * FROM BLZ WHERE BLZ = '70150000'"));
        QCOMPARE(bank.recordCount(), 1);
        QCOMPARE(bank.text(QStringLiteral("Land")), QStringLiteral("DE"));
        QCOMPARE(bank.text(QStringLiteral("Name")), QStringLiteral("Stadtsparkasse München"));
        QCOMPARE(bank.text(QStringLiteral("Ort")), QStringLiteral("München"));
        QCOMPARE(bank.text(QStringLiteral("PLZ")), QStringLiteral("80791"));
        QCOMPARE(bank.text(QStringLiteral("BIC")), QStringLiteral("SSKMDEMMXXX"));
        QCOMPARE(bank.value(QStringLiteral("TypJN")).toInt(), 0);
    }

    void bundesbankFileErrors_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("banks");
        QTest::addColumn<int>("badLine");
        // One fixed-width record: an 8-digit bank code, then '1' at offset 8, and the name padded
        // so that the block ends at byte 67. After it follow a 5-digit postcode, a 35-byte place,
        // 32 blanks, the BIC and the trailing fields.
        const QByteArray good = QByteArray("370400441Commerzbank").leftJustified(67, ' ') + "50447"
            + QByteArray("Koeln").leftJustified(35, ' ') + QByteArray(32, ' ') + QByteArray("COBADEFFXXX") + "09"
            + "000001" + "U0" + "00000000";
        // A CRLF line end is accepted: one bank and no bad line.
        QTest::newRow("one bank") << good + "\r\n" << 1 << 0;
        // Changing offset 8 to '2' turns the record into a branch, which is skipped without
        // counting as bad, giving 0 banks and badLine 0.
        QTest::newRow("branch only") << QByteArray(good).replace(8, 1, "2") + "\n" << 0 << 0;
        // A good first line does not save the file: the short second line sets badLine to 2,
        // counting from 1, and no bank is returned.
        QTest::newRow("short line") << good + "\n3704\n" << 0 << 2;
        QTest::newRow("letters as bank code") << "ABCDEFGH1" + good.mid(9) << 0 << 1;
        // Empty input gives no bank and no bad line.
        QTest::newRow("empty") << QByteArray() << 0 << 0;
    }

    void bundesbankFileErrors()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, banks);
        QFETCH(int, badLine);
        const BundesbankReadResult result = parseBundesbankData(data);
        QCOMPARE(result.banks.size(), banks);
        QCOMPARE(result.badLine, badLine);
        // The error text is empty exactly when at least one bank was read, so the branch-only and
        // empty cases also report an error.
        QCOMPARE(result.error.isEmpty(), banks > 0);
    }

    void openDatabasesNormal()
    {
        TestHome home;
        QVERIFY(home.open());
        // After a normal open, the flags say the database is open, it is a local file rather than
        // a server, and the language database is present.
        const AppState &state = AppState::instance();
        QVERIFY(state.DatabaseOpen);
        QVERIFY(!state.ServerDatabase);
        QVERIFY(state.LanguageDatabaseAvailable);
        QVERIFY(LanguageDatabase().hasTable(QStringLiteral("LabelUebersetzungListView")));
        QVERIFY(ReportConnection().isOpen());
        CloseDatabases();
        // CloseDatabases clears DatabaseOpen and closes the main connection.
        QVERIFY(!AppState::instance().DatabaseOpen);
        QVERIFY(!MainDatabase().isOpen());
    }

    void openDatabasesWithAnEmptyBankDirectory()
    {
        TestHome home;
        // With no banks, open reports failure and leaves both DatabaseOpen and the language flag
        // false.
        QVERIFY(!home.open(TestHome::Banks::None));
        const AppState &state = AppState::instance();
        QVERIFY(!state.DatabaseOpen);
        QVERIFY(!state.LanguageDatabaseAvailable);
        // the main database stays open for record access
        QVERIFY(MainDatabase().isOpen());
        // The report connection is not opened in this case.
        QVERIFY(!ReportConnection().isOpen());
    }

    void openDatabasesOnAMissingFile()
    {
        TestHome home;
        const QString elsewhere = home.path(QStringLiteral("anderswo/Daten.db"));
        // Points the DB setting at a path where no database file exists.
        SaveSetting(QStringLiteral("DB"), elsewhere);
        // OpenDatabases runs here without TestHome::open, after AppState::initialise with a German
        // locale.
        AppState::instance().initialise(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(!OpenDatabases());
        QVERIFY(!AppState::instance().DatabaseOpen);
        QVERIFY(!MainDatabase().isOpen());
        // a database the user chose is never created behind the user's back
        QVERIFY(!QFile::exists(elsewhere));
    }

    void secondStartKeepsTheData()
    {
        TestHome home;
        QVERIFY(home.open());
        home.db().execute(
            QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, IBAN) VALUES ('Verein', 'DE89370400440532013000')"));
        CloseDatabases();
        // Reopening the same folder keeps the inserted client and does not load the bank directory
        // twice: BLZ still holds 6 rows.
        QVERIFY(OpenDatabases());
        QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT count(*) FROM Anweisender")).toInt(), 1);
        QCOMPARE(MainDatabase().scalar(QStringLiteral("SELECT count(*) FROM BLZ")).toInt(), 6);
    }
};

// Builds main around a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
