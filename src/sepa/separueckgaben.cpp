/*
 * Matches the entries of a bank report file (returns, rejections, status reports) to archived SEPA
 * rows, stores each return it can pin down, lists stored returns and prepares and records their
 * collection again. sepaRueckgabenEinlesen reads the file and runs one Abgleich over all its
 * reports inside one database transaction. For each entry, Abgleich::report picks ganzeDatei,
 * statusTransaktion or buchung; these gather candidate rows through kandidaten and end in
 * entscheiden, speichern or eintrag, which fill the shared SepaRueckgabenImport.
 * sepaErneutEinziehen builds lists to collect again from stored returns, and sepaErneutEingezogen
 * then notes the new file's key, after which those returns are skipped.
 */
#include "sepa/separueckgaben.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "sepa/rueckgabegruende.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepawriter.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// An archived transaction as matching needs it.
struct Kandidat
{
    // Archive key of the file; together with pos it names one archived row, and that (sepaIndex,
    // pos) pair is what candidate lists and m_erledigt hold.
    qint32 sepaIndex = 0;
    int pos = 0;
    QString mandat;
    QString iban;
    QString transactionsId;
    // The stored euro amount turned into cents by toCents.
    qint64 cents = 0;
    // Execution date of the file; invalid when the stored value does not parse, which makes
    // abweichung skip its date checks.
    QDate ausfuehrung;
    QString kontoIban; // the client's account of the file
    QString nachrichtenId; // the file's message identifier
};

// Drops spaces and upper-cases, so "de12 3456" becomes "DE123456"; the entry's IBANs are compared
// as they stand, so only the archived side is brought into this form.
QString ibanForm(const QString &value)
{
    QString t = value;
    t.remove(QLatin1Char(' '));
    return t.toUpper();
}

// Rounds instead of truncating because decimal amounts are not exact in binary: 19.99 * 100 gives
// just below 1999, and llround still yields 1999. A null value gives 0.
qint64 toCents(const QVariant &value)
{
    return std::llround(value.toDouble() * 100.0);
}

// Keeps the first ten characters, so a stored value with a time behind the day still parses as
// that day; anything else gives an invalid date.
QDate storedDate(const QVariant &value)
{
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// The statement ends in WHERE, so each caller passes at least one condition; buchung only gets
// here after checking that an end-to-end id or mandate is present.
const char kKandidatSql[] = "SELECT d.SEPAIndex, d.pos, d.Mandat, d.IBAN, d.TransactionsID, d.Betrag, "
                            "k.Ausfuehrungsdatum, k.IBAN AS KontoIBAN, k.NachrichtenID FROM SEPADetaildaten d "
                            "INNER JOIN SEPAKoepfe k ON k.SEPAIndex = d.SEPAIndex WHERE ";

// Joins the conditions with AND and orders by file and position, so candidate lists and the rows
// shown for an ambiguous entry come in a stable order.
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
        k.nachrichtenId = q.value(8).toString();
        list << k;
    }
    return list;
}

