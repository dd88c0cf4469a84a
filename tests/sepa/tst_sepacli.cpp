/*
 * Runs the program's command-line verbs validate, recreate, convert and archive against a fresh
 * data folder in each test, and checks exit codes, standard output, standard error and the files
 * written. init builds the folder, sets the German language and locale and a fixed clock, then
 * writes one archived direct-debit file through SepaDateiSchreiben and keeps its archive number
 * and path in m_index and m_file. cleanup drops the folder, so no test sees another's data. The
 * tests expect exit code 0 for success, 1 for a refused or failed run and 2 for wrong or missing
 * arguments. Convert tests insert the client row first and pass csv() as the input.
 */
#include "support/testsupport.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "base/settings.h"
#include "base/settlementdays.h"
#include "db/database.h"
#include "db/databases.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <memory>

// validate and recreate as a user runs them: the real program on a data folder whose archive
// holds one direct-debit file.
class TestSepaCli : public QObject
{
    Q_OBJECT

    using Run = CliRun;

    // Owns the data folder of the current test: created in init and released in cleanup, so every
    // slot starts from the same archive.
    std::unique_ptr<TestHome> m_home;
    // Archive number of the file written in init; recreate and archive pass it as their numeric
    // argument.
    qint32 m_index = 0;
    QString m_file;

    // Every run gets the current folder's root, so the program sees only this test's database and
    // files.
    Run run(const QStringList &args) const { return runCli(args, m_home->root()); }

    // The same text goes into the Anweisender row and into the --client argument of convert.
    inline static const QString kClient = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
    // Path of the list file; empty means not yet written in this test, and cleanup empties it
    // because the folder goes away.
    QString m_csv;

