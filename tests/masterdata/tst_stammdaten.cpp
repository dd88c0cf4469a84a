/*
 * Checks the master-data functions from stammdaten.h against a database, once per engine row
 * supplied by TestEngines. The areas covered are building an IBAN from country, bank code and
 * account, and substring search on an address-book cursor. They also include storing and showing
 * signature dates and timestamps, saves that touch only changed columns, and the delete guards for
 * clients and accounts. The archive lists of SEPA files and payments are covered too. init opens a
 * fresh TestHome on a new source from m_engines, and cleanup discards it. The default locale is
 * set to German once, before any test runs.
 */
#include "support/pgserver.h"
#include "support/testsupport.h"

#include "db/cursor.h"
#include "db/database.h"
#include "db/dberror.h"
#include "masterdata/stammdaten.h"

#include <QLocale>
#include <QTest>

#include <optional>

// Registers std::optional<QString> as a QTest column type. An empty optional means no IBAN can be
// built yet; an optional holding an empty string means the input is complete but yields no IBAN.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
// Inserts a payee directly with SQL, bypassing AdressbuchSpeichern, with country DE and the
// default account "*".
void addPayee(Database &db, const QString &mandat, const QString &name, const QString &iban)
{
    db.execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, Land, Fibukonto) "
                              "VALUES (:mandat, :name, :iban, 'DE', '*')"),
               {{QStringLiteral("mandat"), mandat}, {QStringLiteral("name"), name}, {QStringLiteral("iban"), iban}});
}

// Every client gets the same creditor id and IBAN; only the account holder differs.
void addClient(Database &db, const QString &name)
{
    db.execute(
        QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, IBAN) VALUES (:name, 'DE98ZZZ09999999999', "
                       "'DE89370400440532013000')"),
        {{QStringLiteral("name"), name}});
}

// Builds the column map that AdressbuchSpeichern takes. datum defaults to empty, and Fibukonto is
// always empty, so the save has to fill in the default account, as signatureDates checks.
QVariantMap payee(const QString &mandat, const QString &iban, const QString &datum = {})
{
    return {{QStringLiteral("Mandat"), mandat},
            {QStringLiteral("IBAN"), iban},
            {QStringLiteral("Empfaenger"), QStringLiteral("Erika Muster")},
            {QStringLiteral("AusstellungsDatum"), datum},
            {QStringLiteral("Fibukonto"), QString()}};
}
} // namespace

class TestStammdaten : public QObject
{
    Q_OBJECT

private slots:
    // Each global data row is one database engine, and every test function below runs once per
    // row.
    void initTestCase_data() { TestEngines::addRows(); }
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        // newSource gives each test its own database, so rows inserted by one test are not seen by
        // the next.
        QVERIFY(m_home->open(m_engines.newSource()));
    }
    void cleanup() { m_home.reset(); }

    void ibanAusEingabe_data();
    void ibanAusEingabe();
    void enthaltendSuchen_data();
    void enthaltendSuchen();
    void signatureDates_data();
    void signatureDates();
    void momentsInTheLanguage_data();
    void momentsInTheLanguage();
    void saveWritesOnlyChangedColumns();
    void payeeIdentifiedByMandateAndIban();
    void lastClientStays();
    void defaultAccountProtectedByRow();
    void accountSavedUnderItsNumber();
    void archiveLists();
    void dateiTyp_data();
    void dateiTyp();

private:
    std::unique_ptr<TestHome> m_home;
    TestEngines m_engines;
};

