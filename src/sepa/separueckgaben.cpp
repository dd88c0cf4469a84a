#include "sepa/separueckgaben.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "sepa/rueckgabegruende.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepawriter.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

// An archived transaction as matching needs it.
struct Kandidat
{
    qint32 sepaIndex = 0;
    int pos = 0;
    QString mandat;
    QString iban;
    QString transactionsId;
    qint64 cents = 0;
    QDate ausfuehrung;
    QString kontoIban; // the client's account of the file
};

QString ibanForm(const QString &value)
{
    QString t = value;
    t.remove(QLatin1Char(' '));
    return t.toUpper();
}

qint64 toCents(const QVariant &value)
{
    return std::llround(value.toDouble() * 100.0);
}

QDate storedDate(const QVariant &value)
{
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

const char kKandidatSql[] = "SELECT d.SEPAIndex, d.pos, d.Mandat, d.IBAN, d.TransactionsID, d.Betrag, "
                            "k.Ausfuehrungsdatum, k.IBAN AS KontoIBAN FROM SEPADetaildaten d "
                            "INNER JOIN SEPAKoepfe k ON k.SEPAIndex = d.SEPAIndex WHERE ";

QList<Kandidat> kandidaten(Database &db, const QStringList &conditions, const QVariantMap &params)
{
    QList<Kandidat> list;
    QSqlQuery q = db.exec(QString::fromLatin1(kKandidatSql) + conditions.join(QStringLiteral(" AND "))
                              + QStringLiteral(" ORDER BY d.SEPAIndex, d.pos"),
                          params);
    while (q.next()) {
        Kandidat k;
        k.sepaIndex = q.value(0).toInt();
        k.pos = q.value(1).toInt();
        k.mandat = q.value(2).toString();
        k.iban = q.value(3).toString();
        k.transactionsId = q.value(4).toString();
        k.cents = toCents(q.value(5));
        k.ausfuehrung = storedDate(q.value(6));
        k.kontoIban = q.value(7).toString();
        list << k;
    }
    return list;
}

// Whether an archived transaction agrees with everything the entry carries.
bool passt(const Kandidat &k, const BankReportEntry &e)
{
    if (!e.mandate.isEmpty() && sepaMandatFormat(k.mandat) != sepaMandatFormat(e.mandate))
        return false;
    if (!e.endToEndId.isEmpty() && k.transactionsId != e.endToEndId)
        return false;
    if (!e.account.isEmpty() && ibanForm(k.kontoIban) != e.account)
        return false;
    if (!e.counterpartyIban.isEmpty() && ibanForm(k.iban) != e.counterpartyIban)
        return false;
    if (e.originalCents >= 0 && k.cents != e.originalCents)
        return false;
    // A payment is returned after it was collected, never before.
    if (k.ausfuehrung.isValid()) {
        if (e.returnDate.isValid() && k.ausfuehrung > e.returnDate)
            return false;
        if (e.originalDate.isValid() && k.ausfuehrung > e.originalDate)
            return false;
    }
    return true;
}

class Abgleich
{
public:
    Abgleich(Database &db, SepaRueckgabenImport &result)
        : m_db(db)
        , m_result(result)
    {
    }

    void report(const BankReport &report)
    {
        // Rows that a status report rejects one by one keep their own reason, also when the
        // report rejects their whole file or block as well.
        QHash<QString, QSet<QString>> einzeln;
        for (const BankReportEntry &e : report.entries) {
            if (e.scope == BankReportEntry::Scope::Transaction && !e.originalMessageId.isEmpty())
                einzeln[e.originalMessageId].insert(e.endToEndId);
        }
        for (const BankReportEntry &e : report.entries) {
            if (e.scope != BankReportEntry::Scope::Transaction)
                ganzeDatei(report, e, einzeln.value(e.originalMessageId));
            else if (!e.originalMessageId.isEmpty())
                statusTransaktion(report, e);
            else
                buchung(report, e);
        }
    }

private:
    Database &m_db;
    SepaRueckgabenImport &m_result;

    void eintrag(const BankReport &report, const BankReportEntry &e, SepaRueckgabeEintrag::Status status,
                 const QList<Kandidat> &fits = {})
    {
        SepaRueckgabeEintrag x;
        x.status = status;
        x.entry = e;
        x.source = report.source;
        for (const Kandidat &k : fits)
            x.candidates << qMakePair(k.sepaIndex, k.pos);
        if (status == SepaRueckgabeEintrag::Status::Unmatched)
            ++m_result.unmatched;
        else
            ++m_result.ambiguous;
        m_result.eintraege << x;
    }

    void speichern(const BankReport &report, const BankReportEntry &e, const Kandidat &k)
    {
        SepaRueckgabeEintrag x;
        x.entry = e;
        x.source = report.source;
        x.sepaIndex = k.sepaIndex;
        x.pos = k.pos;
        const QVariantMap key {{QStringLiteral("idx"), k.sepaIndex}, {QStringLiteral("pos"), k.pos}};
        if (m_db.scalar(QStringLiteral("SELECT ID FROM SEPARueckgaben WHERE SEPAIndex = :idx AND pos = :pos"), key)
                .isValid()) {
            x.status = SepaRueckgabeEintrag::Status::Known;
            ++m_result.known;
        } else {
            QDate datum = e.returnDate.isValid() ? e.returnDate : report.created;
            if (!datum.isValid())
                datum = Clock::today();
            const qint64 betrag = e.returnedCents >= 0 ? e.returnedCents : k.cents;
            QVariantMap values = key;
            values.insert(QStringLiteral("grund"), e.reason.left(35));
            values.insert(QStringLiteral("datum"), datum);
            values.insert(QStringLiteral("betrag"), double(betrag) / 100.0);
            values.insert(QStringLiteral("gebuehren"),
                          e.chargesCents >= 0 ? QVariant(double(e.chargesCents) / 100.0) : QVariant());
            values.insert(QStringLiteral("quelle"), report.source);
            values.insert(QStringLiteral("typ"), report.messageType);
            values.insert(QStringLiteral("referenz"), e.reference.left(255));
            values.insert(QStringLiteral("anlage"), Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            values.insert(QStringLiteral("user"), AppState::instance().UserName);
            values.insert(QStringLiteral("computer"), AppState::instance().ComputerName);
            m_db.execute(QStringLiteral("INSERT INTO SEPARueckgaben (SEPAIndex, pos, Grund, Datum, Betrag, Gebuehren, "
                                        "Quelle, Nachrichtentyp, Referenz, DatumAnlage, Anwender, Computer) VALUES "
                                        "(:idx, :pos, :grund, :datum, :betrag, :gebuehren, :quelle, :typ, :referenz, "
                                        ":anlage, :user, :computer)"),
                         values);
            x.status = SepaRueckgabeEintrag::Status::Matched;
            ++m_result.matched;
        }
        m_result.eintraege << x;
    }

    // `probe` is what the rows are compared with; the entry itself is what gets stored or listed.
    void entscheiden(const BankReport &report, const BankReportEntry &e, const QList<Kandidat> &all,
                     const BankReportEntry &probe)
    {
        QList<Kandidat> fits;
        for (const Kandidat &k : all) {
            if (passt(k, probe))
                fits << k;
        }
        if (fits.isEmpty())
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched);
        else if (fits.size() > 1)
            eintrag(report, e, SepaRueckgabeEintrag::Status::Ambiguous, fits);
        else
            speichern(report, e, fits.first());
    }

    // The archived file a status report answers, by the message identifier it was written with.
    std::optional<QPair<qint32, QString>> datei(const QString &nachrichtenId)
    {
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT SEPAIndex, ReferenzID FROM SEPAKoepfe WHERE NachrichtenID = :id ORDER BY SEPAIndex"),
            {{QStringLiteral("id"), nachrichtenId}});
        if (!q.next())
            return std::nullopt;
        return qMakePair(q.value(0).toInt(), q.value(1).toString());
    }

    void ganzeDatei(const BankReport &report, const BankReportEntry &e, const QSet<QString> &einzeln)
    {
        const auto file = datei(e.originalMessageId);
        if (!file || e.originalMessageId.isEmpty()
            || (e.scope == BankReportEntry::Scope::PaymentBlock && !e.originalPaymentInfoId.isEmpty()
                && e.originalPaymentInfoId.trimmed() != file->second.trimmed())) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched);
            return;
        }
        const QList<Kandidat> rows
            = kandidaten(m_db, {QStringLiteral("d.SEPAIndex = :idx")}, {{QStringLiteral("idx"), file->first}});
        if (rows.isEmpty()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched);
            return;
        }
        for (const Kandidat &k : rows) {
            if (einzeln.contains(k.transactionsId))
                continue;
            BankReportEntry row = e;
            row.endToEndId = k.transactionsId;
            speichern(report, row, k);
        }
    }

    void statusTransaktion(const BankReport &report, const BankReportEntry &e)
    {
        const auto file = datei(e.originalMessageId);
        if (!file || e.endToEndId.isEmpty()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched);
            return;
        }
        // The status report's own date says nothing about the collection; the rest must agree.
        BankReportEntry check = e;
        check.returnDate = QDate();
        check.originalDate = QDate();
        check.account.clear();
        entscheiden(report, e,
                    kandidaten(m_db, {QStringLiteral("d.SEPAIndex = :idx")}, {{QStringLiteral("idx"), file->first}}),
                    check);
    }

    void buchung(const BankReport &report, const BankReportEntry &e)
    {
        // Account, amount and date alone fit too many payments: a return must name the
        // transaction by its end-to-end id or its mandate.
        if (e.endToEndId.isEmpty() && e.mandate.isEmpty()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched);
            return;
        }
        QStringList conditions;
        QVariantMap params;
        if (!e.art.isEmpty()) {
            conditions << QStringLiteral("d.Art = :art");
            params.insert(QStringLiteral("art"), e.art);
        }
        if (!e.endToEndId.isEmpty()) {
            conditions << QStringLiteral("d.TransactionsID = :e2e");
            params.insert(QStringLiteral("e2e"), e.endToEndId);
        }
        if (!e.mandate.isEmpty()) {
            // A mandate of digits is written without its leading zeros beyond four digits.
            conditions << QStringLiteral("(d.Mandat = :mandat OR LTRIM(d.Mandat, '0') = LTRIM(:mandat2, '0'))");
            params.insert(QStringLiteral("mandat"), e.mandate);
            params.insert(QStringLiteral("mandat2"), e.mandate);
        }
        entscheiden(report, e, kandidaten(m_db, conditions, params), e);
    }
};

