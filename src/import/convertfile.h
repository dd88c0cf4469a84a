#pragma once

#include "import/conversion.h"
#include "import/sourcerow.h"
#include "sepa/sepacodes.h"
#include "sepa/sepawriter.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The conversion road without a window: read a DTAUS, text or CSV file, take every row,
// complete it as the workspace's transfer does, refuse when a bank is unknown, an IBAN is bad
// or a DTAUS file's control figures disagree, and write (and archive) the SEPA file through
// the file writer. Amounts are read in the default locale (QLocale()).

enum class InputFormat { Dtaus, Text, Csv };

// An ordering party of table Anweisender.
struct Mandant
{
    QString Kontoinhaber;
    QString Land;
    QString BLZ;
    QString Konto;
    QString IBAN;
    QString BICFI;
    QString Bankname;
    QString SEPAID;
    QString Strasse;
    QString HausNr;
    QString PLZ;
    QString Ort;
};

// The first client of that name; nothing when there is none.
std::optional<Mandant> MandantSuchen(Database &db, const QString &kontoinhaber);

struct ConvertJob
{
    QString input;
    InputFormat format = InputFormat::Csv;
    ImportSettings settings;
    // The ordering party; for a DTAUS file without one the A record gives it.
    std::optional<Mandant> mandant;
    // The kind; without one, the DTAUS A record's ("LK" direct debit, "AK"/"GK" transfer),
    // direct debit for text and CSV files.
    std::optional<SepaArt> art;
    QDate ausfuehrungsdatum; // invalid: the date the SEPA dialog proposes for kind and instrument
    QString lastCode = QStringLiteral("CORE");
    QString lastType = QStringLiteral("FRST");
    QString referenz; // empty: the message identifier and the block number
    bool archivieren = true;
    QString ordner;
    // Lines skipped for an empty first field (they hold a payment without its mandate) refuse
    // the file unless this is set; then the file is written without them and they are named.
    bool skipIncomplete = false;
};

struct ConvertResult
{
    enum class Status {
        Written, // the file was written (and archived)
        ReadFailed, // the input could not be read completely
        ControlMismatch, // a DTAUS E record disagrees with the C records read
        TransferFailed, // a row could not be completed
        BadRows, // rows with an unknown bank or a bad IBAN; nothing written
        NoKind, // the file names no kind and none was given
        NoRows, // the file holds no payment
        IncompleteRows, // lines holding data were skipped for an empty first field
        WriteFailed, // the writer refused or failed; see `sepa`
        BadDate, // the given date is past or no settlement day; nothing read
    };
    Status status = Status::ReadFailed;
    QString message; // what went wrong, one or more lines; empty after success
    QStringList badRows; // "line<TAB>mandate<TAB>name<TAB>reason" per row (DTAUS: record number)
    // What the reader passed over (skipped lines, when skipIncomplete allowed them) and what the
    // writer changed to fit the banks' rules (characters replaced, texts cut).
    QStringList warnings;
    bool amountsFailed = false; // an amount could not be read
    int rows = 0;
    SepaResult sepa;

    bool written() const { return status == Status::Written; }
};

ConvertResult convertFile(const ConvertJob &job, Database &db);
