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

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    void cleanup()
    {
        m_home.reset();
        QLocale::setDefault(QLocale::c());
    }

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

        const int read = int(SourceReadResult::Status::Read);
        const int stopped = int(SourceReadResult::Status::Stopped);
        const int failed = int(SourceReadResult::Status::Failed);

        QTest::newRow("csv heading line only")
            << "csv" << true << ";" << false << QByteArray("Mandat;Name;Zweck;Betrag;BLZ;Konto;Land;IBAN\r\n") << read
            << 0 << 0 << QStringLiteral("0,00 €") << QStringList();
        QTest::newRow("csv IBAN gives bank code, account and country")
            << "csv" << false << ";" << false << QByteArray("M1; Anna ; Beitrag ;12,34;;;;DE89370400440532013000\r\n")
            << read << 1 << 1 << QStringLiteral("12,34 €")
            << QStringList {"0/Name=Anna", "0/Verwendungszweck=Beitrag",   "0/BLZ=37040044", "0/Konto=0532013000",
                            "0/Land=DE",   "0/IBAN=DE89370400440532013000"};
        QTest::newRow("csv IBAN computed from country, bank code and account")
            << "csv" << false << ";" << false << QByteArray("M1;Anna;Beitrag;1,00;37040044;532013000; DE ;\r\n") << read
            << 1 << 1 << QStringLiteral("1,00 €")
            << QStringList {"0/Land=DE", "0/BLZ=37040044", "0/Konto=532013000", "0/IBAN=DE89370400440532013000"};
        QTest::newRow("csv skip IBAN check computes the IBAN")
            << "csv" << false << ";" << true
            << QByteArray("M1;Anna;Beitrag;1,00;37040044;532013000;DE;DE02120300000000202051\r\n") << read << 1 << 1
            << QStringLiteral("1,00 €") << QStringList {"0/BLZ=37040044", "0/IBAN=DE89370400440532013000"};
        QTest::newRow("csv euro sign stays in the column")
            << "csv" << false << ";" << false
            << QByteArray("M1;Anna;B;70,00 \xE2\x82\xAC;37040044;1;DE;\r\nM2;Bert;B;1.450,25;37040044;2;DE;\r\n")
            << read << 2 << 2 << QStringLiteral("1.520,25 €")
            << QStringList {QString::fromUtf8("0/Betrag=70,00 €"), "1/Betrag=1.450,25"};
        QTest::newRow("text euro sign removed, blank kept")
            << "text" << false << "Tab" << false
            << QByteArray("M1\tAnna\tB\t70,00 \xE2\x82\xAC\t37040044\t1\tDE\tHauptstr.\t1\t50667\tK\xC3\xB6ln\r\n")
            << read << 1 << 1 << QStringLiteral("70,00 €")
            << QStringList {"0/Betrag=70,00 ", "0/Strasse=Hauptstr.",           "0/Nr=1",
                            "0/PLZ=50667",     QString::fromUtf8("0/Ort=Köln"), "0/IBAN="};
        QTest::newRow("empty first field skipped")
            << "csv" << false << ";" << false
            << QByteArray(";Anna;B;1,00;37040044;1;DE;\r\nM2;Bert;B;2,00;37040044;2;DE;\r\n") << read << 1 << 1
            << QStringLiteral("2,00 €") << QStringList {"0/Mandat=M2"};
        QTest::newRow("text line with 10 fields stops silently")
            << "text" << false << "Tab" << false
            << QByteArray("M1\tA\tB\t1,00\t1\t2\tDE\tS\tN\tP\tO\r\nM2\tA\tB\t1,"
                          "00\t1\t2\tDE\tS\tN\tP\r\nM3\tA\tB\t1\t1\t2\tDE\tS\tN\tP\tO\r\n")
            << stopped << 1 << -1 << QString() << QStringList {"0/Mandat=M1"};
        QTest::newRow("csv line with 7 fields stops silently")
            << "csv" << false << ";" << false << QByteArray("M1;A;B;1,00;1;2;DE;\r\nM2;A;B;1,00;1;2;DE\r\n") << stopped
            << 1 << -1 << QString() << QStringList {"0/Mandat=M1"};
        QTest::newRow("csv IBAN of an unknown country stops silently")
            << "csv" << false << ";" << false << QByteArray("M1;A;B;1,00;1;2;DE;\r\nM2;A;B;1,00;;;;XX12345\r\n")
            << stopped << 1 << -1 << QString() << QStringList {"0/Mandat=M1"};
        QTest::newRow("amount not a number empties the list")
            << "csv" << false << ";" << false << QByteArray("M1;A;B;1,00;1;2;DE;\r\nM2;A;B;zehn;1;2;DE;\r\n") << failed
            << 0 << -1 << QString() << QStringList();
        QTest::newRow("text amount not a number empties the list")
            << "text" << false << "Tab" << false << QByteArray("M1\tA\tB\t\t1\t2\tDE\tS\tN\tP\tO\r\n") << failed << 0
            << -1 << QString() << QStringList();
        QTest::newRow("tabs stay inside csv fields")
            << "csv" << false << ";" << false << QByteArray("M1;An\tna;B\tC;1,00;1;2;DE;\r\n") << read << 1 << 1
            << QStringLiteral("1,00 €") << QStringList {"0/Name=An\tna", "0/Verwendungszweck=B\tC"};
        QTest::newRow("quoted field with separator, quote and line break")
            << "csv" << false << ";" << false
            << QByteArray("\"M;1\";\"Anna \"\"die Erste\"\"\";\"Zeile 1\r\nZeile "
                          "2\";1,00;1;2;DE;\r\nM2;a\"b;x;2,00;1;2;DE;\r\n")
            << read << 2 << 2 << QStringLiteral("3,00 €")
            << QStringList {"0/Mandat=M;1", "0/Name=Anna \"die Erste\"", "0/Verwendungszweck=Zeile 1\r\nZeile 2",
                            "1/Name=a\"b"};
        QTest::newRow("utf-8 with byte-order mark and heading")
            << "csv" << true << ";" << false
            << QByteArray("\xEF\xBB\xBFMandat;Name;Zweck;Betrag;BLZ;Konto;Land;IBAN\r\nM1;J\xC3\xBCrgen "
                          "M\xC3\xBCller;Gr\xC3\xBC\xC3\x9F"
                          "e;1,00;1;2;DE;\r\n")
            << read << 1 << 1 << QStringLiteral("1,00 €")
            << QStringList {"0/Mandat=M1", QString::fromUtf8("0/Name=Jürgen Müller"),
                            QString::fromUtf8("0/Verwendungszweck=Grüße")};
        QTest::newRow("windows-1252 umlauts")
            << "csv" << false << ";" << false
            << QByteArray("M\xFC;J\xFCrgen M\xFCller;Gr\xFC\xDF"
                          "e \x80;1,00;1;2;DE;\r\n")
            << read << 1 << 1 << QStringLiteral("1,00 €")
            << QStringList {QString::fromUtf8("0/Mandat=Mü"), QString::fromUtf8("0/Name=Jürgen Müller"),
                            QString::fromUtf8("0/Verwendungszweck=Grüße €")};
        QTest::newRow("separator | and lines ending in LF")
            << "csv" << false << "|" << false << QByteArray("M1|A;B|C|1,00|1|2|DE|\nM2|D|E|2,00|1|2|DE|\n") << read << 2
            << 2 << QStringLiteral("3,00 €") << QStringList {"0/Name=A;B", "1/Mandat=M2"};
        QTest::newRow("separator Tab for csv")
            << "csv" << false << "Tab" << false << QByteArray("M1\tA;B\tC\t1,00\t1\t2\tDE\t\r") << read << 1 << 1
            << QStringLiteral("1,00 €") << QStringList {"0/Name=A;B"};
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

        ImportSettings settings;
        settings.FirstRowHeaders = headers;
        settings.FieldSeparator = separator;
        settings.SkipIbanCheck = skipIbanCheck;
        const SourceReadResult r = reader == QLatin1String("csv") ? CSVLesen(input, settings, &m_home->db())
                                                                  : TextLesen(input, separator, settings);
        QCOMPARE(int(r.status), status);
        QCOMPARE(r.rows.size(), rows);
        QCOMPARE(r.anzahl.value_or(-1), anzahl);
        QCOMPARE(r.gesamtbetrag, gesamtbetrag);
        for (const QString &cell : cells) {
            const qsizetype slash = cell.indexOf(QLatin1Char('/'));
            const qsizetype equals = cell.indexOf(QLatin1Char('='));
            const int row = cell.left(slash).toInt();
            const int column = int(SourceRow::columnNames().indexOf(cell.mid(slash + 1, equals - slash - 1)));
            QVERIFY2(column >= 0, qPrintable(cell));
            QCOMPARE(r.rows.at(row).cell(column), cell.mid(equals + 1));
        }
        if (status == int(SourceReadResult::Status::Failed)) {
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(r.messages.at(0).number, 36);
            QCOMPARE(r.messages.at(0).icon, ImportMessage::Icon::Information);
        } else {
            QVERIFY(r.messages.isEmpty());
        }
        if (status == int(SourceReadResult::Status::Read)) {
            // A completed read sets the dates and the kind of the header.
            QCOMPARE(r.header.Erstellungsdatum.value(), QDate(2026, 3, 10));
            QCOMPARE(r.header.Ausfuehrungsdatum.value(), QDate(2026, 3, 13));
            QCOMPARE(r.header.Satzart.value(), QStringLiteral("LK"));
        } else {
            QVERIFY(!r.header.Erstellungsdatum.has_value());
            QVERIFY(!r.header.Satzart.has_value());
        }
    }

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

QTEST_GUILESS_MAIN(TestTextReader)
#include "tst_textreader.moc"
