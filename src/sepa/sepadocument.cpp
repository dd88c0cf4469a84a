/*
 * Writes a SEPA file's XML in three calls that must come in order. begin writes the declaration,
 * comments, group header and payment-information block up to the first transaction; transaction
 * appends one transaction per call; end closes the block, the root and the document. The builder
 * holds the run's order, the checked header and m_neu, which selects one of two output forms that
 * differ in comments, namespace attributes, indentation and where agents and parties appear.
 * Header values pass through m_s's setters, and its getters' fragments are joined into the
 * document. Transactions go straight into the Utf8Text from a Posten, with amounts and dates
 * formatted in fixed stack buffers.
 */
#include "sepa/sepadocument.h"

#include "base/appstate.h"
#include "sepa/sepacodes.h"
#include "sepa/sepatext.h"

#include <QStringBuilder>

#include <cstdio>
#include <cstring>

using namespace SepaText;
using namespace SepaPruefung;

namespace SepaDokument {
namespace {

using L = QLatin1String;

// An amount of cents as the files carry it ("12.34"), formatted from the integer.
class AmountBytes
{
public:
    // Digits are filled from the right end of the buffer. The magnitude is taken as unsigned, so
    // negating stays defined for every qint64. There are always two decimals and at least one
    // integer digit: 5 gives "0.05", -7 gives "-0.07", 123456 gives "1234.56".
    explicit AmountBytes(qint64 cents)
    {
        char digits[24];
        int i = sizeof digits;
        quint64 rest = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
        digits[--i] = char('0' + rest % 10);
        rest /= 10;
        digits[--i] = char('0' + rest % 10);
        rest /= 10;
        digits[--i] = '.';
        do {
            digits[--i] = char('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (cents < 0)
            digits[--i] = '-';
        m_size = int(sizeof digits) - i;
        std::memcpy(m_text, digits + i, size_t(m_size));
    }
    QByteArrayView view() const { return {m_text, m_size}; }

private:
    char m_text[24];
    int m_size = 0;
};

// yyyy-MM-dd of a valid date, nothing for an invalid one.
class DateBytes
{
public:
    // An invalid date leaves the size at 0, so the element is written empty. Years outside 0–9999
    // fall back to isoDate's text, cut to 16 bytes.
    explicit DateBytes(const QDate &date)
    {
        if (!date.isValid())
            return;
        int year = 0, month = 0, day = 0;
        date.getDate(&year, &month, &day);
        if (year < 0 || year > 9999) {
            const QByteArray text = isoDate(date).toLatin1();
            m_size = int(qMin<qsizetype>(text.size(), sizeof m_text));
            std::memcpy(m_text, text.constData(), size_t(m_size));
            return;
        }
        // Each part is written zero-padded at a fixed width, last digit first: year 987 becomes
        // 0987 and month 3 becomes 03, giving exactly 10 bytes.
        const int parts[3] = {year, month, day};
        char *out = m_text;
        for (int k = 0; k < 3; ++k) {
            const int width = k == 0 ? 4 : 2;
            for (int w = width - 1, value = parts[k]; w >= 0; --w, value /= 10)
                out[w] = char('0' + value % 10);
            out += width;
            if (k < 2)
                *out++ = '-';
        }
        m_size = 10;
    }
    QByteArrayView view() const { return {m_text, m_size}; }

private:
    char m_text[16];
    int m_size = 0;
};

// The fragments of a transaction, as clsSEPA renders them.
void putPmtId(Utf8Text &d, const QString &endToEnd)
{
    // Like the other put helpers, it writes no leading indent; the caller adds it.
    d.add(L("<PmtId>"), NL, T3, L("<EndToEndId>"), endToEnd, L("</EndToEndId>"), NL, T2, L("</PmtId>"), NL);
}

void putInstdAmt(Utf8Text &d, const AmountBytes &amount)
{
    d.add(L("<InstdAmt Ccy=\"EUR\">"), amount.view(), L("</InstdAmt>"), NL);
}

void putNm(Utf8Text &d, const QString &nameXml)
{
    d.add(L("<Nm>"), nameXml, L("</Nm>"), NL);
}

// An agent: its BIC, or the placeholder the schemas accept for none; no line break after it.
void putAgent(Utf8Text &d, QLatin1String tag, const QString &bic)
{
    // Without a BIC the Othr/Id element takes the place of BICFI.
    d.add(L("<"), tag, L(">"), NL, T2, L("<FinInstnId>"), NL);
    if (bic.isEmpty())
        d.add(T3, L("<Othr>"), NL, T4, L("<Id>NOTPROVIDED</Id>"), NL, T3, L("</Othr>"), NL);
    else
        d.add(T3, L("<BICFI>"), bic, L("</BICFI>"), NL);
    d.add(T2, L("</FinInstnId>"), NL, T1, L("</"), tag, L(">"));
}

// An account; `closing` indents its closing tag.
void putAccount(Utf8Text &d, QLatin1String tag, QLatin1String closing, const QString &iban)
{
    d.add(L("<"), tag, L(">"), NL, T2, L("<Id>"), NL, T3, L("<IBAN>"), iban, L("</IBAN>"), NL, T2, L("</Id>"), NL,
          closing, L("</"), tag, L(">"), NL);
}

// Formats the control sum in the same form as AmountBytes: 123450 gives "1234.50".
QString amountText(qint64 cents)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                                     static_cast<long long>(std::llabs(cents) / 100),
                                     static_cast<long long>(std::llabs(cents) % 100));
    return QString::fromLatin1(text, length);
}

// Text inside an XML comment may not hold "--".
QString commentText(QString text)
{
    // Repeated because a single pass can leave a new "--": "---" first becomes "- --" and then "-
    // - -".
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    return text;
}

QString creationTime(const QDateTime &now)
{
    // offsetFromUtc is in seconds; 3600 gives "+01:00", -16200 gives "-04:30", and UTC gives
    // "+00:00".
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

DocumentBuilder::DocumentBuilder(const SepaAuftrag &a, const Kopf &kopf, bool neu)
    : m_a(a)
    , m_kopf(kopf)
    , m_neu(neu)
{
    // The opening and closing transaction tags are built once as Latin-1 bytes and reused for
    // every transaction; kopf.art must not be null here.
    m_xo = '<' + kopf.art->transactionElement.toLatin1() + '>';
    m_xc = "</" + kopf.art->transactionElement.toLatin1() + '>';
}

void DocumentBuilder::begin(Utf8Text &d, const QString &msgId, const QDateTime &now, int anzahl, qint64 summe)
{
    // The state's version text is used when set, AppState::versionText() otherwise.
    const AppState &state = AppState::instance();
    const QString version = state.VersionText.isEmpty() ? AppState::versionText() : state.VersionText;
    const QString pv = m_kopf.painVersion;
    QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + NL;
    if (m_neu) {
        QString web = AppState::productWebAddress();
        if (web.startsWith(QLatin1String("http://")))
            web.replace(0, 4, QStringLiteral("https"));
        head += QStringLiteral("<!-- Mit Zahlorix ") + commentText(version) + QStringLiteral(" erstellt. Infos unter: ")
            + web + QStringLiteral(" -->") + NL + QStringLiteral("<!-- Erstellt am: ")
            + now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral(" -->") + NL
            + QStringLiteral("<!-- Erstellt durch: ") + commentText(state.UserName) + QStringLiteral(" -->") + NL
            + QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:") + pv + QStringLiteral("\">");
    } else {
        head += QStringLiteral("<!-- Mit Zahlorix ") + commentText(version) + QStringLiteral(" erstellt. Infos unter: ")
            + AppState::productWebAddress() + QStringLiteral(" -->") + NL
            + QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:") + pv
            + QStringLiteral("\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xsi:schemaLocation=\"urn:iso:std:iso:20022:tech:xsd:")
            + pv + QLatin1Char(' ') + pv + QStringLiteral(".xsd\">");
    }

    // The initiating party spells umlauts out in a new file, as its texts do.
    const QString inhaber = m_neu ? sepaCut(sepaTransliterate(m_kopf.inhaber), kNameLength) : m_kopf.inhaber;
    // The creditor or debtor name always comes from the header's text as it is, in both forms;
    // only the initiating party differs.
    const QString inhaberXml = XmlMaskieren(m_kopf.inhaber);
    m_s.setDokumentSchema(head);
    // The count and the control sum are set once but written twice: in the group header and again
    // in the payment information.
    m_s.setNbOfTxs(QString::number(anzahl));
    m_s.setCtrlSum(amountText(summe));
    m_s.setMsgID(msgId);
    m_s.setInitgPty(XmlMaskieren(inhaber));
    m_s.setCreDtTm(creationTime(now));
    m_s.setPmtInfID(m_kopf.pmtInfId);
    m_s.setBtchBookg(QStringLiteral("true"));
    m_s.setSvcLvl(QStringLiteral("SEPA"));
    m_s.setAmdmntInd(QStringLiteral("false")); // the same for every transaction
    m_s.setLclInstrm(m_a.LastCode);
    m_s.setSeqTp(m_a.LastType);
    m_s.setChrgBr(QStringLiteral("SLEV"));
    m_s.setCdtSchmeId(m_a.SEPAID.trimmed());
    // Only the fields of the chosen kind are set; the other kind's setters are never called.
    if (m_kopf.dd) {
        m_s.setReqdColltnDt(isoDate(m_kopf.datum));
        m_s.setCdtr(inhaberXml);
        m_s.setCdtrAgt(m_kopf.bic);
        m_s.setCdtrAcct(m_kopf.iban);
        m_s.setPmtMtd(QStringLiteral("DD"));
    } else {
        m_s.setDbtrAgt(m_kopf.bic);
        m_s.setDbtr(inhaberXml);
        m_s.setDbtrAcct(m_kopf.iban);
        m_s.setReqdExctnDt(isoDate(m_kopf.datum));
        m_s.setPmtMtd(QStringLiteral("TRF"));
    }

    const QString ro = QLatin1Char('<') + m_kopf.art->rootElement + QLatin1Char('>');
    // The trailing T1 indents the PmtInf element that follows.
    d.add(m_s.DokumentSchema(), ro, NL, T1, QLatin1String("<GrpHdr>"), NL, T2, m_s.MsgID(), T2, m_s.CreDtTm(), T2,
          m_s.NbOfTxs(), T2, m_s.CtrlSum(), T2, m_s.InitgPty(), NL, T1, QLatin1String("</GrpHdr>"), NL, T1);
    d.add(QLatin1String("<PmtInf>"), NL, T2, m_s.PmtInfID(), T2, m_s.PmtMtd(), T2, m_s.BtchBookg(), T2, m_s.NbOfTxs(),
          T2, m_s.CtrlSum(), T2, QLatin1String("<PmtTpInf>"), NL, T3, m_s.SvcLvl());
    if (m_kopf.dd) {
        d.add(T3, m_s.LclInstrm(), T3, m_s.SeqTp(), T2, QLatin1String("</PmtTpInf>"), NL);
        if (m_neu) {
            // With an address, its block is followed by a line break and indent; without one,
            // </Cdtr> directly follows the name.
            const QString q = m_kopf.adresse.isEmpty() ? QString() : m_kopf.adresse + NL + T1;
            d.add(T2, m_s.ReqdColltnDt(), T1, m_s.Cdtr(), T1, q, QLatin1String("</Cdtr>"), NL);
        } else {
            // In the old form, the indent before the collection date depends on whether the header
            // has a BIC.
            d.add((m_kopf.bic.isEmpty() ? T1 : T2), m_s.ReqdColltnDt(), T2, m_s.Cdtr(), T1, QLatin1String("</Cdtr>"),
                  NL);
        }
        // Without a BIC the agent carries NOTPROVIDED where the BIC would stand.
        d.add(T2, m_s.CdtrAcct(), T1, m_s.CdtrAgt(), NL, T1, m_s.ChrgBr(), T1, m_s.CdtSchmeId(), T1);
    } else {
        d.add(T2, QLatin1String("</PmtTpInf>"), NL, T1, m_s.ReqdExctnDt(), T1, m_s.Dbtr(), T1, m_s.DbtrAcct(), T1,
              m_s.DbtrAgt());
        if (m_neu)
            d += NL;
        d.add(T1, m_s.ChrgBr(), T1);
    }
}

// The indentation differs by kind, by m_neu and by whether there is a BIC; a change to one branch
// must leave the others' bytes as they are. Each transaction ends with T1, which indents the next
// transaction or end()'s </PmtInf>.
void DocumentBuilder::transaction(Utf8Text &d, const Posten &p)
{
    // Each element straight into the document's bytes, the same text the fragments render.
    const AmountBytes amount(p.cents);
    const bool bic = !p.bic.isEmpty();
    if (m_kopf.dd) {
        // An invalid signature date writes an empty DtOfSgntr.
        const DateBytes signatur(p.signatur);
        d.add(m_xo, NL, T2);
        putPmtId(d, p.endToEnd);
        d.add(T3);
        putInstdAmt(d, amount);
        d.add(T3, L("<DrctDbtTx>"), NL, T4, L("<MndtRltdInf>"), NL, T5, L("<MndtId>"), p.mndtId, L("</MndtId>"), NL, T5,
              L("<DtOfSgntr>"), signatur.view(), L("</DtOfSgntr>"), NL, T5, L("<AmdmntInd>false</AmdmntInd>"), NL, T4,
              L("</MndtRltdInf>"), NL, T3, L("</DrctDbtTx>"), NL);
        if (m_neu) {
            d.add(T1);
            // A direct debit always writes DbtrAgt, with NOTPROVIDED when there is no BIC; a
            // credit transfer writes CdtrAgt only when there is a BIC.
            putAgent(d, L("DbtrAgt"), p.bic);
            if (bic)
                d.add(NL, T1, L("<Dbtr>"), NL, T2);
            else
                d.add(NL, T2, L("<Dbtr>"), NL, T1);
            putNm(d, p.nameXml);
            d.add(bic ? T1 : T2);
            if (!p.adresse.isEmpty())
                d.add(p.adresse, NL, T1);
            d.add(L("</Dbtr>"), NL, T1);
        } else {
            d.add(T2);
            putAgent(d, L("DbtrAgt"), p.bic);
            d.add(NL, (bic ? T3 : T2), L("<Dbtr>"), NL, T3);
            putNm(d, p.nameXml);
            d.add(T2, L("</Dbtr>"), NL, T2);
        }
        putAccount(d, L("DbtrAcct"), T1, p.iban);
    } else {
        d.add(m_xo, NL, T2);
        putPmtId(d, p.endToEnd);
        // In the new form a credit transfer with a BIC places the agent between the amount and the
        // creditor.
        if (m_neu && bic) {
            d.add(T2, L("<Amt>"), NL, T3);
            putInstdAmt(d, amount);
            d.add(T2, L("</Amt>"), NL, T2);
            putAgent(d, L("CdtrAgt"), p.bic);
            d.add(NL, T2, L("<Cdtr>"), NL, T3);
            putNm(d, p.nameXml);
            // The address is inserted as it is, directly before </Cdtr>; an empty address adds
            // nothing.
            d.add(T2, p.adresse, L("</Cdtr>"), NL);
        } else if (m_neu) {
            d.add(T3, L("<Amt>"), NL, T3);
            putInstdAmt(d, amount);
            d.add(T3, L("</Amt>"), NL, T2, L("<Cdtr>"), NL, T3);
            putNm(d, p.nameXml);
            d.add(T3, p.adresse, L("</Cdtr>"), NL);
        } else {
            d.add(T3, L("<Amt>"), NL, T3);
            putInstdAmt(d, amount);
            d.add(T3, L("</Amt>"), NL);
            if (bic) {
                d.add(T2);
                putAgent(d, L("CdtrAgt"), p.bic);
                // In the old form the agent is followed by an empty line.
                d.add(NL, NL);
            }
            d.add(T2, L("<Cdtr>"), NL, T3);
            putNm(d, p.nameXml);
            d.add(T2, L("</Cdtr>"), NL);
        }
        d.add(T2);
        putAccount(d, L("CdtrAcct"), T2, p.iban);
    }
    d.add(T2, L("<RmtInf>"), NL, T3, L("<Ustrd>"), p.zweckXml, L("</Ustrd>"), NL, T2, L("</RmtInf>"), NL, T1, m_xc, NL,
          T1);
}

void DocumentBuilder::end(Utf8Text &d)
{
    // The new form ends at </Document> with no final line break; the old form adds one.
    d.add(QLatin1String("</PmtInf>"), NL, QLatin1String("</"), m_kopf.art->rootElement, QLatin1Char('>'), NL,
          QLatin1String("</Document>"));
    if (!m_neu)
        d += NL;
}

} // namespace SepaDokument

// Every one of the five trimmed parts must be present; if any is empty, the result is empty and no
// address is written. The values are escaped here, but baseIndent is not.
QString BuildPstlAdrXml(const QString &sStrasse, const QString &sHausNr, const QString &sPLZ, const QString &sOrt,
                        const QString &sLand, const QString &baseIndent)
{
    const QString values[5] = {sStrasse.trimmed(), sHausNr.trimmed(), sPLZ.trimmed(), sOrt.trimmed(), sLand.trimmed()};
    for (const QString &value : values) {
        if (value.isEmpty())
            return {};
    }
    static const QLatin1String tags[5] = {QLatin1String("StrtNm"), QLatin1String("BldgNb"), QLatin1String("PstCd"),
                                          QLatin1String("TwnNm"), QLatin1String("Ctry")};
    QString block = baseIndent % QLatin1String("<PstlAdr>") % NL;
    for (int i = 0; i < 5; ++i)
        block += baseIndent % T2 % QLatin1Char('<') % tags[i] % QLatin1Char('>') % XmlMaskieren(values[i])
            % QLatin1String("</") % tags[i] % QLatin1Char('>') % NL;
    // The closing tag has no line break; the caller adds what follows, as begin does with NL and
    // T1.
    block += baseIndent % T1 % QLatin1String("</PstlAdr>");
    return block;
}
