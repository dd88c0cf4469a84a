#include "sepa/bankreport.h"

#include "sepa/sepalanguage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <initializer_list>
#include <memory>

namespace {

const QString kNamespacePrefix = QStringLiteral("urn:iso:std:iso:20022:tech:xsd:");

// --- reading the document tree, by local names (the namespace is checked once at the root)

bool isElement(const xmlNode *n, const char *name)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0;
}

xmlNode *child(xmlNode *parent, const char *name)
{
    for (xmlNode *c = parent ? parent->children : nullptr; c; c = c->next) {
        if (isElement(c, name))
            return c;
    }
    return nullptr;
}

QList<xmlNode *> children(xmlNode *parent, const char *name)
{
    QList<xmlNode *> list;
    for (xmlNode *c = parent ? parent->children : nullptr; c; c = c->next) {
        if (isElement(c, name))
            list << c;
    }
    return list;
}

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
    static const QRegularExpression form(QStringLiteral("^(\\d{1,15})(?:\\.(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return -1;
    QString fraction = m.captured(2);
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (fraction.size() > 2)
        return -1;
    fraction = fraction.leftJustified(2, QLatin1Char('0'));
    return m.captured(1).toLongLong() * 100 + fraction.toLongLong();
}

qint64 amount(xmlNode *n)
{
    return n ? cents(text(n)) : -1;
}

// A date element, or a date-time one, or a choice of both (<Dt> / <DtTm>).
QDate date(xmlNode *n)
{
    if (!n)
        return {};
    if (xmlNode *d = child(n, "Dt"))
        n = d;
    else if (xmlNode *dt = child(n, "DtTm"))
        n = dt;
    return QDate::fromString(text(n).left(10), Qt::ISODate);
}

QString iban(const QString &value)
{
    QString t = value;
    t.remove(QLatin1Char(' '));
    return t.toUpper();
}

// A party's name: <Nm> directly (older versions) or inside <Pty>.
QString partyName(xmlNode *party)
{
    if (!party)
        return {};
    if (xmlNode *nm = child(party, "Nm"))
        return text(nm);
    return text(party, {"Pty", "Nm"});
}

QString reason(xmlNode *holder)
{
    xmlNode *rsn = child(holder, "Rsn");
    const QString code = text(rsn, {"Cd"});
    return code.isEmpty() ? text(rsn, {"Prtry"}) : code;
}

QString endToEnd(const QString &value)
{
    return value.compare(QLatin1String("NOTPROVIDED"), Qt::CaseInsensitive) == 0 ? QString() : value;
}

// --- camt.053 / camt.054

struct EntryFacts
{
    QString account;
    QString art;
    bool returnCode = false; // the bank transaction code or the reversal mark says "return"
    qint64 amount = -1;
    qint64 charges = -1;
    QDate booked;
    QString reference;
};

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

BankReportEntry camtTransaction(xmlNode *tx, const EntryFacts &facts, bool only)
{
    BankReportEntry e;
    e.art = facts.art;
    e.account = facts.account;
    e.returnDate = facts.booked;
    e.reference = facts.reference;
    if (!tx) {
        e.returnedCents = facts.amount;
        e.chargesCents = facts.charges;
        e.originalCents = facts.amount >= 0 && facts.charges >= 0 ? facts.amount - facts.charges : facts.amount;
        return e;
    }
    xmlNode *refs = child(tx, "Refs");
    e.endToEndId = endToEnd(text(refs, {"EndToEndId"}));
    e.mandate = text(refs, {"MndtId"});
    const QString txRef = text(refs, {"AcctSvcrRef"});
    if (!txRef.isEmpty())
        e.reference = txRef;

    xmlNode *amtDtls = child(tx, "AmtDtls");
    const qint64 instructed = amount(path(amtDtls, {"InstdAmt", "Amt"}));
    const qint64 transaction = amount(path(amtDtls, {"TxAmt", "Amt"}));
    const qint64 own = amount(child(tx, "Amt"));
    e.chargesCents = chargesOf(tx);
    if (e.chargesCents < 0 && only)
        e.chargesCents = facts.charges;
    e.returnedCents = own >= 0 ? own : transaction >= 0 ? transaction : only ? facts.amount : -1;
    if (instructed >= 0)
        e.originalCents = instructed;
    else if (transaction >= 0)
        e.originalCents = transaction;
    else if (own >= 0)
        e.originalCents = own;
    else if (only && facts.amount >= 0)
        e.originalCents = facts.charges >= 0 ? facts.amount - facts.charges : facts.amount;

    // The counterparty is the debtor of a returned direct debit, the creditor of a transfer.
    xmlNode *parties = child(tx, "RltdPties");
    const bool transfer = e.art == QLatin1String("TRF");
    e.counterpartyName = partyName(child(parties, transfer ? "Cdtr" : "Dbtr"));
    e.counterpartyIban = iban(text(parties, {transfer ? "CdtrAcct" : "DbtrAcct", "Id", "IBAN"}));
    if (e.account.isEmpty())
        e.account = iban(text(parties, {transfer ? "DbtrAcct" : "CdtrAcct", "Id", "IBAN"}));
    e.originalDate = date(path(tx, {"RltdDts", "IntrBkSttlmDt"}));
    e.reason = reason(child(tx, "RtrInf"));
    return e;
}

void readCamtEntry(xmlNode *ntry, const QString &account, const QDate &created, QList<BankReportEntry> *out)
{
    const QString status = text(child(ntry, "Sts"));
    if (status == QLatin1String("PDNG") || status == QLatin1String("INFO") || status == QLatin1String("FUTR"))
        return;
    EntryFacts facts;
    facts.account = account;
    facts.amount = amount(child(ntry, "Amt"));
    facts.charges = chargesOf(ntry);
    facts.booked = date(child(ntry, "BookgDt"));
    if (!facts.booked.isValid())
        facts.booked = date(child(ntry, "ValDt"));
    if (!facts.booked.isValid())
        facts.booked = created;
    facts.reference = text(child(ntry, "AcctSvcrRef"));

    xmlNode *fmly = path(ntry, {"BkTxCd", "Domn", "Fmly"});
    const QString family = text(fmly, {"Cd"});
    const QString subFamily = text(fmly, {"SubFmlyCd"});
    const bool reversal = text(child(ntry, "RvslInd")) == QLatin1String("true");
    // Unpaid or reversed direct debits and returned transfers; a reversal counts when the
    // entry is one of the payments this program writes or does not say what it is.
    static const QStringList returnCodes {QStringLiteral("UPDD"), QStringLiteral("PRDD"), QStringLiteral("RRTN"),
                                          QStringLiteral("ARET")};
    const bool paymentFamily = family.isEmpty() || family == QLatin1String("IDDT") || family == QLatin1String("ICDT");
    facts.returnCode = returnCodes.contains(subFamily) || (reversal && paymentFamily);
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
        if (facts.returnCode || child(tx, "RtrInf"))
            *out << camtTransaction(tx, facts, txs.size() == 1);
    }
}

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
    xmlNode *group = child(message, "OrgnlGrpInfAndSts");
    const QString messageId = text(group, {"OrgnlMsgId"});
    const QString messageName = text(group, {"OrgnlMsgNmId"});
    QString art;
    if (messageName.startsWith(QLatin1String("pain.008")))
        art = QStringLiteral("DD");
    else if (messageName.startsWith(QLatin1String("pain.001")))
        art = QStringLiteral("TRF");
    const auto base = [&](BankReportEntry::Scope scope) {
        BankReportEntry e;
        e.scope = scope;
        e.art = art;
        e.originalMessageId = messageId;
        e.returnDate = report->created;
        return e;
    };
    if (text(group, {"GrpSts"}) == QLatin1String("RJCT")) {
        BankReportEntry e = base(BankReportEntry::Scope::File);
        e.reason = reason(child(group, "StsRsnInf"));
        report->entries << e;
    }
    for (xmlNode *block : children(message, "OrgnlPmtInfAndSts")) {
        const QString blockId = text(block, {"OrgnlPmtInfId"});
        if (text(block, {"PmtInfSts"}) == QLatin1String("RJCT")) {
            BankReportEntry e = base(BankReportEntry::Scope::PaymentBlock);
            e.originalPaymentInfoId = blockId;
            e.reason = reason(child(block, "StsRsnInf"));
            report->entries << e;
        }
        for (xmlNode *tx : children(block, "TxInfAndSts")) {
            if (text(tx, {"TxSts"}) != QLatin1String("RJCT"))
                continue;
            BankReportEntry e = base(BankReportEntry::Scope::Transaction);
            e.originalPaymentInfoId = blockId;
            e.endToEndId = endToEnd(text(tx, {"OrgnlEndToEndId"}));
            e.reason = reason(child(tx, "StsRsnInf"));
            e.reference = text(tx, {"StsId"});
            xmlNode *ref = child(tx, "OrgnlTxRef");
            e.originalCents = amount(path(ref, {"Amt", "InstdAmt"}));
            e.returnedCents = e.originalCents;
            e.mandate = text(ref, {"MndtRltdInf", "MndtId"});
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
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
struct CtxtFree
{
    void operator()(xmlParserCtxt *ctxt) const { xmlFreeParserCtxt(ctxt); }
};

bool readDocument(const QByteArray &data, const QString &source, BankReport *report, QString *error)
{
    if (data.size() > BankReportLimits::maxDocumentBytes) {
        *error = sepaTx("%1 ist größer als %2 MB und wird nicht gelesen.", "%1 is larger than %2 MB and is not read.")
                     .arg(source)
                     .arg(BankReportLimits::maxDocumentBytes / (1024 * 1024));
        return false;
    }
    const QString notReport = sepaTx("%1 ist keine Bankdatei (camt.053, camt.054, pain.002 oder ZIP): %2",
                                     "%1 is not a bank file (camt.053, camt.054, pain.002 or ZIP): %2");
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
        *error = notReport.arg(source, QStringLiteral("libxml2"));
        return false;
    }
    // No network, no DTD loading, no entity substitution: a bank file never needs them, and
    // a hostile one could otherwise read local files or fetch addresses.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), data.constData(), int(data.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    if (!doc) {
        const xmlError *e = xmlCtxtGetLastError(ctxt.get());
        const QString why = e && e->message ? QString::fromUtf8(e->message).trimmed() : sepaTx("kein XML", "not XML");
        *error = notReport.arg(source, e ? sepaTx("Zeile %1: %2", "line %1: %2").arg(e->line).arg(why) : why);
        return false;
    }
    if (doc->intSubset || doc->extSubset) {
        *error = sepaTx("%1 enthält eine Dokumenttyp-Deklaration (DTD); Bankdateien haben keine. Die Datei wird nicht "
                        "gelesen.",
                        "%1 contains a document type declaration (DTD); bank files have none. The file is not read.")
                     .arg(source);
        return false;
    }
    xmlNode *root = xmlDocGetRootElement(doc.get());
    const QString ns = root && root->ns && root->ns->href
        ? QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href))
        : QString();
    const QString type = ns.startsWith(kNamespacePrefix) ? ns.mid(kNamespacePrefix.size()) : QString();
    if (!isElement(root, "Document") || type.isEmpty()) {
        *error = notReport.arg(source, sepaTx("kein ISO-20022-Dokument", "no ISO 20022 document"));
        return false;
    }
    if (!bankReportTypes().contains(type)) {
        *error = sepaTx("%1: Die Nachricht %2 wird nicht gelesen; lesbar sind %3.",
                        "%1: the message %2 is not read; readable are %3.")
                     .arg(source, type, bankReportTypes().join(QStringLiteral(", ")));
        return false;
    }
    report->source = source;
    report->messageType = type;
    const char *messageElement = type.startsWith(QLatin1String("camt.054")) ? "BkToCstmrDbtCdtNtfctn"
        : type.startsWith(QLatin1String("camt.053"))                        ? "BkToCstmrStmt"
                                                                            : "CstmrPmtStsRpt";
    xmlNode *message = child(root, messageElement);
    if (!message) {
        *error = notReport.arg(
            source,
            sepaTx("das Element %1 fehlt", "the element %1 is missing").arg(QString::fromLatin1(messageElement)));
        return false;
    }
    report->messageId = text(message, {"GrpHdr", "MsgId"});
    report->created = QDate::fromString(text(message, {"GrpHdr", "CreDtTm"}).left(10), Qt::ISODate);
    if (type.startsWith(QLatin1String("camt.054")))
        readCamt(message, "Ntfctn", report);
    else if (type.startsWith(QLatin1String("camt.053")))
        readCamt(message, "Stmt", report);
    else
        readPain002(message, report);
    return true;
}

