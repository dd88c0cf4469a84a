/*
 * Implements the master-data operations: IBAN derivation and checks, find-by-typing, display text
 * for stored dates, payment lists from the archive, and saving or deleting address-book entries,
 * clients and accounting accounts. Every save goes through speichern, which has werteSchreiben
 * open a new or edited pending row, writing only changed columns on an edit, then updates it; on
 * DbError it cancels the pending edit and rethrows. A client rename and an account's change of
 * capitals run inside a Transaction together with an UPDATE of the rows that depend on them, and
 * commit only after the cursor's update has succeeded.
 */
#include "masterdata/stammdaten.h"

#include "bank/bankdirectory.h"
#include "bank/iban.h"
#include "base/appstate.h"
#include "base/commonhelpers.h"
#include "base/datetext.h"
#include "db/database.h"
#include "db/dberror.h"
#include "messages/messages.h"
#include "sepa/amounttext.h"
#include "sepa/paymentrow.h"

#include <QDateTime>

#include <cmath>

namespace {
// The digits a number keeps when it is written into a field of that length: leading zeros
// beyond the field are dropped, as the IBAN computation does.
bool passtInFeld(const QString &number, int length)
{
    // The check goes by the length of the text wholeNumberText makes of the number for that field
    // length, not by the raw input's length.
    return wholeNumberText(number, length).size() <= length;
}

qint64 cents(const QVariant &amount)
{
    // Rounds instead of truncating, so a double such as 19.99, whose product with 100 lies just
    // below 1999, still gives 1999 cents; llround takes halves away from zero.
    return std::llround(amount.toDouble() * 100.0);
}

// Null and empty text are the same to the windows: neither is written over the other.
QString vergleichsText(const QVariant &value)
{
    // Non-null values are compared by the text Database::toStorage gives, so the cursor's stored
    // value and the window's value are judged by one rule.
    return value.isNull() ? QString() : Database::toStorage(value).toString();
}

// Writes the values into the cursor's pending row; an edit writes only what changed, so a
// save never touches a column the user left alone.
void werteSchreiben(Cursor &cursor, const QVariantMap &werte, bool neu)
{
    // A new row receives every value in werte; an edit receives only those that differ from the
    // current row.
    if (neu) {
        cursor.addNew();
    } else {
        cursor.edit();
    }
    for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
        // On an edit, a value equal to the stored one, or null against empty, is skipped, leaving
        // that column untouched.
        if (!neu && vergleichsText(cursor.value(it.key())) == vergleichsText(it.value()))
            continue;
        cursor.setValue(it.key(), it.value());
    }
}

void speichern(Cursor &cursor, const QVariantMap &werte, bool neu)
{
    // Any DbError, from writing or from update, cancels a still-pending edit so the cursor leaves
    // edit mode, then the same exception is rethrown.
    try {
        werteSchreiben(cursor, werte, neu);
        cursor.update();
    } catch (const DbError &) {
        if (cursor.editing())
            cursor.cancelUpdate();
        throw;
    }
}
} // namespace

std::optional<QString> IbanAusEingabe(Database &db, const QString &land, const QString &blz, const QString &konto)
{
    // Either field empty gives nullopt, meaning the window leaves the IBAN as it is.
    if (blz.isEmpty() || konto.isEmpty())
        return std::nullopt;
    clsIBAN layout;
    // No layout for the country, or numbers too long for its fields, give an empty text, so the
    // window clears an IBAN that no longer matches them.
    if (!layout.load(db, land))
        return QString();
    if (!passtInFeld(blz, layout.LaengeBLZ()) || !passtInFeld(konto, layout.Konto()))
        return QString();
    return IbanBerechnen(layout, blz, konto);
}

std::optional<KontoAusIban> KontoAusIbanErmitteln(Database &db, const QString &iban)
{
    KontoAusIban konto;
    konto.iban = IbanNormalisieren(iban);
    clsIBAN layout;
    // At least five characters are needed: two for the country, two check digits and one more; the
    // layout is looked up by the first two letters.
    if (konto.iban.size() < 5 || !layout.load(db, konto.iban.left(2)))
        return std::nullopt;
    const IbanTeile teile = IbanZerlegen(layout, konto.iban);
    // IbanZerlegen leaves land empty when the IBAN does not split by the layout.
    if (teile.land.isEmpty())
        return std::nullopt;
    konto.land = teile.land;
    konto.blz = teile.blz;
    konto.konto = teile.konto;
    const BankDaten bank = BankSuchen(db, teile.land, teile.blz);
    // The directory's kNichtErmittelbar answer leaves bank name and BIC empty rather than storing
    // that text.
    if (bank.name != kNichtErmittelbar)
        konto.bankname = bank.name;
    if (bank.bic != kNichtErmittelbar)
        konto.bic = bank.bic;
    return konto;
}

