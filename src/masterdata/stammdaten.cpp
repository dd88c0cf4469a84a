#include "masterdata/stammdaten.h"

#include "bank/iban.h"
#include "base/appstate.h"
#include "base/commonhelpers.h"
#include "db/database.h"
#include "db/dberror.h"
#include "sepa/paymentrow.h"

#include <QDateTime>

#include <cmath>

namespace {
// The digits a number keeps when it is written into a field of that length: leading zeros
// beyond the field are dropped, as the IBAN computation does.
bool passtInFeld(const QString &number, int length)
{
    return wholeNumberText(number, length).size() <= length;
}

qint64 cents(const QVariant &amount)
{
    return std::llround(amount.toDouble() * 100.0);
}

// Null and empty text are the same to the windows: neither is written over the other.
QString vergleichsText(const QVariant &value)
{
    return value.isNull() ? QString() : Database::toStorage(value).toString();
}

// Writes the values into the cursor's pending row; an edit writes only what changed, so a
// save never touches a column the user left alone.
void werteSchreiben(Cursor &cursor, const QVariantMap &werte, bool neu)
{
    if (neu) {
        cursor.addNew();
    } else {
        cursor.edit();
    }
    for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
        if (!neu && vergleichsText(cursor.value(it.key())) == vergleichsText(it.value()))
            continue;
        cursor.setValue(it.key(), it.value());
    }
}

void speichern(Cursor &cursor, const QVariantMap &werte, bool neu)
{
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
    if (blz.isEmpty() || konto.isEmpty())
        return std::nullopt;
    clsIBAN layout;
    if (!layout.load(db, land))
        return QString();
    if (!passtInFeld(blz, layout.LaengeBLZ()) || !passtInFeld(konto, layout.Konto()))
        return QString();
    return IbanBerechnen(layout, blz, konto);
}

bool EnthaltendSuchen(Cursor &cursor, const QString &column, const QString &text)
{
    const int index = cursor.fieldIndex(column);
    if (index < 0 || text.isEmpty())
        return false;
    return cursor.findFirst([&](const Cursor &c) {
        const QVariant value = c.value(index);
        return !value.isNull() && value.toString().contains(text, Qt::CaseInsensitive);
    });
}

QString DatumAnzeige(const QVariant &stored)
{
    if (stored.isNull() || stored.toString().isEmpty())
        return {};
    const QDate date = parseDateText(stored.toString());
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : stored.toString();
}

QString ZeitpunktAnzeige(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString();
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (moment.isValid())
        return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : text;
}

ZahlungsListe EmpfaengerZahlungen(Database &db, const QString &mandat, const QString &iban)
{
    ZahlungsListe liste;
    Cursor rows = db.openQuery(QStringLiteral("qryrptBuchungsUebersicht"),
                               {{QStringLiteral("prmMandat"), mandat}, {QStringLiteral("prmIBAN"), iban}});
    for (; !rows.eof(); rows.moveNext()) {
        const QVariant betrag = rows.value(QStringLiteral("Buchungsbetrag"));
        liste.cents += cents(betrag);
        liste.rows << QStringList {ZeitpunktAnzeige(rows.value(QStringLiteral("DatumAnlage"))),
                                   rows.text(QStringLiteral("Verwendungszweck")), formatAmountText(betrag.toDouble()),
                                   rows.text(QStringLiteral("SepaIndex"))};
    }
    return liste;
}

QString DateiTyp(const QString &art, const QString &lastCode)
{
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
    return book.findFirst([&](const Cursor &c) {
        return c.value(mandatIndex).toString().compare(mandat, Qt::CaseInsensitive) == 0
            && c.value(ibanIndex).toString().compare(iban, Qt::CaseInsensitive) == 0;
    });
}

void AdressbuchSpeichern(Cursor &book, const QVariantMap &werte, bool neu)
{
    QVariantMap zeile = werte;
    const QString datumText = werte.value(QStringLiteral("AusstellungsDatum")).toString().trimmed();
    if (datumText.isEmpty()) {
        zeile.insert(QStringLiteral("AusstellungsDatum"), QVariant(QMetaType::fromType<QDate>()));
    } else {
        const QDate datum = parseDateText(datumText);
        if (!datum.isValid())
            throw DbError(DbErrorCode::General,
                          QStringLiteral("„%1“ ist kein gültiges Ausstellungsdatum.").arg(datumText));
        zeile.insert(QStringLiteral("AusstellungsDatum"), datum);
    }
    if (werte.value(QStringLiteral("Fibukonto")).toString().isEmpty())
        zeile.insert(QStringLiteral("Fibukonto"), QStringLiteral("*"));
    speichern(book, zeile, neu);
}

Cursor MandantenOeffnen(Database &db)
{
    return db.openTable(QStringLiteral("Anweisender"), {}, {}, QStringLiteral("ID"));
}

void MandantSpeichern(Cursor &clients, const QVariantMap &werte, bool neu)
{
    speichern(clients, werte, neu);
}

Loeschen MandantLoeschen(Cursor &clients)
{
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
    speichern(accounts, zeile, !vorhanden);
}

Loeschen FibukontoLoeschen(Cursor &accounts)
{
    // The row decides, not what a field shows: "*" stands for "no account" everywhere.
    if (accounts.text(QStringLiteral("Fibukonto")) == QLatin1String("*"))
        return Loeschen::StandardKonto;
    accounts.remove();
    return Loeschen::Geloescht;
}