QString spalten()
{
    return QStringLiteral("SELECT r.ID, r.SEPAIndex, r.pos, r.Grund, r.Datum, r.Betrag, r.Gebuehren, r.Quelle, "
                          "r.Nachrichtentyp, r.Referenz, r.NeuSEPAIndex, d.Art, d.Mandat, d.Empfaenger, d.IBAN, "
                          "d.Betrag AS ArchivBetrag FROM SEPARueckgaben r LEFT JOIN SEPADetaildaten d "
                          "ON d.SEPAIndex = r.SEPAIndex AND d.pos = r.pos ");
}

QList<SepaRueckgabe> lesen(Database &db, const QString &sql, const QVariantMap &params)
{
    QList<SepaRueckgabe> list;
    QSqlQuery q = db.exec(sql, params);
    QSet<qint64> seen;
    while (q.next()) {
        SepaRueckgabe r;
        r.id = q.value(0).toLongLong();
        // A file archived with one position twice would repeat the return; it is shown once.
        if (seen.contains(r.id))
            continue;
        seen.insert(r.id);
        r.sepaIndex = q.value(1).toInt();
        r.pos = q.value(2).toInt();
        r.grund = q.value(3).toString();
        r.datum = storedDate(q.value(4));
        r.betrag = q.value(5).toDouble();
        if (!q.value(6).isNull())
            r.gebuehren = q.value(6).toDouble();
        r.quelle = q.value(7).toString();
        r.nachrichtentyp = q.value(8).toString();
        r.referenz = q.value(9).toString();
        r.neuSepaIndex = q.value(10).toInt();
        r.art = q.value(11).toString();
        r.mandat = q.value(12).toString();
        r.name = q.value(13).toString();
        r.iban = q.value(14).toString();
        r.archivBetrag = q.value(15).toDouble();
        list << r;
    }
    return list;
}

} // namespace