bool IbanEingabeGueltig(Database &db, const QString &iban)
{
    const QString plain = IbanNormalisieren(iban);
    // 34 characters is the longest IBAN the standard allows; the check digits are tested before
    // any country lookup.
    if (plain.size() > 34 || !IbanPruefen(plain))
        return false;
    clsIBAN layout;
    // The length is enforced only where the country has a layout with a nonzero total length; an
    // unknown country or a zero length accepts any IBAN that passed the check digits.
    return !layout.load(db, plain.left(2)) || layout.GesamtLaenge() == 0 || plain.size() == layout.GesamtLaenge();
}

bool BankleitzahlNoetig(const QString &iban)
{
    const QString plain = IbanNormalisieren(iban);
    // An empty IBAN also asks for bank code and account, since nothing yet shows the account is
    // foreign.
    return plain.isEmpty() || plain.startsWith(QLatin1String("DE"));
}

bool EnthaltendSuchen(Cursor &cursor, const QString &column, const QString &text)
{
    const int index = cursor.fieldIndex(column);
    // An unknown column or empty text searches nothing and returns false.
    if (index < 0 || text.isEmpty())
        return false;
    return cursor.findFirst([&](const Cursor &c) {
        const QVariant value = c.value(index);
        // Null cells never match; the rest are compared as text, so numbers match by their digits.
        return !value.isNull() && value.toString().contains(text, Qt::CaseInsensitive);
    });
}

QString DatumAnzeige(const QVariant &stored)
{
    // Text parseDateText cannot read is shown as stored rather than hidden.
    if (stored.isNull() || stored.toString().isEmpty())
        return {};
    const QDate date = parseDateText(stored.toString());
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : stored.toString();
}

QString ZeitpunktAnzeige(const QVariant &stored, const QString &languageCode)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString();
    // A full ISO moment is tried first, then a date alone; anything else is shown unchanged.
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (moment.isValid())
        return shownMomentText(moment, languageCode);
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? shownDateText(date, languageCode) : text;
}

ZahlungsListe EmpfaengerZahlungen(Database &db, const QString &mandat, const QString &iban)
{
    // The day each payment was due (the file's execution date), and its amount as the client
    // sees it, as the client's list does: collected positive, paid out negative.
    ZahlungsListe liste;
    // The LEFT JOIN keeps detail rows whose file header is missing; their Ausfuehrungsdatum is
    // null and the first ten characters of DatumAnlage are shown instead.
    Cursor rows = db.snapshot(
        QStringLiteral("SELECT d.Verwendungszweck AS Verwendungszweck, d.Art AS Art, d.Betrag AS Betrag, "
                       "d.SEPAIndex AS SepaIndex, d.DatumAnlage AS DatumAnlage, k.Ausfuehrungsdatum AS "
                       "Ausfuehrungsdatum FROM SEPADetaildaten d LEFT JOIN SEPAKoepfe k ON k.SEPAIndex = d.SEPAIndex "
                       "WHERE d.IBAN = :iban AND d.Mandat = :mandat ORDER BY k.Ausfuehrungsdatum DESC, "
                       "d.DatumAnlage DESC, d.SEPAIndex DESC"),
        {{QStringLiteral("mandat"), mandat}, {QStringLiteral("iban"), iban}});
    for (; !rows.eof(); rows.moveNext()) {
        const qint64 betrag = cents(rows.value(QStringLiteral("Betrag")));
        // A transfer is negated: 25.00 paid out gives -2500 cents, lowering the list's total.
        const qint64 gezeigt = rows.text(QStringLiteral("Art")) == QLatin1String("TRF") ? -betrag : betrag;
        liste.cents += gezeigt;
        const QVariant faellig = rows.value(QStringLiteral("Ausfuehrungsdatum"));
        liste.rows << QStringList {
            DatumAnzeige(faellig.isNull() ? QVariant(rows.text(QStringLiteral("DatumAnlage")).left(10)) : faellig),
            rows.text(QStringLiteral("Verwendungszweck")), formatAmountCents(gezeigt),
            rows.text(QStringLiteral("SepaIndex"))};
    }
    return liste;
}

