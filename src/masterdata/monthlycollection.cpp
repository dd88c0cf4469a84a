/*
 * Implements a client's monthly direct-debit work. It chooses FRST or RCUR for a mandate from its
 * archived collections, blocks a mandate whose latest return is not re-collectable, carries one
 * month's bookings into another month, and runs advance notices. A notice run is built from open
 * bookings (VorabinfoAusBuchungen) or from an archived DD file (VorabinfoAusArchiv), with each
 * row's e-mail address resolved through the address book. VorabinfoSenden then fills subject and
 * text per row with VorlageFuellen, sends the mail, and records each success on the Buchungen or
 * SEPADetaildaten row; VorabinfoBericht turns the outcome into report lines. Several entry points
 * first load the client by ID and throw DbError when it does not exist.
 */
#include "masterdata/monthlycollection.h"

#include "base/clock.h"
#include "base/settlementdays.h"
#include "comm/mailsender.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/delivereddata.h"
#include "messages/messages.h"
#include "sepa/rueckgabegruende.h"

#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

QString textOf(const QSqlQuery &q, int column)
{
    return q.value(column).isNull() ? QString() : q.value(column).toString();
}

QDate dateOf(const QVariant &stored)
{
    // Only the ISO date part is read; any other format yields an invalid QDate.
    return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

QDateTime momentOf(const QVariant &stored)
{
    const QString text = stored.toString();
    // A full timestamp is tried first. A value holding only a date becomes the start of that day,
    // and anything else stays invalid.
    QDateTime moment = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid() && dateOf(stored).isValid())
        moment = dateOf(stored).startOfDay();
    return moment;
}

qint64 centsOf(const QVariant &stored)
{
    // The column holds euros as a number; the cents are the exact value it was written from.
    return std::llround(stored.toDouble() * 100.0);
}

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

QString monthText(const QDate &day)
{
    return day.toString(QStringLiteral("MM.yyyy"));
}

// The client's name and creditor identifier; a client that does not exist is refused.
struct Mandant
{
    QString kontoinhaber;
    QString sepaid;
};

Mandant mandantLaden(Database &db, qint64 mandantId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT Kontoinhaber, SEPAID FROM Anweisender WHERE ID = :id"),
                          {{QStringLiteral("id"), mandantId}});
    // An unknown client ID throws here, so every caller stops before querying archives or
    // bookings.
    if (!q.next())
        throw DbError(DbErrorCode::NoCurrentRecord, QStringLiteral("Den Mandanten gibt es nicht."));
    return {textOf(q, 0), textOf(q, 1)};
}

// The direct-debit rows of the client's archived files for this mandate, latest collection
// first. A file belongs to the client by its name or, where one is stored, its creditor ID.
const QString kArchivDesMandats
    = QStringLiteral("FROM SEPADetaildaten d JOIN SEPAKoepfe k ON k.SEPAIndex = d.SEPAIndex "
                     "WHERE k.Art = 'DD' AND d.Mandat = :mandat AND (k.Kontoinhaber = :name "
                     "OR (COALESCE(k.SEPAID, '') <> '' AND k.SEPAID = :sepaid))");

QVariantMap archivParameter(const Mandant &m, const QString &mandat)
{
    // Binds the three named parameters that kArchivDesMandats expects; every query built on that
    // fragment passes this map.
    return {{QStringLiteral("mandat"), mandat},
            {QStringLiteral("name"), m.kontoinhaber},
            {QStringLiteral("sepaid"), m.sepaid}};
}

bool fruehereinzug(Database &db, qint64 mandantId, const Mandant &m, const QString &mandat)
{
    // A matching archived detail row decides first. The code treats a valid scalar result as proof
    // that such a row exists.
    if (db.scalar(QStringLiteral("SELECT 1 ") + kArchivDesMandats + QStringLiteral(" LIMIT 1"),
                  archivParameter(m, mandat))
            .isValid())
        return true;
    // Bookings archived before they kept their file still say that they were collected.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM Buchungen WHERE MandantID = :id AND Mandat = :mandat "
                               "AND COALESCE(ArchivJN, 0) <> 0 LIMIT 1"),
                {{QStringLiteral("id"), mandantId}, {QStringLiteral("mandat"), mandat}})
        .isValid();
}

