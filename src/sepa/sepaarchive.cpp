/*
 * Writes a created SEPA file into the archive tables and maintains those entries afterwards.
 * SepaArchiv keeps one transaction open across a file's writing. ArchivBeginnen opens it, draws
 * the key and message identifier and writes the header row. ArchivPosten then inserts one detail
 * row per payment through a prepared batch statement, and ArchivVormerken may record a pending
 * publication. ArchivAbschliessen commits, while verwerfen or the destructor rolls back. The free
 * functions each run in their own transaction to undo a pending file, delete a file with its
 * returns, reset the key range, or edit and delete single rows while keeping the header's count
 * and sum in step.
 */
#include "sepa/sepaarchive.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/batchstatement.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/records.h"
#include "sepa/sepapublication.h"
#include "sepa/sepatext.h"
#include "sepa/sepawriter.h"

#include <QVariant>

namespace {

// Has 18 placeholders. Positions 1, 2, 13, 16, 17 and 18 are bound once per file in
// ArchivBeginnen; the rest are bound per row in ArchivPosten. ErstellungsDatum and DatumAnlage
// both receive the same moment.
const char kInsertSql[] = "INSERT INTO SEPADetaildaten (SEPAIndex, Art, Mandat, AusstellungsDatum, pos, Empfaenger, "
                          "IBAN, BICFI, Betrag, Konto, BLZ, Bankname, ErstellungsDatum, Verwendungszweck, "
                          "TransactionsID, DatumAnlage, Anwender, Computer) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

} // namespace

SepaArchiv::SepaArchiv(Database &db)
    : m_db(db)
{
}

// Releases the prepared statement, then rolls back a transaction that was begun but neither
// committed nor discarded.
SepaArchiv::~SepaArchiv()
{
    finishInsert();
    if (m_open) {
        try {
            verwerfen();
        } catch (...) {
            // A connection that refuses the rollback leaves nothing more to do here.
        }
    }
}

// Must run before ArchivPosten, which dereferences the statement created here. anzahl and summe go
// into the header as given; they are not recomputed from the rows.
qint32 SepaArchiv::ArchivBeginnen(const SepaAuftrag &auftrag, const QString &art, const QDate &ausfuehrungsdatum,
                                  const QString &dateiname, const QDateTime &moment, int anzahl, double summe,
                                  const QString &iban, const QString &bic)
{
    m_db.begin();
    m_open = true;
    // A row with its index entries takes about 400 bytes of pages.
    reservePageCache(m_db, qint64(anzahl) * 400);
    m_art = art;
    m_dateiname = dateiname;
    // The stored creation time comes from Clock::now(); the moment parameter only feeds the
    // message identifier.
    m_moment = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_user = AppState::instance().UserName;
    m_computer = AppState::instance().ComputerName;

    // Key and message identifier are drawn inside the transaction, which holds the write lock
    // from its start: a rollback gives them back, and no other writer can draw the same.
    m_sepaIndex = NaechsteSepaNummer(m_db);
    // The key is drawn first because the identifier's record stores it.
    m_nachrichtenId = sepaNachrichtenIdAusgeben(m_db, moment, m_sepaIndex, dateiname);
    m_db.execute(QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, ReferenzID, Dateiname, "
                                "AnzahlDatensaetze, Kontrollsumme, SEPAID, Kontoinhaber, Bankname, IBAN, BICFI, "
                                "LastCode, LastType, DatumAnlage, Anwender, Computer, NachrichtenID) VALUES "
                                "(:idx, :art, :datum, :ref, :datei, :anzahl, :summe, :sepaid, :inhaber, :bank, "
                                ":iban, :bic, :code, :type, :anlage, :user, :computer, :msgid)"),
                 {{QStringLiteral("idx"), m_sepaIndex},
                  {QStringLiteral("art"), art},
                  {QStringLiteral("datum"), ausfuehrungsdatum},
                  {QStringLiteral("ref"), auftrag.ReferenzID},
                  {QStringLiteral("datei"), dateiname},
                  {QStringLiteral("anzahl"), anzahl},
                  {QStringLiteral("summe"), summe},
                  {QStringLiteral("sepaid"), auftrag.SEPAID},
                  {QStringLiteral("inhaber"), auftrag.Kontoinhaber},
                  {QStringLiteral("bank"), auftrag.Bankname},
                  {QStringLiteral("iban"), iban},
                  {QStringLiteral("bic"), bic},
                  {QStringLiteral("code"), auftrag.LastCode},
                  {QStringLiteral("type"), auftrag.LastType},
                  {QStringLiteral("anlage"), m_moment},
                  {QStringLiteral("user"), m_user},
                  {QStringLiteral("computer"), m_computer},
                  {QStringLiteral("msgid"), m_nachrichtenId}});

    m_insert = std::make_unique<BatchStatement>(m_db, QString::fromLatin1(kInsertSql));
    // The values of the whole file are bound once and stay bound for every row.
    m_insert->bind(1, m_sepaIndex);
    m_insert->bind(2, m_art);
    m_insert->bind(13, m_moment);
    m_insert->bind(16, m_moment);
    m_insert->bind(17, m_user);
    m_insert->bind(18, m_computer);
    return m_sepaIndex;
}

