/*
 * Checks the SEPA helpers one call at a time: the two kinds of order, the code lists the dialogs
 * show, the conversion of text to the banks' character set, XML escaping and cutting, the element
 * fragments clsSEPA builds, mandate formatting, amount parsing and formatting to the cent, dates,
 * proposed execution dates counted in settlement days, and file paths. Most checks are data
 * driven: a _data slot fills a table, and the slot of the same name fetches each row and compares
 * one result. initTestCase makes German the default locale for the whole run, which the checks
 * that pass no locale rely on. Expected strings are compared exactly, including blanks, tabs and
 * line ends.
 */
#include "sepa/amounttext.h"
#include "sepa/clssepa.h"
#include "sepa/paymentrow.h"
#include "sepa/sepachecks.h"
#include "sepa/sepacodes.h"
#include "sepa/sepatext.h"
#include "sepa/sepawriter.h"

#include <QTest>

#include <cmath>

// The code lists, the text conversions and the element fragments: pure functions and data.
class TestSepaCodes : public QObject
{
    Q_OBJECT

private slots:
    // Set once for all slots, so German number formats are the default wherever no locale is
    // passed.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void kinds()
    {
        // Looked up by code; the entry carries the pain version, the root and transaction element
        // names, the file name and the dialog text.
        const SepaArtInfo *dd = sepaArtVonCode(QStringLiteral("DD"));
        QVERIFY(dd);
        QCOMPARE(dd->painVersion, QStringLiteral("pain.008.001.08"));
        QCOMPARE(dd->rootElement, QStringLiteral("CstmrDrctDbtInitn"));
        QCOMPARE(dd->transactionElement, QStringLiteral("DrctDbtTxInf"));
        QCOMPARE(dd->dateiname, QStringLiteral("SEPA-LST.XML"));
        QCOMPARE(dd->dialogOption, QStringLiteral("SEPA Lastschrift"));
        // Flag 1 is the credit transfer; the same numbers serve as SepaArt values in proposals.
        const SepaArtInfo *trf = sepaArtVonFlag(1);
        QVERIFY(trf);
        QCOMPARE(trf->code, QStringLiteral("TRF"));
        QCOMPARE(trf->painVersion, QStringLiteral("pain.001.001.09"));
        QCOMPARE(trf->rootElement, QStringLiteral("CstmrCdtTrfInitn"));
        QCOMPARE(trf->transactionElement, QStringLiteral("CdtTrfTxInf"));
        QCOMPARE(trf->dateiname, QStringLiteral("SEPA-UEB.XML"));
        QCOMPARE(trf->dialogOption, QStringLiteral("SEPA Überweisung"));
        // The code lookup is case sensitive, and an unknown flag yields a null pointer, not a
        // default kind.
        QVERIFY(!sepaArtVonCode(QStringLiteral("dd")));
        QVERIFY(!sepaArtVonFlag(2));
    }

