/*
 * Drives a full month-to-month cycle through the command-line program in one test, starting from
 * an empty TestHome. Bookings are stored directly with BuchungSpeichern; the program then writes
 * the first month's file, carries the bookings to the second month, sends advance notices through
 * SmtpTestServer and writes the second month. Each step depends on the rows the step before it
 * left. Between runs, the test reads the database through home.db() to find the client id, count
 * the carried bookings and find the newest archive index.
 */
#include "comm/smtptestserver.h"
#include "support/testsupport.h"

#include "base/clock.h"
#include "base/settings.h"
#include "comm/emailoption.h"
#include "db/database.h"
#include "masterdata/buchungen.h"
#include "masterdata/monthlycollection.h"
#include "messages/messages.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The monthly road on the command line, from an empty data folder: a client, a month of
// bookings written, carried to the next month, the debtors told in advance through a real
// SMTP server, the next month written. The real zahlorix-cli runs on today's date, so the
// months are the next two.
class TestCliMonthly : public QObject
{
    Q_OBJECT

    static QString fileText(const QString &path)
    {
        // An unreadable file gives an empty string, so the later contains checks fail.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void monthAfterMonthOnTheCommandLine()
    {
        TestHome home;
        QVERIFY(home.open());
        // The command line speaks the data folder's language; the test reads its German texts.
        Settings::save(QStringLiteral("Language"), QStringLiteral("DE"));
        const QDate today = QDate::currentDate();
        // first is the first day of this month; january and february are the first days of the
        // next two months, so a run in May treats June and July as the two months.
        const QDate first(today.year(), today.month(), 1);
        const QDate january = first.addMonths(1);
        const QDate february = first.addMonths(2);
        const QString jan = january.toString(QStringLiteral("yyyy-MM"));
        const QString feb = february.toString(QStringLiteral("yyyy-MM"));
        const QString client = QStringLiteral("Turnverein Jahn");

        CliRun run = runCli({"client",        "add",
                             "--name",        client,
                             "--iban",        "DE89370400440532013000",
                             "--bic",         "COBADEFFXXX",
                             "--creditor-id", "DE98ZZZ09999999999",
                             "--street",      "Turnhallenweg",
                             "--number",      "3",
                             "--postcode",    "50667",
                             "--town",        "Köln",
                             "--country",     "DE"},
                            home.root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // With one client added, the first ID read is that client's, and the bookings refer to it.
        const qint64 clientId = home.db().scalar(QStringLiteral("SELECT ID FROM Anweisender")).toLongLong();
        QVERIFY(clientId > 0);

        // Three bookings in the first month, as the bookings window stores them; one debtor
        // has no address.
        struct Debtor
        {
            const char *mandat, *name, *iban, *email;
            qint64 betragCent;
            const char *shown;
        };
        // Amounts are in cents, and shown is the German form the notice must contain, for example
        // 102000 cents as "1.020,00 €"; Cara Conrad has no email address.
        const Debtor debtors[] = {
            {"M-001", "Anna Ahrens", "DE89370400440532013000", "anna@example.org", 1250, "12,50 €"},
            {"M-002", "Bert Brandt", "DE45370400440000012345", "bert@example.org", 102000, "1.020,00 €"},
            {"M-003", "Cara Conrad", "DE47370400440000067890", "", 725, "7,25 €"},
        };
        // The clock is fixed to the third day of the first month while the bookings are saved,
        // then released again with an empty QDateTime.
        Clock::setFixed(QDateTime(january.addDays(2), QTime(10, 0)));
        for (const Debtor &d : debtors) {
            Buchung b;
            b.mandantId = clientId;
            b.mandant = client;
            b.mandat = QString::fromLatin1(d.mandat);
            b.datum = QDate(2026, 1, 15);
            b.name = QString::fromLatin1(d.name);
            b.verwendungszweck = QStringLiteral("Beitrag");
            b.betragCent = d.betragCent;
            b.iban = QString::fromLatin1(d.iban);
            // BLZ and account number are cut from the German IBAN: the eight characters after the
            // country code and check digits, then the rest.
            b.blz = b.iban.mid(4, 8);
            b.konto = b.iban.mid(12);
            b.bankname = QStringLiteral("Commerzbank");
            b.bicfi = QStringLiteral("COBADEFFXXX");
            b.email = QString::fromLatin1(d.email);
            // Each booking starts as a first collection; the carry is expected to turn them into
            // RCUR.
            b.sequenztyp = QStringLiteral("FRST");
            QVERIFY(BuchungSpeichern(home.db(), b) > 0);
        }
        Clock::setFixed(QDateTime());

        const QString janOut = home.path(QStringLiteral("januar"));
        QVERIFY(QDir().mkpath(janOut));
        // The collection date is the twentieth of the first month.
        const QDate janDate = january.addDays(19);
        run = runCli({"bookings", "write", "--client", client, "--out", janOut, "--month", jan, "--date",
                      janDate.toString(Qt::ISODate)},
                     home.root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The command prints the written file's path on standard output.
        const QString janFile = run.out.trimmed();
        QVERIFY2(sepaSchemaErrors(janFile).isEmpty(), qPrintable(sepaSchemaErrors(janFile).join(QLatin1Char('\n'))));
        QVERIFY(fileText(janFile).contains(QStringLiteral("<SeqTp>FRST</SeqTp>")));

        // Carried once; the second time is refused and names the way to repeat it.
        run = runCli({"bookings", "carry", "--client", client, "--from", jan, "--to", feb}, home.root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The carry reports three bookings moved from the first month to the second.
        QCOMPARE(run.out.trimmed(), MessageText(241).arg(QStringLiteral("3"), jan, feb));
        run = runCli({"bookings", "carry", "--client", client, "--from", jan, "--to", feb}, home.root());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(MessageText(240).arg(jan, feb)), qPrintable(run.err));
        // After the carry, all three open bookings, those with ArchivJN = 0, are RCUR.
        QCOMPARE(home.db()
                     .scalar(QStringLiteral("SELECT count(*) FROM Buchungen WHERE ArchivJN = 0 AND Sequenztyp = "
                                            "'RCUR'"))
                     .toInt(),
                 3);

        // The notices for the first TARGET2 day of the second month that the period allows.
        SmtpTestServer server;
        // The server is stored in the database as the mail server with the sender address, so the
        // program sends through it.
        QVERIFY(server.start({}));
        QString error;
        QVERIFY2(server.storeAsMailServer(home.db(), QStringLiteral("kasse@turnverein.de"), &error), qPrintable(error));
        // febDate starts on the fourth day of the second month and moves past Saturday and Sunday,
        // dayOfWeek 6 and 7, to the next Monday.
        QDate febDate = february.addDays(3);
        while (febDate.dayOfWeek() > 5)
            febDate = febDate.addDays(1);
        // Too close to today: refused, nothing sent.
        run = runCli({"mail", "prenotify", "--bookings", "--client", client, "--month", feb, "--date",
                      today.addDays(3).toString(Qt::ISODate)},
                     home.root());
        QCOMPARE(run.exitCode, 1);
        // The refusal names the rejected date in the German dd.MM.yyyy form.
        QVERIFY2(run.err.contains(today.addDays(3).toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(run.err));
        QCOMPARE(server.messages().size(), 0);
        run = runCli({"mail", "prenotify", "--bookings", "--client", client, "--month", feb, "--date",
                      febDate.toString(Qt::ISODate)},
                     home.root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // After the text of message 250, the output lists debtors without an address; here that is
        // only Cara Conrad with her mandate.
        QVERIFY2(run.out.contains(MessageText(250) + QStringLiteral("\n  Cara Conrad (M-003)")), qPrintable(run.out));
        const QList<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), 2);
        // The test expects the two mails in the order of the bookings, each sent to the debtor's
        // address and naming the name, amount, date, mandate and creditor id.
        for (int i = 0; i < 2; ++i) {
            const Debtor &d = debtors[i];
            QCOMPARE(messages.at(i).value(QStringLiteral("rcpt_tos")).toArray().first().toString(),
                     QString::fromLatin1(d.email));
            const QString body = messages.at(i).value(QStringLiteral("body")).toString();
            for (const QString &expected : {QString::fromLatin1(d.name), QString::fromUtf8(d.shown),
                                            febDate.toString(QStringLiteral("dd.MM.yyyy")),
                                            QString::fromLatin1(d.mandat), QStringLiteral("DE98ZZZ09999999999")})
                QVERIFY2(body.contains(expected), qPrintable(expected + QStringLiteral(" in ") + body));
        }
        // A second run sends nothing again.
        run = runCli({"mail", "prenotify", "--bookings", "--client", client, "--month", feb, "--date",
                      febDate.toString(Qt::ISODate)},
                     home.root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The repeated run prints message 251, and the server still holds only two mails.
        QVERIFY(run.out.contains(MessageText(251)));
        QCOMPARE(server.messages().size(), 2);

        // The second month on the announced date, as follow-up collections; the archived file
        // knows its notices.
        const QString febOut = home.path(QStringLiteral("februar"));
        QVERIFY(QDir().mkpath(febOut));
        // A date closer to the notices than their period is refused, nothing written.
        run = runCli({"bookings", "write", "--client", client, "--out", febOut, "--month", feb, "--date",
                      today.addDays(3).toString(Qt::ISODate)},
                     home.root());
        QCOMPARE(run.exitCode, 1);
        // The refusal must match EinzugZuFrueh's text for that date, today and 14, and the output
        // folder must stay empty.
        QVERIFY2(run.err.contains(EinzugZuFrueh(today.addDays(3), today, 14)), qPrintable(run.err));
        QVERIFY(QDir(febOut).isEmpty());
        // Without --date, the file takes the announced date, as the ReqdColltnDt check below
        // requires.
        run = runCli({"bookings", "write", "--client", client, "--out", febOut, "--month", feb}, home.root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString febFile = run.out.trimmed();
        QVERIFY2(sepaSchemaErrors(febFile).isEmpty(), qPrintable(sepaSchemaErrors(febFile).join(QLatin1Char('\n'))));
        const QString xml = fileText(febFile);
        QVERIFY(xml.contains(QStringLiteral("<SeqTp>RCUR</SeqTp>")));
        QVERIFY(xml.contains(QStringLiteral("<ReqdColltnDt>") + febDate.toString(Qt::ISODate)));
        QVERIFY(xml.contains(QStringLiteral("<NbOfTxs>3</NbOfTxs>")));
        // The highest SEPAIndex belongs to the file just written for the second month.
        const QString index = home.db().scalar(QStringLiteral("SELECT MAX(SEPAIndex) FROM SEPAKoepfe")).toString();
        // Prenotify by index sends no mail: the server count stays at two, and Anna Ahrens is
        // listed after message 251.
        run = runCli({"mail", "prenotify", "--index", index}, home.root());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.contains(MessageText(251) + QStringLiteral("\n  Anna Ahrens (M-001)")));
        QCOMPARE(server.messages().size(), 2);

        // Usage errors exit with 2.
        for (const QStringList &bad :
             {QStringList {"bookings", "carry", "--client", client, "--from", "2027-13", "--to", feb},
              QStringList {"mail", "prenotify", "--index", index, "--bookings"}})
            QCOMPARE(runCli(bad, home.root()).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliMonthly)
#include "tst_climonthly.moc"