QString SepaRueckgabeEintrag::text() const
{
    QString line;
    switch (status) {
    case Status::Matched:
        line = QStringLiteral("matched %1/%2").arg(sepaIndex).arg(pos);
        break;
    case Status::Known:
        line = QStringLiteral("known %1/%2").arg(sepaIndex).arg(pos);
        break;
    case Status::Unmatched:
        line = QStringLiteral("unmatched");
        break;
    case Status::Ambiguous: {
        QStringList rows;
        for (const auto &[idx, pos] : candidates)
            rows << QStringLiteral("%1/%2").arg(idx).arg(pos);
        line = QStringLiteral("ambiguous (") + rows.join(QStringLiteral(", ")) + QLatin1Char(')');
        break;
    }
    }
    const QString what = entry.describe();
    return what.isEmpty() ? line : line + QLatin1Char('\t') + what;
}

SepaRueckgabenImport sepaRueckgabenEinlesen(Database &db, const QString &datei)
{
    SepaRueckgabenImport result;
    result.datei = datei;
    const BankReportRead read = readBankReportFile(datei);
    if (!read.ok()) {
        result.fehler = read.error;
        return result;
    }
    if (!db.isOpen()) {
        result.fehler = sepaTx("Die Datenbank ist nicht geöffnet.", "The database is not open.");
        return result;
    }
    try {
        Transaction transaction(db);
        Abgleich abgleich(db, result);
        for (const BankReport &report : read.reports)
            abgleich.report(report);
        transaction.commit();
    } catch (const DbError &e) {
        const QString name = result.datei;
        result = SepaRueckgabenImport();
        result.datei = name;
        result.fehler
            = sepaTx("Die Rückgaben aus %1 können nicht gespeichert werden:", "The returns of %1 cannot be stored:")
                  .arg(name)
            + QLatin1Char('\n') + e.description();
    }
    return result;
}