    void addClient()
    {
        // Writes the client straight into the folder's database file before any command-line run
        // reads it; the one :n value fills both Kontoinhaber and Name.
        Database db;
        db.open(m_home->path(QStringLiteral("DB/Daten.db")));
        db.execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, Name, SEPAID, Land, BLZ, Konto, Bankname, "
                                  "IBAN, BICFI) VALUES (:n, :n, 'DE98ZZZ09999999999', 'DE', '37040044', "
                                  "'0532013000', 'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX')"),
                   {{QStringLiteral("n"), kClient}});
    }

    // A list of two payments: the second, on line 3 of the file, with a name outside the
    // banks' character set.
    QString csv()
    {
        if (m_csv.isEmpty())
            m_csv = m_home->writeFile(QStringLiteral("liste.csv"),
                                      "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                                      "M-1;Anna Alt;Rechnung R-4711/2026 (Miete);1,00;;;;DE23370400441000000000\r\n"
                                      "M-2;\xC5\x81ukasz \xCE\xA9mega;Beitrag;2,00;;;;DE23370400441000000000\r\n");
        return m_csv;
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        // The command line speaks the data folder's language; these tests read its German texts.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
        // German number formats, so amounts such as "12,34" below are read with a decimal comma.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Fixes the clock for the writer called in this process; convertDates counts from
        // QDate::currentDate instead, since the program it starts reads the real clock.
        Clock::setFixed(QDateTime(QDate(2026, 2, 20), QTime(10, 15, 0), QTimeZone(3600)));
        const QString out = m_home->path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));

        // A direct debit (Art DD) of one recurring payment; Archivieren makes the writer store it
        // in the archive, which yields the sepaIndex the other tests use.
        SepaAuftrag a;
        a.Ordner = out;
        a.Art = QStringLiteral("DD");
        a.Kontoinhaber = QStringLiteral("Sportverein Grün-Weiß Köln e.V.");
        a.IBAN = QStringLiteral("DE89370400440532013000");
        a.BICFI = QStringLiteral("COBADEFFXXX");
        a.ReferenzID = QStringLiteral("NOTPROVIDED");
        a.Ausfuehrungsdatum = QStringLiteral("2026-03-02");
        a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
        a.LastCode = QStringLiteral("CORE");
        a.LastType = QStringLiteral("RCUR");
        a.Archivieren = true;
        PaymentRow row;
        row.Mandat = QStringLiteral("MNDT-1");
        row.Name = QStringLiteral("Jürgen Müller");
        row.Betrag = QStringLiteral("12,34");
        row.IBAN = QStringLiteral("DE23370400441000000000");
        a.Zeilen = {row};
        // The check sum equals the single row's amount.
        a.Kontrollsumme = QStringLiteral("12,34 €");
        const SepaResult r = SepaDateiSchreiben(a);
        QVERIFY2(r.written(), qPrintable(r.message));
        m_index = r.sepaIndex;
        m_file = r.path;
        // Releases the databases this process opened before the tests start the program on the
        // same files.
        CloseDatabases();
    }

    void cleanup()
    {
        m_home.reset();
        m_csv.clear();
    }

    void validate()
    {
        // The file must pass both schema folders, each with exit code 0 and a single line of path,
        // tab and "valid".
        for (const QString &folder : {sharedPath(QStringLiteral("xsd")), sharedPath(QStringLiteral("xsd/gbic5"))}) {
            const Run ok = run({QStringLiteral("validate"), QStringLiteral("--schemas"), folder, m_file});
            QCOMPARE(ok.exitCode, 0);
            QCOMPARE(ok.out, m_file + QStringLiteral("\tvalid\n"));
        }
        // A schema that takes no content refuses the file; the good file still passes.
        const Run bad = run({QStringLiteral("validate"), QStringLiteral("--schemas"),
                             testDataPath(QStringLiteral("sepa/strict")), m_file});
        // A refusal gives exit code 1 and, after the "invalid" line, indented details that start
        // with the German word for line.
        QCOMPARE(bad.exitCode, 1);
        QVERIFY(bad.out.startsWith(m_file + QStringLiteral("\tinvalid\n  Zeile ")));

        // Without --schemas the data folder's xsd folder is used; it has none here.
        const Run none = run({QStringLiteral("validate"), m_file});
        QCOMPARE(none.exitCode, 1);
        QVERIFY(none.err.contains(QStringLiteral("no schema")));

        const Run missing = run({QStringLiteral("validate"), QStringLiteral("--schemas"),
                                 sharedPath(QStringLiteral("xsd")), m_home->path(QStringLiteral("nichts.xml"))});
        // A file that does not exist is a failed run (1); a missing file argument is a usage error
        // (2).
        QCOMPARE(missing.exitCode, 1);
        QCOMPARE(run({QStringLiteral("validate")}).exitCode, 2);
    }

    void recreate()
    {
        const QString out = m_home->path(QStringLiteral("neu"));
        QVERIFY(QDir().mkpath(out));
        // The date is given in ISO form; the file name follows the kind of order, SEPA-LST.XML for
        // a direct debit.
        const Run ok = run({QStringLiteral("recreate"), QString::number(m_index), QStringLiteral("--out"), out,
                            QStringLiteral("--date"), QStringLiteral("2026-03-09")});
        QCOMPARE(ok.exitCode, 0);
        const QString path = out + QStringLiteral("/SEPA-LST.XML");
        QCOMPARE(ok.out, path + QLatin1Char('\n'));
        const QStringList errors = sepaSchemaErrors(path);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The given date replaces the archived one, while the sequence type and the payer's name
        // come from the archive.
        QVERIFY(text.contains("<ReqdColltnDt>2026-03-09</ReqdColltnDt>"));
        QVERIFY(text.contains("<SeqTp>RCUR</SeqTp>"));
        QVERIFY(text.contains("<Nm>Jürgen Müller</Nm>"));
        file.close();

        // Without a date the proposal of the dialog is taken.
        QVERIFY(QFile::remove(path));
        QCOMPARE(run({QStringLiteral("recreate"), QString::number(m_index), QStringLiteral("--out"), out}).exitCode, 0);
        QVERIFY(sepaSchemaErrors(path).isEmpty());

        // An unknown archive number is a failed run, and the error names that number.
        const Run unknown = run({QStringLiteral("recreate"), QStringLiteral("99"), QStringLiteral("--out"), out});
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY(unknown.err.contains(QStringLiteral("99")));

        // A non-numeric number, a missing --out and a date not in ISO form are usage errors (2),
        // not failures.
        QCOMPARE(run({QStringLiteral("recreate"), QStringLiteral("eins"), QStringLiteral("--out"), out}).exitCode, 2);
        QCOMPARE(run({QStringLiteral("recreate"), QString::number(m_index)}).exitCode, 2);
        QCOMPARE(run({QStringLiteral("recreate"), QString::number(m_index), QStringLiteral("--out"), out,
                      QStringLiteral("--date"), QStringLiteral("09.03.2026")})
                     .exitCode,
                 2);
        // A missing output folder is a failed run (1), reported in German.
        const Run noFolder = run({QStringLiteral("recreate"), QString::number(m_index), QStringLiteral("--out"),
                                  m_home->path(QStringLiteral("fehlt"))});
        QCOMPARE(noFolder.exitCode, 1);
        QVERIFY(noFolder.err.contains(QStringLiteral("existiert nicht")));
    }

    // convert refuses a given date the banks cannot settle, naming the next possible day. The
    // program runs on the real clock, so the dates are counted from today.
    void convertDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("next"); // invalid: written
        // Each row's expected refusal is derived from the real date, so the table holds on any day
        // it runs.
        const QDate today = QDate::currentDate();
        // First Saturday after today; two days later is the Monday the error is expected to
        // propose.
        QDate saturday = today.addDays(1);
        while (saturday.dayOfWeek() != Qt::Saturday)
            saturday = saturday.addDays(1);
        QDate christmas(today.year(), 12, 25);
        // This year's Christmas unless it is today or already past, then next year's.
        if (christmas <= today)
            christmas = christmas.addYears(1);
        QTest::newRow("yesterday") << today.addDays(-1) << NaechsterWerktag(today);
        QTest::newRow("nine months ago") << today.addMonths(-9) << NaechsterWerktag(today);
        QTest::newRow("a Saturday") << saturday << saturday.addDays(2);
        QTest::newRow("Christmas") << christmas << NaechsterWerktag(christmas);
        // Three settlement days ahead; an invalid next date marks the one row that must be
        // accepted.
        QTest::newRow("a settlement day") << target2TageNach(today, 3) << QDate();
    }

    void convertDates()
    {
        QFETCH(QDate, date);
        QFETCH(QDate, next);
        // convert needs the client row in the database before it runs.
        addClient();
        const QString out = m_home->path(QStringLiteral("neu"));
        QVERIFY(QDir().mkpath(out));
        const Run r = run({QStringLiteral("convert"), csv(), QStringLiteral("--format"), QStringLiteral("csv"),
                           QStringLiteral("--headers"), QStringLiteral("--client"), kClient, QStringLiteral("--out"),
                           out, QStringLiteral("--locale"), QStringLiteral("de_DE"), QStringLiteral("--date"),
                           date.toString(Qt::ISODate)});
        const QString path = out + QStringLiteral("/SEPA-LST.XML");
        // The accepted row must produce a file that passes the schema.
        if (!next.isValid()) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY(sepaSchemaErrors(path).isEmpty());
            return;
        }
        // A refused date fails with 1, names both the given and the proposed date in German form,
        // and writes no file.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(next.toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(r.err));
        QVERIFY2(r.err.contains(date.toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(r.err));
        QVERIFY(!QFile::exists(path));
    }

    // Rows written differently from the file are named on standard error by their line in it;
    // a refused row is named by that line too.
    void convertNamesChangedRowsByFileLine()
    {
        // The command line speaks the program's language; this test reads its German texts.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
        // Each test starts from a fresh folder, so the client row is added again here.
        addClient();
        const QString out = m_home->path(QStringLiteral("neu"));
        QVERIFY(QDir().mkpath(out));
        const QStringList args {QStringLiteral("convert"),
                                csv(),
                                QStringLiteral("--format"),
                                QStringLiteral("csv"),
                                QStringLiteral("--headers"),
                                QStringLiteral("--client"),
                                kClient,
                                QStringLiteral("--out"),
                                out,
                                QStringLiteral("--locale"),
                                QStringLiteral("de_DE")};
        const Run ok = run(args);
        QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
        QVERIFY2(ok.err.contains(QStringLiteral("Zeile 3 (Łukasz Ωmega): Name an den Zeichensatz der Banken "
                                                "angepasst: „Łukasz Ωmega“ → „Lukasz Omega“")),
                 qPrintable(ok.err));
        QVERIFY2(!ok.err.contains(QStringLiteral("Zeile 2")), qPrintable(ok.err));
        QFile file(out + QStringLiteral("/SEPA-LST.XML"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<Nm>Lukasz Omega</Nm>"));
        // Slash, digits and parentheses belong to the banks' set and reach the file unchanged.
        QVERIFY(text.contains("<Ustrd>Rechnung R-4711/2026 (Miete)</Ustrd>"));
        file.close();

        // Replaces the cached list; the second row's mandate holds an underscore, and the run must
        // refuse it by its file line.
        m_csv = m_home->writeFile(QStringLiteral("bad.csv"),
                                  "Mandat;Name;Verwendungszweck;Betrag;BLZ;Konto;Land;IBAN\r\n"
                                  "M-1;Anna;Beitrag;1,00;;;;DE23370400441000000000\r\n"
                                  "M_2;Berta;Beitrag;2,00;;;;DE23370400441000000000\r\n");
        // Same options as the successful run; only the input path differs.
        QStringList badArgs = args;
        badArgs[1] = m_csv;
        const Run bad = run(badArgs);
        QCOMPARE(bad.exitCode, 1);
        QVERIFY2(bad.err.contains(QStringLiteral("Zeile 3 (Berta): Mandatsreferenz")), qPrintable(bad.err));
    }

    void archiveShowAndDelete()
    {
        // A tab inside a remittance text must not split the line into more columns.
        {
            Database db;
            db.open(m_home->path(QStringLiteral("DB/Daten.db")));
            // No WHERE clause, so every archived row gets the tab, which the output must turn into
            // a blank.
            db.execute(QStringLiteral("UPDATE SEPADetaildaten SET Verwendungszweck = 'Beitrag\tMärz'"));
        }
        const Run shown = run({QStringLiteral("archive"), QStringLiteral("show"), QString::number(m_index)});
        QCOMPARE(shown.exitCode, 0);
        // One payment in the archive gives one line of seven tab-separated cells; the fourth cell
        // is not checked.
        const QStringList lines = shown.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        const QStringList cells = lines.first().split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 7);
        QCOMPARE(cells.at(0), QStringLiteral("1"));
        QCOMPARE(cells.at(1), QStringLiteral("Jürgen Müller"));
        QCOMPARE(cells.at(2), QStringLiteral("DE23370400441000000000"));
        // The amount is printed with a decimal point, not the German comma.
        QCOMPARE(cells.at(4), QStringLiteral("12.34"));
        QCOMPARE(cells.at(5), QStringLiteral("MNDT-1"));
        QCOMPARE(cells.at(6), QStringLiteral("Beitrag März"));

        // For both verbs: no number, a non-numeric one and 0 are usage errors (2); an unknown
        // number fails (1) and is named in the error.
        for (const QString &verb : {QStringLiteral("show"), QStringLiteral("delete")}) {
            QCOMPARE(run({QStringLiteral("archive"), verb}).exitCode, 2);
            QCOMPARE(run({QStringLiteral("archive"), verb, QStringLiteral("eins")}).exitCode, 2);
            QCOMPARE(run({QStringLiteral("archive"), verb, QStringLiteral("0")}).exitCode, 2);
            const Run unknown = run({QStringLiteral("archive"), verb, QStringLiteral("99")});
            QCOMPARE(unknown.exitCode, 1);
            QVERIFY(unknown.err.contains(QStringLiteral("99")));
        }

        const Run deleted = run({QStringLiteral("archive"), QStringLiteral("delete"), QString::number(m_index)});
        QCOMPARE(deleted.exitCode, 0);
        // After the delete, list prints nothing.
        QCOMPARE(run({QStringLiteral("archive"), QStringLiteral("list")}).out, QString());
        Database db;
        db.open(m_home->path(QStringLiteral("DB/Daten.db")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM SEPADetaildaten")).toInt(), 0);
        // With the archive empty again, the next file is number 1.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Wert FROM NummernKreise WHERE Schluessel = 'SEPAIndex'")).toInt(), 0);
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(TestSepaCli)
#include "tst_sepacli.moc"
