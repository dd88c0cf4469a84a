#pragma once

#include "import/sourcerow.h"

#include <QByteArray>
#include <QString>

class Database;

// The reader of DTAUS files: 128-character blocks with one header record "A", the payment
// records "C" and one trailer record "E". Bytes are taken one to one (Latin-1); the
// characters DTAUS uses for umlauts stay as they are.
//
// `land` is the country selected in the workspace's header field (may be empty). `db` is the
// open main database, or nullptr when there is none: then the header's bank data stay empty
// and no bank code is checked.

// Reads a whole file: A, C and E record in this order. Failure leaves message 33 (rows read
// so far stay); unknown bank codes give message 76 with their count. When the E record's
// count or sum differs from the C records read, `abweichung` holds both and message 79 shows
// them; the rows stay.
SourceReadResult DTAUSEinlesen(const QString &path, const QString &land, Database *db);
// The same for the bytes of a file.
SourceReadResult DTAUSLesen(const QByteArray &data, const QString &land, Database *db);

// The header fields from the A record (128 characters).
HeaderValues AusgabeA(const QString &aRecord, const QString &land, Database *db);

// Appends one source row per C record of the C section (the characters between A and E
// record, `length` of them). `recordLength` receives each record's physical length, `cents`
// the sum of the amounts read. Returns false, with the reason in `error`, when a record is cut
// short, a record length or amount is no number, or the file holds more than 32,767 records;
// the rows before stay.
bool AusgabeC(const QString &cSection, qsizetype length, int &recordLength, const QString &land, SourceList &rows,
              QString *error = nullptr, qint64 *cents = nullptr);

struct DtausSumme
{
    int anzahl = 0; // number of C records the file states
    double summe = 0; // the file's euro total
    qint64 cents = 0; // the same in cents
};

// Count and total of the E record (128 characters); false when one of them is no number.
bool AusgabeE(const QString &eRecord, DtausSumme &summe);

// Marks every row whose bank code, as it stands, is not in the bank directory and returns
// how many it marked.
int BankleitzahlenPruefen(SourceList &rows, Database &db);
