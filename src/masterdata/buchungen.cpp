/*
 * Reads and writes the Buchungen table for one client at a time through Database. Amounts are kept
 * in the table as euros, turned into whole cents on reading and back into euros on writing. Dates
 * are written through Database::toStorage and read back from ISO text or dd.MM.yyyy. Storing,
 * replacing and archiving run inside a Transaction that is committed only after every statement
 * has run. Archiving against a SEPA file ties each booking to that file's header and to its detail
 * rows by position.
 */
#include "masterdata/buchungen.h"

#include "base/clock.h"
#include "base/commonhelpers.h"
#include "db/database.h"
#include "db/dberror.h"
#include "sepa/amounttext.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString textOf(const QSqlQuery &q, int column)
{
    return q.value(column).isNull() ? QString() : q.value(column).toString();
}

QDate dateOf(const QVariant &stored)
{
    const QString text = stored.toString();
    // Only the first ten characters are read as ISO, so a stored value with a time part still
    // gives its day. Otherwise the whole text is tried as dd.MM.yyyy, and an invalid QDate results
    // when both fail.
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date;
}

} // namespace

QList<Buchung> BuchungenLaden(Database &db, qint64 mandantId, bool archiv)
{
    // ArchivJN is written as -1 and may be NULL, so any nonzero value counts as archived. The
    // comparison's truth value is matched against 1 or 0, and ORDER BY ID gives the entry order.
    QSqlQuery q
        = db.exec(QStringLiteral("SELECT ID, Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, Bankname, "
                                 "BLZ, Konto, IBAN, BICFI, EMail, ArchivJN, MandantID, Sequenztyp, Buchungsdatum, "
                                 "VorabinfoFaellig FROM Buchungen "
                                 "WHERE MandantID = :mandant AND (COALESCE(ArchivJN, 0) <> 0) = :archiv "
                                 "ORDER BY ID"),
                  {{QStringLiteral("mandant"), mandantId}, {QStringLiteral("archiv"), archiv ? 1 : 0}});
    QList<Buchung> list;
    while (q.next()) {
        Buchung b;
        b.id = q.value(0).toLongLong();
        b.mandant = textOf(q, 1);
        b.mandat = textOf(q, 2);
        b.datum = dateOf(q.value(3));
        b.name = textOf(q, 4);
        b.verwendungszweck = textOf(q, 5);
        // Rounding rather than truncating: a stored 12.34 times 100 may come out just under 1234
        // as a double, and qRound64 still gives 1234 cents.
        b.betragCent = qRound64(q.value(6).toDouble() * 100.0);
        b.bankname = textOf(q, 7);
        b.blz = textOf(q, 8);
        b.konto = textOf(q, 9);
        b.iban = textOf(q, 10);
        b.bicfi = textOf(q, 11);
        b.email = textOf(q, 12);
        b.archiviert = q.value(13).toInt() != 0;
        b.mandantId = q.value(14).toLongLong();
        b.sequenztyp = textOf(q, 15);
        b.buchungsdatum = dateOf(q.value(16));
        b.vorabinfoFaellig = dateOf(q.value(17));
        list << b;
    }
    return list;
}

qint64 BuchungSpeichern(Database &db, const Buchung &b, qint64 ersetzt)
{
    if (b.mandantId <= 0)
        throw DbError(DbErrorCode::InvalidNull, QStringLiteral("Die Buchung hat keinen Mandanten."));
    Transaction transaction(db);
    // Only an open row of that ID is deleted. If `ersetzt` names an archived booking, the delete
    // changes nothing and the new row is inserted beside it.
    if (ersetzt > 0)
        db.execute(QStringLiteral("DELETE FROM Buchungen WHERE ID = :id AND COALESCE(ArchivJN, 0) = 0"),
                   {{QStringLiteral("id"), ersetzt}});
    // The new row is always open (ArchivJN 0), its Buchungsdatum is today's, its IBAN is
    // normalised, and an empty sequence type is written as a NULL string.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "INSERT INTO Buchungen (MandantID, Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, "
            "Bankname, BLZ, Konto, IBAN, BICFI, EMail, ArchivJN, Buchungsdatum, Sequenztyp) VALUES (:mandantId, "
            ":mandant, :mandat, :datum, :name, :vz, :betrag, :bank, :blz, :konto, :iban, :bic, :email, 0, :gebucht, "
            ":typ) "
            "RETURNING ID"),
        {{QStringLiteral("mandantId"), b.mandantId},
         {QStringLiteral("mandant"), b.mandant},
         {QStringLiteral("mandat"), b.mandat},
         {QStringLiteral("datum"), Database::toStorage(b.datum)},
         {QStringLiteral("name"), b.name},
         {QStringLiteral("vz"), b.verwendungszweck},
         {QStringLiteral("betrag"), double(b.betragCent) / 100.0},
         {QStringLiteral("bank"), b.bankname},
         {QStringLiteral("blz"), b.blz},
         {QStringLiteral("konto"), b.konto},
         {QStringLiteral("iban"), IbanNormalisieren(b.iban)},
         {QStringLiteral("bic"), b.bicfi},
         {QStringLiteral("email"), b.email},
         {QStringLiteral("gebucht"), Database::toStorage(Clock::today())},
         {QStringLiteral("typ"), b.sequenztyp.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : b.sequenztyp}});
    // An insert that returns no row yields ID 0; finish releases the query before the commit.
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    transaction.commit();
    return id;
}

