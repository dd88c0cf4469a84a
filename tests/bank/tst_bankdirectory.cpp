/*
 * Tests the bank directory code inside this process: lookup through BankSuchen, reading a
 * downloaded file with DownloadEinlesen, reading a local file with DateiEinlesen, and a
 * BankDirectoryDownload from a local HTTP server. initTestCase_data makes every test run once per
 * database engine row, each time on a fresh TestHome with the clock fixed, so stored times can be
 * compared exactly. The helpers count rows by a condition, turn the whole BLZ table into text to
 * compare before and after, and drive a download until its finished signal. Local rows are written
 * with TypJN -1 and downloaded rows have TypJN 0; most tests check that an import changes only its
 * own kind.
 */
#include "bank/bankdirectory.h"
#include "bank/bankdirectorydownload.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "messages/messages.h"
#include "support/localhttpserver.h"
#include "support/pgserver.h"
#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// Builds a file with the six-field header and one Austrian row per bank. Bank codes start at 20000
// and BICs end in 100 + i, so i = 299 gives 20299 and RLNWATWW399, which the download test looks
// up.
QByteArray bankFile(int banks)
{
    QByteArray data = "Land;BLZ;Name;PLZ;Ort;BIC\r\n";
    for (int i = 0; i < banks; ++i)
        data += "AT;" + QByteArray::number(20000 + i) + ";Raiffeisenbank Nummer " + QByteArray::number(i)
            + ";1010;Wien;RLNWATWW" + QByteArray::number(100 + i) + "\r\n";
    return data;
}

} // namespace