// Binds only the per-row positions, and the per-file ones bound in ArchivBeginnen stay in place.
// The date is stored as an ISO text, and an empty BIC is stored as the text "BIC des Kunden fehlt"
// rather than left empty.
void SepaArchiv::ArchivPosten(const SepaArchivPosten &posten)
{
    static const QString noBic = QStringLiteral("BIC des Kunden fehlt");
    const QString datum = SepaText::isoDate(posten.ausstellungsDatum);
    const QString &bic = posten.bic.isEmpty() ? noBic : posten.bic;
    BatchStatement &insert = *m_insert;
    insert.bind(3, posten.mandat);
    insert.bind(4, datum);
    insert.bind(5, posten.pos);
    insert.bind(6, posten.empfaenger);
    insert.bind(7, posten.iban);
    insert.bind(8, bic);
    insert.bind(9, posten.betrag);
    insert.bind(10, posten.konto);
    insert.bind(11, posten.blz);
    insert.bind(12, posten.bankname);
    insert.bind(14, posten.verwendungszweck);
    insert.bind(15, posten.transactionsId);
    insert.exec();
}

// Closes the batch statement before the further statements. It passes the file name, backup and
// previous identifier to sepaArchivDateiVerschoben, then marks the index as awaiting publication.
// sepaArchivVeroeffentlicht later clears that mark, and sepaArchivZuruecknehmen undoes it.
void SepaArchiv::ArchivVormerken(const QString &entwurf, const QString &sicherung, const QString &bisherigeId)
{
    finishInsert();
    sepaArchivDateiVerschoben(m_db, m_dateiname, sicherung, bisherigeId);
    m_db.execute(QStringLiteral("INSERT INTO SEPAAusstehend (SEPAIndex, Dateiname, Entwurf, Sicherung, NachrichtenID) "
                                "VALUES (:idx, :datei, :entwurf, :sicherung, :msgid)"),
                 {{QStringLiteral("idx"), m_sepaIndex},
                  {QStringLiteral("datei"), m_dateiname},
                  {QStringLiteral("entwurf"), entwurf},
                  {QStringLiteral("sicherung"), sicherung},
                  {QStringLiteral("msgid"), m_nachrichtenId}});
}

// Destroying the BatchStatement is the only finishing step. Calling this again when no statement
// is held does nothing.
void SepaArchiv::finishInsert()
{
    m_insert.reset();
}

// Commits unconditionally. m_open is cleared only after the commit returns, so a commit that
// throws leaves the rollback to the destructor.
void SepaArchiv::ArchivAbschliessen()
{
    finishInsert();
    m_db.commit();
    m_open = false;
    resetPageCache(m_db);
}

