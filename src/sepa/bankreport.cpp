/*
 * Reads the bank files that report on payments into BankReport records, each holding one
 * BankReportEntry per return or rejection. The readable messages are the ISO 20022 camt.052,
 * camt.053 and camt.054 statements and notifications and the pain.002 status reports, plain or
 * packed in ZIP files. readBankReportFile reads a file within the size limits and hands the bytes
 * to readBankReportData, which sends ZIP data through readZip and each XML document through
 * readDocument. readDocument checks the parse, the DTD, the namespace and the root, then
 * dispatches to readCamt or readPain002. The tree helpers return empty text, -1 or an invalid date
 * for anything missing, so lookups chain without null checks.
 */
#include "sepa/bankreport.h"

#include "base/commonhelpers.h"
#include "base/ziplibrary.h"
#include "sepa/sepalanguage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <initializer_list>
#include <memory>

namespace {

// The namespace of every readable message starts with this; readDocument takes what follows it as
// the message type, for example "camt.053.001.02".
const QString kNamespacePrefix = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:");

// --- reading the document tree, by local names (the namespace is checked once at the root)

bool isElement(const xmlNode *n, const char *name)
{
    // Only the element's local name is compared; its namespace is not looked at.
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0;
}

// Returns the first matching direct child. Deeper descendants are not searched, and a null parent
// gives null.
xmlNode *child(xmlNode *parent, const char *name)
{
    for (xmlNode *c = parent ? parent->children : nullptr; c; c = c->next) {
        if (isElement(c, name))
            return c;
    }
    return nullptr;
}

// All matching direct children in document order; a null parent gives an empty list.
QList<xmlNode *> children(xmlNode *parent, const char *name)
{
    QList<xmlNode *> list;
    for (xmlNode *c = parent ? parent->children : nullptr; c; c = c->next) {
        if (isElement(c, name))
            list << c;
    }
    return list;
}

// Follows one direct child per name, as in {"Acct", "Id", "IBAN"}. The first missing step yields
// null, which text() turns into an empty string.
xmlNode *path(xmlNode *n, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        n = child(n, name);
        if (!n)
            return nullptr;
    }
    return n;
}

QString text(const xmlNode *n)
{
    if (!n)
        return {};
    // xmlNodeGetContent joins the texts of all descendants. simplified() collapses the line breaks
    // and indentation of pretty-printed files.
    xmlChar *content = xmlNodeGetContent(n);
    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(content)).simplified();
    xmlFree(content);
    return value;
}

QString text(xmlNode *n, std::initializer_list<const char *> names)
{
    return text(path(n, names));
}

// An ISO amount "1234.5" in whole cents; -1 for anything else, also for a third decimal that
// is not zero (euro amounts have two).
qint64 cents(const QString &value)
{
    // Up to 15 integer digits and 5 decimals, with no sign and no exponent: a negative or
    // malformed amount gives -1.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,15})(?:\\.(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return -1;
    // For example, "12.500" gives the fraction "500", chopped to "50", so 1250 cents; "12.5" gives
    // "5", padded to "50", also 1250; "12.505" keeps three digits and is refused. 15 digits times
    // 100 stay within qint64.
    QString fraction = m.captured(2);
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > 2)
        return -1;
    fraction = fraction.leftJustified(2, QLatin1Char('0'));
    return m.captured(1).toLongLong() * 100 + fraction.toLongLong();
}

QString attribute(const xmlNode *n, const char *name)
{
    if (!n)
        return {};
    // A missing attribute gives a null result, which fromUtf8 turns into an empty string.
    xmlChar *value = xmlGetProp(n, BAD_CAST name);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(value)).trimmed();
    xmlFree(value);
    return result;
}

// An amount element in cents; `currency` receives its Ccy attribute when it is one.
qint64 amount(xmlNode *n, QString *currency = nullptr)
{
    // A missing element and an unreadable amount both give -1, and the currency is then left as it
    // was.
    const qint64 value = n ? cents(text(n)) : -1;
    if (currency && value >= 0)
        *currency = attribute(n, "Ccy");
    return value;
}

// A date element, or a date-time one, or a choice of both (<Dt> / <DtTm>).
QDate date(xmlNode *n)
{
    if (!n)
        return {};
    // A Dt or DtTm child is preferred; otherwise the element's own text is read. Only the first
    // ten characters count, so a date-time keeps just its date part; anything that is not ISO
    // gives an invalid date.
    if (xmlNode *d = child(n, "Dt"))
        n = d;
    else if (xmlNode *dt = child(n, "DtTm"))
        n = dt;
    return QDate::fromString(text(n).left(10), Qt::ISODate);
}

QString iban(const QString &value)
{
    // Spaces are removed and letters upper-cased, so an IBAN written in groups equals its compact
    // form.
    QString t = value;
    t.remove(QLatin1Char(' '));
    return t.toUpper();
}

