/*
 * Runs the command-line program as a separate process against a test data folder and checks its
 * exit code, standard output and error text for IBAN computing, splitting and checking, bank
 * lookup, both bank imports, and adding and listing clients. init makes a new TestHome for every
 * test and sets its language to German so that error texts can be matched; cleanup releases it.
 * Every command goes through runIn, which puts --home and the folder before the command words. The
 * database effects are read afterwards through db() and count(). Across all tests, exit code 0 is
 * success, 1 is refused input and 2 is a usage error.
 */
#include "bank/iban.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The bank, IBAN and client commands as a user runs them: the real zahlorix-cli on a
// temporary data folder whose bank directory holds the small test file.
class TestBankCli : public QObject
{
    Q_OBJECT

    using Run = CliRun;

    // The data folder with its open database. init replaces it for each test and cleanup drops it,
    // so no test sees another test's rows.
    std::unique_ptr<TestHome> m_home;

    // Dereferences m_home, so it is only valid between init and cleanup.
    Database &db() { return m_home->db(); }

    // Static, so it can also run against a folder other than m_home, such as a fresh temporary
    // one. For example, args {"iban", "split", "X"} become {"--home", home, "iban", "split", "X"}.
    static Run runIn(const QString &home, const QStringList &args)
    {
        return runCli(QStringList {QStringLiteral("--home"), home} + args);
    }

    Run run(const QStringList &args) { return runIn(m_home->root(), args); }

    // Returns the first column of the first row as an int. It is used for COUNT(*) queries after a
    // command has written to the same database from its own process.
    int count(const QString &sql) { return db().scalar(sql).toInt(); }

private slots:
    void init()
    {
        // A fresh folder for every test; if open fails, the test stops before any command runs.
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // The command line speaks the data folder's language; these tests read its German texts.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
    }

    // Destroys the folder and its database before the next init creates new ones.
    void cleanup() { m_home.reset(); }

