/*
 * Tests the list export end to end. exportListText turns a ListTable of headers, cell rows and
 * checked flags into UTF-8 bytes that begin with a byte-order mark, and exportListToFile writes
 * those bytes and reports an ExportResult. The data-driven layout test pins the exact bytes for
 * each separator and row choice. The file tests cover replacing an older file, a missing folder
 * and a folder without write permission. The last two tests read the output back through
 * decodeImportText with splitDelimited, and through the CSV reader CSVAnzeigen, to prove the
 * program can import what it exports.
 */
#include "support/testsupport.h"

#include "db/database.h"
#include "import/textreader.h"
#include "reports/listexport.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// The list export's file layout, its row selection, and the round trip through the program's
// own readers.
class TestListExport : public QObject
{
    Q_OBJECT

    static QByteArray bom() { return QByteArray("\xEF\xBB\xBF"); }

    // Returns an empty array when the file cannot be opened, so a missing file never equals
    // expected content, which always starts with the BOM.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Amounts as a German user sees them.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // Each row gives the table, the format, the row choice and the exact text after the BOM. Excel
    // output is separated by ';', text output by tabs, and every line ends in CRLF.
    void layout_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<bool>("excel");
        QTest::addColumn<bool>("checkedOnly");
        QTest::addColumn<QString>("expected");