// A party's name: <Nm> directly (older versions) or inside <Pty>.
QString partyName(xmlNode *party)
{
    if (!party)
        return {};
    // A direct Nm wins over the one inside Pty; without either the name is empty.
    if (xmlNode *nm = child(party, "Nm"))
        return text(nm);
    return text(party, {"Pty", "Nm"});
}

QString reason(xmlNode *holder)
{
    // A coded reason (Cd) is preferred; the proprietary text (Prtry) is used only when there is no
    // code.
    xmlNode *rsn = child(holder, "Rsn");
    const QString code = text(rsn, {"Cd"});
    return code.isEmpty() ? text(rsn, {"Prtry"}) : code;
}

// The bank's words on a reason: every AddtlInf of the holder, in order.
QString additionalInfo(xmlNode *holder)
{
    QStringList lines;
    // Empty AddtlInf elements are dropped, so the join gives no doubled spaces.
    for (xmlNode *n : children(holder, "AddtlInf")) {
        const QString line = text(n);
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char(' '));
}

QString endToEnd(const QString &value)
{
    // The placeholder NOTPROVIDED, in any letter case, becomes empty, like a missing id.
    return value.compare(QLatin1String("NOTPROVIDED"), Qt::CaseInsensitive) == 0 ? QString() : value;
}

// --- camt.053 / camt.054

struct EntryFacts
{
    // The facts of one camt entry that each of its transactions inherits; -1 in amount and charges
    // means not given.
    QString account;
    QString art;
    QString status;
    // Set by readCamtEntry from the status: false for pending, informational and future entries.
    bool booked = true;
    bool returnCode = false; // the bank transaction code or the reversal mark says "return"
    qint64 amount = -1;
    QString currency;
    qint64 charges = -1;
    QDate bookingDate;
    QString reference;
};

// Sums all charges under a holder, in cents. The result is -1 when there is no Chrgs element or
// none of them has a readable amount, so 0 means charges given as zero.
qint64 chargesOf(xmlNode *holder)
{
    const QList<xmlNode *> chrgs = children(holder, "Chrgs");
    if (chrgs.isEmpty())
        return -1;
    qint64 sum = 0;
    bool any = false;
    for (xmlNode *c : chrgs) {
        // Newer versions give a total and records; older ones one amount per element.
        if (xmlNode *total = child(c, "TtlChrgsAndTaxAmt")) {
            const qint64 v = amount(total);
            if (v >= 0) {
                sum += v;
                any = true;
            }
            // With a total present, the records of that element are not added as well, so each
            // charge counts once.
            continue;
        }
        QList<xmlNode *> amounts;
        for (xmlNode *rcrd : children(c, "Rcrd"))
            amounts << child(rcrd, "Amt");
        if (xmlNode *amt = child(c, "Amt"))
            amounts << amt;
        for (xmlNode *amt : std::as_const(amounts)) {
            const qint64 v = amount(amt);
            if (v >= 0) {
                sum += v;
                any = true;
            }
        }
    }
    return any ? sum : -1;
}

