/*
 * Runs the command-line convert command as its own process against a fresh TestHome and checks
 * what a user sees: the exit code, stderr text, the output file's name, schema validity via
 * sepaSchemaErrors, values read back from the SEPA XML, and rows archived in SEPAKoepfe. Inputs
 * are DTAUS files built by DtausFixture or literal CSV and text bytes written into the home. init
 * seeds one Anweisender client whose name the tests pass with --client and whose IBAN matches the
 * fixture's A record. The run helper sets the process locale, so several tests probe
 * locale-dependent amount parsing and message language.
 */
#include "base/commonhelpers.h"
#include "base/settings.h"
#include "base/settlementdays.h"
#include "db/database.h"
#include "messages/messages.h"
#include "support/testsupport.h"

#include "dtausfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using DtausFixture::Payment;

// `zahlorix-cli convert` as a user runs it: DTAUS and CSV files become SEPA files that both
// schema sets accept, carrying the right values per transaction.
class TestConvertCli : public QObject
{
    Q_OBJECT

    using Run = CliRun;

    // Recreated in init and dropped in cleanup, so every test has its own database, settings and
    // output folder.
    std::unique_ptr<TestHome> m_home;

    // The environment passed holds only LC_ALL, so each run's system locale is exactly the one the
    // test names, German by default.
    Run run(const QStringList &args, const QString &systemLocale = QStringLiteral("de_DE.UTF-8"))
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("LC_ALL"), systemLocale);
        return runCli(args, m_home->root(), env);
    }

    // Must equal the Name inserted in init; otherwise --client finds no client and the run fails
    // with exit code 1.
    static QString client() { return QStringLiteral("Sportverein Grün-Weiß Köln e.V."); }

    // Converts a CSV file for the test client; `extra` are further options.
    Run convertCsv(const QByteArray &csv, const QStringList &extra = {},
                   const QString &systemLocale = QStringLiteral("de_DE.UTF-8"))
    {
        // The extra options come after the fixed ones, so callers can add flags such as --headers
        // or --locale without repeating format, client and output folder.
        const QString input = m_home->writeFile(QStringLiteral("liste.csv"), csv);
        return run(QStringList {QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("csv"),
                                QStringLiteral("--client"), client(), QStringLiteral("--out"), outFolder()}
                       + extra,
                   systemLocale);
    }

    // After a refusal: no file in the output folder and nothing archived.
    void verifyNothingWritten()
    {
        // An output folder created by outFolder but left empty, together with zero archived rows,
        // shows a refusal had no side effects.
        QVERIFY(QDir(outFolder()).isEmpty());
        QCOMPARE(archivedFiles(), 0);
    }

    // A written file: its path, valid against both schema sets.
    static QString writtenFile(const Run &r)
    {
        // The CLI prints the written path on stdout; trimming drops the line end. A file with
        // schema errors yields an empty string, which callers test with isEmpty.
        const QString path = r.out.trimmed();
        const QStringList problems = sepaSchemaErrors(path);
        return problems.isEmpty() ? path : QString();
    }

    QString outFolder()
    {
        // mkpath creates the folder if it is missing and does nothing otherwise, so calling this
        // repeatedly within a test is harmless.
        const QString folder = m_home->path(QStringLiteral("out"));
        QDir().mkpath(folder);
        return folder;
    }

    // One row in SEPAKoepfe per archived file, so a single archived conversion gives 1 and
    // --no-archive or a refusal gives 0.
    int archivedFiles() { return m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM SEPAKoepfe")).toInt(); }

    // Per transaction: "parent/element" → text of its leaf elements; plus the header's under
    // index -1 of the returned list's first entry (payment-information level).
    static QList<QMap<QString, QString>> transactions(const QString &path, QMap<QString, QString> *header)
    {
        // Walks the XML keeping a stack of open element names, and keys each leaf text by parent
        // and element name. Text inside a DrctDbtTxInf or CdtTrfTxInf element goes into that
        // transaction's map; everything else goes into the header map if one was given. A later
        // text with the same key overwrites an earlier one in the same map.
        QFile file(path);
        // An unreadable file gives an empty list and leaves the header map untouched.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QXmlStreamReader xml(&file);
        QList<QMap<QString, QString>> result;
        QStringList stack;
        bool inTx = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString name = xml.name().toString();
                // Both the direct debit and the transfer transaction element open a new map, so
                // one helper reads both file kinds.
                if (name == QLatin1String("DrctDbtTxInf") || name == QLatin1String("CdtTrfTxInf")) {
                    inTx = true;
                    result << QMap<QString, QString>();
                }
                stack << name;
            } else if (xml.isEndElement()) {
                const QString name = stack.takeLast();
                if (name == QLatin1String("DrctDbtTxInf") || name == QLatin1String("CdtTrfTxInf"))
                    inTx = false;
            } else if (xml.isCharacters() && !xml.isWhitespace() && stack.size() >= 2) {
                const QString key = stack.at(stack.size() - 2) + QLatin1Char('/') + stack.last();
                if (inTx)
                    result.last()[key] = xml.text().toString();
                else if (header)
                    (*header)[key] = xml.text().toString();
            }
        }
        return result;
    }

    // A date convert takes: the program runs on the real clock and refuses past days.
    static QString settlementDay() { return target2TageNach(QDate::currentDate(), 10).toString(Qt::ISODate); }

