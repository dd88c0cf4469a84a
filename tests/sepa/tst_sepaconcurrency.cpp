#include "support/testsupport.h"

#include "db/cursor.h"
#include "db/database.h"
#include "db/upgrade.h"
#include "sepa/sepaarchive.h"
#include "support/testconfig.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <memory>

#include <csignal>
#include <iterator>

// Several processes archive files at once: each file gets its own key and message identifier,
// also when some of them are killed; identifiers of archives of earlier versions stay those of
// their files.
class TestSepaConcurrency : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    QVariant scalar(const QString &sql) { return m_home->db().scalar(sql); }

    // The client and a list of `rows` debits; the list's path.
    QString writeClientAndList(int rows)
    {
        m_home->db().execute(QStringLiteral(
            "INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) VALUES "
            "('Sportverein Köln', 'Sportverein Köln', 'DE98ZZZ09999999999', 'DE', '37040044', '0532013000', "
            "'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"));
        QByteArray csv = "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n";
        for (int i = 1; i <= rows; ++i)
            csv += "M-" + QByteArray::number(i) + ";Mitglied " + QByteArray::number(i) + ";Beitrag;"
                + QByteArray::number(i) + ",50;;;;" + (i % 2 ? "DE89370400440532013000" : "DE38430609671000000003")
                + "\r\n";
        return m_home->writeFile(QStringLiteral("liste.csv"), csv);
    }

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
        const QString input = writeClientAndList(200);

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

    // Four writers into one folder, one of them killed at a random moment, round after round;
    // after each round and the start that follows it: every archived identifier in exactly one
    // valid file of the folder, which its entry names, no file there that the archive lacks,
    // keys without gaps, no identifier twice, nothing else left in the folder. The test suite
    // runs a few rounds; ZAHLORIX_PROBE_ROUNDS (and ZAHLORIX_PROBE_SEED) run more and print
    // the figures.
    void killedWritersIntoOneFolder()
    {
        const int rounds = qEnvironmentVariableIsSet("ZAHLORIX_PROBE_ROUNDS")
            ? qEnvironmentVariableIntValue("ZAHLORIX_PROBE_ROUNDS")
            : 3;
        const quint32 seed = qEnvironmentVariableIsSet("ZAHLORIX_PROBE_SEED")
            ? quint32(qEnvironmentVariableIntValue("ZAHLORIX_PROBE_SEED"))
            : QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QString input = writeClientAndList(100);
        const QString out = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZAHLORIX_HOME"), m_home->root());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        const QStringList args {QStringLiteral("convert"),  input,
                                QStringLiteral("--format"), QStringLiteral("csv"),
                                QStringLiteral("--client"), QStringLiteral("Sportverein Köln"),
                                QStringLiteral("--out"),    out,
                                QStringLiteral("--headers")};

        static const QString kSteps[] {QStringLiteral("vor-commit"), QStringLiteral("nach-commit"),
                                       QStringLiteral("waehrend-sicherung"), QStringLiteral("nach-sicherung"),
                                       QStringLiteral("nach-veroeffentlichung")};
        int killed = 0, killedAtStep = 0, written = 0, publishedLate = 0, takenBack = 0, checkedFiles = 0;
        QStringList failures;
        QHash<QString, QString> valid; // file name and size -> message identifier, checked once
        for (int round = 1; round <= rounds; ++round) {
            // Every other round the victim is killed at a random moment, else at a random step
            // of its publication, whose windows a random moment seldom hits.
            const int victim = int(random.bounded(4u));
            const bool atStep = random.bounded(2u) == 1;
            const QString step = kSteps[random.bounded(quint32(std::size(kSteps)))];
            QList<QProcess *> runs;
            for (int i = 0; i < 4; ++i) {
                auto *p = new QProcess(this);
                QProcessEnvironment own = env;
                if (atStep && i == victim)
                    own.insert(QStringLiteral("ZAHLORIX_TEST_ABBRUCH"), step);
                p->setProcessEnvironment(own);
                p->start(QStringLiteral(ZAHLORIX_CLI_PATH), args);
                runs << p;
            }
            bool hit = atStep;
            if (!atStep) {
                QTest::qWait(int(random.bounded(800u)));
                if (runs[victim]->state() == QProcess::Running && runs[victim]->processId() > 0) {
                    ::kill(pid_t(runs[victim]->processId()), SIGKILL);
                    hit = true;
                }
            }
            for (int i = 0; i < 4; ++i) {
                QProcess *p = runs[i];
                // The wait above may have seen it finish already.
                if (p->state() != QProcess::NotRunning)
                    QVERIFY(p->waitForFinished(-1));
                const bool crashed = p->exitStatus() == QProcess::CrashExit;
                const QString err = QString::fromUtf8(p->readAllStandardError());
                // A run settles what an earlier one left in the folder before it writes.
                publishedLate += int(err.count(QStringLiteral("aus dem vollständigen Entwurf")));
                takenBack += int(err.count(QStringLiteral("Archiveintrag wurde zurückgenommen")));
                if (crashed && hit && i == victim)
                    ++(atStep ? killedAtStep : killed);
                else if (!crashed && p->exitCode() == 0)
                    ++written;
                else
                    failures << QStringLiteral("round %1: %2").arg(round).arg(err.trimmed());
                delete p;
            }
            const CliRun next = runCli({QStringLiteral("archive"), QStringLiteral("list")}, m_home->root());
            QCOMPARE(next.exitCode, 0);
            publishedLate += int(next.err.count(QStringLiteral("aus dem vollständigen Entwurf")));
            takenBack += int(next.err.count(QStringLiteral("Archiveintrag wurde zurückgenommen")));

            QList<int> keys;
            QMap<QString, QString> archived; // message identifier -> file the entry names
            Cursor c = m_home->db().snapshot(
                QStringLiteral("SELECT SEPAIndex, NachrichtenID, Dateiname FROM SEPAKoepfe ORDER BY SEPAIndex"));
            for (c.moveFirst(); !c.eof(); c.moveNext()) {
                keys << c.value(QStringLiteral("SEPAIndex")).toInt();
                const QString id = c.text(QStringLiteral("NachrichtenID"));
                QVERIFY2(!archived.contains(id), qPrintable(QStringLiteral("round %1: %2 twice").arg(round).arg(id)));
                archived.insert(id, c.text(QStringLiteral("Dateiname")));
            }
            for (int i = 0; i < keys.size(); ++i)
                QVERIFY2(keys.at(i) == i + 1,
                         qPrintable(QStringLiteral("round %1: key gap at %2").arg(round).arg(i + 1)));
            QCOMPARE(scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(),
                     int(keys.size()));
            QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM SEPAAusstehend")).toInt(), 0);

            QMap<QString, QString> onDisk; // message identifier -> file
            const QDir folder(out);
            QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden | QDir::System),
                     folder.entryList({QStringLiteral("*.XML")}, QDir::Files));
            for (const QString &name : folder.entryList({QStringLiteral("*.XML")}, QDir::Files)) {
                const QString path = folder.filePath(name);
                const QString key = name + QLatin1Char(' ') + QString::number(QFileInfo(path).size()) + QLatin1Char(' ')
                    + sepaMessageId(path);
                if (!valid.contains(key)) {
                    const QStringList problems = sepaSchemaErrors(path);
                    QVERIFY2(problems.isEmpty(),
                             qPrintable(path + QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
                    valid.insert(key, sepaMessageId(path));
                    ++checkedFiles;
                }
                const QString id = valid.value(key);
                QVERIFY2(
                    !onDisk.contains(id),
                    qPrintable(QStringLiteral("round %1: %2 in %3 and %4").arg(round).arg(id, onDisk.value(id), path)));
                onDisk.insert(id, path);
                QVERIFY2(archived.contains(id),
                         qPrintable(QStringLiteral("round %1: %2 not archived").arg(round).arg(path)));
            }
            for (auto it = archived.cbegin(); it != archived.cend(); ++it)
                QVERIFY2(onDisk.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("round %1: %2 named %3, found in %4")
                                        .arg(round)
                                        .arg(it.key(), it.value(), onDisk.value(it.key()))));
        }
        qInfo("seed %u: %d rounds, %d runs written, %d killed at a random moment, %d at a step, %d other failures, %d "
              "files published late, %d "
              "entries taken back, %d archived files, %d files validated",
              seed, rounds, written, killed, killedAtStep, int(failures.size()), publishedLate, takenBack,
              scalar(QStringLiteral("SELECT count(*) FROM SEPAKoepfe")).toInt(), checkedFiles);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // Archives that earlier versions left with shared identifiers, before and after those were
    // made unique with suffixes: each entry keeps (or gets back) the identifier its file carries,
    // where the file is still there and is the entry's own; a suffix stays when its file is gone
    // or tells of another file. Every identifier counts as issued, and a new file gets a fresh one.
    void upgradeKeepsTheFilesMessageIds_data()
    {
        QTest::addColumn<bool>("suffixed");
        QTest::newRow("shared identifiers") << false;
        QTest::newRow("identifiers given suffixes") << true;
    }

    void upgradeKeepsTheFilesMessageIds()
    {
        QFETCH(bool, suffixed);
        Database &db = m_home->db();
        db.execute(QStringLiteral("DROP TABLE SEPANachrichtenIDs"));
        db.execute(QStringLiteral("DROP INDEX idxSEPAKoepfeNachrichtenID"));
        const QString base = QStringLiteral("ID-260220-1015");
        // The files as they lie on disk: key, the identifier it carries, count and sum of the
        // file; an empty identifier means the file is gone.
        struct Entry
        {
            QString stored; // in the archive before the upgrade
            QString carried; // by the file on disk; empty: no file
            int count; // of the file
            QString sum;
            int archivedCount;
            QString expected;
        };
        const QList<Entry> entries {
            {base, base, 2, QStringLiteral("36.50"), 2, base},
            {suffixed ? base + QStringLiteral("-2") : base, base, 3, QStringLiteral("12.00"), 3, base},
            {suffixed ? base + QStringLiteral("-3") : base, QString(), 1, QStringLiteral("5.00"), 1,
             suffixed ? base + QStringLiteral("-3") : base},
            // A file of the same minute but with other contents is not this entry's file.
            {suffixed ? base + QStringLiteral("-4") : base, base, 9, QStringLiteral("1.00"), 8,
             suffixed ? base + QStringLiteral("-4") : base},
            {QString(), QString(), 1, QStringLiteral("1.00"), 1, QStringLiteral("<none>")},
        };
        for (int i = 0; i < entries.size(); ++i) {
            const Entry &e = entries.at(i);
            const QString file = m_home->path(QStringLiteral("out%1/SEPA-LST.XML").arg(i));
            if (!e.carried.isEmpty()) {
                QDir().mkpath(QFileInfo(file).absolutePath());
                m_home->writeFile(QStringLiteral("out%1/SEPA-LST.XML").arg(i),
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Document><CstmrDrctDbtInitn><GrpHdr>"
                                  "<MsgId>"
                                      + e.carried.toUtf8() + "</MsgId><NbOfTxs>" + QByteArray::number(e.count)
                                      + "</NbOfTxs><CtrlSum>" + e.sum.toUtf8() + "</CtrlSum></GrpHdr>");
            }
            db.execute(QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, NachrichtenID, Dateiname, "
                                      "AnzahlDatensaetze, Kontrollsumme) VALUES (:i, 'DD', :id, :datei, :n, :summe)"),
                       {{QStringLiteral("i"), i + 1},
                        {QStringLiteral("id"), e.stored.isEmpty() ? QVariant() : QVariant(e.stored)},
                        {QStringLiteral("datei"), file},
                        {QStringLiteral("n"), e.archivedCount},
                        {QStringLiteral("summe"), e.sum.toDouble()}});
        }
        if (suffixed)
            db.execute(QStringLiteral("CREATE UNIQUE INDEX idxSEPAKoepfeNachrichtenID ON SEPAKoepfe (NachrichtenID)"));

        SchemaUpgrade(db).run();
        QStringList after;
        QStringList expected;
        Cursor c = db.snapshot(QStringLiteral("SELECT NachrichtenID FROM SEPAKoepfe ORDER BY SEPAIndex"));
        for (c.moveFirst(); !c.eof(); c.moveNext())
            after << (c.value(QStringLiteral("NachrichtenID")).isNull() ? QStringLiteral("<none>")
                                                                        : c.text(QStringLiteral("NachrichtenID")));
        for (const Entry &e : entries)
            expected << e.expected;
        QCOMPARE(after, expected);

        const int issued = scalar(QStringLiteral("SELECT count(*) FROM SEPANachrichtenIDs")).toInt();
        QCOMPARE(issued, suffixed ? 3 : 1);
        SchemaUpgrade(db).run(); // nothing left to do
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM SEPANachrichtenIDs")).toInt(), issued);
        const QString fresh = sepaNachrichtenIdAusgeben(db, QDateTime(QDate(2026, 2, 20), QTime(10, 15)), 0, {});
        // The suffix the earlier upgrade made up is carried by no file, so it may be issued now.
        QCOMPARE(fresh, base + QStringLiteral("-2"));
    }
};

QTEST_GUILESS_MAIN(TestSepaConcurrency)
#include "tst_sepaconcurrency.moc"