// Builds one entry from a TxDtls element, or from the entry facts alone when tx is null. only says
// the transaction is the single one of its entry, so the entry's amount and charges may stand in
// for details it lacks; with several transactions, the entry's total belongs to none of them.
BankReportEntry camtTransaction(xmlNode *tx, const EntryFacts &facts, bool only)
{
    BankReportEntry e;
    e.art = facts.art;
    e.booked = facts.booked;
    e.status = facts.status;
    e.account = facts.account;
    e.returnDate = facts.bookingDate;
    e.reference = facts.reference;
    if (!tx) {
        e.returnedCents = facts.amount;
        e.chargesCents = facts.charges;
        // Without details, the original amount is the returned one less the charges: 5250 cents
        // returned with 250 cents of charges gives 5000. Without known charges the two are equal.
        e.originalCents = facts.amount >= 0 && facts.charges >= 0 ? facts.amount - facts.charges : facts.amount;
        e.currency = facts.currency;
        return e;
    }
    xmlNode *refs = child(tx, "Refs");
    e.endToEndId = endToEnd(text(refs, {"EndToEndId"}));
    e.mandate = text(refs, {"MndtId"});
    // The message the returned payment was sent in, when the bank passes it on.
    e.originalMessageId = text(refs, {"MsgId"});
    const QString txRef = text(refs, {"AcctSvcrRef"});
    // The transaction's own servicer reference replaces the entry's when it has one.
    if (!txRef.isEmpty())
        e.reference = txRef;

    xmlNode *amtDtls = child(tx, "AmtDtls");
    QString instructedCcy, transactionCcy, ownCcy;
    const qint64 instructed = amount(path(amtDtls, {"InstdAmt", "Amt"}), &instructedCcy);
    const qint64 transaction = amount(path(amtDtls, {"TxAmt", "Amt"}), &transactionCcy);
    const qint64 own = amount(child(tx, "Amt"), &ownCcy);
    e.chargesCents = chargesOf(tx);
    if (e.chargesCents < 0 && only)
        e.chargesCents = facts.charges;
    // The returned amount is the transaction's own Amt, then its TxAmt, then for a single
    // transaction the entry's amount; otherwise it is -1.
    e.returnedCents = own >= 0 ? own : transaction >= 0 ? transaction : only ? facts.amount : -1;
    // The original amount is the instructed amount first, then TxAmt, then the own Amt, and last,
    // for a single transaction, the entry's amount less its charges. The currency is taken from
    // whichever element gave the amount.
    if (instructed >= 0) {
        e.originalCents = instructed;
        e.currency = instructedCcy;
    } else if (transaction >= 0) {
        e.originalCents = transaction;
        e.currency = transactionCcy;
    } else if (own >= 0) {
        e.originalCents = own;
        e.currency = ownCcy;
    } else if (only && facts.amount >= 0) {
        e.originalCents = facts.charges >= 0 ? facts.amount - facts.charges : facts.amount;
        e.currency = facts.currency;
    }

    // The counterparty is the debtor of a returned direct debit, the creditor of a transfer.
    xmlNode *parties = child(tx, "RltdPties");
    // art was set by readCamtEntry from the transaction family or the credit/debit mark.
    const bool transfer = e.art == QLatin1String("TRF");
    e.counterpartyName = partyName(child(parties, transfer ? "Cdtr" : "Dbtr"));
    e.counterpartyIban = iban(text(parties, {transfer ? "CdtrAcct" : "DbtrAcct", "Id", "IBAN"}));
    // The account from the statement block wins; only without one is the own side read from the
    // parties, as the opposite of the counterparty.
    if (e.account.isEmpty())
        e.account = iban(text(parties, {transfer ? "DbtrAcct" : "CdtrAcct", "Id", "IBAN"}));
    // The date on which the original payment was settled between the banks.
    e.originalDate = date(path(tx, {"RltdDts", "IntrBkSttlmDt"}));
    // Without RtrInf, the reason and the additional information stay empty.
    xmlNode *rtrInf = child(tx, "RtrInf");
    e.reason = reason(rtrInf);
    e.additionalInfo = additionalInfo(rtrInf);
    return e;
}

// Appends to out one entry per return found in an Ntry. Without TxDtls, one entry is built from
// the entry facts, and only if the entry is marked as a return. With details, one entry is built
// per transaction that the entry marks as a return or that carries its own RtrInf.
void readCamtEntry(xmlNode *ntry, const QString &account, const QDate &created, QList<BankReportEntry> *out)
{
    // <Sts>BOOK</Sts> in older versions, <Sts><Cd>BOOK</Cd></Sts> in newer ones. Entries the
    // bank has not booked yet are read too, so that the user learns of them, but they return
    // nothing yet.
    EntryFacts facts;
    // text() joins the content of Sts, so the nested Cd form gives the same code as the flat one.
    facts.status = text(child(ntry, "Sts"));
    // Any other status, an empty one included, counts as booked.
    facts.booked = facts.status != QLatin1String("PDNG") && facts.status != QLatin1String("INFO")
        && facts.status != QLatin1String("FUTR");
    facts.account = account;
    facts.amount = amount(child(ntry, "Amt"), &facts.currency);
    facts.charges = chargesOf(ntry);
    facts.bookingDate = date(child(ntry, "BookgDt"));
    // The booking date falls back to the value date and then to the file's creation date; it
    // becomes the return date of each entry.
    if (!facts.bookingDate.isValid())
        facts.bookingDate = date(child(ntry, "ValDt"));
    if (!facts.bookingDate.isValid())
        facts.bookingDate = created;
    facts.reference = text(child(ntry, "AcctSvcrRef"));

    xmlNode *fmly = path(ntry, {"BkTxCd", "Domn", "Fmly"});
    const QString family = text(fmly, {"Cd"});
    const QString subFamily = text(fmly, {"SubFmlyCd"});
    // Only the exact text "true" marks a reversal.
    const bool reversal = text(child(ntry, "RvslInd")) == QLatin1String("true");
    // Unpaid or reversed direct debits and returned transfers; a reversal counts when the
    // entry is one of the payments this program writes or does not say what it is.
    static const QStringList returnCodes {QStringLiteral("UPDD"), QStringLiteral("PRDD"), QStringLiteral("RRTN"),
                                          QStringLiteral("ARET")};
    const bool paymentFamily = family.isEmpty() || family == QLatin1String("IDDT") || family == QLatin1String("ICDT");
    // A return subfamily counts under any family; a reversal counts only under IDDT, ICDT or no
    // family.
    facts.returnCode = returnCodes.contains(subFamily) || (reversal && paymentFamily);
    // Without a known family the credit/debit mark decides: a credit is taken as a transfer,
    // anything else as a direct debit.
    if (family == QLatin1String("IDDT"))
        facts.art = QStringLiteral("DD");
    else if (family == QLatin1String("ICDT"))
        facts.art = QStringLiteral("TRF");
    else
        facts.art
            = text(child(ntry, "CdtDbtInd")) == QLatin1String("CRDT") ? QStringLiteral("TRF") : QStringLiteral("DD");

    QList<xmlNode *> txs;
    for (xmlNode *dtls : children(ntry, "NtryDtls"))
        txs += children(dtls, "TxDtls");
    if (txs.isEmpty()) {
        if (facts.returnCode)
            *out << camtTransaction(nullptr, facts, true);
        return;
    }
    for (xmlNode *tx : std::as_const(txs)) {
        // A transaction with its own RtrInf counts even when the entry is not marked as a return.
        // The size check, taken over all NtryDtls, lets a lone transaction borrow the entry's
        // amount and charges.
        if (facts.returnCode || child(tx, "RtrInf"))
            *out << camtTransaction(tx, facts, txs.size() == 1);
    }
}

