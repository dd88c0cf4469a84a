/*
 * Turns the checked rows of an imported source list into payment rows with a total, and fills the
 * bank fields of a file header when the user leaves its country, bank code or account field.
 * DatenUebernehmen trims each row and checks a given IBAN or computes one. It looks up bank name
 * and BIC once per country and bank code, and takes a mandate's date and email only when the
 * address book holds that IBAN and mandate. Amounts are summed in cents. The first amount that
 * does not parse, or a DbError, ends the run with Status::Fehler. The header helpers change
 * nothing without a database or a country.
 */
#include "import/conversion.h"

#include "bank/bankdirectory.h"
#include "bank/iban.h"
#include "base/commonhelpers.h"
#include "db/database.h"
#include "db/records.h"
#include "import/ibanlayoutcache.h"
#include "sepa/sepalanguage.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace {

// The remittance text in the fixed width of the old single-line field: transliterated into
// the SEPA character set, cut or filled with blanks to 27 characters. Not XML-escaped: the
// writer escapes every list text once.
QString festeBreite(const QString &text)
{
    return sepaCut(sepaTransliterate(text), 27).leftJustified(27, QLatin1Char(' '));
}

// The address-book keys (IBAN and mandate, compared without case as the lookup does), so that
// the lookup runs only for rows that can have an entry.
QSet<QString> adressbuchSchluessel(Database &db)
{
    QSet<QString> keys;
    QSqlQuery query = db.exec(QStringLiteral("SELECT IBAN, Mandat FROM Adressbuch"));
    while (query.next()) {
        // Rows lacking either IBAN or mandate give no key, so such entries can never match a
        // payment row; a key looks like "DE…\tM-17" in capitals.
        if (!query.value(0).isNull() && !query.value(1).isNull())
            keys.insert(query.value(0).toString().toUpper() + QLatin1Char('\t') + query.value(1).toString().toUpper());
    }
    return keys;
}

} // namespace

QList<ImportMessage> UebernahmeErgebnis::messages() const
{
    // Only an empty takeover yields a message (number 35, as information); every other status
    // yields none.
    if (status == Status::KeineZeile)
        return {ImportMessage {35, -1, ImportMessage::Icon::Information}};
    return {};
}

QString UebernahmeErgebnis::fixedMessage()
{
    return QStringLiteral("Es konnten nicht alle Konten überprüft und der IBAN ermittelt werden!\n"
                          "Bitte kontrollieren Sie die Quelldaten");
}

UebernahmeErgebnis DatenUebernehmen(const SourceList &quelle, const UebernahmeOptionen &optionen, Database *db)
{
    UebernahmeErgebnis ergebnis;
    // One lookup per bank: a list holds thousands of rows but few banks.
    QHash<QString, BankDaten> banken;
    // Country and bank code repeat from row to row: each row shares one copy of a value.
    QSet<QString> werte;
    const auto geteilt = [&werte](const QString &value) {
        // QSet::insert returns the stored equal string when one exists, so equal countries and
        // bank codes share one buffer; empty strings are not stored.
        return value.isEmpty() ? value : *werte.insert(value);
    };
    qint64 summe = 0; // in cents: the total is the sum of what the file will carry
    try {
        std::optional<IbanLayoutCache> ibans;
        QSet<QString> adressbuch;
        ergebnis.zeilen.reserve(quelle.size());
        ergebnis.rot.reserve(quelle.size());
        if (db) {
            ibans.emplace(*db);
            if (optionen.Bankdaten)
                adressbuch = adressbuchSchluessel(*db);
        }
        for (const SourceRow &s : quelle) {
            if (!s.checked)
                continue;
            PaymentRow p;
            p.zeile = s.zeile;
            p.Mandat = s.Mandat;
            p.Name = s.Name.trimmed();
            const QString zweck = s.Verwendungszweck.trimmed();
            p.Verwendungszweck = optionen.Grossbuchstaben ? festeBreite(zweck) : zweck;
            p.Betrag = s.Betrag.trimmed();
            p.BLZ = geteilt(s.BLZ.trimmed());
            p.Konto = s.Konto.trimmed();
            p.Land = geteilt(s.Land.trimmed());
            // A given IBAN is what gets paid: it is checked, never replaced by one computed from
            // bank code and account.
            const QString gegeben = compactIban(s.IBAN);
            QString grund;
            if (!gegeben.isEmpty()) {
                p.IBAN = gegeben;
                if (!optionen.SkipIbanCheck && db)
                    grund = ibans->problem(gegeben);
            } else if (!p.Land.isEmpty() && !s.Konto.isEmpty() && !optionen.SkipIbanCheck && db) {
                p.IBAN = ibans->compute(p.Land, s.BLZ, s.Konto);
            }

            // Bank data are looked up only for rows whose IBAN raised no problem, so a row carries
            // at most one reason.
            if (grund.isEmpty() && !p.Konto.isEmpty() && db && optionen.Bankdaten && !optionen.SkipIbanCheck) {
                const QString key = p.Land + QLatin1Char('\t') + p.BLZ;
                auto bank = banken.constFind(key);
                // The cache key is country and bank code joined by a tab, e.g. "DE\t10010010";
                // rows of the same bank reuse the first lookup.
                if (bank == banken.cend())
                    bank = banken.insert(key, BankSuchen(*db, p.Land, p.BLZ));
                p.Bankname = bank->name;
                p.BICFI = bank->bic;
                if (bank->bic == kNichtErmittelbar)
                    grund = sepaTx("Bankleitzahl %1 unbekannt", "bank code %1 unknown").arg(p.BLZ);
                // The key set spares a database query for every row that has no address-book
                // entry.
                const bool vielleicht = !adressbuch.isEmpty() && !p.IBAN.isNull() && !p.Mandat.isNull()
                    && adressbuch.contains(p.IBAN.toUpper() + QLatin1Char('\t') + p.Mandat.toUpper());
                if (vielleicht) {
                    if (const std::optional<MandatDaten> mandat = MandatSuchen(*db, p.IBAN, p.Mandat)) {
                        p.Ausstellungsdatum = mandat->ausstellungsdatum;
                        p.Email = mandat->email;
                    }
                }
            }
            const bool rot = !grund.isEmpty();

            const std::optional<qint64> cents = amountCents(p.Betrag);
            if (!p.Email.isEmpty())
                ergebnis.emails += p.Email + QLatin1Char(';');
            ergebnis.zeilen << std::move(p);
            ergebnis.rot << rot;
            ergebnis.gruende << grund;
            if (rot)
                ++ergebnis.AnzahlFehler;
            // The failing row has already been appended to zeilen, rot and gruende. The line
            // number is the source's own when positive, otherwise the row's position in the
            // result, e.g. 3 for the third row taken.
            if (!cents) {
                ergebnis.status = UebernahmeErgebnis::Status::Fehler;
                ergebnis.betragFehler = true;
                ergebnis.detail
                    = sepaTx("Zeile %1: Der Betrag \"%2\" ist keine Zahl mit höchstens zwei Nachkommastellen.",
                             "Line %1: the amount \"%2\" is not a number with at most two decimals.")
                          .arg(s.zeile > 0 ? s.zeile : int(ergebnis.zeilen.size()))
                          .arg(ergebnis.zeilen.last().Betrag);
                return ergebnis;
            }
            summe += *cents;
        }
    } catch (const DbError &e) {
        ergebnis.status = UebernahmeErgebnis::Status::Fehler;
        ergebnis.detail = e.description();
        return ergebnis;
    }
    // With no checked rows, status, count and total keep the values the result was constructed
    // with.
    if (ergebnis.zeilen.isEmpty())
        return ergebnis;
    ergebnis.status = UebernahmeErgebnis::Status::Uebernommen;
    ergebnis.anzahl = int(ergebnis.zeilen.size());
    // Cents are divided only once at the end, e.g. 150 + 2599 = 2749 cents gives 27.49.
    ergebnis.summe = double(summe) / 100.0;
    ergebnis.gesamtbetrag = formatAmountText(ergebnis.summe);
    return ergebnis;
}