    void ibanCompute()
    {
        // Takes country, bank code and account and prints the IBAN with a newline. The account
        // 532013000 is padded to the ten digits 0532013000 that follow the bank code in the
        // expected text.
        const Run de = run({QStringLiteral("iban"), QStringLiteral("compute"), QStringLiteral("DE"),
                            QStringLiteral("37040044"), QStringLiteral("532013000")});
        QCOMPARE(de.exitCode, 0);
        QCOMPARE(de.out, QStringLiteral("DE89370400440532013000\n"));

        // The country is accepted in lower case and printed in upper case. The nine-digit account
        // is padded to eleven digits, 00234573201, after the five-digit bank code 19043.
        const Run at = run({QStringLiteral("iban"), QStringLiteral("compute"), QStringLiteral("at"),
                            QStringLiteral("19043"), QStringLiteral("234573201")});
        QCOMPARE(at.out, QStringLiteral("AT611904300234573201\n"));

        // An unknown country ends with exit code 1 and an empty standard output; the error text
        // shows the code in German quotation marks.
        const Run unknown = run({QStringLiteral("iban"), QStringLiteral("compute"), QStringLiteral("QQ"),
                                 QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY(unknown.out.isEmpty());
        QVERIFY(unknown.err.contains(QStringLiteral("„QQ“")));

        // A hyphen in the bank code is not stripped: the input is refused, and the error quotes
        // the code as it was given.
        const Run letters = run({QStringLiteral("iban"), QStringLiteral("compute"), QStringLiteral("DE"),
                                 QStringLiteral("3704-0044"), QStringLiteral("532013000")});
        QCOMPARE(letters.exitCode, 1);
        QVERIFY(letters.err.contains(QStringLiteral("3704-0044")));

        // With the account argument missing, the result is a usage error (2), not a refused value
        // (1).
        QCOMPARE(run({QStringLiteral("iban"), QStringLiteral("compute"), QStringLiteral("DE")}).exitCode, 2);
    }

    void ibanSplit()
    {
        // Lower case and the grouping blanks of a printed IBAN are accepted. The output is
        // country, bank code and account separated by tabs, and the account keeps its leading
        // zero.
        const Run split
            = run({QStringLiteral("iban"), QStringLiteral("split"), QStringLiteral("de89 3704 0044 0532 0130 00")});
        QCOMPARE(split.exitCode, 0);
        QCOMPARE(split.out, QStringLiteral("DE\t37040044\t0532013000\n"));

        // An unknown country is refused with 1; leaving out the IBAN is a usage error with 2.
        const Run unknown = run({QStringLiteral("iban"), QStringLiteral("split"), QStringLiteral("QQ12345678")});
        QCOMPARE(unknown.exitCode, 1);
        QCOMPARE(run({QStringLiteral("iban"), QStringLiteral("split")}).exitCode, 2);
    }

    void ibanCheckMarksEachIban()
    {
        // Many IBANs of several countries, computed in this process, all checked by the command.
        QStringList ibans;
        // 60 rounds of three countries give 180 IBANs checked in one call. The account 1000003 *
        // (i + 1) * (i + 7) grows from 7000021 at i = 0 to 3960011880 at i = 59. That value is
        // larger than a 32-bit int can hold, so the long long literal is needed.
        for (int i = 0; i < 60; ++i) {
            const QString konto = QString::number(1000003LL * (i + 1) * (i + 7));
            // The IBANs are computed by the library in this process on the same database, so the
            // command's check is tested against the library's own results.
            ibans << IbanBerechnen(db(), QStringLiteral("DE"), QStringLiteral("37040044"), konto)
                  << IbanBerechnen(db(), QStringLiteral("AT"), QStringLiteral("19043"), konto)
                  << IbanBerechnen(db(), QStringLiteral("CH"), QStringLiteral("00762"), konto);
        }
        const Run good = run(QStringList {QStringLiteral("iban"), QStringLiteral("check")} + ibans);
        QCOMPARE(good.exitCode, 0);
        // One output line is expected per argument, in the given order, each made of the IBAN, a
        // tab and "valid".
        const QStringList lines = good.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), ibans.size());
        for (int i = 0; i < ibans.size(); ++i)
            QCOMPARE(lines.at(i), ibans.at(i) + QStringLiteral("\tvalid"));

        // One changed digit is found among the others.
        QString broken = ibans.at(10);
        // Index 10 = round 3, position 1 in the DE, AT, CH order, so this is an Austrian IBAN. Its
        // character 10 lies among the account digits. Adding one, with 9 wrapping to 0, turns that
        // digit into another digit, so the length and form of the IBAN stay the same.
        broken[10] = broken.at(10) == QLatin1Char('9') ? QLatin1Char('0') : QChar(broken.at(10).unicode() + 1);
        // The bad IBAN stands between two good ones. The exit code is 1, yet every argument still
        // gets its own line, so checking goes on after a failure.
        const Run bad = run({QStringLiteral("iban"), QStringLiteral("check"), ibans.at(0), broken, ibans.at(1)});
        QCOMPARE(bad.exitCode, 1);
        QCOMPARE(bad.out,
                 ibans.at(0) + QStringLiteral("\tvalid\n") + broken + QStringLiteral("\tinvalid\n") + ibans.at(1)
                     + QStringLiteral("\tvalid\n"));
        // Calling check without any IBAN is a usage error.
        QCOMPARE(run({QStringLiteral("iban"), QStringLiteral("check")}).exitCode, 2);
    }