// item names the statement, report or notification block, and its account IBAN goes to every entry
// read from it. report->created must already be set, since the entries fall back to it for their
// date.
void readCamt(xmlNode *message, const char *item, BankReport *report)
{
    for (xmlNode *block : children(message, item)) {
        const QString account = iban(text(block, {"Acct", "Id", "IBAN"}));
        for (xmlNode *ntry : children(block, "Ntry"))
            readCamtEntry(ntry, account, report->created, &report->entries);
    }
}

// --- pain.002

void readPain002(xmlNode *message, BankReport *report)
{
    // Turns the rejections of a status report into entries at three scopes: the file, a payment
    // block and a single transaction. Any status other than RJCT gives no entry.
    xmlNode *group = child(message, "OrgnlGrpInfAndSts");
    const QString messageId = text(group, {"OrgnlMsgId"});
    const QString messageName = text(group, {"OrgnlMsgNmId"});
    QString art;
    // The original message name decides the kind: pain.008 for direct debits, pain.001 for
    // transfers; any other name leaves art empty.
    if (messageName.startsWith(QLatin1String("pain.008")))
        art = QStringLiteral("DD");
    else if (messageName.startsWith(QLatin1String("pain.001")))
        art = QStringLiteral("TRF");
    bool countGiven = false;
    // toInt's flag tells a missing count from a given zero; a missing count becomes -1.
    const int count = text(group, {"OrgnlNbOfTxs"}).toInt(&countGiven);
    const qint64 sum = amount(child(group, "OrgnlCtrlSum"));
    // The fields shared by all three scopes; the report's creation date stands as the return date.
    const auto base = [&](BankReportEntry::Scope scope) {
        BankReportEntry e;
        e.scope = scope;
        e.statusReport = true;
        e.art = art;
        e.originalMessageId = messageId;
        e.originalCount = countGiven ? count : -1;
        e.originalSumCents = sum;
        e.returnDate = report->created;
        return e;
    };
    // A rejection takes the reason of the nearest level that gives one: the transaction, its
    // payment block, the whole file.
    struct Grund
    {
        QString code;
        QString info;
    };
    // The first StsRsnInf with a code or a text wins; when none has either, outer, the reason of
    // the enclosing level, is taken.
    const auto reasonOf = [](xmlNode *holder, const Grund &outer) {
        Grund own;
        for (xmlNode *info : children(holder, "StsRsnInf")) {
            own.code = reason(info);
            own.info = additionalInfo(info);
            if (!own.code.isEmpty() || !own.info.isEmpty())
                break;
        }
        return own.code.isEmpty() && own.info.isEmpty() ? outer : own;
    };
    const Grund groupReason = reasonOf(group, Grund());
    // A rejected file gives one entry, and its blocks and transactions are still read after it.
    if (text(group, {"GrpSts"}) == QLatin1String("RJCT")) {
        BankReportEntry e = base(BankReportEntry::Scope::File);
        e.reason = groupReason.code;
        e.additionalInfo = groupReason.info;
        report->entries << e;
    }
    for (xmlNode *block : children(message, "OrgnlPmtInfAndSts")) {
        const QString blockId = text(block, {"OrgnlPmtInfId"});
        const Grund blockReason = reasonOf(block, groupReason);
        if (text(block, {"PmtInfSts"}) == QLatin1String("RJCT")) {
            BankReportEntry e = base(BankReportEntry::Scope::PaymentBlock);
            e.originalPaymentInfoId = blockId;
            e.reason = blockReason.code;
            e.additionalInfo = blockReason.info;
            report->entries << e;
        }
        for (xmlNode *tx : children(block, "TxInfAndSts")) {
            if (text(tx, {"TxSts"}) != QLatin1String("RJCT"))
                continue;
            BankReportEntry e = base(BankReportEntry::Scope::Transaction);
            e.originalPaymentInfoId = blockId;
            e.endToEndId = endToEnd(text(tx, {"OrgnlEndToEndId"}));
            const Grund txReason = reasonOf(tx, blockReason);
            e.reason = txReason.code;
            e.additionalInfo = txReason.info;
            e.reference = text(tx, {"StsId"});
            xmlNode *ref = child(tx, "OrgnlTxRef");
            // returnedCents is set to the instructed amount, the only amount the report gives.
            e.originalCents = amount(path(ref, {"Amt", "InstdAmt"}), &e.currency);
            e.returnedCents = e.originalCents;
            e.mandate = text(ref, {"MndtRltdInf", "MndtId"});
            // The collection date of a direct debit, or else the execution date of a transfer.
            e.originalDate = date(child(ref, "ReqdColltnDt"));
            if (!e.originalDate.isValid())
                e.originalDate = date(child(ref, "ReqdExctnDt"));
            const bool transfer = art == QLatin1String("TRF");
            e.counterpartyName = partyName(child(ref, transfer ? "Cdtr" : "Dbtr"));
            e.counterpartyIban = iban(text(ref, {transfer ? "CdtrAcct" : "DbtrAcct", "Id", "IBAN"}));
            e.account = iban(text(ref, {transfer ? "DbtrAcct" : "CdtrAcct", "Id", "IBAN"}));
            report->entries << e;
        }
    }
}

