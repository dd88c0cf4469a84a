#pragma once

#include "sepa/bankreport.h"
#include "sepa/paymentrow.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Returned and rejected payments of the archive (table SEPARueckgaben): read from the banks'
// files, matched to the archived transaction they concern, listed, and collected again where
// the reason allows it.

// One stored return, with the archived transaction it belongs to.
struct SepaRueckgabe
{
    qint64 id = 0; // SEPARueckgaben.ID
    qint32 sepaIndex = 0;
    int pos = 0;
    QString art; // "DD" or "TRF", of the archived file
    QString mandat; // as archived
    QString name; // SEPADetaildaten.Empfaenger
    QString iban;
    // Amounts in whole cents.
    qint64 archivBetragCent = 0; // the archived amount
    qint64 betragCent = 0; // the amount returned (the archived one when the bank did not say)
    std::optional<qint64> gebuehrenCent; // charges of the return, when reported
    QString grund; // reason code
    QDate datum; // date of the return or rejection
    QString quelle; // the file it was read from ("x.zip/member.xml" for a ZIP member)
    QString nachrichtentyp; // "camt.054.001.08", …
    QString referenz; // the bank's reference
    qint32 neuSepaIndex = 0; // the file that collected it again; 0 while none did
};

// What became of one entry of a bank's file.
struct SepaRueckgabeEintrag
{
    enum class Status {
        Matched, // stored now
        Known, // the transaction's return was stored before
        Unmatched, // no archived transaction fits
        Ambiguous, // several archived transactions fit; none is chosen
        NotBooked, // the bank has not booked the entry yet (camt INFO, PDNG, FUTR); nothing stored
    };
    Status status = Status::Unmatched;
    BankReportEntry entry;
    QString source; // the document it came from
    qint32 sepaIndex = 0; // Matched / Known
    int pos = 0;
    // Ambiguous, NotBooked: SEPAIndex and pos of each fitting row; pos 0 names a whole file
    QList<QPair<qint32, int>> candidates;
    QString grund; // Unmatched, Ambiguous, NotBooked: why, in the program's language

    // "nicht zugeordnet", "mehrdeutig (1/1, 2/1)", … in the program's language.
    QString statusText() const;
    // The status, why, and what the entry carried, for lists and the command line.
    QString text() const;
};

// The outcome of reading one file.
struct SepaRueckgabenImport
{
    QString datei;
    QString fehler; // the file could not be read or stored; nothing of it was stored
    int matched = 0;
    int known = 0;
    int unmatched = 0;
    int ambiguous = 0;
    int nichtGebucht = 0; // entries the bank has not booked yet
    QList<SepaRueckgabeEintrag> eintraege; // every entry: status reports from the nearest level out
    QStringList nichtGelesen; // members of a ZIP file that were not read, each with the reason

    bool ok() const { return fehler.isEmpty(); }
};

// Reads a bank's file (camt.052, camt.053, camt.054, pain.002 or a ZIP of them), matches each
// return or rejection to the archive and stores the matched ones, all in one transaction. An
// end-to-end id of the writer's own form ("ZX-<SEPAIndex>-<pos>") names its row directly,
// which must agree with the rest of the entry. Otherwise a status report finds its file by
// the message identifier (with count and control sum where two files share one); a rejected
// file or payment block marks every row of it, a rejected transaction its row by end-to-end
// id, each row with the reason of the nearest level. A camt entry is matched on everything it
// carries: the client's account, mandate, amount, end-to-end id, the counterparty's IBAN, the
// original message when the archive knows it, and a collection date not after the return; a
// row whose payment came back before by another return is no candidate. Entries the bank has
// not booked are listed and not stored. Each archived transaction is stored once, so reading
// a file again adds nothing.
SepaRueckgabenImport sepaRueckgabenEinlesen(Database &db, const QString &datei);

// The returns whose date lies in the period (an invalid date leaves that end open), ordered
// by date, SEPAIndex and pos. Throws DbError.
QList<SepaRueckgabe> sepaRueckgabenListe(Database &db, const QDate &von = {}, const QDate &bis = {});
// The returns of one archived file, ordered by pos. Throws DbError.
QList<SepaRueckgabe> sepaRueckgabenDerDatei(Database &db, qint32 sepaIndex);

// A new payment list for one client account, made of returned direct debits.
struct SepaWiedervorlage
{
    QString Kontoinhaber; // of the archived file: the creditor
    QString Bankname;
    QString IBAN;
    QString BICFI;
    QString SEPAID;
    QString LastCode; // of the archived file
    QString LastType; // of the archived file
    PaymentList Zeilen; // one row per return, from the archived transaction
    QList<qint64> rueckgaben; // the returns behind the rows, in row order
};

// The rows that may be collected again among the given returns, grouped by client account:
// direct debits whose reason allows a new collection (rueckgabeErneutEinziehbar) and that no
// later file collected yet. The amount is the archived one, plus the reported charges when
// `mitGebuehren` is set. `ausgelassen` receives one line per return left out, with the reason.
// Throws DbError.
QList<SepaWiedervorlage> sepaErneutEinziehen(Database &db, const QList<qint64> &rueckgaben, bool mitGebuehren,
                                             QStringList *ausgelassen = nullptr);
// Marks the returns as collected again by the archived file `neuerSepaIndex`. Throws DbError.
void sepaErneutEingezogen(Database &db, const QList<qint64> &rueckgaben, qint32 neuerSepaIndex);
