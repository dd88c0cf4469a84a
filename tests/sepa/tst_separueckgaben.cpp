/*
 * Checks that bank reports of returned and rejected direct debits are read and matched against the
 * archive, and that the matches are stored. Accepted inputs are camt.052/053/054 and pain.002, on
 * their own or inside ZIP files. init writes the two archived files through the real writer under
 * a fixed clock, then rewrites their end-to-end ids so that hand-made reports can name rows.
 * camt054, pain002, rejected and reasonXml assemble report documents from parts, and storedRows
 * and lines turn results into strings that compare directly. The tests cover matching rules,
 * re-reading (which counts as known), reasons taken from nested levels, namespaces and prefixes,
 * refused input, recollection of returns, and the command line.
 */
#include "support/testsupport.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "db/database.h"
#include "sepa/bankreport.h"
#include "sepa/rueckgabegruende.h"
#include "sepa/sepaarchive.h"
#include "sepa/separueckgaben.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <zip.h>

#include <memory>

#include <sys/stat.h>

// "12.50" from 1250 cents, as the listings below are written.
static QString centsText(qint64 cents)
{
    // The remainder is zero-padded to two digits, so 1250 gives "12.50" and 305 gives "3.05"; the
    // tests pass only non-negative amounts.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// Returned and rejected payments: the banks' files written by hand for each case, read against
// an archive that the real writer filled with two direct-debit files of the same three debtors,
// collected on 2026-03-02 (message ID-260220-1015) and on 2026-04-01 (ID-260220-1016). Their
// rows carry the end-to-end ids "ZX-<SEPAIndex>-<pos>".
class TestSepaRueckgaben : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Folder the writer puts direct-debit files in; ownSepaFileIsRefused and the pain.008 ZIP
    // member read the written file from here.
    QString m_out;

    // Fixed clock moment with a +01:00 offset. init writes the second file one minute after the
    // first, and the test checks that the two get consecutive message ids.
    static QDateTime moment() { return QDateTime(QDate(2026, 2, 20), QTime(10, 15, 0), QTimeZone(3600)); }

    // One debtor row with a fixed mandate issue date, bank and country. The amount is in German
    // decimal notation, as the writer takes it.
    static PaymentRow row(const QString &mandat, const QString &name, const QString &betrag, const QString &iban)
    {
        PaymentRow r;
        r.Mandat = mandat;
        r.Ausstellungsdatum = QStringLiteral("15.01.2024");
        r.Name = name;
        r.Verwendungszweck = QStringLiteral("Beitrag ") + name;
        r.Betrag = betrag;
        r.Bankname = QStringLiteral("Bank");
        r.Land = QStringLiteral("DE");
        r.IBAN = iban;
        return r;
    }

    // A recurring CORE direct-debit order, archived, for the same three debtors each time; only
    // datum and referenz tell the files apart. The control sum matches the rows: 25 + 40 + 25 =
    // 90.
    SepaAuftrag auftrag(const QString &datum, const QString &referenz) const
    {
        SepaAuftrag a;
        a.Ordner = m_out;
        a.Art = QStringLiteral("DD");
        a.Kontoinhaber = QStringLiteral("Chorverein Harmonie e.V.");
        a.Bankname = QStringLiteral("DKB");
        a.IBAN = QStringLiteral("DE02120300000000202051");
        a.BICFI = QStringLiteral("BYLADEM1001");
        a.ReferenzID = referenz;
        a.Ausfuehrungsdatum = datum;
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        a.LastCode = QStringLiteral("CORE");
        a.LastType = QStringLiteral("RCUR");
        a.Archivieren = true;
        a.Zeilen = {row(QStringLiteral("M-100"), QStringLiteral("Anna Alt"), QStringLiteral("25,00"),
                        QStringLiteral("DE43500105170012345678")),
                    row(QStringLiteral("M-200"), QStringLiteral("Bernd Bau"), QStringLiteral("40,00"),
                        QStringLiteral("DE67100700000009876543")),
                    row(QStringLiteral("M-300"), QStringLiteral("Clara Chor"), QStringLiteral("25,00"),
                        QStringLiteral("DE89370400440532013000"))};
        a.Kontrollsumme = QStringLiteral("90,00 €");
        return a;
    }

    Database &db() { return m_home->db(); }
    // Number of stored returns in the SEPARueckgaben table, used to check that failing or
    // ambiguous imports store nothing.
    int stored() { return db().scalar(QStringLiteral("SELECT count(*) FROM SEPARueckgaben")).toInt(); }

    // Each stored return as "SEPAIndex/pos Grund Datum Betrag Gebuehren" ("-" for no charges).
    QStringList storedRows()
    {
        QStringList rows;
        // gebuehrenCent is optional: charges are printed only when the report gave them.
        for (const SepaRueckgabe &r : sepaRueckgabenListe(db())) {
            rows << QStringLiteral("%1/%2 %3 %4 %5 %6")
                        .arg(r.sepaIndex)
                        .arg(r.pos)
                        .arg(r.grund, r.datum.toString(Qt::ISODate), centsText(r.betragCent),
                             r.gebuehrenCent ? centsText(*r.gebuehrenCent) : QStringLiteral("-"));
        }
        // Sorted, so expected lists do not depend on the order the list function returns.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // All hand-written reports live under the test data's returns folder.
    static QString fixture(const QString &name) { return testDataPath(QStringLiteral("returns/") + name); }

    // One returned direct debit of a camt.054.001.08 notification on the client's account.
    struct Rueckgabe
    {
        // The defaults give a booked AM04 return of 25.00 EUR with neither an end-to-end id
        // ("NOTPROVIDED") nor a mandate, so each test sets only the fields it varies.
        QString e2e = QStringLiteral("NOTPROVIDED");
        QString mandat;
        QString betrag = QStringLiteral("25.00");
        QString waehrung = QStringLiteral("EUR");
        QString gebucht = QStringLiteral("2026-03-06"); // booking date
        QString status = QStringLiteral("BOOK");
        QString grund = QStringLiteral("AM04");
        QString zusatz; // AddtlInf
        QString nachricht; // the original message's identifier (Refs/MsgId)
        // Written as the bank's own reference, AcctSvcrRef.
        QString referenz = QStringLiteral("R-1");
    };

    // Builds one notification on the club's account with one reversed debit entry per return.
    // MsgId, MndtId and AddtlInf are left out entirely when their field is empty, so a test can
    // make a reference absent rather than blank.
    static QByteArray camt054(const QList<Rueckgabe> &entries)
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.08\"><BkToCstmrDbtCdtNtfctn>"
                         "<GrpHdr><MsgId>N-1</MsgId><CreDtTm>2026-03-09T08:00:00</CreDtTm></GrpHdr><Ntfctn>"
                         "<Id>N-1-1</Id><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>";
        for (const Rueckgabe &r : entries) {
            // The amount and currency appear both at entry level and at transaction level, always
            // with the same values.
            xml += "<Ntry><Amt Ccy=\"" + r.waehrung.toUtf8() + "\">" + r.betrag.toUtf8()
                + "</Amt><CdtDbtInd>DBIT</CdtDbtInd><RvslInd>true</RvslInd><Sts><Cd>" + r.status.toUtf8()
                + "</Cd></Sts><BookgDt><Dt>" + r.gebucht.toUtf8() + "</Dt></BookgDt><AcctSvcrRef>" + r.referenz.toUtf8()
                + "</AcctSvcrRef><BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>IDDT</Cd><SubFmlyCd>UPDD</SubFmlyCd></Fmly>"
                  "</Domn></BkTxCd><NtryDtls><TxDtls><Refs>";
            if (!r.nachricht.isEmpty())
                xml += "<MsgId>" + r.nachricht.toUtf8() + "</MsgId>";
            xml += "<EndToEndId>" + r.e2e.toUtf8() + "</EndToEndId>";
            if (!r.mandat.isEmpty())
                xml += "<MndtId>" + r.mandat.toUtf8() + "</MndtId>";
            xml += "</Refs><Amt Ccy=\"" + r.waehrung.toUtf8() + "\">" + r.betrag.toUtf8()
                + "</Amt><CdtDbtInd>DBIT</CdtDbtInd><RtrInf><Rsn><Cd>" + r.grund.toUtf8() + "</Cd></Rsn>";
            if (!r.zusatz.isEmpty())
                xml += "<AddtlInf>" + r.zusatz.toUtf8() + "</AddtlInf>";
            xml += "</RtrInf></TxDtls></NtryDtls></Ntry>";
        }
        return xml + "</Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n";
    }

    // A pain.002 status report answering `msgId`; `body` holds the blocks.
    static QByteArray pain002(const QString &version, const QString &msgId, const QByteArray &group,
                              const QByteArray &body)
    {
        // The quoted original message is always pain.008.001.08; only the report's own version
        // varies. group goes inside OrgnlGrpInfAndSts after the original message id, and body
        // follows that element.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document "
               "xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.002.001."
            + version.toUtf8()
            + "\"><CstmrPmtStsRpt><GrpHdr><MsgId>STS-1</MsgId><CreDtTm>2026-02-21T09:00:00</CreDtTm></GrpHdr>"
              "<OrgnlGrpInfAndSts><OrgnlMsgId>"
            + msgId.toUtf8() + "</OrgnlMsgId><OrgnlMsgNmId>pain.008.001.08</OrgnlMsgNmId>" + group
            + "</OrgnlGrpInfAndSts>" + body + "</CstmrPmtStsRpt></Document>\n";
    }

    // A rejected transaction. Without a reason it leaves the reason to its block or group, which
    // reasonFromTheNearestLevel relies on.
    static QByteArray rejected(const QString &e2e, const QByteArray &reason = {})
    {
        return "<TxInfAndSts><OrgnlEndToEndId>" + e2e.toUtf8() + "</OrgnlEndToEndId><TxSts>RJCT</TxSts>" + reason
            + "</TxInfAndSts>";
    }

    // A status reason block with a code and, optionally, the bank's additional text.
    static QByteArray reasonXml(const char *code, const char *info = nullptr)
    {
        QByteArray xml = QByteArray("<StsRsnInf><Rsn><Cd>") + code + "</Cd></Rsn>";
        if (info)
            xml += QByteArray("<AddtlInf>") + info + "</AddtlInf>";
        return xml + "</StsRsnInf>";
    }

    // Every element of a document bound to the prefix "ns" instead of the default namespace.
    static QByteArray prefixed(QByteArray xml)
    {
        // The regex needs a letter after "<" or "</", so the XML declaration and DOCTYPE stay as
        // they are, while every start and end tag gets "ns:" before its name.
        static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z])"));
        QString text = QString::fromUtf8(xml);
        text.replace(tag, QStringLiteral("<\\1ns:\\2"));
        // Turns the default namespace declaration into a binding of the prefix: `<Document
        // xmlns="...">` has become `<ns:Document xmlns="...">` and now reads `<ns:Document
        // xmlns:ns="...">`.
        text.replace(QStringLiteral("<ns:Document xmlns="), QStringLiteral("<ns:Document xmlns:ns="));
        return text.toUtf8();
    }

    // Writes the content into the test home under name and imports that file.
    SepaRueckgabenImport einlesen(const QString &name, const QByteArray &content)
    {
        return sepaRueckgabenEinlesen(db(), m_home->writeFile(name, content));
    }

    // The lines of the entries that were not stored.
    static QStringList lines(const SepaRueckgabenImport &r)
    {
        QStringList list;
        for (const SepaRueckgabeEintrag &e : r.eintraege) {
            // Matched and Known entries are dropped, leaving the unmatched, ambiguous and
            // not-booked ones, each with its text.
            if (e.status != SepaRueckgabeEintrag::Status::Matched && e.status != SepaRueckgabeEintrag::Status::Known)
                list << e.text();
        }
        return list;
    }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened yields empty content, which then shows up as an empty
        // member or an empty document.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A ZIP file of the given members (name, content), written with libzip.
    QString writeZip(const QString &name, const QList<QPair<QString, QByteArray>> &members)
    {
        // Returns the ZIP's path, or an empty string as soon as libzip fails, which the callers
        // check.
        const QString path = m_home->path(name);
        int code = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive)
            return {};
        // zip_source_buffer with freep 0 neither copies nor frees the bytes, and they are read
        // only at zip_close. Holding a reference to each member's shared QByteArray keeps every
        // pointer valid until then.
        QList<QByteArray> keep = {};
        for (const auto &[member, data] : members) {
            keep << data;
            zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(data.size()), 0);
            // On any failure the unused source is freed and the archive discarded, so no partial
            // ZIP is left behind.
            if (!source || zip_file_add(archive, member.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(source);
                zip_discard(archive);
                return {};
            }
        }
        // zip_close is where the data is actually written; its failure also yields an empty path.
        return zip_close(archive) == 0 ? path : QString();
    }

