/*
 * Tests IBAN computation, splitting and checking, the mod-97 remainder, the creditor identifier
 * check and the German account check. Before each test or data row, init opens a new TestHome, and
 * cleanup drops it afterwards. So layouts that addLayout writes into the Laender table never reach
 * the next row. clsIBAN, IbanBerechnen and IbanZerlegen read country layouts from that table: bank
 * code length, start position, account length and total length. IbanPruefen, Modulo97 and
 * GlaeubigerIdPruefen work on text alone, and KontoPruefen uses only the bank code and the
 * account. The computing and splitting tests also pass their results back through the check and
 * the splitter.
 */
#include "bank/iban.h"
#include "db/database.h"
#include "support/testsupport.h"

#include <QTest>

#include <memory>

// IBAN computation, splitting and checking on the delivered country table, the creditor
// identifier check and the account check against the Bundesbank methods.
class TestIban : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Inserts a made-up country with BLZStart fixed at 5 and ID 200; the QVariant parameters let a
    // test store SQL NULL in a length column.
    void addLayout(const QString &land, const QVariant &blzLaenge, const QVariant &maxKto, const QVariant &gesamt)
    {
        m_home->db().execute(QStringLiteral("INSERT INTO Laender (Land, Bezeichnung, BLZLaenge, MaxKto, GesamtLaenge, "
                                            "BLZStart, ID) VALUES (:land, 'Test', :blz, :kto, :ges, 5, 200)"),
                             {{QStringLiteral("land"), land},
                              {QStringLiteral("blz"), blzLaenge},
                              {QStringLiteral("kto"), maxKto},
                              {QStringLiteral("ges"), gesamt}});
    }

