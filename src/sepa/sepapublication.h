#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Database;
class QByteArray;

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
// beside it; the backup name of an existing file is chosen (the first free one of the day, so
// no older backup is ever replaced); after the archive's commit the file is copied there and
// the draft renamed to the path. Whatever is not published when the object goes out of scope
// (the draft, the backup of a file that was not replaced) is removed again.
class SepaDateiAblage
{
public:
    explicit SepaDateiAblage(const QString &pfad);
    ~SepaDateiAblage();
    SepaDateiAblage(const SepaDateiAblage &) = delete;
    SepaDateiAblage &operator=(const SepaDateiAblage &) = delete;

    bool entwurfSchreiben(const QByteArray &bytes, QString *fehler);
    // Chooses the backup name when a file is at the path; nothing is copied yet.
    void sicherungVorsehen(const QDate &datum);
    bool sichern(QString *fehler);
    bool veroeffentlichen(const SepaOrdnerSperre &sperre, QString *fehler);

    QString entwurf() const { return m_entwurf; }
    QString sicherung() const { return m_sicherung; }

private:
    QString m_pfad;
    QString m_entwurf;
    QString m_sicherung;
    QDate m_datum;
    bool m_gesichert = false;
    bool m_veroeffentlicht = false;
};

// The draft that a run writes beside the file of `pfad` before publishing it.
QString sepaEntwurfPfad(const QString &pfad);
// The first free backup name of the day for `pfad`: the dated name, then "_2", "_3" … before
// ".XML".
QString sepaFreieSicherung(const QString &pfad, const QDate &datum);
// Copies `pfad` to `sicherung`, or to the first free name of the day when that is taken, synced;
// the copy's path, or empty with `fehler` set.
QString sepaSicherungAnlegen(const QString &pfad, const QString &sicherung, const QDate &datum, QString *fehler);
// True when the file at `pfad` is a SEPA file whose group header carries `nachrichtenId`.
bool sepaDateiTraegt(const QString &pfad, const QString &nachrichtenId);

// Settles the archived files whose publication a crash interrupted: a file that carries its
// entry's message identifier only loses the mark; a complete draft is published; otherwise
// the entry is taken back. Entries whose folder another run holds are left to that run.
// Returns one line per entry that was published late or taken back.
QStringList SepaArchivAbgleichen(Database &db);

// A named step of publishing a file at which a test run ends the process hard, as a crash
// would; set by ZAHLORIX_TEST_ABBRUCH.
void sepaAbbruchpunkt(const char *schritt);