// When no transaction is open, this only drops the statement, so a call after ArchivAbschliessen
// or a second call rolls nothing back. m_open is cleared before the rollback, so a rollback that
// throws is not attempted again by the destructor.
void SepaArchiv::verwerfen()
{
    finishInsert();
    if (m_open) {
        m_open = false;
        m_db.rollback();
        resetPageCache(m_db);
    }
}

// Undoes a file that was archived but not published. The inner block ends the cursor before the
// deletes run. The key range is stepped back only while it still equals this index: index 57 sets
// Wert to 56 only if no later file has drawn 58.
void sepaArchivZuruecknehmen(Database &db, qint32 sepaIndex)
{
    Transaction transaction(db);
    {
        Cursor mark
            = db.snapshot(QStringLiteral("SELECT Dateiname, Sicherung FROM SEPAAusstehend WHERE SEPAIndex = :idx"),
                          {{QStringLiteral("idx"), sepaIndex}});
        // Without a mark both names are empty, and nothing is moved.
        const QString datei = mark.eof() ? QString() : mark.text(QStringLiteral("Dateiname"));
        const QString sicherung = mark.eof() ? QString() : mark.text(QStringLiteral("Sicherung"));
        if (!sicherung.isEmpty())
            sepaArchivDateiVerschoben(db, sicherung, datei, sepaNachrichtenIdDerDatei(datei));
    }
    db.execute(QStringLiteral("DELETE FROM SEPAAusstehend WHERE SEPAIndex = :idx"),
               {{QStringLiteral("idx"), sepaIndex}});
    db.execute(QStringLiteral("DELETE FROM SEPADetaildaten WHERE SEPAIndex = :idx"),
               {{QStringLiteral("idx"), sepaIndex}});
    db.execute(QStringLiteral("DELETE FROM SEPAKoepfe WHERE SEPAIndex = :idx"), {{QStringLiteral("idx"), sepaIndex}});
    db.execute(QStringLiteral("UPDATE NummernKreise SET Wert = :vorher WHERE Schluessel = 'SEPAIndex' AND Wert = :idx"),
               {{QStringLiteral("vorher"), sepaIndex - 1}, {QStringLiteral("idx"), sepaIndex}});
    transaction.commit();
}

// Only the pending mark goes; the header and detail rows stay.
void sepaArchivVeroeffentlicht(Database &db, qint32 sepaIndex)
{
    db.execute(QStringLiteral("DELETE FROM SEPAAusstehend WHERE SEPAIndex = :idx"),
               {{QStringLiteral("idx"), sepaIndex}});
}

// Returns whether a header existed before the stored query qryprmSEPAEintraegeDelete ran; the
// deletes run either way. Tables that may be absent are checked with hasTable first.
bool sepaArchivLoeschen(Database &db, qint32 sepaIndex)
{
    Transaction transaction(db);
    const bool found = db.scalar(QStringLiteral("SELECT 1 FROM SEPAKoepfe WHERE SEPAIndex = :idx"),
                                 {{QStringLiteral("idx"), sepaIndex}})
                           .isValid();
    db.executeQuery(QStringLiteral("qryprmSEPAEintraegeDelete"), {{QStringLiteral("prmSepaIndex"), sepaIndex}});
    // A publication mark left by an interrupted run belongs to the file and goes with it.
    if (db.hasTable(QStringLiteral("SEPAAusstehend")))
        db.execute(QStringLiteral("DELETE FROM SEPAAusstehend WHERE SEPAIndex = :idx"),
                   {{QStringLiteral("idx"), sepaIndex}});
    // Its returns go with it, and returns it collected again become open again: the key may
    // be given to a later file, which must not inherit them.
    if (db.hasTable(QStringLiteral("SEPARueckgaben"))) {
        db.execute(QStringLiteral("DELETE FROM SEPARueckgaben WHERE SEPAIndex = :idx"),
                   {{QStringLiteral("idx"), sepaIndex}});
        db.execute(QStringLiteral("UPDATE SEPARueckgaben SET NeuSEPAIndex = NULL WHERE NeuSEPAIndex = :idx"),
                   {{QStringLiteral("idx"), sepaIndex}});
    }
    transaction.commit();
    return found;
}