void TestStammdaten::ibanAusEingabe_data()
{
    QTest::addColumn<QString>("land");
    QTest::addColumn<QString>("blz");
    QTest::addColumn<QString>("konto");
    QTest::addColumn<std::optional<QString>>("iban");
    const std::optional<QString> none;
    // Each row ends in one of three outcomes. A built IBAN is returned, or an empty string when
    // the input cannot fit the country's layout or the country has none. No value comes back while
    // the bank code or account is still missing.
    QTest::newRow("German account") << "DE"
                                    << "37040044"
                                    << "532013000" << std::optional<QString>(QStringLiteral("DE89370400440532013000"));
    // Zeros beyond the account field are dropped, giving the same IBAN as the German account
    // above.
    QTest::newRow("leading zeros beyond the field")
        << "DE"
        << "37040044"
        << "000000532013000" << std::optional<QString>(QStringLiteral("DE89370400440532013000"));
    QTest::newRow("Swiss account of twelve digits")
        << "CH"
        << "00762"
        << "011623852957" << std::optional<QString>(QStringLiteral("CH9300762011623852957"));
    QTest::newRow("account longer than the layout") << "DE"
                                                    << "37040044"
                                                    << "12345678901" << std::optional<QString>(QString());
    QTest::newRow("bank code longer than the layout") << "CH"
                                                      << "123456"
                                                      << "011623852957" << std::optional<QString>(QString());
    QTest::newRow("country without layout") << "XX"
                                            << "1234"
                                            << "5678" << std::optional<QString>(QString());
    QTest::newRow("no account yet") << "DE"
                                    << "37040044"
                                    << "" << none;
    QTest::newRow("no bank code yet") << "DE"
                                      << ""
                                      << "532013000" << none;
}

void TestStammdaten::ibanAusEingabe()
{
    QFETCH(QString, land);
    QFETCH(QString, blz);
    QFETCH(QString, konto);
    QFETCH(std::optional<QString>, iban);
    // Comparing optionals keeps an empty string and an empty optional apart as results.
    QCOMPARE(IbanAusEingabe(m_home->db(), land, blz, konto), iban);
}

void TestStammdaten::enthaltendSuchen_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    // The rows show that the search handles a quote in the text, ignores case and matches inside
    // the text. They also show that % and _ are taken literally rather than as LIKE wildcards.
    QTest::addColumn<QString>("found"); // the mandate of the row found, empty for none
    QTest::newRow("apostrophe in the name") << "Empfaenger"
                                            << "D'Angelo"
                                            << "M-2";
    QTest::newRow("any case, inside the text") << "Empfaenger"
                                               << "ANGEL"
                                               << "M-2";
    // Both IBANs contain DE, so the first row in cursor order, M-1, wins, even though the cursor
    // starts on the last row.
    QTest::newRow("first match in cursor order") << "IBAN"
                                                 << "DE"
                                                 << "M-1";
    QTest::newRow("percent sign is no wildcard") << "Empfaenger"
                                                 << "%"
                                                 << "";
    QTest::newRow("underscore is no wildcard") << "Mandat"
                                               << "M_1"
                                               << "";
    QTest::newRow("nothing matches") << "Empfaenger"
                                     << "Nobody"
                                     << "";
}

void TestStammdaten::enthaltendSuchen()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, found);
    addPayee(m_home->db(), QStringLiteral("M-1"), QStringLiteral("Erika Muster"),
             QStringLiteral("DE02120300000000202051"));
    addPayee(m_home->db(), QStringLiteral("M-2"), QStringLiteral("Luca D'Angelo"),
             QStringLiteral("DE02500105170137075030"));
    Cursor book = AdressbuchOeffnen(m_home->db());
    // Starting on the last row makes a match visible as a move and a miss visible as staying on
    // M-2.
    book.moveLast();
    QCOMPARE(EnthaltendSuchen(book, column, text), !found.isEmpty());
    // Without a match the cursor stays where it was.
    QCOMPARE(book.text(QStringLiteral("Mandat")), found.isEmpty() ? QStringLiteral("M-2") : found);
}

void TestStammdaten::signatureDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    // Both the dotted German form and ISO input are stored as ISO text, while empty input is
    // stored as NULL.
    QTest::newRow("German date") << "01.03.2025" << QVariant(QStringLiteral("2025-03-01"));
    QTest::newRow("ISO date") << "2025-03-01" << QVariant(QStringLiteral("2025-03-01"));
    QTest::newRow("empty") << "" << QVariant();
}