    void bankLookup_data()
    {
        // Each row gives the country, the bank code, the expected exit code, the exact standard
        // output, and a phrase the error text must contain. An empty error phrase means that
        // nothing may appear on the error stream.
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("Commerzbank") << "DE"
                                     << "37040044" << 0 << "Commerzbank\tCOBADEFFXXX\n"
                                     << QString();
        QTest::newRow("GLS") << "DE"
                             << "43060967" << 0 << "GLS Gemeinschaftsbank\tGENODEM1GLS\n"
                             << QString();
        // an unknown bank is a failure that names what was looked up
        QTest::newRow("unknown") << "DE"
                                 << "99999999" << 1 << QString() << "„99999999“ für das Land „DE“";
        // The bank code that is known for DE is not found under AT. The lower-case "at" appears as
        // "AT" in the message.
        QTest::newRow("other country") << "at"
                                       << "37040044" << 1 << QString() << "„37040044“ für das Land „AT“";
    }

    void bankLookup()
    {
        QFETCH(QString, land);
        QFETCH(QString, blz);
        QFETCH(int, exitCode);
        QFETCH(QString, line);
        QFETCH(QString, error);
        const Run lookup = run({QStringLiteral("bank"), QStringLiteral("lookup"), land, blz});
        QCOMPARE(lookup.exitCode, exitCode);
        QCOMPARE(lookup.out, line);
        // A successful lookup must leave the error stream empty, not merely print the right line.
        if (error.isEmpty())
            QVERIFY(lookup.err.isEmpty());
        else
            QVERIFY2(lookup.err.contains(error), qPrintable(lookup.err));
    }

    void bankLookupInTheDeliveredDirectory()
    {
        // A new data folder fills its directory from the system's Bundesbank file.
        if (QDir(QStringLiteral("/usr/share/ktoblzcheck")).entryList({QStringLiteral("blz_*.txt")}).isEmpty())
            QSKIP("the system has no Bundesbank bank-code file");
        // An empty temporary directory is passed as --home, unlike the m_home folder the other
        // tests use, so the command has to set up this data folder itself.
        QTemporaryDir fresh;
        const Run lookup = runIn(
            fresh.path(),
            {QStringLiteral("bank"), QStringLiteral("lookup"), QStringLiteral("DE"), QStringLiteral("37040044")});
        QCOMPARE(lookup.exitCode, 0);
        // Only the start and the end of the line are compared, because the full name comes from
        // whatever file the system has installed.
        QVERIFY2(lookup.out.startsWith(QStringLiteral("Commerzbank")), qPrintable(lookup.out));
        QVERIFY(lookup.out.endsWith(QStringLiteral("\tCOBADEFFXXX\n")));
        // An unknown bank code still fails with 1 in the newly created folder.
        QCOMPARE(
            runIn(fresh.path(),
                  {QStringLiteral("bank"), QStringLiteral("lookup"), QStringLiteral("DE"), QStringLiteral("99999999")})
                .exitCode,
            1);
    }

    void bankImportCsv()
    {
        // Both files use the six-field header. The rows they add are the ones counted with TypJN
        // <> 0.
        const QString first = m_home->writeFile(QStringLiteral("eins.csv"),
                                                "Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                                                "DE;11111111;Erste lokale Bank;;;\r\n");
        const QString second = m_home->writeFile(QStringLiteral("zwei.csv"),
                                                 "Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                                                 "DE;22222222;Zweite lokale Bank;10115;Berlin;\r\n");
        // Taken before any import, so that the end of the test can show the rows with TypJN = 0
        // were not touched.
        const int downloaded = count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN = 0"));

        Run import = run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--csv"), first});
        QCOMPARE(import.exitCode, 0);
        QVERIFY(!import.out.isEmpty());
        import = run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--csv"), second});
        QCOMPARE(import.exitCode, 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN <> 0")), 2);

        import = run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--csv"), first,
                      QStringLiteral("--replace-local")});
        // With --replace-local, the earlier local rows are removed and only the file's single row
        // remains.
        QCOMPARE(import.exitCode, 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN <> 0")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE BLZ = '11111111'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN = 0")), downloaded);
        // A bank without a BIC is printed with an empty field after the tab, so the line keeps its
        // two columns.
        QCOMPARE(
            run({QStringLiteral("bank"), QStringLiteral("lookup"), QStringLiteral("DE"), QStringLiteral("11111111")})
                .out,
            QStringLiteral("Erste lokale Bank\t\n"));