QString euroText(qint64 cents)
{
    // Integer division and remainder split the cents; 1205 becomes "12.05" with the cents padded
    // to two digits.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QString dayText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// Why an archived transaction does not agree with what the entry carries; empty when it does.
QString abweichung(const Kandidat &k, const BankReportEntry &e)
{
    // Both sides go through sepaMandatFormat, so mandates that differ only in the way that
    // function normalises still agree.
    if (!e.mandate.isEmpty() && sepaMandatFormat(k.mandat) != sepaMandatFormat(e.mandate))
        return sepaTx("Mandatsreferenz weicht ab (Archiv %1)", "mandate reference differs (archive %1)").arg(k.mandat);
    if (!e.endToEndId.isEmpty() && k.transactionsId != e.endToEndId)
        return sepaTx("End-to-End-ID weicht ab (Archiv %1)", "end-to-end id differs (archive %1)")
            .arg(k.transactionsId);
    if (!e.account.isEmpty() && ibanForm(k.kontoIban) != e.account)
        return sepaTx("anderes Konto des Auftraggebers (Archiv %1)", "another account of the client (archive %1)")
            .arg(k.kontoIban);
    if (!e.counterpartyIban.isEmpty() && ibanForm(k.iban) != e.counterpartyIban)
        return sepaTx("IBAN weicht ab (Archiv %1)", "IBAN differs (archive %1)").arg(k.iban);
    // A foreign currency is reported before the amount is compared, since the cents could not be
    // compared with the archived euro amount.
    if (e.originalCents >= 0 && !e.currency.isEmpty() && e.currency != QLatin1String("EUR"))
        return sepaTx("Betrag in %1; das Archiv führt Euro", "amount in %1; the archive holds euro").arg(e.currency);
    if (e.originalCents >= 0 && k.cents != e.originalCents)
        return sepaTx("Betrag weicht ab (Archiv %1)", "amount differs (archive %1)").arg(euroText(k.cents));
    // A payment is returned after it was collected, never before.
    if (k.ausfuehrung.isValid()) {
        // Example: archived execution on day 10 and a return dated day 8 fails here; a return on
        // day 10 or later passes.
        if (e.returnDate.isValid() && k.ausfuehrung > e.returnDate)
            return sepaTx("Rückgabedatum liegt vor dem Einzugsdatum (%1)",
                          "the return is dated before the collection date (%1)")
                .arg(dayText(k.ausfuehrung));
        if (e.originalDate.isValid() && k.ausfuehrung > e.originalDate)
            return sepaTx("die Bank nennt ein Ausführungsdatum vor dem des Archivs (%1)",
                          "the bank names an execution date before the archived one (%1)")
                .arg(dayText(k.ausfuehrung));
    }
    return {};
}

// Archived rows by the end-to-end id the writer gives each of them: "ZX-" + archive key
// + "-" + position, both decimal.
std::optional<QPair<qint32, int>> eigeneEndToEndId(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^ZX-(\\d{1,10})-(\\d{1,6})$"));
    const QRegularExpressionMatch m = form.match(id);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 index = m.captured(1).toLongLong(&ok);
    if (!ok || index <= 0 || index > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qMakePair(qint32(index), m.captured(2).toInt());
}

// An archived file a status report may answer.
struct Datei
{
    qint32 sepaIndex = 0;
    QString referenz; // the payment block's identifier as typed
    QString nachrichtenId;
    // Number of transactions and control sum in cents as archived; dateien compares them with what
    // a status report quotes.
    int anzahl = 0;
    qint64 cents = 0;
};

// One instance serves every report of one imported file, so m_erledigt carries across reports: a
// row settled by an earlier entry of the same import is not touched again by a whole-file entry.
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
        // The nearest level decides: rows a status report rejects one by one keep their own
        // reason, a rejected block's rows the block's, and the whole file's reason reaches
        // only the rows left.
        QList<BankReportEntry> entries = report.entries;
        // The stable sort keeps the report's own order among entries of one scope; the nearest
        // level comes first only because ganzeDatei later skips the rows m_erledigt already holds.
        std::stable_sort(entries.begin(), entries.end(), [](const BankReportEntry &a, const BankReportEntry &b) {
            return int(a.scope) < int(b.scope);
        });
        for (const BankReportEntry &e : std::as_const(entries)) {
            // File and payment block entries go to ganzeDatei, transaction entries of a status
            // report to statusTransaktion, and every other transaction entry (a booked or notified
            // return) to buchung.
            if (e.scope != BankReportEntry::Scope::Transaction)
                ganzeDatei(report, e);
            else if (e.statusReport)
                statusTransaktion(report, e);
            else
                buchung(report, e);
        }
    }

private:
    Database &m_db;
    SepaRueckgabenImport &m_result;
    QSet<QPair<qint32, int>> m_erledigt; // rows stored or found stored in this import

    // Records an entry that was not stored and counts it once: Unmatched and NotBooked have their
    // own counters, and every other status passed here counts as ambiguous.
    void eintrag(const BankReport &report, const BankReportEntry &e, SepaRueckgabeEintrag::Status status,
                 const QString &grund, const QList<QPair<qint32, int>> &candidates = {})
    {
        SepaRueckgabeEintrag x;
        x.status = status;
        x.entry = e;
        x.source = report.source;
        x.grund = grund;
        x.candidates = candidates;
        if (status == SepaRueckgabeEintrag::Status::Unmatched)
            ++m_result.unmatched;
        else if (status == SepaRueckgabeEintrag::Status::NotBooked)
            ++m_result.nichtGebucht;
        else
            ++m_result.ambiguous;
        m_result.eintraege << x;
    }

    static QList<QPair<qint32, int>> rows(const QList<Kandidat> &list)
    {
        QList<QPair<qint32, int>> pairs;
        for (const Kandidat &k : list)
            pairs << qMakePair(k.sepaIndex, k.pos);
        return pairs;
    }

    // The entry's return date, else the report's creation date, else today; the same date is
    // stored by speichern and compared by schonZurueck, so both see one value.
    static QDate datumDer(const BankReport &report, const BankReportEntry &e)
    {
        QDate datum = e.returnDate.isValid() ? e.returnDate : report.created;
        return datum.isValid() ? datum : Clock::today();
    }

    // The return stored for a row, if any: its date, reason and reference.
    struct Gespeichert
    {
        QDate datum;
        QString grund;
        QString referenz;
    };
    // Only the first stored return of the row is read.
    std::optional<Gespeichert> gespeichert(const Kandidat &k)
    {
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT Datum, Grund, Referenz FROM SEPARueckgaben WHERE SEPAIndex = :idx AND pos = :pos"),
            {{QStringLiteral("idx"), k.sepaIndex}, {QStringLiteral("pos"), k.pos}});
        if (!q.next())
            return std::nullopt;
        return Gespeichert {storedDate(q.value(0)), q.value(1).toString(), q.value(2).toString()};
    }

    // A row whose payment came back before cannot come back later by another return: the
    // debit was collected once, and what is collected again is a row of a new file. A return
    // stored with the entry's date or reference is this entry again (the same booking read
    // twice, or from a notification and then a statement).
    QString schonZurueck(const BankReport &report, const BankReportEntry &e, const Kandidat &k)
    {
        const std::optional<Gespeichert> stored = gespeichert(k);
        // A stored return dated the same day as this entry or later is not an earlier return, so
        // it stays silent and speichern reports the row as known.
        if (!stored || !stored->datum.isValid() || stored->datum >= datumDer(report, e))
            return {};
        // The reference is cut to 255 characters as speichern stores it, so a long reference still
        // equals its stored form.
        if (!e.reference.isEmpty() && stored->referenz == e.reference.left(255))
            return {};
        return sepaTx("Archivsatz %1/%2 wurde schon am %3 zurückgegeben", "archived row %1/%2 was returned on %3")
            .arg(k.sepaIndex)
            .arg(k.pos)
            .arg(dayText(stored->datum));
    }

    // The pair enters m_erledigt before the lookup, so a row that was stored earlier and is only
    // found again still keeps whole-file entries of this import away from it.
    void speichern(const BankReport &report, const BankReportEntry &e, const Kandidat &k)
    {
        SepaRueckgabeEintrag x;
        x.entry = e;
        x.source = report.source;
        x.sepaIndex = k.sepaIndex;
        x.pos = k.pos;
        const QVariantMap key {{QStringLiteral("idx"), k.sepaIndex}, {QStringLiteral("pos"), k.pos}};
        m_erledigt.insert(qMakePair(k.sepaIndex, k.pos));
        if (m_db.scalar(QStringLiteral("SELECT ID FROM SEPARueckgaben WHERE SEPAIndex = :idx AND pos = :pos"), key)
                .isValid()) {
            x.status = SepaRueckgabeEintrag::Status::Known;
            ++m_result.known;
        } else {
            // Example: a return of 4000 cents on an archived 5000 stores 40.00; when the bank
            // names no returned amount (negative), the archived amount is stored.
            const qint64 betrag = e.returnedCents >= 0 ? e.returnedCents : k.cents;
            QVariantMap values = key;
            // The reason is cut to 35 characters and the reference to 255 before storing; amounts
            // are stored as euros, and unknown charges as null.
            values.insert(QStringLiteral("grund"), e.reason.left(35));
            values.insert(QStringLiteral("datum"), datumDer(report, e));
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

    // `probe` is what the rows are compared with; the entry itself is what gets stored or
    // listed. `keine` says why when no archived row was found at all.
    void entscheiden(const BankReport &report, const BankReportEntry &e, const QList<Kandidat> &all,
                     const BankReportEntry &probe, const QString &keine)
    {
        QList<Kandidat> fits;
        QStringList why;
        for (const Kandidat &k : all) {
            QString reason = abweichung(k, probe);
            if (reason.isEmpty() && e.booked)
                reason = schonZurueck(report, e, k);
            if (reason.isEmpty())
                fits << k;
            else if (all.size() == 1)
                why << reason;
            else
                why << QStringLiteral("%1/%2: %3").arg(k.sepaIndex).arg(k.pos).arg(reason);
        }
        // An entry not yet booked ends here whatever was found, and lists the rows that fit, which
        // may be none.
        if (!e.booked) {
            // Not booked yet: said, and the rows it would concern shown, but nothing stored.
            eintrag(report, e, SepaRueckgabeEintrag::Status::NotBooked,
                    sepaTx("die Bank hat den Eintrag noch nicht gebucht (Status %1)",
                           "the bank has not booked the entry yet (status %1)")
                        .arg(e.status),
                    rows(fits));
            return;
        }
        if (all.isEmpty())
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched, keine);
        else if (fits.isEmpty())
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched, why.join(QStringLiteral("; ")));
        else if (fits.size() > 1)
            eintrag(report, e, SepaRueckgabeEintrag::Status::Ambiguous,
                    sepaTx("%1 Archivsätze passen", "%1 archived rows fit").arg(fits.size()), rows(fits));
        else
            speichern(report, e, fits.first());
    }

    // The archived files a status report answers, by the message identifier they were written
    // with. Where older versions gave two files one identifier, the number of transactions and
    // the control sum the report quotes tell them apart.
    QList<Datei> dateien(const BankReportEntry &e, QString *why)
    {
        QList<Datei> list;
        if (e.originalMessageId.isEmpty()) {
            *why = sepaTx("der Statusbericht nennt keine Nachrichten-ID", "the status report names no message id");
            return list;
        }
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT SEPAIndex, ReferenzID, AnzahlDatensaetze, Kontrollsumme, "
                                               "NachrichtenID FROM SEPAKoepfe WHERE NachrichtenID = :id "
                                               "ORDER BY SEPAIndex"),
                                {{QStringLiteral("id"), e.originalMessageId}});
        while (q.next())
            list << Datei {q.value(0).toInt(), q.value(1).toString(), q.value(4).toString(), q.value(2).toInt(),
                           toCents(q.value(3))};
        if (list.isEmpty()) {
            *why = sepaTx("keine archivierte Datei mit der Nachrichten-ID %1", "no archived file with message id %1")
                       .arg(e.originalMessageId);
            return list;
        }
        // Example: two files carry the identifier, with 3 and 5 payments; a report quoting 5 keeps
        // only the second.
        if (list.size() > 1) {
            QList<Datei> same;
            for (const Datei &d : std::as_const(list)) {
                if ((e.originalCount < 0 || d.anzahl == e.originalCount)
                    && (e.originalSumCents < 0 || d.cents == e.originalSumCents))
                    same << d;
            }
            if (same.isEmpty())
                *why = sepaTx("%1 archivierte Dateien tragen die Nachrichten-ID %2, keine mit %3 Zahlungen und der "
                              "Summe %4",
                              "%1 archived files carry message id %2, none with %3 payments and the sum %4")
                           .arg(list.size())
                           .arg(e.originalMessageId)
                           .arg(e.originalCount)
                           .arg(e.originalSumCents >= 0 ? euroText(e.originalSumCents) : QStringLiteral("-"));
            list = same;
        }
        return list;
    }

    // Position 0 stands for a whole file; statusText prints such a pair as "file N" instead of
    // "N/pos".
    static QList<QPair<qint32, int>> dateiPaare(const QList<Datei> &files)
    {
        QList<QPair<qint32, int>> pairs;
        for (const Datei &d : files)
            pairs << qMakePair(d.sepaIndex, 0);
        return pairs;
    }

    // A rejection of a file or payment block applies to every row of the one archived file it
    // names. Rows are stored through speichern without an abweichung check, and whether the entry
    // is booked is not looked at.
    void ganzeDatei(const BankReport &report, const BankReportEntry &e)
    {
        QString why;
        QList<Datei> files = dateien(e, &why);
        if (files.isEmpty()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched, why);
            return;
        }
        if (e.scope == BankReportEntry::Scope::PaymentBlock && !e.originalPaymentInfoId.isEmpty()) {
            // The block carries the reference typed for it, or the identifier made of the
            // message identifier and its number.
            const QString block = e.originalPaymentInfoId.trimmed();
            QList<Datei> withBlock;
            for (const Datei &d : std::as_const(files)) {
                // A block matches by its typed reference, by starting with the file's message
                // identifier, or as "NOTPROVIDED" when no reference was typed for the file.
                if (block == d.referenz.trimmed() || block.startsWith(d.nachrichtenId)
                    || (d.referenz.trimmed().isEmpty() && block == QLatin1String("NOTPROVIDED")))
                    withBlock << d;
            }
            if (withBlock.isEmpty()) {
                eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched,
                        sepaTx("die Datei %1 hat keinen Zahlungsblock %2", "the file %1 has no payment block %2")
                            .arg(e.originalMessageId, block));
                return;
            }
            files = withBlock;
        }
        if (files.size() > 1) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Ambiguous,
                    sepaTx("%1 archivierte Dateien tragen die Nachrichten-ID %2, auch mit gleicher Anzahl und Summe",
                           "%1 archived files carry message id %2, also with the same count and sum")
                        .arg(files.size())
                        .arg(e.originalMessageId),
                    dateiPaare(files));
            return;
        }
        const QList<Kandidat> rows = kandidaten(m_db, {QStringLiteral("d.SEPAIndex = :idx")},
                                                {{QStringLiteral("idx"), files.first().sepaIndex}});
        if (rows.isEmpty()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched,
                    sepaTx("die archivierte Datei %1 hat keine Zahlungen", "the archived file %1 has no payments")
                        .arg(files.first().sepaIndex));
            return;
        }
        for (const Kandidat &k : rows) {
            // Rows named on a nearer level of the same import keep what that level said.
            if (m_erledigt.contains(qMakePair(k.sepaIndex, k.pos)))
                continue;
            // Each row is stored with the block's reason but its own end-to-end id, so the stored
            // entry names the transaction it concerns.
            BankReportEntry row = e;
            row.endToEndId = k.transactionsId;
            speichern(report, row, k);
        }
    }

    // Rows of every given file in that order, each file ordered by position.
    QList<Kandidat> zeilenDerDateien(const QList<Datei> &files)
    {
        QList<Kandidat> all;
        for (const Datei &d : files)
            all += kandidaten(m_db, {QStringLiteral("d.SEPAIndex = :idx")}, {{QStringLiteral("idx"), d.sepaIndex}});
        return all;
    }

    // The row an end-to-end id of the writer's own form names, when it names one.
    bool eigeneZeile(const BankReport &report, const BankReportEntry &e, const BankReportEntry &probe)
    {
        const auto own = eigeneEndToEndId(e.endToEndId);
        if (!own)
            return false;
        const QList<Kandidat> found
            = kandidaten(m_db, {QStringLiteral("d.SEPAIndex = :idx"), QStringLiteral("d.pos = :pos")},
                         {{QStringLiteral("idx"), own->first}, {QStringLiteral("pos"), own->second}});
        const QString none
            = sepaTx("kein Archivsatz %1/%2 zur End-to-End-ID %3", "no archived row %1/%2 for the end-to-end id %3")
                  .arg(own->first)
                  .arg(own->second)
                  .arg(e.endToEndId);
        // A status report answers one message: when that is another archived file's, the id
        // and the report contradict each other. A message the archive does not know (a
        // re-created file's) leaves the decision to the id.
        if (e.statusReport && !found.isEmpty() && !e.originalMessageId.isEmpty()
            && found.first().nachrichtenId != e.originalMessageId
            && m_db.scalar(QStringLiteral("SELECT 1 FROM SEPAKoepfe WHERE NachrichtenID = :id"),
                           {{QStringLiteral("id"), e.originalMessageId}})
                   .isValid()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched,
                    sepaTx("die End-to-End-ID %1 gehört zur Datei %2, nicht zu %3",
                           "the end-to-end id %1 belongs to the file %2, not to %3")
                        .arg(e.endToEndId, found.first().nachrichtenId, e.originalMessageId));
            return true;
        }
        // At most the first row found is passed on, so an own-form id never makes an entry
        // ambiguous; with none found the entry is unmatched with the text above, or listed as not
        // booked.
        entscheiden(report, e, found.mid(0, 1), probe, none);
        return true;
    }

    void statusTransaktion(const BankReport &report, const BankReportEntry &e)
    {
        // The status report's own date says nothing about the collection; the rest must agree.
        BankReportEntry check = e;
        // Clearing these leaves mandate, end-to-end id, IBAN and amount as the fields abweichung
        // compares for a rejected transaction.
        check.returnDate = QDate();
        check.originalDate = QDate();
        check.account.clear();
        if (eigeneZeile(report, e, check))
            return;
        QString why;
        const QList<Datei> files = dateien(e, &why);
        if (files.isEmpty()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched, why);
            return;
        }
        // The end-to-end id is what singles out the rejected row: every row of the files becomes a
        // candidate, and abweichung drops those with another transaction id.
        if (e.endToEndId.isEmpty()) {
            eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched,
                    sepaTx("die Ablehnung nennt keine End-to-End-ID", "the rejection names no end-to-end id"));
            return;
        }
        // The probe with the cleared dates and account is what the rows are compared with, while
        // the entry itself is what gets stored or listed.
        entscheiden(report, e, zeilenDerDateien(files), check,
                    sepaTx("die Datei %1 hat keine Zahlungen", "the file %1 has no payments").arg(e.originalMessageId));
    }

    void buchung(const BankReport &report, const BankReportEntry &e)
    {
        // For a booking the entry itself is the probe, so its dates and account take part in the
        // comparison.
        if (eigeneZeile(report, e, e))
            return;
        // Account, amount and date alone fit too many payments: a return must name the
        // transaction by its end-to-end id or its mandate.
        if (e.endToEndId.isEmpty() && e.mandate.isEmpty()) {
            // An unbooked entry without either id still goes through entscheiden and is listed as
            // not booked, with no rows.
            if (!e.booked)
                entscheiden(report, e, {}, e, QString());
            else
                eintrag(report, e, SepaRueckgabeEintrag::Status::Unmatched,
                        sepaTx("der Eintrag nennt weder End-to-End-ID noch Mandatsreferenz",
                               "the entry names neither end-to-end id nor mandate reference"));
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
        // The text for "nothing found" names exactly the identifiers that were searched for.
        QString keine = !e.endToEndId.isEmpty() && !e.mandate.isEmpty()
            ? sepaTx("kein Archivsatz mit dieser End-to-End-ID und Mandatsreferenz",
                     "no archived row with this end-to-end id and mandate reference")
            : !e.endToEndId.isEmpty()
            ? sepaTx("kein Archivsatz mit dieser End-to-End-ID", "no archived row with this end-to-end id")
            : sepaTx("kein Archivsatz mit dieser Mandatsreferenz", "no archived row with this mandate reference");
        // The message the payment was sent in narrows the rows to that file, when the archive
        // knows it; a bank's own message identifier there narrows nothing.
        if (!e.originalMessageId.isEmpty()) {
            // One placeholder per file key (:f0, :f1, …) builds the IN list; when no archived file
            // carries the identifier, neither the conditions nor the text change.
            QList<qint32> indexes;
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT SEPAIndex FROM SEPAKoepfe WHERE NachrichtenID = :id"),
                                    {{QStringLiteral("id"), e.originalMessageId}});
            while (q.next())
                indexes << q.value(0).toInt();
            if (!indexes.isEmpty()) {
                QStringList names;
                for (int i = 0; i < indexes.size(); ++i) {
                    names << QStringLiteral(":f%1").arg(i);
                    params.insert(QStringLiteral("f%1").arg(i), indexes.at(i));
                }
                conditions << QStringLiteral("d.SEPAIndex IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
                keine += sepaTx(" in der Datei %1", " in the file %1").arg(e.originalMessageId);
            }
        }
        entscheiden(report, e, kandidaten(m_db, conditions, params), e, keine);
    }
};

