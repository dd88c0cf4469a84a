/*
 * Tests the Database wrapper on a temporary SQLite file that init deletes and rebuilds before each
 * test. The rebuilt file holds one table with three names and a fixed stamp identity, so every
 * test starts from the same rows. The tests check error codes from opening, constraints and
 * missing tables. They also check waiting on a lock held by an external sqlite3 shell, Cursor
 * moves and edits, nested transactions, adding columns, table lookup and LIKE patterns built by
 * likePattern.
 */
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The database layer on a small table of its own: cursors, transactions, errors, schema.
class TestDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reopened by init and closed by cleanup, so one object serves every test.
    Database m_db;

private slots:
    void init()
    {
        // Removing the file first makes openOrCreate start from an empty database.
        QFile::remove(m_dir.filePath(QStringLiteral("t.db")));
        m_db.openOrCreate(m_dir.filePath(QStringLiteral("t.db")));
        // These two values are written into Anwender and Computer on every new row, as
        // addEditDeleteWithStamps shows.
        m_db.setStampIdentity(QStringLiteral("anna"), QStringLiteral("pc1"));
        // Name compares without case, and the YESNO column Aktiv stores true as -1.
        m_db.execute(QStringLiteral("CREATE TABLE Kunden (Name TEXT COLLATE NOCASE, Betrag DOUBLE, Aktiv YESNO, "
                                    "Datum DATETIME, DatumAnlage DATETIME, Anwender TEXT, Computer TEXT, "
                                    "ID INTEGER PRIMARY KEY)"));
        // The apostrophe in one name is bound as a parameter, so later tests can search for it as
        // an ordinary value.
        for (const char *name : {"Müller", "O'Brien", "Schmidt"})
            m_db.execute(QStringLiteral("INSERT INTO Kunden (Name, Betrag) VALUES (:n, 1.5)"),
                         {{QStringLiteral("n"), QString::fromUtf8(name)}});
    }

    void cleanup() { m_db.close(); }

    // open, unlike openOrCreate, throws code 3024 for a missing file and leaves no file behind.
    void openingAMissingFileGives3024()
    {
        Database other;
        try {
            other.open(m_dir.filePath(QStringLiteral("fehlt.db")));
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), 3024);
        }
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("fehlt.db"))));
    }

    // 4096 bytes of 'x' are not a database: open throws and the object stays closed.
    void openingAFileThatIsNoDatabaseFails()
    {
        const QString path = m_dir.filePath(QStringLiteral("kaputt.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        Database other;
        QVERIFY_THROWS_EXCEPTION(DbError, other.open(path));
        QVERIFY(!other.isOpen());
    }

    // A sqlite3 shell that holds the file's lock (BEGIN IMMEDIATE or EXCLUSIVE) until the
    // test ends it, or for `seconds` when that is above 0.
    static void holdLock(QProcess &shell, const QString &path, const QString &begin, int seconds)
    {
        shell.start(QStringLiteral("sqlite3"), {path});
        QVERIFY(shell.waitForStarted());
        // With seconds = 5 the shell receives ".system sleep 5\nCOMMIT;\n" and releases the lock
        // after five seconds. With 0 there is no COMMIT, so the lock holds until the shell is
        // killed.
        const QString hold = seconds > 0 ? QStringLiteral(".system sleep %1\nCOMMIT;\n").arg(seconds) : QString();
        shell.write((begin + QStringLiteral(";\nSELECT 'gesperrt';\n") + hold).toUtf8());
        // Waiting for the marker line means the lock is surely held before the test goes on.
        QVERIFY(shell.waitForReadyRead(-1));
        QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("gesperrt"));
    }

    void anotherWriter_data()
    {
        QTest::addColumn<QString>("begin"); // how the other program holds the file
        QTest::addColumn<int>("held"); // seconds it holds the lock; 0: until the test ends it
        QTest::addColumn<QString>("timeout"); // setting BusyTimeout
        QTest::addColumn<bool>("opening"); // the database is opened while held, else written
        QTest::addColumn<bool>("written");
        // Row one waits out a five-second hold within the larger timeout and writes. Rows two and
        // three give up after the timeout of 1 and report the file as in use.
        QTest::newRow("a writer for five seconds is waited for") << "BEGIN IMMEDIATE" << 5 << "60" << false << true;
        QTest::newRow("a writer longer than the wait: refused in words")
            << "BEGIN IMMEDIATE" << 0 << "1" << false << false;
        QTest::newRow("opening a file held exclusively: refused in words")
            << "BEGIN EXCLUSIVE" << 0 << "1" << true << false;
    }

    void anotherWriter()
    {
        QFETCH(QString, begin);
        QFETCH(int, held);
        QFETCH(QString, timeout);
        QFETCH(bool, opening);
        QFETCH(bool, written);
        // Neither the driver's words nor a warning about a connection still in use.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        Settings::setOverride(QStringLiteral("BusyTimeout"), timeout);
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        Database db;
        // For the write rows the file is opened before the lock is taken, so only the INSERT meets
        // the lock.
        if (!opening)
            db.open(path);
        QList<bool> shown;
        // Only changes are kept, so repeated calls with the same value collapse into one entry.
        Database::setBusyNotifier([&shown](bool waiting) {
            if (shown.isEmpty() || shown.last() != waiting)
                shown << waiting;
        });
        QProcess shell;
        holdLock(shell, path, begin, held);
        try {
            if (opening)
                db.open(path);
            db.execute(QStringLiteral("INSERT INTO Kunden (Name) VALUES ('Neu')"));
            QVERIFY(written);
        } catch (const DbError &e) {
            QVERIFY2(!written, qPrintable(e.description()));
            // The error carries the FileInUse code and a German description, not the driver's
            // "locked" text.
            QCOMPARE(e.code(), int(DbErrorCode::FileInUse));
            QVERIFY2(e.description().contains(QLatin1String("von einem anderen Programm beschrieben")),
                     qPrintable(e.description()));
            QVERIFY(!e.description().contains(QLatin1String("locked")));
        }
        // Reset before the comparisons, so that a failing check cannot leave the notifier or the
        // override set for later tests.
        Database::setBusyNotifier(nullptr);
        Settings::clearOverrides();
        // The window was told while it waited, and told again when it no longer waits.
        QCOMPARE(shown, (QList<bool> {true, false}));
        // Killing the shell frees the lock, so m_db can count the rows afterwards.
        shell.kill();
        shell.waitForFinished();
        db.close();
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Kunden WHERE Name = 'Neu'")).toInt(),
                 written ? 1 : 0);
    }

    void cursorMovesAndReports()
    {
        // recordCount is 3 for the three rows inserted by init. Field names ignore case, so "name"
        // finds Name.
        Cursor c = m_db.snapshot(QStringLiteral("SELECT Name FROM Kunden ORDER BY ID"));
        QCOMPARE(c.recordCount(), 3);
        QVERIFY(!c.bof() && !c.eof());
        QCOMPARE(c.text(QStringLiteral("name")), QStringLiteral("Müller"));
        c.moveLast();
        QCOMPARE(c.value(0).toString(), QStringLiteral("Schmidt"));
        c.moveNext();
        // Stepping past the last row gives eof. Reading a value there throws 3021.
        QVERIFY(c.eof());
        try {
            c.value(QStringLiteral("Name"));
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), 3021);
        }
        c.moveFirst();
        c.movePrevious();
        // Stepping before the first row gives bof. Stepping back once more throws.
        QVERIFY(c.bof());
        QVERIFY_THROWS_EXCEPTION(DbError, c.movePrevious());
        c.moveFirst();
        try {
            c.value(QStringLiteral("Unbekannt"));
            QFAIL("no error");
        } catch (const DbError &e) {
            // An unknown field name throws 3265.
            QCOMPARE(e.code(), 3265);
        }
    }

    void emptyCursorIsBofAndEof()
    {
        Cursor c = m_db.snapshot(QStringLiteral("SELECT * FROM Kunden WHERE Name = :n"),
                                 {{QStringLiteral("n"), QStringLiteral("niemand")}});
        QCOMPARE(c.recordCount(), 0);
        QVERIFY(c.bof() && c.eof());
    }

    void apostrophesAreOrdinaryValues()
    {
        Cursor c = m_db.openTable(QStringLiteral("Kunden"), QStringLiteral("Name = :n"),
                                  {{QStringLiteral("n"), QStringLiteral("O'Brien")}});
        QCOMPARE(c.recordCount(), 1);
        // The search ignores case here. The quote-laden string below stays a plain value and
        // matches nothing, and the table still has three rows.
        QVERIFY(c.findFirst(QStringLiteral("Name"), QStringLiteral("o'brien")));
        QVERIFY(!c.findFirst(QStringLiteral("Name"), QStringLiteral("x' OR '1'='1")));
        QVERIFY(c.noMatch());
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden")).toInt(), 3);
    }

    void addEditDeleteWithStamps()
    {
        // Ordered by ID, so the new row and the requery results have a fixed order.
        Cursor c = m_db.openTable(QStringLiteral("Kunden"), {}, {}, QStringLiteral("ID"));
        c.addNew();
        c.setValue(QStringLiteral("name"), QStringLiteral("Neu"));
        c.setValue(QStringLiteral("Aktiv"), true);
        c.setValue(QStringLiteral("Datum"), QDate(2026, 3, 2));
        c.update();
        QCOMPARE(c.recordCount(), 4);
        QCOMPARE(c.text(QStringLiteral("Name")), QStringLiteral("Neu"));
        // true is read back as -1, and a QDate comes back as ISO date text.
        QCOMPARE(c.value(QStringLiteral("Aktiv")).toInt(), -1);
        QCOMPARE(c.text(QStringLiteral("Datum")), QStringLiteral("2026-03-02"));
        // The stamp identity from init fills Anwender and Computer, and DatumAnlage is set on
        // creation.
        QCOMPARE(c.text(QStringLiteral("Anwender")), QStringLiteral("anna"));
        QCOMPARE(c.text(QStringLiteral("Computer")), QStringLiteral("pc1"));
        QVERIFY(!c.text(QStringLiteral("DatumAnlage")).isEmpty());

        QVERIFY(c.findFirst(QStringLiteral("Name"), QStringLiteral("Schmidt")));
        c.edit();
        c.setValue(QStringLiteral("Betrag"), 99.25);
        c.update();
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT Betrag FROM Kunden WHERE Name = 'Schmidt'")).toDouble(), 99.25);

        // remove deletes the current row, Schmidt, at once. recordCount only drops from 4 to 3
        // after requery.
        c.remove();
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden WHERE Name = 'Schmidt'")).toInt(), 0);
        c.requery();
        QCOMPARE(c.recordCount(), 3);
    }

    void snapshotsCannotBeChanged()
    {
        Cursor c = m_db.snapshot(QStringLiteral("SELECT * FROM Kunden"));
        // A snapshot is read-only: edit and remove both throw.
        QVERIFY_THROWS_EXCEPTION(DbError, c.edit());
        QVERIFY_THROWS_EXCEPTION(DbError, c.remove());
    }

    void transactionsRollBackAsAWhole()
    {
        {
            Transaction t(m_db);
            m_db.execute(QStringLiteral("DELETE FROM Kunden"));
            // no commit: the guard rolls back
        }
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden")).toInt(), 3);

        m_db.begin();
        m_db.execute(QStringLiteral("INSERT INTO Kunden (Name) VALUES ('A')"));
        // Nested levels behave like savepoints. The inner rollback undoes only B, and the outer
        // commit keeps A: 3 + 1 = 4 rows.
        m_db.begin(); // an inner operation joins the caller's transaction
        m_db.execute(QStringLiteral("INSERT INTO Kunden (Name) VALUES ('B')"));
        m_db.rollback();
        m_db.commit();
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden")).toInt(), 4);

        m_db.begin();
        m_db.begin();
        m_db.execute(QStringLiteral("INSERT INTO Kunden (Name) VALUES ('C')"));
        // An inner commit is undone by the outer rollback, so C leaves no row.
        m_db.commit();
        m_db.rollback();
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden WHERE Name = 'C'")).toInt(), 0);
    }

    void constraintErrorsHaveTheirNumbers()
    {
        m_db.execute(QStringLiteral("CREATE TABLE K (Code TEXT PRIMARY KEY, Pflicht TEXT NOT NULL)"));
        m_db.execute(QStringLiteral("CREATE TABLE D (Code TEXT REFERENCES K(Code))"));
        m_db.execute(QStringLiteral("INSERT INTO K VALUES ('a', 'x')"));
        m_db.execute(QStringLiteral("INSERT INTO D VALUES ('a')"));
        // Returns 0 when the statement succeeds.
        const auto codeOf = [this](const QString &sql) {
            try {
                m_db.execute(sql);
            } catch (const DbError &e) {
                return e.code();
            }
            return 0;
        };
        // A duplicate key gives 3022, a NULL in a NOT NULL column 94, deleting a referenced row
        // 3200, and a missing table 3146.
        QCOMPARE(codeOf(QStringLiteral("INSERT INTO K VALUES ('a', 'y')")), 3022);
        QCOMPARE(codeOf(QStringLiteral("INSERT INTO K VALUES ('b', NULL)")), 94);
        QCOMPARE(codeOf(QStringLiteral("DELETE FROM K WHERE Code = 'a'")), 3200);
        QCOMPARE(codeOf(QStringLiteral("SELECT * FROM GibtEsNicht")), 3146);
    }

    void addColumnAtAPositionKeepsRowsAndIndexes()
    {
        m_db.execute(QStringLiteral("CREATE INDEX idxName ON Kunden (Name)"));
        ColumnDef land {QStringLiteral("Land"), ColumnKind::Text, 2, QStringLiteral("DE")};
        // Position 1 puts Land between Name and Betrag. Existing rows and the index survive, and
        // rows that existed before get NULL rather than the default.
        m_db.addColumn(QStringLiteral("Kunden"), land, 1);
        QCOMPARE(m_db.columns(QStringLiteral("Kunden")).mid(0, 3),
                 (QStringList {QStringLiteral("Name"), QStringLiteral("Land"), QStringLiteral("Betrag")}));
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden")).toInt(), 3);
        // rows that existed before have no value yet; new rows get the default
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden WHERE Land IS NULL")).toInt(), 3);
        m_db.execute(QStringLiteral("INSERT INTO Kunden (Name) VALUES ('Neu')"));
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT Land FROM Kunden WHERE Name = 'Neu'")).toString(),
                 QStringLiteral("DE"));
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idxName'")).toInt(), 1);
        // hasColumn ignores case in both the table and column names.
        QVERIFY(m_db.hasColumn(QStringLiteral("kunden"), QStringLiteral("LAND")));

        ColumnDef email {QStringLiteral("Email"), ColumnKind::Text, 100};
        // Without a position the column goes last.
        m_db.addColumn(QStringLiteral("Kunden"), email);
        QCOMPARE(m_db.columns(QStringLiteral("Kunden")).last(), QStringLiteral("Email"));
    }

    // A table is there when its name is spelled exactly so; indexes, views and the engine's
    // own tables are none of the program's tables.
    void tableLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        QTest::newRow("table") << QStringLiteral("Kunden") << true;
        QTest::newRow("other case") << QStringLiteral("kunden") << false;
        QTest::newRow("missing") << QStringLiteral("Lieferanten") << false;
        QTest::newRow("index") << QStringLiteral("idxKundenName") << false;
        QTest::newRow("view") << QStringLiteral("KundenSicht") << false;
        QTest::newRow("engine's table") << QStringLiteral("sqlite_sequence") << false;
        QTest::newRow("quote in the name") << QStringLiteral("Kunden' OR '1'='1") << false;
    }

    // Every row creates an index, a view and an AUTOINCREMENT table, so those object kinds exist.
    // hasTable and tables() must agree on each name.
    void tableLookup()
    {
        QFETCH(QString, name);
        QFETCH(bool, present);
        m_db.execute(QStringLiteral("CREATE INDEX idxKundenName ON Kunden (Name)"));
        m_db.execute(QStringLiteral("CREATE VIEW KundenSicht AS SELECT Name FROM Kunden"));
        m_db.execute(QStringLiteral("CREATE TABLE Zaehler (ID INTEGER PRIMARY KEY AUTOINCREMENT)"));
        // The AUTOINCREMENT table makes the engine's sqlite_sequence table exist for the last data
        // rows.
        m_db.execute(QStringLiteral("INSERT INTO Zaehler DEFAULT VALUES"));
        QCOMPARE(m_db.hasTable(name), present);
        QCOMPARE(m_db.tables().contains(name), present);
    }

    void likePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("matches");
        QTest::newRow("all") << "*" << 3;
        QTest::newRow("prefix") << "M*" << 1;
        QTest::newRow("apostrophe") << "O'*" << 1;
        QTest::newRow("percent is a character") << "%" << 0;
        QTest::newRow("underscore is a character") << "_*" << 0;
    }

    // likePattern turns * into the SQL wildcard and escapes a literal % or _ with the backslash
    // named in ESCAPE. "M*" therefore matches only one name, while "%" and "_*" match none.
    void likePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(int, matches);
        QCOMPARE(m_db.scalar(QStringLiteral("SELECT count(*) FROM Kunden WHERE Name LIKE :p ESCAPE '\\'"),
                             {{QStringLiteral("p"), Database::likePattern(pattern)}})
                     .toInt(),
                 matches);
    }
};

// No GUI is needed: the test uses only the database layer and QProcess.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
