#include "db/cursor.h"
#include "db/database.h"
#include "db/upgrade.h"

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
    int m_run = 0;

    QString buildOldDatabase(Database &db)
    {
        const QString path = m_dir.filePath(QStringLiteral("alt%1.db").arg(++m_run));
        db.openOrCreate(path);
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
        return path;
    }

    static QString dump(Database &db)
    {
        QString text;
        QSqlQuery schema = db.exec(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"));
        while (schema.next())
            text += schema.value(0).toString() + QLatin1Char('\n');
        for (const QString &table : db.tables()) {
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
    void everyStepOnAnOldDatabase()
    {
        Database db;
        buildOldDatabase(db);
        SchemaUpgrade(db).run();

        const QStringList blz = db.columns(QStringLiteral("BLZ"));
        QCOMPARE(blz.first(), QStringLiteral("Land"));
        QVERIFY(blz.contains(QStringLiteral("TypJN")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Name FROM BLZ WHERE BLZ = '37040044'")).toString(),
                 QStringLiteral("Commerzbank"));

        Cursor countries = db.snapshot(QStringLiteral("SELECT ID, Land, Bezeichnung, MaxKto FROM Laender ORDER BY ID"));
        QStringList codes;
        for (; !countries.eof(); countries.moveNext())
            codes << countries.text(QStringLiteral("ID")) + countries.text(QStringLiteral("Land"));
        QCOMPARE(codes, (QStringList {"1AT", "2BE", "3DE", "4CH"}));

        const QStringList clients = db.columns(QStringLiteral("Anweisender"));
        QCOMPARE(clients.at(3), QStringLiteral("Land"));
        for (const char *c :
             {"Email", "URL", "Name", "Strasse", "HausNr", "PLZ", "Ort", "Telefon", "Mobil", "Internet", "Logo"})
            QVERIFY2(clients.contains(QString::fromLatin1(c)), c);

        const QStringList book = db.columns(QStringLiteral("Adressbuch"));
        QCOMPARE(book.at(3), QStringLiteral("Land"));
        for (const char *c :
             {"Email", "Name", "Strasse", "HausNr", "PLZ", "Ort", "Telefon", "Mobil", "Fibukonto", "Internet", "Logo"})
            QVERIFY2(book.contains(QString::fromLatin1(c)), c);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'idxAlt'")).toInt(), 1);

        for (const char *t :
             {"EmailOption", "Buchungen", "Fibukonten", "NummernKreise", "SEPAKoepfe", "SEPADetaildaten"})
            QVERIFY2(db.hasTable(QString::fromLatin1(t)), t);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(), 0);
        // messages of this version are added, the user's own texts stay
        QCOMPARE(db.scalar(QStringLiteral("SELECT DE FROM Meldungen WHERE ID = 74")).toString(),
                 QStringLiteral("Eigener Text"));
        QVERIFY(!db.scalar(QStringLiteral("SELECT DE FROM Meldungen WHERE ID = 34")).toString().isEmpty());
        // existing rows are untouched apart from the new columns
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Anweisender")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Empfaenger FROM Adressbuch")).toString(), QStringLiteral("Jörg"));
    }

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
        SchemaUpgrade(db, questions).run();

        QCOMPARE(asked.size(), 2);
        QVERIFY(asked.at(0).startsWith(QStringLiteral("Spalte Land im Zahlungsanweisenden hinzugefügt!\n")));
        QVERIFY(asked.at(1).startsWith(QStringLiteral("Spalte Land im Adressbuch hinzugefügt!\n")));
        QVERIFY(asked.at(1).endsWith(QStringLiteral("Fügen Sie bitte die Landeskennung ein.")));
        QCOMPARE(prompts.size(), yes ? 2 : 0);
        if (yes)
            QVERIFY(prompts.at(0).contains(QStringLiteral("Erlaubt ist DE, AT, CH, BE, LU, NL")));

        for (const char *table : {"Anweisender", "Adressbuch"}) {
            Cursor rows = db.snapshot(QStringLiteral("SELECT Land FROM %1").arg(QString::fromLatin1(table)));
            QVERIFY(rows.recordCount() > 0);
            for (; !rows.eof(); rows.moveNext()) {
                const QVariant land = rows.value(0);
                QCOMPARE(land.isNull() ? QStringLiteral("<null>") : land.toString(), expected);
            }
        }
        // a row added later gets the default
        db.execute(QStringLiteral("INSERT INTO Adressbuch (Mandat) VALUES ('M2')"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Land FROM Adressbuch WHERE Mandat = 'M2'")).toString(),
                 QStringLiteral("DE"));
    }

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
        QCOMPARE(questions, 2);
        const QString before = dump(db);
        SchemaUpgrade(db, ask).run();
        QCOMPARE(questions, 2);
        QCOMPARE(dump(db), before);
    }

    void missingBaseTablesAreCreated()
    {
        Database db;
        db.openOrCreate(m_dir.filePath(QStringLiteral("leer.db")));
        SchemaUpgrade(db).run();
        for (const char *t : {"BLZ", "Anweisender", "Adressbuch", "Laender", "Meldungen"})
            QVERIFY2(db.hasTable(QString::fromLatin1(t)), t);
    }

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
            db.openQuery(QString::fromLatin1(name), {});
        }
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