QList<SepaRueckgabe> sepaRueckgabenListe(Database &db, const QDate &von, const QDate &bis)
{
    QStringList where;
    QVariantMap params;
    if (von.isValid()) {
        where << QStringLiteral("r.Datum >= :von");
        params.insert(QStringLiteral("von"), von.toString(Qt::ISODate));
    }
    if (bis.isValid()) {
        // Dates are stored as days; a time behind one would still belong to its day.
        where << QStringLiteral("r.Datum < :nach");
        params.insert(QStringLiteral("nach"), bis.addDays(1).toString(Qt::ISODate));
    }
    QString sql = spalten();
    if (!where.isEmpty())
        sql += QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    return lesen(db, sql + QStringLiteral(" ORDER BY r.Datum, r.SEPAIndex, r.pos"), params);
}

QList<SepaRueckgabe> sepaRueckgabenDerDatei(Database &db, qint32 sepaIndex)
{
    return lesen(db, spalten() + QStringLiteral("WHERE r.SEPAIndex = :idx ORDER BY r.pos"),
                 {{QStringLiteral("idx"), sepaIndex}});
}

QList<SepaWiedervorlage> sepaErneutEinziehen(Database &db, const QList<qint64> &rueckgaben, bool mitGebuehren,
                                             QStringList *ausgelassen)
{
    QList<SepaWiedervorlage> lists;
    QString wer; // mandate and payee of the return at hand, so that the user knows which it is
    const auto skip = [&](qint64 id, const QString &why) {
        if (ausgelassen)
            *ausgelassen << sepaTx("Rückgabe %1%2: %3", "Return %1%2: %3").arg(id).arg(wer, why);
    };
    QSet<qint64> done;
    for (const qint64 id : rueckgaben) {
        if (done.contains(id))
            continue;
        done.insert(id);
        wer.clear();
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT r.Grund, r.Gebuehren, r.NeuSEPAIndex, d.Art, d.Mandat, d.AusstellungsDatum, "
                           "d.Empfaenger, d.Verwendungszweck, d.Betrag, d.Bankname, d.BLZ, d.Konto, d.IBAN, d.BICFI, "
                           "k.Kontoinhaber, k.Bankname, k.IBAN, k.BICFI, k.SEPAID, k.LastCode, k.LastType, "
                           "d.SEPAIndex FROM SEPARueckgaben r "
                           "LEFT JOIN SEPADetaildaten d ON d.SEPAIndex = r.SEPAIndex AND d.pos = r.pos "
                           "LEFT JOIN SEPAKoepfe k ON k.SEPAIndex = r.SEPAIndex WHERE r.ID = :id"),
            {{QStringLiteral("id"), id}});
        if (!q.next()) {
            skip(id, sepaTx("nicht vorhanden", "not found"));
            continue;
        }
        const QString grund = q.value(0).toString();
        if (!q.value(4).isNull())
            wer = QStringLiteral(" (%1, %2)").arg(q.value(4).toString(), q.value(6).toString());
        if (q.value(21).isNull() || q.value(14).isNull()) {
            skip(id, sepaTx("die Buchung ist nicht mehr im Archiv", "the transaction is no longer archived"));
            continue;
        }
        if (q.value(3).toString() != QLatin1String("DD")) {
            skip(id, sepaTx("keine Lastschrift", "not a direct debit"));
            continue;
        }
        if (!rueckgabeErneutEinziehbar(grund)) {
            skip(id,
                 sepaTx("der Grund %1 erlaubt keinen neuen Einzug", "the reason %1 allows no new collection")
                     .arg(rueckgabeGrundText(grund)));
            continue;
        }
        if (q.value(2).toInt() != 0) {
            skip(id,
                 sepaTx("schon mit Datei %1 erneut eingezogen", "already collected again with file %1")
                     .arg(q.value(2).toInt()));
            continue;
        }
        qint64 cents = toCents(q.value(8));
        if (mitGebuehren && !q.value(1).isNull())
            cents += toCents(q.value(1));

        PaymentRow row;
        row.Mandat = q.value(4).toString();
        const QDate unterschrift = storedDate(q.value(5));
        row.Ausstellungsdatum
            = unterschrift.isValid() ? unterschrift.toString(QStringLiteral("dd.MM.yyyy")) : QString();
        row.Name = q.value(6).toString();
        row.Verwendungszweck = q.value(7).toString();
        row.Betrag = formatAmountText(double(cents) / 100.0);
        row.Bankname = q.value(9).toString();
        row.BLZ = q.value(10).toString();
        row.Konto = q.value(11).toString();
        row.IBAN = q.value(12).toString();
        row.Land = row.IBAN.left(2).toUpper();
        const QString bic = q.value(13).toString();
        row.BICFI = bic == QLatin1String("BIC des Kunden fehlt") ? QString() : bic;
        // E-mail and postal address are not archived; the address book may know them.
        QSqlQuery book = db.exec(QStringLiteral("SELECT Email, Strasse, HausNr, PLZ, Ort FROM Adressbuch "
                                                "WHERE Mandat = :mandat AND IBAN = :iban ORDER BY ID"),
                                 {{QStringLiteral("mandat"), row.Mandat}, {QStringLiteral("iban"), row.IBAN}});
        if (book.next()) {
            row.Email = book.value(0).toString();
            row.Strasse = book.value(1).toString();
            row.Nr = book.value(2).toString();
            row.PLZ = book.value(3).toString();
            row.Ort = book.value(4).toString();
        }

        SepaWiedervorlage head;
        head.Kontoinhaber = q.value(14).toString();
        head.Bankname = q.value(15).toString();
        head.IBAN = q.value(16).toString();
        head.BICFI = q.value(17).toString();
        head.SEPAID = q.value(18).toString();
        head.LastCode = q.value(19).toString();
        head.LastType = q.value(20).toString();
        SepaWiedervorlage *target = nullptr;
        for (SepaWiedervorlage &list : lists) {
            if (list.Kontoinhaber == head.Kontoinhaber && list.IBAN == head.IBAN && list.SEPAID == head.SEPAID
                && list.LastCode == head.LastCode && list.LastType == head.LastType) {
                target = &list;
                break;
            }
        }
        if (!target) {
            lists << head;
            target = &lists.last();
        }
        target->Zeilen << row;
        target->rueckgaben << id;
    }
    return lists;
}

void sepaErneutEingezogen(Database &db, const QList<qint64> &rueckgaben, qint32 neuerSepaIndex)
{
    Transaction transaction(db);
    for (const qint64 id : rueckgaben)
        db.execute(QStringLiteral("UPDATE SEPARueckgaben SET NeuSEPAIndex = :neu WHERE ID = :id"),
                   {{QStringLiteral("neu"), neuerSepaIndex}, {QStringLiteral("id"), id}});
    transaction.commit();
}