QString gesperrtGrund(Database &db, const Mandant &m, const QString &mandat)
{
    // The subquery takes the return reason recorded for the same file and position. Only the
    // latest collection, by execution date and then by archive key, is looked at, so an older
    // return followed by a later collection without one does not block.
    QSqlQuery q = db.exec(QStringLiteral("SELECT (SELECT r.Grund FROM SEPARueckgaben r WHERE r.SEPAIndex = "
                                         "d.SEPAIndex AND r.pos = d.pos) ")
                              + kArchivDesMandats
                              + QStringLiteral(" ORDER BY k.Ausfuehrungsdatum DESC, d.SEPAIndex DESC LIMIT 1"),
                          archivParameter(m, mandat));
    // No archived collection, or a latest collection that was not returned, leaves the mandate
    // free.
    if (!q.next() || q.value(0).isNull())
        return {};
    const QString grund = q.value(0).toString();
    // A reason that allows a new collection also gives an empty text; any other gives its readable
    // text, which callers take as the block.
    return rueckgabeErneutEinziehbar(grund) ? QString() : rueckgabeGrundText(grund);
}

QString placeholderValue(const QString &name, const Vorabinfo &z, const QString &glaeubigerId, bool deutsch)
{
    if (name == QLatin1String("Name"))
        return z.name;
    if (name == QLatin1String("Betrag"))
        return VorabinfoBetrag(z.cents, deutsch);
    if (name == QLatin1String("Datum"))
        return z.faellig.toString(QStringLiteral("dd.MM.yyyy"));
    if (name == QLatin1String("Mandat"))
        return z.mandat;
    if (name == QLatin1String("GlaeubigerId"))
        return glaeubigerId;
    if (name == QLatin1String("Verwendungszweck"))
        return z.verwendungszweck;
    // Unknown names give an empty text, though VorlageFuellen calls this only for names in its own
    // list.
    return QString();
}

// The debtor's address: the address book's for the mandate (and IBAN, where several share
// the mandate), else the one the booking kept.
QString adresseSuchen(Database &db, const QString &mandat, const QString &iban, const QString &gespeichert)
{
    // Among the mandate's address book entries with a non-empty address, one whose IBAN matches
    // sorts first, then the lowest ID. The booking's own address counts only when no such entry
    // exists.
    const QVariant stored = db.scalar(QStringLiteral("SELECT Email FROM Adressbuch WHERE Mandat = :mandat AND "
                                                     "COALESCE(Email, '') <> '' ORDER BY (IBAN = :iban) DESC, ID "
                                                     "LIMIT 1"),
                                      {{QStringLiteral("mandat"), mandat}, {QStringLiteral("iban"), iban}});
    const QString address = stored.isValid() ? stored.toString().trimmed() : gespeichert.trimmed();
    return address;
}

void gesendetFuellen(Vorabinfo &z, const QSqlQuery &q, int first)
{
    // Reads three consecutive columns starting at `first`: the sending moment, the address the
    // notice went to and the due date it announced.
    z.gesendetAm = momentOf(q.value(first));
    z.gesendetAn = textOf(q, first + 1);
    z.gesendetFuer = dateOf(q.value(first + 2));
}

} // namespace

QString NaechsterSequenztyp(Database &db, qint64 mandantId, const QString &mandat)
{
    // mandantLaden runs first and throws for an unknown client, before any archive is searched.
    return fruehereinzug(db, mandantId, mandantLaden(db, mandantId), mandat) ? QStringLiteral("RCUR")
                                                                             : QStringLiteral("FRST");
}

