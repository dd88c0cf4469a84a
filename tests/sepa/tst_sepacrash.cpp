#include "support/testsupport.h"

#include "base/settlementdays.h"

#include "db/cursor.h"
#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

#include <memory>

// A convert run of the real program is killed at each step of publishing its file; the next
// start settles the archive and the folder so that every archived file is there exactly once
// and no file is there without its archive entry.
class TestSepaCrash : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_input;
    QString m_out;

    CliRun convert(const QString &crashAt = {})
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        if (!crashAt.isEmpty())
            env.insert(QStringLiteral("ZAHLORIX_TEST_ABBRUCH"), crashAt);
        return runCli({QStringLiteral("convert"), m_input, QStringLiteral("--format"), QStringLiteral("csv"),
                       QStringLiteral("--client"), QStringLiteral("Sportverein Köln"), QStringLiteral("--out"), m_out,
                       QStringLiteral("--headers"), QStringLiteral("--date"),
                       target2TageNach(QDate::currentDate(), 10).toString(Qt::ISODate)},
                      m_home->root(), env);
    }

    QVariant scalar(const QString &sql) { return m_home->db().scalar(sql); }

    // Each archived message identifier in exactly one SEPA file of the folder, each file
    // archived and valid, the newest entry in SEPA-LST.XML, no mark left.
    void verifyPair(int entries)
    {
        QStringList ids;
        Cursor c = m_home->db().snapshot(QStringLiteral("SELECT NachrichtenID FROM SEPAKoepfe ORDER BY SEPAIndex"));
        for (c.moveFirst(); !c.eof(); c.moveNext())
            ids << c.text(QStringLiteral("NachrichtenID"));
        QCOMPARE(ids.size(), entries);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM SEPAAusstehend")).toInt(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(),
                 scalar(QStringLiteral("SELECT max(SEPAIndex) FROM SEPAKoepfe")).toInt());

        const QStringList files = QDir(m_out).entryList({QStringLiteral("*.XML")}, QDir::Files);
        QCOMPARE(files.size(), entries);
        QMap<QString, int> carriers;
        for (const QString &name : files) {
            const QString path = m_out + QLatin1Char('/') + name;
            const QStringList problems = sepaSchemaErrors(path);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            const QString id = sepaMessageId(path);
            QVERIFY2(ids.contains(id), qPrintable(name));
            ++carriers[id];
            if (name == QLatin1String("SEPA-LST.XML"))
                QCOMPARE(id, ids.last());
        }
        for (const QString &id : std::as_const(ids))
            QVERIFY2(carriers.value(id) == 1, qPrintable(id));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        m_home->db().execute(QStringLiteral(
            "INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) VALUES "
            "('Sportverein Köln', 'Sportverein Köln', 'DE98ZZZ09999999999', 'DE', '37040044', '0532013000', "
            "'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"));
        m_input = m_home->writeFile(QStringLiteral("liste.csv"),
                                    "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                                    "M-1;Erika Muster;Beitrag;12,50;;;;DE89370400440532013000\r\n"
                                    "M-2;Max Beispiel;Beitrag;24,00;;;;DE38430609671000000003\r\n");
        m_out = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(m_out));
    }

    void cleanup() { m_home.reset(); }

    void killedWhilePublishing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("draftLost");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("note");
        QTest::newRow("before the commit") << QStringLiteral("vor-commit") << false << 1 << QString();
        QTest::newRow("after the commit")
            << QStringLiteral("nach-commit") << false << 2 << QStringLiteral("aus dem vollständigen Entwurf");
        QTest::newRow("after the commit, draft lost")
            << QStringLiteral("nach-commit") << true << 1 << QStringLiteral("Archiveintrag wurde zurückgenommen");
        QTest::newRow("after the backup")
            << QStringLiteral("nach-sicherung") << false << 2 << QStringLiteral("aus dem vollständigen Entwurf");
        QTest::newRow("after the backup, draft lost")
            << QStringLiteral("nach-sicherung") << true << 1 << QStringLiteral("Archiveintrag wurde zurückgenommen");
        QTest::newRow("after the publication") << QStringLiteral("nach-veroeffentlichung") << false << 2 << QString();
    }

    void killedWhilePublishing()
    {
        QFETCH(QString, step);
        QFETCH(bool, draftLost);
        QFETCH(int, entries);
        QFETCH(QString, note);

        // An earlier file is in the folder, so the killed run also has one to replace.
        const CliRun first = convert();
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        const CliRun killed = convert(step);
        QVERIFY(killed.crashed);
        if (draftLost)
            QVERIFY(QFile::remove(m_out + QStringLiteral("/SEPA-LST.XML.tmp")));

        // The next start of the program settles the pair before its command runs.
        const CliRun next = runCli({QStringLiteral("archive"), QStringLiteral("list")}, m_home->root());
        QCOMPARE(next.exitCode, 0);
        if (note.isEmpty()) {
            QCOMPARE(next.err, QString());
        } else {
            QVERIFY2(next.err.contains(note), qPrintable(next.err));
            QVERIFY2(next.err.contains(QStringLiteral("(Archiv-Nr. 2)")), qPrintable(next.err));
        }
        QCOMPARE(next.out.count(QLatin1Char('\n')), entries);
        verifyPair(entries);

        // And the next run works on the settled state.
        const CliRun after = convert();
        QVERIFY2(after.exitCode == 0, qPrintable(after.err));
        QCOMPARE(after.err, QString());
        verifyPair(entries + 1);
        // A draft left by a run killed before its commit is taken over by the next run.
        QCOMPARE(QDir(m_out).entryList(QDir::Files).size(), entries + 1);
    }
};

QTEST_GUILESS_MAIN(TestSepaCrash)
#include "tst_sepacrash.moc"