QString DateiTyp(const QString &art, const QString &lastCode)
{
    // Anything but a direct debit shows "..."; a direct debit with an unknown code shows nothing.
    if (art != QLatin1String("DD"))
        return QStringLiteral("...");
    if (lastCode == QLatin1String("CORE"))
        return QStringLiteral("Basis-Lastschrift");
    if (lastCode == QLatin1String("COR1"))
        return QStringLiteral("Eil-Lastschrift");
    if (lastCode == QLatin1String("B2B"))
        return QStringLiteral("Firmen-Lastschrift");
    return {};
}

ZahlungsListe MandantDateien(Database &db, const QString &kontoinhaber, const QString &sepaId, const QString &iban)
{
    ZahlungsListe liste;
    // The stored query supplies rows and sort order; the total adds Buchungsbetrag with the sign
    // the query gives it.
    Cursor rows = db.openQuery(QStringLiteral("qryrptBuchungsUebersichtAnweisender"),
                               {{QStringLiteral("prmKontoinhaber"), kontoinhaber},
                                {QStringLiteral("prmSepaID"), sepaId},
                                {QStringLiteral("prmIBAN"), iban}});
    for (; !rows.eof(); rows.moveNext()) {
        const QVariant betrag = rows.value(QStringLiteral("Buchungsbetrag"));
        liste.cents += cents(betrag);
        liste.rows << QStringList {DatumAnzeige(rows.value(QStringLiteral("Ausfuehrungsdatum"))),
                                   rows.text(QStringLiteral("LastArt")),
                                   DateiTyp(rows.text(QStringLiteral("Art")), rows.text(QStringLiteral("LastCode"))),
                                   rows.text(QStringLiteral("AnzahlDatensaetze")),
                                   formatAmountText(betrag.toDouble()),
                                   rows.text(QStringLiteral("SepaIndex"))};
    }
    return liste;
}

Cursor AdressbuchOeffnen(Database &db)
{
    return db.openTable(QStringLiteral("Adressbuch"), {}, {}, QStringLiteral("Mandat, ID"));
}

bool AdressbuchEintragFinden(Cursor &book, const QString &mandat, const QString &iban)
{
    const int mandatIndex = book.fieldIndex(QStringLiteral("Mandat"));
    const int ibanIndex = book.fieldIndex(QStringLiteral("IBAN"));
    const QString plain = IbanNormalisieren(iban);
    // The mandate matches without regard to case; both IBANs are normalised first, so blanks or
    // small letters in the stored entry do not prevent a match.
    return book.findFirst([&](const Cursor &c) {
        return c.value(mandatIndex).toString().compare(mandat, Qt::CaseInsensitive) == 0
            && IbanNormalisieren(c.value(ibanIndex).toString()) == plain;
    });
}

void AdressbuchSpeichern(Cursor &book, const QVariantMap &werte, bool neu)
{
    QVariantMap zeile = werte;
    const QString datumText = werte.value(QStringLiteral("AusstellungsDatum")).toString().trimmed();
    // An empty date becomes a null date value, which clears the column; an unreadable one throws
    // before anything is written.
    if (datumText.isEmpty()) {
        zeile.insert(QStringLiteral("AusstellungsDatum"), QVariant(QMetaType::fromType<QDate>()));
    } else {
        const QDate datum = parseDateText(datumText);
        if (!datum.isValid())
            throw DbError(DbErrorCode::General,
                          QStringLiteral("„%1“ ist kein gültiges Ausstellungsdatum.").arg(datumText));
        zeile.insert(QStringLiteral("AusstellungsDatum"), datum);
    }
    // A missing or empty Fibukonto is written as "*".
    if (werte.value(QStringLiteral("Fibukonto")).toString().isEmpty())
        zeile.insert(QStringLiteral("Fibukonto"), QStringLiteral("*"));
    if (zeile.contains(QStringLiteral("IBAN")))
        zeile.insert(QStringLiteral("IBAN"), IbanNormalisieren(zeile.value(QStringLiteral("IBAN")).toString()));
    speichern(book, zeile, neu);
}

Cursor MandantenOeffnen(Database &db)
{
    return db.openTable(QStringLiteral("Anweisender"), {}, {}, QStringLiteral("ID"));
}

