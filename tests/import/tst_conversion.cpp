/*
 * Tests how DatenUebernehmen turns SourceRow lists into a PaymentList and its result: the status,
 * the per-row red flags and reasons, counts, totals and collected emails. It also covers the
 * cent-exact totals of GesamtSumme and paymentListCents, IbanLayoutCache against IbanBerechnen and
 * IbanZerlegen, the execution date after loading, the mapping from DTAUS Satzart to SEPA kind, and
 * how header bank fields fill in when one of them is left. init gives every test a freshly opened
 * TestHome and a German default locale; cleanup drops the home and restores the C locale, so tests
 * never share database rows or locale.
 */
#include "bank/iban.h"
#include "db/database.h"
#include "import/conversion.h"
#include "import/ibanlayoutcache.h"
#include "support/testsupport.h"

#include <QLocale>
#include <QTest>

#include <cmath>

#include <memory>

// The transfer of source rows into the payment list and the workspace rules around it, on a
// fresh Daten.db with the small bank directory.
class TestConversion : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Dereferences m_home, so it is usable only between init, which creates the home, and cleanup,
    // which resets it.
    Database *db() { return &m_home->db(); }

    // Builds a checked row with country DE and no IBAN, so by default the transfer computes the
    // IBAN from bank code and account. Name and remittance get blanks around them so tests can see
    // the transfer trim them, e.g. "  Name M1 " becomes "Name M1".
    static SourceRow source(const QString &mandat, const QString &blz, const QString &konto, const QString &betrag,
                            const QString &land = QStringLiteral("DE"), const QString &iban = {})
    {
        SourceRow row;
        row.Mandat = mandat;
        row.Name = QStringLiteral("  Name ") + mandat + QLatin1Char(' ');
        row.Verwendungszweck = QStringLiteral(" Beitrag ") + mandat + QLatin1Char(' ');
        row.Betrag = betrag;
        row.BLZ = blz;
        row.Konto = konto;
        row.Land = land;
        row.IBAN = iban;
        // Only checked rows are transferred; onlyCheckedRows clears this flag to drop rows.
        row.checked = true;
        return row;
    }

    // Inserts one address book entry keyed by mandate, with fixed placeholder recipient, name and
    // country. DatenUebernehmen then matches it to a source row by Mandat and takes its date and
    // email from it.
    void addAddress(const QString &mandat, const QString &iban, const QString &datum, const QString &email)
    {
        // The four named placeholders are bound from the list of pairs that follows, so the values
        // never become part of the SQL text.
        db()->execute(QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, Name, IBAN, AusstellungsDatum, "
                                     "Email, Land) VALUES (:m, 'X', 'X', :i, :d, :e, 'DE')"),
                      {{QStringLiteral("m"), mandat},
                       {QStringLiteral("i"), iban},
                       {QStringLiteral("d"), datum},
                       {QStringLiteral("e"), email}});
    }