private slots:
    // Each test gets a fresh home and database, plus German locale and language, so the German
    // texts the tests compare are the ones produced.
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppState::instance().LanguageCode = QStringLiteral("DE");
        // The command line speaks the data folder's language; these tests read its German texts.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
        AppState::instance().UserName = QStringLiteral("tester");
        m_out = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(m_out));
        // The fixed clock makes the message ids predictable. The second file, written a minute
        // later, must get the next id and SEPAIndex 2.
        Clock::setFixed(moment());
        const SepaResult march
            = SepaDateiSchreiben(auftrag(QStringLiteral("02.03.2026"), QStringLiteral("Beitraege 2026-03")));
        QVERIFY2(march.written(), qPrintable(march.message));
        QCOMPARE(march.msgId, QStringLiteral("ID-260220-1015"));
        Clock::setFixed(moment().addSecs(60));
        const SepaResult april
            = SepaDateiSchreiben(auftrag(QStringLiteral("01.04.2026"), QStringLiteral("Beitraege 2026-04")));
        QVERIFY2(april.written(), qPrintable(april.message));
        QCOMPARE(april.msgId, QStringLiteral("ID-260220-1016"));
        QCOMPARE(april.sepaIndex, 2);
        // The end-to-end ids the writer gives archived rows.
        db().execute(QStringLiteral("UPDATE SEPADetaildaten SET TransactionsID = 'ZX-' || SEPAIndex || '-' || pos"));
    }

    void cleanup()
    {
        m_home.reset();
        // A null QDateTime undoes the fixed clock for whatever runs after this test.
        Clock::setFixed(QDateTime());
    }

    // Each row gives a fixture, the expected counts, and the stored rows in storedRows' format.
    // The whole-file pain.002 reaches all three rows of the first file; the single pain.002 names
    // only row 2 of the second file.
    void imports_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("matched");
        QTest::addColumn<int>("unmatched");
        QTest::addColumn<int>("ambiguous");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("camt.054.001.08 two returns")
            << "camt054_v08_zwei.xml" << 2 << 0 << 0
            << QStringList {"1/1 AM04 2026-03-06 25.00 3.00", "1/2 MD06 2026-03-09 40.00 -"};
        QTest::newRow("camt.054.001.02 unknown mandate") << "camt054_v02_unbekannt.xml" << 0 << 1 << 0 << QStringList();
        QTest::newRow("camt.053.001.02 two files fit") << "camt053_v02_mehrdeutig.xml" << 0 << 0 << 1 << QStringList();
        QTest::newRow("camt.053.001.08 closed account")
            << "camt053_v08_ac04.xml" << 1 << 0 << 0 << QStringList {"1/3 AC04 2026-03-09 25.00 -"};
        QTest::newRow("pain.002.001.03 whole file rejected")
            << "pain002_v03_datei.xml" << 3 << 0 << 0
            << QStringList {"1/1 FF01 2026-02-21 25.00 -", "1/2 FF01 2026-02-21 40.00 -",
                            "1/3 FF01 2026-02-21 25.00 -"};
        QTest::newRow("pain.002.001.10 one transaction rejected")
            << "pain002_v10_einzeln.xml" << 1 << 0 << 0 << QStringList {"2/2 AC01 2026-02-22 40.00 -"};
    }

    // Each format matched against the archive; the same file read again adds nothing.
    void imports()
    {
        QFETCH(QString, file);
        QFETCH(int, matched);
        QFETCH(int, unmatched);
        QFETCH(int, ambiguous);
        QFETCH(QStringList, rows);

        const SepaRueckgabenImport first = sepaRueckgabenEinlesen(db(), fixture(file));
        QVERIFY2(first.ok(), qPrintable(first.fehler));
        QCOMPARE(first.matched, matched);
        // A first import finds nothing that is already known.
        QCOMPARE(first.known, 0);
        QCOMPARE(first.unmatched, unmatched);
        QCOMPARE(first.ambiguous, ambiguous);
        QCOMPARE(storedRows(), rows);
        // Every stored return records the path of the report it came from.
        for (const SepaRueckgabe &r : sepaRueckgabenListe(db()))
            QCOMPARE(r.quelle, fixture(file));

        // Read again, each earlier match becomes known. The unmatched and ambiguous counts repeat
        // because those entries were never stored, and the stored rows do not change.
        const SepaRueckgabenImport again = sepaRueckgabenEinlesen(db(), fixture(file));
        QVERIFY2(again.ok(), qPrintable(again.fehler));
        QCOMPARE(again.matched, 0);
        QCOMPARE(again.known, matched);
        QCOMPARE(again.unmatched, unmatched);
        QCOMPARE(again.ambiguous, ambiguous);
        QCOMPARE(storedRows(), rows);
    }

    // What an entry that fits nothing, or too much, carried is shown; nothing is guessed.
    void unmatchedAndAmbiguousEntriesTellWhatTheyCarried()
    {
        const SepaRueckgabenImport unknown
            = sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v02_unbekannt.xml")));
        QCOMPARE(unknown.eintraege.size(), 1);
        // An entry's text is the reason, a tab, then what the entry carried.
        const QString line = unknown.eintraege.first().text();
        QVERIFY2(line.startsWith(QStringLiteral("nicht zugeordnet: kein Archivsatz mit dieser End-to-End-ID und "
                                                "Mandatsreferenz\t")),
                 qPrintable(line));
        for (const char *part : {"Mandat M-999", "Zora Zimmer", "Betrag 25.00", "Grund MD01", "Datum 2026-03-10"})
            QVERIFY2(line.contains(QString::fromUtf8(part)), qPrintable(line));

        const SepaRueckgabenImport both
            = sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt053_v02_mehrdeutig.xml")));
        QCOMPARE(both.eintraege.size(), 1); // the ordinary credit of the statement is no return
        const SepaRueckgabeEintrag &entry = both.eintraege.first();
        QCOMPARE(entry.status, SepaRueckgabeEintrag::Status::Ambiguous);
        // Candidates are (SEPAIndex, pos) pairs: row 1 of each file fits the same return.
        QCOMPARE(entry.candidates, (QList<QPair<qint32, int>> {{1, 1}, {2, 1}}));
        QVERIFY2(entry.text().startsWith(QStringLiteral("mehrdeutig (1/1, 2/1): 2 Archivsätze passen\t")),
                 qPrintable(entry.text()));
        // An ambiguous entry stores nothing.
        QCOMPARE(stored(), 0);
    }

    // A return booked before a file was collected cannot belong to it: the March return
    // finds the March file although the April file collected the same debtor and amount.
    void collectionDateBeforeTheReturnDecides()
    {
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml")));
        QCOMPARE(r.matched, 2);
        // Both returns belong to the first file; the second file gets none although its rows carry
        // the same debtors and amounts.
        QCOMPARE(sepaRueckgabenDerDatei(db(), 1).size(), 2);
        QVERIFY(sepaRueckgabenDerDatei(db(), 2).isEmpty());
        const SepaRueckgabe first = sepaRueckgabenDerDatei(db(), 1).first();
        QCOMPARE(first.mandat, QStringLiteral("M-100"));
        QCOMPARE(first.name, QStringLiteral("Anna Alt"));
        QCOMPARE(first.art, QStringLiteral("DD"));
        QCOMPARE(first.archivBetragCent, 2500);
        // nachrichtentyp is the report's message type, and referenz the bank's reference that the
        // fixture gives.
        QCOMPARE(first.nachrichtentyp, QStringLiteral("camt.054.001.08"));
        QCOMPARE(first.referenz, QStringLiteral("RUECK-1"));
    }

    // A status report may reject a file and name single rows with their own reason.
    void rejectedFileKeepsTheReasonOfRowsNamedSingly()
    {
        QByteArray report = readFile(fixture(QStringLiteral("pain002_v03_datei.xml")));
        // Inserts a block that names row 2 of the first file with AC04. That row takes its own
        // reason, while rows 1 and 3 keep the file's FF01.
        report.replace("</OrgnlGrpInfAndSts>",
                       "</OrgnlGrpInfAndSts><OrgnlPmtInfAndSts><OrgnlPmtInfId>Beitraege 2026-03</OrgnlPmtInfId>"
                       "<TxInfAndSts><OrgnlEndToEndId>ZX-1-2</OrgnlEndToEndId><TxSts>RJCT</TxSts>"
                       "<StsRsnInf><Rsn><Cd>AC04</Cd></Rsn></StsRsnInf></TxInfAndSts></OrgnlPmtInfAndSts>");
        const QString path = m_home->writeFile(QStringLiteral("status.xml"), report);
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), path);
        QVERIFY2(r.ok(), qPrintable(r.fehler));
        QCOMPARE(r.matched, 3);
        QCOMPARE(storedRows(),
                 (QStringList {"1/1 FF01 2026-02-21 25.00 -", "1/2 AC04 2026-02-21 40.00 -",
                               "1/3 FF01 2026-02-21 25.00 -"}));

        // For a message the archive never wrote the whole-file rejection matches nothing; the
        // row named by its own end-to-end id is still found.
        report.replace("ID-260220-1015", "ID-250101-0000");
        const SepaRueckgabenImport foreign
            = sepaRueckgabenEinlesen(db(), m_home->writeFile(QStringLiteral("f.xml"), report));
        // The row named singly was stored by the import above, so it is known; the whole-file
        // rejection adds one unmatched entry.
        QCOMPARE(foreign.matched, 0);
        QCOMPARE(foreign.known, 1);
        QCOMPARE(foreign.unmatched, 1);
        QCOMPARE(lines(foreign).first().section(QLatin1Char('\t'), 0, 0),
                 QStringLiteral("nicht zugeordnet: keine archivierte Datei mit der Nachrichten-ID ID-250101-0000"));

        // The message of another archived file contradicts the id: nothing is taken.
        const SepaRueckgabenImport other
            = einlesen(QStringLiteral("o.xml"),
                       pain002(QStringLiteral("03"), QStringLiteral("ID-260220-1016"), "<GrpSts>PART</GrpSts>",
                               "<OrgnlPmtInfAndSts><OrgnlPmtInfId>Beitraege 2026-04</OrgnlPmtInfId>"
                                   + rejected(QStringLiteral("ZX-1-3"), reasonXml("AC04")) + "</OrgnlPmtInfAndSts>"));
        QCOMPARE(other.matched + other.known, 0);
        QCOMPARE(
            lines(other),
            QStringList {QStringLiteral("nicht zugeordnet: die End-to-End-ID ZX-1-3 gehört zur Datei ID-260220-1015, "
                                        "nicht zu ID-260220-1016\tNachricht ID-260220-1016, Zahlungsblock "
                                        "Beitraege 2026-04, End-to-End-ID ZX-1-3, Datum 2026-02-21, Grund AC04")});
    }

    void zipFiles_data()
    {
        QTest::addColumn<QStringList>("members"); // fixture names, or "text", "zip", "huge", "pain.008"
        QTest::addColumn<int>("matched");
        QTest::addColumn<QStringList>("notRead"); // what the lines of the members not read say
        QTest::addColumn<QString>("error"); // empty: the file is read
        // Three matches: two from the camt.054 and one from the camt.053 closed-account entry.
        QTest::newRow("two camt files") << QStringList {"camt054_v08_zwei.xml", "camt053_v08_ac04.xml"} << 3
                                        << QStringList() << QString();
        QTest::newRow("a bank file and a text") << QStringList {"camt054_v08_zwei.xml", "text"} << 2
                                                << QStringList {"liesmich.txt ist keine Bankdatei"} << QString();
        QTest::newRow("a bank file and a payment file")
            << QStringList {"camt054_v08_zwei.xml", "pain.008"} << 2
            << QStringList {"lastschrift.xml: Die Nachricht pain.008.001.08 wird nicht gelesen"} << QString();
        QTest::newRow("a ZIP inside") << QStringList {"camt054_v08_zwei.xml", "zip"} << 2
                                      << QStringList {"inner.zip ist eine ZIP-Datei in einer ZIP-Datei"} << QString();
        // The huge member is maxDocumentBytes + 1 blanks. It packs small, so the ZIP stays below
        // the 1 MB checked later while its unpacked size passes the limit.
        QTest::newRow("a member unpacking beyond the limit")
            << QStringList {"huge", "camt054_v08_zwei.xml"} << 2 << QStringList {"gross.xml ist größer als 16 MB"}
            << QString();
        // When no member is read the whole file fails; %1 is replaced by the ZIP's path, and the
        // message names the first member that was not read.
        QTest::newRow("nothing readable") << QStringList {"text", "zip"} << 0 << QStringList()
                                          << "enthält keine lesbare Bankdatei.\n%1/liesmich.txt ist keine Bankdatei";
    }

    // Every member of a ZIP file is read on its own; those that are not read are named.
    void zipFiles()
    {
        QFETCH(QStringList, members);
        QFETCH(int, matched);
        QFETCH(QStringList, notRead);
        QFETCH(QString, error);
        QList<QPair<QString, QByteArray>> content;
        for (const QString &m : members) {
            if (m == QLatin1String("text"))
                content << qMakePair(QStringLiteral("liesmich.txt"), QByteArray("Kontoauszug vom 9. März\n"));
            else if (m == QLatin1String("zip"))
                content << qMakePair(QStringLiteral("inner.zip"),
                                     readFile(writeZip(QStringLiteral("inner.zip"), {{"a.xml", "<a/>"}})));
            else if (m == QLatin1String("huge")) // a few hundred kilobytes packed
                content << qMakePair(QStringLiteral("gross.xml"),
                                     QByteArray(BankReportLimits::maxDocumentBytes + 1, ' '));
            else if (m == QLatin1String("pain.008"))
                content << qMakePair(QStringLiteral("lastschrift.xml"),
                                     readFile(sepaDateiPfad(m_out, QStringLiteral("DD"))));
            else
                content << qMakePair(m, readFile(fixture(m)));
        }
        const QString path = writeZip(QStringLiteral("auszuege.zip"), content);
        QVERIFY(!path.isEmpty());
        // Keeping the ZIP under 1 MB shows that the limit row is refused for the member's unpacked
        // size, not for the packed file.
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);

        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), path);
        if (!error.isEmpty()) {
            QVERIFY(!r.ok());
            // Checked before the success path, because a refused ZIP has no entries to inspect.
            QVERIFY2(r.fehler.contains(error.arg(path)), qPrintable(r.fehler));
            QCOMPARE(stored(), 0);
            return;
        }
        QVERIFY2(r.ok(), qPrintable(r.fehler));
        QCOMPARE(r.matched, matched);
        QCOMPARE(stored(), matched);
        // An entry's source is the ZIP's path, "/", then the member's name.
        QCOMPARE(r.eintraege.first().source, path + QStringLiteral("/camt054_v08_zwei.xml"));
        QCOMPARE(r.nichtGelesen.size(), notRead.size());
        for (int i = 0; i < notRead.size(); ++i)
            QVERIFY2(r.nichtGelesen.at(i).startsWith(path + QLatin1Char('/') + notRead.at(i)),
                     qPrintable(r.nichtGelesen.at(i)));
    }

    void notBookedEntries_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("matched");
        QTest::addColumn<QStringList>("lines"); // of the entries not stored, up to what they carried
        // An INFO entry for row 1/2; future copies it but carries no id, the unknown mandate M-999
        // and status FUTR; booked is a BOOK return of row 1/1.
        Rueckgabe info;
        info.e2e = QStringLiteral("ZX-1-2");
        info.mandat = QStringLiteral("M-200");
        info.betrag = QStringLiteral("40.00");
        info.status = QStringLiteral("INFO");
        Rueckgabe future = info;
        future.e2e = QStringLiteral("NOTPROVIDED");
        future.mandat = QStringLiteral("M-999");
        future.status = QStringLiteral("FUTR");
        Rueckgabe booked;
        booked.e2e = QStringLiteral("ZX-1-1");
        booked.mandat = QStringLiteral("M-100");
        QTest::newRow("intraday report, pending")
            << readFile(fixture(QStringLiteral("camt052_v08.xml"))) << 0
            << QStringList {"nicht gebucht (1/1): die Bank hat den Eintrag noch nicht gebucht (Status PDNG)"};
        // Only the booked entry matches. The INFO line names row 1/2, while the FUTR entry, whose
        // mandate is in no archived row, names none.
        QTest::newRow("information and future entries beside a booked one")
            << camt054({info, booked, future}) << 1
            << QStringList {"nicht gebucht (1/2): die Bank hat den Eintrag noch nicht gebucht (Status INFO)",
                            "nicht gebucht: die Bank hat den Eintrag noch nicht gebucht (Status FUTR)"};
    }

    // Entries the bank has not booked are named with the rows they concern, and mark nothing;
    // the booked entry of the same return marks the row later.
    void notBookedEntries()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, matched);
        QFETCH(QStringList, lines);
        const SepaRueckgabenImport r = einlesen(QStringLiteral("avis.xml"), content);
        QVERIFY2(r.ok(), qPrintable(r.fehler));
        QCOMPARE(r.matched, matched);
        // nichtGebucht counts the entries the bank has not booked, each of which has one line.
        QCOMPARE(r.nichtGebucht, lines.size());
        QCOMPARE(r.unmatched + r.ambiguous, 0);
        QStringList heads;
        for (const QString &line : TestSepaRueckgaben::lines(r))
            heads << line.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(heads, lines);
        QCOMPARE(stored(), matched);

        // The booked returns read later add up to 2 either way: the first row stored nothing, so
        // both match; the second already stored 1/1, so that one is known and 1/2 matches.
        const SepaRueckgabenImport later
            = sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml")));
        QCOMPARE(later.matched + later.known, 2);
        QCOMPARE(stored(), 2);
    }

    void reasonFromTheNearestLevel_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QStringList>("rows");
        // Shared opening of the first file's payment block.
        const QByteArray block = "<OrgnlPmtInfAndSts><OrgnlPmtInfId>Beitraege 2026-03</OrgnlPmtInfId>";
        // The group gives no reason and the block gives DT01, and no transaction is listed, so all
        // three rows of the file take DT01.
        QTest::newRow("group without reason, block with one")
            << pain002(QStringLiteral("05"), QStringLiteral("ID-260220-1015"), "<GrpSts>RJCT</GrpSts>",
                       block + "<PmtInfSts>RJCT</PmtInfSts>" + reasonXml("DT01") + "</OrgnlPmtInfAndSts>")
            << QStringList {"1/1 DT01 2026-02-21 25.00 -", "1/2 DT01 2026-02-21 40.00 -",
                            "1/3 DT01 2026-02-21 25.00 -"};
        // The group gives FF01 and the block none. ZX-1-2, rejected without a reason, takes FF01;
        // ZX-1-3 keeps its own AM04; row 1, not listed, falls under the rejected block with FF01.
        QTest::newRow("group reason, block without, transactions with and without")
            << pain002(QStringLiteral("12"), QStringLiteral("ID-260220-1015"),
                       "<GrpSts>RJCT</GrpSts>" + reasonXml("FF01"),
                       block + "<PmtInfSts>RJCT</PmtInfSts>" + rejected(QStringLiteral("ZX-1-2"))
                           + rejected(QStringLiteral("ZX-1-3"), reasonXml("AM04")) + "</OrgnlPmtInfAndSts>")
            << QStringList {"1/1 FF01 2026-02-21 25.00 -", "1/2 FF01 2026-02-21 40.00 -",
                            "1/3 AM04 2026-02-21 25.00 -"};
        // A partly accepted block rejects only the transaction it lists, and that transaction
        // takes the block's MS03.
        QTest::newRow("block reason reaches a transaction without one")
            << pain002(QStringLiteral("09"), QStringLiteral("ID-260220-1015"), "<GrpSts>PART</GrpSts>",
                       block + "<PmtInfSts>PART</PmtInfSts>" + reasonXml("MS03") + rejected(QStringLiteral("ZX-1-1"))
                           + "</OrgnlPmtInfAndSts>")
            << QStringList {"1/1 MS03 2026-02-21 25.00 -"};
    }

    // Each rejected row takes the reason of the nearest level that gives one, and counts once:
    // read again, the report is known for as many rows as it rejects.
    void reasonFromTheNearestLevel()
    {
        QFETCH(QByteArray, report);
        QFETCH(QStringList, rows);
        const SepaRueckgabenImport first = einlesen(QStringLiteral("status.xml"), report);
        QVERIFY2(first.ok(), qPrintable(first.fehler));
        QCOMPARE(first.matched, rows.size());
        // With each row counting once, nothing here is known, unmatched or ambiguous.
        QCOMPARE(first.known + first.unmatched + first.ambiguous, 0);
        QCOMPARE(storedRows(), rows);
        const SepaRueckgabenImport again = einlesen(QStringLiteral("status.xml"), report);
        QCOMPARE(again.matched, 0);
        QCOMPARE(again.known, rows.size());
        QCOMPARE(storedRows(), rows);
    }

    void versionsAndPrefixes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("matched");
        const QByteArray camt054 = readFile(fixture(QStringLiteral("camt054_v08_zwei.xml")));
        // Changes the namespace version. For camt.053 and camt.052 it also renames the root and
        // the Ntfctn container. The root is renamed first, so replacing "Ntfctn>" no longer
        // touches the root name and only changes the opening and closing container tags.
        const auto camt = [&](const char *kind, const char *version) {
            QByteArray xml = camt054;
            xml.replace("camt.054.001.08", QByteArray(kind) + ".001." + version);
            if (qstrcmp(kind, "camt.053") == 0)
                xml.replace("BkToCstmrDbtCdtNtfctn", "BkToCstmrStmt").replace("Ntfctn>", "Stmt>");
            else if (qstrcmp(kind, "camt.052") == 0)
                xml.replace("BkToCstmrDbtCdtNtfctn", "BkToCstmrAcctRpt").replace("Ntfctn>", "Rpt>");
            return xml;
        };
        QTest::newRow("camt.052.001.02") << camt("camt.052", "02") << "camt.052.001.02" << 2;
        QTest::newRow("camt.053.001.04") << camt("camt.053", "04") << "camt.053.001.04" << 2;
        QTest::newRow("camt.054.001.06") << camt("camt.054", "06") << "camt.054.001.06" << 2;
        QTest::newRow("camt.054.001.08 with a prefix") << prefixed(camt054) << "camt.054.001.08" << 2;
        QTest::newRow("camt.052.001.08 with a prefix") << prefixed(camt("camt.052", "08")) << "camt.052.001.08" << 2;
        // The single-transaction pain.002 relabelled as version 12, expecting its one match.
        QTest::newRow("pain.002.001.12") << readFile(fixture(QStringLiteral("pain002_v10_einzeln.xml")))
                                                .replace("pain.002.001.10", "pain.002.001.12")
                                         << "pain.002.001.12" << 1;
        QTest::newRow("pain.002.001.07 with a prefix") << prefixed(
            readFile(fixture(QStringLiteral("pain002_v03_datei.xml"))).replace("pain.002.001.03", "pain.002.001.07"))
                                                       << "pain.002.001.07" << 3;
    }

    // The versions banks send, with the namespace as default or bound to a prefix.
    void versionsAndPrefixes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        QFETCH(int, matched);
        const QString path = m_home->writeFile(QStringLiteral("bank.xml"), content);
        // readBankReportFile detects the message type on its own, before any matching against the
        // archive.
        const BankReportRead read = readBankReportFile(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.reports.size(), 1);
        QCOMPARE(read.reports.first().messageType, type);
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), path);
        QVERIFY2(r.ok(), qPrintable(r.fehler));
        QCOMPARE(r.matched, matched);
        // Every entry must match: a version or prefix misread would show up as unmatched,
        // ambiguous or not booked.
        QCOMPARE(r.unmatched + r.ambiguous + r.nichtGebucht, 0);
    }

    void whyNotMatched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line"); // up to the first tab
        QTest::addColumn<QStringList>("carried"); // what the rest of the line shows
        Rueckgabe unknown;
        unknown.mandat = QStringLiteral("M-999");
        // The language code chooses the texts: "DE" gives German, "GB" English.
        QTest::newRow("unknown mandate") << camt054({unknown}) << "DE"
                                         << "nicht zugeordnet: kein Archivsatz mit dieser Mandatsreferenz"
                                         << QStringList {"Mandat M-999", "Betrag 25.00 EUR", "Grund AM04"};
        QTest::newRow("unknown mandate, in English")
            << camt054({unknown}) << "GB"
            << "unmatched: no archived row with this mandate reference"
            << QStringList {"mandate M-999", "amount 25.00 EUR", "reason AM04"};
        // Booked before both files were collected. Each candidate row gets its own reason, joined
        // by "; ".
        Rueckgabe early;
        early.mandat = QStringLiteral("M-300");
        early.gebucht = QStringLiteral("2026-02-27");
        QTest::newRow("booked before the collection")
            << camt054({early}) << "DE"
            << "nicht zugeordnet: 1/3: Rückgabedatum liegt vor dem Einzugsdatum (02.03.2026); 2/3: Rückgabedatum "
               "liegt vor dem Einzugsdatum (01.04.2026)"
            << QStringList {"Mandat M-300", "Datum 2026-02-27"};
        // Booked after both collections, so row 1 of both files fits the mandate.
        Rueckgabe both;
        both.mandat = QStringLiteral("M-100");
        both.gebucht = QStringLiteral("2026-04-10");
        QTest::newRow("two rows fit") << camt054({both}) << "DE"
                                      << "mehrdeutig (1/1, 2/1): 2 Archivsätze passen" << QStringList {"Mandat M-100"};
        QTest::newRow("two rows fit, in English")
            << camt054({both}) << "GB"
            << "ambiguous (1/1, 2/1): 2 archived rows fit" << QStringList {"mandate M-100"};
        // 45.00 against 40.00 archived in row 2 of both files.
        Rueckgabe amount;
        amount.mandat = QStringLiteral("M-200");
        amount.betrag = QStringLiteral("45.00");
        QTest::newRow("amount differs")
            << camt054({amount}) << "DE"
            << "nicht zugeordnet: 1/2: Betrag weicht ab (Archiv 40.00); 2/2: Betrag weicht ab (Archiv 40.00)"
            << QStringList {"Betrag 45.00 EUR"};
        // The id follows the "ZX-<SEPAIndex>-<pos>" pattern, but the archive has no file 9.
        Rueckgabe noRow;
        noRow.e2e = QStringLiteral("ZX-9-1");
        noRow.mandat = QStringLiteral("M-100");
        QTest::newRow("own end-to-end id of no row")
            << camt054({noRow}) << "DE"
            << "nicht zugeordnet: kein Archivsatz 9/1 zur End-to-End-ID ZX-9-1" << QStringList {"End-to-End-ID ZX-9-1"};
        // The id names row 1/1, but the mandate given is that of row 2.
        Rueckgabe otherMandate;
        otherMandate.e2e = QStringLiteral("ZX-1-1");
        otherMandate.mandat = QStringLiteral("M-200");
        QTest::newRow("own end-to-end id, another mandate")
            << camt054({otherMandate}) << "DE"
            << "nicht zugeordnet: Mandatsreferenz weicht ab (Archiv M-100)" << QStringList {"Mandat M-200"};
        // A foreign currency is refused before any amount comparison, and the bank's AddtlInf is
        // shown among the carried details.
        Rueckgabe francs;
        francs.e2e = QStringLiteral("ZX-1-1");
        francs.mandat = QStringLiteral("M-100");
        francs.betrag = QStringLiteral("400.00");
        francs.waehrung = QStringLiteral("CHF");
        francs.grund = QStringLiteral("NARR");
        francs.zusatz = QStringLiteral("Konto wird in CHF gefuehrt");
        QTest::newRow("another currency, the bank's words")
            << camt054({francs}) << "DE"
            << "nicht zugeordnet: Betrag in CHF; das Archiv führt Euro"
            << QStringList {"Betrag 400.00 CHF", "Grund NARR", "Zusatzinfo Konto wird in CHF gefuehrt"};
        // Default fields: no end-to-end id and no mandate.
        Rueckgabe none;
        none.grund = QStringLiteral("AC04");
        QTest::newRow("neither id nor mandate")
            << camt054({none}) << "DE"
            << "nicht zugeordnet: der Eintrag nennt weder End-to-End-ID noch Mandatsreferenz"
            << QStringList {"Grund AC04"};
    }

    // Each entry that is not stored says why, in the program's language, beside what it carried.
    void whyNotMatched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        QFETCH(QString, line);
        QFETCH(QStringList, carried);
        // Set per row; the next test's init sets DE again.
        AppState::instance().LanguageCode = language;
        const SepaRueckgabenImport r = einlesen(QStringLiteral("avis.xml"), content);
        QVERIFY2(r.ok(), qPrintable(r.fehler));
        QCOMPARE(r.matched + r.known, 0);
        const QStringList all = lines(r);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().section(QLatin1Char('\t'), 0, 0), line);
        for (const QString &part : carried)
            QVERIFY2(all.first().section(QLatin1Char('\t'), 1).contains(part), qPrintable(all.first()));
        QCOMPARE(stored(), 0);
    }

    // A debit returned, collected again and returned again: the second return finds the new
    // file's row, by its own end-to-end id, or by mandate when the old row is out (returned
    // before, or collected after the return) or the original message names the file.
    void returnOfACollectedAgainDebit_data()
    {
        QTest::addColumn<QString>("e2e"); // "@" stands for the new row's own id
        QTest::addColumn<QString>("gebucht");
        QTest::addColumn<bool>("nachricht"); // the return names the new file's message
        QTest::addColumn<QString>("outcome");
        // After the recollection, the new file 3 holds M-100 as row 1; "3/1" means the return must
        // match that row.
        QTest::newRow("own end-to-end id") << "@"
                                           << "2026-04-10" << false << "3/1";
        QTest::newRow("mandate, before the April file") << "NOTPROVIDED"
                                                        << "2026-03-20" << false << "3/1";
        QTest::newRow("mandate, original message given") << "NOTPROVIDED"
                                                         << "2026-04-10" << true << "3/1";
        // Booked after both the April file and file 3 with only a mandate: rows 2/1 and 3/1 fit,
        // while 1/1 is out because it was already returned.
        QTest::newRow("mandate alone after April")
            << "NOTPROVIDED"
            << "2026-04-10" << false << "mehrdeutig (2/1, 3/1): 2 Archivsätze passen";
    }

    void returnOfACollectedAgainDebit()
    {
        QFETCH(QString, e2e);
        QFETCH(QString, gebucht);
        QFETCH(bool, nachricht);
        QFETCH(QString, outcome);
        // Stores the first returns: 1/1 (AM04) and 1/2 (MD06).
        QVERIFY(sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml"))).ok());
        QList<qint64> ids;
        for (const SepaRueckgabe &r : sepaRueckgabenListe(db()))
            ids << r.id;
        // Only the AM04 return may be collected again, so a single list results.
        const QList<SepaWiedervorlage> lists = sepaErneutEinziehen(db(), ids, false);
        QCOMPARE(lists.size(), 1);
        // Twenty days later, so file 3 gets its own message id and a collection date after the
        // March return.
        Clock::setFixed(moment().addDays(20));
        SepaAuftrag a = auftrag(QStringLiteral("16.03.2026"), QStringLiteral("Wiedervorlage"));
        a.Zeilen = lists.first().Zeilen;
        a.Kontrollsumme = QStringLiteral("25,00 €");
        const SepaResult again = SepaDateiSchreiben(a);
        QVERIFY2(again.written(), qPrintable(again.message));
        QCOMPARE(again.sepaIndex, 3);
        // New rows come from the writer with its own ids; they are rewritten again so that
        // "ZX-3-1" names file 3's row.
        db().execute(QStringLiteral("UPDATE SEPADetaildaten SET TransactionsID = 'ZX-' || SEPAIndex || '-' || pos"));
        // Links the old returns to file 3; this link is what takes row 1/1 out of the candidates
        // for a later return.
        sepaErneutEingezogen(db(), lists.first().rueckgaben, again.sepaIndex);

        Rueckgabe second;
        second.e2e = e2e == QLatin1String("@") ? QStringLiteral("ZX-3-1") : e2e;
        second.mandat = QStringLiteral("M-100");
        second.gebucht = gebucht;
        second.referenz = QStringLiteral("R-2");
        if (nachricht)
            second.nachricht = again.msgId;
        const SepaRueckgabenImport r = einlesen(QStringLiteral("zweite.xml"), camt054({second}));
        QVERIFY2(r.ok(), qPrintable(r.fehler));
        QCOMPARE(r.eintraege.size(), 1);
        const SepaRueckgabeEintrag &entry = r.eintraege.first();
        // An outcome like "3/1" (a slash and no blank) is a match; any other outcome is the
        // expected line.
        if (outcome.contains(QLatin1Char('/')) && !outcome.contains(QLatin1Char(' '))) {
            QCOMPARE(entry.status, SepaRueckgabeEintrag::Status::Matched);
            QCOMPARE(QStringLiteral("%1/%2").arg(entry.sepaIndex).arg(entry.pos), outcome);
            QCOMPARE(sepaRueckgabenDerDatei(db(), 3).size(), 1);
        } else {
            QCOMPARE(entry.text().section(QLatin1Char('\t'), 0, 0), outcome);
            QVERIFY(sepaRueckgabenDerDatei(db(), 3).isEmpty());
        }
        // The first return read again is still known, and only known.
        const SepaRueckgabenImport first
            = sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml")));
        // Re-reading the first report must neither match it again nor add an entry now that its
        // row was recollected.
        QCOMPARE(first.known, 2);
        QCOMPARE(first.matched + first.unmatched + first.ambiguous, 0);
    }

    void sharedMessageIds_data()
    {
        QTest::addColumn<QByteArray>("group"); // what the report quotes of the original file
        QTest::addColumn<QString>("outcome"); // the stored file, or the line
        // The group rejects the whole file with FF01, and the body is empty.
        const QByteArray rejectedFile = "<GrpSts>RJCT</GrpSts>" + reasonXml("FF01");
        // File 1 has 3 rows summing to 90.00; file 3 has its first two rows, 25.00 + 40.00 =
        // 65.00.
        QTest::newRow("count and sum of the first file")
            << ("<OrgnlNbOfTxs>3</OrgnlNbOfTxs><OrgnlCtrlSum>90.00</OrgnlCtrlSum>" + rejectedFile) << "1";
        QTest::newRow("count and sum of the third file")
            << ("<OrgnlNbOfTxs>2</OrgnlNbOfTxs><OrgnlCtrlSum>65.00</OrgnlCtrlSum>" + rejectedFile) << "3";
        // Only file 3 has 2 rows, so the count alone is enough.
        QTest::newRow("count alone decides") << ("<OrgnlNbOfTxs>2</OrgnlNbOfTxs>" + rejectedFile) << "3";
        QTest::newRow("neither given")
            << rejectedFile
            << "mehrdeutig (Datei 1, Datei 3): 2 archivierte Dateien tragen die Nachrichten-ID ID-260220-1015, auch "
               "mit gleicher Anzahl und Summe";
        // Neither file has 5 rows, so nothing matches even though the sum fits file 1.
        QTest::newRow("neither file has them")
            << ("<OrgnlNbOfTxs>5</OrgnlNbOfTxs><OrgnlCtrlSum>90.00</OrgnlCtrlSum>" + rejectedFile)
            << "nicht zugeordnet: 2 archivierte Dateien tragen die Nachrichten-ID ID-260220-1015, keine mit 5 "
               "Zahlungen und der Summe 90.00";
    }

    // Files of older versions may share one message identifier: a status report for it is
    // decided by the count and control sum it quotes, or reported as ambiguous.
    void sharedMessageIds()
    {
        QFETCH(QByteArray, group);
        QFETCH(QString, outcome);
        // Two minutes after the first file, so file 3 is written as a new archive entry.
        Clock::setFixed(moment().addSecs(120));
        SepaAuftrag a = auftrag(QStringLiteral("01.04.2026"), QStringLiteral("Nachzuegler"));
        a.Zeilen = a.Zeilen.mid(0, 2);
        a.Kontrollsumme = QStringLiteral("65,00 €");
        const SepaResult third = SepaDateiSchreiben(a);
        QVERIFY2(third.written(), qPrintable(third.message));
        QCOMPARE(third.sepaIndex, 3);
        // The index is dropped before file 3 is given file 1's message id, so that two archived
        // files can carry the same id.
        db().execute(QStringLiteral("DROP INDEX IF EXISTS idxSEPAKoepfeNachrichtenID"));
        db().execute(QStringLiteral("UPDATE SEPAKoepfe SET NachrichtenID = 'ID-260220-1015' WHERE SEPAIndex = 3"));

        const SepaRueckgabenImport r
            = einlesen(QStringLiteral("status.xml"),
                       pain002(QStringLiteral("03"), QStringLiteral("ID-260220-1015"), group, QByteArray()));
        QVERIFY2(r.ok(), qPrintable(r.fehler));
        // An outcome without a blank is the index of the file that must match: 3 rows for file 1,
        // 2 for file 3.
        if (!outcome.contains(QLatin1Char(' '))) {
            const qint32 index = outcome.toInt();
            QCOMPARE(r.matched, index == 1 ? 3 : 2);
            QCOMPARE(sepaRueckgabenDerDatei(db(), index).size(), r.matched);
            QCOMPARE(stored(), r.matched);
            return;
        }
        QCOMPARE(stored(), 0);
        QCOMPARE(lines(r).size(), 1);
        QCOMPARE(lines(r).first().section(QLatin1Char('\t'), 0, 0), outcome);
    }

    void endlessInput_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("/dev/zero") << false;
        QTest::newRow("a FIFO fed without end") << true;
    }

    // Input without end is refused once the limit is read, whatever size the file system says.
    void endlessInput()
    {
        // /dev/zero reports no size and never ends; a FIFO has no size either, and dd keeps
        // filling it.
        QFETCH(bool, fifo);
        QString input = QStringLiteral("/dev/zero");
        QProcess feeder;
        if (fifo) {
            input = m_home->path(QStringLiteral("bank.fifo"));
            // mkfifo must succeed before dd can open the FIFO as its output.
            QCOMPARE(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
            // dd opens the FIFO itself, so only the child waits for the reader.
            feeder.start(QStringLiteral("dd"),
                         {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + input, QStringLiteral("bs=65536")});
            QVERIFY(feeder.waitForStarted());
        }
        // Runs the real command line, so the size limit is checked on an endless stream, not on
        // the size the file system reports.
        const CliRun run = runCli({QStringLiteral("returns"), QStringLiteral("import"), input}, m_home->root());
        if (fifo) {
            // The reader has stopped, so dd is killed and reaped before the test ends.
            feeder.kill();
            feeder.waitForFinished();
        }
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(input + QStringLiteral(" ist größer als 16 MB und wird nicht gelesen.")),
                 qPrintable(run.err));
        QCOMPARE(run.out, QString());
        QCOMPARE(stored(), 0);
    }

    void externalEntities_data()
    {
        QTest::addColumn<QByteArray>("doctype"); // @SECRET@ stands for the secret file's address
        QTest::addColumn<QByteArray>("reference");
        // The general entity is referenced as the mandate; the parameter entity expands inside the
        // DTD; the external DTD points at a loopback port.
        QTest::newRow("general entity") << QByteArray("<!DOCTYPE Document [<!ENTITY x SYSTEM \"@SECRET@\">]>")
                                        << QByteArray("&x;");
        QTest::newRow("parameter entity")
            << QByteArray("<!DOCTYPE Document [<!ENTITY % p SYSTEM \"@SECRET@\"> %p;]>") << QByteArray("M-100");
        QTest::newRow("external DTD on the network")
            << QByteArray("<!DOCTYPE Document SYSTEM \"http://127.0.0.1:9/camt.dtd\">") << QByteArray("M-100");
    }

    // A file that declares entities reads nothing from outside and stores nothing.
    void externalEntities()
    {
        QFETCH(QByteArray, doctype);
        QFETCH(QByteArray, reference);
        const QString secret = m_home->writeFile(QStringLiteral("geheim.txt"), "GEHEIM-4711");
        // The placeholder becomes a file URL to the secret file.
        doctype.replace("@SECRET@", QUrl::fromLocalFile(secret).toEncoded());
        QByteArray xml = readFile(fixture(QStringLiteral("camt054_v08_zwei.xml")));
        // Only the first mandate is swapped, so a resolved entity would land in a field that is
        // read.
        xml.replace("<MndtId>M-100</MndtId>", "<MndtId>" + reference + "</MndtId>");
        // The DOCTYPE goes directly before the root element.
        xml.replace("<Document ", doctype + "\n<Document ");
        const QString path = m_home->writeFile(QStringLiteral("xxe.xml"), xml);

        const BankReportRead read = readBankReportFile(path);
        QVERIFY(!read.ok());
        QVERIFY(read.reports.isEmpty());
        // The error names the DTD and must not contain the secret file's text.
        QVERIFY2(read.error.contains(QLatin1String("DTD")), qPrintable(read.error));
        QVERIFY(!read.error.contains(QLatin1String("GEHEIM")));
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), path);
        QVERIFY(!r.ok());
        QCOMPARE(stored(), 0);
    }

    void notBankFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: the file is not there
        QTest::addColumn<QString>("message");
        // Empty content means the file is never written, so the path does not exist.
        QTest::newRow("missing") << "fehlt.xml" << QByteArray() << "kann nicht gelesen werden";
        QTest::newRow("plain text") << "text.xml" << QByteArray("Rücklastschrift 25,00") << "ist keine Bankdatei";
        // A single blank, because empty content would leave no file at all.
        QTest::newRow("empty") << "leer.xml" << QByteArray(" ") << "ist keine Bankdatei";
        QTest::newRow("resolution of investigation")
            << "camt029.xml"
            << QByteArray("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.029.001.09\"><RsltnOfInvstgtn/>"
                          "</Document>")
            << "camt.029.001.09 wird nicht gelesen";
        QTest::newRow("a version not read")
            << "camt054v1.xml"
            << readFile(fixture(QStringLiteral("camt054_v08_zwei.xml"))).replace("camt.054.001.08", "camt.054.001.01")
            << "camt.054.001.01 wird nicht gelesen";
        QTest::newRow("other XML") << "other.xml" << QByteArray("<?xml version=\"1.0\"?><Konto/>")
                                   << "kein ISO-20022-Dokument (das Element Konto hat keinen Namensraum)";
        QTest::newRow("a bank's own standard")
            << "hausformat.xml"
            << readFile(fixture(QStringLiteral("camt054_v08_zwei.xml")))
                   .replace("urn:iso:std:iso:20022:tech:xsd:camt.054.001.08", "http://www.bank.example/xsd/avis.1.3")
            << "ein Dokument eines anderen Standards (Namensraum http://www.bank.example/xsd/avis.1.3)";
    }

    void notBankFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // Only a non-empty content is written to disk.
        const QString path = content.isEmpty() ? m_home->path(name) : m_home->writeFile(name, content);
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), path);
        QVERIFY(!r.ok());
        QVERIFY2(r.fehler.contains(path) && r.fehler.contains(message), qPrintable(r.fehler));
        // A refused file leaves every count at zero and stores nothing.
        QCOMPARE(r.matched + r.known + r.unmatched + r.ambiguous, 0);
        QCOMPARE(stored(), 0);
    }

    // The program's own direct-debit file is no report of the bank.
    void ownSepaFileIsRefused()
    {
        // The path of the direct-debit file init wrote, in the DD form.
        const QString own = sepaDateiPfad(m_out, QStringLiteral("DD"));
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), own);
        QVERIFY(!r.ok());
        QVERIFY2(r.fehler.contains(QLatin1String("pain.008.001.08 wird nicht gelesen")), qPrintable(r.fehler));
    }

    void reasonCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("again");
        QTest::addColumn<QString>("text");
        QTest::newRow("insufficient funds") << "AM04" << true << "AM04 Deckung unzureichend";
        // Codes are matched after trimming and upper-casing.
        QTest::newRow("lower case and blanks") << " am04 " << true << "AM04 Deckung unzureichend";
        QTest::newRow("reason withheld by the bank") << "MS03" << true << "MS03 Grund von der Bank nicht angegeben";
        QTest::newRow("technical") << "TECH" << true << "TECH Technisches Problem";
        QTest::newRow("no mandate") << "MD01" << false << "MD01 Kein gültiges Mandat";
        QTest::newRow("refund") << "MD06" << false << "MD06 Erstattung auf Verlangen des Zahlungspflichtigen";
        QTest::newRow("closed account") << "AC04" << false << "AC04 Konto erloschen";
        QTest::newRow("wrong IBAN") << "AC01" << false << "AC01 IBAN fehlerhaft";
        QTest::newRow("debtor refused") << "MS02" << false
                                        << "MS02 Widerspruch des Zahlungspflichtigen ohne Angabe von Gründen";
        // An unknown code is kept in the text and cannot be collected again.
        QTest::newRow("unknown") << "XY12" << false << "XY12 unbekannter Grund";
        // No code gives the unknown text alone, without a leading code.
        QTest::newRow("none") << "" << false << "unbekannter Grund";
    }

    void reasonCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, again);
        QFETCH(QString, text);
        QCOMPARE(rueckgabeErneutEinziehbar(code), again);
        QCOMPARE(rueckgabeGrundText(code), text);
    }

    // Every code of the rulebook's R-transactions has both texts.
    void reasonCodeList()
    {
        for (const char *code : {"AC01", "AC04", "AC06", "AG01", "AG02", "AM04", "AM05", "BE05", "CNOR",
                                 "DNOR", "FF01", "MD01", "MD02", "MD06", "MD07", "MS02", "MS03", "RC01",
                                 "RR01", "RR02", "RR03", "RR04", "SL01", "FOCR", "DUPL", "TECH", "FRAD"}) {
            const RueckgabeGrund *grund = rueckgabeGrund(QString::fromLatin1(code));
            // Both language texts must exist for each code, and rueckgabeGrund must not return
            // null for it.
            QVERIFY2(grund && !grund->textDe.isEmpty() && !grund->textEn.isEmpty(), code);
        }
        // With GB the English text is returned, still led by the code.
        AppState::instance().LanguageCode = QStringLiteral("GB");
        QCOMPARE(rueckgabeGrundText(QStringLiteral("AM04")), QStringLiteral("AM04 Insufficient funds"));
    }

    // AM04 may be collected again, MD06 not; the new list is written like any other and the
    // returns it collects are not offered a second time.
    void recollection()
    {
        QVERIFY(sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml"))).ok());
        QList<qint64> ids;
        for (const SepaRueckgabe &r : sepaRueckgabenListe(db()))
            ids << r.id;
        QCOMPARE(ids.size(), 2);

        QStringList skipped;
        // Of the AM04 and MD06 returns, only AM04 qualifies; skipped receives one line for each
        // return that is not offered.
        QList<SepaWiedervorlage> lists = sepaErneutEinziehen(db(), ids, false, &skipped);
        QCOMPARE(lists.size(), 1);
        const SepaWiedervorlage &list = lists.first();
        QCOMPARE(list.Kontoinhaber, QStringLiteral("Chorverein Harmonie e.V."));
        QCOMPARE(list.IBAN, QStringLiteral("DE02120300000000202051"));
        QCOMPARE(list.SEPAID, QStringLiteral("DE98ZZZ09999999999"));
        QCOMPARE(list.LastCode, QStringLiteral("CORE"));
        QCOMPARE(list.Zeilen.size(), 1);
        const PaymentRow &row = list.Zeilen.first();
        QCOMPARE(row.Mandat, QStringLiteral("M-100"));
        QCOMPARE(row.Name, QStringLiteral("Anna Alt"));
        QCOMPARE(row.Ausstellungsdatum, QStringLiteral("15.01.2024"));
        QCOMPARE(row.IBAN, QStringLiteral("DE43500105170012345678"));
        QCOMPARE(row.BICFI, QString()); // archived as "BIC des Kunden fehlt"
        // The archived 25.00 is given back in the writer's German format with the currency sign.
        QCOMPARE(row.Betrag, QStringLiteral("25,00 €"));
        QCOMPARE(skipped.size(), 1);
        QVERIFY2(skipped.first().contains(QLatin1String("MD06")), qPrintable(skipped.first()));
        // The line names the debit, not only the number of the return.
        QVERIFY2(skipped.first().contains(QLatin1String("(M-200, Bernd Bau)")), qPrintable(skipped.first()));

        // Charges only when asked for.
        const QList<SepaWiedervorlage> withCharges = sepaErneutEinziehen(db(), ids, true);
        // With charges, the 3.00 the report gave is added: 25.00 + 3.00 = 28,00 €.
        QCOMPARE(withCharges.first().Zeilen.first().Betrag, QStringLiteral("28,00 €"));

        // The new list goes through the writer as any list does.
        Clock::setFixed(moment().addDays(20));
        SepaAuftrag a = auftrag(QStringLiteral("16.03.2026"), QStringLiteral("Wiedervorlage"));
        a.Zeilen = list.Zeilen;
        a.Kontrollsumme = QStringLiteral("25,00 €");
        const SepaResult written = SepaDateiSchreiben(a);
        QVERIFY2(written.written(), qPrintable(written.message));
        // The recollection file must also pass the schema check.
        const QStringList errors = sepaSchemaErrors(written.path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // Marks the AM04 return as collected by the new file; after that, MD06 and the recollected
        // return are both skipped.
        sepaErneutEingezogen(db(), list.rueckgaben, written.sepaIndex);
        skipped.clear();
        QVERIFY(sepaErneutEinziehen(db(), ids, false, &skipped).isEmpty());
        QCOMPARE(skipped.size(), 2);
        // neuSepaIndex records which file collected the return again.
        QCOMPARE(sepaRueckgabenDerDatei(db(), 1).first().neuSepaIndex, written.sepaIndex);

        // Deleting the new file from the archive opens its returns again.
        QVERIFY(sepaArchivLoeschen(db(), written.sepaIndex));
        // Deleting the new file clears the link, and the AM04 return is offered again.
        QCOMPARE(sepaErneutEinziehen(db(), ids, false).size(), 1);
    }

    void periodsAndDeletion()
    {
        // Three returns: 1/1 and 1/2 from the camt.054, and 2/2 from the single pain.002.
        QVERIFY(sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml"))).ok());
        QVERIFY(sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("pain002_v10_einzeln.xml"))).ok());
        const auto dates = [&](const QDate &from, const QDate &to) {
            QStringList list;
            for (const SepaRueckgabe &r : sepaRueckgabenListe(db(), from, to))
                list << QStringLiteral("%1/%2 %3").arg(r.sepaIndex).arg(r.pos).arg(r.datum.toString(Qt::ISODate));
            return list;
        };
        // Without bounds every return is listed in date order; both bounds are inclusive, so from
        // and to on the same day give that day's return.
        QCOMPARE(dates({}, {}), (QStringList {"2/2 2026-02-22", "1/1 2026-03-06", "1/2 2026-03-09"}));
        QCOMPARE(dates(QDate(2026, 3, 6), QDate(2026, 3, 6)), (QStringList {"1/1 2026-03-06"}));
        QCOMPARE(dates(QDate(2026, 3, 1), {}), (QStringList {"1/1 2026-03-06", "1/2 2026-03-09"}));
        QCOMPARE(dates({}, QDate(2026, 2, 28)), (QStringList {"2/2 2026-02-22"}));

        // The returns of a deleted file go with it, so a later file with its key inherits none.
        QVERIFY(sepaArchivLoeschen(db(), 1));
        QCOMPARE(dates({}, {}), (QStringList {"2/2 2026-02-22"}));
    }

    // The command line: counts per file, the unmatched entries, the list, and failures.
    void commandLine()
    {
        const QString home = m_home->root();
        const QString good = fixture(QStringLiteral("camt054_v08_zwei.xml"));
        const QString unknown = fixture(QStringLiteral("camt054_v02_unbekannt.xml"));
        const QString missing = m_home->path(QStringLiteral("fehlt.xml"));
        // Entries not booked yet have their own count and lines.
        const QString intraday = fixture(QStringLiteral("camt052_v08.xml"));
        // The not-booked column is printed only when there are not-booked entries, as the later
        // count lines without it show.
        const CliRun pending = runCli({QStringLiteral("returns"), QStringLiteral("import"), intraday}, home);
        QCOMPARE(pending.exitCode, 0);
        const QStringList pendingLines = pending.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(pendingLines.size(), 2);
        QCOMPARE(pendingLines.at(0), intraday + QStringLiteral("\tmatched 0\tknown 0\tunmatched 0\tnot booked 1"));
        QVERIFY2(pendingLines.at(1).startsWith(QStringLiteral("  nicht gebucht (1/1): ")), qPrintable(pending.out));

        const CliRun run = runCli({QStringLiteral("returns"), QStringLiteral("import"), good, missing, unknown}, home);
        // Exit code 1 because one file is missing. That file is reported on stderr, and the other
        // two still print their counts.
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Two count lines and one indented line for the unmatched entry.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), good + QStringLiteral("\tmatched 2\tknown 0\tunmatched 0"));
        QCOMPARE(lines.at(1), unknown + QStringLiteral("\tmatched 0\tknown 0\tunmatched 1"));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("  nicht zugeordnet: kein Archivsatz mit dieser End-to-End-ID "
                                                       "und Mandatsreferenz\t"))
                     && lines.at(2).contains(QLatin1String("M-999")),
                 qPrintable(lines.at(2)));
        QVERIFY2(run.err.contains(missing), qPrintable(run.err));

        const CliRun again = runCli({QStringLiteral("returns"), QStringLiteral("import"), good}, home);
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, good + QStringLiteral("\tmatched 0\tknown 2\tunmatched 0\n"));

        // Columns: SEPAIndex, pos, mandate, name, amount, reason, date.
        const CliRun list = runCli({QStringLiteral("returns"), QStringLiteral("list")}, home);
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out,
                 QStringLiteral("1\t1\tM-100\tAnna Alt\t25.00\tAM04\t2026-03-06\n"
                                "1\t2\tM-200\tBernd Bau\t40.00\tMD06\t2026-03-09\n"));
        const CliRun period
            = runCli({QStringLiteral("returns"), QStringLiteral("list"), QStringLiteral("--from"),
                      QStringLiteral("2026-03-07"), QStringLiteral("--to"), QStringLiteral("2026-03-31")},
                     home);
        QCOMPARE(period.out, QStringLiteral("1\t2\tM-200\tBernd Bau\t40.00\tMD06\t2026-03-09\n"));

        // A German-format date is a usage error with exit code 2, and so is import without a file.
        QCOMPARE(runCli({QStringLiteral("returns"), QStringLiteral("list"), QStringLiteral("--from"),
                         QStringLiteral("07.03.2026")},
                        home)
                     .exitCode,
                 2);
        QCOMPARE(runCli({QStringLiteral("returns"), QStringLiteral("import")}, home).exitCode, 2);

        // A ZIP file is read although one member is no bank file; that member is named.
        const QString zip = writeZip(QStringLiteral("auszug.zip"),
                                     {{QStringLiteral("liesmich.txt"), QByteArray("Kontoauszug\n")},
                                      {QStringLiteral("camt054_v08_zwei.xml"), readFile(good)}});
        const CliRun zipped = runCli({QStringLiteral("returns"), QStringLiteral("import"), zip}, home);
        QCOMPARE(zipped.exitCode, 0);
        // The ZIP's camt.054 was already imported above, so both of its returns are known.
        QCOMPARE(zipped.out, zip + QStringLiteral("\tmatched 0\tknown 2\tunmatched 0\n"));
        QVERIFY2(zipped.err.startsWith(zip + QStringLiteral("/liesmich.txt ist keine Bankdatei")),
                 qPrintable(zipped.err));
    }
};

QTEST_GUILESS_MAIN(TestSepaRueckgaben)
#include "tst_separueckgaben.moc"