QString EinzugGesperrt(Database &db, qint64 mandantId, const QString &mandat)
{
    return gesperrtGrund(db, mandantLaden(db, mandantId), mandat);
}

UebertragErgebnis BuchungenUebertragen(Database &db, qint64 mandantId, const QDate &von, const QDate &nach, bool erneut)
{
    UebertragErgebnis result;
    // Both dates reduce to the first of their month, so two days of the same month count as one
    // month and are refused with an error message.
    const QDate vonErster = firstOfMonth(von);
    const QDate nachErster = firstOfMonth(nach);
    if (vonErster == nachErster) {
        result.fehler = MessageText(247);
        return result;
    }
    const Mandant mandant = mandantLaden(db, mandantId);
    // Checked and carried in one transaction, so a second start finds the first one's rows.
    Transaction transaction(db);
    const QVariantMap monat {{QStringLiteral("id"), mandantId},
                             {QStringLiteral("von"), Database::toStorage(vonErster)},
                             {QStringLiteral("bis"), Database::toStorage(vonErster.addMonths(1))}};
    const QString imMonat = QStringLiteral("MandantID = :id AND Buchungsdatum >= :von AND Buchungsdatum < :bis");
    QVariantMap ziel = monat;
    ziel.insert(QStringLiteral("zvon"), Database::toStorage(nachErster));
    ziel.insert(QStringLiteral("zbis"), Database::toStorage(nachErster.addMonths(1)));
    // Unless `erneut` is set, a booking in the target month whose Herkunft points at a booking of
    // the source month shows that this carry already ran, and nothing is copied. `ziel` holds :id,
    // :von and :bis for the inner query plus :zvon and :zbis for the target month.
    if (!erneut
        && db.scalar(QStringLiteral("SELECT 1 FROM Buchungen WHERE MandantID = :id AND Buchungsdatum >= :zvon AND "
                                    "Buchungsdatum < :zbis AND Herkunft IN (SELECT ID FROM Buchungen WHERE ")
                         + imMonat + QStringLiteral(") LIMIT 1"),
                     ziel)
               .isValid()) {
        result.bereitsUebertragen = true;
        return result;
    }

    struct Quelle
    {
        qint64 id;
        QString mandat, name, typ;
        QDate tag;
        bool archiviert;
    };
    QList<Quelle> quellen;
    {
        // Every booking of the source month is a source, open or archived. An archived one takes
        // the LastType of the file it went into, otherwise its own Sequenztyp, trimmed and
        // uppercased so the comparisons below match.
        QSqlQuery q
            = db.exec(QStringLiteral("SELECT b.ID, b.Mandat, b.Name, COALESCE(k.LastType, b.Sequenztyp), "
                                     "b.Buchungsdatum, COALESCE(b.ArchivJN, 0) FROM Buchungen b LEFT JOIN "
                                     "SEPAKoepfe k ON k.SEPAIndex = b.SEPAIndex WHERE b.")
                          + QString(imMonat).replace(QStringLiteral("Buchungsdatum"), QStringLiteral("b.Buchungsdatum"))
                          + QStringLiteral(" ORDER BY b.ID"),
                      monat);
        while (q.next())
            quellen << Quelle {q.value(0).toLongLong(),          textOf(q, 1),       textOf(q, 2),
                               textOf(q, 3).trimmed().toUpper(), dateOf(q.value(4)), q.value(5).toInt() != 0};
    }
    // A source month without any booking ends the run with an error naming that month; nothing has
    // been written at this point.
    if (quellen.isEmpty()) {
        result.fehler = MessageText(246).arg(monthText(vonErster));
        return result;
    }

    for (const Quelle &quelle : std::as_const(quellen)) {
        // Final and one-off mandates end their collection series and are not carried; each skip is
        // noted by name and mandate.
        if (quelle.typ == QLatin1String("FNAL")) {
            result.ausgelassen << MessageText(243).arg(quelle.name, quelle.mandat);
            continue;
        }
        if (quelle.typ == QLatin1String("OOFF")) {
            result.ausgelassen << MessageText(244).arg(quelle.name, quelle.mandat);
            continue;
        }
        // Each source's mandate is checked for a blocking return. A blocking reason skips the
        // booking, and the note names that reason.
        const QString gesperrt = gesperrtGrund(db, mandant, quelle.mandat);
        if (!gesperrt.isEmpty()) {
            result.ausgelassen << MessageText(245).arg(quelle.name, quelle.mandat, gesperrt);
            continue;
        }
        // A booking that is still open will be collected before the carried one.
        const bool folge = quelle.archiviert || quelle.typ == QLatin1String("RCUR")
            || quelle.typ == QLatin1String("FRST") || fruehereinzug(db, mandantId, mandant, quelle.mandat);
        // The source's day is kept but clamped to the target month's length: day 31 carried into a
        // 30-day month becomes day 30. An unreadable source date gives day 1.
        const int tag = quelle.tag.isValid() ? quelle.tag.day() : 1;
        const QDate neuerTag(nachErster.year(), nachErster.month(), qMin(tag, nachErster.daysInMonth()));
        // The copy is built in SQL from the source row: open, with the new date and type, and with
        // Herkunft set to the source ID, which is what the check above finds on a second run. Its
        // type is RCUR when the source was archived, was FRST or RCUR itself, or the mandate was
        // collected before; otherwise it is FRST.
        QSqlQuery insert = db.exec(
            QStringLiteral("INSERT INTO Buchungen (MandantID, Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, "
                           "Bankname, BLZ, Konto, IBAN, BICFI, EMail, ArchivJN, Buchungsdatum, Sequenztyp, Herkunft) "
                           "SELECT MandantID, Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, Bankname, BLZ, "
                           "Konto, IBAN, BICFI, EMail, 0, :tag, :typ, ID FROM Buchungen WHERE ID = :quelle "
                           "RETURNING ID"),
            {{QStringLiteral("tag"), Database::toStorage(neuerTag)},
             {QStringLiteral("typ"), folge ? QStringLiteral("RCUR") : QStringLiteral("FRST")},
             {QStringLiteral("quelle"), quelle.id}});
        if (insert.next())
            result.neueIds << insert.value(0).toLongLong();
        insert.finish();
    }
    transaction.commit();
    // uebertragen counts only the inserts that returned an ID, not the sources.
    result.uebertragen = int(result.neueIds.size());
    return result;
}

