#include "support/testsupport.h"

#include "db/cursor.h"
#include "db/database.h"
#include "db/upgrade.h"
#include "support/testconfig.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>

// Several processes archive files at once: each file gets its own key and message identifier,
// and the identifier is unique in the archive, also for archives of earlier versions.
class TestSepaConcurrency : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    QVariant scalar(const QString &sql) { return m_home->db().scalar(sql); }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }

    void cleanup() { m_home.reset(); }

    void fourProcessesAtOnce_data()
    {
        QTest::addColumn<bool>("oneFolder");
        QTest::newRow("each into its own folder") << false;
        QTest::newRow("all into one folder") << true;
    }

    void fourProcessesAtOnce()
    {
        QFETCH(bool, oneFolder);
        m_home->db().execute(QStringLiteral(
            "INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) VALUES "
            "('Sportverein Köln', 'Sportverein Köln', 'DE98ZZZ09999999999', 'DE', '37040044', '0532013000', "
            "'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"));
        QByteArray csv = "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n";
        for (int i = 1; i <= 200; ++i)
            csv += "M-" + QByteArray::number(i) + ";Mitglied " + QByteArray::number(i) + ";Beitrag;"
                + QByteArray::number(i) + ",50;;;;" + (i % 2 ? "DE89370400440532013000" : "DE38430609671000000003")
                + "\r\n";
        const QString input = m_home->writeFile(QStringLiteral("liste.csv"), csv);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZAHLORIX_HOME"), m_home->root());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        QList<QProcess *> runs;
        QStringList folders;
        for (int i = 0; i < 4; ++i) {
            const QString folder = m_home->path(oneFolder ? QStringLiteral("out") : QStringLiteral("out%1").arg(i));
            QVERIFY(QDir().mkpath(folder));
            folders << folder;
            auto *p = new QProcess(this);
            p->setProcessEnvironment(env);
            runs << p;
        }
        for (int i = 0; i < 4; ++i)
            runs[i]->start(QStringLiteral(ZAHLORIX_CLI_PATH),
                           {QStringLiteral("convert"), input, QStringLiteral("--format"), QStringLiteral("csv"),
                            QStringLiteral("--client"), QStringLiteral("Sportverein Köln"), QStringLiteral("--out"),
                            folders[i], QStringLiteral("--headers")});
        for (QProcess *p : std::as_const(runs)) {
            QVERIFY(p->waitForFinished(-1));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(QString::fromUtf8(p->readAllStandardError())));
            delete p;
        }

        QSet<QString> ids;
        Cursor c = m_home->db().snapshot(QStringLiteral("SELECT SEPAIndex, NachrichtenID FROM SEPAKoepfe"));
        QSet<int> keys;
        for (c.moveFirst(); !c.eof(); c.moveNext()) {
            keys << c.value(QStringLiteral("SEPAIndex")).toInt();
            ids << c.text(QStringLiteral("NachrichtenID"));
        }
        QCOMPARE(keys, (QSet<int> {1, 2, 3, 4}));
        QCOMPARE(ids.size(), 4);

        // Every file is in the folders, valid, and carries one of the archived identifiers.
        QSet<QString> carried;
        folders.removeDuplicates();
        for (const QString &folder : std::as_const(folders)) {
            for (const QString &name : QDir(folder).entryList(QDir::Files)) {
                const QString path = folder + QLatin1Char('/') + name;
                const QStringList problems = sepaSchemaErrors(path);
                QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
                carried << sepaMessageId(path);
            }
        }
        QCOMPARE(carried, ids);
    }

    // An archive written before the identifier was unique: the oldest file keeps it, each
    // later one gets the first free suffix, empty identifiers become none; then it is unique.
    void upgradeMakesMessageIdsUnique()
    {
        Database &db = m_home->db();
        db.execute(QStringLiteral("DROP INDEX idxSEPAKoepfeNachrichtenID"));
        const QStringList before {QStringLiteral("ID-260220-1015"),
                                  QStringLiteral("ID-260220-1015"),
                                  QStringLiteral("ID-260220-1015-2"),
                                  QStringLiteral("ID-260220-1015"),
                                  QString(""),
                                  QString(""),
                                  QStringLiteral("ID-260220-1016")};
        for (int i = 0; i < before.size(); ++i)
            db.execute(QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, NachrichtenID) VALUES (:i, 'DD', :id)"),
                       {{QStringLiteral("i"), i + 1}, {QStringLiteral("id"), before.at(i)}});

        SchemaUpgrade(db).run();
        QStringList after;
        Cursor c = db.snapshot(QStringLiteral("SELECT NachrichtenID FROM SEPAKoepfe ORDER BY SEPAIndex"));
        for (c.moveFirst(); !c.eof(); c.moveNext())
            after << (c.value(QStringLiteral("NachrichtenID")).isNull() ? QStringLiteral("<none>")
                                                                        : c.text(QStringLiteral("NachrichtenID")));
        QCOMPARE(after,
                 (QStringList {QStringLiteral("ID-260220-1015"), QStringLiteral("ID-260220-1015-3"),
                               QStringLiteral("ID-260220-1015-2"), QStringLiteral("ID-260220-1015-4"),
                               QStringLiteral("<none>"), QStringLiteral("<none>"), QStringLiteral("ID-260220-1016")}));

        QVERIFY_THROWS_EXCEPTION(
            DbError,
            db.execute(QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, NachrichtenID) VALUES (99, "
                                      "'DD', 'ID-260220-1016')")));
        SchemaUpgrade(db).run(); // nothing left to do
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM SEPAKoepfe")).toInt(), before.size());
    }
};

QTEST_GUILESS_MAIN(TestSepaConcurrency)
#include "tst_sepaconcurrency.moc"