void TestStammdaten::signatureDates()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    Cursor book = AdressbuchOeffnen(m_home->db());
    // The final true saves a new entry. saveWritesOnlyChangedColumns passes false after a lookup
    // to update the entry found.
    AdressbuchSpeichern(book, payee(QStringLiteral("M-1"), QStringLiteral("DE89370400440532013000"), typed), true);
    const QVariant value = m_home->db().scalar(QStringLiteral("SELECT AusstellungsDatum FROM Adressbuch"));
    QCOMPARE(value.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(value.toString(), stored.toString());
    // DatumAnzeige turns the stored ISO text back into the dotted form, and NULL into an empty
    // string.
    QCOMPARE(DatumAnzeige(value), stored.isNull() ? QString() : QStringLiteral("01.03.2025"));
    // An empty account is the account "*".
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Fibukonto FROM Adressbuch")).toString(), QStringLiteral("*"));

    // A date that does not exist is refused with its text, and nothing is written.
    try {
        AdressbuchSpeichern(
            book, payee(QStringLiteral("M-2"), QStringLiteral("DE89370400440532013000"), QStringLiteral("31.02.2025")),
            true);
        QFAIL("the impossible date was stored");
    } catch (const DbError &error) {
        // The error description names the refused input text.
        QVERIFY(error.description().contains(QStringLiteral("31.02.2025")));
    }
    // Still one row: the failed save added nothing.
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Adressbuch")).toInt(), 1);
    // The failed save does not leave the cursor in edit mode, so the cursor can be used again.
    QVERIFY(!book.editing());
}

void TestStammdaten::momentsInTheLanguage_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    // For DE a stored timestamp is shown dotted, and for GB it is shown in its stored ISO-like
    // form. Text that is not a timestamp passes through unchanged, and NULL gives an empty string.
    QTest::newRow("moment") << QVariant(QStringLiteral("2026-12-13 10:15:00")) << "13.12.2026 10:15:00"
                            << "2026-12-13 10:15:00";
    QTest::newRow("older text") << QVariant(QStringLiteral("gestern")) << "gestern"
                                << "gestern";
    QTest::newRow("none") << QVariant() << ""
                          << "";
}

// A record's stamp in the date format of the language.
void TestStammdaten::momentsInTheLanguage()
{
    QFETCH(QVariant, stored);
    QTEST(ZeitpunktAnzeige(stored, QStringLiteral("DE")), "german");
    QTEST(ZeitpunktAnzeige(stored, QStringLiteral("GB")), "english");
}

void TestStammdaten::saveWritesOnlyChangedColumns()
{
    Cursor book = AdressbuchOeffnen(m_home->db());
    QVariantMap values = payee(QStringLiteral("M-1"), QStringLiteral("DE89370400440532013000"));
    values.insert(QStringLiteral("Email"), QStringLiteral("alt@example.org"));
    values.insert(QStringLiteral("Telefon"), QStringLiteral("0221 1"));
    // The first save stores both Email and Telefon. This save is the baseline for deciding later
    // which columns changed.
    AdressbuchSpeichern(book, values, true);
    // Meanwhile the workspace stores a new address for the payee.
    m_home->db().execute(QStringLiteral("UPDATE Adressbuch SET Email = 'neu@example.org'"));

    // The window still shows the old address and saves a new phone number.
    values.insert(QStringLiteral("Telefon"), QStringLiteral("0221 2"));
    // The lookup is given lower-case mandate and IBAN and still finds the entry, and it positions
    // the cursor for the update that follows.
    QVERIFY(AdressbuchEintragFinden(book, QStringLiteral("m-1"), QStringLiteral("de89370400440532013000")));
    AdressbuchSpeichern(book, values, false);
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Telefon FROM Adressbuch")).toString(),
             QStringLiteral("0221 2"));
    // The expected Email holds only if a column whose value did not change since the first save is
    // left out of the update.
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Email FROM Adressbuch")).toString(),
             QStringLiteral("neu@example.org"));
}

void TestStammdaten::payeeIdentifiedByMandateAndIban()
{
    const QString iban = QStringLiteral("DE89370400440532013000");
    Cursor book = AdressbuchOeffnen(m_home->db());
    // Two mandates on one IBAN stay two entries, so an entry is identified by the pair, not by the
    // IBAN alone.
    AdressbuchSpeichern(book, payee(QStringLiteral("M-1"), iban), true);
    AdressbuchSpeichern(book, payee(QStringLiteral("M-2"), iban), true);
    QCOMPARE(m_home->db()
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM Adressbuch WHERE IBAN = :iban"),
                         {{QStringLiteral("iban"), iban}})
                 .toInt(),
             2);
    QVERIFY(AdressbuchEintragFinden(book, QStringLiteral("M-1"), iban));
    QCOMPARE(book.text(QStringLiteral("Mandat")), QStringLiteral("M-1"));
    QVERIFY(!AdressbuchEintragFinden(book, QStringLiteral("M-3"), iban));
    // A failed lookup leaves the cursor on the row found before.
    QCOMPARE(book.text(QStringLiteral("Mandat")), QStringLiteral("M-1"));
}

