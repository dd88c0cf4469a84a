/*
 * Exercises the two source readers: CSVLesen, which splits separated input and is given the test
 * database, and TextLesen, which splits tab-separated input. It also covers their file entry
 * points, CSVAnzeigen and TextAnzeigen. Each test slot either runs a data table through a reader
 * or builds input inline, then checks the SourceReadResult: its status, rows, count, total, named
 * cells, numbered messages and header. Before each test, init sets up a fresh TestHome, a German
 * default locale and a fixed clock; cleanup drops the home and restores the C locale, so tests
 * share no database state. The helpers compareMessages and read are shared by most slots.
 */
#include "base/clock.h"
#include "import/textreader.h"
#include "support/testsupport.h"

#include <QFile>
#include <QLocale>
#include <QTest>

#include <memory>

// The tab-separated text reader and the CSV reader, on a fresh Daten.db (country layouts).
class TestTextReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // `expected`: per message "number/the start of its details".
    static void compareMessages(const SourceReadResult &r, const QStringList &expected)
    {
        // Builds "number/details" strings in message order and compares each by prefix, so an
        // expected entry may give only its start, such as "77/Zeile 1". The counts must match
        // exactly, so an unexpected extra message fails the test.
        QStringList got;
        for (const ImportMessage &message : r.messages)
            got << QString::number(message.number) + QLatin1Char('/') + message.details;
        QCOMPARE(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(got.at(i).startsWith(expected.at(i)), qPrintable(got.at(i)));
    }

    // Only the IBAN check can be switched here. CSV gets the default FieldSeparator of
    // ImportSettings, and any reader name other than "csv" selects the text reader with "Tab".
    SourceReadResult read(const QByteArray &data, const QString &reader, bool skipIbanCheck = false)
    {
        ImportSettings settings;
        settings.SkipIbanCheck = skipIbanCheck;
        return reader == QLatin1String("csv") ? CSVLesen(data, settings, &m_home->db())
                                              : TextLesen(data, QStringLiteral("Tab"), settings);
    }

private slots:
    void init()
    {
        // Totals and amounts are compared as German-formatted text, such as 1.520,25 €, so the
        // default locale must be set before any reading.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // The readers take their creation date from Clock; fixing it lets readers() check the
        // header dates exactly.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void cleanup()
    {
        m_home.reset();
        // Restores the C locale so the German default does not outlast the test.
        QLocale::setDefault(QLocale::c());
    }

    // A cells entry names a column by its text in SourceRow::columnNames, and a messages entry is
    // matched by prefix through compareMessages.
    void readers_data()
    {
        QTest::addColumn<QString>("reader"); // "csv" or "text"
        QTest::addColumn<bool>("headers");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("skipIbanCheck");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status"); // SourceReadResult::Status
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("anzahl"); // -1: count not set
        QTest::addColumn<QString>("gesamtbetrag");
        QTest::addColumn<QStringList>("cells"); // "row/column=value"
        QTest::addColumn<QStringList>("messages"); // "number/start of its details"

        // The table stores status as int, and readers() converts r.status back to int to compare.
        const int read = int(SourceReadResult::Status::Read);
        const int stopped = int(SourceReadResult::Status::Stopped);
        const int failed = int(SourceReadResult::Status::Failed);

        // With FirstRowHeaders set, the only line is the heading: no rows are read, yet the count
        // is 0 rather than unset and the total is a formatted zero.
        QTest::newRow("csv heading line only")
            << "csv" << true << ";" << false << QByteArray("Mandat;Name;Zweck;Betrag;BLZ;Konto;Land;IBAN\r\n") << read
            << 0 << 0 << QStringLiteral("0,00 €") << QStringList() << QStringList();
        // Fields are trimmed and the IBAN is split: characters 5 to 12 give BLZ 37040044, the rest
        // gives Konto 0532013000, and the first two letters give Land DE.
        QTest::newRow("csv IBAN gives bank code, account and country")
            << "csv" << false << ";" << false << QByteArray("M1; Anna ; Beitrag ;12,34;;;;DE89370400440532013000\r\n")
            << read << 1 << 1 << QStringLiteral("12,34 €")
            << QStringList {"0/Name=Anna", "0/Verwendungszweck=Beitrag",   "0/BLZ=37040044", "0/Konto=0532013000",
                            "0/Land=DE",   "0/IBAN=DE89370400440532013000"}
            << QStringList();
        // This is the reverse direction: the trimmed country DE, bank code 37040044 and account
        // 532013000 produce the same IBAN, while the Konto cell keeps its unpadded form.
        QTest::newRow("csv IBAN computed from country, bank code and account")
            << "csv" << false << ";" << false << QByteArray("M1;Anna;Beitrag;1,00;37040044;532013000; DE ;\r\n") << read
            << 1 << 1 << QStringLiteral("1,00 €")
            << QStringList {"0/Land=DE", "0/BLZ=37040044", "0/Konto=532013000", "0/IBAN=DE89370400440532013000"}
            << QStringList();
        // With the check skipped, the given IBAN does not match fields 4 to 6, yet both are kept
        // unchanged and no message is raised.
        QTest::newRow("csv skip IBAN check keeps the given IBAN, derives nothing")
            << "csv" << false << ";" << true
            << QByteArray("M1;Anna;Beitrag;1,00;37040044;532013000;DE;DE02120300000000202051\r\n") << read << 1 << 1
            << QStringLiteral("1,00 €") << QStringList {"0/BLZ=37040044", "0/IBAN=DE02120300000000202051"}
            << QStringList();
        // CSV keeps the Betrag text as written, sign included, but still sums it: 70,00 + 1.450,25
        // = 1.520,25.
        QTest::newRow("csv euro sign stays in the column")
            << "csv" << false << ";" << false
            << QByteArray("M1;Anna;B;70,00 \xE2\x82\xAC;37040044;1;DE;\r\nM2;Bert;B;1.450,25;37040044;2;DE;\r\n")
            << read << 2 << 2 << QStringLiteral("1.520,25 €")
            << QStringList {QString::fromUtf8("0/Betrag=70,00 €"), "1/Betrag=1.450,25"} << QStringList();
        // The text reader strips the euro sign but keeps the blank before it. With 11 fields it
        // fills the address columns, and its IBAN cell stays empty rather than being computed.
        QTest::newRow("text euro sign removed, blank kept")
            << "text" << false << "Tab" << false
            << QByteArray("M1\tAnna\tB\t70,00 \xE2\x82\xAC\t37040044\t1\tDE\tHauptstr.\t1\t50667\tK\xC3\xB6ln\r\n")
            << read << 1 << 1 << QStringLiteral("70,00 €")
            << QStringList {"0/Betrag=70,00 ", "0/Strasse=Hauptstr.",           "0/Nr=1",
                            "0/PLZ=50667",     QString::fromUtf8("0/Ort=Köln"), "0/IBAN="}
            << QStringList();
        // A line with an empty first field is dropped but named in a message. Row indexes count
        // only the rows read, so row 0 is the M2 line.
        QTest::newRow("empty first field skipped")
            << "csv" << false << ";" << false
            << QByteArray(";Anna;B;1,00;37040044;1;DE;\r\nM2;Bert;B;2,00;37040044;2;DE;\r\n") << read << 1 << 1
            << QStringLiteral("2,00 €") << QStringList {"0/Mandat=M2"} << QStringList {"77/Zeile 1"};
        QTest::newRow("text line with 10 fields stops silently")
            << "text" << false << "Tab" << false
            << QByteArray("M1\tA\tB\t1,00\t1\t2\tDE\tS\tN\tP\tO\r\nM2\tA\tB\t1,"
                          "00\t1\t2\tDE\tS\tN\tP\r\nM3\tA\tB\t1\t1\t2\tDE\tS\tN\tP\tO\r\n")
            << stopped << 1 << -1 << QString() << QStringList {"0/Mandat=M1"} << QStringList();
        // This is the CSV counterpart: a line with 7 fields and no trailing separator stops
        // reading after the 8-field line before it.
        QTest::newRow("csv line with 7 fields stops silently")
            << "csv" << false << ";" << false << QByteArray("M1;A;B;1,00;1;2;DE;\r\nM2;A;B;1,00;1;2;DE\r\n") << stopped
            << 1 << -1 << QString() << QStringList {"0/Mandat=M1"} << QStringList();
        QTest::newRow("amount not a number empties the list")
            << "csv" << false << ";" << false << QByteArray("M1;A;B;1,00;1;2;DE;\r\nM2;A;B;zehn;1;2;DE;\r\n") << failed
            << 0 << -1 << QString() << QStringList() << QStringList {"36/Zeile 2"};
        QTest::newRow("text amount not a number empties the list")
            << "text" << false << "Tab" << false << QByteArray("M1\tA\tB\t\t1\t2\tDE\tS\tN\tP\tO\r\n") << failed << 0
            << -1 << QString() << QStringList() << QStringList {"36/Zeile 1"};
        // Only the chosen separator splits CSV fields; tab characters remain part of the values.
        QTest::newRow("tabs stay inside csv fields")
            << "csv" << false << ";" << false << QByteArray("M1;An\tna;B\tC;1,00;1;2;DE;\r\n") << read << 1 << 1
            << QStringLiteral("1,00 €") << QStringList {"0/Name=An\tna", "0/Verwendungszweck=B\tC"} << QStringList();
        // A quoted field may hold the separator, a doubled quote stands for one quote, and a CRLF
        // inside quotes stays in the value. A quote in the middle of an unquoted field, as in a"b,
        // is taken literally.
        QTest::newRow("quoted field with separator, quote and line break")
            << "csv" << false << ";" << false
            << QByteArray("\"M;1\";\"Anna \"\"die Erste\"\"\";\"Zeile 1\r\nZeile "
                          "2\";1,00;1;2;DE;\r\nM2;a\"b;x;2,00;1;2;DE;\r\n")
            << read << 2 << 2 << QStringLiteral("3,00 €")
            << QStringList {"0/Mandat=M;1", "0/Name=Anna \"die Erste\"", "0/Verwendungszweck=Zeile 1\r\nZeile 2",
                            "1/Name=a\"b"}
            << QStringList();
        // A UTF-8 byte-order mark before the heading must not disturb skipping the heading or
        // decoding the names after it.
        QTest::newRow("utf-8 with byte-order mark and heading")
            << "csv" << true << ";" << false
            << QByteArray("\xEF\xBB\xBFMandat;Name;Zweck;Betrag;BLZ;Konto;Land;IBAN\r\nM1;J\xC3\xBCrgen "
                          "M\xC3\xBCller;Gr\xC3\xBC\xC3\x9F"
                          "e;1,00;1;2;DE;\r\n")
            << read << 1 << 1 << QStringLiteral("1,00 €")
            << QStringList {"0/Mandat=M1", QString::fromUtf8("0/Name=Jürgen Müller"),
                            QString::fromUtf8("0/Verwendungszweck=Grüße")}
            << QStringList();
        // Input that is not valid UTF-8 is decoded as Windows-1252 throughout, as the expected
        // umlauts and euro sign show.
        QTest::newRow("windows-1252 umlauts")
            << "csv" << false << ";" << false
            << QByteArray("M\xFC;J\xFCrgen M\xFCller;Gr\xFC\xDF"
                          "e \x80;1,00;1;2;DE;\r\n")
            << read << 1 << 1 << QStringLiteral("1,00 €")
            << QStringList {QString::fromUtf8("0/Mandat=Mü"), QString::fromUtf8("0/Name=Jürgen Müller"),
                            QString::fromUtf8("0/Verwendungszweck=Grüße €")}
            << QStringList();
        // Any separator string can be given, and bare LF line ends are accepted. The semicolon
        // inside a field is then plain text.
        QTest::newRow("separator | and lines ending in LF")
            << "csv" << false << "|" << false << QByteArray("M1|A;B|C|1,00|1|2|DE|\nM2|D|E|2,00|1|2|DE|\n") << read << 2
            << 2 << QStringLiteral("3,00 €") << QStringList {"0/Name=A;B", "1/Mandat=M2"} << QStringList();
        // The CSV reader also understands the word Tab as its separator, and a single trailing CR
        // ends the last line.
        QTest::newRow("separator Tab for csv")
            << "csv" << false << "Tab" << false << QByteArray("M1\tA;B\tC\t1,00\t1\t2\tDE\t\r") << read << 1 << 1
            << QStringLiteral("1,00 €") << QStringList {"0/Name=A;B"} << QStringList();
    }

    void readers()
    {
        QFETCH(QString, reader);
        QFETCH(bool, headers);
        QFETCH(QString, separator);
        QFETCH(bool, skipIbanCheck);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(int, rows);
        QFETCH(int, anzahl);
        QFETCH(QString, gesamtbetrag);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, messages);

        ImportSettings settings;
        settings.FirstRowHeaders = headers;
        settings.FieldSeparator = separator;
        settings.SkipIbanCheck = skipIbanCheck;
        // The text reader receives the separator as its own argument as well as inside settings.
        const SourceReadResult r = reader == QLatin1String("csv") ? CSVLesen(input, settings, &m_home->db())
                                                                  : TextLesen(input, separator, settings);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.rows.size(), rows);
        // value_or(-1) maps an unset count to the table's -1.
        QCOMPARE(r.anzahl.value_or(-1), anzahl);
        QCOMPARE(r.gesamtbetrag, gesamtbetrag);
        for (const QString &cell : cells) {
            const qsizetype slash = cell.indexOf(QLatin1Char('/'));
            const qsizetype equals = cell.indexOf(QLatin1Char('='));
            const int row = cell.left(slash).toInt();
            // Splits "row/column=value" at the first slash and the first equals sign. For
            // "0/Name=Anna", slash is 1 and equals is 6, so the column name is mid(2, 4), which is
            // "Name", and its index picks the cell. A name missing from columnNames fails the
            // check below.
            const int column = int(SourceRow::columnNames().indexOf(cell.mid(slash + 1, equals - slash - 1)));
            QVERIFY2(column >= 0, qPrintable(cell));
            QCOMPARE(r.rows.at(row).cell(column), cell.mid(equals + 1));
        }
        compareMessages(r, messages);
        // Only a Read status fills the header; Stopped and Failed leave the creation date and
        // Satzart empty.
        if (status == int(SourceReadResult::Status::Read)) {
            // A completed read sets the dates and the kind of the header.
            QCOMPARE(r.header.Erstellungsdatum.value(), QDate(2026, 3, 10));
            // The expected execution date is three days after the fixed clock date.
            QCOMPARE(r.header.Ausfuehrungsdatum.value(), QDate(2026, 3, 13));
            QCOMPARE(r.header.Satzart.value(), QStringLiteral("LK"));
        } else {
            QVERIFY(!r.header.Erstellungsdatum.has_value());
            QVERIFY(!r.header.Satzart.has_value());
        }
    }

    void givenIban_data()
    {
        // Fields 4 to 6 hold bank code and account of a neighbouring account: computing the
        // IBAN from them would pay someone else.
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("skipIbanCheck");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("land");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("sound IBAN gives bank code and account")
            << "DE89370400440532013000" << false << "DE89370400440532013000" << false << "37040044"
            << "0532013000"
            << "DE" << QStringList();
        // Blanks are removed and letters upper-cased before the check, so this normalises to the
        // same IBAN as the row above.
        QTest::newRow("written with blanks and in lower case")
            << "de89 3704 0044 0532 0130 00" << false << "DE89370400440532013000" << false << "37040044"
            << "0532013000"
            << "DE" << QStringList();
        // For a foreign IBAN the split follows that country: AT611904300234573201 yields BLZ
        // 19043, Konto 00234573201 and Land AT.
        QTest::newRow("foreign IBAN") << "AT611904300234573201" << false << "AT611904300234573201" << false << "19043"
                                      << "00234573201"
                                      << "AT" << QStringList();
        QTest::newRow("mistyped check digits: kept and marked")
            << "DE89370400440532013001" << false << "DE89370400440532013001" << true << "37040044"
            << "0532013009"
            << "DE" << QStringList {"78/Zeile 2"};
        QTest::newRow("one character short: kept and marked")
            << "DE8937040044053201300" << false << "DE8937040044053201300" << true << "37040044"
            << "0532013009"
            << "DE" << QStringList {"78/Zeile 2"};
        QTest::newRow("unknown country: kept and marked") << "XX12345" << false << "XX12345" << true << "37040044"
                                                          << "0532013009"
                                                          << "DE" << QStringList {"78/Zeile 2"};
        // Skipping the check gives no mark and no message, and the line's own fields stay.
        QTest::newRow("IBAN check skipped: kept as given, nothing derived")
            << "DE89370400440532013001" << true << "DE89370400440532013001" << false << "37040044"
            << "0532013009"
            << "DE" << QStringList();
    }

    void givenIban()
    {
        QFETCH(QString, given);
        QFETCH(bool, skipIbanCheck);
        QFETCH(QString, iban);
        QFETCH(bool, marked);
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        QFETCH(QString, land);
        QFETCH(QStringList, messages);
        const QByteArray csv = "M1;Anna;B;1,00;37040044;0532013000;DE;\r\nM2;Bert;B;2,00;37040044;0532013009;DE;"
            + given.toUtf8() + "\r\n";
        const SourceReadResult r = read(csv, QStringLiteral("csv"), skipIbanCheck);
        QVERIFY(r.complete());
        QCOMPARE(r.rows.size(), 2);
        const SourceRow &row = r.rows.at(1);
        QCOMPARE(row.IBAN, iban);
        QCOMPARE(row.marked, marked);
        QCOMPARE(row.BLZ, blz);
        QCOMPARE(row.Konto, konto);
        QCOMPARE(row.Land, land);
        QCOMPARE(row.zeile, 2);
        QVERIFY(!r.rows.at(0).marked);
        compareMessages(r, messages);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("amount"); // of the second line; the first holds 1,00
        QTest::addColumn<QString>("gesamtbetrag"); // empty: refused
        QTest::newRow("csv two decimals") << "csv"
                                          << "1.000,05" << QStringLiteral("1.001,05 €");
        QTest::newRow("csv one decimal") << "csv"
                                         << "0,5" << QStringLiteral("1,50 €");
        QTest::newRow("csv whole euros with sign") << "csv" << QString::fromUtf8("12 €") << QStringLiteral("13,00 €");
        // Zero and negative amounts are accepted while reading: -3,10 + 1,00 = -2,10.
        QTest::newRow("csv zero stays for the check before writing") << "csv"
                                                                     << "0,00" << QStringLiteral("1,00 €");
        QTest::newRow("csv negative stays for the check before writing") << "csv"
                                                                         << "-3,10" << QStringLiteral("-2,10 €");
        // More than two decimals, and exponent notation in either case, are refused rather than
        // rounded or expanded.
        QTest::newRow("csv three decimals") << "csv"
                                            << "0,125" << QString();
        QTest::newRow("csv exponent") << "csv"
                                      << "1e3" << QString();
        QTest::newRow("csv exponent upper case") << "csv"
                                                 << "1E3" << QString();
        QTest::newRow("text three decimals") << "text"
                                             << "12,345" << QString();
        QTest::newRow("text exponent") << "text"
                                       << "2,5e1" << QString();
    }

    void amounts()
    {
        QFETCH(QString, reader);
        QFETCH(QString, amount);
        QFETCH(QString, gesamtbetrag);
        const bool csv = reader == QLatin1String("csv");
        const QString line = csv ? QStringLiteral("M%1;A;B;%2;37040044;1;DE;\r\n")
                                 : QStringLiteral("M%1\tA\tB\t%2\t37040044\t1\tDE\tS\tN\tP\tO\r\n");
        const QByteArray data = (line.arg(1).arg(QStringLiteral("1,00")) + line.arg(2).arg(amount)).toUtf8();
        const SourceReadResult r = read(data, reader);
        if (gesamtbetrag.isEmpty()) {
            // Refused while reading, naming the line: nothing of the file is taken.
            QCOMPARE(r.status, SourceReadResult::Status::Failed);
            QVERIFY(r.rows.isEmpty());
            compareMessages(r, {QStringLiteral("36/Zeile 2: Der Betrag \"%1\"").arg(amount)});
        } else {
            QVERIFY(r.complete());
            QCOMPARE(r.gesamtbetrag, gesamtbetrag);
        }
    }

    // These are cases where a quote or a skipped line could swallow data. A Failed status here may
    // still come with the rows read before the fault.
    void linesNotLost_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("mandates"); // the rows read
        QTest::addColumn<QStringList>("messages");
        const int read = int(SourceReadResult::Status::Read);
        const int failed = int(SourceReadResult::Status::Failed);
        QTest::newRow("quote open at the end of the file")
            << "csv" << QByteArray("M1;A;B;1,00;1;2;DE;\r\nM2;\"Anna;B;1,00;1;2;DE;\r\nM3;C;D;1,00;1;2;DE;\r\n")
            << failed << QStringList {"M1"} << QStringList {"33/Zeile 2:"};
        QTest::newRow("open quote counted after a line break inside a closed one")
            << "csv" << QByteArray("M1;\"A\r\nB\";x;1,00;1;2;DE;\r\nM2;A;\"B;1,00;1;2;DE;\r\n") << failed
            << QStringList {"M1"} << QStringList {"33/Zeile 3:"};
        QTest::newRow("text: quote open on the last line")
            << "text" << QByteArray("M1\tA\t\"B\t1,00\t1\t2\tDE\tS\tN\tP\tO") << failed << QStringList()
            << QStringList {"33/Zeile 1:"};
        // A closing quote as the very last byte, with no line end after it, completes the field
        // normally.
        QTest::newRow("quote closed as the last character")
            << "csv" << QByteArray("M1;A;B;1,00;1;2;DE;;\"x\"") << read << QStringList {"M1"} << QStringList();
        QTest::newRow("skipped lines holding data are named, empty ones are not")
            << "csv"
            << QByteArray(";Anna;B;1,00;1;2;DE;\r\n;;;;;;;\r\n\r\nM2;Bert;B;2,00;1;2;DE;\r\n;  ;;;;;;\r\n"
                          ";Carl;B;3,00;1;2;DE;\r\n")
            << read << QStringList {"M2"} << QStringList {"77/Zeilen 1, 6"};
        QTest::newRow("text: skipped line named")
            << "text" << QByteArray("\tAnna\tB\t1,00\t1\t2\tDE\tS\tN\tP\tO\r\nM2\tB\tB\t1,00\t1\t2\tDE\tS\tN\tP\tO\r\n")
            << read << QStringList {"M2"} << QStringList {"77/Zeile 1"};
    }

    // Only the Mandat of each row read is compared, in order, so a lost or extra row shows up as a
    // list difference.
    void linesNotLost()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QStringList, mandates);
        QFETCH(QStringList, messages);
        const SourceReadResult r = read(input, reader);
        QCOMPARE(int(r.status), status);
        QStringList got;
        for (const SourceRow &row : r.rows)
            got << row.Mandat;
        QCOMPARE(got, mandates);
        compareMessages(r, messages);
    }

    // All input here goes through the CSV reader, and the message column holds the full text of
    // the single refusal.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("names"); // the rows read; empty: refused
        QTest::addColumn<QString>("message"); // "number/details" of the refusal
        QTest::newRow("utf-8 but one windows-1252 line: refused naming it")
            << QByteArray("M1;J\xC3\xBCrgen M\xC3\xBCller;B;1,00;1;2;DE;\r\nM2;B\xE4rbel;B;1,00;1;2;DE;\r\n"
                          "M3;Carl;B;1,00;1;2;DE;\r\nM4;K\xF6hler;B;1,00;1;2;DE;\r\n")
            << QStringList() << "123/Zeilen 2, 4";
        QTest::newRow("byte-order mark and one windows-1252 line: refused")
            << QByteArray("\xEF\xBB\xBFM1;Anna;B;1,00;1;2;DE;\r\nM2;B\xE4rbel;B;1,00;1;2;DE;\r\n") << QStringList()
            << "123/Zeile 2";
        QTest::newRow("windows-1252 throughout")
            << QByteArray("M1;J\xFCrgen;B;1,00;1;2;DE;\r\nM2;Anna;B;1,00;1;2;DE;\r\nM3;B\xE4rbel;B;1,00;1;2;DE;\r\n")
            << QStringList {QString::fromUtf8("Jürgen"), "Anna", QString::fromUtf8("Bärbel")} << QString();
        // The encoding decision ignores skipped lines, so a stray byte in a line without Mandat
        // does not refuse the file.
        QTest::newRow("utf-8 throughout, a skipped line in windows-1252 does not matter")
            << QByteArray("M1;J\xC3\xBCrgen;B;1,00;1;2;DE;\r\n;\xE4;;;;;;\r\nM2;Anna;B;1,00;1;2;DE;\r\n")
            << QStringList {QString::fromUtf8("Jürgen"), "Anna"} << QString();
    }

    // An empty message column means the read must complete with the listed names; otherwise
    // exactly one message must match in full.
    void encodings()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, names);
        QFETCH(QString, message);
        const SourceReadResult r = read(input, QStringLiteral("csv"));
        QStringList got;
        for (const SourceRow &row : r.rows)
            got << row.Name;
        QCOMPARE(got, names);
        if (message.isEmpty()) {
            QVERIFY(r.complete());
            return;
        }
        QCOMPARE(r.status, SourceReadResult::Status::Failed);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(QString::number(r.messages.first().number) + QLatin1Char('/') + r.messages.first().details, message);
    }

    // These cases check the row, line and size limits of the CSV reader, each refusing with a
    // single message and no rows.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("headers");
        QTest::addColumn<int>("rows"); // rows read; -1: refused
        QTest::addColumn<QString>("message"); // "number/details" of the refusal
        QByteArray full;
        // Builds 32767 rows, M1 to M32767, each ending in LF.
        for (int i = 1; i <= 32767; ++i)
            full += "M" + QByteArray::number(i) + ";A;B;1,00;37040044;1;DE;\n";
        QTest::newRow("32,767 rows after a heading and blank lines are read")
            << (QByteArray("Mandat;Name\n\n") + full + "\n\n") << true << 32767 << QString();
        // One more row fails the whole read at that line, and the message names both the line and
        // the payment number 32.768.
        QTest::newRow("row 32,768 ends the reading there")
            << (full + "M32768;A;B;1,00;37040044;1;DE;\n" + QByteArray(1000000, 'x')) << false << -1
            << "120/Zeile 32768 wäre die Zahlung 32.768.";
        QTest::newRow("a line without end")
            << (QByteArray("M1;A;B;1,00;37040044;1;DE;\n") + QByteArray(70 * 1024, '\0')) << false << -1
            << "121/Zeile 2";
        QTest::newRow("a quote that never closes is cut where it opened")
            << (QByteArray("M1;A;B;1,00;37040044;1;DE;\nM2;\"") + QByteArray(70 * 1024, '\n')) << false << -1
            << "121/Zeile 2";
        // 65 MiB of input is refused by its size. The expected text "122/" fixes only the message
        // number.
        QTest::newRow("more bytes than any payment list")
            << (QByteArray("M1;A;B;1,00;37040044;1;DE;\n") + QByteArray(65 * 1024 * 1024, '\n')) << false << -1
            << "122/";
    }

    void limits()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, headers);
        QFETCH(int, rows);
        QFETCH(QString, message);
        ImportSettings settings;
        settings.FirstRowHeaders = headers;
        const SourceReadResult r = CSVLesen(input, settings, &m_home->db());
        if (rows >= 0) {
            QVERIFY(r.complete());
            QCOMPARE(r.rows.size(), rows);
            QCOMPARE(r.rows.last().zeile, rows + 2);
            return;
        }
        QCOMPARE(r.status, SourceReadResult::Status::Failed);
        QVERIFY(r.rows.isEmpty());
        QCOMPARE(r.messages.size(), 1);
        const QString got = QString::number(r.messages.first().number) + QLatin1Char('/') + r.messages.first().details;
        QVERIFY2(got.startsWith(message), qPrintable(got));
    }

    // /dev/zero yields endless NUL bytes and no line break, so each reader must end on the line
    // limit instead of waiting for end of input. messages.value(0) returns a default-constructed
    // message rather than reading out of range if none was raised.
    void devicesAreReadAsStreams()
    {
        // A device reports no size and never ends: the reading stops at the line limit.
        for (const bool text : {false, true}) {
            const SourceReadResult r = text
                ? TextAnzeigen(QStringLiteral("/dev/zero"), QStringLiteral("Tab"), ImportSettings())
                : CSVAnzeigen(QStringLiteral("/dev/zero"), ImportSettings(), &m_home->db());
            QCOMPARE(r.status, SourceReadResult::Status::Failed);
            QCOMPARE(r.messages.value(0).number, 121);
        }
    }

    // Writes a one-line CSV into the test home and reads it back through CSVAnzeigen, which
    // computes the IBAN from the line's fields. A missing file given to TextAnzeigen stops with no
    // message rather than failing.
    void fromFile()
    {
        const QString path = m_home->path(QStringLiteral("liste.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("M1;Anna;B;1,00;37040044;532013000;DE;\r\n");
        file.close();
        const SourceReadResult r = CSVAnzeigen(path, ImportSettings(), &m_home->db());
        QVERIFY(r.complete());
        QCOMPARE(r.rows.at(0).IBAN, QStringLiteral("DE89370400440532013000"));

        const SourceReadResult missing
            = TextAnzeigen(m_home->path(QStringLiteral("fehlt.txt")), QStringLiteral("Tab"), ImportSettings());
        QCOMPARE(missing.status, SourceReadResult::Status::Stopped);
        QVERIFY(missing.messages.isEmpty());
    }
};

// Runs the tests without a GUI application object. The .moc include supplies the meta-object code
// for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestTextReader)
#include "tst_textreader.moc"