// --- documents and ZIP files

struct DocFree
{
    // These deleters let unique_ptr free the document and the parser context on every return path.
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct CtxtFree
{
    void operator()(xmlParserCtxt *ctxt) const { xmlFreeParserCtxt(ctxt); }
};

QString megabytes(qint64 bytes)
{
    // Whole megabytes, rounded down: 52428800 bytes gives 50.
    return QString::number(bytes / (1024 * 1024));
}

QString tooLargeText(const QString &source, qint64 limit)
{
    return sepaTx("%1 ist größer als %2 MB und wird nicht gelesen.", "%1 is larger than %2 MB and is not read.")
        .arg(source, megabytes(limit));
}

// Fills report and returns true for a readable message. Otherwise it sets error to a text naming
// source and returns false, with report untouched or partly filled.
bool readDocument(const QByteArray &data, const QString &source, BankReport *report, QString *error)
{
    // The size is checked before parsing, so an oversized document never reaches libxml2.
    if (data.size() > BankReportLimits::maxDocumentBytes) {
        *error = tooLargeText(source, BankReportLimits::maxDocumentBytes);
        return false;
    }
    const QString notReport = sepaTx("%1 ist keine Bankdatei (camt.052, camt.053, camt.054, pain.002 oder ZIP): %2",
                                     "%1 is not a bank file (camt.052, camt.053, camt.054, pain.002 or ZIP): %2");
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    // A missing parser context is reported as "not a bank file", with libxml2 as the reason.
    if (!ctxt) {
        *error = notReport.arg(source, QStringLiteral("libxml2"));
        return false;
    }
    // No network, no DTD loading, no entity substitution: a bank file never needs them, and
    // a hostile one could otherwise read local files or fetch addresses.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), data.constData(), int(data.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    // The parser's last error supplies the line and the message; without an error record only the
    // text is shown.
    if (!doc) {
        const xmlError *e = xmlCtxtGetLastError(ctxt.get());
        const QString why = e && e->message ? QString::fromUtf8(e->message).trimmed() : sepaTx("kein XML", "not XML");
        *error = notReport.arg(source, e ? sepaTx("Zeile %1: %2", "line %1: %2").arg(e->line).arg(why) : why);
        return false;
    }
    // A document that declares a DTD, internal or external, is refused outright, even though
    // nothing is loaded from it.
    if (doc->intSubset || doc->extSubset) {
        *error = sepaTx("%1 enthält eine Dokumenttyp-Deklaration (DTD); Bankdateien haben keine. Die Datei wird nicht "
                        "gelesen.",
                        "%1 contains a document type declaration (DTD); bank files have none. The file is not read.")
                     .arg(source);
        return false;
    }
    // Names are compared by their local part and the namespace by its address, so a document
    // that binds the namespace to a prefix (<ns:Document xmlns:ns="…">) reads the same.
    xmlNode *root = xmlDocGetRootElement(doc.get());
    const QString ns = root && root->ns && root->ns->href
        ? QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href))
        : QString();
    const QString rootName = root ? QString::fromUtf8(reinterpret_cast<const char *>(root->name)) : QString();
    // The namespace address must begin with the ISO 20022 prefix; a missing namespace and a
    // foreign one get different explanations.
    if (!ns.startsWith(kNamespacePrefix)) {
        QString why;
        if (ns.isEmpty())
            why = sepaTx("kein ISO-20022-Dokument (das Element %1 hat keinen Namensraum)",
                         "no ISO 20022 document (the element %1 has no namespace)")
                      .arg(rootName);
        else
            why = sepaTx("ein Dokument eines anderen Standards (Namensraum %1), kein ISO-20022-Dokument",
                         "a document of another standard (namespace %1), no ISO 20022 document")
                      .arg(ns);
        *error = notReport.arg(source, why);
        return false;
    }
    const QString type = ns.mid(kNamespacePrefix.size());
    // The type is already known from the namespace, but the root element must still be Document.
    if (!isElement(root, "Document")) {
        *error = notReport.arg(
            source,
            sepaTx("das Wurzelelement ist %1 statt Document", "the root element is %1, not Document").arg(rootName));
        return false;
    }
    // Only the versions listed by bankReportTypes are read.
    if (!bankReportTypes().contains(type)) {
        *error = sepaTx("%1: Die Nachricht %2 wird nicht gelesen; lesbar sind camt.052, camt.053 und camt.054 in den "
                        "Versionen .001.02 bis .001.08 und pain.002 in den Versionen .001.03 bis .001.12.",
                        "%1: the message %2 is not read; readable are camt.052, camt.053 and camt.054 in versions "
                        ".001.02 to .001.08 and pain.002 in versions .001.03 to .001.12.")
                     .arg(source, type);
        return false;
    }
    report->source = source;
    report->messageType = type;
    // The message element follows from the type; every allowed type that is not camt is pain.002,
    // read from CstmrPmtStsRpt.
    const char *messageElement = type.startsWith(QLatin1String("camt.054")) ? "BkToCstmrDbtCdtNtfctn"
        : type.startsWith(QLatin1String("camt.053"))                        ? "BkToCstmrStmt"
        : type.startsWith(QLatin1String("camt.052"))                        ? "BkToCstmrAcctRpt"
                                                                            : "CstmrPmtStsRpt";
    xmlNode *message = child(root, messageElement);
    if (!message) {
        *error = notReport.arg(
            source,
            sepaTx("das Element %1 fehlt", "the element %1 is missing").arg(QString::fromLatin1(messageElement)));
        return false;
    }
    report->messageId = text(message, {"GrpHdr", "MsgId"});
    // created must be read before the entries, since readCamtEntry and readPain002 use it as a
    // fallback or return date.
    report->created = QDate::fromString(text(message, {"GrpHdr", "CreDtTm"}).left(10), Qt::ISODate);
    if (type.startsWith(QLatin1String("camt.054")))
        readCamt(message, "Ntfctn", report);
    else if (type.startsWith(QLatin1String("camt.053")))
        readCamt(message, "Stmt", report);
    else if (type.startsWith(QLatin1String("camt.052")))
        readCamt(message, "Rpt", report);
    else
        readPain002(message, report);
    return true;
}

