#pragma once

#include "sepa/paymentrow.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;

// One booking of a client: a single payment kept until a SEPA file is written from it. Every
// action finds its row by ID, never by its texts, so two bookings of one mandate stay apart.
struct Buchung
{
    qint64 id = 0; // Buchungen.ID; 0 for one not yet stored
    qint64 mandantId = 0; // the client's Anweisender.ID: the key every list goes by
    QString mandant; // the client's Kontoinhaber, kept for reports and evaluations
    QString mandat;
    QDate datum; // the mandate's signature date
    QString name;
    QString verwendungszweck;
    qint64 betragCent = 0; // in whole cents; the table keeps euros
    QString bankname;
    QString blz;
    QString konto;
    QString iban;
    QString bicfi;
    QString email;
    bool archiviert = false;
    QString sequenztyp; // FRST, RCUR, OOFF or FNAL; empty for bookings of earlier versions
    QDate buchungsdatum; // the day booked or carried to; the collection date once archived
    QDate vorabinfoFaellig; // the collection date an advance notice announced, if one was sent
};

// The bookings of the client with that ID, open or archived, in the order they were entered.
// Throws DbError.
QList<Buchung> BuchungenLaden(Database &db, qint64 mandantId, bool archiv);

// Stores a new booking, open, and returns its ID. With `ersetzt` set, the open booking of
// that ID is deleted in the same transaction; an archived one is never touched. A booking
// without a client is refused (DbError), since no list would ever show it.
qint64 BuchungSpeichern(Database &db, const Buchung &buchung, qint64 ersetzt = 0);

// Deletes the booking of that ID; false when there is none.
bool BuchungLoeschen(Database &db, qint64 id);

// Marks the open bookings of these IDs as archived, in one transaction; bookings archived
// already stay as they are. With the archive key of the file that took them (the IDs in the
// file's order), each booking keeps that file and its position, its booking date becomes the
// file's collection date, its sequence type the file's, and an advance notice sent for it is
// recorded with the archived row as well. Returns how many were marked.
int BuchungenArchivieren(Database &db, const QList<qint64> &ids, qint32 sepaIndex = 0);

// The count and total of the client's open bookings, whatever the window shows.
struct BuchungsSumme
{
    int anzahl = 0;
    qint64 gesamtCent = 0;
};
BuchungsSumme OffeneBuchungenSumme(Database &db, qint64 mandantId);

// The booking as a row of a payment list (amount in the currency format, date as a date
// text, country from the IBAN).
PaymentRow ZahlungAusBuchung(const Buchung &buchung, const QLocale &locale = QLocale());