// The bank lookup, both imports of bank files and the download from a local server.
class TestBankDirectory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    // Supplies the data source for the current engine row; init opens each home on it.
    TestEngines m_engines;

    Database &db() { return m_home->db(); }

    // The condition is joined to the SQL as text; the default "1" counts every row.
    int count(const QString &where = QStringLiteral("1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM BLZ WHERE ") + where).toInt();
    }

    // Every row of the directory as one text, to show that a refused import changed nothing.
    QString directory()
    {
        QStringList rows;
        // Rows are sorted by ID so that two snapshots of unchanged rows give the same text. Nulls
        // are written as <null>, so a null and an empty text cannot pass for each other.
        Cursor c = db().snapshot(QStringLiteral("SELECT * FROM BLZ ORDER BY ID"));
        for (c.moveFirst(); !c.eof(); c.moveNext()) {
            QStringList row;
            for (int i = 0; i < c.fieldCount(); ++i)
                row << (c.value(i).isNull() ? QStringLiteral("<null>") : c.value(i).toString());
            rows << row.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }

    void addLocalBank(const QString &blz, const QString &name)
    {
        // TypJN -1 marks the row as local. PLZ, Ort and BIC are stored as empty text, not as null.
        db().execute(QStringLiteral("INSERT INTO BLZ (Land, BLZ, Name, PLZ, Ort, BIC, TypJN) "
                                    "VALUES ('DE', :blz, :name, '', '', '', -1)"),
                     {{QStringLiteral("blz"), blz}, {QStringLiteral("name"), name}});
    }

    BankDirectoryDownload::Outcome runDownload(BankDirectoryDownload &download, QString *message = nullptr)
    {
        // The spy is created before start, so it records finished even if the signal is emitted at
        // once.
        QSignalSpy finished(&download, &BankDirectoryDownload::finished);
        download.start();
        // Waits in an event loop for up to 30 seconds. On timeout, qFatal ends the whole test
        // program.
        if (!finished.wait(30000))
            qFatal("the download did not finish");
        if (message)
            *message = finished.at(0).at(1).toString();
        // The first argument of finished is the Outcome and the second is the message.
        return finished.at(0).at(0).value<BankDirectoryDownload::Outcome>();
    }

private slots:
    // Each test below runs once for every engine row added here.
    void initTestCase_data() { TestEngines::addRows(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open(m_engines.newSource()));
        // The fixed time is the one later read back as the creation time of local rows and as the
        // date of the last update.
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 15)));
    }

    void cleanup() { m_home.reset(); }

    void bankSuchen_data()
    {
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bic");

        // When nothing matches, both name and BIC come back as "Nicht ermittelbar".
        QTest::newRow("Commerzbank") << "DE"
                                     << "37040044"
                                     << "Commerzbank"
                                     << "COBADEFFXXX";
        // The country is accepted in lower case.
        QTest::newRow("lower-case country") << "de"
                                            << "50010517"
                                            << "ING-DiBa"
                                            << "INGDDEFFXXX";
        QTest::newRow("unknown") << "DE"
                                 << "99999999"
                                 << "Nicht ermittelbar"
                                 << "Nicht ermittelbar";
        // 19043 is inserted only for AT, so the country is part of the match.
        QTest::newRow("known for AT only") << "DE"
                                           << "19043"
                                           << "Nicht ermittelbar"
                                           << "Nicht ermittelbar";
        QTest::newRow("AT") << "AT"
                            << "19043"
                            << "Bank Austria"
                            << "BKAUATWW";
        // A row that is found but has a null BIC gives an empty BIC, not the not-found text.
        QTest::newRow("null BIC") << "DE"
                                  << "12345678"
                                  << "Ohne BIC"
                                  << "";
        // The quotes and the OR clause are matched as part of the bank code, so the lookup finds
        // nothing.
        QTest::newRow("apostrophe") << "DE"
                                    << "1' OR '1'='1"
                                    << "Nicht ermittelbar"
                                    << "Nicht ermittelbar";
    }

    void bankSuchen()
    {
        QFETCH(QString, land);
        QFETCH(QString, blz);
        QFETCH(QString, name);
        QFETCH(QString, bic);
        // The two extra rows are inserted anew in each run, as every data row gets a fresh home.
        db().execute(QStringLiteral("INSERT INTO BLZ (Land, BLZ, Name, BIC) VALUES ('AT', '19043', 'Bank Austria', "
                                    "'BKAUATWW'), ('DE', '12345678', 'Ohne BIC', NULL)"));
        const BankDaten bank = BankSuchen(db(), land, blz);
        QCOMPARE(bank.name, name);
        QCOMPARE(bank.bic, bic);
    }

    void downloadEinlesenReplacesDownloadedRowsOnly()
    {
        addLocalBank(QStringLiteral("11111111"), QStringLiteral("Lokale Bank"));
        // BankCount becomes the top of the progress range, even though the file holds only three
        // banks.
        AppState::instance().BankCount = 40;
        const QString path = m_home->writeFile(QStringLiteral("BLZ.csv"),
                                               "Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                                               "DE;37040044;Commerzbank neu;50447;K\xf6ln;COBADEFFXXX\r\n"
                                               "DE;70150000;Stadtsparkasse M\xfcnchen;;;\r\n"
                                               "\r\n"
                                               "AT;19043;Bank Austria;1010;Wien;BKAUATWW\r\n");
        QList<int> values;
        QPair<int, int> range;
        // The first callback receives the range once; the second receives one value per bank that
        // is read.
        BankImportProgress progress {[&](int minimum, int maximum) {
                                         range = {minimum, maximum};
                                     },
                                     [&](int value) {
                                         values << value;
                                     }};
        QString error;
        QVERIFY2(DownloadEinlesen(db(), path, progress, &error), qPrintable(error));

        QCOMPARE(range, qMakePair(1, 40));
        QCOMPARE(values, QList<int>({2, 3, 5}));
        // The three rows of the file replace all downloaded rows, and the one local row stays.
        QCOMPARE(count(QStringLiteral("TypJN = 0")), 3);
        QCOMPARE(count(QStringLiteral("TypJN <> 0")), 1);
        QCOMPARE(BankSuchen(db(), QStringLiteral("DE"), QStringLiteral("11111111")).name,
                 QStringLiteral("Lokale Bank"));
        // 50010517 is in the directory before the import and missing after it, so downloaded rows
        // are replaced rather than merged.
        QCOMPARE(BankSuchen(db(), QStringLiteral("DE"), QStringLiteral("50010517")).name,
                 QStringLiteral("Nicht ermittelbar"));
        QCOMPARE(count(QStringLiteral("Ort = 'Köln' AND Name = 'Commerzbank neu'")), 1);

        Cursor sparkasse = db().snapshot(QStringLiteral("SELECT * FROM BLZ WHERE BLZ = '70150000'"));
        QCOMPARE(sparkasse.text(QStringLiteral("Name")), QStringLiteral("Stadtsparkasse München"));
        // Empty fields of a downloaded row are stored as null, and the creation time and user stay
        // null as well.
        QVERIFY(sparkasse.value(QStringLiteral("PLZ")).isNull());
        QVERIFY(sparkasse.value(QStringLiteral("Ort")).isNull());
        QVERIFY(sparkasse.value(QStringLiteral("BIC")).isNull());
        QVERIFY(sparkasse.value(QStringLiteral("DatumAnlage")).isNull());
        QVERIFY(sparkasse.value(QStringLiteral("Anwender")).isNull());
        // A null BIC reads back as an empty text.
        QCOMPARE(BankSuchen(db(), QStringLiteral("DE"), QStringLiteral("70150000")).bic, QString());
    }

    void downloadEinlesenReadsUtf8()
    {
        // A byte order mark, LF line endings and a header of only three names are accepted here;
        // the data line still has six fields.
        const QString path = m_home->writeFile(QStringLiteral("BLZ.csv"),
                                               "\xef\xbb\xbfLand;BLZ;Name\nDE;37040044;Commerzbank K\xc3\xb6ln;;;\n");
        // Called without a progress object or an error pointer, both of which may be omitted.
        QVERIFY(DownloadEinlesen(db(), path));
        QCOMPARE(BankSuchen(db(), QStringLiteral("DE"), QStringLiteral("37040044")).name,
                 QStringLiteral("Commerzbank Köln"));
    }

    void downloadEinlesenRefuses_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");

        QTest::newRow("empty file") << QByteArray() << "leer";
        QTest::newRow("header only") << QByteArray("Land;BLZ;Name;PLZ;Ort;BIC\r\n") << "keine Bank";
        QTest::newRow("broken line") << QByteArray("Land;BLZ;Name;PLZ;Ort;BIC\r\nDE;37040044;Commerzbank;;;\r\n"
                                                   "DE;50010517\r\nDE;10070000;Deutsche Bank;;;\r\n")
                                     << "Zeile 3";
        // A seventh field is refused, not ignored.
        QTest::newRow("too many fields") << QByteArray("Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                                                       "DE;37040044;Commerzbank;50447;Köln;COBADEFFXXX;x\r\n")
                                         << "Zeile 2";
        // An error page fails at its second line, so its first line got past the header check.
        QTest::newRow("error page") << QByteArray("<!DOCTYPE html>\n<html><body>Not found</body></html>\n")
                                    << "Zeile 2";
    }

    void downloadEinlesenRefuses()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        // With a local row present, a refused import has to leave both kinds of row unchanged.
        addLocalBank(QStringLiteral("11111111"), QStringLiteral("Lokale Bank"));
        const QString before = directory();
        const QString path = m_home->writeFile(QStringLiteral("BLZ.csv"), content);
        QString error;
        QVERIFY(!DownloadEinlesen(db(), path, {}, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(directory(), before);
        // No transaction may be left open after a refusal.
        QVERIFY(!db().inTransaction());
    }

    void dateiEinlesenRefusesAShortHeader()
    {
        addLocalBank(QStringLiteral("11111111"), QStringLiteral("Lokale Bank"));
        const QString before = directory();
        const QString path
            = m_home->writeFile(QStringLiteral("lokal.csv"), "Land;BLZ;Name;PLZ;Ort\r\nDE;22222222;Neu;;\r\n");
        // The callback is asked whether local rows should be replaced. Here the short header is
        // refused before it is ever called.
        bool asked = false;
        QString error;
        QVERIFY(!DateiEinlesen(
            db(), path,
            [&](const QString &) {
                asked = true;
                return true;
            },
            &error));
        QVERIFY(!asked);
        QVERIFY(error.contains(QStringLiteral("5 Felder")));
        QCOMPARE(directory(), before);

        // An empty file is refused, and so is a missing file, whose name appears in the error.
        QVERIFY(!DateiEinlesen(db(), m_home->writeFile(QStringLiteral("leer.csv"), {}), {}, &error));
        QVERIFY(!DateiEinlesen(db(), m_home->path(QStringLiteral("fehlt.csv")), {}, &error));
        QVERIFY(error.contains(QStringLiteral("fehlt.csv")));
        QCOMPARE(directory(), before);
    }

    void dateiEinlesenAnsweredNoKeepsEarlierRows()
    {
        addLocalBank(QStringLiteral("70150000"), QStringLiteral("Stadtsparkasse früher"));
        const int downloaded = count(QStringLiteral("TypJN = 0"));
        // The header uses other column names, and the file is still accepted.
        const QString path = m_home->writeFile(QStringLiteral("lokal.csv"),
                                               "Land;Bankleitzahl;Bankname;Plz;Ort;Bic\r\n"
                                               "DE;70150000;Stadtsparkasse M\xfcnchen;80331;M\xfcnchen;SSKMDEMMXXX\r\n"
                                               "DE;22222222;Nur drei Felder\r\n");
        QString question;
        // The answer "no" keeps the earlier local row, so 70150000 exists twice afterwards.
        QVERIFY(DateiEinlesen(db(), path, [&](const QString &text) {
            question = text;
            return false;
        }));
        QCOMPARE(question, MessageText(61));
        QCOMPARE(count(QStringLiteral("BLZ = '70150000' AND TypJN <> 0")), 2);
        QCOMPARE(count(QStringLiteral("TypJN = 0")), downloaded);

        // The three-field line is accepted, and its missing fields become empty text, not null as
        // in a downloaded row.
        Cursor three = db().snapshot(QStringLiteral("SELECT * FROM BLZ WHERE BLZ = '22222222'"));
        QCOMPARE(three.recordCount(), 1);
        for (const char *column : {"PLZ", "Ort", "BIC"}) {
            QVERIFY(!three.value(QString::fromLatin1(column)).isNull());
            QCOMPARE(three.text(QString::fromLatin1(column)), QString());
        }
        // Local rows carry TypJN -1, the current user name and the fixed clock time.
        QCOMPARE(three.value(QStringLiteral("TypJN")).toInt(), -1);
        QCOMPARE(three.text(QStringLiteral("Anwender")), AppState::instance().UserName);
        QCOMPARE(three.text(QStringLiteral("DatumAnlage")), QStringLiteral("2026-12-13 10:15:00"));
    }

    void dateiEinlesenAnsweredYesReplacesLocalRowsOnly()
    {
        addLocalBank(QStringLiteral("11111111"), QStringLiteral("Alt lokal"));
        const int downloaded = count(QStringLiteral("TypJN = 0"));
        const QString path = m_home->writeFile(QStringLiteral("lokal.csv"),
                                               "Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                                               "DE;22222222;Neu lokal;;;\r\n"
                                               "DE;33333333;Noch eine;10115;Berlin;;\r\n");
        // The answer "yes" removes the old local row 11111111. The second line has seven fields
        // because of its trailing separator and is accepted here, while DownloadEinlesen refuses
        // seven fields.
        QVERIFY(DateiEinlesen(db(), path, [](const QString &) { return true; }));
        QCOMPARE(count(QStringLiteral("BLZ = '11111111'")), 0);
        QCOMPARE(count(QStringLiteral("TypJN <> 0")), 2);
        QCOMPARE(count(QStringLiteral("TypJN = 0")), downloaded);
    }

    void dateiEinlesenWithABrokenLineChangesNothing()
    {
        addLocalBank(QStringLiteral("11111111"), QStringLiteral("Alt lokal"));
        const QString before = directory();
        const QString path = m_home->writeFile(QStringLiteral("lokal.csv"),
                                               "Land;BLZ;Name;PLZ;Ort;BIC\r\n"
                                               "DE;22222222;Neu lokal;;;\r\n"
                                               ";;;;;\r\n");
        QString error;
        QVERIFY(!DateiEinlesen(
            db(), path, [](const QString &) { return true; }, &error));
        QVERIFY2(error.contains(QStringLiteral("Zeile 3")), qPrintable(error));
        QCOMPARE(directory(), before);
    }

    void downloadImportsAndRecordsTheDate()
    {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.body = bankFile(300); // far more than one chunk of 1024 bytes
        Settings::save(QStringLiteral("BankDirectoryUrl"), server.url());
        addLocalBank(QStringLiteral("11111111"), QStringLiteral("Lokale Bank"));

        BankDirectoryDownload download(db());
        QSignalSpy progress(&download, &BankDirectoryDownload::importProgress);
        QString message;
        // The download reports Imported with the success text after exactly one request, and it is
        // no longer running.
        QCOMPARE(runDownload(download, &message), BankDirectoryDownload::Outcome::Imported);
        QCOMPARE(message, QStringLiteral("Update erfolgreich durchgeführt!"));
        QCOMPARE(server.requests, 1);
        QVERIFY(!download.isRunning());

        QCOMPARE(count(QStringLiteral("TypJN = 0")), 300);
        QCOMPARE(count(QStringLiteral("TypJN <> 0")), 1);
        QCOMPARE(BankSuchen(db(), QStringLiteral("AT"), QStringLiteral("20299")).bic, QStringLiteral("RLNWATWW399"));
        QCOMPARE(progress.size(), 300);
        QCOMPARE(progress.last().at(0).toInt(), 301);
        // After a successful import, the downloaded file is removed.
        QVERIFY(!QFile::exists(download.filePath()));
        // The fixed clock's date is written both to the application state and to the setting, as
        // day.month.year.
        QCOMPARE(AppState::instance().LastBankUpdate, QStringLiteral("13.12.2026"));
        QCOMPARE(Settings::read(QStringLiteral("LastUpdate")), QStringLiteral("13.12.2026"));
    }

    void downloadFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("fileKept");

        // The Outcome values are stored as ints to fit the int column and are compared as ints
        // below.
        const int importFailed = int(BankDirectoryDownload::Outcome::ImportFailed);
        const int transferFailed = int(BankDirectoryDownload::Outcome::TransferFailed);
        // A 200 answer that cannot be imported keeps the file. A 404 fails the transfer and leaves
        // no file behind.
        QTest::newRow("empty answer") << 200 << QByteArray() << importFailed << true;
        QTest::newRow("broken line") << 200 << QByteArray("Land;BLZ;Name;PLZ;Ort;BIC\r\nDE;37040044\r\n")
                                     << importFailed << true;
        QTest::newRow("not found") << 404 << QByteArray("Not found") << transferFailed << false;
    }

    void downloadFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(bool, fileKept);
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.status = status;
        server.body = body;
        Settings::save(QStringLiteral("BankDirectoryUrl"), server.url());
        // An earlier update date that every failure must leave unchanged.
        Settings::save(QStringLiteral("LastUpdate"), QStringLiteral("01.01.2026"));
        const QString before = directory();

        BankDirectoryDownload download(db());
        QString message;
        QCOMPARE(int(runDownload(download, &message)), outcome);
        QVERIFY(!message.isEmpty());
        if (outcome == int(BankDirectoryDownload::Outcome::ImportFailed))
            QVERIFY(message.startsWith(MessageText(60)));
        QCOMPARE(QFile::exists(download.filePath()), fileKept);
        if (fileKept) {
            QFile file(download.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), body);
            // the bank data left for inspection are the user's alone
            struct stat info;
            QCOMPARE(::stat(QFile::encodeName(download.filePath()).constData(), &info), 0);
            // Only the owner may read and write the file that was kept.
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
        }
        QCOMPARE(directory(), before);
        QCOMPARE(Settings::read(QStringLiteral("LastUpdate")), QStringLiteral("01.01.2026"));
    }

    void downloadOntoAFullDisk()
    {
        // A data folder on a small file system that is full: only root may mount one.
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mountPoint;
        const QString mount = mountPoint.path();
        // A 64 KiB tmpfs, which is filled up below before the download.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mount})
            != 0)
            QSKIP("this machine does not mount a small file system");
        // Restores the data folder and unmounts even when a check fails and returns early. The
        // root is set back before umount, so the data folder no longer lies on the mount.
        const auto unmount = qScopeGuard([&] {
            DataFolder::setRoot(m_home->root());
            QProcess::execute(QStringLiteral("umount"), {mount});
        });
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.body = bankFile(300);
        DataFolder::setRoot(mount);
        // Saved after setRoot, so the setting is written into the small file system while it still
        // has room.
        Settings::save(QStringLiteral("BankDirectoryUrl"), server.url());
        QFile filler(mount + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Writes 4 KiB blocks until a write or a flush fails, which leaves the file system full.
        while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) { }
        filler.close();
        const QString before = directory();

        BankDirectoryDownload download(db());
        QString message;
        // The failure reports WriteFailed with the German out-of-space text, not the generic error
        // text.
        QCOMPARE(runDownload(download, &message), BankDirectoryDownload::Outcome::WriteFailed);
        QVERIFY2(message.contains(QStringLiteral("kein Platz mehr frei")), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("Unknown error")));
        // no cut copy of the bank file is left behind
        QVERIFY(!QFile::exists(download.filePath()));
        // Set back here for the comparison; the guard sets it again on exit.
        DataFolder::setRoot(m_home->root());
        QCOMPARE(directory(), before);
    }

    void downloadFromAnUnreachableAddress()
    {
        quint16 port = 0;
        {
            // The probe takes a free port and closes it when the block ends, so nothing is
            // listening on that port afterwards.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        Settings::save(QStringLiteral("BankDirectoryUrl"), QStringLiteral("http://127.0.0.1:%1/BLZ_EU.csv").arg(port));
        const QString before = directory();
        BankDirectoryDownload download(db());
        QString message;
        QCOMPARE(runDownload(download, &message), BankDirectoryDownload::Outcome::TransferFailed);
        QVERIFY(message.startsWith(QStringLiteral("Die Bankleitzahlendatei konnte nicht geladen werden:")));
        QVERIFY(!QFile::exists(download.filePath()));
        QCOMPARE(directory(), before);

        Settings::save(QStringLiteral("BankDirectoryUrl"), QStringLiteral("kein Link"));
        // The same download object is started a second time. A setting that is not a link also
        // ends as TransferFailed, and the message quotes it.
        QCOMPARE(runDownload(download, &message), BankDirectoryDownload::Outcome::TransferFailed);
        QVERIFY(message.contains(QStringLiteral("kein Link")));
    }
};

QTEST_GUILESS_MAIN(TestBankDirectory)
#include "tst_bankdirectory.moc"