    void codeLists()
    {
        // Three record kinds and no preselected row (-1); line() joins code and label with a tab.
        const SepaCodeList satzarten = SatzartenFuellen();
        QCOMPARE(satzarten.rows.size(), 3);
        QCOMPARE(satzarten.rows.at(0).line(), QStringLiteral("LK\tLastschrift"));
        QCOMPARE(satzarten.rows.at(1).line(), QStringLiteral("AK\tAbbuchung"));
        QCOMPARE(satzarten.rows.at(2).line(), QStringLiteral("GK\tGutschrift"));
        QCOMPARE(satzarten.selectedRow, -1);
        QCOMPARE(satzarten.columns.at(0).caption, QStringLiteral("ID"));
        QCOMPARE(satzarten.columns.at(0).width, 350);
        QCOMPARE(satzarten.columns.at(1).caption, QStringLiteral("Bezeichnung"));
        QCOMPARE(satzarten.columns.at(1).width, 1500);
        // The two column settings differ by one, so valueColumn and shownColumn cannot share a
        // counting base.
        QCOMPARE(satzarten.valueColumn, 1);
        QCOMPARE(satzarten.shownColumn, 2);

        // German labels for the four sequence types, with the first row (FRST) preselected.
        const SepaCodeList de = SequenzTypenFuellen(QStringLiteral("DE"));
        QCOMPARE(de.columns.at(0).width, 750);
        QCOMPARE(de.columns.at(1).caption, QStringLiteral("key"));
        QCOMPARE(de.columns.at(1).width, 1200);
        QStringList lines;
        for (const SepaCodeRow &row : de.rows)
            lines << row.line();
        QCOMPARE(
            lines,
            QStringList({QStringLiteral("FRST\tErst-Lastschrift"), QStringLiteral("RCUR\tFolge-Lastschrift"),
                         QStringLiteral("OOFF\tEinmal-Lastschrift"), QStringLiteral("FNAL\tletztmalige Lastschrift")}));
        QCOMPARE(de.selectedRow, 0);
        // The country code picks the language of the labels; "GB" gives English.
        const SepaCodeList gb = SequenzTypenFuellen(QStringLiteral("GB"));
        QCOMPARE(gb.rows.at(1).label, QStringLiteral("Recurring direct debit"));
        QCOMPARE(gb.rows.at(3).label, QStringLiteral("Final direct debit"));
        // A country without a list yields no rows and no selection.
        const SepaCodeList other = SequenzTypenFuellen(QStringLiteral("FR"));
        QVERIFY(other.rows.isEmpty());
        QCOMPARE(other.selectedRow, -1);

        // Only what the writer takes is offered: the banks no longer accept COR1.
        const SepaCodeList arten = LastschriftArtenFuellen(QStringLiteral("DE"));
        QCOMPARE(arten.rows.size(), 2);
        QCOMPARE(arten.rows.at(0).line(), QStringLiteral("CORE\tBasis-Lastschrift"));
        QCOMPARE(arten.rows.at(1).line(), QStringLiteral("B2B\tFirmen-Lastschrift"));
        // Days proposed ahead per instrument: six for CORE, one for B2B, as counted in proposals.
        QCOMPARE(arten.rows.at(0).proposedDays, 6);
        QCOMPARE(arten.rows.at(1).proposedDays, 1);
        QCOMPARE(LastschriftArtenFuellen(QStringLiteral("GB")).rows.at(1).label, QStringLiteral("B2B direct debit"));
        // indexOfCode returns the row position or -1, including for COR1, which is no longer
        // offered.
        QCOMPARE(arten.indexOfCode(QStringLiteral("B2B")), 1);
        QCOMPARE(arten.indexOfCode(QStringLiteral("COR1")), -1);
        QCOMPARE(arten.indexOfCode(QStringLiteral("XYZ")), -1);

        // Flag 0 gives the direct-debit pain version, 1 the transfer version; any other flag gives
        // no rows.
        QCOMPARE(PainVersionFuellen(0).rows.at(0).line(), QStringLiteral("EU\tpain.008.001.08"));
        QCOMPARE(PainVersionFuellen(1).rows.at(0).line(), QStringLiteral("EU\tpain.001.001.09"));
        QCOMPARE(PainVersionFuellen(1).selectedRow, 0);
        QVERIFY(PainVersionFuellen(2).rows.isEmpty());
    }