ListenSumme GesamtSumme(const PaymentList &zeilen)
{
    ListenSumme ergebnis;
    ergebnis.anzahl = int(zeilen.size());
    const qint64 cents = paymentListCents(zeilen, &ergebnis.ok);
    ergebnis.summe = double(cents) / 100.0;
    // The text uses the default locale with two decimals, e.g. 123456 cents becomes "1.234,56"
    // under a German locale; ok reports whether every amount could be read.
    ergebnis.text = QLocale().toString(ergebnis.summe, 'f', 2);
    return ergebnis;
}

QDate AusfuehrungsdatumNachLaden(const QDate &erstellungsdatum)
{
    // Six days after the creation date, then handed to NaechsterWerktag for the working day.
    return NaechsterWerktag(erstellungsdatum.addDays(6));
}

std::optional<SepaArt> sepaArtAusSatzart(const QString &satzart)
{
    // The record types are compared case-sensitively; any other type, including lower case, gives
    // no SEPA kind.
    if (satzart == QLatin1String("LK"))
        return SepaArt::Lastschrift;
    if (satzart == QLatin1String("AK") || satzart == QLatin1String("GK"))
        return SepaArt::Ueberweisung;
    return std::nullopt;
}

namespace {
void bankNachschlagen(KopfBankdaten &kopf, Database *db)
{
    if (kopf.Land.isEmpty() || !db)
        return;
    const BankDaten bank = BankSuchen(*db, kopf.Land, kopf.BLZ);
    kopf.Bankname = bank.name;
    kopf.BIC = bank.bic;
}
} // namespace

void KontoVerlassen(KopfBankdaten &kopf, Database *db)
{
    // An account longer than ten characters or a bank code longer than eight leaves the IBAN as it
    // was.
    if (kopf.Land.isEmpty() || !db || kopf.BLZ.isEmpty() || kopf.Konto.isEmpty() || kopf.Konto.size() > 10
        || kopf.BLZ.size() > 8)
        return;
    kopf.IBAN = IbanBerechnen(*db, kopf.Land, kopf.BLZ, kopf.Konto);
}

void BlzVerlassen(KopfBankdaten &kopf, Database *db)
{
    // The bank lookup runs even when the IBAN was left unchanged, as long as a country and a
    // database are present.
    KontoVerlassen(kopf, db);
    bankNachschlagen(kopf, db);
}

void LandVerlassen(KopfBankdaten &kopf, Database *db)
{
    if (kopf.Land.isEmpty() || !db)
        return;
    // Unlike KontoVerlassen, the IBAN is computed here without checking that bank code and account
    // are present or short enough.
    kopf.IBAN = IbanBerechnen(*db, kopf.Land, kopf.BLZ, kopf.Konto);
    bankNachschlagen(kopf, db);
}
