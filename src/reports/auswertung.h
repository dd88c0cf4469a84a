#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Database;

// The lists of the evaluations window: archived files, their single transactions and the
// manual bookings, each with the total of its amount column. Dates are bound as dates; an
// empty name or account stands for all of them ("*", the database layer's wildcard).

struct AuswertungsListe
{
    QList<QStringList> rows; // the cells as shown
    QList<qint32> keys; // SEPAIndex per row (files and transactions), 0 for bookings
    QList<bool> markiert; // per row: the bank returned it (files: one of its transactions)
    qint64 summeCent = 0; // the total of the amounts shown
};

// Files of a client (empty: all clients) executed between two dates; an invalid date is
// 01.01.2000 or 31.12.2999. Columns: Index, Nachrichten-ID, Art, Kontoinhaber, IBAN, Bank,
// Datum, Betrag (direct debits positive, transfers negative), Rückgaben (how many of its
// transactions came back, with their reason codes; empty when none).
AuswertungsListe SepaDateienListe(Database &db, const QString &kontoinhaber, const QDate &von, const QDate &bis);

// One month's totals of the statistics: direct debits and transfers apart, as positive sums.
struct Monatssumme
{
    QDate monat; // the first day of the month
    qint64 lastschriftenCent = 0;
    qint64 ueberweisungenCent = 0;
};

// The value axis of the month chart in whole euros: round steps (1, 2 or 5 times a power of
// ten, at least one euro) and a top of whole steps at or above the highest value, for about
// four steps. A highest value of 0 or less gives steps of 1 up to 1.
struct MonatsAchse
{
    qint64 schritt = 1;
    qint64 hoechstwert = 1;
};
MonatsAchse monatsAchse(double hoechsterWert);

// The statistics rows kept as plain values (amounts in cents, shared strings by number); a
// cell's text is made only when it is asked for, since a year may hold hundreds of thousands.
class StatistikZeilen
{
public:
    struct Daten;

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    int columnCount() const { return 12; }
    QString text(int row, int column) const;
    QStringList at(int row) const;

    std::shared_ptr<const Daten> daten;
};

struct StatistikListe
{
    StatistikZeilen rows;
    QList<qint32> keys; // SEPAIndex per row
    QList<bool> markiert; // per row: the bank returned it
    qint64 summeCent = 0; // the total of the amounts shown
    QList<Monatssumme> monate; // in calendar order, only months with transactions
};

// The transactions of the files of the files list (a client, empty: all) between two dates,
// every archived row, with the account of the payee in the address book under the same mandate
// and IBAN. `fibukonto` and `mandat` empty select all; `fibukonto` "*" the rows of payees with
// no account (or none in the address book). Columns: Index,
// Nachrichten-ID, Art, Name (the payee), IBAN, Bank, V.Zweck, Datum, Betrag (transfers
// positive, direct debits negative), Kontobezeichnung, Rückgabe (reason code and text in the
// program's language when the bank returned the transaction), Vorabinformation (when and to
// whom the advance notice went).
StatistikListe SepaStatistikListe(Database &db, const QString &kontoinhaber, const QDate &von, const QDate &bis,
                                  const QString &fibukonto, const QString &mandat);

// The bookings of a client (empty: all clients) whose booking date (for archived ones the
// collection date of their file; the signature date for bookings of earlier versions) lies
// between two dates, archived or open, newest first. An invalid
// date gives no rows. Columns: Mandat, Datum, Name, Verwendungszweck, IBAN, Betrag, Vorabinformation.
AuswertungsListe BuchungenListe(Database &db, const QString &mandant, const QDate &von, const QDate &bis, bool archiv);
