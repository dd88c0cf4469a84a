/*
 * Tests the DTAUS reader on byte arrays built by DtausFixture from A, C and E records, read back
 * through DTAUSLesen, DTAUSEinlesen and AusgabeC. Each test slot gets a fresh TestHome with an
 * open database, a German default locale and a fixed clock from init(), and cleanup() drops them
 * again. The data-driven cases check rows, header fields, control figures against the E record,
 * DIN 66003 characters, record lengths and the Failed status with message 33 for broken input. The
 * expected totals in the cases follow directly from the payments given, because every payment
 * shares one account number.
 */
#include "base/clock.h"
#include "import/dtausreader.h"
#include "support/testsupport.h"

#include "dtausfixture.h"

#include <QFile>
#include <QLocale>
#include <QTest>

#include <memory>

using DtausFixture::Payment;

// The DTAUS reader on files built in the real block layout, with the small bank directory.
class TestDtausReader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Points into the TestHome created in init(), so it is only valid between init() and
    // cleanup().
    Database *db() { return &m_home->db(); }

    // The default of no extensions gives a C record with no extension parts, one physical block of
    // 256 bytes as the recordsWithExtensions size check shows.
    static Payment payment(const QString &blz, qint64 cents, const QString &name, const QString &zweck,
                           const QList<QPair<QString, QString>> &extensions = {})
    {
        // Every payment gets account 1234567890, so an E record's account sum is that number times
        // the count, e.g. 2 × 1234567890 = 2469135780.
        return Payment {blz, QStringLiteral("1234567890"), cents, name, zweck, extensions};
    }