void TestStammdaten::lastClientStays()
{
    addClient(m_home->db(), QStringLiteral("Verein A"));
    Cursor clients = MandantenOeffnen(m_home->db());
    clients.moveFirst();
    // The only client is refused with LetzterMandant, and the row count shows nothing was deleted.
    QCOMPARE(MandantLoeschen(clients), Loeschen::LetzterMandant);
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Anweisender")).toInt(), 1);

    MandantSpeichern(clients, {{QStringLiteral("Kontoinhaber"), QStringLiteral("Verein B")}}, true);
    clients.moveFirst();
    // With Verein B present, the first row, Verein A, can be deleted, and Verein B remains.
    QCOMPARE(MandantLoeschen(clients), Loeschen::Geloescht);
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Kontoinhaber FROM Anweisender")).toString(),
             QStringLiteral("Verein B"));
}

void TestStammdaten::defaultAccountProtectedByRow()
{
    // A new database already holds the account "*": after deleting 4711, exactly one row is left,
    // and it is "*".
    Cursor accounts = FibukontenOeffnen(m_home->db());
    FibukontoSpeichern(accounts,
                       {{QStringLiteral("Fibukonto"), QStringLiteral("4711")},
                        {QStringLiteral("Bezeichnung"), QStringLiteral("Beiträge")}});
    QVERIFY(accounts.findFirst(QStringLiteral("Fibukonto"), QStringLiteral("*")));
    // Deleting "*" is refused with StandardKonto, while the account just inserted deletes
    // normally.
    QCOMPARE(FibukontoLoeschen(accounts), Loeschen::StandardKonto);
    QVERIFY(accounts.findFirst(QStringLiteral("Fibukonto"), QStringLiteral("4711")));
    QCOMPARE(FibukontoLoeschen(accounts), Loeschen::Geloescht);
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Fibukonten")).toInt(), 1);
    QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Fibukonto FROM Fibukonten")).toString(), QStringLiteral("*"));
}

void TestStammdaten::accountSavedUnderItsNumber()
{
    Cursor accounts = FibukontenOeffnen(m_home->db());
    // Counts the rows afresh on each call, so before and after values can be compared around the
    // saves.
    const auto count = [&] {
        return m_home->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Fibukonten")).toInt();
    };
    const int before = count();
    FibukontoSpeichern(accounts,
                       {{QStringLiteral("Fibukonto"), QStringLiteral("4711")},
                        {QStringLiteral("Bezeichnung"), QStringLiteral("Beiträge")}});
    FibukontoSpeichern(accounts,
                       {{QStringLiteral("Fibukonto"), QStringLiteral("4711")},
                        {QStringLiteral("Bezeichnung"), QStringLiteral("Spenden")}});
    // Saving 4711 a second time replaces its description rather than adding a row, so the count
    // grows by one, not two.
    QCOMPARE(count(), before + 1);
    QCOMPARE(
        m_home->db().scalar(QStringLiteral("SELECT Bezeichnung FROM Fibukonten WHERE Fibukonto = '4711'")).toString(),
        QStringLiteral("Spenden"));
    // Both an empty number and one of only blanks must throw DbError, and neither adds a row.
    for (const QString &empty : {QString(), QStringLiteral("  ")}) {
        try {
            FibukontoSpeichern(accounts, {{QStringLiteral("Fibukonto"), empty}});
            QFAIL("an account without number was stored");
        } catch (const DbError &) {
        }
    }
    QCOMPARE(count(), before + 1);
}