private slots:
    void init()
    {
        // QtTest runs init before every data row, so each row starts from an unchanged table.
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }

    void cleanup() { m_home.reset(); }

    // A default clsIBAN reads as zeros with an empty country until load succeeds.
    void layoutIsLoaded()
    {
        clsIBAN fresh;
        QCOMPARE(fresh.Konto(), quint8(0));
        QCOMPARE(fresh.GesamtLaenge(), quint8(0));
        QVERIFY(fresh.Land().isEmpty());

        clsIBAN de;
        // The lower-case code still finds the DE row, and Land comes back in upper case.
        QVERIFY(de.load(m_home->db(), QStringLiteral("de")));
        QCOMPARE(de.Land(), QStringLiteral("DE"));
        QCOMPARE(de.LaengeBLZ(), quint8(8));
        QCOMPARE(de.Konto(), quint8(10));
        QCOMPARE(de.GesamtLaenge(), quint8(22));
        // Start 5 follows the two country letters and the two check digits.
        QCOMPARE(de.StartBLZ(), quint8(5));

        clsIBAN unknown;
        // An unknown code makes load return false and leaves the fields at their defaults.
        QVERIFY(!unknown.load(m_home->db(), QStringLiteral("QQ")));
        QCOMPARE(unknown.LaengeBLZ(), quint8(0));
        QVERIFY(unknown.Land().isEmpty());
    }

    void ibanBerechnen_data()
    {
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("iban");

        // The check digits make the rearranged number leave remainder 1 modulo 97; the modulo97
        // row "German check string" traces this IBAN.
        QTest::newRow("DE") << "DE"
                            << "37040044"
                            << "532013000"
                            << "DE89370400440532013000";
        QTest::newRow("AT") << "AT"
                            << "19043"
                            << "234573201"
                            << "AT611904300234573201";
        QTest::newRow("CH") << "CH"
                            << "00762"
                            << "011623852957"
                            << "CH9300762011623852957";
        // The account is padded with leading zeros to MaxKto, which is 10 for DE, so "532013000"
        // and "0532013000" give the same IBAN.
        QTest::newRow("leading zeros") << "DE"
                                       << "37040044"
                                       << "0532013000"
                                       << "DE89370400440532013000";
        // Zeros beyond the layout lengths are removed: the bank code is cut to 8 digits and the
        // account to 10.
        QTest::newRow("more zeros than needed") << "DE"
                                                << "0037040044"
                                                << "000532013000"
                                                << "DE89370400440532013000";
        // Check digit 3 is written with two digits as "03".
        QTest::newRow("check digits below 10") << "DE"
                                               << "37040044"
                                               << "103"
                                               << "DE03370400440000000103";
        // An account longer than MaxKto is kept whole: 4 + 8 + 11 gives 23 characters instead of
        // the 22 DE has.
        QTest::newRow("account longer than MaxKto") << "DE"
                                                    << "37040044"
                                                    << "12345678901"
                                                    << "DE803704004412345678901";
        // Letters in the bank code are kept; only the account is padded to "0417164300".
        QTest::newRow("bank code of letters") << "NL"
                                              << "ABNA"
                                              << "417164300"
                                              << "NL91ABNA0417164300";
        // A country with no layout row gives empty text instead of an error.
        QTest::newRow("country without layout") << "QQ"
                                                << "1234"
                                                << "5678"
                                                << "";
        // A hyphen cannot appear in an IBAN, so the result is empty.
        QTest::newRow("character an IBAN cannot carry") << "DE"
                                                        << "3704-0044"
                                                        << "532013000"
                                                        << "";
    }

    void ibanBerechnen()
    {
        QFETCH(QString, land);
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        QFETCH(QString, iban);
        const QString computed = IbanBerechnen(m_home->db(), land, blz, konto);
        QCOMPARE(computed, iban);
        // Each computed IBAN must also pass IbanPruefen, which ties computation and check
        // together.
        if (!iban.isEmpty())
            QVERIFY(IbanPruefen(computed));
    }

    void longAccountMakesALongerIban()
    {
        const QString iban = IbanBerechnen(m_home->db(), QStringLiteral("DE"), QStringLiteral("37040044"),
                                           QStringLiteral("12345678901"));
        QCOMPARE(iban.size(), 23);
    }

    void ibanPruefen_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("valid");

        QTest::newRow("DE") << "DE89370400440532013000" << true;
        // Blanks are removed and letters are folded to upper case before checking.
        QTest::newRow("groups of four") << "DE89 3704 0044 0532 0130 00" << true;
        QTest::newRow("lower case") << "de89370400440532013000" << true;
        QTest::newRow("AT") << "AT611904300234573201" << true;
        QTest::newRow("CH") << "CH9300762011623852957" << true;
        QTest::newRow("letters in the BBAN") << "GB82WEST12345698765432" << true;
        QTest::newRow("longest layout") << "MT84MALT011000012345MTLCAST001S" << true;
        // Changing the check digits from 89 to 88 moves the remainder away from 1.
        QTest::newRow("check digits 88") << "DE88370400440532013000" << false;
        QTest::newRow("one digit wrong") << "DE89370400440532013001" << false;
        // Four characters hold no account; because blanks are removed before the length test, the
        // spaced row below fails too.
        QTest::newRow("four characters") << "DE89" << false;
        QTest::newRow("four characters after blanks") << " D E 8 9 " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hyphen") << "DE89-3704-0044-0532-0130-00" << false;
        QTest::newRow("umlaut") << "DE89370400440532013ä00" << false;
        QTest::newRow("IT") << "IT60X0542811101000000123456" << true;
        // Lower-case letters inside the account part are accepted as well.
        QTest::newRow("IT lower case") << "it60x0542811101000000123456" << true;
        // A letter that only becomes I when upper-cased is no IBAN letter.
        QTest::newRow("dotless i") << QString(QChar(0x0131)) + QStringLiteral("T60X0542811101000000123456") << false;
    }

    void ibanPruefen()
    {
        QFETCH(QString, iban);
        QFETCH(bool, valid);
        QCOMPARE(IbanPruefen(iban), valid);
    }

    void modulo97_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("remainder");

        // 1234567890123456789012345678901234 = 97 * 12727504022922234938271192823724 + 53
        QTest::newRow("34 digits") << "1234567890123456789012345678901234" << 53;
        // The account part, then D=13 and E=14, then the check digits 89 leave 1 for a valid IBAN.
        QTest::newRow("German check string") << "370400440532013000131489" << 1;
        // Leading zeros do not change the value, so this is 97 and leaves 0.
        QTest::newRow("leading zeros") << "0000000000000000000000000000000097" << 0;
        QTest::newRow("below 97") << "96" << 96;
        QTest::newRow("exactly 97") << "97" << 0;
        // Empty text gives 0, while a non-digit gives -1 instead of a remainder.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not a number") << "12a4" << -1;
    }

    void modulo97()
    {
        QFETCH(QString, digits);
        QFETCH(int, remainder);
        QCOMPARE(Modulo97(digits), remainder);
    }

    void modulo97AgreesWithPlainArithmetic()
    {
        // Every prefix of a long number, against a remainder computed digit by digit in 64 bits.
        const QString digits = QStringLiteral("98765432109876543210987654321098765432100123456789");
        // The reference keeps the running value below 97, so expected*10+9 stays far from 64-bit
        // overflow for each of the 50 prefixes.
        qint64 expected = 0;
        for (int i = 0; i < digits.size(); ++i) {
            expected = (expected * 10 + digits.at(i).digitValue()) % 97;
            QCOMPARE(Modulo97(digits.left(i + 1)), int(expected));
        }
    }

    void ibanZerlegen_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");

        // The account part is returned with its leading zero, padded to MaxKto.
        QTest::newRow("DE") << "DE89370400440532013000"
                            << "DE"
                            << "37040044"
                            << "0532013000";
        // The AT account part comes back with the 11 characters left after the five-digit bank
        // code in the 20-character IBAN.
        QTest::newRow("AT") << "AT611904300234573201"
                            << "AT"
                            << "19043"
                            << "00234573201";
        QTest::newRow("CH") << "CH9300762011623852957"
                            << "CH"
                            << "00762"
                            << "011623852957";
        // An account part of only "053" is padded to the 10 digits of the DE layout.
        QTest::newRow("short account part padded") << "DE8937040044053"
                                                   << "DE"
                                                   << "37040044"
                                                   << "0000000053";
        // Layout XX: bank code 4, account 6, total 16: the account is written with 8 digits.
        QTest::newRow("padded to the total length") << "XX001234123456"
                                                    << "XX"
                                                    << "1234"
                                                    << "00123456";
        // Letters in the bank code are kept, and the account part comes back as written.
        QTest::newRow("letters stay") << "NL91ABNA0417164300"
                                      << "NL"
                                      << "ABNA"
                                      << "0417164300";
    }

    void ibanZerlegen()
    {
        QFETCH(QString, iban);
        QFETCH(QString, land);
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        // The XX layout is added for every row, because cleanup removes it after each one.
        addLayout(QStringLiteral("XX"), 4, 6, 16);
        const IbanTeile teile = IbanZerlegen(m_home->db(), iban);
        QCOMPARE(teile.land, land);
        QCOMPARE(teile.blz, blz);
        QCOMPARE(teile.konto, konto);
    }

    void computedIbansSplitBack()
    {
        for (int konto : {1, 103, 532013000, 999999999}) {
            const QString iban
                = IbanBerechnen(m_home->db(), QStringLiteral("DE"), QStringLiteral("37040044"), QString::number(konto));
            const IbanTeile teile = IbanZerlegen(m_home->db(), iban);
            QCOMPARE(teile.blz, QStringLiteral("37040044"));
            // The comparison uses int because splitting pads the account, so 103 comes back as
            // "0000000103".
            QCOMPARE(teile.konto.toInt(), konto);
        }
    }

    void nullLayoutColumnFails()
    {
        // A QVariant of int type with no value stores NULL in MaxKto.
        addLayout(QStringLiteral("XN"), 4, QVariant(QMetaType::fromType<int>()), 16);
        try {
            IbanBerechnen(m_home->db(), QStringLiteral("XN"), QStringLiteral("1234"), QStringLiteral("5678"));
            QFAIL("no error");
        } catch (const DbError &e) {
            // A NULL layout column makes IbanBerechnen throw DbError with code 94; QFAIL is
            // reached only if nothing is thrown.
            QCOMPARE(e.code(), 94);
        }
        // Splitting reads the same layout row and must throw as well.
        QVERIFY_THROWS_EXCEPTION(DbError, IbanZerlegen(m_home->db(), QStringLiteral("XN001234567800")));
    }

    void glaeubigerIdPruefen_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");

        QTest::newRow("German example") << "DE98ZZZ09999999999" << true;
        // The three characters after the check digits do not change the result: ZZZ and ABC both
        // pass with 98.
        QTest::newRow("other business code") << "DE98ABC09999999999" << true;
        QTest::newRow("blanks and lower case") << "de98 zzz 0999 9999 999" << true;
        QTest::newRow("AT") << "AT61ZZZ01234567890" << true;
        QTest::newRow("FR") << "FR72ZZZ123456" << true;
        QTest::newRow("IT with letters") << "IT66ZZZA1B2C3D4E5F6G7H8" << true;
        QTest::newRow("ES") << "ES59ZZZX1234567L" << true;
        QTest::newRow("wrong check digits") << "DE97ZZZ09999999999" << false;
        QTest::newRow("one digit wrong") << "DE98ZZZ09999999998" << false;
        // Without a national part nothing is left to check, so the id fails.
        QTest::newRow("no national part") << "DE98ZZZ" << false;
        // The country must be letters and the check digits must be digits.
        QTest::newRow("digits as country") << "1298ZZZ09999999999" << false;
        QTest::newRow("letters as check digits") << "DEXXZZZ09999999999" << false;
        QTest::newRow("hyphen") << "DE98ZZZ0999-9999999" << false;
        // A valid IBAN still fails, since it is not a creditor id.
        QTest::newRow("an IBAN") << "DE89370400440532013000" << false;
        QTest::newRow("empty") << "" << false;
    }

    void glaeubigerIdPruefen()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(GlaeubigerIdPruefen(id), valid);
    }

    void kontoPruefen_data()
    {
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<int>("result");

        // The enum values are cast to int so that each data row carries a plain int column.
        const int gueltig = int(KontoPruefung::Gueltig);
        const int ungueltig = int(KontoPruefung::Ungueltig);
        const int unbekannt = int(KontoPruefung::Unbekannt);
        QTest::newRow("Commerzbank") << "37040044"
                                     << "532013000" << gueltig;
        QTest::newRow("leading zero") << "37040044"
                                      << "0532013000" << gueltig;
        QTest::newRow("ING") << "50010517"
                             << "0648489890" << gueltig;
        QTest::newRow("Commerzbank wrong") << "37040044"
                                           << "123456789" << ungueltig;
        QTest::newRow("ING wrong") << "50010517"
                                   << "5320130000" << ungueltig;
        // A letter or an eleventh digit makes the account invalid rather than unknown.
        QTest::newRow("letters in the account") << "37040044"
                                                << "53201300A" << ungueltig;
        QTest::newRow("eleven digits") << "37040044"
                                       << "12345678901" << ungueltig;
        // A bank code with no method, including a seven-digit one, gives Unbekannt instead of
        // Ungueltig.
        QTest::newRow("unknown bank") << "99999999"
                                      << "1234" << unbekannt;
        QTest::newRow("bank code too short") << "3704004"
                                             << "532013000" << unbekannt;
    }

    void kontoPruefen()
    {
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        QFETCH(int, result);
        QCOMPARE(int(KontoPruefen(blz, konto)), result);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestIban)
#include "tst_iban.moc"
