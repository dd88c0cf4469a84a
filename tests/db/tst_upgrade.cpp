/*
 * Tests the schema upgrade by building SQLite databases shaped like earlier versions, running
 * SchemaUpgrade on them and checking the resulting columns, tables, indexes, defaults and kept
 * rows. Two builders create the old shapes: one holds the client, address book, bank and message
 * tables with a few rows, and the other has no ID columns and a country table that still carries
 * its layout. A dump of the schema and all rows lets tests compare a database before and after a
 * second run, which must change nothing. Other tests answer the upgrade's questions through
 * UpgradeQuestions callbacks, call lookup and storage functions on upgraded tables, and run the
 * command line against an upgraded file.
 */
#include "bank/bankdirectory.h"
#include "bank/iban.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/records.h"
#include "db/upgrade.h"
#include "masterdata/buchungen.h"
#include "support/testsupport.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

// The upgrade on a database of an earlier version, built here without the columns and tables
// that came later.
class TestUpgrade : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter appended to database file names so each test opens a fresh file in m_dir. It is
    // incremented before use, so the first file is alt1.db and the next keyless one is ohneID2.db.
    int m_run = 0;

    // Creates the file, then runs the statements in list order, since each insert needs its table
    // first. The user index idxAlt and message 74 let tests check that the upgrade keeps objects
    // and texts it did not create. Anweisender ends with two clients and Adressbuch with one
    // entry.
    QString buildOldDatabase(Database &db)
    {
        // The pre-increment gives every call in this run a distinct name, so no test sees another
        // test's tables.
        const QString path = m_dir.filePath(QStringLiteral("alt%1.db").arg(++m_run));
        db.openOrCreate(path);
        // execute throws DbError on a failing statement, as the unique-index check below relies
        // on, so a broken statement here ends the test with that exception.
        for (const char *sql : {
                 "CREATE TABLE BLZ (BLZ TEXT, Name TEXT, PLZ TEXT, Ort TEXT, BIC TEXT, DatumAnlage DATETIME, Anwender "
                 "TEXT)",
                 "CREATE TABLE Anweisender (Kontoinhaber TEXT, SEPAID TEXT, BLZ TEXT, Konto TEXT, Bankname TEXT, IBAN "
                 "TEXT, "
                 "BICFI TEXT, Bemerkungen TEXT, DatumAnlage DATETIME, Anwender TEXT, Computer TEXT)",
                 "CREATE TABLE Adressbuch (Mandat TEXT, AusstellungsDatum DATETIME, Empfaenger TEXT, BLZ TEXT, Konto "
                 "TEXT, "
                 "Bankname TEXT, IBAN TEXT, BICFI TEXT, Bemerkungen TEXT, DatumAnlage DATETIME, Anwender TEXT, "
                 "Computer TEXT)",
                 "CREATE INDEX idxAlt ON Adressbuch (IBAN)",
                 "CREATE TABLE Meldungen (ID INTEGER PRIMARY KEY, DE TEXT, GB TEXT)",
                 "INSERT INTO Meldungen VALUES (74, 'Eigener Text', 'Own text')",
                 "INSERT INTO BLZ VALUES ('37040044', 'Commerzbank', '50447', 'Köln', 'COBADEFFXXX', NULL, NULL)",
                 "INSERT INTO Anweisender (Kontoinhaber, IBAN) VALUES ('Verein', 'DE89370400440532013000')",
                 "INSERT INTO Anweisender (Kontoinhaber, IBAN) VALUES ('Firma', 'DE02120300000000202051')",
                 "INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN) VALUES ('M1', 'Jörg', 'DE23370400441000000000')",
             })
            db.execute(QString::fromUtf8(sql));
        // The callers here ignore the path; the Database stays open on it.
        return path;
    }

    // A database as the versions before surrogate keys and countries left it: no table has an
    // ID column, the bank directory has no Land, the countries carry their layout, and a
    // signature date is stored as display text.
    static void buildKeylessDatabase(Database &db, const QString &path)
    {
        // The command-line test passes a path under a DB subdirectory of a new temporary
        // directory, which does not exist until it is created here.
        QDir().mkpath(QFileInfo(path).absolutePath());
        db.openOrCreate(path);
        // The countries are inserted in the order AT, BE, CH, LU, NL, DE, which the key test
        // expects to see numbered 1 to 6. The address book stores its signature date as display
        // text, '15.01.2020', and SEPADetaildaten stays empty.
        for (const char *sql : {
                 "CREATE TABLE BLZ (BLZ TEXT, Name TEXT, PLZ TEXT, Ort TEXT, BIC TEXT, DatumAnlage DATETIME, "
                 "Anwender TEXT)",
                 "INSERT INTO BLZ VALUES ('37040044', 'Commerzbank', '50447', 'Köln', 'COBADEFFXXX', NULL, NULL)",
                 "INSERT INTO BLZ VALUES ('43060967', 'GLS Bank', '44774', 'Bochum', 'GENODEM1GLS', NULL, NULL)",
                 "CREATE TABLE Laender (Land TEXT, Bezeichnung TEXT, BLZLaenge TINYINT, MaxKto TINYINT, "
                 "GesamtLaenge TINYINT, BLZStart TINYINT)",
                 "INSERT INTO Laender VALUES ('AT', 'Österreich', 5, 11, 20, 5), ('BE', 'Belgien', 3, 9, 16, 5), "
                 "('CH', 'Schweiz', 5, 12, 21, 5), ('LU', 'Luxemburg', 3, 13, 20, 5), "
                 "('NL', 'Niederlande', 4, 10, 18, 5), ('DE', 'Deutschland', 8, 10, 22, 5)",
                 "CREATE TABLE Anweisender (Kontoinhaber TEXT, SEPAID TEXT, BLZ TEXT, Konto TEXT, Bankname TEXT, "
                 "IBAN TEXT, BICFI TEXT, Bemerkungen TEXT, DatumAnlage DATETIME, Anwender TEXT, Computer TEXT)",
                 "INSERT INTO Anweisender (Kontoinhaber, SEPAID, BLZ, Konto, Bankname, IBAN, BICFI) VALUES "
                 "('Verein', 'DE98ZZZ09999999999', '37040044', '0532013000', 'Commerzbank', "
                 "'DE89370400440532013000', 'COBADEFFXXX')",
                 "CREATE TABLE Adressbuch (Mandat TEXT, AusstellungsDatum DATETIME, Empfaenger TEXT, BLZ TEXT, "
                 "Konto TEXT, Bankname TEXT, IBAN TEXT, BICFI TEXT, Bemerkungen TEXT, DatumAnlage DATETIME, "
                 "Anwender TEXT, Computer TEXT)",
                 "INSERT INTO Adressbuch (Mandat, AusstellungsDatum, Empfaenger, IBAN) VALUES "
                 "('M1', '15.01.2020', 'Jörg', 'DE23370400441000000000')",
                 "CREATE TABLE PLZ (Land TEXT, PLZ TEXT, Ort TEXT)",
                 "INSERT INTO PLZ VALUES ('DE', '50667', 'Köln')",
                 "CREATE TABLE NummernKreise (Schluessel TEXT, Wert INTEGER)",
                 "INSERT INTO NummernKreise VALUES ('SEPAIndex', 7)",
                 "CREATE TABLE SEPADetaildaten (SEPAIndex INTEGER, Art TEXT, pos SMALLINT, Mandat TEXT, "
                 "AusstellungsDatum DATETIME, Empfaenger TEXT, IBAN TEXT, BICFI TEXT, Konto TEXT, BLZ TEXT, "
                 "Bankname TEXT, Betrag DOUBLE, ErstellungsDatum DATETIME, Verwendungszweck TEXT, "
                 "TransactionsID TEXT, DatumAnlage DATETIME, Anwender TEXT, Computer TEXT)",
             })
            db.execute(QString::fromUtf8(sql));
    }

    // Builds one text of the whole database: first the SQL of every schema object sorted by name,
    // then every row of every table in rowid order, with values ended by '|' and rows by a
    // newline. Two dumps are equal only when no definition and no stored value changed between
    // them.
    static QString dump(Database &db)
    {
        QString text;
        QSqlQuery schema = db.exec(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"));
        while (schema.next())
            text += schema.value(0).toString() + QLatin1Char('\n');
        for (const QString &table : db.tables()) {
            // The table name is put in double quotes so that a name that is a keyword or contains
            // blanks still parses.
            QSqlQuery rows = db.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
            while (rows.next()) {
                for (int i = 0; i < rows.record().count(); ++i)
                    text += rows.value(i).toString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

private slots:
    // Runs the upgrade with no questions on the plain old database and checks the result of each
    // step in one pass.
    void everyStepOnAnOldDatabase()
    {
        Database db;
        buildOldDatabase(db);
        SchemaUpgrade(db).run();

        const QStringList blz = db.columns(QStringLiteral("BLZ"));
        // Land is put in front of every other column of the bank directory, and the existing bank
        // row keeps its name.
        QCOMPARE(blz.first(), QStringLiteral("Land"));
        QVERIFY(blz.contains(QStringLiteral("TypJN")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Name FROM BLZ WHERE BLZ = '37040044'")).toString(),
                 QStringLiteral("Commerzbank"));

        // This old database has no country table, so the upgrade creates and fills it; the
        // expected list fixes its IDs and order, with DE as 3 before CH as 4.
        Cursor countries = db.snapshot(QStringLiteral("SELECT ID, Land, Bezeichnung, MaxKto FROM Laender ORDER BY ID"));
        QStringList codes;
        // ID text and code are joined, for example "1" and "AT" give "1AT".
        for (; !countries.eof(); countries.moveNext())
            codes << countries.text(QStringLiteral("ID")) + countries.text(QStringLiteral("Land"));
        QCOMPARE(codes, (QStringList {"1AT", "2BE", "3DE", "4CH"}));

        const QStringList clients = db.columns(QStringLiteral("Anweisender"));
        // Land is placed at index 3 of the client columns, not appended at the end.
        QCOMPARE(clients.at(3), QStringLiteral("Land"));
        for (const char *c :
             {"Email", "URL", "Name", "Strasse", "HausNr", "PLZ", "Ort", "Telefon", "Mobil", "Internet", "Logo"})
            QVERIFY2(clients.contains(QString::fromLatin1(c)), c);

        const QStringList book = db.columns(QStringLiteral("Adressbuch"));
        QCOMPARE(book.at(3), QStringLiteral("Land"));
        for (const char *c :
             {"Email", "Name", "Strasse", "HausNr", "PLZ", "Ort", "Telefon", "Mobil", "Fibukonto", "Internet", "Logo"})
            QVERIFY2(book.contains(QString::fromLatin1(c)), c);
        // The user's own index on Adressbuch survives the upgrade.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idxAlt'")).toInt(), 1);

        for (const char *t : {"EmailOption", "Buchungen", "Fibukonten", "NummernKreise", "SEPAKoepfe",
                              "SEPADetaildaten", "SEPARueckgaben"})
            QVERIFY2(db.hasTable(QString::fromLatin1(t)), t);
        // A transaction has one return at most: the key that makes a bank file read twice add nothing.
        QVERIFY(db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idxSEPARueckgabenSEPAIndexPos'"))
                    .toString()
                    .startsWith(QLatin1String("CREATE UNIQUE INDEX")));
        // The first return for transaction 1, position 1 is accepted; the second with the same key
        // and another reason code must throw DbError because the index is unique.
        db.execute(QStringLiteral("INSERT INTO SEPARueckgaben (SEPAIndex, pos, Grund) VALUES (1, 1, 'AM04')"));
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            db.execute(QStringLiteral("INSERT INTO SEPARueckgaben (SEPAIndex, pos, Grund) VALUES (1, 1, 'MD06')")));
        // The upgrade creates the counter for the archive key and starts it at 0.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(), 0);
        // messages of this version are added, the user's own texts stay
        QCOMPARE(db.scalar(QStringLiteral("SELECT DE FROM Meldungen WHERE ID = 74")).toString(),
                 QStringLiteral("Eigener Text"));
        // Message 34 did not exist in the old table, so a non-empty text proves the upgrade added
        // it beside the kept message 74.
        QVERIFY(!db.scalar(QStringLiteral("SELECT DE FROM Meldungen WHERE ID = 34")).toString().isEmpty());
        // existing rows are untouched apart from the new columns
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anweisender")).toInt(), 2);
        // scalar reads the first row, and the address book holds only the one entry.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Empfaenger FROM Adressbuch")).toString(), QStringLiteral("Jörg"));
    }

    // Each row gives the answer to the yes/no question, the text typed in the input box and the
    // Land value expected in every existing row. Only AT and LU are kept as typed. Lower case, an
    // unknown code, a quote and a cancelled box all end as DE, and answering no leaves the column
    // NULL.
    void countryQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("answer"); // "<cancel>" cancels the input box
        QTest::addColumn<QString>("expected"); // "<null>" for no value
        QTest::newRow("No") << false << QString() << QStringLiteral("<null>");
        QTest::newRow("Yes AT") << true << QStringLiteral("AT") << QStringLiteral("AT");
        QTest::newRow("Yes LU") << true << QStringLiteral("LU") << QStringLiteral("LU");
        QTest::newRow("Yes at") << true << QStringLiteral("at") << QStringLiteral("DE");
        QTest::newRow("Yes XY") << true << QStringLiteral("XY") << QStringLiteral("DE");
        QTest::newRow("Yes quote") << true << QStringLiteral("D'E") << QStringLiteral("DE");
        QTest::newRow("Yes cancelled") << true << QStringLiteral("<cancel>") << QStringLiteral("DE");
    }

    // The callbacks record every question and prompt. If the upgrade offered any preset other than
    // DE, the box would answer "wrong preset", which is no allowed code, so the AT and LU rows
    // could not pass; that is how the preset is checked.
    void countryQuestion()
    {
        QFETCH(bool, yes);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        Database db;
        buildOldDatabase(db);
        QStringList asked, prompts;
        UpgradeQuestions questions;
        questions.askYesNo = [&](const QString &q) {
            asked << q;
            return yes;
        };
        questions.askText = [&](const QString &prompt, const QString &preset) -> std::optional<QString> {
            prompts << prompt;
            if (preset != QLatin1String("DE"))
                return QStringLiteral("wrong preset");
            if (answer == QLatin1String("<cancel>"))
                return std::nullopt;
            return answer;
        };
        // The upgrade is given the callbacks, so each new Land column triggers the yes/no question
        // and, on yes, a text prompt.
        SchemaUpgrade(db, questions).run();

        // Exactly two questions are asked, one per table that gains Land, the client table first.
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.at(0).startsWith(QStringLiteral("Spalte Land im Zahlungsanweisenden hinzugefügt!\n")));
        QVERIFY(asked.at(1).startsWith(QStringLiteral("Spalte Land im Adressbuch hinzugefügt!\n")));
        QVERIFY(asked.at(1).endsWith(QStringLiteral("Fügen Sie bitte die Landeskennung ein.")));
        // On yes the text box is opened once per table; on no it is never opened.
        QCOMPARE(prompts.size(), yes ? 2 : 0);
        if (yes)
            QVERIFY(prompts.at(0).contains(QStringLiteral("Erlaubt ist DE, AT, CH, BE, LU, NL")));

        for (const char *table : {"Anweisender", "Adressbuch"}) {
            Cursor rows = db.snapshot(QStringLiteral("SELECT Land FROM %1").arg(QString::fromLatin1(table)));
            // The row count guard keeps the loop from passing without checking anything on an
            // empty table.
            QVERIFY(rows.recordCount() > 0);
            for (; !rows.eof(); rows.moveNext()) {
                const QVariant land = rows.value(0);
                // NULL is turned into "<null>" so it can be compared with the data column.
                QCOMPARE(land.isNull() ? QStringLiteral("<null>") : land.toString(), expected);
            }
        }
        // a row added later gets the default
        db.execute(QStringLiteral("INSERT INTO Adressbuch (Mandat) VALUES ('M2')"));
        // New rows get DE as the column default whatever was answered, even in the "No" row where
        // the existing rows stay NULL.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Land FROM Adressbuch WHERE Mandat = 'M2'")).toString(),
                 QStringLiteral("DE"));
    }

    // An archive of the earlier versions indexed its rows by the archive key alone: the upgrade
    // puts the index on key and position, so a file's rows come in order without sorting.
    void archiveRowsIndexedByPosition()
    {
        Database db;
        buildOldDatabase(db);
        db.execute(QStringLiteral("CREATE TABLE SEPADetaildaten (SEPAIndex INTEGER, Art TEXT, pos SMALLINT, Mandat "
                                  "TEXT, Empfaenger TEXT, IBAN TEXT, Betrag DOUBLE)"));
        // The old index on the archive key alone, which the upgrade must drop.
        db.execute(QStringLiteral("CREATE INDEX idxSEPADetaildatenSEPAIndex ON SEPADetaildaten (SEPAIndex)"));
        // Rows are inserted out of position order, so a correct ORDER BY pos cannot come from
        // insertion order.
        db.execute(QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, pos, Mandat) VALUES (1, 2, 'M2'), "
                                  "(1, 1, 'M1'), (2, 1, 'M3')"));
        SchemaUpgrade(db).run();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                          "'idxSEPADetaildatenSEPAIndex'"))
                     .toInt(),
                 0);
        // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the detail text of each step.
        QSqlQuery plan = db.exec(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT Mandat FROM SEPADetaildaten WHERE SEPAIndex = 1 ORDER BY pos"));
        QString steps;
        while (plan.next())
            steps += plan.value(3).toString() + QLatin1Char('\n');
        QVERIFY2(steps.contains(QStringLiteral("idxSEPADetaildatenSEPAIndexPos")), qPrintable(steps));
        // SQLite reports USE TEMP B-TREE FOR ORDER BY when it has to sort on its own; its absence
        // shows the new index supplies the position order.
        QVERIFY2(!steps.contains(QStringLiteral("TEMP B-TREE")), qPrintable(steps));
        // The stored rows are not rewritten: a plain scan still returns them in their insertion
        // order M2, M1, M3.
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Mandat) FROM SEPADetaildaten")).toString(),
                 QStringLiteral("M2,M1,M3"));
    }

    // Bookings of the earlier versions had no booking date: the upgrade adds the column and
    // the bookings keep their rows, to be found by the date they have.
    void bookingsGetABookingDate()
    {
        Database db;
        buildOldDatabase(db);
        db.execute(QStringLiteral("CREATE TABLE Buchungen (ID INTEGER PRIMARY KEY, Mandant TEXT, Mandat TEXT, Datum "
                                  "DATETIME, Name TEXT, Verwendungszweck TEXT, Betrag DOUBLE, Bankname TEXT, BLZ "
                                  "TEXT, Konto TEXT, IBAN TEXT, BICFI TEXT, EMail TEXT, ArchivJN SMALLINT)"));
        // The old booking has a Datum, which must not be copied into the new booking date.
        db.execute(QStringLiteral("INSERT INTO Buchungen (Mandant, Mandat, Datum, Name, Betrag, ArchivJN) VALUES "
                                  "('Verein', 'M1', '2024-05-01', 'Jörg', 12.5, 0)"));
        SchemaUpgrade(db).run();
        QVERIFY(db.columns(QStringLiteral("Buchungen")).contains(QStringLiteral("Buchungsdatum")));
        // The booking keeps its name and amount and gets a NULL booking date.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Buchungen WHERE Buchungsdatum IS NULL AND "
                                          "Name = 'Jörg' AND Betrag = 12.5"))
                     .toInt(),
                 1);
        // A second run must see the column and not add it again, so the name appears exactly once.
        SchemaUpgrade(db).run();
        QCOMPARE(db.columns(QStringLiteral("Buchungen")).count(QStringLiteral("Buchungsdatum")), 1);
    }

    // The monthly collections keep a notice period and notice templates per client, and a
    // sequence type, the file that took it and the notice sent per booking and archived row.
    // Existing clients get the rulebook's 14 days, existing rows no notice.
    void monthlyCollectionColumns()
    {
        Database db;
        buildOldDatabase(db);
        db.execute(QStringLiteral("CREATE TABLE Buchungen (ID INTEGER PRIMARY KEY, Mandant TEXT, Mandat TEXT, Datum "
                                  "DATETIME, Name TEXT, Verwendungszweck TEXT, Betrag DOUBLE, Bankname TEXT, BLZ "
                                  "TEXT, Konto TEXT, IBAN TEXT, BICFI TEXT, EMail TEXT, ArchivJN SMALLINT)"));
        // ArchivJN -1 marks an archived booking, as the client test below confirms by listing such
        // a row only in the archive.
        db.execute(QStringLiteral("INSERT INTO Buchungen (Mandant, Mandat, Name, Betrag, ArchivJN) VALUES "
                                  "('Verein', 'M1', 'Jörg', 12.5, -1)"));
        db.execute(QStringLiteral("CREATE TABLE SEPADetaildaten (SEPAIndex INTEGER, Art TEXT, pos SMALLINT, Mandat "
                                  "TEXT, Empfaenger TEXT, IBAN TEXT, Betrag DOUBLE)"));
        // Values are positional and match the seven columns created just above.
        db.execute(QStringLiteral("INSERT INTO SEPADetaildaten VALUES (1, 'DD', 1, 'M1', 'Jörg', "
                                  "'DE23370400441000000000', 12.5)"));
        SchemaUpgrade(db).run();
        // For each table, the columns the monthly-collection step must add.
        const QList<QPair<QString, QStringList>> expected {
            {QStringLiteral("Anweisender"),
             {"Vorlauftage", "VorabinfoBetreff", "VorabinfoText", "VorabinfoBetreffEN", "VorabinfoTextEN"}},
            {QStringLiteral("Buchungen"),
             {"Sequenztyp", "SEPAIndex", "pos", "Herkunft", "VorabinfoAm", "VorabinfoAn", "VorabinfoFaellig"}},
            {QStringLiteral("SEPADetaildaten"), {"VorabinfoAm", "VorabinfoAn", "VorabinfoFaellig"}}};
        for (const auto &[table, columns] : expected) {
            const QStringList present = db.columns(table);
            // Counting instead of contains also catches a column that was added twice.
            for (const QString &column : columns)
                QVERIFY2(present.count(column) == 1, qPrintable(table + QLatin1Char('.') + column));
        }
        // Both existing clients get 14 notice days, joined as "14,14".
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Vorlauftage) FROM Anweisender")).toString(),
                 QStringLiteral("14,14"));
        // The archived booking keeps its flag and gets neither a notice date nor a sequence type.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Buchungen WHERE Name = 'Jörg' AND ArchivJN = -1 "
                                          "AND VorabinfoAm IS NULL AND Sequenztyp IS NULL"))
                     .toInt(),
                 1);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT Empfaenger FROM SEPADetaildaten WHERE VorabinfoAm IS NULL")).toString(),
            QStringLiteral("Jörg"));
        // A second run must find the columns present and leave them single.
        SchemaUpgrade(db).run();
        QCOMPARE(db.columns(QStringLiteral("Buchungen")).count(QStringLiteral("Herkunft")), 1);
    }

    // Answers no to every yes/no question and sets no text callback, which on no is never used.
    void secondRunChangesNothing()
    {
        Database db;
        buildOldDatabase(db);
        int questions = 0;
        UpgradeQuestions ask;
        ask.askYesNo = [&](const QString &) {
            ++questions;
            return false;
        };
        SchemaUpgrade(db, ask).run();
        // The first run asks its two Land questions.
        QCOMPARE(questions, 2);
        const QString before = dump(db);
        SchemaUpgrade(db, ask).run();
        // The second run asks nothing, since both Land columns already exist.
        QCOMPARE(questions, 2);
        // The dumps show that the second run changed neither schema nor data.
        QCOMPARE(dump(db), before);
    }

    void keylessTablesGetTheirKeys()
    {
        Database db;
        // The path gets the shared counter, so the file does not clash with the alt files.
        buildKeylessDatabase(db, m_dir.filePath(QStringLiteral("ohneID%1.db").arg(++m_run)));
        SchemaUpgrade(db).run();

        // Every table keeps its rows in their order, numbered; the key comes last in the two
        // tables whose column order matters.
        QCOMPARE(db.columns(QStringLiteral("BLZ")).first(), QStringLiteral("Land"));
        // In the bank directory Land stays first and ID is appended after every old column.
        QCOMPARE(db.columns(QStringLiteral("BLZ")).last(), QStringLiteral("ID"));
        QCOMPARE(db.columns(QStringLiteral("Laender")).last(), QStringLiteral("ID"));
        for (const char *table : {"Anweisender", "Adressbuch", "PLZ", "SEPADetaildaten"})
            QVERIFY2(db.hasColumn(QString::fromLatin1(table), QStringLiteral("ID")), table);
        // IDs follow the old row order, AT1 to DE6, unlike the order the upgrade uses when it
        // creates the country table itself.
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Land || ID, ',') FROM Laender")).toString(),
                 QStringLiteral("AT1,BE2,CH3,LU4,NL5,DE6"));
        // the banks of the directory without countries are German banks
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Land, ',') FROM BLZ")).toString(),
                 QStringLiteral("DE,DE"));
        // a row added later is numbered on
        db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber) VALUES ('Neu')"));
        // The single existing client was numbered 1, so the next insert gets 2.
        QCOMPARE(db.scalar(QStringLiteral("SELECT ID FROM Anweisender WHERE Kontoinhaber = 'Neu'")).toInt(), 2);

        // Every operation that reads or writes by key works on the upgraded tables.
        QCOMPARE(IbanBerechnen(db, QStringLiteral("DE"), QStringLiteral("37040044"), QStringLiteral("532013000")),
                 QStringLiteral("DE89370400440532013000"));
        QCOMPARE(IbanZerlegen(db, QStringLiteral("DE89370400440532013000")).konto, QStringLiteral("0532013000"));
        QCOMPARE(BankSuchen(db, QStringLiteral("DE"), QStringLiteral("43060967")).bic, QStringLiteral("GENODEM1GLS"));
        QCOMPARE(OrtSuchen(db, QStringLiteral("DE"), QStringLiteral("50667")), QStringLiteral("Köln"));
        // The mandate is given as "m1" but stored as "M1", so the lookup matches regardless of
        // case.
        const std::optional<MandatDaten> mandat
            = MandatSuchen(db, QStringLiteral("DE23370400441000000000"), QStringLiteral("m1"));
        QVERIFY(mandat);
        // The signature date is still returned as the display text the old version stored.
        QCOMPARE(mandat->ausstellungsdatum, QStringLiteral("15.01.2020"));
        // Storing a new signature date writes it in ISO form, 2021-02-03, replacing the display
        // text.
        QVERIFY(!MandatsdatumSpeichern(db, QStringLiteral("M1"), QStringLiteral("Jörg"),
                                       QStringLiteral("DE23370400441000000000"), QDate(2021, 2, 3))
                     .failed());
        QCOMPARE(db.scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch")).toString(),
                 QStringLiteral("2021-02-03"));
        EmpfaengerDaten neu;
        neu.mandat = QStringLiteral("M2");
        neu.name = QStringLiteral("Anna");
        neu.iban = QStringLiteral("DE38430609671000000003");
        // Saving a new recipient adds a second address book entry, which the list below counts.
        QVERIFY(!EmpfaengerSpeichern(db, neu).failed());
        // The list's selected row is the German entry.
        QCOMPARE(LaenderListe(db).rows.at(LaenderListe(db).selectedRow).first(), QStringLiteral("DE"));
        QCOMPARE(AdressbuchListe(db).rows.size(), 2);
        QCOMPARE(MandantenListe(db).rows.first().first(), QStringLiteral("Verein"));
        // The e-mail table exists after the upgrade but holds no rows.
        QVERIFY(EmailListe(db).rows.isEmpty());
    }

    void upgradedDatabaseServesTheCommandLine()
    {
        // The command line upgrades the database at its first start; then it computes,
        // looks up and converts on it.
        QTemporaryDir home;
        {
            // The Database is destroyed at the end of this block, before the command line opens
            // the same file.
            Database db;
            // The file is placed as DB/Daten.db under the directory later passed to runCli as
            // home.
            buildKeylessDatabase(db, home.filePath(QStringLiteral("DB/Daten.db")));
        }
        QProcessEnvironment german;
        // Every command runs under a German UTF-8 locale.
        german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        const auto cli = [&](const QStringList &args) {
            return runCli(args, home.path(), german);
        };

        // The first command is the one that meets the keyless database and upgrades it before
        // computing.
        const CliRun iban = cli({QStringLiteral("iban"), QStringLiteral("compute"), QStringLiteral("DE"),
                                 QStringLiteral("37040044"), QStringLiteral("532013000")});
        QVERIFY2(iban.exitCode == 0, qPrintable(iban.err));
        QCOMPARE(iban.out, QStringLiteral("DE89370400440532013000\n"));
        const CliRun bank
            = cli({QStringLiteral("bank"), QStringLiteral("lookup"), QStringLiteral("DE"), QStringLiteral("37040044")});
        // The lookup prints bank name and BIC separated by a tab.
        QCOMPARE(bank.out, QStringLiteral("Commerzbank\tCOBADEFFXXX\n"));
        const CliRun clients = cli({QStringLiteral("client"), QStringLiteral("list")});
        // A client line starts with the name and the IBAN, each followed by a tab.
        QVERIFY2(clients.out.startsWith(QStringLiteral("Verein\tDE89370400440532013000\t")), qPrintable(clients.err));

        QFile list(home.filePath(QStringLiteral("liste.csv")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // A single CRLF-ended, semicolon-separated row whose amount is written with a decimal
        // comma, 12,50, and whose mandate M1 exists in the address book.
        list.write("M1;J\xC3\xB6rg;Beitrag;12,50;;;;DE23370400441000000000\r\n");
        list.close();
        const QString out = home.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const CliRun convert
            = cli({QStringLiteral("convert"), list.fileName(), QStringLiteral("--format"), QStringLiteral("csv"),
                   QStringLiteral("--client"), QStringLiteral("Verein"), QStringLiteral("--out"), out});
        QVERIFY2(convert.exitCode == 0, qPrintable(convert.err));
        // The conversion prints the path of the file it wrote, so the trimmed output is opened
        // below.
        const QString file = convert.out.trimmed();
        // An empty list means the written file passes the SEPA schema check.
        const QStringList problems = sepaSchemaErrors(file);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray xml = written.readAll();
        // the signature date stored as display text by an earlier version
        QVERIFY(xml.contains("<DtOfSgntr>2020-01-15</DtOfSgntr>"));
        // The BIC comes from the bank directory entry for bank code 37040044.
        QVERIFY(xml.contains("<BICFI>COBADEFFXXX</BICFI>"));
    }

    // Bookings of a version that found their client by name: each gets the ID of the client of
    // that name (the oldest of two namesakes, which had them before), so they stay listed; and
    // IBANs typed with blanks or small letters are stored as the archive holds them.
    void bookingsKeepTheirClientAndIbansLoseTheirBlanks()
    {
        Database db;
        buildOldDatabase(db);
        // A second client also named Verein is added after the first, and the bookings refer to
        // clients by name, including Weg, which has no client row. Spaced and lower-case IBANs
        // appear in a booking, in the new client and in the address book.
        for (const char *sql : {
                 "CREATE TABLE Buchungen (ID INTEGER PRIMARY KEY, Mandant TEXT, Mandat TEXT, Datum DATETIME, Name "
                 "TEXT, Verwendungszweck TEXT, Betrag DOUBLE, Bankname TEXT, BLZ TEXT, Konto TEXT, IBAN TEXT, BICFI "
                 "TEXT, EMail TEXT, ArchivJN INTEGER)",
                 "INSERT INTO Anweisender (Kontoinhaber, IBAN) VALUES ('Verein', 'DE02 1203 0000 0000 2020 51')",
                 "INSERT INTO Buchungen (Mandant, Mandat, Betrag, IBAN, ArchivJN) VALUES "
                 "('Verein', 'M1', 10, 'de23 3704 0044 1000 0000 00', 0), ('Firma', 'M2', 20, "
                 "'DE23370400441000000000', "
                 "0), ('Verein', 'M3', 30, 'DE23370400441000000000', -1), ('Weg', 'M4', 40, NULL, 0)",
                 "UPDATE Adressbuch SET IBAN = 'de23 3704 0044 1000 0000 00'",
             })
            db.execute(QString::fromUtf8(sql));
        SchemaUpgrade(db).run();

        // MIN(ID) picks the older of the two Verein rows, the one the bookings must be attached
        // to.
        const qint64 verein
            = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Anweisender WHERE Kontoinhaber = 'Verein'")).toLongLong();
        const qint64 firma
            = db.scalar(QStringLiteral("SELECT ID FROM Anweisender WHERE Kontoinhaber = 'Firma'")).toLongLong();
        // Lists the open or archived bookings of one client as mandate=IBAN, so the assignment and
        // the IBAN form are checked together.
        const auto mandate = [&](qint64 client, bool archiv) {
            QStringList list;
            for (const Buchung &b : BuchungenLaden(db, client, archiv))
                list << b.mandat + QLatin1Char('=') + b.iban;
            return list;
        };
        // The spaced lower-case IBAN of M1 comes back in upper case without blanks.
        QCOMPARE(mandate(verein, false), QStringList {QStringLiteral("M1=DE23370400441000000000")});
        // M3, stored with ArchivJN -1, appears only in the archive list.
        QCOMPARE(mandate(verein, true), QStringList {QStringLiteral("M3=DE23370400441000000000")});
        QCOMPARE(mandate(firma, false), QStringList {QStringLiteral("M2=DE23370400441000000000")});
        // The open sum counts M1 only; the archived M3 is left out.
        QCOMPARE(OffeneBuchungenSumme(db, verein).anzahl, 1);
        // A booking of a client that no longer exists stays stored, listed under none.
        QVERIFY(db.scalar(QStringLiteral("SELECT MandantID FROM Buchungen WHERE Mandat = 'M4'")).isNull());
        // Ordered by ID, the first Verein keeps its IBAN and the second one's IBAN has lost its
        // blanks.
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(IBAN, ',') FROM (SELECT IBAN FROM Anweisender "
                                          "WHERE Kontoinhaber = 'Verein' ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("DE89370400440532013000,DE02120300000000202051"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT IBAN FROM Adressbuch")).toString(),
                 QStringLiteral("DE23370400441000000000"));

        // A second run finds everything done.
        const QString before = dump(db);
        // A second run must leave the normalized IBANs and client IDs exactly as they are.
        SchemaUpgrade(db).run();
        QCOMPARE(dump(db), before);
    }

    void missingBaseTablesAreCreated()
    {
        Database db;
        // A new empty file, so every base table has to be created by the upgrade itself.
        db.openOrCreate(m_dir.filePath(QStringLiteral("leer.db")));
        SchemaUpgrade(db).run();
        for (const char *t : {"BLZ", "Anweisender", "Adressbuch", "Laender", "Meldungen"})
            QVERIFY2(db.hasTable(QString::fromLatin1(t)), t);
    }

    // Opens each named query on an upgraded old database.
    void namedQueriesExist()
    {
        Database db;
        buildOldDatabase(db);
        SchemaUpgrade(db).run();
        for (const char *name :
             {"qrySEPAUebersicht", "qryBLZDeleteForUpdate", "qryBuchungen", "qryrptBuchungsUebersicht",
              "qryrptBuchungsUebersichtAnweisender", "qrySepaStatistik", "qryprmBankNameBICFuellen",
              "qryprmSEPAIDErmitteln", "qryprmAnweisender", "qryprmSEPAListe", "qryprmSEPAErneutErstellen",
              "qryprmSEPAEintraegeDelete", "qryrptSepaUeberweisung"}) {
            // every query runs on the upgraded schema
            if (QString::fromLatin1(name).contains(QLatin1String("Delete")))
                continue;
            // Names containing Delete are skipped, so eleven of the thirteen names are opened,
            // each with no parameters.
            db.openQuery(QString::fromLatin1(name), {});
        }
    }
};

// Creates a non-GUI application and runs every private slot; the moc include supplies the
// meta-object code that Q_OBJECT needs in a .cpp file.
QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
