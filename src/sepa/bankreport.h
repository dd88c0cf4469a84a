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
    QString art; // "DD" or "TRF" when the report tells which, else empty
    QString originalMessageId; // pain.002: the message identifier of the file it answers
    QString originalPaymentInfoId; // pain.002: the payment block's identifier
    QString endToEndId;
    QString mandate;
    QString account; // the client's account the entry was booked on (IBAN)
    QString counterpartyIban; // the debtor's account of a direct debit, the creditor's of a transfer
    QString counterpartyName;
    qint64 originalCents = -1; // the amount of the original payment
    qint64 returnedCents = -1; // the amount booked back
    qint64 chargesCents = -1; // charges of the return, when reported
    QDate originalDate; // a date of the original payment (collection or settlement), when reported
    QDate returnDate; // booking date of the return, or the date of the status report
    QString reason; // the ISO reason code, or the bank's own reason text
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

    bool ok() const { return error.isEmpty(); }
};

// Limits that keep a hostile file from filling the memory.
namespace BankReportLimits {
constexpr qint64 maxDocumentBytes = 64 * 1024 * 1024; // one XML document, also unpacked
constexpr qint64 maxTotalBytes = 256 * 1024 * 1024; // all members of a ZIP file together, unpacked
constexpr int maxMembers = 2000;
} // namespace BankReportLimits

// The message types the reader knows.
const QStringList &bankReportTypes();

// Reads a camt.053, camt.054 or pain.002 document (versions in bankReportTypes()), or a ZIP
// file holding only such documents. All or nothing: a file with one document that cannot be
// read gives an error and no reports. XML is parsed without network access, without loading
// a DTD and without substituting entities; a document that declares a DTD is refused.
BankReportRead readBankReportFile(const QString &path);
// The same for bytes already read; `source` names them in messages and reports.
BankReportRead readBankReportData(const QByteArray &data, const QString &source);