private slots:
    void init()
    {
        // Each test gets its own home; a failed open aborts before the client row is inserted.
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // :n is bound once and used for both Kontoinhaber and Name. The IBAN is built from the
        // same bank code and account as DtausFixture's default A record, so a DTAUS run without
        // --client finds this client and its creditor identifier.
        m_home->db().execute(
            QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, Bankname, IBAN, "
                           "BICFI) VALUES (:n, :n, 'DE98ZZZ09999999999', 'DE', '37040044', '0532013000', "
                           "'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"),
            {{QStringLiteral("n"), QStringLiteral("Sportverein Grün-Weiß Köln e.V.")}});
    }

    // Dropping the home removes its database and files before the next test.
    void cleanup() { m_home.reset(); }

    // Two debits without --client: 250 + 123456 cents give the control sum 1237.06. The first
    // payment's four extension parts, two in the second C block and two in a padded third block,
    // are applied by kind: "01" text is appended to the name, "02" texts to the remittance, each
    // joined with a blank. Mandate identifiers are numbered 0001 and 0002 in file order.
    void dtausDirectDebit()
    {
        // No client named: the A record gives the creditor, whose identifier comes from the
        // client with the same IBAN.
        const QByteArray data
            = DtausFixture::file({Payment {QStringLiteral("37040044"),
                                           QStringLiteral("1000000000"),
                                           250,
                                           QStringLiteral("MUELLER, JUERGEN"),
                                           QStringLiteral("BEITRAG 2026"),
                                           {{QStringLiteral("02"), QStringLiteral("MITGLIED 4711")},
                                            {QStringLiteral("01"), QStringLiteral("UND FRAU")},
                                            {QStringLiteral("02"), QStringLiteral("ABTEILUNG FUSSBALL")},
                                            {QStringLiteral("02"), QStringLiteral("SAISON 2026.27")}}},
                                  Payment {QStringLiteral("50010517"),
                                           QStringLiteral("1000000001"),
                                           123456,
                                           QStringLiteral("SCHAEFER"),
                                           QStringLiteral("BEITRAG 2026"),
                                           {}}});
        const QString input = m_home->writeFile(QStringLiteral("lastschrift.dta"), data);
        // No --date and no --client, so the execution date and the creditor both come from the
        // CLI's own defaults and lookups.
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("dtaus"),
                           QStringLiteral("--out"), outFolder()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString path = r.out.trimmed();
        // An LK A record yields a direct debit, which is written as SEPA-LST.XML.
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("SEPA-LST.XML"));
        const QStringList problems = sepaSchemaErrors(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Without --no-archive the written file is archived once.
        QCOMPARE(archivedFiles(), 1);

        QMap<QString, QString> header;
        const QList<QMap<QString, QString>> tx = transactions(path, &header);
        QCOMPARE(header.value(QStringLiteral("GrpHdr/CtrlSum")), QStringLiteral("1237.06"));
        QCOMPARE(header.value(QStringLiteral("Othr/Id")), QStringLiteral("DE98ZZZ09999999999"));
        // No reference given: the message identifier and the block number.
        QVERIFY(!header.value(QStringLiteral("GrpHdr/MsgId")).isEmpty());
        // With no --reference the payment information id is the message id with "-1" appended for
        // the first block.
        QCOMPARE(header.value(QStringLiteral("PmtInf/PmtInfId")),
                 header.value(QStringLiteral("GrpHdr/MsgId")) + QStringLiteral("-1"));
        QCOMPARE(tx.size(), 2);
        QCOMPARE(tx[0].value(QStringLiteral("DrctDbtTxInf/InstdAmt")), QStringLiteral("2.50"));
        QCOMPARE(tx[0].value(QStringLiteral("MndtRltdInf/MndtId")), QStringLiteral("0001"));
        QCOMPARE(tx[0].value(QStringLiteral("Dbtr/Nm")), QStringLiteral("MUELLER, JUERGEN UND FRAU"));
        QCOMPARE(tx[0].value(QStringLiteral("Id/IBAN")), QStringLiteral("DE23370400441000000000"));
        QCOMPARE(tx[0].value(QStringLiteral("FinInstnId/BICFI")), QStringLiteral("COBADEFFXXX"));
        QCOMPARE(tx[0].value(QStringLiteral("RmtInf/Ustrd")),
                 QStringLiteral("BEITRAG 2026 MITGLIED 4711 ABTEILUNG FUSSBALL SAISON 2026.27"));
        QCOMPARE(tx[1].value(QStringLiteral("DrctDbtTxInf/InstdAmt")), QStringLiteral("1234.56"));
        QCOMPARE(tx[1].value(QStringLiteral("FinInstnId/BICFI")), QStringLiteral("INGDDEFFXXX"));
        QCOMPARE(tx[1].value(QStringLiteral("MndtRltdInf/MndtId")), QStringLiteral("0002"));
        QCOMPARE(tx[1].value(QStringLiteral("RmtInf/Ustrd")), QStringLiteral("BEITRAG 2026"));
    }

    void dtausTransferWithoutArchive()
    {
        // A GK A record marks the file as a transfer; its single payment of 9900 cents must show
        // as 99.00.
        const QByteArray data = DtausFixture::file({Payment {QStringLiteral("10070000"),
                                                             QStringLiteral("1000000002"),
                                                             9900,
                                                             QStringLiteral("LIEFERANT GMBH"),
                                                             QStringLiteral("RECHNUNG 17"),
                                                             {}}},
                                                   DtausFixture::aRecord(QStringLiteral("GK")));
        const QString input = m_home->writeFile(QStringLiteral("gutschrift.dat"), data);
        // --no-archive must leave SEPAKoepfe empty, and the --date value must show up as the
        // requested execution date.
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("dtaus"),
                           QStringLiteral("--client"), QStringLiteral("Sportverein Grün-Weiß Köln e.V."),
                           QStringLiteral("--out"), outFolder(), QStringLiteral("--no-archive"),
                           QStringLiteral("--date"), settlementDay()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString path = r.out.trimmed();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("SEPA-UEB.XML"));
        const QStringList problems = sepaSchemaErrors(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(archivedFiles(), 0);
        QMap<QString, QString> header;
        const QList<QMap<QString, QString>> tx = transactions(path, &header);
        QCOMPARE(header.value(QStringLiteral("ReqdExctnDt/Dt")), settlementDay());
        QCOMPARE(tx.size(), 1);
        QCOMPARE(tx[0].value(QStringLiteral("Amt/InstdAmt")), QStringLiteral("99.00"));
        QCOMPARE(tx[0].value(QStringLiteral("Cdtr/Nm")), QStringLiteral("LIEFERANT GMBH"));
    }

    void dtausUnknownKindNeedsKind()
    {
        // GB is not a kind the converter knows, so it cannot tell debit from transfer on its own.
        const QString input = m_home->writeFile(QStringLiteral("x.dta"),
                                                DtausFixture::file({Payment {QStringLiteral("37040044"),
                                                                             QStringLiteral("1"),
                                                                             100,
                                                                             QStringLiteral("A"),
                                                                             QStringLiteral("B"),
                                                                             {}}},
                                                                   DtausFixture::aRecord(QStringLiteral("GB"))));
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("dtaus"),
                           QStringLiteral("--out"), outFolder()});
        QCOMPARE(r.exitCode, 1);
        // The refusal must point the user to --kind, the option that settles the kind.
        QVERIFY(r.err.contains(QLatin1String("--kind")));
    }

    void csvDirectDebit()
    {
        // The literal breaks after "Sch\xC3\xA4" because a hex escape takes every following hex
        // digit, and the 'f' of the next character would otherwise join the escape. Row one quotes
        // a name containing ";" and computes its IBAN; row two gives only an IBAN with empty bank
        // code, account and country.
        const QByteArray csv = "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                               "MNDT-00000001;\"M\xC3\xBCller; J\xC3\xBCrgen\";Beitrag 2026 Gr\xC3\xBCn-Wei\xC3\x9F;"
                               "1.234,50 \xE2\x82\xAC;37040044;1000000000;DE;\r\n"
                               "MNDT-00000002;B\xC3\xA4rbel Sch\xC3\xA4"
                               "fer;Beitrag & Spende;12,34;;;;"
                               "DE38430609671000000003\r\n";
        const QString input = m_home->writeFile(QStringLiteral("liste.csv"), csv);
        // --headers skips the heading line, --reference becomes the payment information id, --date
        // becomes the collection date and --sequence sets the sequence type.
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("csv"),
                           QStringLiteral("--client"), QStringLiteral("Sportverein Grün-Weiß Köln e.V."),
                           QStringLiteral("--out"), outFolder(), QStringLiteral("--headers"),
                           QStringLiteral("--reference"), QStringLiteral("REF-2026-03"), QStringLiteral("--date"),
                           settlementDay(), QStringLiteral("--sequence"), QStringLiteral("RCUR")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString path = r.out.trimmed();
        const QStringList problems = sepaSchemaErrors(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(archivedFiles(), 1);

        QMap<QString, QString> header;
        const QList<QMap<QString, QString>> tx = transactions(path, &header);
        QCOMPARE(header.value(QStringLiteral("PmtInf/PmtInfId")), QStringLiteral("REF-2026-03"));
        QCOMPARE(header.value(QStringLiteral("PmtInf/ReqdColltnDt")), settlementDay());
        QCOMPARE(header.value(QStringLiteral("PmtTpInf/SeqTp")), QStringLiteral("RCUR"));
        // 1.234,50 + 12,34 = 1.246,84, written with a decimal point.
        QCOMPARE(header.value(QStringLiteral("GrpHdr/CtrlSum")), QStringLiteral("1246.84"));
        QCOMPARE(tx.size(), 2);
        QCOMPARE(tx[0].value(QStringLiteral("MndtRltdInf/MndtId")), QStringLiteral("MNDT-00000001"));
        // ";" is outside the banks' character set.
        QCOMPARE(tx[0].value(QStringLiteral("Dbtr/Nm")), QString::fromUtf8("Müller  Jürgen"));
        QCOMPARE(tx[0].value(QStringLiteral("Id/IBAN")), QStringLiteral("DE23370400441000000000"));
        QCOMPARE(tx[0].value(QStringLiteral("DrctDbtTxInf/InstdAmt")), QStringLiteral("1234.50"));
        QVERIFY(tx[0].value(QStringLiteral("RmtInf/Ustrd")).startsWith(QLatin1String("Beitrag 2026 Gr")));
        QCOMPARE(tx[1].value(QStringLiteral("Id/IBAN")), QStringLiteral("DE38430609671000000003"));
        QCOMPARE(tx[1].value(QStringLiteral("FinInstnId/BICFI")), QStringLiteral("GENODEM1GLS"));
        // The "&" is written escaped in the XML and read back unescaped by QXmlStreamReader, so
        // the text round-trips unchanged.
        QCOMPARE(tx[1].value(QStringLiteral("RmtInf/Ustrd")), QStringLiteral("Beitrag & Spende"));
    }

    void textTransfer()
    {
        // Tab-separated, Windows-1252, a heading line; the kind from the command line.
        const QByteArray text = "Mandat\tName\tZweck\tBetrag\tBLZ\tKonto\tLand\tStrasse\tNr\tPLZ\tOrt\r\n"
                                "R-17\tK\xF6hler GmbH\tRechnung 17\t1.000,00 \x80\t10070000\t1000000002\tDE\t"
                                "Hauptstr.\t1\t10115\tBerlin\r\n";
        const QString input = m_home->writeFile(QStringLiteral("ueberweisung.txt"), text);
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("text"),
                           QStringLiteral("--client"), QStringLiteral("Sportverein Grün-Weiß Köln e.V."),
                           QStringLiteral("--out"), outFolder(), QStringLiteral("--headers"), QStringLiteral("--kind"),
                           QStringLiteral("TRF")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString path = r.out.trimmed();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("SEPA-UEB.XML"));
        const QStringList problems = sepaSchemaErrors(path);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        const QList<QMap<QString, QString>> tx = transactions(path, nullptr);
        QCOMPARE(tx.size(), 1);
        // "1.000,00" with a euro sign after it must parse as 1000.00.
        QCOMPARE(tx[0].value(QStringLiteral("Amt/InstdAmt")), QStringLiteral("1000.00"));
        QCOMPARE(tx[0].value(QStringLiteral("Cdtr/Nm")), QString::fromUtf8("Köhler GmbH"));
        QCOMPARE(tx[0].value(QStringLiteral("FinInstnId/BICFI")), QStringLiteral("DEUTDEBBXXX"));
        QCOMPARE(tx[0].value(QStringLiteral("RmtInf/Ustrd")), QStringLiteral("Rechnung 17"));
    }

    // No heading line, so the CSV lines are numbered 1 to 3 and match the mandates.
    void unknownBankStopsBeforeWriting()
    {
        const QByteArray csv = "M1;Anna;B;1,00;37040044;1000000000;DE;\r\n"
                               "M2;Bert;B;2,00;99999999;1000000001;DE;\r\n"
                               "M3;Carl;B;3,00;88888888;1000000002;DE;\r\n";
        const QString input = m_home->writeFile(QStringLiteral("unbekannt.csv"), csv);
        const QString folder = outFolder();
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("csv"),
                           QStringLiteral("--client"), QStringLiteral("Sportverein Grün-Weiß Köln e.V."),
                           QStringLiteral("--out"), folder});
        QCOMPARE(r.exitCode, 1);
        // Each refused line is listed on stderr as line number, mandate, name and reason,
        // separated by tabs; M1, whose bank is known, is not listed, and nothing is written before
        // all rows pass.
        QVERIFY2(r.err.contains(QLatin1String("2\tM2\tBert\tBankleitzahl 99999999 unbekannt")), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("3\tM3\tCarl\tBankleitzahl 88888888 unbekannt")));
        QVERIFY(!r.err.contains(QLatin1String("\tM1\t")));
        QVERIFY(QDir(folder).isEmpty());
        QCOMPARE(archivedFiles(), 0);
    }

    void givenIban_data()
    {
        // Line 3 holds bank code and account of the neighbouring account 0532013001: computing
        // an IBAN from them would pay that account.
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("written"); // the IBAN in the file; empty: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("mistyped check digits") << "DE89370400440532013001" << QStringList() << QString()
                                               << "3\tM2\tBert\tIBAN DE89370400440532013001: Prüfziffer falsch";
        QTest::newRow("too short for its country") << "DE893704004405320130" << QStringList() << QString()
                                                   << "3\tM2\tBert\tIBAN DE893704004405320130: 20 statt 22 Zeichen";
        // Even with the check skipped, a faulty IBAN is never replaced by one computed from bank
        // code and account; the line is refused instead.
        QTest::newRow("IBAN check skipped: still never replaced")
            << "DE89370400440532013001" << QStringList {"--skip-iban-check"} << QString() << "IBAN ungültig";
        QTest::newRow("blanks and lower case: that IBAN")
            << "de89 3704 0044 0532 0130 00" << QStringList() << "DE89370400440532013000" << QString();
    }

    void givenIban()
    {
        QFETCH(QString, given);
        QFETCH(QStringList, extra);
        QFETCH(QString, written);
        QFETCH(QString, message);
        // Anna's row has only an IBAN, so the file has a second transaction even when Bert's row
        // is refused.
        const QByteArray csv = "Mandat;Name;Zweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                               "M1;Anna;B;1,00;;;;DE89370400440532013000\r\n"
                               "M2;Bert;B;2,00;37040044;0532013001;DE;"
            + given.toUtf8() + "\r\n";
        const Run r = convertCsv(csv, QStringList {QStringLiteral("--headers")} + extra);
        // An empty expected IBAN means refusal: exit code 1, the data row's message on stderr and
        // no side effects.
        if (written.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
            verifyNothingWritten();
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString path = writtenFile(r);
        QVERIFY(!path.isEmpty());
        const QList<QMap<QString, QString>> tx = transactions(path, nullptr);
        QCOMPARE(tx.size(), 2);
        QCOMPARE(tx[1].value(QStringLiteral("Id/IBAN")), written);
        // The BIC is looked up for the written IBAN of Bert's row.
        QCOMPARE(tx[1].value(QStringLiteral("FinInstnId/BICFI")), QStringLiteral("COBADEFFXXX"));
    }

    void amountsRefused_data()
    {
        QTest::addColumn<QString>("amount");
        // Amounts must have at most two decimals, and an exponent is not accepted as a number
        // either.
        QTest::newRow("three decimals") << "0,125";
        QTest::newRow("exponent") << "1e3";
    }

    void amountsRefused()
    {
        QFETCH(QString, amount);
        const Run r = convertCsv("M1;Anna;B;1,00;37040044;1;DE;\r\nM2;Bert;B;" + amount.toUtf8()
                                 + ";37040044;2;DE;\r\nM3;Carl;B;3,00;37040044;3;DE;\r\n");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Zeile 2: Der Betrag \"%1\"").arg(amount)), qPrintable(r.err));
        verifyNothingWritten();
    }

    void linesNotLost()
    {
        // A quote left open swallowed every following line: refused, naming where it opened.
        Run r = convertCsv("M1;Anna;B;1,00;37040044;1;DE;\r\nM2;\"Bert;B;2,00;37040044;2;DE;\r\n"
                           "M3;Carl;B;3,00;37040044;3;DE;\r\n");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Zeile 2: Das Anführungszeichen")), qPrintable(r.err));
        verifyNothingWritten();
    }

    void incompleteRows()
    {
        // A line skipped for its empty mandate holds a payment: the list is refused naming it,
        // unless the user chose to leave such lines out; then they are named on stderr.
        const QByteArray csv = "M1;Anna;B;1,00;37040044;1;DE;\r\n;Bert;B;2,00;37040044;2;DE;\r\n;;;;;;;\r\n"
                               "M3;Carl;B;3,00;37040044;3;DE;\r\n";
        Run r = convertCsv(csv);
        QCOMPARE(r.exitCode, 1);
        // Only line 2: line 3 holds nothing but separators.
        QVERIFY2(r.err.contains(MessageText(77) + QStringLiteral("\nZeile 2\n")), qPrintable(r.err));
        // The refusal names --skip-incomplete, the option that would let the conversion go ahead.
        QVERIFY(r.err.contains(QLatin1String("--skip-incomplete")));
        verifyNothingWritten();

        r = convertCsv(csv, {QStringLiteral("--skip-incomplete")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(MessageText(77) + QStringLiteral("\nZeile 2\n")), qPrintable(r.err));
        const QString path = writtenFile(r);
        QVERIFY(!path.isEmpty());
        QCOMPARE(transactions(path, nullptr).size(), 2);
    }

    void inputWithoutEnd_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("message");
        // /dev/zero never ends, so reading must stop on its own limit: message 121 for CSV and
        // text, 120 for DTAUS.
        QTest::newRow("csv from a device") << "csv"
                                           << "/dev/zero" << 121;
        QTest::newRow("text from a device") << "text"
                                            << "/dev/zero" << 121;
        QTest::newRow("dtaus from a device") << "dtaus"
                                             << "/dev/zero" << 120;
        // 32,768 payment lines are enough to reach the CSV limit that raises message 120.
        QTest::newRow("csv of 32,768 payments") << "csv"
                                                << "@big" << 120;
    }

    void inputWithoutEnd()
    {
        // Reading stops at a limit while reading, and that limit is the only error named: no
        // total compared with rows that were never read.
        QFETCH(QString, format);
        QFETCH(QString, input);
        QFETCH(int, message);
        // "@big" stands for a CSV generated here, so the data table need not hold the large file
        // itself.
        if (input == QLatin1String("@big")) {
            QByteArray csv;
            for (int i = 1; i <= 32768; ++i)
                csv += "M" + QByteArray::number(i) + ";A;B;1,00;37040044;1;DE;\n";
            input = m_home->writeFile(QStringLiteral("gross.csv"), csv);
        }
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), format,
                           QStringLiteral("--client"), client(), QStringLiteral("--out"), outFolder()});
        // Reading stops at the limit, so stderr must begin with that message and must not compare
        // a total with rows that were never read.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(MessageText(message)), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QLatin1String("Gesamtbetrag")), qPrintable(r.err));
        verifyNothingWritten();
    }

    void busyDatabase_data()
    {
        // The wait set in BusyTimeout must outlast a short write lock held by another program,
        // while a longer lock is refused in words.
        QTest::addColumn<int>("held"); // seconds another program holds the write lock
        QTest::addColumn<QString>("timeout"); // setting BusyTimeout
        QTest::newRow("a writer for five seconds is waited for") << 5 << "60";
        QTest::newRow("a writer longer than the wait: refused in words") << 60 << "1";
    }

    void busyDatabase()
    {
        QFETCH(int, held);
        QFETCH(QString, timeout);
        // The setting is saved before the CLI starts, so the CLI reads it when it opens the
        // database.
        Settings::save(QStringLiteral("BusyTimeout"), timeout);
        const QString input = m_home->writeFile(QStringLiteral("liste.csv"), "M1;Anna;B;1,00;37040044;1;DE;\r\n");
        QProcess shell;
        // A sqlite3 shell on the same Daten.db takes the write lock with BEGIN IMMEDIATE and keeps
        // it while sleeping for the given seconds.
        shell.start(QStringLiteral("sqlite3"), {m_home->path(QStringLiteral("DB/Daten.db"))});
        QVERIFY(shell.waitForStarted());
        // The SELECT prints a line only once BEGIN IMMEDIATE has run, so the wait for output below
        // returns while the lock is already held.
        shell.write(
            QStringLiteral("BEGIN IMMEDIATE;\nSELECT 'gesperrt';\n.system sleep %1\nCOMMIT;\n").arg(held).toUtf8());
        // -1 waits with no time limit, so the convert run never starts before the lock is taken.
        QVERIFY(shell.waitForReadyRead(-1));
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("csv"),
                           QStringLiteral("--client"), client(), QStringLiteral("--out"), outFolder()});
        // Killing the shell ends its open transaction, so the sixty-second case does not hold the
        // test up for the whole sleep.
        shell.kill();
        shell.waitForFinished();
        // The five-second lock ends inside a wait of 60, so conversion, file and archive entry
        // must all appear.
        if (held < 60) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY(!writtenFile(r).isEmpty());
            QCOMPARE(archivedFiles(), 1);
            return;
        }
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("wird gerade von einem anderen Programm beschrieben")),
                 qPrintable(r.err));
        // The refusal must be worded for users and must not pass on the database's raw "locked"
        // text.
        QVERIFY2(!r.err.contains(QLatin1String("locked")), qPrintable(r.err));
        verifyNothingWritten();
    }

    void messagesInTheProgramsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QStringList>("expected");
        // The messages follow the Language setting, not the system locale. The sum 155,646 cents
        // reads 1.556,46 in German and 1,556.46 in English.
        QTest::newRow("German on an English system")
            << "DE"
            << "en_US.UTF-8"
            << QStringList {"Zeilen, die nicht gezahlt werden können", "Bankleitzahl 99999999 unbekannt",
                            "Summe 1.556,46 €", "Differenz: Anzahl 1"};
        QTest::newRow("English on a German system")
            << "GB"
            << "de_DE.UTF-8"
            << QStringList {"Lines that cannot be paid", "bank code 99999999 unknown", "Summe 1,556.46 €",
                            "Differenz: Anzahl 1"};
    }

    void messagesInTheProgramsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, systemLocale);
        QFETCH(QStringList, expected);
        Settings::save(QStringLiteral("Language"), language);
        // The amount "1.00" with --locale en_US parses, so this run fails only on the unknown bank
        // code.
        Run r = convertCsv("M1;Anna;B;1.00;99999999;1;DE;\r\n", {QStringLiteral("--locale"), QStringLiteral("en_US")},
                           systemLocale);
        QCOMPARE(r.exitCode, 1);
        // The one C record is for 155,646 cents, while the E record states two records with that
        // total; the count therefore differs by one.
        const Payment a {QStringLiteral("37040044"), QStringLiteral("1000000000"), 155646,
                         QStringLiteral("A"),        QStringLiteral("X"),          {}};
        const QString input
            = m_home->writeFile(QStringLiteral("lastschrift.dta"),
                                DtausFixture::aRecord() + DtausFixture::cRecord(a) + DtausFixture::eRecord(2, 155646));
        const Run d = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("dtaus"),
                           QStringLiteral("--out"), outFolder()},
                          systemLocale);
        QCOMPARE(d.exitCode, 1);
        // Each text may come from either run, the CSV one or the DTAUS one, so the list checks
        // both.
        for (const QString &text : expected)
            QVERIFY2(r.err.contains(text) || d.err.contains(text), qPrintable(r.err + d.err));
        verifyNothingWritten();
    }

    void dtausControlFigures_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("stated");
        QTest::addColumn<QString>("read");
        const Payment a {QStringLiteral("37040044"), QStringLiteral("1000000000"), 100,
                         QStringLiteral("A"),        QStringLiteral("X"),          {}};
        const Payment b {QStringLiteral("37040044"), QStringLiteral("1000000001"), 200,
                         QStringLiteral("B"),        QStringLiteral("Y"),          {}};
        const QByteArray head = DtausFixture::aRecord();
        // The E record states two debits of 1,00 and 2,00 but only the first C record is there:
        // read 1 record and 1,00 € against 2 and 3,00 €.
        QTest::newRow("last C record missing")
            << (head + DtausFixture::cRecord(a) + DtausFixture::eRecord(2, 300, {a, b}))
            << "E-Satz: Anzahl 2, Summe 3,00 €"
            << "C-Sätze gelesen: Anzahl 1, Summe 1,00 €";
        // Payment b appears twice, so three records are read for 1 + 2 + 2 = 5,00 € against the
        // stated 3,00 €.
        QTest::newRow("C record doubled") << (head + DtausFixture::cRecord(a) + DtausFixture::cRecord(b)
                                              + DtausFixture::cRecord(b) + DtausFixture::eRecord(2, 300, {a, b}))
                                          << "E-Satz: Anzahl 2, Summe 3,00 €"
                                          << "C-Sätze gelesen: Anzahl 3, Summe 5,00 €";
        // Count and amounts agree, but the second debit would go to another account.
        Payment wrongAccount = b;
        wrongAccount.konto = QStringLiteral("1000000002");
        // The E record sums 1000000000 + 1000000001 = 2000000001, while the records read sum
        // 1000000000 + 1000000002 = 2000000002; only this control figure catches the changed
        // account.
        QTest::newRow("account of C record 2 changed")
            << (head + DtausFixture::cRecord(a) + DtausFixture::cRecord(wrongAccount)
                + DtausFixture::eRecord(2, 300, {a, b}))
            << "Summe der Kontonummern: E-Satz 2000000001"
            << "C-Sätze gelesen 2000000002";
    }

    void dtausControlFigures()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, stated);
        QFETCH(QString, read);
        const QString input = m_home->writeFile(QStringLiteral("lastschrift.dta"), data);
        const Run r = run({QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("dtaus"),
                           QStringLiteral("--out"), outFolder()});
        // Any control figure mismatch refuses the whole file, and both the stated and the read
        // figures must appear on stderr.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(stated), qPrintable(r.err));
        QVERIFY2(r.err.contains(read), qPrintable(r.err));
        verifyNothingWritten();
    }

    void proposedExecutionDate_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("days"); // settlement days from today
        // With no --date, a CORE direct debit proposes a collection date six settlement days
        // ahead, while B2B and transfers propose one day ahead.
        QTest::newRow("direct debit CORE") << QStringList() << "PmtInf/ReqdColltnDt" << 6;
        QTest::newRow("direct debit B2B") << QStringList {"--local-instrument", "B2B"} << "PmtInf/ReqdColltnDt" << 1;
        QTest::newRow("transfer") << QStringList {"--kind", "TRF"} << "ReqdExctnDt/Dt" << 1;
    }

    void proposedExecutionDate()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, element);
        QFETCH(int, days);
        // The date is computed before and after the run, so the test also holds if the day changes
        // while the CLI runs.
        const QDate before = target2TageNach(QDate::currentDate(), days);
        const Run r = convertCsv("M1;Anna;B;1,00;37040044;1;DE;\r\n", options);
        const QDate after = target2TageNach(QDate::currentDate(), days);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString path = writtenFile(r);
        QVERIFY(!path.isEmpty());
        QMap<QString, QString> header;
        transactions(path, &header);
        const QDate date = QDate::fromString(header.value(element), Qt::ISODate);
        // The date in the file must match one of the two computed days.
        QVERIFY2(date == before || date == after, qPrintable(header.value(element)));
    }

    void numberFormatOfAmounts()
    {
        // German amounts on a machine with an English locale.
        const QByteArray csv = "M1;Anna;B;1.234,50;37040044;1;DE;\r\nM2;Bert;B;0,25;37040044;2;DE;\r\n";
        // With an English system locale the German amounts do not fit, so the run is refused
        // rather than misread.
        Run r = convertCsv(csv, {}, QStringLiteral("en_US.UTF-8"));
        QCOMPARE(r.exitCode, 1);
        // The refusal names the locale it assumed and points to --locale.
        QVERIFY2(r.err.contains(QLatin1String("locale en_US")), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("--locale")));
        verifyNothingWritten();

        // --locale de_DE overrides the system locale: 1.234,50 + 0,25 = 1.234,75, written as
        // 1234.75.
        r = convertCsv(csv, {QStringLiteral("--locale"), QStringLiteral("de_DE")}, QStringLiteral("en_US.UTF-8"));
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString path = writtenFile(r);
        QVERIFY(!path.isEmpty());
        QMap<QString, QString> header;
        const QList<QMap<QString, QString>> tx = transactions(path, &header);
        QCOMPARE(header.value(QStringLiteral("GrpHdr/CtrlSum")), QStringLiteral("1234.75"));
        QCOMPARE(tx[1].value(QStringLiteral("DrctDbtTxInf/InstdAmt")), QStringLiteral("0.25"));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString client = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
        // Wrong or missing command-line options end with exit code 2; errors found while
        // processing input end with exit code 1.
        QTest::newRow("no format") << QStringList {"convert", "x.csv", "--out", "."} << 2 << "--format";
        QTest::newRow("bad format") << QStringList {"convert", "x.csv", "--format", "xls", "--out", "."} << 2 << "xls";
        QTest::newRow("csv without client")
            << QStringList {"convert", "x.csv", "--format", "csv", "--out", "."} << 2 << "--client";
        QTest::newRow("bad kind") << QStringList {"convert", "x.csv", "--format", "csv",    "--client",
                                                  client,    "--out", ".",        "--kind", "XX"}
                                  << 2 << "--kind";
        QTest::newRow("unknown locale") << QStringList {"convert", "x.csv", "--format", "csv",      "--client",
                                                        client,    "--out", ".",        "--locale", "xx_QQ"}
                                        << 2 << "--locale";
        QTest::newRow("bad date") << QStringList {"convert", "x.csv", "--format", "csv",    "--client",
                                                  client,    "--out", ".",        "--date", "2.3.2026"}
                                  << 2 << "--date";
        QTest::newRow("unknown client") << QStringList {"convert",  "x.csv",   "--format", "csv",
                                                        "--client", "Niemand", "--out",    "."}
                                        << 1 << "Niemand";
        // An empty expected text matches any stderr, so only the exit code is checked here.
        QTest::newRow("missing file") << QStringList {"convert",  "fehlt.csv", "--format", "csv",
                                                      "--client", client,      "--out",    "."}
                                      << 1 << "";
        QTest::newRow("amount not a number")
            << QStringList {"convert", "@bad", "--format", "csv", "--client", client, "--out", "."} << 1
            << "keine gültige Zahl";
    }

    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // "@bad" in a data row is replaced with the path of this file, whose amount "eins" is not
        // a number.
        const QString bad = m_home->writeFile(QStringLiteral("bad.csv"), "M1;A;B;eins;37040044;1;DE;\r\n");
        args.replaceInStrings(QStringLiteral("@bad"), bad);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No failure case may leave an archived file behind.
        QCOMPARE(archivedFiles(), 0);
    }
};

// Runs the tests without a GUI application; the moc include below is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestConvertCli)
#include "tst_convertcli.moc"