bool isZip(const QByteArray &data)
{
    // The data must begin with one of the signatures a ZIP archive starts with.
    return data.startsWith(QByteArrayLiteral("PK\x03\x04")) || data.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

struct ZipDiscard
{
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t *archive) const { zipLibrary().zip_discard(archive); }
};
struct ZipFileClose
{
    void operator()(zip_file_t *file) const { zipLibrary().zip_fclose(file); }
};

// Each member is read on its own; one that is no bank file, or too large, is named in
// `skipped` and the others are still read.
bool readZip(const QByteArray &data, const QString &source, QList<BankReport> *reports, QStringList *skipped,
             QString *error)
{
    // libzip is reached through zipLibrary(); when it is not usable, failure gives the reason and
    // no member is read.
    const ZipLibrary &lib = zipLibrary();
    if (!lib.usable()) {
        *error = sepaTx("Die ZIP-Datei %1 kann nicht geöffnet werden: %2", "The ZIP file %1 cannot be opened: %2")
                     .arg(source, lib.failure);
        return false;
    }
    zip_error_t zerror;
    lib.zip_error_init(&zerror);
    // With 0 as the freep argument the buffer source does not free data, so data must outlive the
    // archive, which it does within this function.
    zip_source_t *buffer = lib.zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &zerror);
    std::unique_ptr<zip_t, ZipDiscard> archive(buffer ? lib.zip_open_from_source(buffer, ZIP_RDONLY, &zerror)
                                                      : nullptr);
    if (!archive) {
        *error = sepaTx("Die ZIP-Datei %1 kann nicht geöffnet werden: %2", "The ZIP file %1 cannot be opened: %2")
                     .arg(source, QString::fromUtf8(lib.zip_error_strerror(&zerror)));
        // When opening fails, the buffer must be freed here; after a successful open the archive
        // owns it.
        if (buffer)
            lib.zip_source_free(buffer);
        lib.zip_error_fini(&zerror);
        return false;
    }
    lib.zip_error_fini(&zerror);
    const zip_int64_t count = lib.zip_get_num_entries(archive.get(), 0);
    // A member count over the limit refuses the whole archive before any member is unpacked.
    if (count > BankReportLimits::maxMembers) {
        *error = sepaTx("Die ZIP-Datei %1 enthält mehr als %2 Dateien und wird nicht gelesen.",
                        "The ZIP file %1 holds more than %2 files and is not read.")
                     .arg(source)
                     .arg(BankReportLimits::maxMembers);
        return false;
    }
    const QString cannotUnpack = sepaTx("%1 kann nicht ausgepackt werden: %2", "%1 cannot be unpacked: %2");
    qint64 total = 0;
    bool totalReached = false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *rawName = lib.zip_get_name(archive.get(), zip_uint64_t(i), 0);
        // A member without a readable name is called by its position, counting from 1.
        const QString name = rawName ? QString::fromUtf8(rawName) : QString::number(i + 1);
        // Folder entries and the __MACOSX folder are skipped without a message.
        if (name.endsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("__MACOSX/")))
            continue;
        const QString member = source + QLatin1Char('/') + name;
        // Once the total is exceeded, every later member is only named as skipped.
        if (totalReached) {
            *skipped << sepaTx("%1 wird nicht gelesen: Der Inhalt der ZIP-Datei ist ausgepackt größer als %2 MB.",
                               "%1 is not read: the content of the ZIP file unpacks to more than %2 MB.")
                            .arg(member, megabytes(BankReportLimits::maxTotalBytes));
            continue;
        }
        // A member whose directory entry already says it is too large is not unpacked at all;
        // the entry may lie the other way, so what is unpacked is counted as it comes.
        zip_stat_t stat;
        lib.zip_stat_init(&stat);
        if (lib.zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
            && stat.size > zip_uint64_t(BankReportLimits::maxDocumentBytes)) {
            *skipped << tooLargeText(member, BankReportLimits::maxDocumentBytes);
            continue;
        }
        std::unique_ptr<zip_file_t, ZipFileClose> file(lib.zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!file) {
            *skipped << cannotUnpack.arg(member, QString::fromUtf8(lib.zip_strerror(archive.get())));
            continue;
        }
        QByteArray bytes;
        QString why;
        char chunk[65536];
        for (;;) {
            const zip_int64_t n = lib.zip_fread(file.get(), chunk, sizeof chunk);
            if (n < 0) {
                why = cannotUnpack.arg(member, QString::fromUtf8(lib.zip_file_strerror(file.get())));
                break;
            }
            if (n == 0)
                break;
            // total counts every byte unpacked, including bytes of a member later dropped as too
            // large, so a member that is cut off still uses up the archive's allowance.
            total += n;
            // The limit is checked before appending, so bytes never grows past one document's
            // size.
            if (bytes.size() + n > BankReportLimits::maxDocumentBytes) {
                why = tooLargeText(member, BankReportLimits::maxDocumentBytes);
                break;
            }
            if (total > BankReportLimits::maxTotalBytes) {
                totalReached = true;
                why = sepaTx("%1 wird nicht gelesen: Der Inhalt der ZIP-Datei ist ausgepackt größer als %2 MB.",
                             "%1 is not read: the content of the ZIP file unpacks to more than %2 MB.")
                          .arg(member, megabytes(BankReportLimits::maxTotalBytes));
                break;
            }
            bytes.append(chunk, qsizetype(n));
        }
        // A ZIP file inside the archive is refused instead of being unpacked in turn.
        if (why.isEmpty() && isZip(bytes))
            why = sepaTx("%1 ist eine ZIP-Datei in einer ZIP-Datei; sie wird nicht gelesen.",
                         "%1 is a ZIP file inside a ZIP file; it is not read.")
                      .arg(member);
        // A fresh report for each member, so a member that fails adds nothing to reports.
        BankReport report;
        if (why.isEmpty() && readDocument(bytes, member, &report, &why))
            *reports << report;
        else
            *skipped << why;
    }
    // When no member is readable, the skipped reasons move into error, so the caller gets one
    // message and an empty skipped list.
    if (reports->isEmpty()) {
        *error = sepaTx("Die ZIP-Datei %1 enthält keine lesbare Bankdatei.",
                        "The ZIP file %1 holds no readable bank file.")
                     .arg(source);
        for (const QString &why : std::as_const(*skipped))
            *error += QLatin1Char('\n') + why;
        skipped->clear();
        return false;
    }
    return true;
}

} // namespace