// The trailing space lets a WHERE clause follow directly. The LEFT JOIN keeps returns whose
// archived row is gone, with empty detail fields and an archived amount of 0.
QString spalten()
{
    return QStringLiteral("SELECT r.ID, r.SEPAIndex, r.pos, r.Grund, r.Datum, r.Betrag, r.Gebuehren, r.Quelle, "
                          "r.Nachrichtentyp, r.Referenz, r.NeuSEPAIndex, d.Art, d.Mandat, d.Empfaenger, d.IBAN, "
                          "d.Betrag AS ArchivBetrag FROM SEPARueckgaben r LEFT JOIN SEPADetaildaten d "
                          "ON d.SEPAIndex = r.SEPAIndex AND d.pos = r.pos ");
}

// Each return appears once in the list, in the order of the query, even when the join yields
// several rows for it.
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
        r.betragCent = qRound64(q.value(5).toDouble() * 100.0);
        // Charges stay as the struct holds them when none were stored; only a stored value is
        // converted.
        if (!q.value(6).isNull())
            r.gebuehrenCent = qRound64(q.value(6).toDouble() * 100.0);
        r.quelle = q.value(7).toString();
        r.nachrichtentyp = q.value(8).toString();
        r.referenz = q.value(9).toString();
        r.neuSepaIndex = q.value(10).toInt();
        r.art = q.value(11).toString();
        r.mandat = q.value(12).toString();
        r.name = q.value(13).toString();
        r.iban = q.value(14).toString();
        r.archivBetragCent = qRound64(q.value(15).toDouble() * 100.0);
        list << r;
    }
    return list;
}

} // namespace