    void sepaText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("keepLength");
        QTest::addColumn<QString>("expected");
        // Without keepLength the result is exactly 27 characters long, padded with blanks or cut.
        const QString blanks(27, QLatin1Char(' '));
        // Empty input gives 27 blanks even when keepLength is set.
        QTest::newRow("empty") << QString() << false << blanks;
        QTest::newRow("empty kept") << QStringLiteral("") << true << blanks;
        // Umlauts are spelled out and "&" escaped, so the text grows; keepLength leaves it at any
        // length.
        QTest::newRow("company") << QStringLiteral("Müller & Söhne (GmbH)") << true
                                 << QStringLiteral("Mueller &amp; Soehne (GmbH)");
        QTest::newRow("euro") << QStringLiteral("Größe: 5 €") << true << QStringLiteral("Groesse: 5 EUR");
        QTest::newRow("invoice keeps the basic set") << QStringLiteral("Rechnung R-4711/2026 (Miete) +?:.,") << true
                                                     << QStringLiteral("Rechnung R-4711/2026 (Miete) +?:.,");
        QTest::newRow("german banks' additions")
            << QStringLiteral("A & B * $ %") << true << QStringLiteral("A &amp; B * $ %");
        // Characters outside every set turn into blanks, except the backtick, which becomes an
        // apostrophe and is then escaped.
        QTest::newRow("outside every set") << QStringLiteral("~^`|@#{}\\") << true << QStringLiteral("  &apos;      ");
        QTest::newRow("accents") << QStringLiteral("José Łukasz Ørsted Çelik Straáe") << true
                                 << QStringLiteral("Jose Lukasz Orsted Celik Straae");
        QTest::newRow("greek") << QStringLiteral("Ωmega Σ") << true << QStringLiteral("Omega S");
        // The emoji and the exclamation mark each end as one blank, so the result is "Danke"
        // followed by three blanks.
        QTest::newRow("emoji") << QStringLiteral("Danke ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("!")
                               << true << QStringLiteral("Danke   ");
        QTest::newRow("capitals") << QStringLiteral("ÄÖÜ ÉÝÚ éýú") << true << QStringLiteral("AeOeUe EYU eyu");
        // Angle brackets become blanks; double and single quotes become apostrophes, escaped as
        // &apos;.
        QTest::newRow("entities") << QStringLiteral("<a> \"b\" 'c'") << true
                                  << QStringLiteral(" a  &apos;b&apos; &apos;c&apos;");
        QTest::newRow("passes") << QStringLiteral("Nr. 12, Satz: 3,50 x") << true
                                << QStringLiteral("Nr. 12, Satz: 3,50 x");
        QTest::newRow("padded") << QStringLiteral("Beitrag") << false
                                << QStringLiteral("Beitrag") + QString(20, QLatin1Char(' '));
        // The first 27 characters are kept, which ends the text after "bis".
        QTest::newRow("cut") << QStringLiteral("Mitgliedsbeitrag Januar bis Dezember") << false
                             << QStringLiteral("Mitgliedsbeitrag Januar bis");
        // "Ü" becomes "Ue" at positions 27 and 28: only its "U" remains.
        QTest::newRow("straddling") << QStringLiteral("abcdefghijklmnopqrstuvwxyzÜber") << false
                                    << QStringLiteral("abcdefghijklmnopqrstuvwxyzU");
        // Escaping comes before the cut: 24 letters plus "&amp;" is 29 characters, and the cut at
        // 27 leaves "&am".
        QTest::newRow("entity counts") << QStringLiteral("abcdefghijklmnopqrstuvwx&") << false
                                       << QStringLiteral("abcdefghijklmnopqrstuvwx&am");
        QTest::newRow("long kept") << QString(200, QLatin1Char('x')) << true << QString(200, QLatin1Char('x'));
    }

    void sepaText()
    {
        QFETCH(QString, value);
        QFETCH(bool, keepLength);
        QFETCH(QString, expected);
        QCOMPARE(SepaTextUmwandeln(value, keepLength), expected);
        // For non-empty text with keepLength, the result must equal transliteration followed by
        // XML escaping.
        if (!value.isEmpty() && keepLength)
            QCOMPARE(XmlMaskieren(sepaTransliterate(value)), expected);
    }