QString VorabinfoBetrag(qint64 cents, bool deutsch)
{
    const QLocale locale(deutsch ? QLocale::German : QLocale::English,
                         deutsch ? QLocale::Germany : QLocale::UnitedKingdom);
    // Builds the amount from whole euros and a two-digit cent part instead of a floating value.
    // For example, 123456 cents give "1.234,56 €" in German and "EUR 1,234.56" in English. Because
    // the sign is written apart from the absolute value, -5 cents give "-0,05 €".
    const qint64 euros = std::llabs(cents) / 100;
    const QString number = (cents < 0 ? QStringLiteral("-") : QString()) + locale.toString(euros)
        + (deutsch ? QLatin1Char(',') : QLatin1Char('.'))
        + QStringLiteral("%1").arg(std::llabs(cents) % 100, 2, 10, QLatin1Char('0'));
    return deutsch ? number + QStringLiteral(" €") : QStringLiteral("EUR ") + number;
}

VorabinfoLauf VorabinfoAusBuchungen(Database &db, qint64 mandantId, const QDate &monat, const QDate &faellig)
{
    const Mandant mandant = mandantLaden(db, mandantId);
    VorabinfoLauf lauf;
    lauf.mandantId = mandantId;
    lauf.kontoinhaber = mandant.kontoinhaber;
    lauf.glaeubigerId = mandant.sepaid;
    lauf.vorlauftage = Vorlauftage(db, mandantId);
    // Only open bookings are read. With a valid `monat`, only those whose Buchungsdatum lies in
    // that month are read; otherwise all open ones are.
    QString sql = QStringLiteral("SELECT ID, Name, EMail, Mandat, Verwendungszweck, Betrag, IBAN, VorabinfoAm, "
                                 "VorabinfoAn, VorabinfoFaellig FROM Buchungen WHERE MandantID = :id AND "
                                 "COALESCE(ArchivJN, 0) = 0");
    QVariantMap params {{QStringLiteral("id"), mandantId}};
    if (monat.isValid()) {
        sql += QStringLiteral(" AND Buchungsdatum >= :von AND Buchungsdatum < :bis");
        params.insert(QStringLiteral("von"), Database::toStorage(firstOfMonth(monat)));
        params.insert(QStringLiteral("bis"), Database::toStorage(firstOfMonth(monat).addMonths(1)));
    }
    QStringList ibans;
    QSqlQuery q = db.exec(sql + QStringLiteral(" ORDER BY ID"), params);
    // Every row gets the due date passed in, not one stored with the booking. The IBANs are kept
    // in a parallel list by row index for the address lookup below.
    while (q.next()) {
        Vorabinfo z;
        z.buchungId = q.value(0).toLongLong();
        z.name = textOf(q, 1);
        z.email = textOf(q, 2);
        z.mandat = textOf(q, 3);
        z.verwendungszweck = textOf(q, 4);
        z.cents = centsOf(q.value(5));
        z.faellig = faellig;
        gesendetFuellen(z, q, 7);
        lauf.zeilen << z;
        ibans << textOf(q, 6);
    }
    // The list query is finished before adresseSuchen issues its own queries on the same database;
    // each row's address is then replaced by the resolved one.
    q.finish();
    for (int i = 0; i < lauf.zeilen.size(); ++i)
        lauf.zeilen[i].email = adresseSuchen(db, lauf.zeilen[i].mandat, ibans.at(i), lauf.zeilen[i].email);
    return lauf;
}