// One line describing an entry: label and value pairs in a fixed order, joined by commas, with
// empty values left out. For a file or block rejection the scope comes first.
QString BankReportEntry::describe() const
{
    QStringList parts;
    const auto add = [&](const char *de, const char *en, const QString &value) {
        if (!value.isEmpty())
            parts << sepaTx(de, en) + QLatin1Char(' ') + value;
    };
    const auto money = [](qint64 c) {
        // Amounts here always use a point: 1250 gives "12.50". A negative value means unknown and
        // gives no text.
        return c < 0 ? QString() : QStringLiteral("%1.%2").arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
    };
    if (scope == Scope::File)
        parts << sepaTx("ganze Datei", "whole file");
    else if (scope == Scope::PaymentBlock)
        parts << sepaTx("ganzer Zahlungsblock", "whole payment block");
    add("Nachricht", "message", originalMessageId);
    add("Zahlungsblock", "payment block", originalPaymentInfoId);
    add("End-to-End-ID", "end-to-end id", endToEndId);
    add("Mandat", "mandate", mandate);
    add("Name", "name", counterpartyName);
    add("IBAN", "IBAN", counterpartyIban);
    // The original amount is shown when known, otherwise the returned one; the currency is added
    // only after a known amount.
    const qint64 shown = originalCents >= 0 ? originalCents : returnedCents;
    add("Betrag", "amount",
        shown >= 0 && !currency.isEmpty() ? money(shown) + QLatin1Char(' ') + currency : money(shown));
    add("Konto", "account", account);
    add("Datum", "date", returnDate.isValid() ? returnDate.toString(Qt::ISODate) : QString());
    add("Grund", "reason", reason);
    add("Zusatzinfo", "additional information", additionalInfo);
    add("Referenz", "reference", reference);
    // The status is named only for entries not booked yet.
    if (!booked)
        add("Status", "status", status);
    return parts.join(QStringLiteral(", "));
}

