#pragma once

#include "sepa/paymentrow.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// What the creation dialog hands to the writers: its header fields, the client's address,
// the two flags and the payment list. All texts as entered.
struct SepaAuftrag
{
    QString Ordner; // folder that receives the file
    QString Art; // "DD" or "TRF"
    QString Kontoinhaber; // the client: creditor of a direct debit, debtor of a transfer
    QString Bankname; // archive only
    QString IBAN;
    QString BICFI; // may be empty
    QString ReferenzID; // payment-information identifier; empty or NOTPROVIDED: MsgId + block
    QString Ausfuehrungsdatum; // date text ("dd.MM.yyyy" or "yyyy-MM-dd")
    QString SEPAID; // creditor identifier (direct debit)
    QString Kontrollsumme; // the list's total as shown ("1.234,50 €")
    QString AnzahlDatensaetze; // count as shown
    QString LastCode; // CORE, B2B
    QString LastType; // FRST, RCUR, OOFF, FNAL
    QString PainVersion; // "pain.008.001.08" / "pain.001.001.09"; empty takes the kind's
    QString Strasse;
    QString HausNr;
    QString PLZ;
    QString Ort;
    QString Land;
    bool Archivieren = false; // record the file and its transactions in the archive
    bool bolSave = false; // store every counterparty in the address book
    PaymentList Zeilen; // the payment list
};

// A row the writer refuses or changes, with its 1-based position in the list and the line of
// the file it was read from (0 when it came from no file).
struct SepaRowError
{
    int position = 0;
    QString name;
    QStringList reasons;
    int zeile = 0;
};

// The outcome of a writer run. Nothing is shown by the writers: the dialog or the command
// line shows `message` (empty after success).
struct SepaResult
{
    enum class Status {
        Written, // the file was saved (and archived when asked)
        InvalidInput, // header or rows break the banks' rules; nothing was written
        SchemaInvalid, // the document failed the schema of the schema folder; nothing written
        NoRows, // re-creation of an archive key without transactions
        Failed, // folder, file or database failure; nothing was written
    };
    Status status = Status::Failed;
    QString message;
    QStringList headerErrors; // faults of the header fields
    QList<SepaRowError> rowErrors; // faults of the rows, in list order
    // What was written differently from the input (characters outside the banks' set
    // replaced, names cut to 70, texts to 140): warnings, the file is written all the same.
    QStringList headerWarnings;
    QList<SepaRowError> rowWarnings;
    // Direct debits whose mandate had no signature date: written with `angenommenesDatum`.
    // The lines of the file they came from (else their positions).
    QList<int> signaturAngenommen;
    QDate angenommenesDatum;
    QStringList schemaErrors;
    QString path; // the file (also when it was not written)
    QString backupPath; // the dated copy of the previous file, when one was made
    QStringList hinweise; // interrupted earlier runs in the folder that this run settled first
    qint32 sepaIndex = 0; // the new archive key, when archived
    QString msgId;
    int transactions = 0;
    bool schemaChecked = false; // a schema file was found and the document passed it

    bool written() const { return status == Status::Written; }
    // The warnings as lines of text, header first; empty when there are none.
    QStringList warnings() const;
    // The rows written with an assumed signature date in one line; empty when there are none.
    QString signatureNote() const;
};

// Writes one SEPA file from the payment list ("SEPA-LST.XML" or "SEPA-UEB.XML" in the folder),
// archives it when asked and updates the address book when asked, all or nothing: every row
// is checked first, the document is built in memory and validated against the schema folder's
// schema when there is one, and the file is saved in one step after the archive is committed.
SepaResult SepaDateiSchreiben(const SepaAuftrag &auftrag);
SepaResult SepaDateiSchreiben(const SepaAuftrag &auftrag, Database &db);

// Writes the archived file `sepaIndex` again with the dialog's header, a new message
// identifier and creation time and the dialog's execution date; not archived again.
SepaResult SepaDateiNeuSchreiben(const SepaAuftrag &auftrag, qint32 sepaIndex);
SepaResult SepaDateiNeuSchreiben(const SepaAuftrag &auftrag, qint32 sepaIndex, Database &db);

// The postal-address block of a complete address (all five values non-blank after trimming),
// each value escaped; the empty text otherwise.
QString BuildPstlAdrXml(const QString &sStrasse, const QString &sHausNr, const QString &sPLZ, const QString &sOrt,
                        const QString &sLand, const QString &baseIndent);

// What a written file's run has to tell besides its path: the earlier runs it settled first and
// where the file it replaced went.
QStringList sepaErgebnisHinweise(const SepaResult &result);

// The path of the file the writers produce for a kind in a folder.
QString sepaDateiPfad(const QString &ordner, const QString &art);
// The dated copy's path of an existing file: ".XML" replaced by "_" ddMMyy + day of year.
QString sepaSicherungsPfad(const QString &pfad, const QDate &datum);
// True when a creditor identifier's check digits (third and fourth character) fit its country
// code and national part.
bool sepaGlaeubigerIdPruefen(const QString &id);
// "0000" formatting of a mandate reference: digit strings get at least four digits without
// further leading zeros (7 → 0007, 0012345 → 12345); other texts stay as they are.
QString sepaMandatFormat(const QString &mandat);
// A date text of a list or the archive ("dd.MM.yyyy", "yyyy-MM-dd", with or without time).
QDate sepaDatum(const QString &text);
