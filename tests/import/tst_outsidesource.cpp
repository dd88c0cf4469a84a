/*
 * Tests reading payment rows from outside databases: a SQLite file and a PostgreSQL database
 * reached as an ODBC source, both filled alike in initTestCase, plus Access files read in place.
 * sources() opens both engines fresh for each test, so every check runs once per engine and names
 * the engine when it fails. File hashes taken before and after show that reads leave the files
 * unchanged. Damaged Access copies are read under narrowed limits, then a good file is opened to
 * show that reading still works. The transfer file is written and read back through the CSV
 * reader, and connection texts are checked apart from any database.
 */
#include "db/odbcsources.h"
#include "import/accessfile.h"
#include "import/outsidesource.h"
#include "import/textreader.h"
#include "support/pgserver.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <vector>

// Reading payment rows from outside databases: a SQLite file made here and the Access files
// of the shared test data, read in place.
class TestOutsideSource : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the SQLite fixture inside m_dir; it is written once in initTestCase and only hashed
    // and read afterwards.
    QString m_sqlite;
    // Kept for the whole run so the ODBC source "quelle" stays reachable; released in
    // cleanupTestCase.
    std::unique_ptr<PostgresServer> m_server;

    // The same rows in a SQLite file and in a PostgreSQL database reached as an ODBC source.
    static bool fill(QSqlDatabase db)
    {
        QSqlQuery q(db);
        // The three statements are joined by ||, so the first failure stops the rest, and its
        // error text is the one logged.
        if (!q.exec(QStringLiteral("CREATE TABLE \"Mitglieder 2024\" (\"Mandat\" VARCHAR(20), \"Name\" VARCHAR(70), "
                                   "\"Verwendungszweck\" VARCHAR(140), \"Betrag\" NUMERIC(12,2), \"BLZ\" VARCHAR(8), "
                                   "\"Konto\" VARCHAR(10), \"Land\" VARCHAR(2), \"IBAN\" VARCHAR(34))"))
            || !q.exec(
                QStringLiteral("CREATE VIEW \"Offen\" AS SELECT * FROM \"Mitglieder 2024\" WHERE \"Betrag\" > 20"))
            || !q.prepare(QStringLiteral("INSERT INTO \"Mitglieder 2024\" VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))) {
            qWarning() << q.lastError().text();
            return false;
        }
        // Three rows against the view's "Betrag" > 20: M-1 (12.5) falls out, M-2 (120.0) and M-3
        // (1234.56) stay, so "Offen" has 2 rows. M-1 has an empty IBAN and M-3 a bound null one.
        const QList<QVariantList> rows {
            {"M-1", "Erika Muster", "Beitrag", 12.5, "37040044", "532013000", "DE", ""},
            {"M-2", "Sean O'Brien", "Beitrag; Jahr", 120.0, "", "", "DE", "DE89370400440532013000"},
            {"M-3", "Max Beispiel", "Spende", 1234.56, "10070000", "1234567", "DE",
             QVariant(QMetaType::fromType<QString>())},
        };
        // Each row binds its eight values in column order to the one prepared INSERT.
        for (const QVariantList &row : rows) {
            for (const QVariant &v : row)
                q.addBindValue(v);
            if (!q.exec()) {
                qWarning() << q.lastError().text();
                return false;
            }
        }
        return true;
    }

    // Both engines, each opened as the window opens it.
    std::vector<std::pair<QString, std::unique_ptr<OutsideDatabase>>> sources()
    {
        // SQLite is always pushed first and PostgreSQL second; odbcNeverCommits relies on index 1
        // being the ODBC source.
        std::vector<std::pair<QString, std::unique_ptr<OutsideDatabase>>> list;
        list.emplace_back(QStringLiteral("SQLite"), open(m_sqlite));
        try {
            list.emplace_back(QStringLiteral("PostgreSQL"),
                              OutsideDatabase::open(OutsideKind::Odbc, QStringLiteral("quelle")));
        } catch (const OutsideError &error) {
            qWarning() << error.message << error.detail;
            // A null source still takes its place, so the QVERIFY2 in each test fails naming the
            // engine instead of skipping it.
            list.emplace_back(QStringLiteral("PostgreSQL"), nullptr);
        }
        return list;
    }

    static QByteArray fileHash(const QString &path)
    {
        QFile file(path);
        // An unreadable file hashes to an empty array; accessFile checks for that, because two
        // empty hashes would compare equal.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    static std::unique_ptr<OutsideDatabase> open(const QString &path)
    {
        try {
            return OutsideDatabase::open(OutsideKind::File, path);
        } catch (const OutsideError &error) {
            qWarning() << error.message << error.detail;
            return {};
        }
    }

    // Returns the OutsideError's message code, or -1 when select went through; callers here
    // compare -1 with "allowed".
    static int errorOf(OutsideDatabase &source, const QString &statement, const OutsideFilter &filter = {})
    {
        try {
            source.select(statement, filter);
        } catch (const OutsideError &error) {
            return error.message;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        // With the German default locale, the "12,5" filter and the "12,50" amounts in
        // transferFile read and write a comma as the decimal mark.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_sqlite = m_dir.filePath(QStringLiteral("mitglieder.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(m_sqlite);
            QVERIFY(db.open());
            QVERIFY(fill(db));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));

        m_server = std::make_unique<PostgresServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        m_server->applyEnvironment();
        // The database gets the same name as the ODBC source that the QODBC connection and
        // sources() open below.
        QVERIFY2(m_server->createDatabase(QStringLiteral("quelle")), qPrintable(m_server->error()));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("fixture"));
            db.setDatabaseName(QStringLiteral("quelle"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QVERIFY(fill(db));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        // Checks that the source used by sources() is listed among the ODBC data sources.
        QVERIFY(odbcDataSources().contains(QStringLiteral("quelle")));
    }
    void cleanupTestCase() { m_server.reset(); }

    // Objects, columns and the statement built from them; names are quoted as names.
    void objects()
    {
        for (auto &[engine, source] : sources()) {
            QVERIFY2(source, qPrintable(engine));
            // Only the table counts as a table and only the view as a query, on both engines.
            QCOMPARE(source->tables(), QStringList {QStringLiteral("Mitglieder 2024")});
            QCOMPARE(source->queries(), QStringList {QStringLiteral("Offen")});
            const QStringList columns = source->columns(QStringLiteral("Mitglieder 2024"));
            // The fixture's columns match transferColumns(), which transferFile relies on when it
            // writes every column.
            QCOMPARE(columns, transferColumns());
            // mid(0, 2) keeps "Mandat" and "Name"; both names and the table name come back
            // double-quoted, keeping the blank in "Mitglieder 2024".
            const QString statement = outsideSelectStatement(QStringLiteral("Mitglieder 2024"), columns.mid(0, 2));
            QCOMPARE(statement, QStringLiteral("SELECT \"Mandat\", \"Name\" FROM \"Mitglieder 2024\""));
            const OutsideRows rows = source->select(statement, {});
            QCOMPARE(rows.columns, (QStringList {"Mandat", "Name"}));
            QCOMPARE(rows.rows.size(), 3);
            QCOMPARE(rows.rows.at(1).at(1), QStringLiteral("Sean O'Brien"));
            // Without a column list the statement reads all columns, so index 7 (IBAN) exists; row
            // 1 of "Offen" is M-3, whose null IBAN arrives as an empty QString.
            const OutsideRows open = source->select(outsideSelectStatement(QStringLiteral("Offen")), {});
            QCOMPARE(open.rows.size(), 2);
            QCOMPARE(open.numeric.value(3), true);
            QCOMPARE(open.rows.at(1).at(7), QString()); // null
        }
        // An embedded quote is doubled: a"b becomes "a""b".
        QCOMPARE(outsideQuoteName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    }

    // The condition's value is bound, never pasted in; text compares without regard to case
    // and numbers as numbers, on both engines.
    void filters_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("mandates");
        QTest::newRow("quote in the value") << "Name"
                                            << "="
                                            << "Sean O'Brien" << QStringList {"M-2"};
        QTest::newRow("case ignored") << "Name"
                                      << "="
                                      << "erika muster" << QStringList {"M-1"};
        // Compared as text, "12.5" would sort after "100" and M-1 would show up; only a numeric
        // comparison leaves M-2 and M-3.
        QTest::newRow("number") << "Betrag"
                                << ">"
                                << "100" << QStringList {"M-2", "M-3"};
        // Read as 12.5 under the German locale, so only M-1 (12.5) is <= it; M-2 and M-3 are
        // larger.
        QTest::newRow("German decimal") << "Betrag"
                                        << "<="
                                        << "12,5" << QStringList {"M-1"};
        // * is the wildcard and case is ignored, so "*O'b*" matches "Sean O'Brien".
        QTest::newRow("like") << "Name"
                              << "like"
                              << "*O'b*" << QStringList {"M-2"};
        // % is taken literally; no name contains it, so nothing matches.
        QTest::newRow("like, % is a letter") << "Name"
                                             << "like"
                                             << "%" << QStringList {};
        // Bound as one value, the text equals no name, so no rows come back.
        QTest::newRow("injection is a value") << "Name"
                                              << "="
                                              << "x' OR '1'='1" << QStringList {};
        QTest::newRow("not equal") << "Mandat"
                                   << "<>"
                                   << "M-2" << QStringList {"M-1", "M-3"};
    }
    void filters()
    {
        QFETCH(QString, column);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, mandates);
        for (auto &[engine, source] : sources()) {
            QVERIFY2(source, qPrintable(engine));
            OutsideRows rows;
            try {
                // An OutsideError becomes QFAIL with the engine and detail, so a failing engine is
                // named instead of the error leaving the test uncaught.
                rows = source->select(outsideSelectStatement(QStringLiteral("Mitglieder 2024")), {column, op, value});
            } catch (const OutsideError &error) {
                QFAIL(qPrintable(engine + QLatin1Char(' ') + error.detail));
            }
            QStringList got;
            // Column 0 is "Mandat"; sorting makes the result independent of the engine's row
            // order.
            for (const QStringList &row : rows.rows)
                got << row.first();
            got.sort();
            QVERIFY2(got == mandates, qPrintable(engine + QLatin1Char(' ') + got.join(QLatin1Char(','))));
        }
    }

    // Anything but one reading SELECT is refused before it runs; the data stay as they were.
    void onlyOneSelect_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("select") << "select * from \"Mitglieder 2024\";" << true;
        QTest::newRow("semicolon in a text") << "SELECT ';DROP' AS x FROM \"Mitglieder 2024\"" << true;
        QTest::newRow("into inside a name") << "SELECT \"Name\" AS \"into\" FROM \"Mitglieder 2024\"" << true;
        QTest::newRow("delete") << "DELETE FROM \"Mitglieder 2024\"" << false;
        // A semicolon ends a second statement here, unlike the one inside the quoted text above.
        QTest::newRow("second statement") << "SELECT 1; DROP TABLE \"Mitglieder 2024\"" << false;
        // The line comment ends at the newline, so the semicolon after it still starts a second
        // statement.
        QTest::newRow("second after comment") << "SELECT 1 -- x\n; DELETE FROM \"Mitglieder 2024\"" << false;
        QTest::newRow("select into") << "SELECT * INTO Kopie FROM \"Mitglieder 2024\"" << false;
        // A data-changing WITH still ends in SELECT, yet it is refused.
        QTest::newRow("with") << "WITH d AS (DELETE FROM \"Mitglieder 2024\" RETURNING *) SELECT * FROM d" << false;
        QTest::newRow("open quote") << "SELECT 'x FROM t" << false;
        QTest::newRow("empty") << "  " << false;
    }
    void onlyOneSelect()
    {
        QFETCH(QString, statement);
        QFETCH(bool, allowed);
        // The static check must agree with what each engine refuses below.
        QCOMPARE(isSingleSelect(statement), allowed);
        const QByteArray before = fileHash(m_sqlite);
        for (auto &[engine, source] : sources()) {
            QVERIFY2(source, qPrintable(engine));
            const int error = errorOf(*source, statement);
            // Allowed statements run without error; refused ones report NurEinSelect on both
            // engines.
            QVERIFY2(error == (allowed ? -1 : OutsideMeldung::NurEinSelect), qPrintable(engine));
            // After each statement, allowed or not, all three rows are still there on both
            // engines.
            QCOMPARE(source->select(outsideSelectStatement(QStringLiteral("Mitglieder 2024")), {}).rows.size(), 3);
        }
        // The SQLite file is byte-for-byte unchanged after every case.
        QCOMPARE(fileHash(m_sqlite), before);
    }

    // What runs on an ODBC source runs in a transaction that is rolled back.
    void odbcNeverCommits()
    {
        auto list = sources();
        QVERIFY(list.at(1).second);
        OutsideDatabase &pg = *list.at(1).second;
        // A function with a side effect inside a SELECT: its change does not stay.
        pg.select(QStringLiteral("SELECT set_config('zx.probe', 'x', false) AS v"), {});
        QCOMPARE(pg.select(outsideSelectStatement(QStringLiteral("Mitglieder 2024")), {}).rows.size(), 3);
        // current_setting with true returns null for an unset name, which arrives as an empty
        // QString; an empty result shows the change was rolled back.
        QCOMPARE(pg.select(QStringLiteral("SELECT current_setting('zx.probe', true) AS v"), {}).rows.value(0).value(0),
                 QString());
    }

    // The Access files are read through MDB Tools in place: tables (an umlaut and a blank in
    // the name), columns, a quoted statement and the condition on the rows read.
    void accessFile()
    {
        const QString path = sharedPath(QStringLiteral("data/mdb/nwind.mdb"));
        const QByteArray before = fileHash(path);
        QVERIFY(!before.isEmpty());
        const auto source = open(path);
        QVERIFY(source);
        const QStringList tables = source->tables();
        for (const char *name : {"Customers", "Order Details", "Umsätze"})
            QVERIFY2(tables.contains(QString::fromUtf8(name)), name);
        // The library's system table is not offered as a table.
        QVERIFY(!tables.contains(QStringLiteral("MSysObjects")));
        QCOMPARE(source->columns(QStringLiteral("Order Details")),
                 (QStringList {"OrderID", "ProductID", "UnitPrice", "Quantity", "Discount"}));

        const QString details
            = outsideSelectStatement(QStringLiteral("Order Details"), source->columns(QStringLiteral("Order Details")));
        const OutsideRows all = source->select(details, {});
        QVERIFY(all.rows.size() > 100);
        QCOMPARE(all.numeric.value(2), true);
        int expensive = 0;
        // Counts prices over 100 by hand, so the numeric filter below can be checked against the
        // same rows.
        for (const QStringList &row : all.rows)
            expensive += row.at(2).toDouble() > 100 ? 1 : 0;
        QVERIFY2(expensive > 0, qPrintable(all.rows.first().join(QLatin1Char('|'))));
        QCOMPARE(source->select(details, {"UnitPrice", ">", "100"}).rows.size(), expensive);

        const QString customers = outsideSelectStatement(QStringLiteral("Customers"));
        // Column and value are given in lower case, and exactly one customer, ALFKI, matches.
        const OutsideRows berlin = source->select(customers, {"city", "=", "berlin"});
        QCOMPARE(berlin.rows.size(), 1);
        QCOMPARE(berlin.rows.first().first(), QStringLiteral("ALFKI"));
        QCOMPARE(source->select(customers, {"CompanyName", "like", "alfred*"}).rows.size(), 1);
        // As with the SQL engines, the quoted text is a value and matches no company.
        QCOMPARE(source->select(customers, {"CompanyName", "=", "x' OR '1'='1"}).rows.size(), 0);
        QVERIFY(!source->select(outsideSelectStatement(QString::fromUtf8("Umsätze")), {}).rows.isEmpty());

        QCOMPARE(errorOf(*source, QStringLiteral("SELECT * FROM Customers; CONNECT TO 'x'")),
                 OutsideMeldung::NurEinSelect);
        // An unknown filter column is refused with FilterUngueltig.
        QCOMPARE(errorOf(*source, customers, {"Nope", "=", "1"}), OutsideMeldung::FilterUngueltig);
        // None of these reads changed the Access file.
        QCOMPARE(fileHash(path), before);
    }

    // Each case must throw on open; message starts at -1, so an open that succeeds fails the
    // comparison.
    void badFiles()
    {
        const QString text = m_dir.filePath(QStringLiteral("kein.mdb"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Dies ist keine Datenbank");
        file.close();
        // Not a database is named so; a missing file is named as missing.
        const QList<std::pair<QString, int>> cases {
            {text, OutsideMeldung::FormatUnbekannt},
            {m_dir.filePath(QStringLiteral("fehlt.mdb")), OutsideMeldung::DateiFehlt}};
        for (const auto &[path, expected] : cases) {
            int message = -1;
            try {
                OutsideDatabase::open(OutsideKind::File, path);
            } catch (const OutsideError &error) {
                message = error.message;
            }
            QCOMPARE(message, expected);
        }
    }

    // Damaged Access files, made here from the shared ones. MDB Tools follows a broken page
    // chain for ever, or runs out of memory; the reading process takes that, and the caller
    // gets the file named as unreadable and reads the next file as before.
    void damagedAccessFiles_data()
    {
        QTest::addColumn<QString>("original");
        // The -1 defaults in keep, patchAt and memory leave that setting unchanged.
        QTest::addColumn<qint64>("keep"); // bytes kept from the start, -1 for all
        QTest::addColumn<qint64>("patchAt"); // where `patch` is written over the copy, -1 for nowhere
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<qint64>("memory"); // the reading process's budget, -1 for the default
        QTest::addColumn<int>("expected");
        // A page of the catalog ends inside the file: the library reads the catalog's rows
        // without end and grows until the memory limit (narrowed here) stops it, or, where it
        // reads other garbage from memory it never set (under the address sanitizer), until
        // the time limit does.
        QTest::newRow("cut inside a page") << "datetest.mdb" << qint64(150016) << qint64(-1) << QByteArray()
                                           << qint64(64 << 20) << OutsideMeldung::AccessUnlesbar;
        // A word of a data page zeroed: the same endless reading.
        QTest::newRow("zeroed page word") << "datetest.mdb" << qint64(-1) << qint64(36 * 4096 + 3392)
                                          << QByteArray(4, '\0') << qint64(64 << 20) << OutsideMeldung::AccessUnlesbar;
        // Only the header pages: the library itself says no.
        QTest::newRow("header only") << "nwind.mdb" << qint64(8192) << qint64(-1) << QByteArray() << qint64(-1)
                                     << OutsideMeldung::FormatUnbekannt;
    }

    void damagedAccessFiles()
    {
        QFETCH(QString, original);
        QFETCH(qint64, keep);
        QFETCH(qint64, patchAt);
        QFETCH(QByteArray, patch);
        QFETCH(qint64, memory);
        QFETCH(int, expected);
        QFile source(sharedPath(QStringLiteral("data/mdb/") + original));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        if (keep >= 0)
            bytes.truncate(keep);
        if (patchAt >= 0)
            bytes.replace(patchAt, patch.size(), patch);
        const QString path = m_dir.filePath(QStringLiteral("beschaedigt.mdb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        // The limits are global, so they are saved here and restored below.
        const AccessFile::Limits before = AccessFile::limits();
        AccessFile::Limits limits = before;
        if (memory >= 0)
            limits.memoryBytes = memory;
        // The time limit is set in every case, so a reading that never ends stops within 10
        // seconds.
        limits.seconds = 10;
        AccessFile::setLimits(limits);
        // Opened as the window opens it, then every table read whole.
        OutsideError error;
        try {
            const std::unique_ptr<OutsideDatabase> damaged = OutsideDatabase::open(OutsideKind::File, path);
            for (const QString &table : damaged->tables())
                damaged->select(outsideSelectStatement(table), {});
        } catch (const OutsideError &thrown) {
            error = thrown;
        }
        // Restored before any check, because a failing QVERIFY returns at once and would leave the
        // narrowed limits for later tests.
        AccessFile::setLimits(before);
        if (expected == OutsideMeldung::AccessUnlesbar) {
            // Whichever limit stops the reading process, the file is named as refused.
            QVERIFY2(error.message == OutsideMeldung::AccessUnlesbar
                         || error.message == OutsideMeldung::AccessZuLangsam,
                     qPrintable(QString::number(error.message)));
            // The error's detail names the damaged file by its path.
            QCOMPARE(error.detail, path);
        } else {
            QCOMPARE(error.message, expected);
        }

        // A fresh open of a good file still lists its table and reads its rows.
        const auto good = open(sharedPath(QStringLiteral("data/mdb/datetest.mdb")));
        QVERIFY(good);
        QCOMPARE(good->tables(), QStringList {QStringLiteral("DateTest")});
        QVERIFY(!good->select(outsideSelectStatement(QStringLiteral("DateTest")), {}).rows.isEmpty());
    }

    // The transfer file: readable by the user only, the checked rows, amounts as the CSV
    // reader reads them back; a short result names what is missing.
    void transferFile()
    {
        TestHome home;
        QVERIFY(home.open());
        const auto source = open(m_sqlite);
        QVERIFY(source);
        const OutsideRows rows = source->select(outsideSelectStatement(QStringLiteral("Mitglieder 2024")), {});
        const QString path = home.path(QStringLiteral("DB_Export.csv"));
        // The three flags check all three rows.
        QVERIFY(writeTransferFile(rows, {true, true, true}, path));
        const QFileDevice::Permissions permissions = QFile::permissions(path);
        QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // 0x00ff covers the group and other permission bits of QFileDevice::Permissions, which
        // must all be clear.
        QCOMPARE(int(permissions & 0x00ff), 0); // nothing for group and others

        ImportSettings settings;
        settings.FirstRowHeaders = true;
        const SourceReadResult read = CSVAnzeigen(path, settings, &home.db());
        QCOMPARE(read.rows.size(), 3);
        // 12.5 is written as "12,50" and 1234.56 as "1234,56", two decimals with the locale's
        // comma.
        QCOMPARE(read.rows.at(0).Betrag, QStringLiteral("12,50"));
        QCOMPARE(read.rows.at(2).Betrag, QStringLiteral("1234,56"));
        QCOMPARE(read.rows.at(1).Name, QStringLiteral("Sean O'Brien"));
        // The semicolon inside the text survives the round trip, so the field is not split.
        QCOMPARE(read.rows.at(1).Verwendungszweck, QStringLiteral("Beitrag; Jahr"));

        // Only the middle row is checked, so one row is read back.
        QVERIFY(writeTransferFile(rows, {false, true, false}, path));
        QCOMPARE(CSVAnzeigen(path, settings, &home.db()).rows.size(), 1);
        QVERIFY(writeTransferFile(rows, {}, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // With no row checked, only the header line is written: one newline.
        QCOMPARE(file.readAll().count('\n'), 1);

        // With 6 columns, the last two of the eight transfer columns are missing: "Land" and
        // "IBAN".
        QCOMPARE(missingTransferColumns(6), (QStringList {"Land", "IBAN"}));
        QCOMPARE(missingTransferColumns(8), QStringList());
    }

    void connectionTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("stored");
        QTest::newRow("data source") << int(OutsideKind::Odbc) << "Buchhaltung"
                                     << "Buchhaltung"
                                     << "Buchhaltung";
        // Here the "ODBC;" prefix and the "DSN=" key are dropped and the trailing semicolon is
        // removed for the connection text. The stored text loses only the password entry.
        QTest::newRow("connect string") << int(OutsideKind::ConnectString) << "ODBC;DSN=Kasse;UID=max;PWD=geheim;"
                                        << "Kasse;UID=max;PWD=geheim"
                                        << "ODBC;DSN=Kasse;UID=max;";
        // The data source's value is moved to the front; the other keys follow in their order.
        QTest::newRow("data source not first") << int(OutsideKind::ConnectString) << "UID=max;DSN=Kasse"
                                               << "Kasse;UID=max"
                                               << "UID=max;DSN=Kasse";
        // A braced value may contain ';'; the whole Password entry is still dropped from the
        // stored text.
        QTest::newRow("password braced, last")
            << int(OutsideKind::ConnectString) << "Driver={PostgreSQL Unicode};Password={a;b}"
            << "Driver={PostgreSQL Unicode};Password={a;b}"
            << "Driver={PostgreSQL Unicode};";
    }
    void connectionTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, source);
        QFETCH(QString, connection);
        QFETCH(QString, stored);
        QCOMPARE(odbcConnectionText(OutsideKind(kind), source), connection);
        QCOMPARE(withoutCredentials(source), stored);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestOutsideSource)
#include "tst_outsidesource.moc"