const QStringList &bankReportTypes()
{
    // Built once: camt.052, camt.053 and camt.054 in versions .001.02 to .001.08, then
    // pain.002.001.03 to .001.12, each version written with two digits.
    static const QStringList types = [] {
        QStringList list;
        for (const char *camt : {"camt.052", "camt.053", "camt.054"}) {
            for (int version = 2; version <= 8; ++version)
                list << QStringLiteral("%1.001.%2").arg(QLatin1String(camt)).arg(version, 2, 10, QLatin1Char('0'));
        }
        for (int version = 3; version <= 12; ++version)
            list << QStringLiteral("pain.002.001.%1").arg(version, 2, 10, QLatin1Char('0'));
        return list;
    }();
    return types;
}

BankReportRead readBankReportData(const QByteArray &data, const QString &source)
{
    BankReportRead result;
    // A ZIP over the total limit is refused before it is opened. When readZip fails, any reports
    // it gathered are dropped, so the error stands alone.
    if (isZip(data)) {
        if (data.size() > BankReportLimits::maxTotalBytes)
            result.error = tooLargeText(source, BankReportLimits::maxTotalBytes);
        else if (!readZip(data, source, &result.reports, &result.skipped, &result.error))
            result.reports.clear();
        return result;
    }
    BankReport report;
    // For a plain XML document, skipped stays empty and reports holds at most one report.
    if (readDocument(data, source, &report, &result.error))
        result.reports << report;
    return result;
}

BankReportRead readBankReportFile(const QString &path)
{
    BankReportRead result;
    QFile file(path);
    const QFileInfo info(path);
    // A folder is refused by its own check, with its own reason in the message.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        result.error = sepaTx("Die Datei %1 kann nicht gelesen werden: %2", "The file %1 cannot be read: %2")
                           .arg(path, info.isDir() ? sepaTx("ein Ordner", "a folder") : fileErrorText(file));
        return result;
    }
    // Devices and pipes have no size, and a file may grow while it is read: the limit is
    // counted while reading. An XML document may have the size of one document, a ZIP file
    // that of all its members.
    // Room for one document is kept at once: growing the buffer step by step would hold two
    // copies at the end. Pages never written cost no memory.
    QByteArray data;
    data.reserve(BankReportLimits::maxDocumentBytes);
    char chunk[65536];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) {
            result.error = sepaTx("Die Datei %1 kann nicht gelesen werden: %2", "The file %1 cannot be read: %2")
                               .arg(path, fileErrorText(file));
            return result;
        }
        if (n == 0)
            break;
        // The first bytes choose the limit: while data is empty the current chunk is tested,
        // afterwards data itself. A ZIP may therefore grow to the total limit, anything else only
        // to the size of one document.
        const qint64 limit = isZip(data.isEmpty() ? QByteArray(chunk, qsizetype(n)) : data)
            ? BankReportLimits::maxTotalBytes
            : BankReportLimits::maxDocumentBytes;
        // The limit is checked before appending, so data never exceeds it.
        if (data.size() + n > limit) {
            result.error = tooLargeText(path, limit);
            return result;
        }
        data.append(chunk, qsizetype(n));
    }
    file.close();
    // readBankReportData checks the signature again and applies the ZIP total limit a second time.
    return readBankReportData(data, path);
}
