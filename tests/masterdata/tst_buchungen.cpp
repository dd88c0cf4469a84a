#include "support/pgserver.h"
#include "support/testsupport.h"

#include "db/database.h"
#include "db/dberror.h"
#include "masterdata/buchungen.h"

#include <QLocale>
#include <QTest>

#include <memory>

// Bookings on a real database (SQLite and PostgreSQL): each action reaches exactly the row it was given, archived
// bookings are never collected or replaced again, and client names with apostrophes work.
class TestBuchungen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;
    TestEngines m_engines;

    static Buchung buchung(qint64 mandantId, const QString &mandat, const QString &text, qint64 betragCent)
    {
        Buchung b;
        b.mandantId = mandantId;
        b.mandant = QStringLiteral("Kegelclub d'Alte Eiche");
        b.mandat = mandat;
        b.datum = QDate(2024, 1, 15);
        b.name = QStringLiteral("Änne Köhler");
        b.verwendungszweck = text;
        b.betragCent = betragCent;
        b.iban = QStringLiteral("DE43500105170012345678");
        b.blz = QStringLiteral("50010517");
        b.konto = QStringLiteral("0012345678");
        b.bankname = QStringLiteral("ING");
        b.bicfi = QStringLiteral("INGDDEFFXXX");
        return b;
    }

    static QList<qint64> ids(const QList<Buchung> &list)
    {
        QList<qint64> result;
        for (const Buchung &b : list)
            result << b.id;
        return result;
    }

private slots:
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open(m_engines.newSource()));
    }
    void cleanup() { m_home.reset(); }

    // A monthly mandate: last month's booking, archived, has the same client, mandate and
    // text as this month's. Writing this month archives this month's and leaves nothing open.
    void monthAfterMonthOnlyTheOpenOnesAreArchived()
    {
        Database &db = m_home->db();
        const qint64 club = 7;
        const qint64 january
            = BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("Beitrag"), 1000));
        QCOMPARE(BuchungenArchivieren(db, {january}), 1);

        const qint64 february
            = BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("Beitrag"), 1000));
        const qint64 other = BuchungSpeichern(db, buchung(club, QStringLiteral("M-2"), QString(), 2550));
        const QList<Buchung> open = BuchungenLaden(db, club, false);
        QCOMPARE(ids(open), (QList<qint64> {february, other}));
        QCOMPARE(OffeneBuchungenSumme(db, club).anzahl, 2);
        QCOMPARE(OffeneBuchungenSumme(db, club).gesamtCent, 3550);

        // Archiving the listed IDs (the January one slipped in) marks only the two open ones.
        QCOMPARE(BuchungenArchivieren(db, {february, other, january}), 2);
        QVERIFY(BuchungenLaden(db, club, false).isEmpty());
        QCOMPARE(ids(BuchungenLaden(db, club, true)), (QList<qint64> {january, february, other}));
        QCOMPARE(OffeneBuchungenSumme(db, club).anzahl, 0);

        // March: only the new booking is open.
        const qint64 march
            = BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("Beitrag"), 1000));
        QCOMPARE(ids(BuchungenLaden(db, club, false)), QList<qint64> {march});
    }

    // Replacing or deleting addresses one booking by its ID, even when another one has the
    // same mandate and text; an archived booking is never replaced.
    void replaceAndDeleteByID()
    {
        Database &db = m_home->db();
        const qint64 club = 3;
        const qint64 archived = BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("A"), 100));
        BuchungenArchivieren(db, {archived});
        const qint64 first = BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("A"), 200));
        const qint64 second = BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("A"), 300));

        const qint64 replaced
            = BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("A"), 400), second);
        QList<Buchung> open = BuchungenLaden(db, club, false);
        QCOMPARE(ids(open), (QList<qint64> {first, replaced}));
        QCOMPARE(open.last().betragCent, 400);
        QCOMPARE(open.last().datum, QDate(2024, 1, 15));
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT Datum FROM Buchungen WHERE ID = :id"), {{QStringLiteral("id"), replaced}})
                .toString(),
            QStringLiteral("2024-01-15"));

        BuchungSpeichern(db, buchung(club, QStringLiteral("M-1"), QStringLiteral("A"), 500), archived);
        QCOMPARE(ids(BuchungenLaden(db, club, true)), QList<qint64> {archived});

        QVERIFY(BuchungLoeschen(db, first));
        QVERIFY(!BuchungLoeschen(db, first));
        QCOMPARE(BuchungenLaden(db, club, false).size(), 2);
        QCOMPARE(BuchungenLaden(db, club, true).size(), 1);
    }

    // Two clients of one name (from a version that allowed it) keep their bookings apart: each
    // list goes by the client's ID. A booking without a client is refused, and an IBAN typed
    // with blanks is stored as the archive holds it.
    void bookingsGoByTheClientsID()
    {
        Database &db = m_home->db();
        Buchung first = buchung(1, QStringLiteral("M-1"), QStringLiteral("Beitrag"), 1000);
        first.iban = QStringLiteral("de43 5001 0517 0012 3456 78");
        const qint64 firstId = BuchungSpeichern(db, first);
        const qint64 secondId
            = BuchungSpeichern(db, buchung(2, QStringLiteral("M-1"), QStringLiteral("Beitrag"), 9900));
        QCOMPARE(ids(BuchungenLaden(db, 1, false)), QList<qint64> {firstId});
        QCOMPARE(ids(BuchungenLaden(db, 2, false)), QList<qint64> {secondId});
        QCOMPARE(OffeneBuchungenSumme(db, 2).gesamtCent, 9900);
        QCOMPARE(BuchungenLaden(db, 1, false).first().iban, QStringLiteral("DE43500105170012345678"));

        QVERIFY_THROWS_EXCEPTION(DbError, BuchungSpeichern(db, buchung(0, QStringLiteral("M-2"), QString(), 500)));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Buchungen")).toInt(), 2);
    }

    void paymentRow()
    {
        Buchung b = buchung(3, QStringLiteral("M-1"), QStringLiteral("Beitrag"), 123450);
        const PaymentRow r = ZahlungAusBuchung(b, QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(r.Betrag, QStringLiteral("1.234,50 €"));
        QCOMPARE(r.Land, QStringLiteral("DE"));
        QCOMPARE(r.Ausstellungsdatum, QStringLiteral("15.01.2024"));
        QCOMPARE(r.BICFI, QStringLiteral("INGDDEFFXXX"));
    }
};

QTEST_GUILESS_MAIN(TestBuchungen)
#include "tst_buchungen.moc"
