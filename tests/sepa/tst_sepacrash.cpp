#include "support/testsupport.h"

#include "base/settings.h"
#include "base/settlementdays.h"

#include "db/cursor.h"
#include "db/database.h"

#include "sepa/sepapublication.h"
#include "support/testconfig.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <memory>

// A convert run of the real program is killed at each step of publishing its file; the next
// start settles the archive and the folder so that every archived file is there exactly once,
// under the name its archive entry gives, and no file is there without its archive entry.
// Besides: links planted in the folder, a folder that is away, a run that waited for the folder.
class TestSepaCrash : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    QString m_input;
    QString m_out;

    QStringList convertArgs() const
    {
        return {QStringLiteral("convert"),
                m_input,
                QStringLiteral("--format"),
                QStringLiteral("csv"),
                QStringLiteral("--client"),
                QStringLiteral("Sportverein Köln"),
                QStringLiteral("--out"),
                m_out,
                QStringLiteral("--headers"),
                QStringLiteral("--date"),
                target2TageNach(QDate::currentDate(), 10).toString(Qt::ISODate)};
    }

    CliRun convert(const QString &crashAt = {})
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        if (!crashAt.isEmpty())
            env.insert(QStringLiteral("ZAHLORIX_TEST_ABBRUCH"), crashAt);
        return runCli(convertArgs(), m_home->root(), env);
    }

    CliRun start(const QString &crashAt = {})
    {
        QProcessEnvironment env;
        if (!crashAt.isEmpty())
            env.insert(QStringLiteral("ZAHLORIX_TEST_ABBRUCH"), crashAt);
        return runCli({QStringLiteral("archive"), QStringLiteral("list")}, m_home->root(), env);
    }

    QVariant scalar(const QString &sql) { return m_home->db().scalar(sql); }

    // True while the process waits for a file lock (the kernel lists such waits with "->").
    static bool waitsForLock(qint64 pid)
    {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        const QByteArray wanted = " " + QByteArray::number(pid) + " ";
        for (const QByteArray &line : locks.readAll().split('\n')) {
            if (line.contains("->") && line.contains(wanted))
                return true;
        }
        return false;
    }

    // Each archived message identifier in exactly one SEPA file of the folder, each file
    // archived and valid, the newest entry in SEPA-LST.XML, no mark left.
    void verifyPair(int entries)
    {
        QStringList ids;
        Cursor c = m_home->db().snapshot(
            QStringLiteral("SELECT NachrichtenID, Dateiname FROM SEPAKoepfe ORDER BY SEPAIndex"));
        for (c.moveFirst(); !c.eof(); c.moveNext()) {
            ids << c.text(QStringLiteral("NachrichtenID"));
            // The entry names the file that carries it, also after it was moved to a backup name.
            const QString file = c.text(QStringLiteral("Dateiname"));
            QVERIFY2(sepaMessageId(file) == ids.last(), qPrintable(file + QLatin1Char(' ') + ids.last()));
        }
        QCOMPARE(ids.size(), entries);
        // Nothing but the files: no draft, no temporary copy.
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QDir(m_out).entryList({QStringLiteral("*.XML")}, QDir::Files));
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
        // The command line speaks the data folder's language; these tests read its German texts.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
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
        QTest::newRow("while copying the backup")
            << QStringLiteral("waehrend-sicherung") << false << 2 << QStringLiteral("aus dem vollständigen Entwurf");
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

        // And the next run works on the settled state; it says where the file it replaced went.
        const CliRun after = convert();
        QVERIFY2(after.exitCode == 0, qPrintable(after.err));
        // Besides, the mandates of the rows have no signature date: one line says which date was used.
        const QStringList lines = after.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("Unterschriftsdatum angenommen: ")), qPrintable(after.err));
        QVERIFY2(lines.at(1).startsWith(
                     QStringLiteral("Die bisherige Datei %1/SEPA-LST.XML wurde umbenannt in %1/SEPA-LST_").arg(m_out)),
                 qPrintable(after.err));
        verifyPair(entries + 1);
    }

    // The note about a settled run speaks the language the program was last switched to, like
    // every other line of the command.
    void settlingNoteInTheChosenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("note");
        QTest::newRow("German") << "DE"
                                << "(Archiv-Nr. 2) war bei einem Abbruch noch nicht gespeichert";
        QTest::newRow("English") << "GB"
                                 << "(archive no. 2) had not been saved when a run was interrupted";
    }

    void settlingNoteInTheChosenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, note);
        Settings::save(QStringLiteral("Language"), language);
        QVERIFY(convert().exitCode == 0);
        QVERIFY(convert(QStringLiteral("nach-commit")).crashed);
        const CliRun next = start();
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(next.err.contains(note), qPrintable(next.err));
        verifyPair(2);
    }

    // The very first run into a folder, killed before its commit: the archive knows nothing of
    // the folder, yet the next start removes the draft left there.
    void killedBeforeTheFirstCommit()
    {
        QVERIFY(convert(QStringLiteral("vor-commit")).crashed);
        QVERIFY(QFileInfo::exists(m_out + QStringLiteral("/SEPA-LST.XML.tmp")));
        const CliRun next = start();
        QCOMPARE(next.exitCode, 0);
        QCOMPARE(next.err, QString());
        QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        QCOMPARE(QDir(m_home->path(QStringLiteral("DB/Ordner"))).entryList(QDir::Files), QStringList());
        verifyPair(0);
    }

    // The start that settles a killed run is killed itself while it copies the file being
    // replaced; the start after it still leaves one complete backup and no partial copy.
    void killedTwice_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("after the commit") << QStringLiteral("nach-commit");
        QTest::newRow("while copying the backup") << QStringLiteral("waehrend-sicherung");
        QTest::newRow("after the backup") << QStringLiteral("nach-sicherung");
    }

    void killedTwice()
    {
        QFETCH(QString, step);
        QVERIFY(convert().exitCode == 0);
        QVERIFY(convert(step).crashed);
        const CliRun settling = start(QStringLiteral("waehrend-sicherung"));
        // Only a start that has to copy the file is killed there.
        QCOMPARE(settling.crashed, step != QLatin1String("nach-sicherung"));
        const CliRun next = start();
        QCOMPARE(next.exitCode, 0);
        QVERIFY2(next.err.contains(QStringLiteral("aus dem vollständigen Entwurf"))
                     || (!settling.crashed && next.err.isEmpty()),
                 qPrintable(next.err));
        verifyPair(2);
    }

    // A run that had to wait for the folder while an earlier run of it was killed after its
    // file was in place: the waiting run settles the earlier one before it replaces that file,
    // so the entry follows the file to its backup name and is never taken back.
    void waitingRunSettlesTheFolderFirst()
    {
        QVERIFY(convert().exitCode == 0);
        QVERIFY(convert(QStringLiteral("nach-veroeffentlichung")).crashed);
        QProcess waiting;
        {
            // The folder is held here until the new run waits for it, past its own start.
            const SepaOrdnerSperre held(m_out, false);
            QVERIFY(held.gehalten());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZAHLORIX_HOME"), m_home->root());
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
            waiting.setProcessEnvironment(env);
            waiting.start(QStringLiteral(ZAHLORIX_CLI_PATH), convertArgs());
            QVERIFY(waiting.waitForStarted());
            while (!waitsForLock(waiting.processId()) && waiting.state() == QProcess::Running)
                QTest::qWait(20);
            QVERIFY(waiting.state() == QProcess::Running);
        }
        QVERIFY(waiting.waitForFinished(-1));
        QCOMPARE(waiting.exitCode(), 0);
        const CliRun next = start();
        QCOMPARE(next.exitCode, 0);
        QCOMPARE(next.err, QString());
        QCOMPARE(next.out.count(QLatin1Char('\n')), 3);
        verifyPair(3);
    }

    // A run killed after its commit while its folder is away: every start names it until the
    // folder is back, and the next run into the folder finishes it instead of writing over its
    // draft.
    void pendingWhileTheFolderIsAway()
    {
        QVERIFY(convert().exitCode == 0);
        QVERIFY(convert(QStringLiteral("nach-commit")).crashed);
        const QString away = m_out + QStringLiteral("-weg");
        QVERIFY(QDir().rename(m_out, away));
        for (int i = 0; i < 2; ++i) {
            const CliRun next = start();
            QCOMPARE(next.exitCode, 0);
            QVERIFY2(next.err.contains(QStringLiteral("(Archiv-Nr. 2) ist noch nicht abgeschlossen: Ordner %1 nicht "
                                                      "erreichbar")
                                           .arg(m_out)),
                     qPrintable(next.err));
        }
        QVERIFY(QDir().rename(away, m_out));
        const CliRun after = convert();
        QCOMPARE(after.exitCode, 0);
        QVERIFY2(after.err.contains(QStringLiteral("(Archiv-Nr. 2) war bei einem Abbruch noch nicht gespeichert")),
                 qPrintable(after.err));
        verifyPair(3);
    }

    // Links that someone who can write to the folder placed at the draft's name or at the
    // backup's name: the program creates its files new and never writes through them.
    void plantedLinksAreNotFollowed_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::newRow("draft") << QStringLiteral("SEPA-LST.XML.tmp");
        QTest::newRow("backup") << QStringLiteral("SEPA-LST_%1.XML")
                                       .arg(QDate::currentDate().toString(QStringLiteral("ddMMyy"))
                                            + QString::number(QDate::currentDate().dayOfYear()));
    }

    void plantedLinksAreNotFollowed()
    {
        QFETCH(QString, linkName);
        QVERIFY(convert().exitCode == 0);
        const QString victim = m_home->writeFile(QStringLiteral("fremd.txt"), "fremd\n");
        const QString missing = m_home->path(QStringLiteral("neu.txt"));
        for (const QString &target : {victim, missing}) {
            QFile::remove(m_out + QLatin1Char('/') + linkName);
            QVERIFY(QFile::link(target, m_out + QLatin1Char('/') + linkName));
            const CliRun run = convert();
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QFile f(victim);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("fremd\n"));
            QVERIFY(!QFileInfo::exists(missing));
            QVERIFY(!QFileInfo(m_out + QStringLiteral("/SEPA-LST.XML")).isSymLink());
            QCOMPARE(sepaMessageId(m_out + QStringLiteral("/SEPA-LST.XML")),
                     scalar(QStringLiteral("SELECT NachrichtenID FROM SEPAKoepfe ORDER BY SEPAIndex DESC LIMIT 1"))
                         .toString());
        }
        QFile::remove(m_out + QLatin1Char('/') + linkName);
        verifyPair(3);
    }
};

QTEST_GUILESS_MAIN(TestSepaCrash)
#include "tst_sepacrash.moc"
