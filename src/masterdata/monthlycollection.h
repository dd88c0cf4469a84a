#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
struct MailAccount;

// The monthly road of a client who collects the same debtors every month: the bookings of one
// month are carried over into the next, every debtor gets an advance notice by e-mail, then the
// file is written from the bookings window as before.

// What carrying a month over did.
struct UebertragErgebnis
{
    int uebertragen = 0;
    QList<qint64> neueIds; // the new open bookings, in the source's order
    QStringList ausgelassen; // one line per booking left out, with the reason
    // The target month holds bookings carried from the source month already: nothing was
    // carried; the caller asks and calls again with `erneut` set.
    bool bereitsUebertragen = false;
    QString fehler; // nothing to carry (no bookings in that month, same month twice)
};

// Takes the client's bookings of the month `von` (open or archived; any day of the month names
// it) as open bookings of the month `nach`, on the same day of that month, each with the next
// sequence type: "RCUR" for a mandate collected before, else "FRST". A booking whose last type
// was "FNAL" or "OOFF" is not carried, nor one whose mandate's last collection came back for a
// reason that forbids a new one; each is named in `ausgelassen`. All in one transaction; a
// month carried over already is carried again only with `erneut`. Throws DbError.
UebertragErgebnis BuchungenUebertragen(Database &db, qint64 mandantId, const QDate &von, const QDate &nach,
                                       bool erneut = false);

// The sequence type of the next collection of a mandate for the client: "RCUR" when a file of
// the client collected it before, else "FRST". Throws DbError.
QString NaechsterSequenztyp(Database &db, qint64 mandantId, const QString &mandat);
// Why the mandate may not be collected again (its last collection came back for such a
// reason), in the program's language; empty when it may. Throws DbError.
QString EinzugGesperrt(Database &db, qint64 mandantId, const QString &mandat);

// The amount as a notice shows it, from whole cents: "1.234,50 €" in German, "EUR 1,234.50"
// in English.
QString VorabinfoBetrag(qint64 cents, bool deutsch);

// One debtor's advance notice: an open booking or a row of an archived file.
struct Vorabinfo
{
    qint64 buchungId = 0; // Buchungen.ID of an open booking, else 0
    qint32 sepaIndex = 0; // an archived row: its file and position
    int pos = 0;
    QString name;
    QString email; // empty: the debtor has to be told by letter
    QString mandat;
    QString verwendungszweck;
    qint64 cents = 0;
    QDate faellig; // the collection date announced
    QDateTime gesendetAm; // the notice sent before, if any
    QString gesendetAn;
    QDate gesendetFuer;

    // A notice for this collection date went out already.
    bool benachrichtigt() const { return gesendetAm.isValid() && gesendetFuer == faellig; }
};

// The notice template of a client in one language; the placeholders {Name}, {Betrag},
// {Datum}, {Mandat}, {GlaeubigerId} and {Verwendungszweck} are filled per debtor.
struct VorabinfoVorlage
{
    QString betreff;
    QString text;
};

// The debtors of one run with what every notice needs.
struct VorabinfoLauf
{
    qint64 mandantId = 0;
    QString kontoinhaber;
    QString glaeubigerId;
    int vorlauftage = 14;
    QList<Vorabinfo> zeilen;
};

// The client's open bookings (those booked in the month of `monat` when it is valid), each
// announced for the collection date `faellig`. Throws DbError.
VorabinfoLauf VorabinfoAusBuchungen(Database &db, qint64 mandantId, const QDate &monat, const QDate &faellig);
// The rows of an archived direct-debit file, announced for its collection date; the client is
// the one the file was written for. `fehler` is set when there is no such file. Throws DbError.
VorabinfoLauf VorabinfoAusArchiv(Database &db, qint32 sepaIndex, QString *fehler);

// The client's template in one language; the program's default where the client has none.
VorabinfoVorlage VorabinfoVorlageLaden(Database &db, qint64 mandantId, bool deutsch);
// The program's default template in one language.
VorabinfoVorlage VorabinfoStandardVorlage(bool deutsch);
void VorabinfoVorlageSpeichern(Database &db, qint64 mandantId, bool deutsch, const VorabinfoVorlage &vorlage);
// The client's notice period in days (14 when none is set).
int Vorlauftage(Database &db, qint64 mandantId);
void VorlauftageSpeichern(Database &db, qint64 mandantId, int tage);

// The template with the placeholders filled for one debtor.
QString VorlageFuellen(const QString &vorlage, const Vorabinfo &zeile, const QString &glaeubigerId, bool deutsch);

// The earliest collection date a notice sent on `versand` allows: the first TARGET2 day at
// least `vorlauftage` days later.
QDate FruehesterEinzug(const QDate &versand, int vorlauftage);
// The guard's text when `faellig` lies closer to `versand` than the notice period allows
// (naming the earliest allowed date); empty when the date is fine.
QString EinzugZuFrueh(const QDate &faellig, const QDate &versand, int vorlauftage);

// What a notice run did: one line per debtor in each list.
struct VorabinfoErgebnis
{
    QStringList gesendet; // "Name <address>"
    QStringList ohneAdresse; // "Name (mandate)": to be told by letter
    QList<Vorabinfo> ohneAdresseZeilen;
    QStringList bereits; // notified for this date before: not sent again
    QStringList fehler; // "Name <address>: reason"
};

// Sends one notice to each debtor of the run not yet notified for its date, through the
// account, and stores with each row when and to whom it went. Throws DbError only when a
// sent notice cannot be recorded.
VorabinfoErgebnis VorabinfoSenden(Database &db, const MailAccount &account, const VorabinfoLauf &lauf,
                                  const VorabinfoVorlage &vorlage, bool deutsch);
// The postal address of a debtor from the address book (the entry of that mandate, with that
// name where several share it): the name, street and house number, post code and town; the
// name alone when the address book has none. Throws DbError.
QStringList VorabinfoAnschrift(Database &db, const Vorabinfo &zeile);

// The run's outcome as lines for a message box or the command line.
QStringList VorabinfoBericht(const VorabinfoErgebnis &ergebnis);
