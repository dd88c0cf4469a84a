#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class Database;
class QByteArray;
class QFile;

// Holds the folder that receives a SEPA file for one run, so that two runs (of this or of
// another process) never replace, back up or reconcile the same files at once. The kernel
// releases it when the process dies, so a crashed run never blocks the next one.
class SepaOrdnerSperre
{
public:
    // `warten`: wait until the folder is free; else only take it when it is free now.
    SepaOrdnerSperre(const QString &ordner, bool warten);
    ~SepaOrdnerSperre();
    SepaOrdnerSperre(const SepaOrdnerSperre &) = delete;
    SepaOrdnerSperre &operator=(const SepaOrdnerSperre &) = delete;

    bool gehalten() const { return m_gehalten; }
    QString fehler() const { return m_fehler; } // why the folder cannot be used
    // Makes the renames done in the folder durable.
    void ordnerSichern() const;

private:
    int m_fd = -1;
    bool m_gehalten = false;
    QString m_fehler;
};

// How one SEPA file reaches its path: the document is first written and synced as a draft
// beside it, created new (never through a link that someone placed there); the backup name of
// an existing file is chosen (the first free one of the day, so no older backup is ever
// replaced); after the archive's commit the file is copied there under a temporary name and
// linked to that name when complete, and the draft renamed to the path. Whatever is not
// published when the object goes out of scope (the draft, the backup of a file that was not
// replaced) is removed again.
class SepaDateiAblage
{
public:
    explicit SepaDateiAblage(const QString &pfad);
    ~SepaDateiAblage();
    SepaDateiAblage(const SepaDateiAblage &) = delete;
    SepaDateiAblage &operator=(const SepaDateiAblage &) = delete;

    bool entwurfSchreiben(const QByteArray &bytes, QString *fehler);
    // The same in pieces, while the document is still being built: open, append, then
    // finish, which syncs it. A draft not finished is removed like any unpublished one.
    bool entwurfOeffnen(QString *fehler);
    bool entwurfAnhaengen(const char *data, qsizetype size, QString *fehler);
    bool entwurfAbschliessen(QString *fehler);
    // Chooses the backup name when a file is at the path; nothing is copied yet.
    void sicherungVorsehen(const QDate &datum);
    bool sichern(QString *fehler);
    bool veroeffentlichen(const SepaOrdnerSperre &sperre, QString *fehler);

    QString entwurf() const { return m_entwurf; }
    QString sicherung() const { return m_sicherung; }
    QString vorgesehen() const { return m_vorgesehen; } // the backup name chosen before copying
    // The message identifier of the file being replaced, read when the backup was chosen.
    QString bisherigeNachrichtenId() const { return m_bisherigeId; }

private:
    // Creates the draft new (never through a link); the open descriptor, or -1 with the reason.
    int entwurfAnlegen(QString *fehler);

    QString m_pfad;
    QString m_entwurf;
    QString m_sicherung;
    QString m_vorgesehen;
    QString m_bisherigeId;
    QDate m_datum;
    bool m_entwurfAngelegt = false;
    std::unique_ptr<QFile> m_entwurfDatei; // the draft being written in pieces
    bool m_gesichert = false;
    bool m_veroeffentlicht = false;
};

// The draft that a run writes beside the file of `pfad` before publishing it.
QString sepaEntwurfPfad(const QString &pfad);
// The first free backup name of the day for `pfad`: the dated name, then "_2", "_3" … before
// ".XML".
QString sepaFreieSicherung(const QString &pfad, const QDate &datum);
// Copies `pfad` to `sicherung`, or to the first free name of the day when that is taken: the
// copy is written and synced under a temporary name in the folder and only then given its
// name, so a backup name never holds a partial copy. The copy's path, or empty with `fehler`.
QString sepaSicherungAnlegen(const QString &pfad, const QString &sicherung, const QDate &datum, QString *fehler);
// True when the file at `pfad` is a SEPA file whose group header carries `nachrichtenId`.
bool sepaDateiTraegt(const QString &pfad, const QString &nachrichtenId);
// The message identifier in the group header of the SEPA file at `pfad`; empty when none.
QString sepaNachrichtenIdDerDatei(const QString &pfad);
// The backup copies of `pfad` that lie in its folder, of any day.
QStringList sepaSicherungen(const QString &pfad);

// Settles the archived files whose publication a crash interrupted, in the folders of pending
// files and in those a run noted while it wrote a draft there, when no other run holds them
// right now; see sepaOrdnerAbgleichen. Other folders hold nothing to settle; a run settles its
// own folder before it writes there in any case. A pending file whose folder cannot be reached
// is named at every start until it is settled. Returns one line per entry that was published
// late, taken back or is still pending.
QStringList SepaArchivAbgleichen(Database &db);

// Settles one folder while its lock is held: an entry whose file (or a backup copy of it)
// carries its message identifier only loses its mark; a complete draft is published; otherwise
// the entry is taken back. Drafts that no mark names and temporary copies of interrupted runs
// are removed. Without an open database only the temporary copies go.
QStringList sepaOrdnerAbgleichen(Database *db, const QString &ordner, const SepaOrdnerSperre &sperre);

// Points the archive entries that carry `nachrichtenId` and name `von` at `nach`, where their
// file now lies.
void sepaArchivDateiVerschoben(Database &db, const QString &von, const QString &nach, const QString &nachrichtenId);

// A named step of publishing a file at which a test run ends the process hard, as a crash
// would; set by ZAHLORIX_TEST_ABBRUCH.
void sepaAbbruchpunkt(const char *schritt);