private slots:
    void init()
    {
        // Amounts such as "1.000,00" and totals such as "1.013,00 €" rely on the German locale
        // being the default before any transfer runs.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_home = std::make_unique<TestHome>();
        // A home that fails to open ends the test here, before db() hands out an unusable
        // database.
        QVERIFY(m_home->open());
    }

    void cleanup()
    {
        // The home is destroyed first, then the default locale goes back to C, so the next test
        // starts from the same state.
        m_home.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Amounts 12,50 + 1.000,00 + 0,50 add up to 1.013,00. The row with bank code 99999999 is not
    // dropped: it stays in the list, is marked red and counts as one error, and its BIC and bank
    // name read "Nicht ermittelbar". The blanks around the second bank code and around the first
    // amount are trimmed.
    void threeRowsOneUnknownBank()
    {
        const SourceList quelle {source(QStringLiteral("M1"), QStringLiteral("37040044"), QStringLiteral("532013000"),
                                        QStringLiteral(" 12,50 € ")),
                                 source(QStringLiteral("M2"), QStringLiteral(" 50010517 "),
                                        QStringLiteral("1000000001"), QStringLiteral("1.000,00")),
                                 source(QStringLiteral("M3"), QStringLiteral("99999999"), QStringLiteral("1000000002"),
                                        QStringLiteral("0,50"))};
        const UebernahmeErgebnis r = DatenUebernehmen(quelle, {}, db());
        QVERIFY(r.uebernommen());
        // All three rows are kept, the red one included; rot holds one flag per row in the same
        // order.
        QCOMPARE(r.zeilen.size(), 3);
        QCOMPARE(r.rot, (QList<bool> {false, false, true}));
        QCOMPARE(r.AnzahlFehler, 1);
        QCOMPARE(r.anzahl, 3);
        // 12.5 + 1000 + 0.5 is exact in a double, so comparing for equality is sound here.
        QCOMPARE(r.summe, 1013.0);
        QCOMPARE(r.gesamtbetrag, QStringLiteral("1.013,00 €"));

        const PaymentRow &p = r.zeilen.at(0);
        QCOMPARE(p.Mandat, QStringLiteral("M1"));
        QCOMPARE(p.Name, QStringLiteral("Name M1"));
        QCOMPARE(p.Verwendungszweck, QStringLiteral("Beitrag M1"));
        QCOMPARE(p.Betrag, QStringLiteral("12,50 €"));
        // The nine-digit account 532013000 is left-padded to ten digits, 0532013000, inside the
        // computed IBAN.
        QCOMPARE(p.IBAN, QStringLiteral("DE89370400440532013000"));
        QCOMPARE(p.BICFI, QStringLiteral("COBADEFFXXX"));
        QVERIFY(p.Bankname.startsWith(QLatin1String("Commerzbank")));
        QCOMPARE(r.zeilen.at(1).BLZ, QStringLiteral("50010517"));
        QCOMPARE(r.zeilen.at(1).BICFI, QStringLiteral("INGDDEFFXXX"));
        QCOMPARE(r.zeilen.at(2).BICFI, QStringLiteral("Nicht ermittelbar"));
        QCOMPARE(r.zeilen.at(2).Bankname, QStringLiteral("Nicht ermittelbar"));

        // Removing the red row leaves the count and total of the other two.
        PaymentList rest = r.zeilen;
        // Dropping index 2, the 0,50 row, leaves 12,50 + 1.000,00 = 1.012,50. Unlike gesamtbetrag,
        // GesamtSumme's text carries no currency sign.
        rest.removeAt(2);
        const ListenSumme summe = GesamtSumme(rest);
        QCOMPARE(summe.anzahl, 2);
        QCOMPARE(summe.text, QStringLiteral("1.012,50"));
        QVERIFY(summe.ok);
    }

    // Unchecked rows are skipped. Once no row is checked at all, the result has status KeineZeile,
    // no rows and exactly one message, number 35.
    void onlyCheckedRows()
    {
        SourceList quelle {
            source(QStringLiteral("M1"), QStringLiteral("37040044"), QStringLiteral("1"), QStringLiteral("1,00")),
            source(QStringLiteral("M2"), QStringLiteral("37040044"), QStringLiteral("2"), QStringLiteral("2,00"))};
        quelle[0].checked = false;
        const UebernahmeErgebnis one = DatenUebernehmen(quelle, {}, db());
        QCOMPARE(one.zeilen.size(), 1);
        QCOMPARE(one.zeilen.at(0).Mandat, QStringLiteral("M2"));

        quelle[1].checked = false;
        const UebernahmeErgebnis none = DatenUebernehmen(quelle, {}, db());
        QCOMPARE(none.status, UebernahmeErgebnis::Status::KeineZeile);
        QVERIFY(none.zeilen.isEmpty());
        QCOMPARE(none.messages().size(), 1);
        QCOMPARE(none.messages().at(0).number, 35);
    }

    // Each row states the account, the given IBAN and the skip option, then the IBAN and BIC
    // expected in the payment. The last column is a text the row's reason must contain; when it is
    // empty the row must not be red.
    void ibanRules_data()
    {
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("expectedIban");
        QTest::addColumn<QString>("expectedBic");
        QTest::addColumn<QString>("reason"); // why the row is red; empty: it is not

        QTest::newRow("computed from bank code and account when none is given")
            << "532013000"
            << "" << false << "DE89370400440532013000"
            << "COBADEFFXXX"
            << "";
        // The account differs from the one in the IBAN's checksum. The given IBAN is kept as typed
        // and the row turns red, because recomputing it from bank code and account would silently
        // pay another account. No BIC is looked up.
        QTest::newRow("a mistyped IBAN is kept and marked, never computed anew")
            << "0532013001"
            << "DE89370400440532013001" << false << "DE89370400440532013001"
            << ""
            << "Prüfziffer falsch";
        // A German IBAN has 22 characters, so 24 is refused with a reason that names both counts.
        QTest::newRow("too long for its country") << "0532013000"
                                                  << "DE8937040044053201300000" << false << "DE8937040044053201300000"
                                                  << ""
                                                  << "24 statt 22 Zeichen";
        QTest::newRow("unknown country") << "0532013000"
                                         << "QQ89370400440532013000" << false << "QQ89370400440532013000"
                                         << ""
                                         << "Land \"QQ\" unbekannt";
        // Blanks are removed and letters upper-cased, and the IBAN that results is sound, so its
        // BIC is looked up.
        QTest::newRow("sound IBAN with blanks taken as that IBAN")
            << "0532013000"
            << "de89 3704 0044 0532 0130 00" << false << "DE89370400440532013000"
            << "COBADEFFXXX"
            << "";
        // An empty account does not stop a given IBAN from being taken; only the surrounding
        // blanks go. The BIC stays empty, yet the row is not red.
        QTest::newRow("taken trimmed when the account is empty")
            << ""
            << " DE02120300000000202051 " << false << "DE02120300000000202051"
            << ""
            << "";
        // With SkipIbanCheck the given IBAN is taken even though bank code and account would give
        // another one, and no BIC lookup happens.
        QTest::newRow("taken and no lookup with skip IBAN check")
            << "532013000"
            << "DE02120300000000202051" << true << "DE02120300000000202051"
            << ""
            << "";
    }

    // Runs one row with bank code 37040044 and amount 1,00 through the transfer with the row's
    // account, IBAN and skip option.
    void ibanRules()
    {
        QFETCH(QString, konto);
        QFETCH(QString, iban);
        QFETCH(bool, skip);
        QFETCH(QString, expectedIban);
        QFETCH(QString, expectedBic);
        QFETCH(QString, reason);
        UebernahmeOptionen optionen;
        optionen.SkipIbanCheck = skip;
        const UebernahmeErgebnis r = DatenUebernehmen({source(QStringLiteral("M1"), QStringLiteral("37040044"), konto,
                                                              QStringLiteral("1,00"), QStringLiteral("DE"), iban)},
                                                      optionen, db());
        QVERIFY(r.uebernommen());
        QCOMPARE(r.zeilen.at(0).IBAN, expectedIban);
        QCOMPARE(r.zeilen.at(0).BICFI, expectedBic);
        // The error count, the red flag and the reason text must agree: one error and a matching
        // reason exactly when the data row names one.
        QCOMPARE(r.AnzahlFehler, reason.isEmpty() ? 0 : 1);
        QCOMPARE(r.rot.at(0), !reason.isEmpty());
        QVERIFY2(reason.isEmpty() ? r.gruende.at(0).isEmpty() : r.gruende.at(0).contains(reason),
                 qPrintable(r.gruende.at(0)));
    }

    // Per-row rounding decides the total. 0,125 rounds to 13 cents on each row, so 13 + 13 + 1000
    // = 1026 cents, shown as "10,26". Summing first would give 10,25.
    void totalsInWholeCents()
    {
        // The total is what the writer's rows add up to: each amount in cents, then summed.
        PaymentList rows(3);
        rows[0].Betrag = QStringLiteral("0,125");
        rows[1].Betrag = QStringLiteral("0,125");
        rows[2].Betrag = QString::fromUtf8("10,00 €");
        const ListenSumme summe = GesamtSumme(rows);
        QVERIFY(summe.ok);
        QCOMPARE(summe.text, QStringLiteral("10,26"));
        bool ok = false;
        // GesamtSumme's double, times 100 and rounded, must equal the writer's own cent count, so
        // the shown total and the written file cannot drift apart.
        QCOMPARE(qint64(std::llround(summe.summe * 100)), paymentListCents(rows, &ok));

        // The transfer refuses such an amount, naming the line it was read from.
        SourceRow third
            = source(QStringLiteral("M3"), QStringLiteral("37040044"), QStringLiteral("3"), QStringLiteral("0,125"));
        // zeile is the source line number that the transfer names in its error detail.
        third.zeile = 7;
        const UebernahmeErgebnis r = DatenUebernehmen(
            {source(QStringLiteral("M1"), QStringLiteral("37040044"), QStringLiteral("1"), QStringLiteral("0,10")),
             source(QStringLiteral("M2"), QStringLiteral("37040044"), QStringLiteral("2"), QStringLiteral("0,20")),
             third},
            {}, db());
        QCOMPARE(r.status, UebernahmeErgebnis::Status::Fehler);
        QVERIFY(r.betragFehler);
        QVERIFY2(r.detail.startsWith(QLatin1String("Zeile 7: Der Betrag \"0,125\"")), qPrintable(r.detail));

        // 0,10 + 0,20 is not exactly 0.3 in binary floating point, yet the total must read "0,30
        // €".
        const UebernahmeErgebnis ok2 = DatenUebernehmen(
            {source(QStringLiteral("M1"), QStringLiteral("37040044"), QStringLiteral("1"), QStringLiteral("0,10")),
             source(QStringLiteral("M2"), QStringLiteral("37040044"), QStringLiteral("2"), QStringLiteral("0,20"))},
            {}, db());
        QCOMPARE(ok2.gesamtbetrag, QStringLiteral("0,30 €"));
    }

    // With Grossbuchstaben set, the remittance text becomes exactly 27 characters: umlauts are
    // written as two letters (ü as ue, ä as ae), longer text is cut, shorter text is padded with
    // blanks, and "&" stays as it is.
    void fixedWidthRemittance_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ten characters") << "Beitrag 10" << QStringLiteral("Beitrag 10").leftJustified(27);
        QTest::newRow("umlaut") << QString::fromUtf8("Gebühr März")
                                << QStringLiteral("Gebuehr Maerz").leftJustified(27);
        // The cut keeps the first 27 characters, "Mitgliedsbeitrag" (16), a blank, "2026", a blank
        // and "Abtei", and leaves no trailing blank.
        QTest::newRow("cut") << QStringLiteral("Mitgliedsbeitrag 2026 Abteilung Fussball")
                             << QStringLiteral("Mitgliedsbeitrag 2026 Abtei");
        QTest::newRow("ampersand not escaped") << "A & B" << QStringLiteral("A & B").leftJustified(27);
        QTest::newRow("empty") << "" << QString(27, QLatin1Char(' '));
    }

    void fixedWidthRemittance()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        SourceRow row
            = source(QStringLiteral("M1"), QStringLiteral("37040044"), QStringLiteral("1"), QStringLiteral("1,00"));
        row.Verwendungszweck = text;
        UebernahmeOptionen optionen;
        optionen.Grossbuchstaben = true;
        const UebernahmeErgebnis r = DatenUebernehmen({row}, optionen, db());
        QCOMPARE(r.zeilen.at(0).Verwendungszweck.size(), 27);
        QCOMPARE(r.zeilen.at(0).Verwendungszweck, expected);
    }

    // M1 and M2 have address book entries, M3 has none. Bank code and account of M2 yield the IBAN
    // stored for it, and M1's ISO date comes back in day.month.year form while M2's empty date
    // stays empty.
    void addressBookDataAndEmails()
    {
        addAddress(QStringLiteral("M1"), QStringLiteral("DE89370400440532013000"), QStringLiteral("2024-05-17"),
                   QStringLiteral("eins@example.org"));
        addAddress(QStringLiteral("M2"), QStringLiteral("DE02500105170137075030"), QString(),
                   QStringLiteral("zwei@example.org"));
        const UebernahmeErgebnis r = DatenUebernehmen(
            {source(QStringLiteral("M1"), QStringLiteral("37040044"), QStringLiteral("532013000"), QStringLiteral("1")),
             source(QStringLiteral("M2"), QStringLiteral("50010517"), QStringLiteral("137075030"), QStringLiteral("2")),
             source(QStringLiteral("M3"), QStringLiteral("50010517"), QStringLiteral("137075031"),
                    QStringLiteral("3"))},
            {}, db());
        QVERIFY(r.uebernommen());
        QCOMPARE(r.zeilen.at(1).IBAN, QStringLiteral("DE02500105170137075030"));
        QCOMPARE(r.zeilen.at(0).Ausstellungsdatum, QStringLiteral("17.05.2024"));
        QCOMPARE(r.zeilen.at(0).Email, QStringLiteral("eins@example.org"));
        QVERIFY(r.zeilen.at(1).Ausstellungsdatum.isEmpty());
        QVERIFY(r.zeilen.at(2).Email.isEmpty());
        // Every address with an email adds it followed by ";", the last one included; M3, without
        // an entry, adds nothing.
        QCOMPARE(r.emails, QStringLiteral("eins@example.org;zwei@example.org;"));
    }

    // A non-numeric amount sets status Fehler, yet both rows still appear in zeilen, and the
    // detail quotes the text that failed to parse.
    void amountNotANumber()
    {
        const UebernahmeErgebnis r = DatenUebernehmen(
            {source(QStringLiteral("M1"), QStringLiteral("37040044"), QStringLiteral("1"), QStringLiteral("1,00")),
             source(QStringLiteral("M2"), QStringLiteral("37040044"), QStringLiteral("2"), QStringLiteral("zwei"))},
            {}, db());
        QCOMPARE(r.status, UebernahmeErgebnis::Status::Fehler);
        QCOMPARE(r.zeilen.size(), 2);
        QVERIFY(r.detail.contains(QLatin1String("zwei")));
        QVERIFY(UebernahmeErgebnis::fixedMessage().startsWith(QLatin1String("Es konnten nicht alle Konten")));
    }

    // With no database the given IBAN is taken unchanged, no BIC is looked up and the row is not
    // red, although the same bank code is unknown elsewhere.
    void withoutDatabase()
    {
        const UebernahmeErgebnis r = DatenUebernehmen(
            {source(QStringLiteral("M1"), QStringLiteral("99999999"), QStringLiteral("1"), QStringLiteral("1,00"),
                    QStringLiteral("DE"), QStringLiteral("DE02120300000000202051"))},
            {}, nullptr);
        QVERIFY(r.uebernommen());
        QCOMPARE(r.zeilen.at(0).IBAN, QStringLiteral("DE02120300000000202051"));
        QVERIFY(r.zeilen.at(0).BICFI.isEmpty());
        QCOMPARE(r.AnzahlFehler, 0);
    }

    // Inputs that IbanBerechnen must handle as well: padding, blanks, letters, empty parts, a
    // lower-case or unknown country, and layouts of other countries.
    void ibanLayoutCacheGivesWhatIbanBerechnenGives_data()
    {
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");
        QTest::newRow("plain") << "DE"
                               << "37040044"
                               << "532013000";
        QTest::newRow("leading zeros") << "DE"
                                       << "37040044"
                                       << "0000532013000";
        QTest::newRow("blanks around") << "DE"
                                       << " 37040044 "
                                       << " 532013000 ";
        QTest::newRow("blank inside") << "DE"
                                      << "37040044"
                                      << "5320 13000";
        QTest::newRow("letter in account") << "DE"
                                           << "37040044"
                                           << "53201300A";
        QTest::newRow("lower-case letter") << "DE"
                                           << "37040044"
                                           << "53201300a";
        QTest::newRow("empty bank code") << "DE"
                                         << ""
                                         << "532013000";
        QTest::newRow("empty account") << "DE"
                                       << "37040044"
                                       << "";
        QTest::newRow("zero account") << "DE"
                                      << "37040044"
                                      << "0";
        QTest::newRow("lower-case country") << "de"
                                            << "37040044"
                                            << "532013000";
        QTest::newRow("unknown country") << "XX"
                                         << "37040044"
                                         << "532013000";
        QTest::newRow("empty country") << ""
                                       << "37040044"
                                       << "532013000";
        QTest::newRow("letters in the bank code") << "NL"
                                                  << "ABNA"
                                                  << "417164300";
        QTest::newRow("Austria") << "AT"
                                 << "19043"
                                 << "234573201";
        QTest::newRow("umlaut") << "DE"
                                << "37040044" << QString::fromUtf8("5320130ä");
    }

    void ibanLayoutCacheGivesWhatIbanBerechnenGives()
    {
        QFETCH(QString, land);
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        IbanLayoutCache cache(*db());
        // The first call fills the cache from the database, the second must be answered from it,
        // and both must equal a direct IbanBerechnen.
        QCOMPARE(cache.compute(land, blz, konto), IbanBerechnen(*db(), land, blz, konto));
        QCOMPARE(cache.compute(land, blz, konto), IbanBerechnen(*db(), land, blz, konto)); // from the cache
    }

    // IBANs for splitting, including malformed ones (short, one character, empty) and one with
    // blanks, where the blanks shift the part boundaries.
    void ibanLayoutCacheSplitsAsIbanZerlegen_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::newRow("German") << "DE89370400440532013000";
        QTest::newRow("lower case") << "de89370400440532013000";
        QTest::newRow("blank inside shifts the parts") << "DE89 3704 0044 0532 0130 00";
        QTest::newRow("short") << "DE8937040044053";
        QTest::newRow("letters in the account") << "DE8937040044053201300A";
        QTest::newRow("Netherlands") << "NL91ABNA0417164300";
        QTest::newRow("Austria") << "AT611904300234573201";
        QTest::newRow("unknown country") << "XX89370400440532013000";
        QTest::newRow("one character") << "D";
        QTest::newRow("empty") << "";
    }

    void ibanLayoutCacheSplitsAsIbanZerlegen()
    {
        QFETCH(QString, iban);
        IbanLayoutCache cache(*db());
        const IbanTeile expected = IbanZerlegen(*db(), iban);
        // Two rounds per IBAN: the first fills the cache, the second reads from it, and country,
        // bank code and account must match IbanZerlegen both times.
        for (int i = 0; i < 2; ++i) {
            const IbanTeile teile = cache.split(iban);
            QCOMPARE(teile.land, expected.land);
            QCOMPARE(teile.blz, expected.blz);
            QCOMPARE(teile.konto, expected.konto);
        }
    }

    // Creation weekday gives the date: Monday and Tuesday both give the Monday a week after that
    // Monday, Wednesday gives the following Tuesday, and a Sunday's following Saturday moves on to
    // Monday. The last row carries the date across the end of a year.
    void executionDate_data()
    {
        QTest::addColumn<QDate>("created");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("Monday gives the following Monday") << QDate(2026, 3, 2) << QDate(2026, 3, 9);
        QTest::newRow("Tuesday gives the following Monday") << QDate(2026, 3, 3) << QDate(2026, 3, 9);
        QTest::newRow("Wednesday gives the following Tuesday") << QDate(2026, 3, 4) << QDate(2026, 3, 10);
        QTest::newRow("Sunday gives the following Saturday moved to Monday") << QDate(2026, 3, 1) << QDate(2026, 3, 9);
        QTest::newRow("across the year") << QDate(2026, 12, 28) << QDate(2027, 1, 4);
    }

    void executionDate()
    {
        QFETCH(QDate, created);
        QFETCH(QDate, expected);
        QCOMPARE(AusfuehrungsdatumNachLaden(created), expected);
    }

    // LK maps to direct debit, AK and GK to transfer; GB and an empty kind give no kind.
    void kindFromSatzart()
    {
        QCOMPARE(sepaArtAusSatzart(QStringLiteral("LK")), std::optional<SepaArt>(SepaArt::Lastschrift));
        QCOMPARE(sepaArtAusSatzart(QStringLiteral("AK")), std::optional<SepaArt>(SepaArt::Ueberweisung));
        QCOMPARE(sepaArtAusSatzart(QStringLiteral("GK")), std::optional<SepaArt>(SepaArt::Ueberweisung));
        QVERIFY(!sepaArtAusSatzart(QStringLiteral("GB")).has_value());
        QVERIFY(!sepaArtAusSatzart(QString()).has_value());
    }

    void headerCompletion()
    {
        // The fourth value is the IBAN, as the "alt" rows below show. Leaving the account fills
        // the IBAN but not the BIC; leaving the bank code then fills the BIC.
        KopfBankdaten kopf {QStringLiteral("DE"), QStringLiteral("37040044"), QStringLiteral("532013000"), {}, {}, {}};
        KontoVerlassen(kopf, db());
        QCOMPARE(kopf.IBAN, QStringLiteral("DE89370400440532013000"));
        QVERIFY(kopf.BIC.isEmpty());
        BlzVerlassen(kopf, db());
        QCOMPARE(kopf.BIC, QStringLiteral("COBADEFFXXX"));

        // An account longer than ten characters computes nothing when a field is left …
        KopfBankdaten lang {QStringLiteral("DE"),
                            QStringLiteral("37040044"),
                            QStringLiteral("12345678901"),
                            QStringLiteral("alt"),
                            {},
                            {}};
        // The eleven-character account blocks the IBAN, which keeps "alt", but the BIC is still
        // looked up from the bank code.
        BlzVerlassen(lang, db());
        QCOMPARE(lang.IBAN, QStringLiteral("alt"));
        QCOMPARE(lang.BIC, QStringLiteral("COBADEFFXXX"));
        // … but leaving the country computes without conditions.
        KopfBankdaten land = kopf;
        // Clearing both fields means LandVerlassen has to compute them again; equality with kopf's
        // IBAN shows it did.
        land.IBAN.clear();
        land.BIC.clear();
        LandVerlassen(land, db());
        QCOMPARE(land.IBAN, kopf.IBAN);
        QCOMPARE(land.BIC, QStringLiteral("COBADEFFXXX"));

        KopfBankdaten ohneLand {QString(), QStringLiteral("37040044"), QStringLiteral("1"), QStringLiteral("alt"), {},
                                {}};
        // Without a country, leaving neither the bank code nor the country computes anything: the
        // IBAN stays "alt" and no BIC appears.
        BlzVerlassen(ohneLand, db());
        LandVerlassen(ohneLand, db());
        QCOMPARE(ohneLand.IBAN, QStringLiteral("alt"));
        QVERIFY(ohneLand.BIC.isEmpty());
    }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
