#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

// What a bank reports about one payment the program wrote, or about a whole file or payment
// block: an entry of a statement or notification (camt.053, camt.054) that returns a direct
// debit or a transfer, or a rejection of a status report (pain.002). Only what the report
// carries is filled; amounts are whole cents, -1 when not reported.
struct BankReportEntry
{
    enum class Scope {
        Transaction, // one payment
        PaymentBlock, // every payment of the named payment block (pain.002)
        File, // every payment of the named message (pain.002)
    };
    Scope scope = Scope::Transaction;
    bool statusReport = false; // a rejection of a status report (pain.002), not a booking
    bool booked = true; // camt: false for an entry the bank has not booked yet (INFO, PDNG, FUTR)
    QString status; // camt: the entry's status as reported ("BOOK", "PDNG", …)
    QString art; // "DD" or "TRF" when the report tells which, else empty
    QString originalMessageId; // the message identifier of the file it answers, when reported
    QString originalPaymentInfoId; // pain.002: the payment block's identifier
    int originalCount = -1; // pain.002: the number of transactions of the file it answers
    qint64 originalSumCents = -1; // pain.002: the control sum of the file it answers
    QString endToEndId;
    QString mandate;
    QString account; // the client's account the entry was booked on (IBAN)
    QString counterpartyIban; // the debtor's account of a direct debit, the creditor's of a transfer
    QString counterpartyName;
    qint64 originalCents = -1; // the amount of the original payment
    QString currency; // the currency of that amount, when reported ("EUR", "CHF")
    qint64 returnedCents = -1; // the amount booked back
    qint64 chargesCents = -1; // charges of the return, when reported
    QDate originalDate; // a date of the original payment (collection or settlement), when reported
    QDate returnDate; // booking date of the return, or the date of the status report
    QString reason; // the ISO reason code, or the bank's own reason text
    QString additionalInfo; // the bank's words on the reason (AddtlInf), e.g. behind NARR
    QString reference; // the bank's reference of the entry, for the user

    // One line for the user: what the entry carried.
    QString describe() const;
};

// One report document: a file of its own or one member of a ZIP file.
struct BankReport
{
    QString source; // the file; "archive.zip/member.xml" for a member of a ZIP file
    QString messageType; // "camt.054.001.08", "pain.002.001.03", …
    QString messageId;
    QDate created;
    QList<BankReportEntry> entries; // only returns and rejections; other bookings are left out
};

struct BankReportRead
{
    QList<BankReport> reports;
    QString error; // why the file cannot be read; then `reports` is empty
    QStringList skipped; // members of a ZIP file that were not read, each with the reason

    bool ok() const { return error.isEmpty(); }
};

// Limits that keep a hostile file from filling the memory. Real bank files are far smaller:
// a camt file of tens of thousands of entries takes a few megabytes. Sizes are counted while
// reading, never taken from the file system or a ZIP directory alone.
namespace BankReportLimits {
constexpr qint64 maxDocumentBytes = 16 * 1024 * 1024; // one XML document, also unpacked
constexpr qint64 maxTotalBytes = 64 * 1024 * 1024; // a ZIP file, and all its members together unpacked
constexpr int maxMembers = 2000;
} // namespace BankReportLimits

// The message types the reader knows: camt.052, camt.053 and camt.054 in versions .001.02 to
// .001.08, pain.002 in versions .001.03 to .001.12.
const QStringList &bankReportTypes();

// Reads a camt.052, camt.053, camt.054 or pain.002 document (versions in bankReportTypes()),
// or a ZIP file of them. Each member of a ZIP file is read on its own: members that are no
// such document are named in `skipped` with the reason, and only a ZIP file without any
// readable member gives an error. XML is parsed without network access, without loading a
// DTD and without substituting entities; a document that declares a DTD is refused.
BankReportRead readBankReportFile(const QString &path);
// The same for bytes already read; `source` names them in messages and reports.
BankReportRead readBankReportData(const QByteArray &data, const QString &source);