// Candidates with a position print as "12/3", whole files (position 0) as "file 15", so (12,3) and
// (15,0) give " (12/3, file 15)"; the list is appended only to ambiguous and not-booked entries.
QString SepaRueckgabeEintrag::statusText() const
{
    QStringList rows;
    for (const auto &[idx, pos] : candidates)
        rows << (pos > 0 ? QStringLiteral("%1/%2").arg(idx).arg(pos) : sepaTx("Datei %1", "file %1").arg(idx));
    const QString list
        = rows.isEmpty() ? QString() : QStringLiteral(" (") + rows.join(QStringLiteral(", ")) + QLatin1Char(')');
    switch (status) {
    case Status::Matched:
        return sepaTx("zugeordnet %1/%2", "matched %1/%2").arg(sepaIndex).arg(pos);
    case Status::Known:
        return sepaTx("bekannt %1/%2", "known %1/%2").arg(sepaIndex).arg(pos);
    case Status::Unmatched:
        return sepaTx("nicht zugeordnet", "unmatched");
    case Status::Ambiguous:
        return sepaTx("mehrdeutig", "ambiguous") + list;
    case Status::NotBooked:
        return sepaTx("nicht gebucht", "not booked") + list;
    }
    return {};
}

// Status text, then ": " and the reason when there is one, then a tab and the entry's description
// when it has one.
QString SepaRueckgabeEintrag::text() const
{
    QString line = statusText();
    if (!grund.isEmpty())
        line += QStringLiteral(": ") + grund;
    const QString what = entry.describe();
    return what.isEmpty() ? line : line + QLatin1Char('\t') + what;
}

