/*
 * Tests the shared record operations: the SEPA number counter, lookups by postcode, mandate and
 * creditor, adding and saving payees, storing a mandate date, and the drop-down lists the windows
 * fill. Each test function runs once per engine row that TestEngines adds, against a freshly
 * opened TestHome whose clock is fixed. Rows are seeded with plain SQL through the helpers below,
 * the operation under test is called, and its result and the stored rows are checked. Names and
 * mandates with apostrophes check that values are passed as values and not pasted into SQL text.
 */
#include "base/clock.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/records.h"
#include "support/pgserver.h"
#include "support/testsupport.h"

#include <QTest>

#include <memory>

// The record operations several windows share, on a fresh Daten.db with delivered data and on
// a fresh server database (PostgreSQL through ODBC) set up with the same data.
class TestRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Supplies one data source per engine row; newSource gives each test function its own freshly
    // set-up database.
    TestEngines m_engines;

    bool onServer() const { return m_home->db().isServer(); }

    Database &db() { return m_home->db(); }

    // Seeds one Adressbuch row directly, bypassing the operations under test. The name fills both
    // Empfaenger and Name, and Fibukonto '4711', Bemerkungen 'alt' and Land 'DE' are fixed so
    // later checks can tell kept values from overwritten ones. An empty email is bound as a typed
    // null QString, so the column holds NULL rather than empty text; a default datum is a null
    // QVariant and stores NULL too.
    void addAddress(const QString &mandat, const QString &name, const QString &iban, const QVariant &datum = {},
                    const QString &email = {})
    {
        db().execute(
            QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, Name, IBAN, AusstellungsDatum, Email, "
                           "Fibukonto, Bemerkungen, Land) VALUES (:m, :n, :n, :i, :d, :e, '4711', 'alt', 'DE')"),
            {{QStringLiteral("m"), mandat},
             {QStringLiteral("n"), name},
             {QStringLiteral("i"), iban},
             {QStringLiteral("d"), datum},
             {QStringLiteral("e"), email.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : email}});
    }

    // Counts every Adressbuch row; the tests use it to show whether an operation inserted nothing,
    // one row or a duplicate.
    int addressCount() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Adressbuch")).toInt(); }

    // Builds the input for EmpfaengerAnlegen with mandate "M-1" and fixed Munich address and bank
    // data. Only the name and the date text vary; the date is in dd.MM.yyyy form or empty.
    EmpfaengerAnlage anlage(const QString &name, const QString &datum = {})
    {
        return EmpfaengerAnlage {QStringLiteral("M-1"),
                                 datum,
                                 name,
                                 QStringLiteral("DE"),
                                 QStringLiteral("80331"),
                                 QStringLiteral("München"),
                                 QStringLiteral("Marienplatz"),
                                 QStringLiteral("8"),
                                 QStringLiteral("70150000"),
                                 QStringLiteral("1234567"),
                                 QStringLiteral("DE02701500000001234567"),
                                 QStringLiteral("SSKMDEMMXXX"),
                                 QString()};
    }

    // Builds the input for EmpfaengerSpeichern with mandate "NEU-1", Cologne address and "neu" as
    // remark. An empty fibukonto is stored as "*" on insert, as empfaengerSpeichernAddsANewPayee
    // shows.
    EmpfaengerDaten daten(const QString &name, const QString &iban, const QString &fibukonto = {})
    {
        return EmpfaengerDaten {QStringLiteral("NEU-1"),       name,
                                QStringLiteral("DE"),          QStringLiteral("37040044"),
                                QStringLiteral("532013000"),   iban,
                                QStringLiteral("COBADEFFXXX"), QString(),
                                QStringLiteral("neu"),         fibukonto,
                                QStringLiteral("Neue Straße"), QStringLiteral("12a"),
                                QStringLiteral("50667"),       QStringLiteral("Köln")};
    }