bool isZip(const QByteArray &data)
{
    return data.startsWith(QByteArrayLiteral("PK\x03\x04")) || data.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

struct ZipDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

bool readZip(const QByteArray &data, const QString &source, QList<BankReport> *reports, QString *error)
{
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t *buffer = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &zerror);
    std::unique_ptr<zip_t, ZipDiscard> archive(buffer ? zip_open_from_source(buffer, ZIP_RDONLY, &zerror) : nullptr);
    if (!archive) {
        *error = sepaTx("Die ZIP-Datei %1 kann nicht geöffnet werden: %2", "The ZIP file %1 cannot be opened: %2")
                     .arg(source, QString::fromUtf8(zip_error_strerror(&zerror)));
        if (buffer)
            zip_source_free(buffer);
        zip_error_fini(&zerror);
        return false;
    }
    zip_error_fini(&zerror);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count > BankReportLimits::maxMembers) {
        *error = sepaTx("Die ZIP-Datei %1 enthält mehr als %2 Dateien und wird nicht gelesen.",
                        "The ZIP file %1 holds more than %2 files and is not read.")
                     .arg(source)
                     .arg(BankReportLimits::maxMembers);
        return false;
    }
    const QString tooLarge = sepaTx("Die ZIP-Datei %1 wird nicht gelesen: %2 wäre ausgepackt größer als %3 MB.",
                                    "The ZIP file %1 is not read: %2 would unpack to more than %3 MB.");
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *rawName = zip_get_name(archive.get(), zip_uint64_t(i), 0);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString::number(i + 1);
        if (name.endsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("__MACOSX/")))
            continue;
        const QString member = source + QLatin1Char('/') + name;
        std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!file) {
            *error = sepaTx("%1 kann nicht ausgepackt werden: %2", "%1 cannot be unpacked: %2")
                         .arg(member, QString::fromUtf8(zip_strerror(archive.get())));
            return false;
        }
        // The sizes in the ZIP directory may lie; what is unpacked is counted as it comes.
        QByteArray bytes;
        char chunk[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
            if (n < 0) {
                *error = sepaTx("%1 kann nicht ausgepackt werden: %2", "%1 cannot be unpacked: %2")
                             .arg(member, QString::fromUtf8(zip_file_strerror(file.get())));
                return false;
            }
            if (n == 0)
                break;
            total += n;
            if (bytes.size() + n > BankReportLimits::maxDocumentBytes) {
                *error = tooLarge.arg(source, name).arg(BankReportLimits::maxDocumentBytes / (1024 * 1024));
                return false;
            }
            if (total > BankReportLimits::maxTotalBytes) {
                *error = tooLarge.arg(source, sepaTx("der Inhalt", "its content"))
                             .arg(BankReportLimits::maxTotalBytes / (1024 * 1024));
                return false;
            }
            bytes.append(chunk, qsizetype(n));
        }
        if (isZip(bytes)) {
            *error = sepaTx("%1 ist eine ZIP-Datei in einer ZIP-Datei; sie wird nicht gelesen.",
                            "%1 is a ZIP file inside a ZIP file; it is not read.")
                         .arg(member);
            return false;
        }
        BankReport report;
        if (!readDocument(bytes, member, &report, error))
            return false;
        *reports << report;
    }
    if (reports->isEmpty()) {
        *error = sepaTx("Die ZIP-Datei %1 enthält keine Bankdatei.", "The ZIP file %1 holds no bank file.").arg(source);
        return false;
    }
    return true;
}

} // namespace

