/*
 * Exercises the SEPA file writer end to end. Each test builds an order (SepaAuftrag) from fixed
 * payment rows and hands it to SepaDateiSchreiben, or to SepaDateiNeuSchreiben for a re-creation
 * from the archive. It then inspects the returned SepaResult, the XML file in the output folder
 * and the archive tables. init gives every test a fresh data home, a German locale, a clock fixed
 * at one minute and a known user, so message identifiers, dates and archive numbers repeat
 * exactly. Refused or failed writes are checked to leave no file, no archive rows and an unchanged
 * SEPAIndex counter.
 */
#include "support/pgserver.h"
#include "support/testsupport.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "sepa/schemavalidation.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

// The file writer, the archive and the re-creation on a fresh data folder with a fixed clock.
// Every file written is validated against both reference schema sets.
class TestSepaWriter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Supplies the data source that init opens for each test. Through initTestCase_data its rows
    // make every test function run once per row. archiveErrorRollsBack shows that both a server
    // database and a non-server one are among them.
    TestEngines m_engines;
    // Output folder inside the test home, created by init. auftrag puts it into every order's
    // Ordner, so all files of a test land here and tests can list the folder to prove nothing else
    // was left behind.
    QString m_out;

    // The one instant every test starts from: 20 February 2026, 10:15 at a fixed offset of 3600
    // seconds (UTC+1). The expected message identifier "ID-260220-1015" and the CreDtTm
    // "2026-02-20T10:15:00+01:00" are both derived from it.
    static QDateTime moment() { return QDateTime(QDate(2026, 2, 20), QTime(10, 15, 0), QTimeZone(3600)); }

    // Builds one payment row. Bankname is "Bank " plus the BLZ, Konto is the last ten characters
    // of the IBAN and Land is always DE. The address parts default to empty. For example, IBAN
    // "DE89370400440532013000" gives Konto "0532013000".
    static PaymentRow row(const QString &mandat, const QString &datum, const QString &name, const QString &zweck,
                          const QString &betrag, const QString &blz, const QString &iban, const QString &bic,
                          const QString &strasse = {}, const QString &nr = {}, const QString &plz = {},
                          const QString &ort = {})
    {
        PaymentRow r;
        r.Mandat = mandat;
        r.Ausstellungsdatum = datum;
        r.Name = name;
        r.Verwendungszweck = zweck;
        r.Betrag = betrag;
        r.Bankname = QStringLiteral("Bank ") + blz;
        r.BLZ = blz;
        r.Konto = iban.right(10);
        r.Land = QStringLiteral("DE");
        r.IBAN = iban;
        r.BICFI = bic;
        r.Strasse = strasse;
        r.Nr = nr;
        r.PLZ = plz;
        r.Ort = ort;
        return r;
    }

    // Three rows: with BIC and a complete address, without BIC and address, with BIC and an
    // address without house number (so none is written).
    static PaymentList rows()
    {
        // The amounts are written three ways: "1.234,5" with grouping and one decimal, "12,00",
        // and "12,34 €" with a currency sign. They add up to 1258,84, the Kontrollsumme that
        // auftrag sets. The first text holds "<2026>" and ampersands, and the third text is longer
        // than 140 characters, so these rows always bring character and length handling into play.
        return {row(QStringLiteral("0012345"), QStringLiteral("15.01.2023"), QStringLiteral("Müller & Söhne"),
                    QStringLiteral("Beitrag <2026> für Müller & Söhne"), QStringLiteral("1.234,5"),
                    QStringLiteral("37040044"), QStringLiteral("DE89370400440532013000"), QStringLiteral("COBADEFFXXX"),
                    QStringLiteral("Hauptstraße"), QStringLiteral("5a"), QStringLiteral("50667"),
                    QStringLiteral("Köln")),
                row(QString(), QString(), QStringLiteral("Änne Köhler"), QString(), QStringLiteral("12,00"),
                    QStringLiteral("50010517"), QStringLiteral("DE43500105170012345678"), QString()),
                row(QStringLiteral("M-2021-7"), QStringLiteral("2024-06-30"), QStringLiteral("Jörg Weiß"),
                    QStringLiteral("Mitgliedsbeitrag 2026 (Abteilung Fußball/Tennis) - Rechnung 4711 vom 02.01.2026 - "
                                   "bitte beachten Sie die geänderte Bankverbindung; Danke für Ihre Treue! Ihr Verein"),
                    QStringLiteral("12,34 €"), QStringLiteral("10070000"), QStringLiteral("DE67100700000009876543"),
                    QStringLiteral("DEUTDEBBXXX"), QStringLiteral("Ringstraße"), QString(), QStringLiteral("10115"),
                    QStringLiteral("Berlin"))};
    }

    // Builds a valid order for art "DD" or "TRF". "DD" selects pain.008.001.08; any other art gets
    // pain.001.001.09. withBic empties the order's BICFI. withAddress empties only HausNr, leaving
    // street, postcode and town set. Archivieren is on, so each write is archived unless a test
    // switches it off.
    SepaAuftrag auftrag(const QString &art, bool withBic = true, bool withAddress = true) const
    {
        SepaAuftrag a;
        a.Ordner = m_out;
        a.Art = art;
        a.Kontoinhaber = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
        a.Bankname = QStringLiteral("Commerzbank");
        a.IBAN = QStringLiteral("DE89370400440532013000");
        a.BICFI = withBic ? QStringLiteral("COBADEFFXXX") : QString();
        a.ReferenzID = QStringLiteral("Beitraege 2026-03");
        a.Ausfuehrungsdatum = QStringLiteral("02.03.2026");
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        a.Zeilen = rows();
        // 1.234,50 + 12,00 + 12,34 = 1.258,84. headerThatBreaksTheRules shows that a different
        // total is refused as a header error.
        a.Kontrollsumme = QStringLiteral("1.258,84 €");
        a.AnzahlDatensaetze = QStringLiteral("3");
        a.LastCode = QStringLiteral("CORE");
        a.LastType = QStringLiteral("FRST");
        a.PainVersion
            = art == QLatin1String("DD") ? QStringLiteral("pain.008.001.08") : QStringLiteral("pain.001.001.09");
        a.Strasse = QStringLiteral("Vereinsweg");
        a.HausNr = withAddress ? QStringLiteral("1") : QString();
        a.PLZ = QStringLiteral("50667");
        a.Ort = QStringLiteral("Köln");
        a.Land = QStringLiteral("DE");
        a.Archivieren = true;
        return a;
    }

    // Returns an empty array when the file cannot be opened. A missing file therefore reads the
    // same as an empty one, which compareWithReference relies on to detect an absent reference.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs a single-value query on the current test home's database. The result is only meaningful
    // between init and cleanup, while m_home is set.
    QVariant scalar(const QString &sql) { return m_home->db().scalar(sql); }
    // Reads the SEPAIndex counter from NummernKreise. Tests read it before and after a write to
    // show that a refused or failed write consumes no archive number.
    int sepaIndexWert()
    {
        return scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt();
    }
    // The table name is appended to the SQL text as it is, so callers pass only fixed table names.
    int count(const QString &table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    // Compares with the reference file of the same name in tests/data/sepa; with
    // ZAHLORIX_WRITE_REFERENCES set, writes the reference instead.
    static void compareWithReference(const QString &path, const QString &reference)
    {
        // When the environment variable is set, the reference is first replaced by a copy of the
        // written file, so the comparison that follows passes by construction. Otherwise both
        // files are read as raw bytes.
        const QString refPath = testDataPath(QStringLiteral("sepa/") + reference);
        if (qEnvironmentVariableIsSet("ZAHLORIX_WRITE_REFERENCES")) {
            QFile::remove(refPath);
            QVERIFY(QFile::copy(path, refPath));
        }
        const QByteArray actual = readFile(path);
        const QByteArray expected = readFile(refPath);
        // An empty reference means it is missing or unreadable; the failure message names the path
        // instead of reporting a diff.
        QVERIFY2(!expected.isEmpty(), qPrintable(refPath));
        // On a mismatch the texts are compared line by line. QList::value returns an empty line
        // past the end, so a file with extra or missing lines fails at the first line the other
        // lacks, naming the line number and both texts.
        if (actual != expected) {
            const QList<QByteArray> a = actual.split('\n');
            const QList<QByteArray> e = expected.split('\n');
            for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
                const QByteArray la = a.value(i);
                const QByteArray le = e.value(i);
                QVERIFY2(la == le,
                         qPrintable(QStringLiteral("%1 line %2: got [%3] expected [%4]")
                                        .arg(reference)
                                        .arg(i + 1)
                                        .arg(QString::fromUtf8(la), QString::fromUtf8(le))));
            }
        }
    }

    // sepaSchemaErrors returns one message per problem; an empty list means the file passed. All
    // messages are joined into a single failure text.
    static void verifySchemas(const QString &path)
    {
        const QStringList errors = sepaSchemaErrors(path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    }

private slots:
    // Global test data: every test function below runs once for each row that TestEngines::addRows
    // adds.
    void initTestCase_data() { TestEngines::addRows(); }

    // A new TestHome per test resets the archive. That is why variants can expect sepaIndex 1 and
    // a message identifier with no suffix. The German default locale is what QLocale() uses in
    // longListWrittenInPieces to format amounts with a decimal comma. UserName is checked later as
    // the archive's Anwender, and LanguageCode "DE" selects the German messages that most tests
    // match.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open(m_engines.newSource()));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Clock::setFixed(moment());
        AppState::instance().UserName = QStringLiteral("tester");
        AppState::instance().ComputerName = QStringLiteral("pc1");
        AppState::instance().LanguageCode = QStringLiteral("DE");
        // Every test starts with an existing, empty output folder; unwritableFolderRollsBack and
        // fileThatCannotBePublishedIsTakenBack change this deliberately.
        m_out = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(m_out));
    }

    // Dropping the home closes its database. The clock and AppState are not reset here; init sets
    // them again before the next test.
    void cleanup() { m_home.reset(); }

    // Four variants, each tied to a reference file. The direct debit without BIC also drops the
    // order's house number, while the transfer without BIC keeps the full address.
    void variants_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("withBic");
        QTest::addColumn<bool>("withAddress");
        QTest::addColumn<QString>("reference");
        QTest::newRow("direct debit") << QStringLiteral("DD") << true << true << QStringLiteral("dd_bic.xml");
        QTest::newRow("direct debit without BIC")
            << QStringLiteral("DD") << false << false << QStringLiteral("dd_nobic.xml");
        QTest::newRow("transfer") << QStringLiteral("TRF") << true << true << QStringLiteral("trf_bic.xml");
        QTest::newRow("transfer without BIC")
            << QStringLiteral("TRF") << false << true << QStringLiteral("trf_nobic.xml");
    }

    // The exact text of each variant, then the same file written again from the archive.
    void variants()
    {
        QFETCH(QString, art);
        QFETCH(bool, withBic);
        QFETCH(bool, withAddress);
        QFETCH(QString, reference);

        // The home is fresh, so this first write must get archive number 1 and the plain message
        // identifier of the fixed minute.
        const SepaResult r = SepaDateiSchreiben(auftrag(art, withBic, withAddress));
        QVERIFY2(r.written(), qPrintable(r.message));
        QCOMPARE(r.msgId, QStringLiteral("ID-260220-1015"));
        QCOMPARE(r.sepaIndex, 1);
        // The file must begin with the UTF-8 byte order mark, followed directly by the XML
        // declaration.
        QVERIFY(readFile(r.path).startsWith("\xEF\xBB\xBF<?xml"));
        verifySchemas(r.path);
        compareWithReference(r.path, reference);

        // Re-created an hour later for another date: new message identifier, no addresses.
        Clock::setFixed(moment().addSecs(3600));
        // The rows and the control sum are emptied, and the date is given in ISO form. This shows
        // that the re-creation takes the payments from the archive entry r.sepaIndex rather than
        // from the order.
        SepaAuftrag again = auftrag(art, withBic, withAddress);
        again.Zeilen.clear();
        again.Ausfuehrungsdatum = QStringLiteral("2026-03-09");
        again.Kontrollsumme.clear();
        // Removing the first file leaves the path free. noArchivedFileIsOverwritten shows that a
        // re-creation onto an existing file leaves a backup copy, which would add to the folder
        // here.
        QVERIFY(QFile::remove(r.path));
        const SepaResult re = SepaDateiNeuSchreiben(again, r.sepaIndex);
        QVERIFY2(re.written(), qPrintable(re.message));
        // The clock now stands at 11:15, so the new file gets its own message identifier.
        QCOMPARE(re.msgId, QStringLiteral("ID-260220-1115"));
        verifySchemas(re.path);
        compareWithReference(re.path, QStringLiteral("recreated_") + reference);
        QCOMPARE(count(QStringLiteral("SEPAKoepfe")), 1); // not archived again
    }

    void archiveColumns()
    {
        // One archived direct debit, read back column by column. Its header values show how typed
        // text is converted: "02.03.2026" is stored as "2026-03-02", and "1.258,84 €" as the
        // number 1258.84.
        const SepaResult r = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
        QVERIFY2(r.written(), qPrintable(r.message));
        Cursor head = m_home->db().snapshot(QStringLiteral("SELECT * FROM SEPAKoepfe"));
        QCOMPARE(head.recordCount(), 1);
        head.moveFirst();
        QCOMPARE(head.value(QStringLiteral("SEPAIndex")).toInt(), r.sepaIndex);
        QCOMPARE(head.text(QStringLiteral("Art")), QStringLiteral("DD"));
        QCOMPARE(head.text(QStringLiteral("Ausfuehrungsdatum")), QStringLiteral("2026-03-02"));
        QCOMPARE(head.text(QStringLiteral("ReferenzID")), QStringLiteral("Beitraege 2026-03"));
        QCOMPARE(head.text(QStringLiteral("Dateiname")), r.path);
        QCOMPARE(head.value(QStringLiteral("AnzahlDatensaetze")).toInt(), 3);
        QCOMPARE(head.value(QStringLiteral("Kontrollsumme")).toDouble(), 1258.84);
        QCOMPARE(head.text(QStringLiteral("SEPAID")), QStringLiteral("DE98ZZZ09999999999"));
        QCOMPARE(head.text(QStringLiteral("BICFI")), QStringLiteral("COBADEFFXXX"));
        QCOMPARE(head.text(QStringLiteral("LastType")), QStringLiteral("FRST"));
        QCOMPARE(head.text(QStringLiteral("NachrichtenID")), r.msgId);
        QCOMPARE(head.text(QStringLiteral("Anwender")), QStringLiteral("tester"));
        // The creation stamp comes from the fixed clock, not from the system time.
        QCOMPARE(head.text(QStringLiteral("DatumAnlage")), QStringLiteral("2026-02-20 10:15:00"));

        // Detail rows are read in position order, so the first record is the first row of the
        // list.
        Cursor rows = m_home->db().snapshot(QStringLiteral("SELECT * FROM SEPADetaildaten ORDER BY pos"));
        QCOMPARE(rows.recordCount(), 3);
        rows.moveFirst();
        QCOMPARE(rows.text(QStringLiteral("Mandat")), QStringLiteral("0012345"));
        // The mandate date "15.01.2023" is archived in ISO form.
        QCOMPARE(rows.text(QStringLiteral("AusstellungsDatum")), QStringLiteral("2023-01-15"));
        QCOMPARE(rows.text(QStringLiteral("Empfaenger")), QStringLiteral("Müller & Söhne"));
        // The archive holds the text as written to the file. The "<" and ">" become spaces and the
        // umlauts are spelled out, while the name in the line above keeps its umlauts.
        QCOMPARE(rows.text(QStringLiteral("Verwendungszweck")), QStringLiteral("Beitrag  2026  fuer Mueller & Soehne"));
        QCOMPARE(rows.value(QStringLiteral("Betrag")).toDouble(), 1234.5);
        // Transaction identifier "ZX-" archive number "-" position: archive 1, position 1 gives
        // "ZX-1-1".
        QCOMPARE(rows.text(QStringLiteral("TransactionsID")), QStringLiteral("ZX-1-1"));
        QCOMPARE(rows.text(QStringLiteral("BLZ")), QStringLiteral("37040044"));
        rows.moveNext();
        // No mandate: the position, unpadded; no date: today; no BIC and no text: placeholders.
        QCOMPARE(rows.text(QStringLiteral("Mandat")), QStringLiteral("2"));
        QCOMPARE(rows.text(QStringLiteral("TransactionsID")), QStringLiteral("ZX-1-2"));
        QCOMPARE(rows.text(QStringLiteral("AusstellungsDatum")), QStringLiteral("2026-02-20"));
        QCOMPARE(rows.text(QStringLiteral("BICFI")), QStringLiteral("BIC des Kunden fehlt"));
        QCOMPARE(rows.text(QStringLiteral("Verwendungszweck")), QStringLiteral("SEPAVerwendung"));
        QCOMPARE(rows.value(QStringLiteral("pos")).toInt(), 2);
        rows.moveNext();
        // The archive keeps the text as the file carries it: converted and cut to 140.
        const QString zweck = rows.text(QStringLiteral("Verwendungszweck"));
        QCOMPARE(zweck.size(), 140);
        QVERIFY(zweck.startsWith(QStringLiteral("Mitgliedsbeitrag 2026 (Abteilung Fussball/Tennis) - Rechnung")));
        const QByteArray file = readFile(r.path);
        // The file's Ustrd must hold exactly the archived 140 characters. This text has no
        // characters that XML escaping changes.
        QVERIFY(file.contains("<Ustrd>" + zweck.toUtf8() + "</Ustrd>"));
        // The archive keeps the typed mandate "0012345", but the file carries "12345". The second
        // row's archived "2" appears as "0002" in the next line.
        QVERIFY(file.contains("<MndtId>12345</MndtId>"));
        QVERIFY(file.contains("<MndtId>0002</MndtId>"));
        QVERIFY(file.contains("<MndtId>M-2021-7</MndtId>"));
        // The name is escaped only in the file (&amp;); the archive stored it raw.
        QVERIFY(file.contains("<Nm>Müller &amp; Söhne</Nm>"));
        QVERIFY(file.contains("<Ustrd>Beitrag  2026  fuer Mueller &amp; Soehne</Ustrd>"));
        QVERIFY(file.contains("<CreDtTm>2026-02-20T10:15:00+01:00</CreDtTm>"));
        // Amounts in the file use a decimal point and two places. "1.234,5" becomes 1234.50.
        QVERIFY(file.contains("<CtrlSum>1258.84</CtrlSum>"));
        QVERIFY(file.contains("<InstdAmt Ccy=\"EUR\">1234.50</InstdAmt>"));
    }

    void consecutiveKeysAndMessageIds()
    {
        // The counter is read first, so the assertions hold for any starting value rather than
        // assuming 0.
        const int before = sepaIndexWert();
        const SepaResult first = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
        const SepaResult second = SepaDateiSchreiben(auftrag(QStringLiteral("TRF")));
        // An order whose first row has no IBAN is refused between the second and third writes. The
        // third write's index being before + 3 shows the refusal used no number.
        SepaAuftrag broken = auftrag(QStringLiteral("DD"));
        broken.Zeilen[0].IBAN.clear();
        QVERIFY(!SepaDateiSchreiben(broken).written());
        const SepaResult third = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
        QVERIFY(first.written() && second.written() && third.written());
        QCOMPARE(first.sepaIndex, before + 1);
        QCOMPARE(second.sepaIndex, before + 2);
        QCOMPARE(third.sepaIndex, before + 3);
        QCOMPARE(sepaIndexWert(), before + 3);
        // The same minute: each file its own message identifier.
        QCOMPARE(first.msgId, QStringLiteral("ID-260220-1015"));
        QCOMPARE(second.msgId, QStringLiteral("ID-260220-1015-2"));
        QCOMPARE(third.msgId, QStringLiteral("ID-260220-1015-3"));
        verifySchemas(third.path);
    }

    // Three archived runs and a re-creation on one day: every earlier file keeps a backup of
    // its own, so each archived message identifier stays in exactly one file of the folder.
    void noArchivedFileIsOverwritten()
    {
        QStringList msgIds;
        QStringList backups;
        // The three runs are one minute apart (10:15, 10:16, 10:17), so each gets a different
        // message identifier. The first run finds no earlier file and so has an empty backupPath.
        for (int run = 0; run < 3; ++run) {
            Clock::setFixed(moment().addSecs(60 * run));
            const SepaResult r = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
            QVERIFY2(r.written(), qPrintable(r.message));
            msgIds << r.msgId;
            backups << r.backupPath;
        }
        // 20 February 2026 is day 51 of the year; the second backup of the day gets a number.
        QCOMPARE(backups,
                 (QStringList {QString(), m_out + QStringLiteral("/SEPA-LST_20022651.XML"),
                               m_out + QStringLiteral("/SEPA-LST_20022651_2.XML")}));
        // Re-creating archive 1 at 10:17 finds the third run's file in place and backs it up under
        // the third number of the day.
        const SepaResult re = SepaDateiNeuSchreiben(auftrag(QStringLiteral("DD")), 1);
        QVERIFY2(re.written(), qPrintable(re.message));
        QCOMPARE(re.backupPath, m_out + QStringLiteral("/SEPA-LST_20022651_3.XML"));

        // Counts, for each of the three message identifiers, how many files in the folder carry it
        // in a MsgId element. The current file plus three backups make the four files expected.
        QMap<QString, int> carriers;
        const QStringList files = QDir(m_out).entryList(QDir::Files);
        QCOMPARE(files.size(), 4); // no draft is left beside them
        for (const QString &name : files) {
            const QByteArray text = readFile(m_out + QLatin1Char('/') + name);
            for (const QString &id : std::as_const(msgIds))
                carriers[id] += text.contains("<MsgId>" + id.toUtf8() + "</MsgId>") ? 1 : 0;
        }
        for (const QString &id : std::as_const(msgIds))
            QVERIFY2(carriers.value(id) == 1, qPrintable(id));
        // After successful writes the SEPAAusstehend table is expected to hold no rows.
        QCOMPARE(count(QStringLiteral("SEPAAusstehend")), 0);
    }

    // The expected validity of each identifier is taken as given by the rows. The two cases listed
    // as invalid for the German test identifier change only the check digits, one digit of the
    // national part, or the country code.
    void creditorIdentifierCheckDigits_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("German test identifier") << QStringLiteral("DE98ZZZ09999999999") << true;
        QTest::newRow("business code does not count") << QStringLiteral("DE98ABC09999999999") << true;
        QTest::newRow("Dutch") << QStringLiteral("NL69ZZZ123456780000") << true;
        QTest::newRow("letters in the national part") << QStringLiteral("FR22ZZZABC123") << true;
        QTest::newRow("zero check digits") << QStringLiteral("DE00ZZZ09999999999") << false;
        QTest::newRow("one digit mistyped") << QStringLiteral("DE98ZZZ09999999998") << false;
        QTest::newRow("other country") << QStringLiteral("AT98ZZZ09999999999") << false;
    }

    // A wrong check digit is refused before anything is written, in the list of faults.
    void creditorIdentifierCheckDigits()
    {
        // The check function is tested directly, then through the writer.
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(sepaGlaeubigerIdPruefen(id), valid);
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        a.SEPAID = id;
        // Row 2 loses its name, so every write in this test is refused. This shows that a
        // check-digit fault is reported next to row faults in the same message, and that either
        // way nothing is written or archived.
        a.Zeilen[1].Name.clear();
        const SepaResult r = SepaDateiSchreiben(a);
        QCOMPARE(r.status, SepaResult::Status::InvalidInput);
        const QString fault = QStringLiteral("SEPA-Gläubiger-Identifikationsnummer %1: Prüfziffern falsch").arg(id);
        QCOMPARE(r.headerErrors.contains(fault), !valid);
        QVERIFY(r.message.contains(QStringLiteral("Zeile 2: Name fehlt")));
        QCOMPARE(r.message.contains(fault), !valid);
        QVERIFY(!QFile::exists(r.path));
        QCOMPARE(count(QStringLiteral("SEPAKoepfe")), 0);
        // For a valid identifier the rows are restored; the same order must then be written and
        // pass the schemas.
        if (valid) {
            a.Zeilen = rows();
            const SepaResult ok = SepaDateiSchreiben(a);
            QVERIFY2(ok.written(), qPrintable(ok.message));
            verifySchemas(ok.path);
        }
    }

    void rowsThatBreakTheRules()
    {
        // Seven faulty rows follow the three valid ones, so their positions run from 4 to 10. X2's
        // IBAN differs from a valid one only in its check digits. X3's name is blank spaces. X5 is
        // wrong in amount, BIC and mandate at once. X7's name is made only of emoji.
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        a.Zeilen << row(QStringLiteral("X1"), QString(), QStringLiteral("Ohne IBAN"), QString(), QStringLiteral("1,00"),
                        QString(), QString(), QString())
                 << row(QStringLiteral("X2"), QString(), QStringLiteral("Falsche IBAN"), QString(),
                        QStringLiteral("1,00"), QString(), QStringLiteral("DE88370400440532013000"), QString())
                 << row(QStringLiteral("X3"), QString(), QStringLiteral("  "), QString(), QStringLiteral("1,00"),
                        QString(), QStringLiteral("DE89370400440532013000"), QString())
                 << row(QStringLiteral("X4"), QString(), QStringLiteral("Null Euro"), QString(), QStringLiteral("0,00"),
                        QString(), QStringLiteral("DE89370400440532013000"), QString())
                 << row(QStringLiteral("X5_<5>"), QString(), QStringLiteral("Mandat"), QString(),
                        QStringLiteral("zehn"), QString(), QStringLiteral("DE89370400440532013000"),
                        QStringLiteral("COBA"))
                 << row(QStringLiteral("X6"), QString(), QStringLiteral("Steuer\x01zeichen"), QString(),
                        QStringLiteral("1,00"), QString(), QStringLiteral("DE89370400440532013000"), QString())
                 << row(QStringLiteral("X7"), QString(), QString::fromUcs4(U"\U0001F600\U0001F600"), QString(),
                        QStringLiteral("1,00"), QString(), QStringLiteral("DE89370400440532013000"), QString());
        // Read before the write, to show afterwards that the refusal took no archive number.
        const int before = sepaIndexWert();
        const SepaResult r = SepaDateiSchreiben(a);
        QCOMPARE(r.status, SepaResult::Status::InvalidInput);
        // Exactly one entry per faulty row, in position order; the three valid rows produce none.
        QCOMPARE(r.rowErrors.size(), 7);
        QCOMPARE(r.rowErrors.at(0).position, 4);
        QCOMPARE(r.rowErrors.at(0).reasons, QStringList {QStringLiteral("IBAN fehlt")});
        QCOMPARE(r.rowErrors.at(1).reasons, QStringList {QStringLiteral("IBAN ungültig")});
        QCOMPARE(r.rowErrors.at(2).reasons, QStringList {QStringLiteral("Name fehlt")});
        QCOMPARE(r.rowErrors.at(3).reasons,
                 QStringList {QStringLiteral("Betrag nicht zwischen 0,01 und 999.999.999,99")});
        QCOMPARE(r.rowErrors.at(4).position, 8);
        // One row can carry several reasons. They appear in the message joined by "; " in the
        // order amount, BIC, mandate.
        QCOMPARE(r.rowErrors.at(4).reasons.size(), 3); // amount, BIC and mandate
        QCOMPARE(r.rowErrors.at(5).reasons, QStringList {QStringLiteral("Text enthält Steuerzeichen")});
        // Nothing of it has a Latin form: no name is left.
        QCOMPARE(r.rowErrors.at(6).reasons, QStringList {QStringLiteral("Name fehlt")});
        QVERIFY(r.message.contains(QStringLiteral("Zeile 4 (Ohne IBAN): IBAN fehlt")));
        QVERIFY(r.message.contains(QStringLiteral("Zeile 7 (Null Euro): Betrag nicht zwischen")));
        QVERIFY(r.message.contains(
            QStringLiteral("Zeile 8 (Mandat): Betrag ist keine Zahl; BIC ungültig; Mandatsreferenz")));
        QVERIFY(!QFile::exists(r.path));
        QCOMPARE(count(QStringLiteral("SEPAKoepfe")), 0);
        QCOMPARE(count(QStringLiteral("SEPADetaildaten")), 0);
        QCOMPARE(sepaIndexWert(), before);
    }

    void headerThatBreaksTheRules()
    {
        // Five header fields are made invalid and five header errors are expected. The rows stay
        // valid, so rowErrors stays empty.
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        a.SEPAID = QStringLiteral("DE98 ZZZ");
        a.ReferenzID = QStringLiteral("Beiträge & Co");
        a.Ausfuehrungsdatum = QStringLiteral("31.02.2026");
        a.Kontrollsumme = QStringLiteral("1.000,00 €");
        a.LastType = QStringLiteral("XXXX");
        const SepaResult r = SepaDateiSchreiben(a);
        QCOMPARE(r.status, SepaResult::Status::InvalidInput);
        QCOMPARE(r.headerErrors.size(), 5);
        QVERIFY(r.rowErrors.isEmpty());
        // The control sum is checked against the rows' total. The message shows both amounts in
        // German form.
        QVERIFY(r.message.contains(
            QStringLiteral("Gesamtbetrag 1.000,00 stimmt nicht mit der Summe der Zahlungen 1.258,84")));

        // An order with no rows and a zero control sum produces a single header error, for the
        // empty list.
        SepaAuftrag empty = auftrag(QStringLiteral("TRF"));
        empty.Zeilen.clear();
        empty.Kontrollsumme = QStringLiteral("0,00 €");
        const SepaResult none = SepaDateiSchreiben(empty);
        QCOMPARE(none.status, SepaResult::Status::InvalidInput);
        QCOMPARE(none.headerErrors, QStringList {QStringLiteral("Die Zahlungsliste ist leer")});
        QVERIFY(!QFile::exists(none.path));

        // The German banks take CORE and B2B only.
        SepaAuftrag express = auftrag(QStringLiteral("DD"));
        // COR1 is refused with one error that names it, while the same order with B2B is written
        // and passes the schemas.
        express.LastCode = QStringLiteral("COR1");
        const SepaResult cor1 = SepaDateiSchreiben(express);
        QCOMPARE(cor1.status, SepaResult::Status::InvalidInput);
        QCOMPARE(cor1.headerErrors.size(), 1);
        QVERIFY(cor1.headerErrors.first().contains(QStringLiteral("COR1")));
        express.LastCode = QStringLiteral("B2B");
        const SepaResult b2b = SepaDateiSchreiben(express);
        QVERIFY2(b2b.written(), qPrintable(b2b.message));
        verifySchemas(b2b.path);
    }

    void archiveErrorRollsBack()
    {
        // A trigger makes the insert of the detail row at position 2 fail with "Platte voll".
        // Server databases get a PL/pgSQL function and trigger; the other engine gets a trigger
        // that calls RAISE(ABORT).
        if (m_home->db().isServer()) {
            m_home->db().execute(QStringLiteral("CREATE FUNCTION kaputt() RETURNS trigger AS $$ BEGIN IF NEW.pos = 2 "
                                                "THEN RAISE EXCEPTION 'Platte voll'; END IF; RETURN NEW; END $$ "
                                                "LANGUAGE plpgsql"));
            m_home->db().execute(QStringLiteral("CREATE TRIGGER kaputt BEFORE INSERT ON SEPADetaildaten FOR EACH ROW "
                                                "EXECUTE FUNCTION kaputt()"));
        } else {
            m_home->db().execute(
                QStringLiteral("CREATE TRIGGER kaputt BEFORE INSERT ON SEPADetaildaten WHEN NEW.pos = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END"));
        }
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        // bolSave also makes the writer fill the address book. The zero count in Adressbuch below
        // shows that this part was rolled back too.
        a.bolSave = true;
        const int before = sepaIndexWert();
        const SepaResult r = SepaDateiSchreiben(a);
        // The first detail row is inserted before the trigger fires. The zero counts and the
        // unchanged counter therefore prove that the whole archive step, header included, was
        // undone as one transaction, and that no transaction is left open.
        QCOMPARE(r.status, SepaResult::Status::Failed);
        QVERIFY(r.message.contains(QStringLiteral("Platte voll")));
        QCOMPARE(r.sepaIndex, 0);
        QCOMPARE(sepaIndexWert(), before);
        QCOMPARE(count(QStringLiteral("SEPAKoepfe")), 0);
        QCOMPARE(count(QStringLiteral("SEPADetaildaten")), 0);
        QCOMPARE(count(QStringLiteral("Adressbuch")), 0);
        QVERIFY(!QFile::exists(r.path));
        QVERIFY(!m_home->db().inTransaction());
    }

    void unwritableFolderRollsBack()
    {
        SepaAuftrag a = auftrag(QStringLiteral("TRF"));
        // A folder that exists but takes no new files. The writer must fail and still leave the
        // counter and both archive tables untouched.
        a.Ordner = QStringLiteral("/proc"); // exists, and nobody can create files in it
        const int before = sepaIndexWert();
        const SepaResult r = SepaDateiSchreiben(a);
        QCOMPARE(r.status, SepaResult::Status::Failed);
        QCOMPARE(sepaIndexWert(), before);
        QCOMPARE(count(QStringLiteral("SEPAKoepfe")), 0);
        QCOMPARE(count(QStringLiteral("SEPADetaildaten")), 0);

        // A folder that does not exist is refused with a message saying so, again without using an
        // archive number.
        a.Ordner = m_home->path(QStringLiteral("gibtsnicht"));
        const SepaResult missing = SepaDateiSchreiben(a);
        QCOMPARE(missing.status, SepaResult::Status::Failed);
        QVERIFY(missing.message.contains(QStringLiteral("existiert nicht")));
        QCOMPARE(sepaIndexWert(), before);
    }

    // The file cannot take the place of what is at its path after the archive's commit: the
    // entry is taken back, and neither draft nor backup copy is left.
    void fileThatCannotBePublishedIsTakenBack()
    {
        // A directory with content is placed at the file's final path. The finished file can then
        // not replace it, although the draft was written and the archive committed.
        const QString blocker = m_out + QStringLiteral("/SEPA-LST.XML");
        QVERIFY(QDir().mkpath(blocker + QStringLiteral("/inhalt")));
        const int before = sepaIndexWert();
        const SepaResult r = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
        QCOMPARE(r.status, SepaResult::Status::Failed);
        QVERIFY(r.message.contains(QStringLiteral("SEPA-LST")));
        QCOMPARE(r.sepaIndex, 0);
        QCOMPARE(sepaIndexWert(), before);
        QCOMPARE(count(QStringLiteral("SEPAKoepfe")), 0);
        QCOMPARE(count(QStringLiteral("SEPADetaildaten")), 0);
        QCOMPARE(count(QStringLiteral("SEPAAusstehend")), 0);
        // Afterwards the folder holds only the blocking directory: no draft, no backup copy and no
        // pending entry in SEPAAusstehend.
        QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList {QStringLiteral("SEPA-LST.XML")});
    }

    void addressBook()
    {
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        // Saving addresses without archiving still fills the address book, with one entry per row.
        // The house number "5a" and the umlauts of the first row are kept as typed.
        a.bolSave = true;
        a.Archivieren = false;
        QVERIFY(SepaDateiSchreiben(a).written());
        Cursor book = m_home->db().snapshot(QStringLiteral("SELECT * FROM Adressbuch ORDER BY IBAN"));
        QCOMPARE(book.recordCount(), 3);
        QVERIFY(book.findFirst(QStringLiteral("IBAN"), QStringLiteral("DE89370400440532013000")));
        QCOMPARE(book.text(QStringLiteral("Empfaenger")), QStringLiteral("Müller & Söhne"));
        QCOMPARE(book.text(QStringLiteral("Fibukonto")), QStringLiteral("*"));
        QCOMPARE(book.text(QStringLiteral("HausNr")), QStringLiteral("5a"));
    }

    // A list whose document is larger than the pieces it is written in: the file is the same
    // whether it goes into the draft piece by piece (no schema to check first) or whole (a
    // schema folder is set), and a bad last row still leaves nothing behind.
    void longListWrittenInPieces()
    {
        // 3000 rows cycled from the three of rows(), each with its own mandate. Row i has amount
        // 12,34 + i/100. The cents are summed as integers so the control sum is exact: 3000 × 1234
        // + (2999 × 3000) / 2 = 8 200 500 cents, that is 82 005,00.
        const int n = 3000;
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        PaymentList zeilen;
        qint64 cents = 0;
        for (int i = 0; i < n; ++i) {
            PaymentRow row = a.Zeilen.at(i % a.Zeilen.size());
            row.Mandat = QStringLiteral("M-%1").arg(i);
            row.Betrag = QLocale().toString(double(1234 + i) / 100.0, 'f', 2);
            cents += 1234 + i;
            zeilen << row;
        }
        a.Zeilen = zeilen;
        a.AnzahlDatensaetze = QString::number(n);
        a.Kontrollsumme = formatAmountText(double(cents) / 100.0);

        // Drops the lines with MsgId, PmtInfId and EndToEndId. These differ between the two runs
        // because the second run gets a new message identifier and archive number. Everything else
        // must match byte for byte.
        const auto comparable = [](const QString &path) {
            QByteArray out;
            for (const QByteArray &line : readFile(path).split('\n')) {
                if (!line.contains("<MsgId>") && !line.contains("<PmtInfId>") && !line.contains("<EndToEndId>"))
                    out += line + '\n';
            }
            return out;
        };
        // A schema folder with no schemas in it makes the writer skip validation. (1 << 20) is 1
        // 048 576 bytes, so the file must be larger than 2 MiB.
        Settings::save(QStringLiteral("SchemaFolder"), m_home->path(QStringLiteral("keine-schemas")));
        const SepaResult pieces = SepaDateiSchreiben(a);
        QVERIFY2(pieces.written(), qPrintable(pieces.message));
        QVERIFY(!pieces.schemaChecked);
        QVERIFY(QFileInfo(pieces.path).size() > 2 * (1 << 20));
        verifySchemas(pieces.path);
        const QByteArray streamed = comparable(pieces.path);

        // With the reference schemas set, the writer validates the whole document, and the result
        // must match the file written without validation.
        Settings::save(QStringLiteral("SchemaFolder"), sharedPath(QStringLiteral("xsd/gbic5")));
        const SepaResult whole = SepaDateiSchreiben(a);
        QVERIFY2(whole.written(), qPrintable(whole.message));
        QVERIFY(whole.schemaChecked);
        QCOMPARE(comparable(whole.path), streamed);

        Settings::save(QStringLiteral("SchemaFolder"), m_home->path(QStringLiteral("keine-schemas")));
        // The last row becomes zero, and the control sum drops by its 1234 + 2999 = 4233 cents.
        // That leaves the zero amount as the only fault, at position 3000.
        a.Zeilen.last().Betrag = QStringLiteral("0,00");
        a.Kontrollsumme = formatAmountText(double(cents - 1234 - (n - 1)) / 100.0);
        const QStringList before = QDir(m_out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const int archived = count(QStringLiteral("SEPADetaildaten"));
        const SepaResult refused = SepaDateiSchreiben(a);
        QCOMPARE(refused.status, SepaResult::Status::InvalidInput);
        QCOMPARE(refused.rowErrors.size(), 1);
        QCOMPARE(refused.rowErrors.first().position, n);
        // The folder listing, hidden entries included, is the same as before the refused write, so
        // no partial draft is left. The detail row count is unchanged too.
        QCOMPARE(QDir(m_out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QCOMPARE(count(QStringLiteral("SEPADetaildaten")), archived);
    }

    void schemaFolderOfTheSettings()
    {
        // The reference schemas in the setting: the writer validates and passes.
        Settings::save(QStringLiteral("SchemaFolder"), sharedPath(QStringLiteral("xsd/gbic5")));
        const SepaResult ok = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
        QVERIFY2(ok.written(), qPrintable(ok.message));
        QVERIFY(ok.schemaChecked);

        // A schema that allows no payment at all: nothing is saved, nothing archived.
        Settings::save(QStringLiteral("SchemaFolder"), testDataPath(QStringLiteral("sepa/strict")));
        // The first file is removed, so the check that refused.path does not exist shows the
        // refused file was not kept. The single header row counted below is the one from the
        // first, successful write.
        QVERIFY(QFile::remove(ok.path));
        const int before = sepaIndexWert();
        const SepaResult refused = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
        QCOMPARE(refused.status, SepaResult::Status::SchemaInvalid);
        QVERIFY(!refused.schemaErrors.isEmpty());
        QVERIFY(refused.message.contains(QStringLiteral("Schema")));
        QVERIFY(!QFile::exists(refused.path));
        QCOMPARE(sepaIndexWert(), before);
        QCOMPARE(count(QStringLiteral("SEPAKoepfe")), 1);

        // No schema for the message version there: the transfer is written unchecked.
        const SepaResult unchecked = SepaDateiSchreiben(auftrag(QStringLiteral("TRF")));
        QVERIFY(unchecked.written());
        QVERIFY(!unchecked.schemaChecked);
    }

    void recreationWithoutRows()
    {
        const SepaResult r = SepaDateiSchreiben(auftrag(QStringLiteral("DD")));
        QVERIFY(r.written());
        QVERIFY(QFile::remove(r.path));
        // The header entry remains but its detail rows are gone. Re-creation reports NoRows and
        // writes nothing, just as it does for an archive number that was never used.
        m_home->db().execute(QStringLiteral("DELETE FROM SEPADetaildaten"));
        const SepaResult again = SepaDateiNeuSchreiben(auftrag(QStringLiteral("DD")), r.sepaIndex);
        QCOMPARE(again.status, SepaResult::Status::NoRows);
        QVERIFY(!QFile::exists(again.path));
        QCOMPARE(SepaDateiNeuSchreiben(auftrag(QStringLiteral("DD")), 4711).status, SepaResult::Status::NoRows);
    }

    void recreationEscapesOnce()
    {
        SepaAuftrag a = auftrag(QStringLiteral("TRF"));
        // The name and the text contain "&" and "'". The archive stores them raw (checked below),
        // and the re-created file must escape them once, not escape the already-escaped form
        // again.
        a.Zeilen = {row(QStringLiteral("1"), QString(), QStringLiteral("A & B's GbR"), QStringLiteral("Tom & Jerry's"),
                        QStringLiteral("5,00"), QStringLiteral("37040044"), QStringLiteral("DE89370400440532013000"),
                        QString())};
        a.Kontrollsumme = QStringLiteral("5,00");
        const SepaResult r = SepaDateiSchreiben(a);
        QVERIFY(r.written());
        QCOMPARE(scalar(QStringLiteral("SELECT Verwendungszweck FROM SEPADetaildaten")).toString(),
                 QStringLiteral("Tom & Jerry's"));
        const SepaResult again = SepaDateiNeuSchreiben(a, r.sepaIndex);
        QVERIFY(again.written());
        const QByteArray text = readFile(again.path);
        QVERIFY(text.contains("<Ustrd>Tom &amp; Jerry&apos;s</Ustrd>"));
        QVERIFY(text.contains("<Nm>A &amp; B&apos;s GbR</Nm>"));
        // The control sum of the re-created file comes out as "5.00", matching the single row's
        // 5,00.
        QVERIFY(text.contains("<CtrlSum>5.00</CtrlSum>"));
        verifySchemas(again.path);
    }

    void namesAreCutBeforeEscaping()
    {
        SepaAuftrag a = auftrag(QStringLiteral("TRF"));
        // 69 "n" plus "&&&" is 72 characters. Cutting to 70 first gives 69 "n" plus one "&", which
        // escaping turns into "&amp;". The 80-character account holder is cut to 70, and the
        // 200-character text to 140.
        const QString name = QString(69, QLatin1Char('n')) + QStringLiteral("&&&");
        a.Zeilen = {row(QString(), QString(), name, QString(200, QLatin1Char('u')), QStringLiteral("1,00"),
                        QStringLiteral("37040044"), QStringLiteral("DE89370400440532013000"), QString())};
        a.Kontrollsumme = QStringLiteral("1,00");
        a.Kontoinhaber = QString(80, QLatin1Char('k'));
        const SepaResult r = SepaDateiSchreiben(a);
        QVERIFY2(r.written(), qPrintable(r.message));
        const QByteArray text = readFile(r.path);
        QVERIFY(text.contains("<Nm>" + QByteArray(69, 'n') + "&amp;</Nm>"));
        QVERIFY(text.contains("<Nm>" + QByteArray(70, 'k') + "</Nm>"));
        QVERIFY(text.contains("<Ustrd>" + QByteArray(140, 'u') + "</Ustrd>"));
        verifySchemas(r.path);
        // Cut, but named as warnings; the archive keeps what was written.
        QCOMPARE(r.headerWarnings, QStringList {QStringLiteral("Zahlungsanweisender auf 70 Zeichen gekürzt")});
        QCOMPARE(r.rowWarnings.size(), 1);
        QCOMPARE(r.rowWarnings.at(0).reasons,
                 (QStringList {QStringLiteral("Name auf 70 Zeichen gekürzt"),
                               QStringLiteral("Verwendungszweck auf 140 Zeichen gekürzt")}));
        // The archive holds the cut values unescaped, the same text that the file carries.
        QCOMPARE(scalar(QStringLiteral("SELECT Empfaenger FROM SEPADetaildaten")).toString(),
                 QString(69, QLatin1Char('n')) + QLatin1Char('&'));
        QCOMPARE(scalar(QStringLiteral("SELECT Verwendungszweck FROM SEPADetaildaten")).toString(),
                 QString(140, QLatin1Char('u')));
        // The initiating party spells the umlaut out and is cut after that.
        a.Kontoinhaber = QString(69, QLatin1Char('k')) + QStringLiteral("Ä");
        const SepaResult umlaut = SepaDateiSchreiben(a);
        QVERIFY2(umlaut.written(), qPrintable(umlaut.message));
        const QByteArray again = readFile(umlaut.path);
        QVERIFY(again.contains("<Nm>" + QByteArray(69, 'k') + "A</Nm>"));
        QVERIFY(again.contains("<Nm>" + QByteArray(69, 'k') + "\xC3\x84</Nm>"));
        verifySchemas(umlaut.path);
    }

    // Every character of the SEPA basic set stays in every text element; what lies outside the
    // German banks' set goes through one table for names, texts and addresses, and each row
    // so changed is named.
    void characterSet_data()
    {
        // Inputs for the second row and the escaped bytes expected in its Nm, Ustrd and StrtNm.
        // The last column lists the warnings that row 2 must get, empty when nothing changed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zweck");
        QTest::addColumn<QString>("strasse");
        QTest::addColumn<QByteArray>("nm");
        QTest::addColumn<QByteArray>("ustrd");
        QTest::addColumn<QByteArray>("strtNm");
        QTest::addColumn<QStringList>("warnings");
        // Only the apostrophe changes, and only by XML escaping to &apos;, so no warning is
        // expected.
        QTest::newRow("basic set untouched")
            << QStringLiteral("Meier-Schulz (Hof 2), Anna") << QStringLiteral("Rechnung R-4711/2026 (Miete) +?:.,'")
            << QStringLiteral("Am Ring") << QByteArray("Meier-Schulz (Hof 2), Anna")
            << QByteArray("Rechnung R-4711/2026 (Miete) +?:.,&apos;") << QByteArray("Am Ring") << QStringList();
        // Names and streets keep their umlauts, while the text spells them out (ü → ue, ä → ae).
        // This is not counted as an adjustment, so row 2 gets no warning.
        QTest::newRow("umlauts by element")
            << QStringLiteral("Jörg Weiß & Co") << QStringLiteral("Gebühr März 5 %") << QStringLiteral("Höhenweg")
            << QByteArray("Jörg Weiß &amp; Co") << QByteArray("Gebuehr Maerz 5 %") << QByteArray("Höhenweg")
            << QStringList();
        // Characters outside the accepted set are transliterated (Ł → L, Ω → O, é → e, Ø → O) or
        // replaced by a space (~, #, @). Each changed field yields one warning quoting the text
        // before and after; the address warning carries no quote.
        QTest::newRow("transliterated everywhere")
            << QStringLiteral("Łukasz Ωmega") << QStringLiteral("Danke ~ für #42 @Café") << QStringLiteral("Østergade")
            << QByteArray("Lukasz Omega") << QByteArray("Danke   fuer  42  Cafe") << QByteArray("Ostergade")
            << QStringList {QStringLiteral("Name an den Zeichensatz der Banken angepasst: \u201EŁukasz Ωmega\u201C "
                                           "\u2192 \u201ELukasz Omega\u201C"),
                            QStringLiteral("Verwendungszweck an den Zeichensatz der Banken angepasst: \u201EDanke ~ "
                                           "für #42 @Café\u201C \u2192 \u201EDanke   fuer  42  Cafe\u201C"),
                            QStringLiteral("Adresse an den Zeichensatz der Banken angepasst")};
    }

    void characterSet()
    {
        QFETCH(QString, name);
        QFETCH(QString, zweck);
        QFETCH(QString, strasse);
        QFETCH(QByteArray, nm);
        QFETCH(QByteArray, ustrd);
        QFETCH(QByteArray, strtNm);
        QFETCH(QStringList, warnings);
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        a.Zeilen[1].Name = name;
        a.Zeilen[1].Verwendungszweck = zweck;
        a.Zeilen[1].Strasse = strasse;
        a.Zeilen[1].Nr = QStringLiteral("1");
        a.Zeilen[1].PLZ = QStringLiteral("12345");
        a.Zeilen[1].Ort = QStringLiteral("Ort");
        a.Zeilen[1].zeile = 7; // read from line 7 of a file
        const SepaResult r = SepaDateiSchreiben(a);
        QVERIFY2(r.written(), qPrintable(r.message));
        verifySchemas(r.path);
        const QByteArray text = readFile(r.path);
        QVERIFY2(text.contains("<Nm>" + nm + "</Nm>"), nm.constData());
        QVERIFY2(text.contains("<Ustrd>" + ustrd + "</Ustrd>"), ustrd.constData());
        QVERIFY2(text.contains("<StrtNm>" + strtNm + "</StrtNm>"), strtNm.constData());
        // Rows 1 ("<2026>") and 3 (cut to 140) are named in every case, row 2 when it changed.
        QStringList named;
        // Collects the positions of the rows that have warnings. Rows 1 and 3 are always among
        // them, so row 2's warnings are at index 1 whenever it has any.
        for (const SepaRowError &w : r.rowWarnings)
            named << QString::number(w.position);
        QCOMPARE(named.join(QLatin1Char(',')), warnings.isEmpty() ? QStringLiteral("1,3") : QStringLiteral("1,2,3"));
        if (!warnings.isEmpty()) {
            QCOMPARE(r.rowWarnings.at(1).reasons, warnings);
            QVERIFY(
                r.warnings().join(QLatin1Char('\n')).contains(QStringLiteral("Zeile 7 (") + name + QLatin1Char(')')));
        }
        // The archive holds what the file holds, unescaped.
        QCOMPARE(scalar(QStringLiteral("SELECT Empfaenger FROM SEPADetaildaten WHERE pos = 2")).toString(),
                 QString::fromUtf8(nm).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
    }

    // PmtInfId is the message identifier and the block number unless a reference is typed;
    // archived transactions carry "ZX-" key "-" position, and a re-created file repeats both.
    void references()
    {
        // "NOTPROVIDED" counts as no typed reference. PmtInfId then becomes the message identifier
        // plus block number 1, and the archive stores that value as ReferenzID.
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        a.ReferenzID = QStringLiteral("NOTPROVIDED");
        const SepaResult first = SepaDateiSchreiben(a);
        QVERIFY2(first.written(), qPrintable(first.message));
        QByteArray text = readFile(first.path);
        QVERIFY(text.contains("<PmtInfId>ID-260220-1015-1</PmtInfId>"));
        for (int pos = 1; pos <= 3; ++pos)
            QVERIFY(text.contains(
                QStringLiteral("<EndToEndId>ZX-%1-%2</EndToEndId>").arg(first.sepaIndex).arg(pos).toUtf8()));
        QCOMPARE(scalar(QStringLiteral("SELECT ReferenzID FROM SEPAKoepfe")).toString(),
                 QStringLiteral("ID-260220-1015-1"));

        // A typed reference wins; the second file of the minute has its own identifiers.
        a.ReferenzID = QStringLiteral("Beitraege 2026-03");
        const SepaResult second = SepaDateiSchreiben(a);
        QVERIFY2(second.written(), qPrintable(second.message));
        text = readFile(second.path);
        // The second archived file, number 2, uses the typed reference as PmtInfId. Its third
        // row's end-to-end id is "ZX-2-3".
        QVERIFY(text.contains("<PmtInfId>Beitraege 2026-03</PmtInfId>"));
        QVERIFY(text.contains("<EndToEndId>ZX-2-3</EndToEndId>"));

        // Re-created an hour later: a new MsgId, the same PmtInfId and end-to-end ids.
        Clock::setFixed(moment().addSecs(3600));
        SepaAuftrag again = auftrag(QStringLiteral("DD"));
        // The stored ReferenzID of archive 1 is passed back in, so the re-created file repeats the
        // first file's PmtInfId while getting a new MsgId from the later clock.
        again.ReferenzID = scalar(QStringLiteral("SELECT ReferenzID FROM SEPAKoepfe WHERE SEPAIndex = 1")).toString();
        const SepaResult re = SepaDateiNeuSchreiben(again, first.sepaIndex);
        QVERIFY2(re.written(), qPrintable(re.message));
        text = readFile(re.path);
        QVERIFY(!text.contains("<MsgId>ID-260220-1015</MsgId>"));
        QVERIFY(text.contains("<PmtInfId>ID-260220-1015-1</PmtInfId>"));
        QVERIFY(text.contains("<EndToEndId>ZX-1-1</EndToEndId>"));
        QVERIFY(text.contains("<EndToEndId>ZX-1-3</EndToEndId>"));
        verifySchemas(re.path);

        // An entry of an older version keeps the form it was written with.
        m_home->db().execute(QStringLiteral("UPDATE SEPADetaildaten SET TransactionsID = '0002' WHERE SEPAIndex = 2 "
                                            "AND pos = 2"));
        const SepaResult old = SepaDateiNeuSchreiben(auftrag(QStringLiteral("DD")), second.sepaIndex);
        QVERIFY2(old.written(), qPrintable(old.message));
        text = readFile(old.path);
        QVERIFY(text.contains("<EndToEndId>0002</EndToEndId>"));
        QVERIFY(text.contains("<EndToEndId>ZX-2-1</EndToEndId>"));

        // A file that is not archived: unique within itself, never of the archive's form.
        a.Archivieren = false;
        a.ReferenzID.clear();
        const SepaResult loose = SepaDateiSchreiben(a);
        QVERIFY2(loose.written(), qPrintable(loose.message));
        text = readFile(loose.path);
        QVERIFY(!text.contains("<EndToEndId>ZX-"));
        for (int pos = 1; pos <= 3; ++pos)
            QVERIFY(text.contains(QStringLiteral("<EndToEndId>%1-%2</EndToEndId>").arg(loose.msgId).arg(pos).toUtf8()));
        QVERIFY(text.contains("<PmtInfId>" + loose.msgId.toUtf8() + "-1</PmtInfId>"));
        verifySchemas(loose.path);
    }

    // Only TARGET2 settlement days are written; the refusal names the next one.
    void settlementDays_data()
    {
        // An empty "next" means the date must be accepted. Otherwise the refusal must end with
        // that next settlement day.
        QTest::addColumn<QString>("datum");
        QTest::addColumn<QString>("next"); // empty: written
        QTest::newRow("Monday") << "02.03.2026"
                                << "";
        QTest::newRow("Saturday") << "07.03.2026"
                                  << "09.03.2026";
        // Good Friday 3 April 2026 is closed and so is Easter Monday on the 6th, so the next day
        // named is Tuesday the 7th.
        QTest::newRow("Good Friday") << "03.04.2026"
                                     << "07.04.2026";
        QTest::newRow("Easter Monday") << "2026-04-06"
                                       << "07.04.2026";
        QTest::newRow("Labour Day") << "01.05.2026"
                                    << "04.05.2026";
        // 25 December 2026 is a Friday, and 26–27 December fall on a weekend, so the next day is
        // Monday the 28th. New Year 2027 likewise leads to Monday 4 January.
        QTest::newRow("Christmas") << "25.12.2026"
                                   << "28.12.2026";
        QTest::newRow("New Year") << "01.01.2027"
                                  << "04.01.2027";
        // 24 December is a weekday that is not closed, so both kinds of order are written.
        QTest::newRow("Christmas Eve") << "24.12.2026"
                                       << "";
    }

    void settlementDays()
    {
        QFETCH(QString, datum);
        QFETCH(QString, next);
        // Each date is tried for a direct debit and for a transfer; both must be treated alike.
        for (const QString &art : {QStringLiteral("DD"), QStringLiteral("TRF")}) {
            SepaAuftrag a = auftrag(art);
            a.Ausfuehrungsdatum = datum;
            const SepaResult r = SepaDateiSchreiben(a);
            if (next.isEmpty()) {
                QVERIFY2(r.written(), qPrintable(r.message));
                verifySchemas(r.path);
                continue;
            }
            QCOMPARE(r.status, SepaResult::Status::InvalidInput);
            QCOMPARE(r.headerErrors.size(), 1);
            QVERIFY2(r.headerErrors.first().contains(QStringLiteral("kein Geschäftstag")), qPrintable(r.message));
            QVERIFY2(r.headerErrors.first().endsWith(next), qPrintable(r.message));
            QVERIFY(!QFile::exists(r.path));
        }
    }

    // A row read from a file is named by its line there, as the readers name it.
    void sourceLineInMessages()
    {
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        a.Zeilen[1].zeile = 3;
        a.Zeilen[1].IBAN.clear();
        a.Zeilen[2].IBAN.clear(); // typed: its position
        const SepaResult r = SepaDateiSchreiben(a);
        QCOMPARE(r.status, SepaResult::Status::InvalidInput);
        QVERIFY2(r.message.contains(QStringLiteral("Zeile 3 (Änne Köhler): IBAN fehlt")), qPrintable(r.message));
        QVERIFY2(r.message.contains(QStringLiteral("Zeile 3 (Jörg Weiß): IBAN fehlt")), qPrintable(r.message));
        QCOMPARE(r.rowErrors.at(0).position, 2);
    }

    // A direct debit whose mandate has no signature date is written as signed today, and the
    // rows are named in one line, runs of lines joined.
    void assumedSignatureDates_data()
    {
        // "lines" gives the source line of each row. QList::value returns 0 for missing entries,
        // which stands for a typed row named by its position.
        QTest::addColumn<QString>("art");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QString>("rows");
        const QString dated = QStringLiteral("01.02.2024");
        QTest::newRow("one mandate without a date")
            << QStringLiteral("DD") << QStringList {dated, {}, dated} << QList<int> {} << QStringLiteral("Zeile 2");
        QTest::newRow("runs of file lines") << QStringLiteral("DD") << QStringList {{}, {}, {}} << QList<int> {7, 8, 10}
                                            << QStringLiteral("Zeilen 7–8, 10");
        QTest::newRow("every mandate dated")
            << QStringLiteral("DD") << QStringList {dated, dated, dated} << QList<int> {} << QString();
        // Transfers carry no mandate, so missing dates produce no note.
        QTest::newRow("transfers have no mandate")
            << QStringLiteral("TRF") << QStringList {{}, {}, {}} << QList<int> {} << QString();
    }

    void assumedSignatureDates()
    {
        QFETCH(QString, art);
        QFETCH(QStringList, dates);
        QFETCH(QList<int>, lines);
        QFETCH(QString, rows);
        SepaAuftrag a = auftrag(art);
        for (int i = 0; i < 3; ++i) {
            a.Zeilen[i].Ausstellungsdatum = dates.at(i);
            a.Zeilen[i].zeile = lines.value(i);
        }
        const SepaResult r = SepaDateiSchreiben(a);
        QVERIFY2(r.written(), qPrintable(r.message));
        verifySchemas(r.path);
        const QString note = r.warnings().join(QLatin1Char('\n'));
        if (rows.isEmpty()) {
            QVERIFY2(!note.contains(QStringLiteral("Unterschriftsdatum")), qPrintable(note));
            QVERIFY(r.signatureNote().isEmpty());
            return;
        }
        // The assumed date is the fixed clock's day, 20.02.2026. The same date appears in ISO form
        // as DtOfSgntr in the file.
        const QString expected = QStringLiteral("Unterschriftsdatum angenommen: 20.02.2026 (%1); das richtige Datum "
                                                "des Mandats kann im Adressbuch eingetragen werden.")
                                     .arg(rows);
        QCOMPARE(r.signatureNote(), expected);
        QVERIFY2(note.contains(expected), qPrintable(note));
        // The note is no change of characters: the rows are not counted among those.
        QVERIFY(!note.contains(QStringLiteral("Zeile 2 (Änne Köhler)")));
        QVERIFY(readFile(r.path).contains("<DtOfSgntr>2026-02-20</DtOfSgntr>"));
    }

    void englishMessages()
    {
        // LanguageCode "GB" switches the messages to English; init sets it back to "DE" for the
        // next test.
        AppState::instance().LanguageCode = QStringLiteral("GB");
        SepaAuftrag a = auftrag(QStringLiteral("DD"));
        a.Zeilen[1].Name.clear();
        const SepaResult r = SepaDateiSchreiben(a);
        QCOMPARE(r.status, SepaResult::Status::InvalidInput);
        QVERIFY(r.message.contains(QStringLiteral("Row 2: name missing")));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSepaWriter)
#include "tst_sepawriter.moc"