VorabinfoLauf VorabinfoAusArchiv(Database &db, qint32 sepaIndex, QString *fehler)
{
    VorabinfoLauf lauf;
    QSqlQuery head = db.exec(QStringLiteral("SELECT Kontoinhaber, IBAN, SEPAID, Ausfuehrungsdatum FROM SEPAKoepfe "
                                            "WHERE SEPAIndex = :idx AND Art = 'DD'"),
                             {{QStringLiteral("idx"), sepaIndex}});
    // Only a direct-debit header is accepted. For any other key the caller gets an empty run, with
    // a message written to `fehler` when a pointer was given.
    if (!head.next()) {
        if (fehler)
            *fehler = MessageText(256).arg(sepaIndex);
        return lauf;
    }
    lauf.kontoinhaber = textOf(head, 0);
    const QString kontoIban = textOf(head, 1);
    lauf.glaeubigerId = textOf(head, 2);
    const QDate faellig = dateOf(head.value(3));
    head.finish();
    // The client is found by the header's account holder, preferring one with the same IBAN and
    // then the lowest ID. No match gives 0 and the default lead of 14 days.
    lauf.mandantId = db.scalar(QStringLiteral("SELECT ID FROM Anweisender WHERE Kontoinhaber = :name ORDER BY "
                                              "(IBAN = :iban) DESC, ID LIMIT 1"),
                               {{QStringLiteral("name"), lauf.kontoinhaber}, {QStringLiteral("iban"), kontoIban}})
                         .toLongLong();
    lauf.vorlauftage = lauf.mandantId > 0 ? Vorlauftage(db, lauf.mandantId) : 14;

    struct Roh
    {
        Vorabinfo z;
        QString iban;
    };
    QList<Roh> rows;
    // Rows come in file position order. The e-mail is the one kept by the booking archived into
    // this file at the same position, and adresseSuchen below may replace it.
    QSqlQuery q = db.exec(QStringLiteral("SELECT d.pos, d.Empfaenger, d.Mandat, d.Verwendungszweck, d.Betrag, "
                                         "d.IBAN, d.VorabinfoAm, d.VorabinfoAn, d.VorabinfoFaellig, (SELECT b.EMail "
                                         "FROM Buchungen b WHERE b.SEPAIndex = d.SEPAIndex AND b.pos = d.pos LIMIT "
                                         "1) FROM SEPADetaildaten d WHERE d.SEPAIndex = :idx ORDER BY d.pos"),
                          {{QStringLiteral("idx"), sepaIndex}});
    while (q.next()) {
        Roh r;
        // These rows carry the archive key and position but no booking ID; VorabinfoSenden uses
        // key and position to record the send when buchungId is not positive.
        r.z.sepaIndex = sepaIndex;
        r.z.pos = q.value(0).toInt();
        r.z.name = textOf(q, 1);
        r.z.mandat = textOf(q, 2);
        r.z.verwendungszweck = textOf(q, 3);
        r.z.cents = centsOf(q.value(4));
        r.iban = textOf(q, 5);
        // Every row's due date is the file's execution date.
        r.z.faellig = faellig;
        gesendetFuellen(r.z, q, 6);
        r.z.email = textOf(q, 9);
        rows << r;
    }
    q.finish();
    for (Roh &r : rows) {
        r.z.email = adresseSuchen(db, r.z.mandat, r.iban, r.z.email);
        lauf.zeilen << r.z;
    }
    return lauf;
}

