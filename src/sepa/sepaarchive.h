#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class Database;
struct SepaAuftrag;
class BatchStatement;

// One archived transaction: the values of a SEPADetaildaten row.
struct SepaArchivPosten
{
    int pos = 0;
    QString mandat; // the row's mandate, or the position when it has none
    QDate ausstellungsDatum;
    QString empfaenger; // the name as entered
    QString iban;
    QString bic; // empty becomes "BIC des Kunden fehlt"
    double betrag = 0;
    QString konto;
    QString blz;
    QString bankname;
    QString verwendungszweck; // transliterated, not escaped, not cut
    QString transactionsId; // "0001"
};

// The archive of one written file, in one transaction: ArchivBeginnen begins it (taking the
// write lock first), draws the key and the message identifier and writes the header row;
// ArchivPosten writes one transaction row with a statement prepared once; ArchivVormerken
// marks the file as not yet published; ArchivAbschliessen commits. Destroyed before the
// commit, it rolls back, so that no row and no drawn key of a failed run remains.
class SepaArchiv
{
public:
    explicit SepaArchiv(Database &db);
    ~SepaArchiv();
    SepaArchiv(const SepaArchiv &) = delete;
    SepaArchiv &operator=(const SepaArchiv &) = delete;

    // Throws DbError. `anzahl` and `summe` are the file's count and control sum; `moment` is
    // the creation time the message identifier is drawn for.
    qint32 ArchivBeginnen(const SepaAuftrag &auftrag, const QString &art, const QDate &ausfuehrungsdatum,
                          const QString &dateiname, const QDateTime &moment, int anzahl, double summe,
                          const QString &iban, const QString &bic);
    void ArchivPosten(const SepaArchivPosten &posten);
    // The file is committed together with this mark and published afterwards; the mark names
    // the draft and the backup, so that the next start can finish or take back the file. The
    // entry of the file being replaced (carrying `bisherigeId`) follows it to the backup.
    void ArchivVormerken(const QString &entwurf, const QString &sicherung, const QString &bisherigeId = {});
    void ArchivAbschliessen();
    void verwerfen(); // rolls back now

    qint32 sepaIndex() const { return m_sepaIndex; }
    QString nachrichtenId() const { return m_nachrichtenId; }
    bool offen() const { return m_open; }

private:
    Database &m_db;
    bool m_open = false;
    qint32 m_sepaIndex = 0;
    QString m_nachrichtenId;
    QString m_dateiname;
    QString m_art;
    QString m_moment; // one time stamp for the whole file
    QString m_user;
    QString m_computer;
    void finishInsert();

    std::unique_ptr<BatchStatement> m_insert; // prepared once per file
};

// Removes an archived file, its rows and its publication mark and gives its key back to the
// number range when it was the last one drawn; used when the file could not be saved after
// the archive's commit. The entry of the file that was to be replaced returns to its path.
// Its message identifier stays issued: the draft carried it.
void sepaArchivZuruecknehmen(Database &db, qint32 sepaIndex);
// Removes the publication mark once the file is in place.
void sepaArchivVeroeffentlicht(Database &db, qint32 sepaIndex);

// Deletes an archived file: its header row, its transaction rows and its returns, in one
// transaction.
// False when no file has that key.
bool sepaArchivLoeschen(Database &db, qint32 sepaIndex);

// Sets the number range of archive keys to the highest key that remains, so the next file
// gets the number after it (1 with an empty archive).
void sepaNummernkreisZuruecksetzen(Database &db);

// The columns of an archived transaction that the single-transaction editor may change.
const QStringList &sepaPostenAenderbar();

// Writes the given columns of one archived transaction (found by its ID) and nothing else:
// the creation stamps and the columns not named keep their values. Throws DbError; 3021 when
// the row no longer exists, 3265 for a column that may not be changed. A changed amount
// brings the file's header count and sum along in the same transaction.
void sepaPostenAendern(Database &db, qint64 id, const QVariantMap &changes);
// Deletes one archived transaction and brings its file's header count and sum along, in one
// transaction. Throws DbError; 3021 when the row no longer exists.
void sepaPostenLoeschen(Database &db, qint64 id);

// The message identifier "ID-YYMMDD-HHMM" of a moment, with "-2", "-3" … appended while it was
// issued before or an archived file carries it. Unique only when drawn inside a transaction
// that holds the write lock.
QString sepaNachrichtenId(Database *db, const QDateTime &moment);
// Draws the message identifier of a file that is about to be written and records it as issued,
// with the file's archive key (0 when not archived) and path; inside the caller's transaction
// when one is open, else in one of its own. Throws DbError.
QString sepaNachrichtenIdAusgeben(Database &db, const QDateTime &moment, qint32 sepaIndex, const QString &datei);