void sepaNummernkreisZuruecksetzen(Database &db)
{
    // The range's row is locked first: a writer that has drawn a key but not yet committed its
    // file is waited for, so the highest key counted includes it and is never handed out again.
    Transaction transaction(db);
    db.execute(QStringLiteral("UPDATE NummernKreise SET Wert = Wert WHERE Schluessel = 'SEPAIndex'"));
    // COALESCE gives 0 for an empty header table. With headers up to 41 and a range value of 45,
    // the range becomes 41.
    db.execute(QStringLiteral("UPDATE NummernKreise SET Wert = (SELECT COALESCE(MAX(SEPAIndex), 0) FROM SEPAKoepfe) "
                              "WHERE Schluessel = 'SEPAIndex'"));
    transaction.commit();
}

// The fixed list of editable columns. sepaPostenAendern builds its SET clause from these strings
// and never from the caller's keys.
const QStringList &sepaPostenAenderbar()
{
    static const QStringList columns {
        QStringLiteral("Mandat"), QStringLiteral("Empfaenger"),       QStringLiteral("BLZ"),
        QStringLiteral("Konto"),  QStringLiteral("Bankname"),         QStringLiteral("BICFI"),
        QStringLiteral("IBAN"),   QStringLiteral("Verwendungszweck"), QStringLiteral("Betrag")};
    return columns;
}

namespace {

// The header's count and sum follow its rows, summed in whole cents.
void kopfNachfuehren(Database &db, const QVariant &sepaIndex)
{
    const QVariantMap idx {{QStringLiteral("idx"), sepaIndex}};
    const qint64 anzahl
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM SEPADetaildaten WHERE SEPAIndex = :idx"), idx).toLongLong();
    // Summing rounded cents as integers keeps the total exact. Rows of 0.10 and 0.20 give 10 + 20
    // = 30 cents, stored as 0.30 rather than a float sum such as 0.30000000000000004.
    const qint64 cents = db.scalar(QStringLiteral("SELECT COALESCE(SUM(CAST(ROUND(Betrag * 100) AS INTEGER)), 0) "
                                                  "FROM SEPADetaildaten WHERE SEPAIndex = :idx"),
                                   idx)
                             .toLongLong();
    db.execute(
        QStringLiteral("UPDATE SEPAKoepfe SET AnzahlDatensaetze = :n, Kontrollsumme = :s WHERE SEPAIndex = :idx"),
        {{QStringLiteral("n"), anzahl},
         {QStringLiteral("s"), double(cents) / 100.0},
         {QStringLiteral("idx"), sepaIndex}});
}

// Finds the file a row belongs to. It throws NoCurrentRecord when the ID is gone, so editing or
// deleting a removed row fails instead of changing nothing.
QVariant postenDatei(Database &db, qint64 id)
{
    const QVariant sepaIndex = db.scalar(QStringLiteral("SELECT SEPAIndex FROM SEPADetaildaten WHERE ID = :id"),
                                         {{QStringLiteral("id"), id}});
    if (!sepaIndex.isValid())
        throw DbError(DbErrorCode::NoCurrentRecord, QStringLiteral("Die Buchung ist nicht mehr im Archiv."));
    return sepaIndex;
}

} // namespace

void sepaPostenLoeschen(Database &db, qint64 id)
{
    Transaction transaction(db);
    const QVariant sepaIndex = postenDatei(db, id);
    // The delete and the recount share one transaction, so the committed header always matches the
    // remaining rows.
    db.execute(QStringLiteral("DELETE FROM SEPADetaildaten WHERE ID = :id"), {{QStringLiteral("id"), id}});
    kopfNachfuehren(db, sepaIndex);
    transaction.commit();
}