VorabinfoVorlage VorabinfoStandardVorlage(bool deutsch)
{
    const QString language = deutsch ? QStringLiteral("DE") : QStringLiteral("GB");
    // The defaults come from the shipped message data for DE or GB.
    return {DeliveredData::messageFromShippedData(253, language), DeliveredData::messageFromShippedData(254, language)};
}

VorabinfoVorlage VorabinfoVorlageLaden(Database &db, qint64 mandantId, bool deutsch)
{
    // German texts live in the unsuffixed columns and English ones in the columns ending in EN.
    // Subject and text each replace the default only when stored non-blank, and a missing client
    // row leaves both defaults.
    const QString suffix = deutsch ? QString() : QStringLiteral("EN");
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT VorabinfoBetreff%1, VorabinfoText%1 FROM Anweisender WHERE ID = :id").arg(suffix),
        {{QStringLiteral("id"), mandantId}});
    VorabinfoVorlage vorlage = VorabinfoStandardVorlage(deutsch);
    if (q.next()) {
        if (!textOf(q, 0).trimmed().isEmpty())
            vorlage.betreff = textOf(q, 0);
        if (!textOf(q, 1).trimmed().isEmpty())
            vorlage.text = textOf(q, 1);
    }
    return vorlage;
}

void VorabinfoVorlageSpeichern(Database &db, qint64 mandantId, bool deutsch, const VorabinfoVorlage &vorlage)
{
    const QString suffix = deutsch ? QString() : QStringLiteral("EN");
    // An unknown client ID updates no row and raises nothing here.
    db.execute(QStringLiteral("UPDATE Anweisender SET VorabinfoBetreff%1 = :betreff, VorabinfoText%1 = :text "
                              "WHERE ID = :id")
                   .arg(suffix),
               {{QStringLiteral("betreff"), vorlage.betreff},
                {QStringLiteral("text"), vorlage.text},
                {QStringLiteral("id"), mandantId}});
}

int Vorlauftage(Database &db, qint64 mandantId)
{
    const QVariant stored = db.scalar(QStringLiteral("SELECT Vorlauftage FROM Anweisender WHERE ID = :id"),
                                      {{QStringLiteral("id"), mandantId}});
    bool ok = false;
    // NULL, a non-number or a negative count all give the default of 14 days.
    const int tage = stored.isNull() ? -1 : stored.toInt(&ok);
    return ok && tage >= 0 ? tage : 14;
}

