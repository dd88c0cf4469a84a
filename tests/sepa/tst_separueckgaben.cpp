#include "support/testsupport.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "sepa/bankreport.h"
#include "sepa/rueckgabegruende.h"
#include "sepa/sepaarchive.h"
#include "sepa/separueckgaben.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <zip.h>

#include <memory>

// Returned and rejected payments: the banks' files written by hand for each case, read against
// an archive that the real writer filled with two direct-debit files of the same three debtors,
// collected on 2026-03-02 (message ID-260220-1015) and on 2026-04-01 (ID-260220-1016).
class TestSepaRueckgaben : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_out;

    static QDateTime moment() { return QDateTime(QDate(2026, 2, 20), QTime(10, 15, 0), QTimeZone(3600)); }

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
    int stored() { return db().scalar(QStringLiteral("SELECT count(*) FROM SEPARueckgaben")).toInt(); }

    // Each stored return as "SEPAIndex/pos Grund Datum Betrag Gebuehren" ("-" for no charges).
    QStringList storedRows()
    {
        QStringList rows;
        for (const SepaRueckgabe &r : sepaRueckgabenListe(db())) {
            rows << QStringLiteral("%1/%2 %3 %4 %5 %6")
                        .arg(r.sepaIndex)
                        .arg(r.pos)
                        .arg(r.grund, r.datum.toString(Qt::ISODate), QString::number(r.betrag, 'f', 2),
                             r.gebuehren ? QString::number(*r.gebuehren, 'f', 2) : QStringLiteral("-"));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static QString fixture(const QString &name) { return testDataPath(QStringLiteral("returns/") + name); }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A ZIP file of the given members (name, content), written with libzip.
    QString writeZip(const QString &name, const QList<QPair<QString, QByteArray>> &members)
    {
        const QString path = m_home->path(name);
        int code = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!archive)
            return {};
        QList<QByteArray> keep = {};
        for (const auto &[member, data] : members) {
            keep << data;
            zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(data.size()), 0);
            if (!source || zip_file_add(archive, member.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(source);
                zip_discard(archive);
                return {};
            }
        }
        return zip_close(archive) == 0 ? path : QString();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppState::instance().LanguageCode = QStringLiteral("DE");
        AppState::instance().UserName = QStringLiteral("tester");
        m_out = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(m_out));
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
    }

    void cleanup()
    {
        m_home.reset();
        Clock::setFixed(QDateTime());
    }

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
        QCOMPARE(first.known, 0);
        QCOMPARE(first.unmatched, unmatched);
        QCOMPARE(first.ambiguous, ambiguous);
        QCOMPARE(storedRows(), rows);
        for (const SepaRueckgabe &r : sepaRueckgabenListe(db()))
            QCOMPARE(r.quelle, fixture(file));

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
        const QString line = unknown.eintraege.first().text();
        QVERIFY2(line.startsWith(QLatin1String("unmatched\t")), qPrintable(line));
        for (const char *part : {"Mandat M-999", "Zora Zimmer", "Betrag 25.00", "Grund MD01", "Datum 2026-03-10"})
            QVERIFY2(line.contains(QString::fromUtf8(part)), qPrintable(line));

        const SepaRueckgabenImport both
            = sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt053_v02_mehrdeutig.xml")));
        QCOMPARE(both.eintraege.size(), 1); // the ordinary credit of the statement is no return
        const SepaRueckgabeEintrag &entry = both.eintraege.first();
        QCOMPARE(entry.status, SepaRueckgabeEintrag::Status::Ambiguous);
        QCOMPARE(entry.candidates, (QList<QPair<qint32, int>> {{1, 1}, {2, 1}}));
        QVERIFY2(entry.text().startsWith(QLatin1String("ambiguous (1/1, 2/1)\t")), qPrintable(entry.text()));
        QCOMPARE(stored(), 0);
    }

    // A return booked before a file was collected cannot belong to it: the March return
    // finds the March file although the April file collected the same debtor and amount.
    void collectionDateBeforeTheReturnDecides()
    {
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml")));
        QCOMPARE(r.matched, 2);
        QCOMPARE(sepaRueckgabenDerDatei(db(), 1).size(), 2);
        QVERIFY(sepaRueckgabenDerDatei(db(), 2).isEmpty());
        const SepaRueckgabe first = sepaRueckgabenDerDatei(db(), 1).first();
        QCOMPARE(first.mandat, QStringLiteral("M-100"));
        QCOMPARE(first.name, QStringLiteral("Anna Alt"));
        QCOMPARE(first.art, QStringLiteral("DD"));
        QCOMPARE(first.archivBetrag, 25.0);
        QCOMPARE(first.nachrichtentyp, QStringLiteral("camt.054.001.08"));
        QCOMPARE(first.referenz, QStringLiteral("RUECK-1"));
    }

    // A status report may reject a file and name single rows with their own reason.
    void rejectedFileKeepsTheReasonOfRowsNamedSingly()
    {
        QByteArray report = readFile(fixture(QStringLiteral("pain002_v03_datei.xml")));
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

        // A status report for a message the archive never wrote matches nothing.
        report.replace("ID-260220-1015", "ID-250101-0000");
        const SepaRueckgabenImport foreign
            = sepaRueckgabenEinlesen(db(), m_home->writeFile(QStringLiteral("f.xml"), report));
        QCOMPARE(foreign.matched + foreign.known, 0);
        QCOMPARE(foreign.unmatched, 2);
    }

    void zipFiles_data()
    {
        QTest::addColumn<QStringList>("members"); // fixture names, or "text", "zip", "huge"
        QTest::addColumn<int>("matched");
        QTest::addColumn<QString>("error");
        QTest::newRow("two camt files") << QStringList {"camt054_v08_zwei.xml", "camt053_v08_ac04.xml"} << 3
                                        << QString();
        QTest::newRow("a bank file and a text")
            << QStringList {"camt054_v08_zwei.xml", "text"} << 0 << "ist keine Bankdatei";
        QTest::newRow("a ZIP inside") << QStringList {"camt054_v08_zwei.xml", "zip"} << 0 << "ZIP-Datei in einer";
        QTest::newRow("a member unpacking beyond the limit")
            << QStringList {"camt054_v08_zwei.xml", "huge"} << 0 << "größer als 64 MB";
    }

    // Every document of a ZIP file is read, or the file is refused as a whole.
    void zipFiles()
    {
        QFETCH(QStringList, members);
        QFETCH(int, matched);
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
            else
                content << qMakePair(m, readFile(fixture(m)));
        }
        const QString path = writeZip(QStringLiteral("auszuege.zip"), content);
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);

        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), path);
        if (error.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.fehler));
            QCOMPARE(r.matched, matched);
            QCOMPARE(r.eintraege.first().source, path + QStringLiteral("/camt054_v08_zwei.xml"));
            QCOMPARE(r.eintraege.last().source, path + QStringLiteral("/camt053_v08_ac04.xml"));
            QCOMPARE(stored(), matched);
        } else {
            QVERIFY(!r.ok());
            QVERIFY2(r.fehler.contains(error), qPrintable(r.fehler));
            QCOMPARE(stored(), 0);
        }
    }

    void externalEntities_data()
    {
        QTest::addColumn<QByteArray>("doctype"); // @SECRET@ stands for the secret file's address
        QTest::addColumn<QByteArray>("reference");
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
        doctype.replace("@SECRET@", QUrl::fromLocalFile(secret).toEncoded());
        QByteArray xml = readFile(fixture(QStringLiteral("camt054_v08_zwei.xml")));
        xml.replace("<MndtId>M-100</MndtId>", "<MndtId>" + reference + "</MndtId>");
        xml.replace("<Document ", doctype + "\n<Document ");
        const QString path = m_home->writeFile(QStringLiteral("xxe.xml"), xml);

        const BankReportRead read = readBankReportFile(path);
        QVERIFY(!read.ok());
        QVERIFY(read.reports.isEmpty());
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
        QTest::newRow("missing") << "fehlt.xml" << QByteArray() << "kann nicht gelesen werden";
        QTest::newRow("plain text") << "text.xml" << QByteArray("Rücklastschrift 25,00") << "ist keine Bankdatei";
        QTest::newRow("empty") << "leer.xml" << QByteArray(" ") << "ist keine Bankdatei";
        QTest::newRow("intraday report") << "camt052.xml" << readFile(fixture(QStringLiteral("camt052_v08.xml")))
                                         << "camt.052.001.08 wird nicht gelesen";
        QTest::newRow("other XML") << "other.xml" << QByteArray("<?xml version=\"1.0\"?><Konto/>")
                                   << "kein ISO-20022-Dokument";
    }

    void notBankFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = content.isEmpty() ? m_home->path(name) : m_home->writeFile(name, content);
        const SepaRueckgabenImport r = sepaRueckgabenEinlesen(db(), path);
        QVERIFY(!r.ok());
        QVERIFY2(r.fehler.contains(path) && r.fehler.contains(message), qPrintable(r.fehler));
        QCOMPARE(r.matched + r.known + r.unmatched + r.ambiguous, 0);
        QCOMPARE(stored(), 0);
    }

    // The program's own direct-debit file is no report of the bank.
    void ownSepaFileIsRefused()
    {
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
        QTest::newRow("lower case and blanks") << " am04 " << true << "AM04 Deckung unzureichend";
        QTest::newRow("reason withheld by the bank") << "MS03" << true << "MS03 Grund von der Bank nicht angegeben";
        QTest::newRow("technical") << "TECH" << true << "TECH Technisches Problem";
        QTest::newRow("no mandate") << "MD01" << false << "MD01 Kein gültiges Mandat";
        QTest::newRow("refund") << "MD06" << false << "MD06 Erstattung auf Verlangen des Zahlungspflichtigen";
        QTest::newRow("closed account") << "AC04" << false << "AC04 Konto erloschen";
        QTest::newRow("wrong IBAN") << "AC01" << false << "AC01 IBAN fehlerhaft";
        QTest::newRow("debtor refused") << "MS02" << false
                                        << "MS02 Widerspruch des Zahlungspflichtigen ohne Angabe von Gründen";
        QTest::newRow("unknown") << "XY12" << false << "XY12 unbekannter Grund";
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
            QVERIFY2(grund && !grund->textDe.isEmpty() && !grund->textEn.isEmpty(), code);
        }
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
        QCOMPARE(row.Betrag, QStringLiteral("25,00 €"));
        QCOMPARE(skipped.size(), 1);
        QVERIFY2(skipped.first().contains(QLatin1String("MD06")), qPrintable(skipped.first()));
        // The line names the debit, not only the number of the return.
        QVERIFY2(skipped.first().contains(QLatin1String("(M-200, Bernd Bau)")), qPrintable(skipped.first()));

        // Charges only when asked for.
        const QList<SepaWiedervorlage> withCharges = sepaErneutEinziehen(db(), ids, true);
        QCOMPARE(withCharges.first().Zeilen.first().Betrag, QStringLiteral("28,00 €"));

        // The new list goes through the writer as any list does.
        Clock::setFixed(moment().addDays(20));
        SepaAuftrag a = auftrag(QStringLiteral("16.03.2026"), QStringLiteral("Wiedervorlage"));
        a.Zeilen = list.Zeilen;
        a.Kontrollsumme = QStringLiteral("25,00 €");
        const SepaResult written = SepaDateiSchreiben(a);
        QVERIFY2(written.written(), qPrintable(written.message));
        const QStringList errors = sepaSchemaErrors(written.path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        sepaErneutEingezogen(db(), list.rueckgaben, written.sepaIndex);
        skipped.clear();
        QVERIFY(sepaErneutEinziehen(db(), ids, false, &skipped).isEmpty());
        QCOMPARE(skipped.size(), 2);
        QCOMPARE(sepaRueckgabenDerDatei(db(), 1).first().neuSepaIndex, written.sepaIndex);

        // Deleting the new file from the archive opens its returns again.
        QVERIFY(sepaArchivLoeschen(db(), written.sepaIndex));
        QCOMPARE(sepaErneutEinziehen(db(), ids, false).size(), 1);
    }

    void periodsAndDeletion()
    {
        QVERIFY(sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("camt054_v08_zwei.xml"))).ok());
        QVERIFY(sepaRueckgabenEinlesen(db(), fixture(QStringLiteral("pain002_v10_einzeln.xml"))).ok());
        const auto dates = [&](const QDate &from, const QDate &to) {
            QStringList list;
            for (const SepaRueckgabe &r : sepaRueckgabenListe(db(), from, to))
                list << QStringLiteral("%1/%2 %3").arg(r.sepaIndex).arg(r.pos).arg(r.datum.toString(Qt::ISODate));
            return list;
        };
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
        const CliRun run = runCli({QStringLiteral("returns"), QStringLiteral("import"), good, missing, unknown}, home);
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), good + QStringLiteral("\tmatched 2\tknown 0\tunmatched 0"));
        QCOMPARE(lines.at(1), unknown + QStringLiteral("\tmatched 0\tknown 0\tunmatched 1"));
        QVERIFY2(lines.at(2).startsWith(QLatin1String("  unmatched\t")) && lines.at(2).contains(QLatin1String("M-999")),
                 qPrintable(lines.at(2)));
        QVERIFY2(run.err.contains(missing), qPrintable(run.err));

        const CliRun again = runCli({QStringLiteral("returns"), QStringLiteral("import"), good}, home);
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, good + QStringLiteral("\tmatched 0\tknown 2\tunmatched 0\n"));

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

        QCOMPARE(runCli({QStringLiteral("returns"), QStringLiteral("list"), QStringLiteral("--from"),
                         QStringLiteral("07.03.2026")},
                        home)
                     .exitCode,
                 2);
        QCOMPARE(runCli({QStringLiteral("returns"), QStringLiteral("import")}, home).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestSepaRueckgaben)
#include "tst_separueckgaben.moc"