void TestStammdaten::archiveLists()
{
    Database &db = m_home->db();
    const QString iban = QStringLiteral("DE89370400440532013000");
    // Files 1 and 2 belong to holder Verein under the shared creditor id and IBAN. File 3 has the
    // same IBAN and creditor id but another holder.
    db.execute(QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, AnzahlDatensaetze, "
                              "Kontrollsumme, SEPAID, Kontoinhaber, IBAN, LastCode, DatumAnlage) VALUES "
                              "(1, 'DD', '2026-03-02', 2, 30.5, 'DE98ZZZ09999999999', 'Verein', :iban, 'CORE', "
                              "'2026-03-01 10:00:00'), "
                              "(2, 'TRF', '2026-04-02', 1, 10, 'DE98ZZZ09999999999', 'Verein', :iban, '', "
                              "'2026-04-01 10:00:00'), "
                              "(3, 'DD', '2026-05-02', 1, 99, 'DE98ZZZ09999999999', 'Anderer Verein', :iban, 'CORE', "
                              "'2026-05-01 10:00:00')"),
               {{QStringLiteral("iban"), iban}});
    db.execute(QStringLiteral("INSERT INTO SEPADetaildaten (SEPAIndex, Art, Mandat, IBAN, Betrag, Verwendungszweck, "
                              "DatumAnlage) VALUES "
                              "(1, 'DD', 'M-1', :iban, 20.25, 'Beitrag', '2026-03-01 10:00:00'), "
                              "(2, 'TRF', 'M-1', :iban, 5.5, NULL, '2026-04-01 10:00:00'), "
                              "(1, 'DD', 'M-2', :iban, 10.25, 'Beitrag', '2026-03-01 10:00:00')"),
               {{QStringLiteral("iban"), iban}});

    // Only the detail rows of mandate M-1 count here. They are a direct debit of 20,25 in file 1
    // and a transfer of 5,50 with no text in file 2, listed newest first with the transfer
    // negative.
    const ZahlungsListe zahlungen = EmpfaengerZahlungen(db, QStringLiteral("M-1"), iban);
    // The payee's payments on their due day, from the client's side as the client's files.
    QCOMPARE(
        zahlungen.rows,
        (QList<QStringList> {{QStringLiteral("02.04.2026"), QString(), QStringLiteral("-5,50 €"), QStringLiteral("2")},
                             {QStringLiteral("02.03.2026"), QStringLiteral("Beitrag"), QStringLiteral("20,25 €"),
                              QStringLiteral("1")}}));
    // 2025 cents for the debit minus 550 for the transfer gives 1475.
    QCOMPARE(zahlungen.cents, qint64(1475));

    const ZahlungsListe dateien
        = MandantDateien(db, QStringLiteral("Verein"), QStringLiteral("DE98ZZZ09999999999"), iban);
    // Each file row holds the due day, kind, scheme from DateiTyp, record count, signed control
    // sum and file index. Transfers are negative here as well.
    QCOMPARE(dateien.rows,
             (QList<QStringList> {{QStringLiteral("02.04.2026"), QStringLiteral("Überweisung"), QStringLiteral("..."),
                                   QStringLiteral("1"), QStringLiteral("-10,00 €"), QStringLiteral("2")},
                                  {QStringLiteral("02.03.2026"), QStringLiteral("Lastschrift"),
                                   QStringLiteral("Basis-Lastschrift"), QStringLiteral("2"), QStringLiteral("30,50 €"),
                                   QStringLiteral("1")}}));
    // 3050 cents for the debit file minus 1000 for the transfer file gives 2050; file 3 of the
    // other holder is not included.
    QCOMPARE(dateien.cents, qint64(2050));
    // A different creditor id matches no file, so the list is empty.
    QVERIFY(MandantDateien(db, QStringLiteral("Verein"), QStringLiteral("DE11ZZZ00000000000"), iban).rows.isEmpty());
}

void TestStammdaten::dateiTyp_data()
{
    QTest::addColumn<QString>("art");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typ");
    // A direct debit names the scheme of its LastCode, and an unknown code gives empty text. A
    // transfer shows "..." whatever its code, which is the value archiveLists expects for file 2.
    QTest::newRow("core") << "DD"
                          << "CORE"
                          << "Basis-Lastschrift";
    QTest::newRow("cor1") << "DD"
                          << "COR1"
                          << "Eil-Lastschrift";
    QTest::newRow("b2b") << "DD"
                         << "B2B"
                         << "Firmen-Lastschrift";
    QTest::newRow("unknown code") << "DD"
                                  << "XYZ"
                                  << "";
    QTest::newRow("transfer") << "TRF"
                              << "CORE"
                              << "...";
}

void TestStammdaten::dateiTyp()
{
    QFETCH(QString, art);
    QFETCH(QString, code);
    QFETCH(QString, typ);
    QCOMPARE(DateiTyp(art, code), typ);
}

// The GUI-less main suffices here, since nothing in these tests shows a widget.
QTEST_GUILESS_MAIN(TestStammdaten)
#include "tst_stammdaten.moc"