void VorlauftageSpeichern(Database &db, qint64 mandantId, int tage)
{
    // A negative count is stored as 0.
    db.execute(QStringLiteral("UPDATE Anweisender SET Vorlauftage = :tage WHERE ID = :id"),
               {{QStringLiteral("tage"), qMax(0, tage)}, {QStringLiteral("id"), mandantId}});
}

QString VorlageFuellen(const QString &vorlage, const Vorabinfo &zeile, const QString &glaeubigerId, bool deutsch)
{
    // One pass from left to right: a value that itself holds "{Name}" stays as it is.
    QString out;
    qsizetype i = 0;
    // With the text "{{Name}}", the first '{' pairs with the first '}' to give the name "{Name",
    // which is unknown. One '{' is written and scanning resumes after it; the next round finds
    // "{Name}" and writes the value, so the output is the value in braces. An unknown "{Foo}"
    // stays as written, and a '{' without a later '}' copies the rest unchanged.
    while (i < vorlage.size()) {
        const qsizetype open = vorlage.indexOf(QLatin1Char('{'), i);
        if (open < 0) {
            out += vorlage.mid(i);
            break;
        }
        const qsizetype close = vorlage.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            out += vorlage.mid(i);
            break;
        }
        const QString name = vorlage.mid(open + 1, close - open - 1);
        static const QStringList known {QStringLiteral("Name"),         QStringLiteral("Betrag"),
                                        QStringLiteral("Datum"),        QStringLiteral("Mandat"),
                                        QStringLiteral("GlaeubigerId"), QStringLiteral("Verwendungszweck")};
        out += vorlage.mid(i, open - i);
        if (known.contains(name)) {
            out += placeholderValue(name, zeile, glaeubigerId, deutsch);
            i = close + 1;
        } else {
            out += QLatin1Char('{');
            i = open + 1;
        }
    }
    return out;
}

QDate FruehesterEinzug(const QDate &versand, int vorlauftage)
{
    // Negative lead days count as 0; the resulting day then goes through target2TageNach with 0 to
    // give the earliest collection day.
    return target2TageNach(versand.addDays(qMax(0, vorlauftage)), 0);
}

QString EinzugZuFrueh(const QDate &faellig, const QDate &versand, int vorlauftage)
{
    const QDate earliest = FruehesterEinzug(versand, vorlauftage);
    // An invalid due date always yields the message. A valid one yields it only when it falls
    // before the earliest day, and the message is filled with due date, lead days, sending day and
    // earliest day.
    if (faellig.isValid() && faellig >= earliest)
        return {};
    const QString format = QStringLiteral("dd.MM.yyyy");
    return MessageText(248).arg(faellig.toString(format), QString::number(vorlauftage), versand.toString(format),
                                earliest.toString(format));
}

