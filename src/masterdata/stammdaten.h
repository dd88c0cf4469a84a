#pragma once

#include "db/cursor.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Database;

// What the master-data windows (address book, clients, accounting accounts) do with their
// rows: open them, find a row by typing, save the values a window gathered and delete a row.
// Writes throw DbError with a description the window shows after its own message.

// The IBAN for a bank code and account number typed into a window: nothing while one of them
// is empty; the IBAN when both fit the lengths of the country's layout; an empty text when
// they do not, since an IBAN left from other numbers would no longer belong to them.
std::optional<QString> IbanAusEingabe(Database &db, const QString &land, const QString &blz, const QString &konto);

// What a typed IBAN tells of its account: country, bank code and account after the country's
// layout, bank name and BIC from the bank directory (empty when the directory does not know
// the bank). Nothing when the IBAN's country has no layout.
struct KontoAusIban
{
    QString iban; // without blanks, in capitals
    QString land;
    QString blz;
    QString konto;
    QString bankname;
    QString bic;
};
std::optional<KontoAusIban> KontoAusIbanErmitteln(Database &db, const QString &iban);

// Whether a typed IBAN can be right: check digits, and the length of its country's layout
// where the country table has one. Blanks and small letters do not matter.
bool IbanEingabeGueltig(Database &db, const QString &iban);

// Bank code and account number are asked for only where the IBAN is made of them: a German
// account. A foreign IBAN stands for itself.
bool BankleitzahlNoetig(const QString &iban);

// Moves to the first row, in cursor order, whose column contains the text anywhere, without
// regard to case; the position stays on no match.
bool EnthaltendSuchen(Cursor &cursor, const QString &column, const QString &text);

// A stored date (ISO, or an older "dd.MM.yyyy" text) as the windows show it; empty for none.
QString DatumAnzeige(const QVariant &stored);
// A stored moment with its time, in the date format of the language ("dd.MM.yyyy HH:mm:ss" in
// German, "yyyy-MM-dd HH:mm:ss" in English); other texts as they stand.
QString ZeitpunktAnzeige(const QVariant &stored, const QString &languageCode);

// One list of the windows' first tab: its rows as shown and their total in cents.
struct ZahlungsListe
{
    QList<QStringList> rows;
    qint64 cents = 0;
};

// The archived transactions of one payee: the file's execution date, remittance text, amount
// as the client sees it (direct debits positive, credit transfers negative) and archive key,
// newest first.
ZahlungsListe EmpfaengerZahlungen(Database &db, const QString &mandat, const QString &iban);
// The archived files of one client: execution date, kind, type, transactions, amount
// (direct debits positive) and archive key, newest first.
ZahlungsListe MandantDateien(Database &db, const QString &kontoinhaber, const QString &sepaId, const QString &iban);
// The "Typ" column of a client's file: the kind of direct debit, "..." for a transfer.
QString DateiTyp(const QString &art, const QString &lastCode);

// The address book by mandate reference.
Cursor AdressbuchOeffnen(Database &db);
// Moves to the entry of that mandate reference and IBAN (without regard to case).
bool AdressbuchEintragFinden(Cursor &book, const QString &mandat, const QString &iban);
// Saves a payee: as a new entry, or into the cursor's current entry, where only the columns
// whose value changed are written. `werte` maps columns to texts; AusstellungsDatum is a
// date text ("dd.MM.yyyy" or ISO) stored as a date, empty as none; an empty Fibukonto is "*".
void AdressbuchSpeichern(Cursor &book, const QVariantMap &werte, bool neu);

// The clients in the table's own order.
Cursor MandantenOeffnen(Database &db);
// Saves a client as a new row or into the cursor's current row (changed columns only). A
// name that another client holds already (without regard to case) is refused with
// DbErrorCode::Duplicate, and a renamed client's bookings carry the new name along.
void MandantSpeichern(Cursor &clients, const QVariantMap &werte, bool neu);
// The ID of another client than `ausser` named so (without regard to case and outer blanks).
std::optional<qint64> MandantMitNamen(Database &db, const QString &name, qint64 ausser = 0);

enum class Loeschen { Geloescht, LetzterMandant, StandardKonto };
// Deletes the current client unless it is the only one.
Loeschen MandantLoeschen(Cursor &clients);

// The accounting accounts in the table's own order.
Cursor FibukontenOeffnen(Database &db);
// Saves an account under its number: into the row of that number, else as a new row. An
// empty number is refused. A number typed in other capitals than stored renames the account,
// and the payees of the address book that hold it follow in the same transaction.
void FibukontoSpeichern(Cursor &accounts, const QVariantMap &werte);
// Deletes the current account unless its row is the account "*".
Loeschen FibukontoLoeschen(Cursor &accounts);