// A file that cannot be read returns its error before the database is looked at; the count of
// skipped parts is kept either way. All reports share one transaction, which is committed only
// after every report went through.
SepaRueckgabenImport sepaRueckgabenEinlesen(Database &db, const QString &datei)
{
    SepaRueckgabenImport result;
    result.datei = datei;
    const BankReportRead read = readBankReportFile(datei);
    if (!read.ok()) {
        result.fehler = read.error;
        return result;
    }
    result.nichtGelesen = read.skipped;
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
        result.nichtGelesen = read.skipped;
        result.fehler
            = sepaTx("Die Rückgaben aus %1 können nicht gespeichert werden:", "The returns of %1 cannot be stored:")
                  .arg(name)
            + QLatin1Char('\n') + e.description();
    }
    return result;
}

// Either bound may be invalid and then does not limit the list; both bounds include their day.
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
        // The upper bound is the day after bis, compared with less-than, so a value stored on bis
        // with a time behind it still falls inside.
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

// Each return id is handled once, in the given order; a return that cannot be collected again is
// skipped with a line in ausgelassen, which may be null. Rows are grouped into one list per
// creditor header, lists in the order their first return appears.
QList<SepaWiedervorlage> sepaErneutEinziehen(Database &db, const QList<qint64> &rueckgaben, bool mitGebuehren,
                                             QStringList *ausgelassen)
{
    QList<SepaWiedervorlage> lists;
    // Cleared for each return so that a skip line never shows the previous return's mandate and
    // payee.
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
        // A null archive key or account holder means the archived row or its file header is gone,
        // and nothing could be rebuilt.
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
        // A non-zero new file key was set by sepaErneutEingezogen, so this return was already
        // collected again.
        if (q.value(2).toInt() != 0) {
            skip(id,
                 sepaTx("schon mit Datei %1 erneut eingezogen", "already collected again with file %1")
                     .arg(q.value(2).toInt()));
            continue;
        }
        // Example: an archived 50.00 with 3.00 charges stored gives 5300 cents when charges are
        // wanted, formatted as 53.00; without stored charges the archived amount alone is used.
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
        // The country is the IBAN's first two letters, upper-cased.
        row.Land = row.IBAN.left(2).toUpper();
        const QString bic = q.value(13).toString();
        // The placeholder text for a missing BIC is not carried into the new row; the BIC is then
        // left empty.
        row.BICFI = bic == QLatin1String("BIC des Kunden fehlt") ? QString() : bic;
        // E-mail and postal address are not archived; the address book may know them.
        QSqlQuery book = db.exec(QStringLiteral("SELECT Email, Strasse, HausNr, PLZ, Ort FROM Adressbuch "
                                                "WHERE Mandat = :mandat AND IBAN = :iban ORDER BY ID"),
                                 {{QStringLiteral("mandat"), row.Mandat}, {QStringLiteral("iban"), row.IBAN}});
        // Only the address book entry with the lowest ID of the same mandate and IBAN is used;
        // without one these fields stay empty.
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
            // Lists agree on holder, IBAN, creditor id and the two debit codes; bank name and BIC
            // are not compared, and the first return's values stay.
            if (list.Kontoinhaber == head.Kontoinhaber && list.IBAN == head.IBAN && list.SEPAID == head.SEPAID
                && list.LastCode == head.LastCode && list.LastType == head.LastType) {
                target = &list;
                break;
            }
        }
        // The pointer into lists is used before lists grows again, so appending here never leaves
        // an earlier pointer in use.
        if (!target) {
            lists << head;
            target = &lists.last();
        }
        target->Zeilen << row;
        target->rueckgaben << id;
    }
    return lists;
}

// All updates share one transaction; ids that name no return change nothing. Setting the new file
// key makes sepaErneutEinziehen skip these returns from now on.
void sepaErneutEingezogen(Database &db, const QList<qint64> &rueckgaben, qint32 neuerSepaIndex)
{
    Transaction transaction(db);
    for (const qint64 id : rueckgaben)
        db.execute(QStringLiteral("UPDATE SEPARueckgaben SET NeuSEPAIndex = :neu WHERE ID = :id"),
                   {{QStringLiteral("neu"), neuerSepaIndex}, {QStringLiteral("id"), id}});
    transaction.commit();
}