        // The header has only five fields.
        const QString broken = m_home->writeFile(QStringLiteral("kaputt.csv"), "Land;BLZ;Name;PLZ;Ort\r\nDE;1;x;;\r\n");
        import = run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--csv"), broken,
                      QStringLiteral("--replace-local")});
        // The file is refused even with --replace-local, and the one local row from before is
        // still there afterwards, so the refusal clears nothing.
        QCOMPARE(import.exitCode, 1);
        QVERIFY(import.err.contains(QStringLiteral("5 Felder")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN <> 0")), 1);
    }

    void bankImportCsvQuotedFields_data()
    {
        // Each row is one data line, written after a fixed header. output holds either the
        // expected lookup of 33333333 or a phrase of the error text.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // lookup of 33333333, or the error's words
        // A quoted field may contain the separator, and a doubled quote inside it reads as one
        // quote character.
        QTest::newRow("separator and quotes in the name")
            << QByteArray("DE;33333333;\"Bank \"\"Zum Anker\"\"; Filiale Nord\";10115;Berlin;ANKRDEB1XXX\r\n") << 0
            << QStringLiteral("Bank \"Zum Anker\"; Filiale Nord\tANKRDEB1XXX\n");
        // A quote that is not at the start of a field is kept as an ordinary character.
        QTest::newRow("quote inside a field is a character")
            << QByteArray("DE;33333333;Bank 7\" Nord;;;\r\n") << 0 << QStringLiteral("Bank 7\" Nord\t\n");
        QTest::newRow("quote left open") << QByteArray("DE;33333333;\"Bank Nord;;;\r\nDE;44444444;Zweite;;;\r\n") << 1
                                         << QStringLiteral("Zeile 2");
    }

    void bankImportCsvQuotedFields()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        const QString file = m_home->writeFile(QStringLiteral("quoted.csv"), "Land;BLZ;Name;PLZ;Ort;BIC\r\n" + line);
        const Run import = run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--csv"), file});
        QCOMPARE(import.exitCode, exitCode);
        // After a refusal, no local row may exist at all, so a failed import writes nothing. The
        // test returns before doing any lookup.
        if (exitCode != 0) {
            QVERIFY2(import.err.contains(output), qPrintable(import.err));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN <> 0")), 0);
            return;
        }
        QCOMPARE(
            run({QStringLiteral("bank"), QStringLiteral("lookup"), QStringLiteral("DE"), QStringLiteral("33333333")})
                .out,
            output);
    }

    void bankImportBundesbank()
    {
        db().execute(QStringLiteral("DELETE FROM BLZ WHERE BLZ = '37040044'"));
        const QString local
            = m_home->writeFile(QStringLiteral("lokal.csv"), "Land;BLZ;Name;PLZ;Ort;BIC\r\nDE;11111111;Lokal;;;\r\n");
        // A local row is added first, so the test can show that the Bundesbank import leaves it
        // alone.
        QCOMPARE(run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--csv"), local}).exitCode, 0);

        // The small test file yields exactly six downloaded rows, and the report starts with that
        // count. Downloaded rows present before the import are therefore replaced, not added to.
        const Run import = run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--bundesbank"),
                                testDataPath(QStringLiteral("blz_small.txt"))});
        QCOMPARE(import.exitCode, 0);
        QVERIFY(import.out.startsWith(QStringLiteral("6 Banken")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN = 0")), 6);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE BLZ = '11111111' AND TypJN <> 0")), 1);

        const QString notBundesbank = m_home->writeFile(QStringLiteral("falsch.txt"), "Land;BLZ;Name\r\n");
        const Run refused
            = run({QStringLiteral("bank"), QStringLiteral("import"), QStringLiteral("--bundesbank"), notBundesbank});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.err.contains(QStringLiteral("Zeile 1")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE TypJN = 0")), 6);
    }

    void bankImportUsage_data()
    {
        // Every row is a wrong set of options, including --replace-local together with
        // --bundesbank. All of them must end with exit code 2 and the usage text.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("both files") << QStringList {"--csv", "a.csv", "--bundesbank", "b.txt"};
        QTest::newRow("replace with Bundesbank") << QStringList {"--bundesbank", "b.txt", "--replace-local"};
        QTest::newRow("missing file name") << QStringList {"--csv"};
        QTest::newRow("unknown option") << QStringList {"--csv", "a.csv", "--schnell"};
    }

    void bankImportUsage()
    {
        QFETCH(QStringList, args);
        const Run import = run(QStringList {QStringLiteral("bank"), QStringLiteral("import")} + args);
        QCOMPARE(import.exitCode, 2);
        QVERIFY(import.err.contains(QStringLiteral("Usage")));
    }

    void clientAddAndList()
    {
        // The IBAN is given in lower case with blanks. The stored IBAN is compact and upper case,
        // and the bank code, account, BIC and bank name are derived from it and from the bank
        // directory.
        const Run add
            = run({QStringLiteral("client"), QStringLiteral("add"), QStringLiteral("--name"),
                   QStringLiteral("Sportverein O'Brien e.V."), QStringLiteral("--iban"),
                   QStringLiteral("de89 3704 0044 0532 0130 00"), QStringLiteral("--creditor-id"),
                   QStringLiteral("DE98ZZZ09999999999"), QStringLiteral("--street"), QStringLiteral("Hauptstraße"),
                   QStringLiteral("--number"), QStringLiteral("1"), QStringLiteral("--postcode"),
                   QStringLiteral("50667"), QStringLiteral("--town"), QStringLiteral("Köln")});
        QCOMPARE(add.exitCode, 0);

        // Reads the table directly, as the command process wrote it.
        Cursor client = db().snapshot(QStringLiteral("SELECT * FROM Anweisender"));
        QCOMPARE(client.recordCount(), 1);
        QCOMPARE(client.text(QStringLiteral("Kontoinhaber")), QStringLiteral("Sportverein O'Brien e.V."));
        QCOMPARE(client.text(QStringLiteral("IBAN")), QStringLiteral("DE89370400440532013000"));
        QCOMPARE(client.text(QStringLiteral("BLZ")), QStringLiteral("37040044"));
        QCOMPARE(client.text(QStringLiteral("Konto")), QStringLiteral("0532013000"));
        QCOMPARE(client.text(QStringLiteral("BICFI")), QStringLiteral("COBADEFFXXX"));
        QCOMPARE(client.text(QStringLiteral("Bankname")), QStringLiteral("Commerzbank"));
        QCOMPARE(client.text(QStringLiteral("SEPAID")), QStringLiteral("DE98ZZZ09999999999"));
        QCOMPARE(client.text(QStringLiteral("Land")), QStringLiteral("DE"));
        QCOMPARE(client.text(QStringLiteral("Ort")), QStringLiteral("Köln"));
        // The creation time is set by the command; the test only checks that it is present.
        QVERIFY(!client.text(QStringLiteral("DatumAnlage")).isEmpty());

        // The same client again is refused; an own BIC and bank name are taken as given.
        QCOMPARE(run({QStringLiteral("client"), QStringLiteral("add"), QStringLiteral("--name"),
                      QStringLiteral("Sportverein O'Brien e.V."), QStringLiteral("--iban"),
                      QStringLiteral("DE89370400440532013000")})
                     .exitCode,
                 1);
        // So is a second client of that name with another account, in other capitals: its
        // bookings and files could not be told from the first one's.
        const Run twin = run({QStringLiteral("client"), QStringLiteral("add"), QStringLiteral("--name"),
                              QStringLiteral("SPORTVEREIN O'BRIEN E.V. "), QStringLiteral("--iban"),
                              QStringLiteral("DE02120300000000202051")});
        // The trailing blank in the name does not make it a different name either. The refusal
        // says the client already exists, and the table still holds exactly one row.
        QCOMPARE(twin.exitCode, 1);
        QVERIFY2(twin.err.contains(QStringLiteral("bereits vorhanden")), qPrintable(twin.err));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Anweisender")), 1);
        // The BIC is given in lower case and listed in upper case below.
        QCOMPARE(
            run({QStringLiteral("client"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Zweiter"),
                 QStringLiteral("--iban"), QStringLiteral("AT611904300234573201"), QStringLiteral("--bic"),
                 QStringLiteral("bkauatww"), QStringLiteral("--bank"), QStringLiteral("Bank Austria")})
                .exitCode,
            0);

        const Run list = run({QStringLiteral("client"), QStringLiteral("list")});
        QCOMPARE(list.exitCode, 0);
        // Each client gives one line with name, IBAN, BIC, creditor identifier and bank name,
        // separated by tabs. A client without a creditor identifier has an empty field there.
        QCOMPARE(list.out,
                 QStringLiteral("Sportverein O'Brien e.V.\tDE89370400440532013000\tCOBADEFFXXX\t"
                                "DE98ZZZ09999999999\tCommerzbank\n"
                                "Zweiter\tAT611904300234573201\tBKAUATWW\t\tBank Austria\n"));
        // An extra argument after list is a usage error.
        QCOMPARE(run({QStringLiteral("client"), QStringLiteral("list"), QStringLiteral("x")}).exitCode, 2);
    }

    void clientAddRefuses_data()
    {
        // Rows with exit code 1 have a value that was checked and refused. Rows with exit code 2
        // have an option missing or unknown and expect the usage text.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // Differs from the valid IBAN only in its check digits, 88 instead of 89.
        QTest::newRow("wrong check digits") << QStringList {"--name", "X", "--iban", "DE88370400440532013000"} << 1
                                            << "Die IBAN „DE88370400440532013000“ ist ungültig";
        QTest::newRow("too short") << QStringList {"--name", "X", "--iban", "DE8"} << 1
                                   << "Die IBAN „DE8“ ist ungültig";
        // Differs from the valid creditor identifier DE98ZZZ09999999999, used in clientAddAndList,
        // only in its check digits.
        QTest::newRow("wrong creditor identifier")
            << QStringList {"--name", "X", "--iban", "DE89370400440532013000", "--creditor-id", "DE97ZZZ09999999999"}
            << 1 << "Die Gläubiger-ID „DE97ZZZ09999999999“ ist ungültig";
        QTest::newRow("wrong BIC") << QStringList {"--name", "X", "--iban", "DE89370400440532013000", "--bic", "COBA"}
                                   << 1 << "Der BIC „COBA“ ist ungültig";
        // A name made of a single blank counts as missing.
        QTest::newRow("empty name") << QStringList {"--name", " ", "--iban", "DE89370400440532013000"} << 1
                                    << "Name des Mandanten fehlt";
        QTest::newRow("without IBAN") << QStringList {"--name", "X"} << 2 << "Usage";
        QTest::newRow("without name") << QStringList {"--iban", "DE89370400440532013000"} << 2 << "Usage";
        QTest::newRow("unknown option") << QStringList {"--name", "X", "--iban", "DE89370400440532013000", "--fax", "1"}
                                        << 2 << "Usage";
    }

    void clientAddRefuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run add = run(QStringList {QStringLiteral("client"), QStringLiteral("add")} + args);
        QCOMPARE(add.exitCode, exitCode);
        QVERIFY2(add.err.contains(message), qPrintable(add.err));
        // In every case, usage errors included, no client row may be written.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Anweisender")), 0);
    }
};

// No widgets are needed: the tests only start processes and read the database.
QTEST_GUILESS_MAIN(TestBankCli)
#include "tst_bankcli.moc"