bool BuchungLoeschen(Database &db, qint64 id)
{
    return db.execute(QStringLiteral("DELETE FROM Buchungen WHERE ID = :id"), {{QStringLiteral("id"), id}}) > 0;
}

int BuchungenArchivieren(Database &db, const QList<qint64> &ids, qint32 sepaIndex)
{
    Transaction transaction(db);
    // Starts as a NULL string, so COALESCE(:tag, Buchungsdatum) keeps each booking's own date when
    // the file has no valid collection date.
    QVariant eingezogen(QMetaType::fromType<QString>());
    if (sepaIndex > 0) {
        const QVariant stored
            = db.scalar(QStringLiteral("SELECT Ausfuehrungsdatum FROM SEPAKoepfe WHERE SEPAIndex = :idx"),
                        {{QStringLiteral("idx"), sepaIndex}});
        // Only the date part of Ausfuehrungsdatum is read; an invalid one leaves the NULL in
        // place.
        const QDate day = QDate::fromString(stored.toString().left(10), Qt::ISODate);
        if (day.isValid())
            eingezogen = Database::toStorage(day);
    }
    int marked = 0;
    // Without a file, only the archive flag is set and every other column stays as it was.
    if (sepaIndex <= 0) {
        for (const qint64 id : ids)
            marked += db.execute(QStringLiteral("UPDATE Buchungen SET ArchivJN = -1 WHERE ID = :id AND "
                                                "COALESCE(ArchivJN, 0) = 0"),
                                 {{QStringLiteral("id"), id}});
    }
    // Positions are 1-based and follow the list: ids {17, 9} give booking 17 position 1 and
    // booking 9 position 2. This position is how the bookings meet their SEPADetaildaten rows.
    for (int i = 0; sepaIndex > 0 && i < ids.size(); ++i) {
        const QVariantMap params {{QStringLiteral("id"), ids.at(i)},
                                  {QStringLiteral("idx"), sepaIndex},
                                  {QStringLiteral("pos"), i + 1},
                                  {QStringLiteral("tag"), eingezogen}};
        // The sequence type becomes the header's LastType wherever that is not NULL. The ArchivJN
        // condition makes an already archived booking change nothing, so it counts as 0.
        const int changed = db.execute(
            QStringLiteral("UPDATE Buchungen SET ArchivJN = -1, Buchungsdatum = COALESCE(:tag, Buchungsdatum), "
                           "SEPAIndex = :idx, pos = :pos, Sequenztyp = COALESCE((SELECT LastType FROM SEPAKoepfe "
                           "WHERE SEPAIndex = :idx), Sequenztyp) WHERE ID = :id AND COALESCE(ArchivJN, 0) = 0"),
            params);
        marked += changed;
        // The advance-notice columns are copied to the detail row of the same file and position.
        // This happens only when this call archived the booking and a notice time is stored for
        // it.
        if (changed > 0)
            db.execute(QStringLiteral("UPDATE SEPADetaildaten SET (VorabinfoAm, VorabinfoAn, VorabinfoFaellig) = "
                                      "(SELECT VorabinfoAm, VorabinfoAn, VorabinfoFaellig FROM Buchungen WHERE ID = "
                                      ":id) WHERE SEPAIndex = :idx AND pos = :pos AND EXISTS (SELECT 1 FROM Buchungen "
                                      "WHERE ID = :id AND VorabinfoAm IS NOT NULL)"),
                       {{QStringLiteral("id"), ids.at(i)},
                        {QStringLiteral("idx"), sepaIndex},
                        {QStringLiteral("pos"), i + 1}});
    }
    transaction.commit();
    return marked;
}

BuchungsSumme OffeneBuchungenSumme(Database &db, qint64 mandantId)
{
    // Each amount is rounded to cents in SQL before summing, so the total is a sum of whole cents
    // rather than of euro fractions.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CAST(ROUND(Betrag * 100) AS BIGINT)), 0) FROM Buchungen "
                       "WHERE MandantID = :mandant AND COALESCE(ArchivJN, 0) = 0"),
        {{QStringLiteral("mandant"), mandantId}});
    BuchungsSumme s;
    // An aggregate without GROUP BY yields one row even without bookings, giving 0 and 0.
    if (q.next()) {
        s.anzahl = q.value(0).toInt();
        s.gesamtCent = q.value(1).toLongLong();
    }
    return s;
}

PaymentRow ZahlungAusBuchung(const Buchung &b, const QLocale &locale)
{
    PaymentRow r;
    r.Mandat = b.mandat;
    r.Ausstellungsdatum = b.datum.isValid() ? b.datum.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    r.Name = b.name;
    r.Verwendungszweck = b.verwendungszweck;
    r.Betrag = formatAmountCents(b.betragCent, locale);
    r.Bankname = b.bankname;
    r.BLZ = b.blz;
    r.Konto = b.konto;
    // The country is the IBAN's first two letters, uppercased; a shorter or empty IBAN gives fewer
    // letters.
    r.Land = b.iban.left(2).toUpper();
    r.IBAN = b.iban;
    r.BICFI = b.bicfi;
    r.Email = b.email;
    return r;
}
