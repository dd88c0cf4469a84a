#pragma once

#include "import/sourcerow.h"

#include <QByteArray>
#include <QString>

class Database;

// The reader of DTAUS files: 128-character blocks with one header record "A", the payment
// records "C" and one trailer record "E". Bytes are taken one to one (Latin-1); in names and
// texts the DIN 66003 characters "[ \\ ] ~ { | }" are read as the umlauts and sharp s they
// stand for.
//
// `land` is the country selected in the workspace's header field (may be empty). `db` is the
// open main database, or nullptr when there is none: then the header's bank data stay empty
// and no bank code is checked.

// Reads a whole file: A, C and E record in this order. Failure leaves message 33 (rows read
// so far stay); unknown bank codes give message 76 with their count. When one of the E
// record's control fields (count, sum of account numbers, sum of bank codes, euro sum)
// differs from the C records read, `abweichung` holds both and message 79 shows them; the
// rows stay.
SourceReadResult DTAUSEinlesen(const QString &path, const QString &land, Database *db);
// The same for the bytes of a file.
SourceReadResult DTAUSLesen(const QByteArray &data, const QString &land, Database *db);

// The header fields from the A record (128 characters).
HeaderValues AusgabeA(const QString &aRecord, const QString &land, Database *db);

// Appends one source row per C record of the C section (the characters between A and E
// The control fields of an E record, or the same figures of the C records read.
struct DtausSumme
{
    int anzahl = 0; // number of C records
    double summe = 0; // the euro total
    qint64 cents = 0; // the same in cents
    qint64 konten = 0; // sum of the payees' or debtors' account numbers
    qint64 bankleitzahlen = 0; // sum of their bank codes
};

// Appends one source row per C record of the C section (the characters between A and E
// record, `length` of them). `recordLength` receives each record's physical length,
// `gelesen` the control figures of the records read. Returns false, with the reason in
// `error`, when a record is cut short, a record length, amount, bank code or account number
// is no number, or the file holds more than 32,767 records; the rows before stay.
bool AusgabeC(const QString &cSection, qsizetype length, int &recordLength, const QString &land, SourceList &rows,
              QString *error = nullptr, DtausSumme *gelesen = nullptr);

// The control fields of the E record (128 characters), each read at its own position; the
// reserve fields between and after them are not read. False, with the field named in
// `error`, when one of them is no number.
bool AusgabeE(const QString &eRecord, DtausSumme &summe, QString *error = nullptr);

// Marks every row whose bank code, as it stands, is not in the bank directory and returns
// how many it marked.
int BankleitzahlenPruefen(SourceList &rows, Database &db);