private slots:
    // Runs before every test slot, so each one starts with an empty home and the same date.
    void init()
    {
        // The expected amounts such as "4,00 €" and "1.234,56 €" depend on German number
        // formatting.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_home = std::make_unique<TestHome>();
        // A failed open stops the test here, so no slot runs against a missing database.
        QVERIFY(m_home->open());
        // The header test expects this date, 2026-03-10, as the creation date when the A record
        // gives none it can read.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }

    // Resetting the home before restoring the C locale leaves nothing from one slot for the next.
    void cleanup()
    {
        m_home.reset();
        QLocale::setDefault(QLocale::c());
    }

    void controlFigures_data()
    {
        // The E record as the file states it, against the C records read.
        QTest::addColumn<QByteArray>("data");
        // Number of C records the reader is expected to return as rows.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("anzahl"); // shown: the E record's count
        QTest::addColumn<QString>("gesamtbetrag"); // shown: the E record's sum
        QTest::addColumn<QStringList>("difference"); // lines of message 79; empty: no mismatch

        // Both payments use bank code 37040044, so the E record's bank code sum for two is
        // 74080088.
        const Payment a = payment(QStringLiteral("37040044"), 150, QStringLiteral("A"), QStringLiteral("1"));
        const Payment b = payment(QStringLiteral("37040044"), 250, QStringLiteral("B"), QStringLiteral("2"));
        const QByteArray c = DtausFixture::cRecord(a) + DtausFixture::cRecord(b);
        const QByteArray head = DtausFixture::aRecord();

        // With no C records and an E record of zero, nothing disagrees and no message is expected.
        QTest::newRow("A and E only, both zero")
            << (head + DtausFixture::eRecord(0, 0)) << 0 << 0 << QStringLiteral("0,00 €") << QStringList();
        QTest::newRow("figures agree") << (head + c + DtausFixture::eRecord(2, 400, {a, b})) << 2 << 2
                                       << QStringLiteral("4,00 €") << QStringList();
        // Twelve stated against none read gives the difference 12 and the full stated sum,
        // 1.234,56 €.
        QTest::newRow("A and E only, E states twelve")
            << (head + DtausFixture::eRecord(12, 123456)) << 0 << 12 << QStringLiteral("1.234,56 €")
            << QStringList {"Differenz: Anzahl 12, Summe 1.234,56 €"};
        // One of two records read leaves 1 record and 2,50 € unaccounted for, and the control sums
        // show only one account and one bank code.
        QTest::newRow("last C record missing")
            << (head + DtausFixture::cRecord(a) + DtausFixture::eRecord(2, 400, {a, b})) << 1 << 2
            << QStringLiteral("4,00 €")
            << QStringList {"Differenz: Anzahl 1, Summe 2,50 €",
                            "Summe der Kontonummern: E-Satz 2469135780, C-Sätze gelesen 1234567890",
                            "Summe der Bankleitzahlen: E-Satz 74080088, C-Sätze gelesen 37040044"};
        // Three read against two stated gives a negative difference, and the read sums are 3 ×
        // 1234567890 and 3 × 37040044.
        QTest::newRow("C record doubled")
            << (head + c + DtausFixture::cRecord(b) + DtausFixture::eRecord(2, 400, {a, b})) << 3 << 2
            << QStringLiteral("4,00 €")
            << QStringList {"Differenz: Anzahl -1, Summe -2,50 €",
                            "Summe der Kontonummern: E-Satz 2469135780, C-Sätze gelesen 3703703670",
                            "Summe der Bankleitzahlen: E-Satz 74080088, C-Sätze gelesen 111120132"};
        // A record length of 9999 makes the first record swallow the 42 records after it.
        QList<Payment> sixty(60, payment(QStringLiteral("37040044"), 100, QStringLiteral("A"), QStringLiteral("1")));
        // Only the first of the 60 records gets the oversized length; the others keep what the
        // fixture writes.
        sixty[0].recordLength = 9999;
        // Of 60 records 18 are read, so the difference is 42 and 42,00 €, and the read sums are 18
        // × 1234567890 = 22222222020 and 18 × 37040044 = 666720792.
        QTest::newRow("record length 9999") << DtausFixture::file(sixty) << 18 << 60 << QStringLiteral("60,00 €")
                                            << QStringList {"Differenz: Anzahl 42, Summe 42,00 €",
                                                            "Summe der Kontonummern: E-Satz 74074073400, C-Sätze "
                                                            "gelesen 22222222020",
                                                            "Summe der Bankleitzahlen: E-Satz 2222402640, C-Sätze "
                                                            "gelesen 666720792"};
        // Only the euro sum differs, so the difference line appears without the two control sum
        // lines.
        QTest::newRow("sum one cent off")
            << (head + c + DtausFixture::eRecord(2, 401, {a, b})) << 2 << 2 << QStringLiteral("4,01 €")
            << QStringList {"Differenz: Anzahl 0, Summe 0,01 €"};
        // Count and euro sum agree, but a payee's account or bank code is not the one the
        // ordering party's software wrote.
        Payment otherAccount = b;
        // One digit more makes the read account sum 2469135781, one above the stated 2469135780.
        otherAccount.konto = QStringLiteral("1234567891");
        QTest::newRow("account number changed")
            << (head + DtausFixture::cRecord(a) + DtausFixture::cRecord(otherAccount)
                + DtausFixture::eRecord(2, 400, {a, b}))
            << 2 << 2 << QStringLiteral("4,00 €")
            << QStringList {"Differenz: Anzahl 0, Summe 0,00 €",
                            "Summe der Kontonummern: E-Satz 2469135780, C-Sätze gelesen 2469135781"};
        Payment otherBank = b;
        // The read bank code sum becomes 37040044 + 50010517 = 87050561, while the count and euro
        // sum still agree.
        otherBank.blz = QStringLiteral("50010517");
        QTest::newRow("bank code changed")
            << (head + DtausFixture::cRecord(a) + DtausFixture::cRecord(otherBank)
                + DtausFixture::eRecord(2, 400, {a, b}))
            << 2 << 2 << QStringLiteral("4,00 €")
            << QStringList {"Differenz: Anzahl 0, Summe 0,00 €",
                            "Summe der Bankleitzahlen: E-Satz 74080088, C-Sätze gelesen 87050561"};
    }

    void controlFigures()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, rows);
        QFETCH(int, anzahl);
        QFETCH(QString, gesamtbetrag);
        QFETCH(QStringList, difference);
        // An empty country is passed here, and the header test shows the header IBAN is then
        // computed for Germany.
        const SourceReadResult r = DTAUSLesen(data, QString(), db());
        // The rows read stay for the workspace to show, also when the figures disagree.
        QVERIFY(r.complete());
        // Rows are counted from the C records read, not from the E record's count.
        QCOMPARE(r.rows.size(), rows);
        // The count comes from the E record, as in the "A and E only" rows where 12 is stated and
        // no rows are read.
        QCOMPARE(r.anzahl.value(), anzahl);
        QCOMPARE(r.gesamtbetrag, gesamtbetrag);
        // An empty expected list means no mismatch, so neither a difference nor any message may be
        // present.
        if (difference.isEmpty()) {
            QVERIFY(!r.abweichung.has_value());
            QVERIFY(r.messages.isEmpty());
            return;
        }
        QVERIFY(r.abweichung.has_value());
        // The difference keeps both the stated and the read count, so its own numbers can be
        // checked.
        QCOMPARE(r.abweichung->anzahlDatei, anzahl);
        QCOMPARE(r.abweichung->anzahlGelesen, rows);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.at(0).number, 79);
        QCOMPARE(r.messages.at(0).icon, ImportMessage::Icon::Warning);
        const QStringList lines = r.messages.at(0).text().split(QLatin1Char('\n'));
        // The E record line is located by its text, so lines before it in the message do not
        // affect the check.
        const qsizetype first
            = lines.indexOf(QStringLiteral("E-Satz: Anzahl %1, Summe %2").arg(anzahl).arg(gesamtbetrag));
        // A result of 0 would mean nothing stands before the E record line, and -1 that it is
        // missing; both fail and print the whole message.
        QVERIFY2(first > 0, qPrintable(lines.join(QLatin1Char('\n'))));
        // The line right after the E record line is skipped, and everything from two lines on must
        // equal the expected lines exactly, in order.
        QCOMPARE(lines.mid(first + 2), difference);
    }

    void din66003Characters_data()
    {
        // Names and texts as DTAUS writes them, and as they reach the workspace.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zweck");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedZweck");
        // The input uses bracket and tilde characters, which the reader is expected to return as
        // capital umlauts and sharp s.
        QTest::newRow("capitals and sharp s") << "M]LLER"
                                              << "STRA~ENFEST"
                                              << "K[SE UND \\L"
                                              << "MÜLLER"
                                              << "STRAßENFEST KÄSE UND ÖL ";
        // Curly braces and the bar are expected as small umlauts, while ordinary small letters
        // pass through unchanged.
        QTest::newRow("small umlauts") << "J{rg K|hler"
                                       << "Geb}hr"
                                       << "f}r M{rz"
                                       << "Järg Köhler"
                                       << "Gebühr für März ";
        // Text without any of these characters must come back unchanged.
        QTest::newRow("plain text stays") << "ERIKA MUSTER"
                                          << "BEITRAG 2026"
                                          << "JANUAR"
                                          << "ERIKA MUSTER"
                                          << "BEITRAG 2026 JANUAR ";
    }

    void din66003Characters()
    {
        QFETCH(QString, name);
        QFETCH(QString, zweck);
        QFETCH(QString, extension);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedZweck);
        // The one extension part has type 02, so its text is expected at the end of the
        // remittance; the A record name is also written in DIN 66003.
        const QByteArray data = DtausFixture::file(
            {payment(QStringLiteral("37040044"), 100, name, zweck, {{QStringLiteral("02"), extension}})},
            DtausFixture::aRecord(QStringLiteral("LK"), QStringLiteral("37040044"), QStringLiteral("B]RO M[RZ")));
        const SourceReadResult r = DTAUSLesen(data, QString(), db());
        QVERIFY2(r.complete(), qPrintable(r.detail));
        // The name field is compared padded with blanks to 27 characters.
        QCOMPARE(r.rows.at(0).Name, expectedName.leftJustified(27));
        // The remittance is the field and the extension text, each followed by one blank.
        QCOMPARE(r.rows.at(0).Verwendungszweck, expectedZweck);
        // The header name goes through the same character conversion as the rows.
        QCOMPARE(r.header.Kontoinhaber.value(), QStringLiteral("BÜRO MÄRZ"));
    }

    void reserveFieldsOfTheERecord_data()
    {
        // 0-based offsets within the E record and what is written there.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("content");
        // From offset 77 to the end of the 128-byte E record, 51 bytes.
        QTest::newRow("reserve after the sums, NUL") << 77 << QByteArray(51, '\0');
        // Five bytes just before the count, which starts at offset 10.
        QTest::newRow("reserve before the count, NUL") << 5 << QByteArray(5, '\0');
        // The thirteen bytes from offset 17 are filled with blanks and, in the next row, with NUL,
        // and neither may matter.
        QTest::newRow("DM sum, blanks") << 17 << QByteArray(13, ' ');
        QTest::newRow("DM sum, NUL") << 17 << QByteArray(13, '\0');
    }

    // Only the control fields are read at their positions; what fills the rest is no concern.
    void reserveFieldsOfTheERecord()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, content);
        QByteArray data
            = DtausFixture::file({payment(QStringLiteral("37040044"), 250, QStringLiteral("A"), QStringLiteral("1")),
                                  payment(QStringLiteral("37040044"), 100, QStringLiteral("B"), QStringLiteral("2"))});
        // The E record is the last 128 bytes, so this overwrites bytes inside it at the given
        // offset.
        data.replace(data.size() - 128 + offset, content.size(), content);
        const SourceReadResult r = DTAUSLesen(data, QString(), db());
        QVERIFY2(r.complete(), qPrintable(r.detail));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.anzahl.value(), 2);
        // 250 + 100 cents give 3,50 €, so the euro sum field must still be read correctly after
        // the change.
        QCOMPARE(r.gesamtbetrag, QStringLiteral("3,50 €"));
        QVERIFY(!r.abweichung.has_value());
        QVERIFY(r.messages.isEmpty());
    }

    void header()
    {
        // With no country chosen the header IBAN is computed for Germany; DDMMYY is no date text.
        const SourceReadResult r = DTAUSLesen(DtausFixture::file({}), QString(), db());
        QCOMPARE(r.header.Satzart.value(), QStringLiteral("LK"));
        QCOMPARE(r.header.BLZ.value(), QStringLiteral("37040044"));
        QCOMPARE(r.header.Kontoinhaber.value(), QStringLiteral("SPORTVEREIN KOELN"));
        QCOMPARE(r.header.Konto.value(), QStringLiteral("0532013000"));
        QCOMPARE(r.header.IBAN.value(), QStringLiteral("DE89370400440532013000"));
        QCOMPARE(r.header.BIC.value(), QStringLiteral("COBADEFFXXX"));
        QVERIFY(r.header.Bankname.value().startsWith(QLatin1String("Commerzbank")));
        QCOMPARE(r.header.Erstellungsdatum.value(), QDate(2026, 3, 10));
        // No execution date is expected when the A record's fixture default is used.
        QVERIFY(!r.header.Ausfuehrungsdatum.has_value());

        const SourceReadResult dated
            = DTAUSLesen(DtausFixture::file({},
                                            DtausFixture::aRecord(QStringLiteral("LK"), QStringLiteral("37040044"),
                                                                  QStringLiteral("X"), QStringLiteral("2.3.26"))),
                         QString(), db());
        // The date text "2.3.26" is read as day, month and year, giving 2 March 2026.
        QCOMPARE(dated.header.Erstellungsdatum.value(), QDate(2026, 3, 2));
    }

    void kindOfFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("satzart");
        QTest::newRow("LK") << "LK"
                            << "LK";
        QTest::newRow("GK") << "GK"
                            << "GK";
        QTest::newRow("AK") << "AK"
                            << "AK";
        // An unknown kind still reads completely, but leaves Satzart unset, so value_or gives the
        // empty string.
        QTest::newRow("unknown GB leaves the selection") << "GB"
                                                         << "";
    }

    void kindOfFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, satzart);
        const SourceReadResult r = DTAUSLesen(DtausFixture::file({}, DtausFixture::aRecord(kind)), QString(), db());
        QVERIFY(r.complete());
        // value_or keeps the comparison valid for the unset case of the GB row.
        QCOMPARE(r.header.Satzart.value_or(QString()), satzart);
    }

    void recordsWithExtensions()
    {
        // 0, 1, 2, 3, 5 and 7 extension parts one after another: every record must be found at
        // its real place, and every part read from its own position.
        const QList<Payment> payments {
            payment(QStringLiteral("37040044"), 250, QStringLiteral("Jürgen Müller"), QStringLiteral("Beitrag 1")),
            payment(QStringLiteral("50010517"), 1000, QStringLiteral("Bärbel Schäfer"), QStringLiteral("Beitrag 2"),
                    {{QStringLiteral("02"), QStringLiteral("Januar")}}),
            payment(
                QStringLiteral("10070000"), 2000, QStringLiteral("Jörg Weiß"), QStringLiteral("Beitrag 3"),
                {{QStringLiteral("02"), QStringLiteral("Februar")}, {QStringLiteral("03"), QStringLiteral("VEREIN")}}),
            payment(QStringLiteral("43060967"), 3000, QStringLiteral("SPORTVEREIN GRUEN-WEISS KOE"),
                    QStringLiteral("Beitrag 4"),
                    {{QStringLiteral("01"), QStringLiteral("LN E.V.")},
                     {QStringLiteral("02"), QStringLiteral("  Maerz  ")},
                     {QStringLiteral("02"), QStringLiteral("April")}}),
            payment(QStringLiteral("10020890"), 4000, QStringLiteral("Anne Gross"), QStringLiteral("Beitrag 5"),
                    {{QStringLiteral("02"), QStringLiteral("Teil 1")},
                     {QStringLiteral("02"), QStringLiteral("Teil 2")},
                     {QStringLiteral("02"), QStringLiteral("Teil 3")},
                     {QStringLiteral("03"), QStringLiteral("AUFTRAGGEBER")},
                     {QStringLiteral("02"), QStringLiteral("Teil 5")}}),
            payment(QStringLiteral("70150000"), 5000, QStringLiteral("Kaethe Jaeger"), QStringLiteral("Beitrag 6"),
                    {{QStringLiteral("01"), QStringLiteral("Abteilung Fussball")},
                     {QStringLiteral("02"), QStringLiteral("T1")},
                     {QStringLiteral("02"), QStringLiteral("T2")},
                     {QStringLiteral("02"), QStringLiteral("T3")},
                     {QStringLiteral("02"), QStringLiteral("T4")},
                     {QStringLiteral("02"), QStringLiteral("T5")},
                     {QStringLiteral("02"), QStringLiteral("T6")}}),
        };
        const QByteArray data = DtausFixture::file(payments);
        // The records take 256, 256, 256, 384, 384 and 512 bytes for 0, 1, 2, 3, 5 and 7 extension
        // parts, between the 128-byte A and E records.
        QCOMPARE(data.size(), 128 + 256 + 256 + 256 + 384 + 384 + 512 + 128);
        // Passing DE sets each row's Land; the rows still carry BLZ and Konto, and IBAN stays
        // empty.
        const SourceReadResult r = DTAUSLesen(data, QStringLiteral("DE"), db());
        QVERIFY2(r.complete(), qPrintable(r.detail));
        QCOMPARE(r.rows.size(), 6);

        // Mandates are the running position of the record, padded to four digits.
        const QStringList mandates {"0001", "0002", "0003", "0004", "0005", "0006"};
        // Plain names come back as the fixture wrote them in 27 characters; a type 01 part is
        // appended to the name, directly after a full 27-character field and after one blank
        // otherwise.
        const QStringList names {QString::fromLatin1(DtausFixture::text(QStringLiteral("Jürgen Müller"), 27)),
                                 QString::fromLatin1(DtausFixture::text(QStringLiteral("Bärbel Schäfer"), 27)),
                                 QString::fromLatin1(DtausFixture::text(QStringLiteral("Jörg Weiß"), 27)),
                                 QStringLiteral("SPORTVEREIN GRUEN-WEISS KOELN E.V."),
                                 QString::fromLatin1(DtausFixture::text(QStringLiteral("Anne Gross"), 27)),
                                 QStringLiteral("Kaethe Jaeger Abteilung Fussball")};
        // Type 02 parts are added with one blank after each and surrounding blanks trimmed, as "
        // Maerz  " shows; type 03 parts do not appear in the remittance.
        const QStringList remittances {QStringLiteral("Beitrag 1").leftJustified(27),
                                       QStringLiteral("Beitrag 2 Januar "),
                                       QStringLiteral("Beitrag 3 Februar "),
                                       QStringLiteral("Beitrag 4 Maerz April "),
                                       QStringLiteral("Beitrag 5 Teil 1 Teil 2 Teil 3 Teil 5 "),
                                       QStringLiteral("Beitrag 6 T1 T2 T3 T4 T5 T6 ")};
        const QStringList amounts {"2,50", "10,00", "20,00", "30,00", "40,00", "50,00"};
        for (int i = 0; i < 6; ++i) {
            const SourceRow &row = r.rows.at(i);
            QCOMPARE(row.Mandat, mandates.at(i));
            QCOMPARE(row.Name, names.at(i));
            QCOMPARE(row.Verwendungszweck, remittances.at(i));
            QCOMPARE(row.Betrag, amounts.at(i));
            QCOMPARE(row.BLZ, payments.at(i).blz);
            QCOMPARE(row.Konto, QStringLiteral("1234567890"));
            // Land comes from the country passed to DTAUSLesen, not from the file.
            QCOMPARE(row.Land, QStringLiteral("DE"));
            QVERIFY(row.IBAN.isEmpty());
            // All these bank codes are expected to be in the small bank directory, so no row is
            // marked.
            QVERIFY(!row.marked);
            QVERIFY(!row.checked);
        }
        QCOMPARE(r.anzahl.value(), 6);
        // 2,50 + 10 + 20 + 30 + 40 + 50 gives 152.5.
        QCOMPARE(r.summe.value(), 152.5);
    }

    void remittanceCutTo140()
    {
        QList<QPair<QString, QString>> parts;
        // Thirteen parts of 27 characters each give far more than 140 characters, so the
        // remittance must be cut.
        for (int i = 0; i < 13; ++i)
            parts << qMakePair(QStringLiteral("02"), QStringLiteral("Zeile %1 ").arg(i).leftJustified(27, 'x'));
        const SourceReadResult r
            = DTAUSLesen(DtausFixture::file(
                             {payment(QStringLiteral("37040044"), 1, QStringLiteral("A"), QStringLiteral("Z"), parts)}),
                         QString(), db());
        QVERIFY(r.complete());
        // The result is exactly 140 characters long, starting with the field "Z" and the first
        // part.
        QCOMPARE(r.rows.at(0).Verwendungszweck.size(), 140);
        QVERIFY(r.rows.at(0).Verwendungszweck.startsWith(QLatin1String("Z Zeile 0 xxx")));
    }

    void unknownBankCodes()
    {
        // The last row is checked like every other.
        const SourceReadResult r = DTAUSLesen(
            DtausFixture::file({payment(QStringLiteral("12345678"), 100, QStringLiteral("A"), QStringLiteral("1")),
                                payment(QStringLiteral("37040044"), 100, QStringLiteral("B"), QStringLiteral("2")),
                                payment(QStringLiteral("87654321"), 100, QStringLiteral("C"), QStringLiteral("3"))}),
            QStringLiteral("DE"), db());
        QVERIFY(r.complete());
        // Two of the three codes are not in the small bank directory, and each unknown one is
        // counted.
        QCOMPARE(r.unbekannteBankleitzahlen, 2);
        // Unknown bank codes mark their rows, and the first and last rows are checked like the
        // middle one.
        QCOMPARE(r.rows.at(0).marked, true);
        QCOMPARE(r.rows.at(1).marked, false);
        QCOMPARE(r.rows.at(2).marked, true);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.at(0).number, 76);
        // Message 76 ends with the number of unknown bank codes.
        QVERIFY(r.messages.at(0).text().endsWith(QLatin1String(" 2")));
        // Unknown bank codes are no read error: the E count is still there.
        QCOMPARE(r.anzahl.value(), 3);
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("rowsKept");

        const Payment good = payment(QStringLiteral("37040044"), 100, QStringLiteral("A"), QStringLiteral("1"));
        Payment threeParts = good;
        threeParts.extensions = {{QStringLiteral("02"), QStringLiteral("a")},
                                 {QStringLiteral("02"), QStringLiteral("b")},
                                 {QStringLiteral("02"), QStringLiteral("c")}};
        QByteArray truncated
            = DtausFixture::aRecord() + DtausFixture::cRecord(good) + DtausFixture::cRecord(threeParts);
        // The second record takes 384 bytes, so 284 remain and its third block has only 28 of its
        // 128 bytes.
        truncated.chop(100); // the third block of the second record is cut short …
        truncated += DtausFixture::eRecord(2, 200, {good, threeParts}); // … and the E record follows it

        QByteArray badLength = DtausFixture::file({good, good, good});
        // 128 + 256 is the start of the second C record, whose first four bytes hold its record
        // length.
        badLength.replace(128 + 256, 4, "02x5");

        QByteArray amount = DtausFixture::file({good, good});
        // An 11-character field at offset 79 of the second C record gets a letter in it, so only
        // the first record is kept.
        amount.replace(128 + 256 + 79, 11, "0000000A250");

        // Only the 128-byte A record, with no room for a C or E record.
        QTest::newRow("shorter than 256") << DtausFixture::aRecord() << 0;
        QTest::newRow("truncated record") << truncated << 1;
        QTest::newRow("record length not a number") << badLength << 1;
        QTest::newRow("amount not a number") << amount << 1;
        QByteArray badCount = DtausFixture::file({good});
        // The count is the 7-character field at offset 10 of the E record.
        badCount.replace(badCount.size() - 128 + 10, 7, "00000x1");
        QTest::newRow("E count not a number") << badCount << 1;
        QByteArray badAccounts = DtausFixture::file({good});
        // The account sum is the 17-character field at offset 30 of the E record.
        badAccounts.replace(badAccounts.size() - 128 + 30, 17, QByteArray(17, '\0'));
        QTest::newRow("E sum of account numbers NUL") << badAccounts << 1;
        QByteArray badAccount = DtausFixture::file({good});
        // The account number is the 10-character field at offset 21 of the first C record, so no
        // row is kept.
        badAccount.replace(128 + 21, 10, "12345X7890");
        QTest::newRow("account number not a number") << badAccount << 0;
    }

    void brokenFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, rowsKept);
        const SourceReadResult r = DTAUSLesen(data, QString(), db());
        // Failed input keeps the rows read before the error, but leaves no E count.
        QCOMPARE(r.status, SourceReadResult::Status::Failed);
        QCOMPARE(r.rows.size(), rowsKept);
        QVERIFY(!r.detail.isEmpty());
        QCOMPARE(r.messages.size(), 1);
        // Every kind of break is reported with the same message number, 33, as a warning.
        QCOMPARE(r.messages.at(0).number, 33);
        QCOMPARE(r.messages.at(0).icon, ImportMessage::Icon::Warning);
        QVERIFY(!r.anzahl.has_value());
    }

    void recordLengths_data()
    {
        QTest::addColumn<int>("lengthField");
        QTest::addColumn<int>("physical");
        QTest::newRow("0187") << 187 << 256;
        QTest::newRow("0216") << 216 << 256;
        QTest::newRow("0245") << 245 << 256;
        QTest::newRow("0274") << 274 << 384;
        QTest::newRow("0361") << 361 << 384;
        QTest::newRow("0390") << 390 << 512;
        QTest::newRow("0477") << 477 << 512;
        QTest::newRow("0622") << 622 << 768;
        QTest::newRow("0000") << 0 << 256;
    }

    void recordLengths()
    {
        QFETCH(int, lengthField);
        QFETCH(int, physical);
        // Each extension part adds 29 to the length field on top of 187, e.g. 274 gives (274 −
        // 187) / 29 = 3 parts; below 187 no parts are added.
        const int parts = lengthField < 187 ? 0 : (lengthField - 187) / 29;
        Payment p = payment(QStringLiteral("37040044"), 100, QStringLiteral("A"), QStringLiteral("1"));
        for (int i = 0; i < parts; ++i)
            p.extensions << qMakePair(QStringLiteral("03"), QStringLiteral("x"));
        p.recordLength = lengthField;
        // The physical size rounds up to whole 128-byte blocks with at least two, so 245 stays at
        // 256 while 274 needs 384 and 622 needs 768.
        QCOMPARE(DtausFixture::cRecord(p).size(), physical);
        // Two such records one after the other, and one with a single block more in between.
        Payment other = p;
        other.extensions << qMakePair(QStringLiteral("03"), QStringLiteral("y"));
        other.extensions << qMakePair(QStringLiteral("03"), QStringLiteral("y"));
        other.extensions << qMakePair(QStringLiteral("03"), QStringLiteral("y"));
        // Setting -1 leaves the length field of this record to the fixture.
        other.recordLength = -1;
        const QByteArray data = DtausFixture::file({p, other, p});
        int recordLength = 0;
        SourceList rows;
        const QString text = QString::fromLatin1(data);
        // The text between the A and E records is passed, 128 bytes removed from each end, along
        // with its size.
        QVERIFY(AusgabeC(text.mid(128, text.size() - 256), text.size() - 256, recordLength, QString(), rows));
        QCOMPARE(rows.size(), 3);
        // After reading, the out-parameter holds the physical length, which this test expects to
        // match the size of p.
        QCOMPARE(recordLength, physical);
        // The third row's mandate shows the third record was found after the longer one in
        // between.
        QCOMPARE(rows.at(2).Mandat, QStringLiteral("0003"));
    }

    void trailerWithLineBreak()
    {
        QByteArray data
            = DtausFixture::file({payment(QStringLiteral("37040044"), 100, QStringLiteral("A"), QStringLiteral("1"))});
        // A line break after the E record must not stop the read or change the figures.
        data += "\r\n";
        const SourceReadResult r = DTAUSLesen(data, QString(), db());
        QVERIFY(r.complete());
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.anzahl.value(), 1);
        QCOMPARE(r.summe.value(), 1.0);
    }

    void moreThan32767Records()
    {
        const QByteArray record
            = DtausFixture::cRecord(payment(QStringLiteral("37040044"), 1, QStringLiteral("A"), QStringLiteral("1")));
        QByteArray data = DtausFixture::aRecord();
        // Room for the A and E records and 32768 records of 256 bytes each.
        data.reserve(128 * 2 + 256 * 32768);
        for (int i = 0; i < 32768; ++i)
            data += record;
        data += DtausFixture::eRecord(32768, 32768);
        // No database is passed, so this read does not depend on the bank directory.
        const SourceReadResult r = DTAUSLesen(data, QString(), nullptr);
        QCOMPARE(r.status, SourceReadResult::Status::Failed);
        // At most 32767 rows are kept; the next record makes the read fail.
        QCOMPARE(r.rows.size(), 32767);
        // The last kept row has the running number 32767 as its mandate, more than four digits
        // without padding.
        QCOMPARE(r.rows.last().Mandat, QStringLiteral("32767"));
        QCOMPARE(r.messages.at(0).number, 33);
    }

    void fileOnDisk()
    {
        // The file goes into the test home, so cleanup() removes it with the home.
        const QString path = m_home->path(QStringLiteral("test.dat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            DtausFixture::file({payment(QStringLiteral("37040044"), 250, QStringLiteral("A"), QStringLiteral("1"))}));
        file.close();
        // DTAUSEinlesen reads the file from disk, and its result is expected to match that of
        // DTAUSLesen on the same bytes.
        const SourceReadResult r = DTAUSEinlesen(path, QString(), db());
        QVERIFY(r.complete());
        QCOMPARE(r.rows.at(0).Betrag, QStringLiteral("2,50"));

        // A file that does not exist fails with the same message, 33, as broken content.
        const SourceReadResult missing = DTAUSEinlesen(m_home->path(QStringLiteral("fehlt.dat")), QString(), db());
        QCOMPARE(missing.status, SourceReadResult::Status::Failed);
        QCOMPARE(missing.messages.at(0).number, 33);
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestDtausReader)
#include "tst_dtausreader.moc"