VorabinfoErgebnis VorabinfoSenden(Database &db, const MailAccount &account, const VorabinfoLauf &lauf,
                                  const VorabinfoVorlage &vorlage, bool deutsch)
{
    VorabinfoErgebnis result;
    // Rows already notified are only listed. Rows without a usable address are listed and also
    // kept whole in ohneAdresseZeilen, and every other row is sent to its single recipient.
    for (const Vorabinfo &z : lauf.zeilen) {
        const QString who = z.name + QStringLiteral(" (") + z.mandat + QLatin1Char(')');
        if (z.benachrichtigt()) {
            result.bereits << who + QStringLiteral(": ") + z.gesendetAn + QStringLiteral(", ")
                    + z.gesendetAm.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
            continue;
        }
        if (z.email.isEmpty() || !isValidEmailAddress(z.email)) {
            result.ohneAdresse << (z.email.isEmpty() ? who : who + QStringLiteral(": ") + z.email);
            result.ohneAdresseZeilen << z;
            continue;
        }
        MailMessage message;
        // Only the subject passes through headerSafe; the body is sent as filled.
        message.subject = headerSafe(VorlageFuellen(vorlage.betreff, z, lauf.glaeubigerId, deutsch));
        message.body = VorlageFuellen(vorlage.text, z, lauf.glaeubigerId, deutsch);
        const MailOutcome outcome = sendMail(account, {z.email}, message);
        if (!outcome.allSent()) {
            // The outcome's own error is preferred; without one, the first delivery's error is
            // reported.
            QString reason = outcome.error;
            if (reason.isEmpty() && !outcome.deliveries.isEmpty())
                reason = outcome.deliveries.first().error;
            result.fehler << z.name + QStringLiteral(" <") + z.email + QStringLiteral(">: ") + reason;
            continue;
        }
        // Recorded at once, so a failure later in the run leaves the sent ones known.
        QVariantMap values {{QStringLiteral("am"), Database::toStorage(Clock::now())},
                            {QStringLiteral("an"), z.email},
                            {QStringLiteral("faellig"), Database::toStorage(z.faellig)}};
        // Rows from open bookings are recorded on Buchungen by ID, and rows from an archived file
        // on SEPADetaildaten by file and position. BuchungenArchivieren later copies the Buchungen
        // values to the file's detail row.
        if (z.buchungId > 0) {
            values.insert(QStringLiteral("id"), z.buchungId);
            db.execute(QStringLiteral("UPDATE Buchungen SET VorabinfoAm = :am, VorabinfoAn = :an, VorabinfoFaellig = "
                                      ":faellig WHERE ID = :id"),
                       values);
        } else {
            values.insert(QStringLiteral("idx"), z.sepaIndex);
            values.insert(QStringLiteral("pos"), z.pos);
            db.execute(QStringLiteral("UPDATE SEPADetaildaten SET VorabinfoAm = :am, VorabinfoAn = :an, "
                                      "VorabinfoFaellig = :faellig WHERE SEPAIndex = :idx AND pos = :pos"),
                       values);
        }
        result.gesendet << z.name + QStringLiteral(" <") + z.email + QLatin1Char('>');
    }
    return result;
}

QStringList VorabinfoAnschrift(Database &db, const Vorabinfo &zeile)
{
    // The name is always the first line. Street with house number and postcode with town come from
    // the mandate's address book entry, preferring one whose Empfaenger equals the name, then the
    // lowest ID. Empty lines are dropped, and without an entry only the name remains.
    QStringList lines {zeile.name};
    QSqlQuery q = db.exec(QStringLiteral("SELECT Strasse, HausNr, PLZ, Ort FROM Adressbuch WHERE Mandat = :mandat "
                                         "ORDER BY (Empfaenger = :name) DESC, ID LIMIT 1"),
                          {{QStringLiteral("mandat"), zeile.mandat}, {QStringLiteral("name"), zeile.name}});
    if (q.next()) {
        const QString street = (textOf(q, 0) + QLatin1Char(' ') + textOf(q, 1)).trimmed();
        const QString town = (textOf(q, 2) + QLatin1Char(' ') + textOf(q, 3)).trimmed();
        for (const QString &line : {street, town}) {
            if (!line.isEmpty())
                lines << line;
        }
    }
    return lines;
}

QStringList VorabinfoBericht(const VorabinfoErgebnis &ergebnis)
{
    QStringList lines;
    // Each non-empty list becomes a heading line followed by its entries, indented by two spaces.
    // Sections appear in this order: sent, failed, without address, already notified.
    const auto section = [&lines](int title, const QStringList &entries) {
        if (entries.isEmpty())
            return;
        lines << MessageText(title);
        for (const QString &entry : entries)
            lines << QStringLiteral("  ") + entry;
    };
    section(249, ergebnis.gesendet);
    section(252, ergebnis.fehler);
    section(250, ergebnis.ohneAdresse);
    section(251, ergebnis.bereits);
    // With all four lists empty, a single message line is returned instead.
    if (lines.isEmpty())
        lines << MessageText(255);
    return lines;
}