QString BankReportEntry::describe() const
{
    QStringList parts;
    const auto add = [&](const char *de, const char *en, const QString &value) {
        if (!value.isEmpty())
            parts << sepaTx(de, en) + QLatin1Char(' ') + value;
    };
    const auto money = [](qint64 c) {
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
    add("Betrag", "amount", money(originalCents >= 0 ? originalCents : returnedCents));
    add("Konto", "account", account);
    add("Datum", "date", returnDate.isValid() ? returnDate.toString(Qt::ISODate) : QString());
    add("Grund", "reason", reason);
    add("Referenz", "reference", reference);
    return parts.join(QStringLiteral(", "));
}

const QStringList &bankReportTypes()
{
    static const QStringList types {QStringLiteral("camt.053.001.02"), QStringLiteral("camt.053.001.08"),
                                    QStringLiteral("camt.054.001.02"), QStringLiteral("camt.054.001.08"),
                                    QStringLiteral("pain.002.001.03"), QStringLiteral("pain.002.001.10")};
    return types;
}

BankReportRead readBankReportData(const QByteArray &data, const QString &source)
{
    BankReportRead result;
    if (isZip(data)) {
        if (!readZip(data, source, &result.reports, &result.error))
            result.reports.clear();
        return result;
    }
    BankReport report;
    if (readDocument(data, source, &report, &result.error))
        result.reports << report;
    return result;
}

BankReportRead readBankReportFile(const QString &path)
{
    BankReportRead result;
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        result.error = sepaTx("Die Datei %1 kann nicht gelesen werden: %2", "The file %1 cannot be read: %2")
                           .arg(path, info.isDir() ? sepaTx("ein Ordner", "a folder") : file.errorString());
        return result;
    }
    if (file.size() > BankReportLimits::maxTotalBytes) {
        result.error
            = sepaTx("%1 ist größer als %2 MB und wird nicht gelesen.", "%1 is larger than %2 MB and is not read.")
                  .arg(path)
                  .arg(BankReportLimits::maxTotalBytes / (1024 * 1024));
        return result;
    }
    return readBankReportData(file.readAll(), path);
}