    // The one table for names, texts and addresses: umlauts kept or spelled out by the
    // element, and `changed` only for what the banks' set lacks.
    void characterSet_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("keepUmlauts");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("changed");
        QTest::newRow("name keeps umlauts")
            << QStringLiteral("Zoë Müller") << true << QStringLiteral("Zoe Müller") << true;
        QTest::newRow("text spells them out")
            << QStringLiteral("Zoë Müller") << false << QStringLiteral("Zoe Mueller") << true;
        // Spelling out umlauts and "ß" alone does not count as a change.
        QTest::newRow("umlauts alone change nothing")
            << QStringLiteral("Müßig") << false << QStringLiteral("Muessig") << false;
        QTest::newRow("basic set stays") << QStringLiteral("R-4711/2026 (Miete) + ?:.,'") << true
                                         << QStringLiteral("R-4711/2026 (Miete) + ?:.,'") << false;
        QTest::newRow("greek with accent") << QStringLiteral("Ωμέγα") << true << QStringLiteral("Omega") << true;
        // Cyrillic letters are transliterated; the hard sign is dropped and leaves nothing.
        QTest::newRow("cyrillic") << QStringLiteral("Иванов Ъ") << true << QStringLiteral("Ivanov ") << true;
        QTest::newRow("tab and line break") << QStringLiteral("a\tb\nc") << true << QStringLiteral("a b c") << true;
        QTest::newRow("quotation marks and dash")
            << QStringLiteral("„Zitat“ – gut") << true << QStringLiteral("'Zitat' - gut") << true;
        QTest::newRow("empty") << QString() << true << QString() << false;
    }

    void characterSet()
    {
        QFETCH(QString, value);
        QFETCH(bool, keepUmlauts);
        QFETCH(QString, expected);
        QFETCH(bool, changed);
        // Starts as the opposite of the expected flag, so the check proves the function wrote it.
        bool wasChanged = !changed;
        QCOMPARE(sepaZeichensatz(value, keepUmlauts ? SepaUmlaute::Behalten : SepaUmlaute::Ersetzen, &wasChanged),
                 expected);
        QCOMPARE(wasChanged, changed);
    }

    void xmlEscaping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Escapes "<", ">", "&", the apostrophe and, in the next row, the double quote; umlauts
        // stay.
        QTest::newRow("all five") << QStringLiteral("a<b & c>'d'") << QStringLiteral("a&lt;b &amp; c&gt;&apos;d&apos;");
        QTest::newRow("umlauts stay") << QStringLiteral("Straße") << QStringLiteral("Straße");
        QTest::newRow("quote") << QStringLiteral("\"x\"") << QStringLiteral("&quot;x&quot;");
        // Entities already in the text are escaped again, not recognised.
        QTest::newRow("entity again") << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;");
        QTest::newRow("empty") << QString() << QString();
    }

    void xmlEscaping()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(XmlMaskieren(value), expected);
    }

    void cutKeepsSurrogatePairs()
    {
        // Five UTF-16 units: "ab", the emoji's two surrogate halves, then "c".
        const QString text = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("c");
        // A cut at 3 would split the pair, so the emoji is dropped whole and "ab" remains.
        QCOMPARE(sepaCut(text, 3), QStringLiteral("ab"));
        // A limit longer than the text returns the text unchanged.
        QCOMPARE(sepaCut(text, 4), text.left(4));
        QCOMPARE(sepaCut(QStringLiteral("abc"), 70), QStringLiteral("abc"));
    }

    void fragments()
    {
        clsSEPA s;
        // A fresh object returns empty strings until its setter has run.
        QCOMPARE(s.DbtrAcct(), QString());
        QCOMPARE(s.MsgID(), QString());
        s.setDbtrAcct(QStringLiteral("DE89370400440532013000"));
        QCOMPARE(s.DbtrAcct(),
                 QStringLiteral("<DbtrAcct>\r\n\t\t<Id>\r\n\t\t\t<IBAN>DE89370400440532013000</IBAN>\r\n\t\t</Id>"
                                "\r\n\t</DbtrAcct>\r\n"));
        s.setCdtrAcct(QStringLiteral("X"));
        // The closing tag of CdtrAcct carries two tabs where DbtrAcct has one; the exact strings
        // pin each fragment's layout.
        QCOMPARE(s.CdtrAcct(),
                 QStringLiteral("<CdtrAcct>\r\n\t\t<Id>\r\n\t\t\t<IBAN>X</IBAN>\r\n\t\t</Id>\r\n\t\t</CdtrAcct>\r\n"));
        s.setUstrd(QString());
        QCOMPARE(s.Ustrd(), QStringLiteral("<Ustrd></Ustrd>\r\n"));
        s.setNm(QStringLiteral("A & B"));
        // Nm does not escape: "A & B" is written as given, so callers must pass escaped text.
        QCOMPARE(s.Nm(), QStringLiteral("<Nm>A & B</Nm>\r\n"));
        // The setter takes the attribute and the value together; the fragment only adds the
        // element name and the closing tag.
        s.setInstdAmt(QStringLiteral("Ccy=\"EUR\">12.50"));
        QCOMPARE(s.InstdAmt(), QStringLiteral("<InstdAmt Ccy=\"EUR\">12.50</InstdAmt>\r\n"));
        s.setPmtId(QStringLiteral("0001"));
        QCOMPARE(s.PmtId(), QStringLiteral("<PmtId>\r\n\t\t\t<EndToEndId>0001</EndToEndId>\r\n\t\t</PmtId>\r\n"));
        s.setDbtrAgt(QStringLiteral("COBADEFFXXX"));
        QCOMPARE(s.DbtrAgt(),
                 QStringLiteral("<DbtrAgt>\r\n\t\t<FinInstnId>\r\n\t\t\t<BICFI>COBADEFFXXX</BICFI>\r\n\t\t"
                                "</FinInstnId>\r\n\t</DbtrAgt>"));
        s.setCdtrAgt(QString());
        // An empty creditor agent becomes an Othr identifier of NOTPROVIDED instead of a BICFI.
        QCOMPARE(s.CdtrAgt(),
                 QStringLiteral("<CdtrAgt>\r\n\t\t<FinInstnId>\r\n\t\t\t<Othr>\r\n\t\t\t\t<Id>NOTPROVIDED</Id>"
                                "\r\n\t\t\t</Othr>\r\n\t\t</FinInstnId>\r\n\t</CdtrAgt>\r\n"));
        s.setInitgPty(QStringLiteral("Verein"));
        // InitgPty and DbtrAgt end without CRLF, unlike most other fragments.
        QCOMPARE(s.InitgPty(), QStringLiteral("<InitgPty>\r\n\t\t\t<Nm>Verein</Nm>\r\n\t\t</InitgPty>"));
        s.setCdtr(QStringLiteral("Verein"));
        QCOMPARE(s.Cdtr(), QStringLiteral("<Cdtr>\r\n\t\t<Nm>Verein</Nm>\r\n"));
        s.setReqdExctnDt(QStringLiteral("2026-03-02"));
        QCOMPARE(s.ReqdExctnDt(), QStringLiteral("<ReqdExctnDt><Dt>2026-03-02</Dt></ReqdExctnDt>\r\n"));
        s.setLclInstrm(QStringLiteral("CORE"));
        QCOMPARE(s.LclInstrm(), QStringLiteral("<LclInstrm>\r\n\t\t\t\t<Cd>CORE</Cd>\r\n\t\t\t</LclInstrm>\r\n"));
        // The setter is named CdtSchmeId, but the element written is CdtrSchmeId with SEPA as the
        // scheme name.
        s.setCdtSchmeId(QStringLiteral("DE98ZZZ09999999999"));
        QCOMPARE(s.CdtSchmeId(),
                 QStringLiteral("<CdtrSchmeId>\r\n\t\t<Id>\r\n\t\t\t<PrvtId>\r\n\t\t\t\t<Othr>\r\n\t\t\t\t\t<Id>"
                                "DE98ZZZ09999999999</Id>\r\n\t\t\t\t\t<SchmeNm>\r\n\t\t\t\t\t\t<Prtry>SEPA</Prtry>\r\n"
                                "\t\t\t\t\t</SchmeNm>\r\n\t\t\t\t</Othr>\r\n\t\t\t</PrvtId>\r\n\t\t</Id>\r\n\t"
                                "</CdtrSchmeId>\r\n"));
        s.setDokumentSchema(QStringLiteral("<x>"));
        QCOMPARE(s.DokumentSchema(), QStringLiteral("<x>\r\n"));
        s.setMsgID(QStringLiteral("ID-1"));
        QCOMPARE(s.MsgID(), QStringLiteral("<MsgId>ID-1</MsgId>\r\n"));
        s.setPmtInfID(QStringLiteral("R"));
        QCOMPARE(s.PmtInfID(), QStringLiteral("<PmtInfId>R</PmtInfId>\r\n"));
    }

    void mandateFormat_data()
    {
        QTest::addColumn<QString>("mandat");
        QTest::addColumn<QString>("expected");
        // Digit-only mandates lose leading zeros and are padded to at least four digits; "7"
        // becomes "0007" and "0" becomes "0000".
        QTest::newRow("short number") << QStringLiteral("7") << QStringLiteral("0007");
        QTest::newRow("leading zeros") << QStringLiteral("0012345") << QStringLiteral("12345");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0000");
        // Mandates holding anything besides digits stay unchanged, and so do digit runs longer
        // than four.
        QTest::newRow("text") << QStringLiteral("M-2021-7") << QStringLiteral("M-2021-7");
        QTest::newRow("long digits") << QStringLiteral("123456789012345678901234")
                                     << QStringLiteral("123456789012345678901234");
    }

    void mandateFormat()
    {
        QFETCH(QString, mandat);
        QFETCH(QString, expected);
        QCOMPARE(sepaMandatFormat(mandat), expected);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("german") << QStringLiteral("1.234,5") << true << 1234.5;
        QTest::newRow("with euro") << QStringLiteral("1.234,50 €") << true << 1234.5;
        // A no-break space before the euro sign is accepted like a blank.
        QTest::newRow("nbsp euro") << QStringLiteral("12,34\u00a0€") << true << 12.34;
        QTest::newRow("plain") << QStringLiteral("12") << true << 12.0;
        QTest::newRow("negative") << QStringLiteral("-3,10") << true << -3.1;
        // Failure returns 0.0 and clears the flag; valid starts as the opposite so the write is
        // proven.
        QTest::newRow("letters") << QStringLiteral("zwölf") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }

    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        PaymentRow row;
        row.Betrag = text;
        bool valid = !ok;
        QCOMPARE(row.amountValue(&valid), value);
        QCOMPARE(valid, ok);
    }

    void amountsInOtherCurrencies()
    {
        bool ok = false;
        // The locale passed decides the separators and the currency sign, so "$" and "CHF" are
        // accepted in their own locales.
        QCOMPARE(parseAmountText(QStringLiteral("$1,234.50"), &ok, QLocale(QLocale::English, QLocale::UnitedStates)),
                 1234.5);
        QVERIFY(ok);
        QCOMPARE(parseAmountText(QStringLiteral("12.00 CHF"), &ok, QLocale(QLocale::German, QLocale::Switzerland)),
                 12.0);
        QVERIFY(ok);
    }

    void amountsFromCents_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("german") << qint64(124650) << de << QStringLiteral("1.246,50 €");
        // Always two decimals, the locale's group separator and a trailing euro sign, also in the
        // English locale.
        QTest::newRow("cents only") << qint64(5) << de << QStringLiteral("0,05 €");
        QTest::newRow("zero") << qint64(0) << de << QStringLiteral("0,00 €");
        QTest::newRow("negative") << qint64(-310) << de << QStringLiteral("-3,10 €");
        // 99999999999 cents is 999.999.999,99 €.
        QTest::newRow("highest SEPA amount") << qint64(99999999999) << de << QStringLiteral("999.999.999,99 €");
        // Beyond what a double holds to the cent.
        QTest::newRow("beyond double") << qint64(9007199254740993) << de << QStringLiteral("90.071.992.547.409,93 €");
        QTest::newRow("english") << qint64(124650) << gb << QStringLiteral("1,246.50 €");
    }

    void amountsFromCents()
    {
        QFETCH(qint64, cents);
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        const QString text = formatAmountCents(cents, locale);
        QCOMPARE(text, expected);
        // Only amounts within SepaPruefung::kMaxCents must read back to the same cents.
        if (qAbs(cents) <= SepaPruefung::kMaxCents)
            QCOMPARE(amountCents(text, locale), std::optional<qint64>(cents));
    }

    // Amounts of files and lists, read in the locale's number format to the cent: the plain
    // forms and those with blanks, currency signs or group separators alike.
    void listAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QLocale>("locale");
        // -1 marks a refused text, compared against std::nullopt.
        QTest::addColumn<qint64>("cents"); // -1: refused
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale en(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("two decimals") << QStringLiteral("12,34") << de << qint64(1234);
        QTest::newRow("one decimal") << QStringLiteral("12,5") << de << qint64(1250);
        QTest::newRow("whole") << QStringLiteral("7") << de << qint64(700);
        QTest::newRow("zero") << QStringLiteral("0,00") << de << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-0,05") << de << qint64(-5);
        // "-0,00" reads as 0 cents.
        QTest::newRow("minus zero") << QStringLiteral("-0,00") << de << qint64(0);
        QTest::newRow("point in English") << QStringLiteral("12.34") << en << qint64(1234);
        QTest::newRow("13 digits") << QStringLiteral("9999999999999,99") << de << qint64(999999999999999);
        QTest::newRow("14 digits") << QStringLiteral("12345678901234,5") << de << qint64(1234567890123450);
        QTest::newRow("group separator") << QStringLiteral("1.234,50") << de << qint64(123450);
        QTest::newRow("euro sign and blank") << QStringLiteral("1.234,50 €") << de << qint64(123450);
        QTest::newRow("leading blank") << QStringLiteral(" 12,34") << de << qint64(1234);
        // A third decimal is refused rather than rounded.
        QTest::newRow("third decimal") << QStringLiteral("12,345") << de << qint64(-1);
        QTest::newRow("two decimal points") << QStringLiteral("1,2,3") << de << qint64(-1);
        QTest::newRow("exponent") << QStringLiteral("1e3") << de << qint64(-1);
        QTest::newRow("letters after") << QStringLiteral("12,34x") << de << qint64(-1);
        QTest::newRow("empty") << QString() << de << qint64(-1);
        QTest::newRow("minus alone") << QStringLiteral("-") << de << qint64(-1);
    }

    void listAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(qint64, cents);
        QCOMPARE(amountCents(text, locale), cents == -1 ? std::nullopt : std::optional<qint64>(cents));
        // The number a row's amount is read as elsewhere agrees to the last bit.
        bool ok = false;
        // Refused rows stop after the call; accepted ones must agree with the cents exactly.
        const double value = parseAmountText(text, &ok, locale);
        if (cents == -1)
            return;
        QVERIFY(ok);
        QCOMPARE(value, double(cents) / 100.0);
        // The sign bit follows the text, so "-0,00" yields negative zero, which equals 0.0 in the
        // comparison before.
        QCOMPARE(std::signbit(value), text.trimmed().startsWith(QLatin1Char('-')));
    }

    void typedAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents"); // -1: refused
        QTest::newRow("german") << QStringLiteral("1.234,50 €") << qint64(123450);
        QTest::newRow("one decimal") << QStringLiteral("12,5") << qint64(1250);
        // German fails on "12.5", so the point is then read as a decimal separator.
        QTest::newRow("point") << QStringLiteral("12.5") << qint64(1250);
        // German is tried first, so "12.345" means twelve thousand three hundred forty-five, not
        // 12.345.
        QTest::newRow("german thousands") << QStringLiteral("12.345") << qint64(1234500);
        // A comma is never a thousands separator, so a third decimal after it refuses the text.
        QTest::newRow("third decimal") << QStringLiteral("12,345") << qint64(-1);
        QTest::newRow("third decimal after a point") << QStringLiteral("12.345,678") << qint64(-1);
        QTest::newRow("exponent") << QStringLiteral("1e3") << qint64(-1);
        QTest::newRow("no number") << QStringLiteral("zwölf") << qint64(-1);
    }

    // What a user types into an amount field, read to the cent and never guessed: German
    // first, a point as a decimal separator second, a comma never as a thousands separator.
    void typedAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QCOMPARE(typedAmountCents(typed), cents < 0 ? std::nullopt : std::optional<qint64>(cents));
    }

    void rowColumns()
    {
        // columnNames() holds one name per column, ColumnCount in all.
        QCOMPARE(PaymentRow::columnNames().size(), PaymentRow::ColumnCount);
        QCOMPARE(PaymentRow::columnNames().at(10), QStringLiteral("BICFI"));
        PaymentRow row;
        // setCell(15) writes the Ort field, and cells work in any order; index 16 reads as an
        // empty string.
        row.setCell(15, QStringLiteral("Köln"));
        row.setCell(0, QStringLiteral("M1"));
        QCOMPARE(row.Ort, QStringLiteral("Köln"));
        QCOMPARE(row.cell(0), QStringLiteral("M1"));
        QCOMPARE(row.cell(16), QString());
    }

    void dates()
    {
        // German form, ISO form and ISO with a time all give the same date; other text gives an
        // invalid date.
        QCOMPARE(sepaDatum(QStringLiteral("02.03.2026")), QDate(2026, 3, 2));
        QCOMPARE(sepaDatum(QStringLiteral("2026-03-02")), QDate(2026, 3, 2));
        QCOMPARE(sepaDatum(QStringLiteral("2026-03-02 10:15:00")), QDate(2026, 3, 2));
        QVERIFY(!sepaDatum(QStringLiteral("morgen")).isValid());
    }

    // The dates the archive and the files carry, written digit by digit: as QDate writes them
    // in ISO form for every year of four digits, nothing for an invalid date.
    void isoDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("usual") << QDate(2026, 3, 2) << QStringLiteral("2026-03-02");
        QTest::newRow("end of a year") << QDate(2026, 12, 31) << QStringLiteral("2026-12-31");
        QTest::newRow("leap day") << QDate(2028, 2, 29) << QStringLiteral("2028-02-29");
        // Years below 1000 are padded to four digits, as Qt::ISODate writes them.
        QTest::newRow("first year") << QDate(1, 1, 1) << QStringLiteral("0001-01-01");
        QTest::newRow("year of three digits") << QDate(999, 10, 9) << QStringLiteral("0999-10-09");
        QTest::newRow("last year of four digits") << QDate(9999, 12, 31) << QStringLiteral("9999-12-31");
        // An invalid date gives an empty string.
        QTest::newRow("invalid") << QDate() << QString();
    }

    void isoDates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(SepaText::isoDate(date), text);
        if (date.isValid())
            QCOMPARE(SepaText::isoDate(date), date.toString(Qt::ISODate));
    }

    // Proposals count TARGET2 settlement days: no weekends, no closing days.
    void proposals_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("lastCode");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("proposed");
        // Art 0 is the direct debit; from a Friday, six settlement days end on the second Monday
        // after it, and a Sunday start reaches the same day.
        QTest::newRow("CORE on a Friday") << 0 << "CORE" << QDate(2026, 12, 11) << QDate(2026, 12, 21);
        QTest::newRow("CORE on a Sunday") << 0 << "CORE" << QDate(2026, 12, 13) << QDate(2026, 12, 21);
        // Christmas Day and the day after are skipped, while Christmas Eve still counts.
        QTest::newRow("CORE across Christmas") << 0 << "CORE" << QDate(2026, 12, 18) << QDate(2026, 12, 29);
        // Good Friday and Easter Monday are skipped on the way to the sixth day.
        QTest::newRow("CORE across Easter") << 0 << "CORE" << QDate(2026, 3, 31) << QDate(2026, 4, 10);
        // An instrument the list does not offer is counted with CORE's six days.
        QTest::newRow("unknown instrument as CORE") << 0 << "COR1" << QDate(2026, 12, 14) << QDate(2026, 12, 22);
        QTest::newRow("B2B on a Tuesday") << 0 << "B2B" << QDate(2026, 12, 15) << QDate(2026, 12, 16);
        // New Year's Day is closed and the weekend follows, so one day ahead lands on the Monday.
        QTest::newRow("B2B before New Year") << 0 << "B2B" << QDate(2026, 12, 31) << QDate(2027, 1, 4);
        // Art 1 is the transfer, with no instrument; it is proposed one settlement day ahead.
        QTest::newRow("transfer on a Friday") << 1 << "" << QDate(2026, 12, 11) << QDate(2026, 12, 14);
        QTest::newRow("transfer on Christmas Eve") << 1 << "" << QDate(2026, 12, 24) << QDate(2026, 12, 28);
        // Labour Day is closed and falls on the Friday here, so the proposal moves to Monday.
        QTest::newRow("transfer before Labour Day") << 1 << "" << QDate(2026, 4, 30) << QDate(2026, 5, 4);
    }

    void proposals()
    {
        QFETCH(int, art);
        QFETCH(QString, lastCode);
        QFETCH(QDate, today);
        QFETCH(QDate, proposed);
        QCOMPARE(sepaVorgeschlagenesDatum(SepaArt(art), lastCode, today), proposed);
    }

    void paths()
    {
        QCOMPARE(sepaDateiPfad(QStringLiteral("/tmp/a"), QStringLiteral("DD")), QStringLiteral("/tmp/a/SEPA-LST.XML"));
        // A trailing slash in the folder does not double the separator.
        QCOMPARE(sepaDateiPfad(QStringLiteral("/tmp/a/"), QStringLiteral("DD")), QStringLiteral("/tmp/a/SEPA-LST.XML"));
        QCOMPARE(sepaDateiPfad(QStringLiteral("/tmp/a"), QStringLiteral("TRF")), QStringLiteral("/tmp/a/SEPA-UEB.XML"));
        // The backup name adds the date as ddMMyy followed by the day of the year, unpadded: day
        // 346 adds "346" and day 5 adds "5".
        QCOMPARE(sepaSicherungsPfad(QStringLiteral("/tmp/a/SEPA-LST.XML"), QDate(2025, 12, 12)),
                 QStringLiteral("/tmp/a/SEPA-LST_121225346.XML"));
        QCOMPARE(sepaSicherungsPfad(QStringLiteral("/tmp/a/SEPA-UEB.XML"), QDate(2026, 1, 5)),
                 QStringLiteral("/tmp/a/SEPA-UEB_0501265.XML"));
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(TestSepaCodes)
#include "tst_sepacodes.moc"