// Keys are checked before the transaction starts, so an unknown column throws without touching the
// database. Parameters are numbered by position in the sorted map: {Betrag, IBAN} gives "Betrag =
// :v0, IBAN = :v1". An empty map still checks that the row exists. Only a change to Betrag
// refreshes the header.
void sepaPostenAendern(Database &db, qint64 id, const QVariantMap &changes)
{
    QStringList sets;
    QVariantMap params {{QStringLiteral("id"), id}};
    int n = 0;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it, ++n) {
        // Column names come from this fixed list only, never from the caller's text.
        const int known = sepaPostenAenderbar().indexOf(it.key());
        if (known < 0)
            throw DbError(DbErrorCode::ItemNotFound,
                          QStringLiteral("Die Spalte %1 kann nicht geändert werden.").arg(it.key()));
        // Uses the list's own column string, so no text from the caller reaches the SQL.
        sets << QStringLiteral("%1 = :v%2").arg(sepaPostenAenderbar().at(known)).arg(n);
        params.insert(QStringLiteral("v%1").arg(n), it.value());
    }
    Transaction transaction(db);
    const QVariant sepaIndex = postenDatei(db, id);
    if (!sets.isEmpty())
        db.execute(QStringLiteral("UPDATE SEPADetaildaten SET %1 WHERE ID = :id").arg(sets.join(QStringLiteral(", "))),
                   params);
    if (changes.contains(QStringLiteral("Betrag")))
        kopfNachfuehren(db, sepaIndex);
    transaction.commit();
}

// Builds "ID-yyMMdd-HHmm" from the moment. When the database has SEPAKoepfe, it appends -2, -3 and
// so on until neither SEPAKoepfe nor SEPANachrichtenIDs (if present) knows the candidate. Without
// a usable database the base is returned unchecked.
QString sepaNachrichtenId(Database *db, const QDateTime &moment)
{
    const QString base = QStringLiteral("ID-") + moment.toString(QStringLiteral("yyMMdd-HHmm"));
    if (!db || !db->isOpen() || !db->hasTable(QStringLiteral("SEPAKoepfe")))
        return base;
    const bool issued = db->hasTable(QStringLiteral("SEPANachrichtenIDs"));
    QString candidate = base;
    for (int n = 2;; ++n) {
        const QVariantMap id {{QStringLiteral("id"), candidate}};
        if (!db->scalar(QStringLiteral("SELECT 1 FROM SEPAKoepfe WHERE NachrichtenID = :id"), id).isValid()
            && (!issued
                || !db->scalar(QStringLiteral("SELECT 1 FROM SEPANachrichtenIDs WHERE NachrichtenID = :id"), id)
                        .isValid()))
            return candidate;
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
}

// Locks the range row before picking and recording the identifier, so two writers cannot both take
// the same free candidate. Without SEPANachrichtenIDs nothing is recorded here, and the check
// rests on the header's NachrichtenID alone.
QString sepaNachrichtenIdAusgeben(Database &db, const QDateTime &moment, qint32 sepaIndex, const QString &datei)
{
    Transaction transaction(db);
    // Every writer draws under the same row lock, on the server as on SQLite, where the
    // transaction holds the write lock from its start anyway.
    db.execute(QStringLiteral("UPDATE NummernKreise SET Wert = Wert WHERE Schluessel = 'SEPAIndex'"));
    const QString id = sepaNachrichtenId(&db, moment);
    if (db.hasTable(QStringLiteral("SEPANachrichtenIDs")))
        db.execute(QStringLiteral("INSERT INTO SEPANachrichtenIDs (NachrichtenID, SEPAIndex, Dateiname, DatumAnlage) "
                                  "VALUES (:id, :idx, :datei, :anlage)"),
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("idx"), sepaIndex},
                    {QStringLiteral("datei"), datei},
                    {QStringLiteral("anlage"), Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
    transaction.commit();
    return id;
}
