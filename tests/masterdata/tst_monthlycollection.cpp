#include "comm/smtptestserver.h"
#include "support/pgserver.h"
#include "support/testsupport.h"

#include "base/clock.h"
#include "comm/mailsender.h"
#include "db/database.h"
#include "masterdata/buchungen.h"
#include "masterdata/monthlycollection.h"
#include "messages/messages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>

#include <memory>

// The monthly road's logic on a real database (SQLite and PostgreSQL): carrying a month over
// with the next sequence type, the notice templates, the notice period, and the notices sent
// through a real SMTP server on loopback.
class TestMonthlyCollection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    TestEngines m_engines;
    qint64 m_client = 0;

    Database &db() { return m_home->db(); }

    qint64 book(const QString &mandat, const QString &name, qint64 betragCent, const QString &typ = {})
    {
        Buchung b;
        b.mandantId = m_client;
        b.mandant = QStringLiteral("Turnverein Jahn");
        b.mandat = mandat;
        b.datum = QDate(2025, 6, 1);
        b.name = name;
        b.verwendungszweck = QStringLiteral("Beitrag ") + mandat;
        b.betragCent = betragCent;
        b.iban = QStringLiteral("DE45370400440000012345");
        b.blz = QStringLiteral("37040044");
        b.konto = QStringLiteral("0000012345");
        b.bankname = QStringLiteral("Commerzbank");
        b.bicfi = QStringLiteral("COBADEFFXXX");
        b.sequenztyp = typ;
        return BuchungSpeichern(db(), b);
    }

    // An archived direct-debit file of the client with one row per mandate, its bookings
    // archived into it; returns the file's index.
    qint32 archive(qint32 index, const QDate &day, const QString &lastType, const QList<qint64> &bookings)
    {
        db().execute(
            QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, Kontoinhaber, IBAN, "
                           "SEPAID, LastType) VALUES (:idx, 'DD', :day, 'Turnverein Jahn', "
                           "'DE89370400440532013000', 'DE98ZZZ09999999999', :type)"),
            {{QStringLiteral("idx"), index}, {QStringLiteral("day"), day}, {QStringLiteral("type"), lastType}});
        int pos = 0;
        for (const qint64 id : bookings)
            db().execute(QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, pos, Mandat, Empfaenger, IBAN, "
                                        "Betrag, Verwendungszweck) SELECT :idx, 'DD', :pos, Mandat, Name, IBAN, "
                                        "Betrag, Verwendungszweck FROM Buchungen WHERE ID = :id"),
                         {{QStringLiteral("idx"), index}, {QStringLiteral("pos"), ++pos}, {QStringLiteral("id"), id}});
        BuchungenArchivieren(db(), bookings, index);
        return index;
    }

    QStringList openBookings(const QString &column)
    {
        QStringList values;
        for (const Buchung &b : BuchungenLaden(db(), m_client, false)) {
            if (column == QLatin1String("Mandat"))
                values << b.mandat;
            else
                values << b.mandat + QLatin1Char('=') + b.sequenztyp;
        }
        return values;
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open(m_engines.newSource()));
        Clock::setFixed(QDateTime(QDate(2027, 1, 4), QTime(9, 0), QTimeZone(3600)));
        db().execute(QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, IBAN, Vorlauftage) VALUES "
                                    "('Turnverein Jahn', 'DE98ZZZ09999999999', 'DE89370400440532013000', 14)"));
        m_client = db().scalar(QStringLiteral("SELECT ID FROM Anweisender")).toLongLong();
    }
    void cleanup()
    {
        m_home.reset();
        Clock::setFixed(QDateTime());
    }

    // January collected in one file; one debtor returned it for a reason that forbids a new
    // collection, one for a reason that allows it, one's mandate ended with a final
    // collection, and one was a one-off. February holds the others as follow-up collections,
    // on the same day of the month; the ones left out are named with their reason.
    void carryTakesTheNextSequenceType()
    {
        const qint64 anna = book(QStringLiteral("M-1"), QStringLiteral("Anna"), 1000, QStringLiteral("FRST"));
        const qint64 bert = book(QStringLiteral("M-2"), QStringLiteral("Bert"), 2050, QStringLiteral("FRST"));
        const qint64 cara = book(QStringLiteral("M-3"), QStringLiteral("Cara"), 3000, QStringLiteral("FRST"));
        const qint64 dora = book(QStringLiteral("M-4"), QStringLiteral("Dora"), 4000, QStringLiteral("FRST"));
        archive(1, QDate(2027, 1, 29), QStringLiteral("FRST"), {anna, bert, cara, dora});
        // The final and the one-off collection of the month went in files of their own.
        const qint64 emil = book(QStringLiteral("M-5"), QStringLiteral("Emil"), 5000);
        archive(2, QDate(2027, 1, 31), QStringLiteral("FNAL"), {emil});
        const qint64 fritz = book(QStringLiteral("M-6"), QStringLiteral("Fritz"), 6000);
        archive(3, QDate(2027, 1, 15), QStringLiteral("OOFF"), {fritz});
        db().execute(QStringLiteral("INSERT INTO SEPARueckgaben (SEPAIndex, pos, Grund) VALUES (1, 2, 'MD06'), "
                                    "(1, 3, 'AM04')"));
        // An open booking of January, never collected, keeps its first collection.
        book(QStringLiteral("M-7"), QStringLiteral("Gerd"), 7000);

        const UebertragErgebnis result = BuchungenUebertragen(db(), m_client, QDate(2027, 1, 1), QDate(2027, 2, 1));
        QVERIFY2(result.fehler.isEmpty(), qPrintable(result.fehler));
        QVERIFY(!result.bereitsUebertragen);
        QCOMPARE(result.uebertragen, 4);
        QCOMPARE(openBookings(QStringLiteral("Typ")),
                 (QStringList {"M-7=", "M-1=RCUR", "M-3=RCUR", "M-4=RCUR", "M-7=FRST"}));
        QCOMPARE(result.ausgelassen.size(), 3);
        QVERIFY2(result.ausgelassen.at(0).startsWith(QStringLiteral("Bert (M-2)"))
                     && result.ausgelassen.at(0).contains(QStringLiteral("MD06")),
                 qPrintable(result.ausgelassen.join(QLatin1Char('\n'))));
        QCOMPARE(result.ausgelassen.at(1), MessageText(243).arg(QStringLiteral("Emil"), QStringLiteral("M-5")));
        QCOMPARE(result.ausgelassen.at(2), MessageText(244).arg(QStringLiteral("Fritz"), QStringLiteral("M-6")));
        // 29 and 31 January become 28 February; amounts and texts stay.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Buchungsdatum FROM Buchungen WHERE Mandat = 'M-1' AND "
                                            "COALESCE(ArchivJN, 0) = 0"))
                     .toString()
                     .left(10),
                 QStringLiteral("2027-02-28"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Betrag FROM Buchungen WHERE Mandat = 'M-3' AND "
                                            "COALESCE(ArchivJN, 0) = 0"))
                     .toDouble(),
                 30.0);
    }

    // A month is carried once: the second start is told so and changes nothing, until it is
    // asked for again. The same month or an empty one is refused with its reason.
    void carryOnceUnlessAskedAgain()
    {
        book(QStringLiteral("M-1"), QStringLiteral("Anna"), 1000);
        book(QStringLiteral("M-2"), QStringLiteral("Bert"), 2000);
        QCOMPARE(BuchungenUebertragen(db(), m_client, QDate(2027, 1, 4), QDate(2027, 2, 1)).uebertragen, 2);
        const UebertragErgebnis twice = BuchungenUebertragen(db(), m_client, QDate(2027, 1, 1), QDate(2027, 2, 1));
        QVERIFY(twice.bereitsUebertragen);
        QCOMPARE(twice.uebertragen, 0);
        QCOMPARE(openBookings(QStringLiteral("Mandat")).size(), 4);
        QCOMPARE(BuchungenUebertragen(db(), m_client, QDate(2027, 1, 1), QDate(2027, 2, 1), true).uebertragen, 2);
        QCOMPARE(openBookings(QStringLiteral("Mandat")).size(), 6);
        // Another target month is no repetition.
        QCOMPARE(BuchungenUebertragen(db(), m_client, QDate(2027, 1, 1), QDate(2027, 3, 1)).uebertragen, 2);

        QCOMPARE(BuchungenUebertragen(db(), m_client, QDate(2027, 1, 1), QDate(2027, 1, 20)).fehler, MessageText(247));
        QCOMPARE(BuchungenUebertragen(db(), m_client, QDate(2026, 11, 1), QDate(2027, 4, 1)).fehler,
                 MessageText(246).arg(QStringLiteral("11.2026")));
        QCOMPARE(openBookings(QStringLiteral("Mandat")).size(), 8);
    }

    void templateIsFilled_data()
    {
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<bool>("deutsch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every placeholder, German")
            << "{Name}: {Betrag} am {Datum}, {Mandat}/{GlaeubigerId}, {Verwendungszweck}" << true
            << "Jörg {Name}: 1.234,05 € am 01.02.2027, M-1/DE98ZZZ09999999999, Beitrag";
        QTest::newRow("English amount") << "{Betrag}" << false << "EUR 1,234.05";
        QTest::newRow("unknown and open braces stay") << "{Foo} {Name" << true << "{Foo} {Name";
    }
    void templateIsFilled()
    {
        QFETCH(QString, vorlage);
        QFETCH(bool, deutsch);
        QFETCH(QString, expected);
        Vorabinfo z;
        // A value that looks like a placeholder is not filled again.
        z.name = QStringLiteral("Jörg {Name}");
        z.cents = 123405;
        z.faellig = QDate(2027, 2, 1);
        z.mandat = QStringLiteral("M-1");
        z.verwendungszweck = QStringLiteral("Beitrag");
        QCOMPARE(VorlageFuellen(vorlage, z, QStringLiteral("DE98ZZZ09999999999"), deutsch), expected);
    }

    // The notice period counts calendar days from the day the notices go out; the collection
    // falls on the first TARGET2 day after it.
    void noticePeriodGuard_data()
    {
        QTest::addColumn<QDate>("versand");
        QTest::addColumn<int>("tage");
        QTest::addColumn<QDate>("earliest");
        QTest::newRow("plain 14 days") << QDate(2027, 1, 4) << 14 << QDate(2027, 1, 18);
        QTest::newRow("weekend moves to Monday") << QDate(2027, 1, 1) << 14 << QDate(2027, 1, 15);
        QTest::newRow("Christmas moves on") << QDate(2026, 12, 11) << 14 << QDate(2026, 12, 28);
        QTest::newRow("agreed shorter period") << QDate(2027, 1, 4) << 2 << QDate(2027, 1, 6);
    }
    void noticePeriodGuard()
    {
        QFETCH(QDate, versand);
        QFETCH(int, tage);
        QFETCH(QDate, earliest);
        QCOMPARE(FruehesterEinzug(versand, tage), earliest);
        QVERIFY(EinzugZuFrueh(earliest, versand, tage).isEmpty());
        const QString tooEarly = EinzugZuFrueh(earliest.addDays(-1), versand, tage);
        QVERIFY(tooEarly.contains(earliest.toString(QStringLiteral("dd.MM.yyyy"))));
    }

    // One message per debtor with their own values; a debtor without an address is listed; the
    // server refusing one is named and that debtor stays to be notified; a second run sends to
    // that one only; writing the file keeps the notices with the archived rows.
    void noticesAreSentOnceAndRecorded()
    {
        SmtpTestServer server;
        QVERIFY(server.start({false, {}, {}, {QStringLiteral("bert@example.org")}}));
        MailAccount account;
        account.server = QStringLiteral("127.0.0.1");
        account.port = server.port();
        account.senderAddress = QStringLiteral("kasse@turnverein.de");
        account = withTlsRule(account);

        const qint64 anna = book(QStringLiteral("M-1"), QStringLiteral("Anna"), 1000);
        const qint64 bert = book(QStringLiteral("M-2"), QStringLiteral("Bert"), 2050);
        const qint64 cara = book(QStringLiteral("M-3"), QStringLiteral("Cara"), 3000);
        db().execute(QStringLiteral("UPDATE Buchungen SET EMail = 'anna@example.org' WHERE ID = :id"),
                     {{QStringLiteral("id"), anna}});
        // Bert's address comes from the address book.
        db().execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Email, Fibukonto) VALUES "
                                    "('M-2', 'Bert', 'DE45370400440000012345', 'bert@example.org', '*')"));
        VorabinfoVorlage vorlage {QStringLiteral("Einzug {Datum}"), QStringLiteral("{Name}: {Betrag} ({Mandat})")};
        VorabinfoVorlageSpeichern(db(), m_client, true, vorlage);
        QCOMPARE(VorabinfoVorlageLaden(db(), m_client, true).text, vorlage.text);
        QCOMPARE(VorabinfoVorlageLaden(db(), m_client, false).text, VorabinfoStandardVorlage(false).text);

        const QDate faellig(2027, 2, 1);
        VorabinfoLauf lauf = VorabinfoAusBuchungen(db(), m_client, QDate(2027, 1, 1), faellig);
        QCOMPARE(lauf.glaeubigerId, QStringLiteral("DE98ZZZ09999999999"));
        QCOMPARE(lauf.zeilen.size(), 3);
        VorabinfoErgebnis result = VorabinfoSenden(db(), account, lauf, vorlage, true);
        QCOMPARE(result.gesendet, QStringList {QStringLiteral("Anna <anna@example.org>")});
        QCOMPARE(result.ohneAdresse, QStringList {QStringLiteral("Cara (M-3)")});
        QCOMPARE(result.fehler.size(), 1);
        QVERIFY2(result.fehler.first().startsWith(QStringLiteral("Bert <bert@example.org>: ")),
                 qPrintable(result.fehler.first()));
        QList<QJsonObject> messages = server.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(
            messages.first().value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject")).toString(),
            QStringLiteral("Einzug 01.02.2027"));
        QCOMPARE(messages.first().value(QStringLiteral("body")).toString().trimmed(),
                 QStringLiteral("Anna: 10,00 € (M-1)"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT VorabinfoAn FROM Buchungen WHERE ID = :id"),
                             {{QStringLiteral("id"), anna}})
                     .toString(),
                 QStringLiteral("anna@example.org"));

        // Bert's mailbox works again: the second run reaches him alone.
        db().execute(QStringLiteral("UPDATE Adressbuch SET Email = 'bert@example.net'"));
        lauf = VorabinfoAusBuchungen(db(), m_client, QDate(2027, 1, 1), faellig);
        result = VorabinfoSenden(db(), account, lauf, vorlage, true);
        QCOMPARE(result.gesendet, QStringList {QStringLiteral("Bert <bert@example.net>")});
        QCOMPARE(result.bereits.size(), 1);
        QCOMPARE(result.ohneAdresse.size(), 1);
        messages = server.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.last().value(QStringLiteral("body")).toString().trimmed(),
                 QStringLiteral("Bert: 20,50 € (M-2)"));
        // Another collection date is another notice.
        lauf = VorabinfoAusBuchungen(db(), m_client, QDate(), faellig.addDays(1));
        QVERIFY(!lauf.zeilen.first().benachrichtigt());

        // The file takes the three: the archived rows show who was told and when.
        archive(7, faellig, QStringLiteral("FRST"), {anna, bert, cara});
        QStringList told;
        QSqlQuery rows = db().exec(
            QStringLiteral("SELECT COALESCE(VorabinfoAn, '-') FROM SEPADetaildaten WHERE SEPAIndex = 7 ORDER BY pos"));
        while (rows.next())
            told << rows.value(0).toString();
        QCOMPARE(told, (QStringList {"anna@example.org", "bert@example.net", "-"}));
        const VorabinfoLauf archived = VorabinfoAusArchiv(db(), 7, nullptr);
        QCOMPARE(archived.zeilen.size(), 3);
        QVERIFY(archived.zeilen.at(0).benachrichtigt());
        QVERIFY(!archived.zeilen.at(2).benachrichtigt());
        QString fehler;
        QVERIFY(VorabinfoAusArchiv(db(), 99, &fehler).zeilen.isEmpty());
        QCOMPARE(fehler, MessageText(256).arg(99));
    }
};

QTEST_GUILESS_MAIN(TestMonthlyCollection)
#include "tst_monthlycollection.moc"