std::optional<qint64> MandantMitNamen(Database &db, const QString &name, qint64 ausser)
{
    // The stored name is trimmed and compared without case; the client `ausser` is excluded and
    // the lowest matching ID wins.
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM Anweisender WHERE TRIM(Kontoinhaber) = :name "
                                                 "COLLATE NOCASE AND ID <> :ausser ORDER BY ID LIMIT 1"),
                                  {{QStringLiteral("name"), name.trimmed()}, {QStringLiteral("ausser"), ausser}});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

void MandantSpeichern(Cursor &clients, const QVariantMap &werte, bool neu)
{
    Database *db = clients.database();
    // Without a database neither the duplicate check nor the bookings update could run, so the
    // save is refused.
    if (!db)
        throw DbError(DbErrorCode::NoCurrentRecord, QStringLiteral("Die Mandanten sind nicht geöffnet."));
    QVariantMap zeile = werte;
    const qint64 id = neu ? 0 : clients.value(QStringLiteral("ID")).toLongLong();
    const QString bisher = neu ? QString() : clients.text(QStringLiteral("Kontoinhaber"));
    QString name = bisher;
    // The name is trimmed and checked only when the values include it; an empty name is not
    // checked for duplicates.
    if (zeile.contains(QStringLiteral("Kontoinhaber"))) {
        name = zeile.value(QStringLiteral("Kontoinhaber")).toString().trimmed();
        zeile.insert(QStringLiteral("Kontoinhaber"), name);
        // Files and bookings go by the client; two of one name could not be told apart.
        if (!name.isEmpty() && MandantMitNamen(*db, name, id))
            throw DbError(DbErrorCode::DuplicateKey, MessageText(200).arg(name));
    }
    if (zeile.contains(QStringLiteral("IBAN")))
        zeile.insert(QStringLiteral("IBAN"), IbanNormalisieren(zeile.value(QStringLiteral("IBAN")).toString()));
    // The bookings rename and the row save share the transaction; commit is reached only when
    // speichern returns without throwing.
    Transaction transaction(*db);
    // Bookings are found by MandantID, and only their stored name text changes.
    if (!neu && name != bisher)
        db->execute(QStringLiteral("UPDATE Buchungen SET Mandant = :name WHERE MandantID = :id"),
                    {{QStringLiteral("name"), name}, {QStringLiteral("id"), id}});
    speichern(clients, zeile, neu);
    transaction.commit();
}

Loeschen MandantLoeschen(Cursor &clients)
{
    // With exactly one row left the delete is refused and nothing is removed.
    if (clients.recordCount() == 1)
        return Loeschen::LetzterMandant;
    clients.remove();
    return Loeschen::Geloescht;
}

Cursor FibukontenOeffnen(Database &db)
{
    return db.openTable(QStringLiteral("Fibukonten"));
}

void FibukontoSpeichern(Cursor &accounts, const QVariantMap &werte)
{
    const QString konto = werte.value(QStringLiteral("Fibukonto")).toString().trimmed();
    if (konto.isEmpty())
        throw DbError(DbErrorCode::InvalidNull, QStringLiteral("Das Konto hat keine Nummer."));
    QVariantMap zeile = werte;
    zeile.insert(QStringLiteral("Fibukonto"), konto);
    const bool vorhanden = accounts.findFirst(QStringLiteral("Fibukonto"), konto);
    const QString bisher = vorhanden ? accounts.text(QStringLiteral("Fibukonto")) : QString();
    Database *db = accounts.database();
    // No row of that number gives a new row; the same spelling, or no database, gives a plain edit
    // without touching the address book.
    if (!vorhanden || bisher == konto || !db) {
        speichern(accounts, zeile, !vorhanden);
        return;
    }
    // Only the capitals changed: the payees that hold the account keep it under its new spelling.
    Transaction transaction(*db);
    // COLLATE NOCASE catches every spelling of the old number; for example, payees holding "kasse"
    // become "Kasse" when "Kasse" is typed.
    db->execute(QStringLiteral("UPDATE Adressbuch SET Fibukonto = :neu WHERE Fibukonto = :alt COLLATE NOCASE"),
                {{QStringLiteral("neu"), konto}, {QStringLiteral("alt"), bisher}});
    speichern(accounts, zeile, false);
    transaction.commit();
}

Loeschen FibukontoLoeschen(Cursor &accounts)
{
    // The row decides, not what a field shows: "*" stands for "no account" everywhere.
    if (accounts.text(QStringLiteral("Fibukonto")) == QLatin1String("*"))
        return Loeschen::StandardKonto;
    accounts.remove();
    return Loeschen::Geloescht;
}