        const QStringList abc {"A", "B", "C"};
        QTest::newRow("columns, no rows")
            << abc << QList<QStringList> {} << QList<bool> {} << true << false << "A;B;C\r\n";
        // A row shorter than the headers is padded with empty cells: {"x"} under A;B;C becomes
        // "x;;".
        QTest::newRow("row with its first cell only")
            << abc << QList<QStringList> {{"x"}} << QList<bool> {} << true << false << "A;B;C\r\nx;;\r\n";
        // The headers set the column count: the third cell of {"1","2","3"} under two headers is
        // dropped.
        QTest::newRow("cells beyond the headers are left out")
            << QStringList {"A", "B"} << QList<QStringList> {{"1", "2", "3"}} << QList<bool> {} << true << false
            << "A;B\r\n1;2\r\n";
        // With ExportRows::All the checked flags are ignored, so the unchecked first row is still
        // written.
        QTest::newRow("all rows, text") << abc << QList<QStringList> {{"1", "2", "3"}, {"4", "5", "6"}}
                                        << QList<bool> {false, true} << false << false
                                        << "A\tB\tC\r\n1\t2\t3\r\n4\t5\t6\r\n";
        QTest::newRow("checked rows") << abc << QList<QStringList> {{"1"}, {"2"}, {"3"}}
                                      << QList<bool> {true, false, true} << true << true << "A;B;C\r\n1;;\r\n3;;\r\n";
        // When no row is checked, only the header line remains; the file is not left empty.
        QTest::newRow("checked rows, none checked")
            << abc << QList<QStringList> {{"1"}, {"2"}} << QList<bool> {false, false} << true << true << "A;B;C\r\n";
        // Cells are written as displayed, so the German amount and date need no quoting even
        // though they hold dots, commas and a space.
        QTest::newRow("values as shown: amounts and dates unquoted")
            << QStringList {"Betrag", "Datum"} << QList<QStringList> {{"1.234,50 €", "15.01.2024"}} << QList<bool> {}
            << true << false << "Betrag;Datum\r\n1.234,50 €;15.01.2024\r\n";
        // A cell holding the separator, a quote or a line break is enclosed in quotes with inner
        // quotes doubled: Beitrag "Gold" becomes "Beitrag ""Gold""", and the CRLF stays inside the
        // quoted cell.
        QTest::newRow("separator, quote and line break quoted")
            << QStringList {"Name", "Zweck"}
            << QList<QStringList> {{"Müller; Söhne", "Beitrag \"Gold\"\r\nzweite Zeile"}} << QList<bool> {} << true
            << false << "Name;Zweck\r\n\"Müller; Söhne\";\"Beitrag \"\"Gold\"\"\r\nzweite Zeile\"\r\n";
        // Quoting follows the format's own separator: in text output a tab forces quotes, while a
        // semicolon is plain text.
        QTest::newRow("text: tab quoted, semicolon not")
            << QStringList {"Name", "Zweck"} << QList<QStringList> {{"a;b", "c\td"}} << QList<bool> {} << false << false
            << "Name\tZweck\r\na;b\t\"c\td\"\r\n";
    }

    void layout()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<bool>, checked);
        QFETCH(bool, excel);
        QFETCH(bool, checkedOnly);
        QFETCH(QString, expected);
        const ListTable table {headers, rows, checked};
        const QByteArray text = exportListText(table, excel ? ExportFormat::Excel : ExportFormat::Text,
                                               checkedOnly ? ExportRows::Checked : ExportRows::All);
        // The expected QString is converted to UTF-8 so umlauts and € compare byte for byte after
        // the BOM.
        QCOMPARE(text, bom() + expected.toUtf8());
    }

    void writesAndReplacesFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.csv"));
        // A longer file is created first, so the later comparison proves the export truncates
        // instead of overwriting in place.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer file that must disappear completely\r\n");
        old.close();

        const ListTable table {{"A", "B"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}, {true, false, true}};
        const ExportResult result = exportListToFile(table, path, ExportFormat::Excel, ExportRows::Checked);
        QVERIFY(result.written());
        QCOMPARE(result.rowsWritten, 2);
        // lastRow is the table index of the last row written: with rows 0 and 2 checked it is 2,
        // while rowsWritten counts 2.
        QCOMPARE(result.lastRow, 2);
        QCOMPARE(readAll(path), bom() + QByteArray("A;B\r\n1;2\r\n5;6\r\n"));

        const ExportResult none
            = exportListToFile(ListTable {{"A"}, {{"1"}}, {false}}, path, ExportFormat::Text, ExportRows::Checked);
        QVERIFY(none.written());
        // With nothing checked, the file is still written with its header, and lastRow is -1.
        QCOMPARE(none.lastRow, -1);
        QCOMPARE(readAll(path), bom() + QByteArray("A\r\n"));
    }

    void missingFolderFails()
    {
        QTemporaryDir dir;
        const ListTable table {{"A"}, {{"1"}}, {}};
        // A folder that does not exist yields Status::Failed with an error text; an empty path is
        // not written either.
        const ExportResult missing = exportListToFile(table, dir.filePath(QStringLiteral("fehlt/liste.csv")),
                                                      ExportFormat::Excel, ExportRows::All);
        QCOMPARE(missing.status, ExportResult::Status::Failed);
        QVERIFY(!missing.errorString.isEmpty());
        QVERIFY(!exportListToFile(table, QString(), ExportFormat::Excel, ExportRows::All).written());
    }

    void readOnlyFolderIsAccessDenied()
    {
        QTemporaryDir dir;
        const ListTable table {{"A"}, {{"1"}}, {}};
        const QString locked = dir.filePath(QStringLiteral("gesperrt"));
        QVERIFY(QDir().mkpath(locked));
        // The owner may read and enter the folder but not write into it.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString path = locked + QStringLiteral("/liste.csv");
        // Some users can write despite the permissions. The probe detects that, restores write
        // access so QTemporaryDir can delete the folder, and skips the test.
        QFile probe(path);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user may write into read-only folders");
        }
        const ExportResult denied = exportListToFile(table, path, ExportFormat::Excel, ExportRows::All);
        // Permission is restored before any check, because a failing QCOMPARE returns at once and
        // would leave the folder locked.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(denied.status, ExportResult::Status::AccessDenied);
        // A denied write leaves no partial file behind.
        QVERIFY(!QFile::exists(path));
    }

    // What the list showed comes back cell for cell, line breaks and quotes included.
    void roundTripThroughSplitter_data()
    {
        QTest::addColumn<bool>("excel");
        QTest::newRow("excel") << true;
        QTest::newRow("text") << false;
    }

    void roundTripThroughSplitter()
    {
        QFETCH(bool, excel);
        const ExportFormat format = excel ? ExportFormat::Excel : ExportFormat::Text;
        // The cells hold both formats' separators, quotes, a line break, a trailing quote and
        // empty cells, so each of them needs correct quoting to survive.
        const QList<QStringList> rows {{"M-1", "Müller; Söhne", "\"Gold\" Beitrag", "1.234,50 €"},
                                       {"M-2", "Tab\there", "zwei\r\nZeilen", ""},
                                       {"M-3", "Ende\"", "", "0,01 €"}};
        const ListTable table {{"Mandat", "Name", "Verwendungszweck", "Betrag"}, rows, {}};
        const QString text = decodeImportText(exportListText(table, format, ExportRows::All));
        // The splitter uses the separator that exportSeparator reports for the format, the same
        // one the export wrote.
        QList<QStringList> lines = splitDelimited(text, QString(exportSeparator(format)));
        // The final CRLF leaves a trailing line that splits into one empty cell; such lines are
        // dropped before counting.
        while (!lines.isEmpty() && lines.last() == QStringList {QString()})
            lines.removeLast();
        // Header plus three rows: the line break inside a quoted cell must not have started a new
        // line.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first(), table.headers);
        QCOMPARE(lines.mid(1), rows);
    }

    // The checked rows of a source list, exported as Excel, are what the CSV reader reads.
    void checkedRowsReadByCsvReader()
    {
        TestHome home;
        QVERIFY(home.open());
        const QStringList headers {"Mandat", "Name", "Verwendungszweck", "Betrag", "BLZ", "Konto",
                                   "Land",   "IBAN", "Strasse",          "Nr",     "PLZ", "Ort"};
        // Row M-2 is unchecked and must not reach the reader; the other names carry the separator,
        // quotes and umlauts.
        const QList<QStringList> rows {{"M-1", "Änne Köhler; Tochter", "Beitrag \"Gold\" 2027", "1.234,50", "50010517",
                                        "12345678", "DE", "DE43500105170012345678", "Hauptstraße", "1", "60311",
                                        "Frankfurt"},
                                       {"M-2", "nicht angehakt", "Beitrag", "5,00", "37040044", "532013000", "DE",
                                        "DE89370400440532013000", "", "", "", ""},
                                       {"M-3", "Jörg Weiß", "Beitrag 2027", "12,00", "10070000", "9876543", "DE",
                                        "DE67100700000009876543", "Ring", "2", "10115", "Berlin"}};
        const ListTable table {headers, rows, {true, false, true}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("DB_Export.csv"));
        QVERIFY(exportListToFile(table, path, ExportFormat::Excel, ExportRows::Checked).written());

        ImportSettings settings;
        settings.FirstRowHeaders = true;
        settings.FieldSeparator = QStringLiteral(";");
        // Reads the export the way a user's source file is read: first row as headers, ';' as
        // separator.
        const SourceReadResult read = CSVAnzeigen(path, settings, &home.db());
        QVERIFY2(read.complete(), qPrintable(read.detail));
        QCOMPARE(read.rows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // Read row 0 matches source row 0, and read row 1 matches source row 2, because
            // unchecked row 1 was skipped.
            const QStringList &expected = rows.at(i == 0 ? 0 : 2);
            const SourceRow &got = read.rows.at(i);
            QCOMPARE(got.Mandat, expected.at(0));
            QCOMPARE(got.Name, expected.at(1));
            QCOMPARE(got.Verwendungszweck, expected.at(2));
            QCOMPARE(got.BLZ, expected.at(4));
            // Konto is compared as a number, so a difference only in leading zeros does not fail
            // the check.
            QCOMPARE(got.Konto.toLongLong(), expected.at(5).toLongLong());
            QCOMPARE(got.IBAN, expected.at(7));
            // Amounts are compared as numbers, since the reader's text form of an amount may
            // differ from the source text.
            QCOMPARE(parseAmountTextForTest(got.Betrag), parseAmountTextForTest(expected.at(3)));
        }
    }

private:
    // Turns German amount text into a double: "1.234,50 €" loses the € and the thousands dot to
    // give "1234,50", then the comma becomes a point, giving 1234.5.
    static double parseAmountTextForTest(QString text)
    {
        text.remove(QStringLiteral("€")).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        return text.trimmed().toDouble();
    }
};

QTEST_GUILESS_MAIN(TestListExport)
#include "tst_listexport.moc"
