#include "reports/auswertung.h"

#include "db/database.h"
#include "sepa/paymentrow.h"

#include <QMap>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QDate kFrueh(2000, 1, 1);
const QDate kSpaet(2999, 12, 31);

QString text(const QSqlQuery &q, int column)
{
    return q.value(column).isNull() ? QString() : q.value(column).toString();
}

// Stored dates are ISO texts, some with a time; the lists show the day.
QString datum(const QVariant &stored)
{
    const QString t = stored.toString();
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : t;
}

QString muster(const QString &value)
{
    // The database layer's own wildcard; "%" would be taken as a literal sign.
    return value.isEmpty() ? QStringLiteral("*") : value;
}

} // namespace

AuswertungsListe SepaDateienListe(Database &db, const QString &kontoinhaber, const QDate &von, const QDate &bis)
{
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT SEPAIndex, NachrichtenID, CASE WHEN Art = 'DD' THEN 'Lastschrift' ELSE 'Überweisung' END, "
            "Kontoinhaber, IBAN, Bankname, Ausfuehrungsdatum, "
            "CASE WHEN Art = 'DD' THEN Kontrollsumme ELSE -Kontrollsumme END "
            "FROM SEPAKoepfe WHERE Kontoinhaber LIKE :name ESCAPE '\\' "
            "AND substr(Ausfuehrungsdatum, 1, 10) BETWEEN :von AND :bis ORDER BY SEPAIndex"),
        {{QStringLiteral("name"), Database::likePattern(muster(kontoinhaber))},
         {QStringLiteral("von"), von.isValid() ? von : kFrueh},
         {QStringLiteral("bis"), bis.isValid() ? bis : kSpaet}});
    AuswertungsListe list;
    while (q.next()) {
        const double betrag = q.value(7).toDouble();
        list.rows << QStringList {text(q, 0), text(q, 1), text(q, 2),        text(q, 3),
                                  text(q, 4), text(q, 5), datum(q.value(6)), formatAmountText(betrag)};
        list.keys << q.value(0).toInt();
        list.summe += betrag;
    }
    return list;
}

StatistikListe SepaStatistikListe(Database &db, const QString &kontoinhaber, const QDate &von, const QDate &bis,
                                  const QString &fibukonto, const QString &mandat)
{
    // From the client's files of the period to their rows by the archive key, so that a year
    // of a large archive reads only that year's rows.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT k.SEPAIndex, k.NachrichtenID, "
            "CASE WHEN d.Art = 'DD' THEN (CASE k.LastType WHEN 'FRST' THEN 'Erst-Lastschrift' "
            "WHEN 'RCUR' THEN 'Folge-Lastschrift' WHEN 'OOFF' THEN 'Einmal-Lastschrift' "
            "WHEN 'FNAL' THEN 'Letzmalige-Lastschrift' ELSE '' END) ELSE 'Überweisung' END, "
            "d.Empfaenger, d.IBAN, d.Bankname, d.Verwendungszweck, k.Ausfuehrungsdatum, "
            "CASE WHEN d.Art = 'TRF' THEN d.Betrag ELSE -d.Betrag END, f.Bezeichnung, d.Art "
            "FROM SEPAKoepfe k "
            "INNER JOIN SEPADetaildaten d ON d.SEPAIndex = k.SEPAIndex "
            "INNER JOIN Adressbuch b ON b.IBAN = d.IBAN AND b.Mandat = d.Mandat "
            "LEFT JOIN Fibukonten f ON f.Fibukonto = b.Fibukonto "
            "WHERE k.Kontoinhaber = :name AND substr(k.Ausfuehrungsdatum, 1, 10) BETWEEN :von AND :bis "
            "AND EXISTS (SELECT 1 FROM Anweisender a WHERE a.IBAN = k.IBAN AND a.Kontoinhaber = k.Kontoinhaber) "
            "AND b.Fibukonto LIKE :fibu ESCAPE '\\' AND d.Mandat LIKE :mandat ESCAPE '\\' "
            "ORDER BY k.SEPAIndex, d.pos"),
        {{QStringLiteral("name"), kontoinhaber},
         {QStringLiteral("von"), von.isValid() ? von : kFrueh},
         {QStringLiteral("bis"), bis.isValid() ? bis : kSpaet},
         {QStringLiteral("fibu"), Database::likePattern(muster(fibukonto))},
         {QStringLiteral("mandat"), Database::likePattern(muster(mandat))}});
    StatistikListe list;
    QMap<QDate, Monatssumme> months;
    while (q.next()) {
        const double betrag = q.value(8).toDouble();
        const QVariant stored = q.value(7);
        list.rows << QStringList {text(q, 0), text(q, 1),    text(q, 2),
                                  text(q, 3), text(q, 4),    text(q, 5),
                                  text(q, 6), datum(stored), formatAmountText(betrag),
                                  text(q, 9)};
        list.keys << q.value(0).toInt();
        list.summe += betrag;
        const QDate day = QDate::fromString(stored.toString().left(10), Qt::ISODate);
        if (!day.isValid())
            continue;
        const QDate month(day.year(), day.month(), 1);
        Monatssumme &m = months[month];
        m.monat = month;
        if (q.value(10).toString() == QLatin1String("TRF"))
            m.ueberweisungen += betrag;
        else
            m.lastschriften -= betrag;
    }
    list.monate = months.values();
    return list;
}

AuswertungsListe BuchungenListe(Database &db, const QString &mandant, const QDate &von, const QDate &bis, bool archiv)
{
    AuswertungsListe list;
    if (!von.isValid() || !bis.isValid())
        return list;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Mandat, Datum, Name, Verwendungszweck, IBAN, Betrag FROM Buchungen "
                                         "WHERE Mandant = :mandant AND substr(Datum, 1, 10) BETWEEN :von AND :bis "
                                         "AND (COALESCE(ArchivJN, 0) <> 0) = :archiv ORDER BY ID DESC"),
                          {{QStringLiteral("mandant"), mandant},
                           {QStringLiteral("von"), von},
                           {QStringLiteral("bis"), bis},
                           {QStringLiteral("archiv"), archiv ? 1 : 0}});
    while (q.next()) {
        const double betrag = q.value(5).toDouble();
        list.rows << QStringList {text(q, 0), datum(q.value(1)), text(q, 2),
                                  text(q, 3), text(q, 4),        formatAmountText(betrag)};
        list.keys << 0;
        list.summe += betrag;
    }
    return list;
}