private slots:
    // Registers the global data rows, so Qt runs every test function below once per engine.
    void initTestCase_data() { TestEngines::addRows(); }

    // A new TestHome per test function means each run starts from the delivered data with no rows
    // left by an earlier test.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open(m_engines.newSource()));
        // Fixing the clock makes DatumAnlage and the default signature date comparable: 2026-12-13
        // 10:15 is stored as "2026-12-13 10:15:00" and "2026-12-13".
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 15)));
    }

    // Dropping the home before the next init keeps two databases from being open at once.
    void cleanup() { m_home.reset(); }

    void naechsteSepaNummer_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("next");
        // Null and empty text both count as no number yet, so the first call returns 1; a stored
        // 41 yields 42, then 43 on the second call.
        QTest::newRow("null") << QVariant(QMetaType::fromType<int>()) << 1;
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << 1;
        QTest::newRow("41") << QVariant(41) << 42;
    }

    void naechsteSepaNummer()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, next);
        // Only the file engine can hold text in Wert, so the empty-text row has nothing to test on
        // the server.
        if (onServer() && stored.typeId() == QMetaType::QString)
            QSKIP("a number column of the server holds no text");
        db().execute(QStringLiteral("UPDATE NummernKreise SET Wert = :w WHERE Schluessel = 'SEPAIndex'"),
                     {{QStringLiteral("w"), stored}});
        // The call returns the incremented value and writes it back, which the following query and
        // the second call (next + 1) both confirm.
        QCOMPARE(NaechsteSepaNummer(db()), next);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(),
                 next);
        QCOMPARE(NaechsteSepaNummer(db()), next + 1);
    }

    void naechsteSepaNummerFollowsTheCallersTransaction()
    {
        // The counter joins a transaction the caller already opened instead of committing on its
        // own.
        db().begin();
        QCOMPARE(NaechsteSepaNummer(db()), 1);
        QVERIFY(db().inTransaction());
        // Rolling back undoes the increment, so the next call outside any transaction returns 1
        // again rather than 2.
        db().rollback();
        QCOMPARE(NaechsteSepaNummer(db()), 1);

        db().begin();
        // The value 1 from the line above was kept, so this call returns 2, and the commit makes 2
        // the stored value.
        QCOMPARE(NaechsteSepaNummer(db()), 2);
        db().commit();
        QCOMPARE(db().scalar(QStringLiteral("SELECT Wert FROM NummernKreise")).toInt(), 2);
    }

    void naechsteSepaNummerWithoutRangeFails()
    {
        // With the counter row gone there is nothing to increment.
        db().execute(QStringLiteral("DELETE FROM NummernKreise"));
        try {
            NaechsteSepaNummer(db());
            QFAIL("no error");
        } catch (const DbError &e) {
            // The failure surfaces as a DbError carrying code 3021.
            QCOMPARE(e.code(), 3021);
        }
        // Even after failing, the call leaves no transaction open.
        QVERIFY(!db().inTransaction());
    }

    void ortSuchen()
    {
        // Two places share the postcode 12345; the lookup returns Neustadt, the one inserted
        // first.
        for (const char *ort : {"Neustadt", "Altstadt"})
            db().execute(QStringLiteral("INSERT INTO PLZ (Land, PLZ, Ort) VALUES ('DE', '12345', :o)"),
                         {{QStringLiteral("o"), QString::fromLatin1(ort)}});
        db().execute(QStringLiteral("INSERT INTO PLZ (Land, PLZ, Ort) VALUES ('AT', '1010', 'Wien')"));
        QCOMPARE(OrtSuchen(db(), QStringLiteral("DE"), QStringLiteral("12345")), QStringLiteral("Neustadt"));
        QCOMPARE(OrtSuchen(db(), QStringLiteral("AT"), QStringLiteral("1010")), QStringLiteral("Wien"));
        // The lookup needs both country and postcode to match; a code that exists only under AT
        // gives the fixed text "Nicht ermittelbar".
        QCOMPARE(OrtSuchen(db(), QStringLiteral("DE"), QStringLiteral("1010")), QStringLiteral("Nicht ermittelbar"));
        // Quote-laden input is compared as a plain value, so it matches no row instead of widening
        // the query.
        QCOMPARE(OrtSuchen(db(), QStringLiteral("DE"), QStringLiteral("1' OR '1'='1")),
                 QStringLiteral("Nicht ermittelbar"));
    }

    void mandatSuchen()
    {
        addAddress(QStringLiteral("ABC-1"), QStringLiteral("Anna"), QStringLiteral("DE02701500000001234567"),
                   QStringLiteral("2024-03-01"), QStringLiteral("anna@example.org"));
        addAddress(QStringLiteral("O'NEIL-7"), QStringLiteral("Ohne Datum"), QStringLiteral("DE02701500000001234567"));

        // The IBAN must match exactly, but the mandate matches regardless of case: "abc-1" finds
        // "ABC-1", which is returned in its stored spelling.
        const auto found = MandatSuchen(db(), QStringLiteral("DE02701500000001234567"), QStringLiteral("abc-1"));
        QVERIFY(found.has_value());
        QCOMPARE(found->mandat, QStringLiteral("ABC-1"));
        // A stored date of 2024-03-01 comes back as display text in dd.MM.yyyy form.
        QCOMPARE(found->ausstellungsdatum, QStringLiteral("01.03.2024"));
        QCOMPARE(found->email, QStringLiteral("anna@example.org"));

        const auto apostrophe
            = MandatSuchen(db(), QStringLiteral("DE02701500000001234567"), QStringLiteral("O'NEIL-7"));
        QVERIFY(apostrophe.has_value());
        QCOMPARE(apostrophe->mandat, QStringLiteral("O'NEIL-7"));
        // A NULL date and a NULL email come back as empty strings, not as an error or a missing
        // result.
        QVERIFY(apostrophe->ausstellungsdatum.isEmpty());
        QVERIFY(apostrophe->email.isEmpty());

        // A known mandate under another IBAN finds nothing, so the result is empty.
        QVERIFY(!MandatSuchen(db(), QStringLiteral("DE89370400440532013000"), QStringLiteral("ABC-1")).has_value());

        // Earlier versions stored some signature dates as display text; both forms are read.
        addAddress(QStringLiteral("FRUEH-1"), QStringLiteral("Früher"), QStringLiteral("DE89370400440532013000"),
                   QStringLiteral("5.1.2020"));
        // The stored text "5.1.2020" is read as 5 January 2020 and returned with zero padding as
        // "05.01.2020".
        QCOMPARE(
            MandatSuchen(db(), QStringLiteral("DE89370400440532013000"), QStringLiteral("FRUEH-1"))->ausstellungsdatum,
            QStringLiteral("05.01.2020"));
    }

    void glaeubigerIdSuchen()
    {
        db().execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, IBAN, SEPAID) VALUES "
                                    "('Verein', 'DE89370400440532013000', 'DE98ZZZ09999999999')"));
        // The creditor ID is looked up in Anweisender by IBAN.
        QCOMPARE(GlaeubigerIdSuchen(db(), QStringLiteral("DE89370400440532013000"), QStringLiteral("alt")),
                 QStringLiteral("DE98ZZZ09999999999"));
        // When no client has that IBAN, the text passed as the last argument is returned
        // unchanged.
        QCOMPARE(GlaeubigerIdSuchen(db(), QStringLiteral("DE02701500000001234567"), QStringLiteral("alt")),
                 QStringLiteral("alt"));
    }

    void empfaengerAnlegenAddsOnce()
    {
        // The signature date is given as "15.02.2025" and is stored in ISO form, as the check on
        // AusstellungsDatum shows.
        const RecordResult first = EmpfaengerAnlegen(db(), anlage(QStringLiteral("Bäckerei O'Brien"), "15.02.2025"));
        QCOMPARE(first.status, RecordResult::Status::Written);
        QCOMPARE(first.message, QStringLiteral("Stammdatensatz hinzugefügt/geändert!"));

        Cursor row = db().snapshot(QStringLiteral("SELECT * FROM Adressbuch"));
        QCOMPARE(row.recordCount(), 1);
        QCOMPARE(row.text(QStringLiteral("Empfaenger")), QStringLiteral("Bäckerei O'Brien"));
        QCOMPARE(row.text(QStringLiteral("AusstellungsDatum")), QStringLiteral("2025-02-15"));
        QCOMPARE(row.text(QStringLiteral("Ort")), QStringLiteral("München"));
        QCOMPARE(row.text(QStringLiteral("BICFI")), QStringLiteral("SSKMDEMMXXX"));
        // The omitted bank name is stored as empty text, not NULL, so readers need not handle both
        // cases.
        QVERIFY(!row.value(QStringLiteral("Bankname")).isNull());
        QCOMPARE(row.text(QStringLiteral("Bankname")), QString());
        // Anwender and DatumAnlage are stamped from the database user and the fixed clock, not
        // from the input.
        QCOMPARE(row.text(QStringLiteral("Anwender")), db().stampUser());
        QCOMPARE(row.text(QStringLiteral("DatumAnlage")), QStringLiteral("2026-12-13 10:15:00"));

        // The same mandate, IBAN and name (apostrophe included) is found and nothing is written.
        const RecordResult second = EmpfaengerAnlegen(db(), anlage(QStringLiteral("Bäckerei O'Brien")));
        // The second call has no date, so the match does not rely on the date; Unchanged comes
        // with an empty message.
        QCOMPARE(second.status, RecordResult::Status::Unchanged);
        QVERIFY(second.message.isEmpty());
        QCOMPARE(addressCount(), 1);

        // A different name under the same mandate and IBAN is not a match, so a second row is
        // written.
        QCOMPARE(EmpfaengerAnlegen(db(), anlage(QStringLiteral("Anderer Name"))).status, RecordResult::Status::Written);
        QCOMPARE(addressCount(), 2);
    }

    void empfaengerAnlegenWithoutDateStoresToday()
    {
        QCOMPARE(EmpfaengerAnlegen(db(), anlage(QStringLiteral("Ohne Datum"))).status, RecordResult::Status::Written);
        // An empty date text falls back to today's date from the fixed clock.
        QCOMPARE(db().scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch")).toString(),
                 QStringLiteral("2026-12-13"));
    }

    void empfaengerAnlegenRefusesAWrongDate()
    {
        // 31 February does not exist, so the date is rejected before anything is written.
        const RecordResult result = EmpfaengerAnlegen(db(), anlage(QStringLiteral("Falsch"), "31.02.2025"));
        QCOMPARE(result.status, RecordResult::Status::Failed);
        QVERIFY(result.message.startsWith(
            QStringLiteral("Das Programm konnte den Datensatz in Tabelle Adressbuch nicht speichern!\n")));
        // The message quotes the rejected date text so the user can see which value failed.
        QVERIFY(result.message.contains(QStringLiteral("31.02.2025")));
        QCOMPARE(addressCount(), 0);
    }

    void empfaengerSpeichernAddsANewPayee()
    {
        // No row has this mandate and IBAN, so the save inserts a new one.
        const RecordResult result = EmpfaengerSpeichern(db(), daten(QStringLiteral("Neu"), "DE89370400440532013000"));
        QCOMPARE(result.status, RecordResult::Status::Written);
        Cursor row = db().snapshot(QStringLiteral("SELECT * FROM Adressbuch"));
        QCOMPARE(row.recordCount(), 1);
        QCOMPARE(row.text(QStringLiteral("Mandat")), QStringLiteral("NEU-1"));
        QCOMPARE(row.text(QStringLiteral("Empfaenger")), QStringLiteral("Neu"));
        QCOMPARE(row.text(QStringLiteral("Name")), QStringLiteral("Neu"));
        // An empty Fibukonto is stored as "*".
        QCOMPARE(row.text(QStringLiteral("Fibukonto")), QStringLiteral("*"));
        QCOMPARE(row.text(QStringLiteral("Bemerkungen")), QStringLiteral("neu"));
        QCOMPARE(row.text(QStringLiteral("HausNr")), QStringLiteral("12a"));
        QCOMPARE(row.text(QStringLiteral("Computer")), db().stampComputer());

        // A given Fibukonto is stored as passed.
        EmpfaengerSpeichern(db(), daten(QStringLiteral("Zweiter"), "DE02701500000001234567", QStringLiteral("8400")));
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT Fibukonto FROM Adressbuch WHERE Empfaenger = 'Zweiter'")).toString(),
            QStringLiteral("8400"));
    }

    void empfaengerSpeichernFindsThePayeeByMandateAndIban()
    {
        // Two mandates on one account are two payees: saving one leaves the other alone.
        addAddress(QStringLiteral("ALT-1"), QStringLiteral("Erster"), QStringLiteral("DE89370400440532013000"));
        addAddress(QStringLiteral("ALT-2"), QStringLiteral("Zweiter"), QStringLiteral("DE89370400440532013000"));
        EmpfaengerDaten d = daten(QStringLiteral("D'Angelo"), "DE89370400440532013000", QStringLiteral("9999"));
        // The lower-case mandate still finds the row stored as ALT-2, the second of two rows on
        // the same IBAN.
        d.mandat = QStringLiteral("alt-2");
        QCOMPARE(EmpfaengerSpeichern(db(), d).status, RecordResult::Status::Written);
        QCOMPARE(addressCount(), 2);
        Cursor row = db().snapshot(QStringLiteral("SELECT * FROM Adressbuch ORDER BY ID"));
        // The first row, which shares the IBAN but not the mandate, is untouched; its Ort stays
        // empty.
        QCOMPARE(row.text(QStringLiteral("Empfaenger")), QStringLiteral("Erster"));
        QVERIFY(row.text(QStringLiteral("Ort")).isEmpty());
        row.moveNext();
        QCOMPARE(row.text(QStringLiteral("Empfaenger")), QStringLiteral("D'Angelo"));
        QCOMPARE(row.text(QStringLiteral("Name")), QStringLiteral("D'Angelo"));
        QCOMPARE(row.text(QStringLiteral("Ort")), QStringLiteral("Köln"));
        QCOMPARE(row.text(QStringLiteral("BICFI")), QStringLiteral("COBADEFFXXX"));
        // On update the stored spelling of the mandate is kept, and Fibukonto and Bemerkungen keep
        // 4711 and alt even though the input carried 9999 and neu.
        QCOMPARE(row.text(QStringLiteral("Mandat")), QStringLiteral("ALT-2"));
        QCOMPARE(row.text(QStringLiteral("Fibukonto")), QStringLiteral("4711"));
        QCOMPARE(row.text(QStringLiteral("Bemerkungen")), QStringLiteral("alt"));

        // A mandate the account does not have yet is a new payee.
        d.mandat = QStringLiteral("ALT-3");
        // A mandate not yet stored under this IBAN makes the save insert a row instead of
        // updating.
        QCOMPARE(EmpfaengerSpeichern(db(), d).status, RecordResult::Status::Written);
        QCOMPARE(addressCount(), 3);
    }

    void empfaengerSpeichernKeepsWhatAnEmptyCellLacks()
    {
        // A payment list read from a file has a name and an IBAN but no address.
        EmpfaengerSpeichern(db(), daten(QStringLiteral("Voll"), "DE89370400440532013000"));
        // A default-constructed record leaves every field it is not given empty.
        EmpfaengerDaten leer;
        leer.mandat = QStringLiteral("NEU-1");
        leer.name = QStringLiteral("Neuer Name");
        leer.iban = QStringLiteral("DE89370400440532013000");
        // Whitespace-only text counts as empty, so this street does not overwrite the stored one.
        leer.strasse = QStringLiteral("  ");
        QCOMPARE(EmpfaengerSpeichern(db(), leer).status, RecordResult::Status::Written);
        // The same mandate and IBAN identify the first row, so that row is updated and no second
        // row appears.
        QCOMPARE(addressCount(), 1);
        Cursor row = db().snapshot(QStringLiteral("SELECT * FROM Adressbuch"));
        QCOMPARE(row.text(QStringLiteral("Empfaenger")), QStringLiteral("Neuer Name"));
        const QStringList kept {row.text(QStringLiteral("Land")),    row.text(QStringLiteral("BLZ")),
                                row.text(QStringLiteral("Konto")),   row.text(QStringLiteral("BICFI")),
                                row.text(QStringLiteral("Strasse")), row.text(QStringLiteral("HausNr")),
                                row.text(QStringLiteral("PLZ")),     row.text(QStringLiteral("Ort"))};
        // Every address and bank field the record left empty keeps its earlier value; only the
        // name is replaced.
        QCOMPARE(kept,
                 (QStringList {"DE", "37040044", "532013000", "COBADEFFXXX", "Neue Straße", "12a", "50667",
                               QString::fromUtf8("Köln")}));
    }

    void empfaengerSpeichernFailureSavesNothing()
    {
        // A blocking trigger stands in for any failure of the engine.
        if (onServer()) {
            // The server trigger needs a function that raises the error, so the function is
            // created before the trigger that calls it.
            db().execute(QStringLiteral("CREATE FUNCTION stop() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                        "'gesperrt'; END $$ LANGUAGE plpgsql"));
            db().execute(QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON Adressbuch FOR EACH ROW EXECUTE "
                                        "FUNCTION stop()"));
        } else {
            // The file engine can abort an insert directly in the trigger body.
            db().execute(QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON Adressbuch BEGIN "
                                        "SELECT RAISE(ABORT, 'gesperrt'); END"));
        }
        const RecordResult result = EmpfaengerSpeichern(db(), daten(QStringLiteral("Neu"), "DE89370400440532013000"));
        QCOMPARE(result.status, RecordResult::Status::Failed);
        // The save reports "die Daten" where the add reported "den Datensatz", so callers cannot
        // rely on one fixed prefix for both operations.
        QVERIFY(result.message.startsWith(
            QStringLiteral("Das Programm konnte die Daten in Tabelle Adressbuch nicht speichern!\n")));
        // The engine's own error text is appended to the message.
        QVERIFY(result.message.contains(QStringLiteral("gesperrt")));
        QCOMPARE(addressCount(), 0);
        // The failed write leaves no transaction open and no row behind.
        QVERIFY(!db().inTransaction());
    }

    void mandatsdatumSpeichern()
    {
        // Both rows share the mandate and the IBAN and differ only in name, so the name is what
        // separates them.
        addAddress(QStringLiteral("M'1"), QStringLiteral("O'Brien"), QStringLiteral("DE89370400440532013000"),
                   QStringLiteral("2020-01-01"));
        addAddress(QStringLiteral("M'1"), QStringLiteral("Andere"), QStringLiteral("DE89370400440532013000"),
                   QStringLiteral("2020-01-01"));
        QCOMPARE(MandatsdatumSpeichern(db(), QStringLiteral("M'1"), QStringLiteral("O'Brien"),
                                       QStringLiteral("DE89370400440532013000"), QDate(2025, 6, 30))
                     .status,
                 RecordResult::Status::Written);
        // Only O'Brien's row gets the new date, stored as "2025-06-30"; the other row keeps
        // 2020-01-01.
        QCOMPARE(db().scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch WHERE Empfaenger = 'O''Brien'"))
                     .toString(),
                 QStringLiteral("2025-06-30"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch WHERE Empfaenger = 'Andere'"))
                     .toString(),
                 QStringLiteral("2020-01-01"));

        // A name with no row under this mandate and IBAN changes nothing and reports Unchanged.
        QCOMPARE(MandatsdatumSpeichern(db(), QStringLiteral("M'1"), QStringLiteral("Niemand"),
                                       QStringLiteral("DE89370400440532013000"), QDate(2025, 6, 30))
                     .status,
                 RecordResult::Status::Unchanged);
    }

    void laenderListe()
    {
        const DropDownListData list = LaenderListe(db());
        QCOMPARE(list.columns.size(), 5);
        QCOMPARE(list.columns.at(1).caption, QStringLiteral("Bezeichnung"));
        QCOMPARE(list.columns.at(1).width, 3000);
        // Column 0 has width 0, so it is present in each row but not displayed.
        QCOMPARE(list.columns.at(0).width, 0);
        QCOMPARE(list.valueColumn, 1);
        QCOMPARE(list.shownColumn, 2);
        // Row 5 of the delivered countries is DE, and it is the row selected beforehand.
        QCOMPARE(list.selectedRow, 5);
        QCOMPARE(list.rows.at(5),
                 QStringList({QStringLiteral("DE"), QStringLiteral("Deutschland"), QStringLiteral("8"),
                              QStringLiteral("10"), QStringLiteral("22")}));
        // Every delivered country has its English name beside the German one, by its code.
        for (const QStringList &row : list.rows)
            QVERIFY2(!list.englishTexts.value(row.at(1)).isEmpty(), qPrintable(row.join(QLatin1Char(' '))));
        // englishTexts is keyed by the German name in column 1, not by the code.
        QCOMPARE(list.englishTexts.value(QStringLiteral("Deutschland")), QStringLiteral("Germany"));
        QCOMPARE(list.englishTexts.value(QStringLiteral("Österreich")), QStringLiteral("Austria"));
        QCOMPARE(list.englishTexts.value(QStringLiteral("Vereinigtes Königreich")), QStringLiteral("United Kingdom"));
        // A country added by hand under a code that names none keeps the name it was given.
        db().execute(QStringLiteral("INSERT INTO Laender (Land, Bezeichnung, BLZLaenge, MaxKto, GesamtLaenge, "
                                    "BLZStart) VALUES ('QQ', 'Testland', 4, 10, 18, 5)"));
        const DropDownListData added = LaenderListe(db());
        // A country added by hand appears as the last row of the list.
        QCOMPARE(added.rows.last().first(), QStringLiteral("QQ"));
        QVERIFY(!added.englishTexts.contains(QStringLiteral("Testland")));
        // englishCountryName takes the code regardless of case: "ch" gives Switzerland, and an
        // unknown code gives an empty string.
        QCOMPARE(englishCountryName(QStringLiteral("qq")), QString());
        QCOMPARE(englishCountryName(QStringLiteral("ch")), QStringLiteral("Switzerland"));
    }

    void fibukontenListe()
    {
        // An account with a NULL description must still show in the list.
        db().execute(QStringLiteral("INSERT INTO Fibukonten (Fibukonto, Bezeichnung) VALUES ('1000', NULL)"));
        const DropDownListData list = FibukontenListe(db());
        QCOMPARE(list.columns.size(), 2);
        QCOMPARE(list.columns.at(0).width, 600);
        QCOMPARE(list.shownColumn, 2);
        QVERIFY(list.headersShown);
        QCOMPARE(list.selectedRow, 0);
        // The first row has the account "*", the value an empty Fibukonto is stored as, and it is
        // selected beforehand (row 0).
        QCOMPARE(list.rows.first().first(), QStringLiteral("*"));
        // The NULL description is shown as an empty cell.
        QVERIFY(list.rows.contains(QStringList({QStringLiteral("1000"), QString()})));
    }

    void emailAndAddressLists()
    {
        // Empty tables give lists with no rows rather than an error.
        QVERIFY(EmailListe(db()).rows.isEmpty());
        QVERIFY(AdressbuchListe(db()).rows.isEmpty());

        addAddress(QStringLiteral("B-2"), QStringLiteral("Mit Mail"), QStringLiteral("DE02701500000001234567"),
                   QStringLiteral("2024-03-01"), QStringLiteral("mail@example.org"));
        addAddress(QStringLiteral("A-1"), QStringLiteral("Ohne Mail"), QStringLiteral("DE89370400440532013000"));
        // One address now holds an empty-text email, the other addresses NULL; the email list must
        // skip both forms.
        db().execute(QStringLiteral("UPDATE Adressbuch SET Email = '' WHERE Mandat = 'A-1'"));

        const DropDownListData mail = EmailListe(db());
        // Only the address with a real email appears, as a pair of name and email.
        QCOMPARE(mail.rows, QList<QStringList>({{QStringLiteral("Mit Mail"), QStringLiteral("mail@example.org")}}));
        QCOMPARE(mail.columns.at(0).caption, QStringLiteral("Empfänger"));
        QVERIFY(mail.switchesListButton);

        const DropDownListData book = AdressbuchListe(db());
        QCOMPARE(book.columns.size(), 10);
        QCOMPARE(book.rows.size(), 2);
        // A-1 was inserted second but comes first, so the list is not in insertion order.
        QCOMPARE(book.rows.at(0).at(0), QStringLiteral("A-1"));
        QCOMPARE(book.rows.at(1).size(), 10);
        // The signature date is shown as dd.MM.yyyy text, and a NULL date as an empty cell.
        QCOMPARE(book.rows.at(1).at(7), QStringLiteral("01.03.2024"));
        QCOMPARE(book.rows.at(1).at(9), QStringLiteral("mail@example.org"));
        QCOMPARE(book.rows.at(0).at(7), QString());
        QVERIFY(book.switchesListButton);
        // Nothing is selected beforehand in the address book list, unlike the country and account
        // lists.
        QCOMPARE(book.selectedRow, -1);
    }

    void mandantenListe()
    {
        // With no clients there is no row to select, so selectedRow is -1.
        QCOMPARE(MandantenListe(db()).selectedRow, -1);
        db().execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, IBAN, BICFI, Land) VALUES "
                                    "('Verein', 'DE89370400440532013000', 'COBADEFFXXX', 'DE')"));
        const DropDownListData list = MandantenListe(db());
        QCOMPARE(list.columns.size(), 15);
        QCOMPARE(list.columns.at(0).width, 6000);
        // The hidden last column holds the client's ID, by which bookings find their client.
        QCOMPARE(list.columns.at(14).width, 0);
        QCOMPARE(list.columns.at(9).caption, QStringLiteral("logo"));
        // Once a client exists, the first row is selected beforehand.
        QCOMPARE(list.selectedRow, 0);
        QCOMPARE(list.rows.size(), 1);
        QCOMPARE(list.rows.at(0).size(), 15);
        QCOMPARE(list.rows.at(0).at(0), QStringLiteral("Verein"));
        QCOMPARE(list.rows.at(0).at(14),
                 db().scalar(QStringLiteral("SELECT ID FROM Anweisender WHERE Kontoinhaber = 'Verein'")).toString());
        QCOMPARE(list.rows.at(0).at(4), QStringLiteral("COBADEFFXXX"));
        // Column 6 is left unset by this insert and shows as empty text.
        QCOMPARE(list.rows.at(0).at(6), QString());
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
