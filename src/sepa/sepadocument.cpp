#include "sepa/sepadocument.h"

#include "base/appstate.h"
#include "sepa/sepacodes.h"
#include "sepa/sepatext.h"

#include <QStringBuilder>

#include <cstdio>

using namespace SepaText;
using namespace SepaPruefung;

namespace SepaDokument {
namespace {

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
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    return text;
}

QString creationTime(const QDateTime &now)
{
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
    m_xo = QLatin1Char('<') + kopf.art->transactionElement + QLatin1Char('>');
    m_xc = QStringLiteral("</") + kopf.art->transactionElement + QLatin1Char('>');
}

void DocumentBuilder::begin(Utf8Text &d, const QString &msgId, const QDateTime &now, int anzahl, qint64 summe)
{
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
    const QString inhaberXml = XmlMaskieren(m_kopf.inhaber);
    m_s.setDokumentSchema(head);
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
    d.add(m_s.DokumentSchema(), ro, NL, T1, QLatin1String("<GrpHdr>"), NL, T2, m_s.MsgID(), T2, m_s.CreDtTm(), T2,
          m_s.NbOfTxs(), T2, m_s.CtrlSum(), T2, m_s.InitgPty(), NL, T1, QLatin1String("</GrpHdr>"), NL, T1);
    d.add(QLatin1String("<PmtInf>"), NL, T2, m_s.PmtInfID(), T2, m_s.PmtMtd(), T2, m_s.BtchBookg(), T2, m_s.NbOfTxs(),
          T2, m_s.CtrlSum(), T2, QLatin1String("<PmtTpInf>"), NL, T3, m_s.SvcLvl());
    if (m_kopf.dd) {
        d.add(T3, m_s.LclInstrm(), T3, m_s.SeqTp(), T2, QLatin1String("</PmtTpInf>"), NL);
        if (m_neu) {
            const QString q = m_kopf.adresse.isEmpty() ? QString() : m_kopf.adresse + NL + T1;
            d.add(T2, m_s.ReqdColltnDt(), T1, m_s.Cdtr(), T1, q, QLatin1String("</Cdtr>"), NL);
        } else {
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

void DocumentBuilder::transaction(Utf8Text &d, const Posten &p)
{
    m_s.setPmtId(p.endToEnd);
    m_s.setInstdAmt(QStringLiteral("Ccy=\"EUR\">") + amountText(p.cents));
    m_s.setNm(p.nameXml);
    m_s.setUstrd(p.zweckXml);
    const bool bic = !p.bic.isEmpty();
    if (m_kopf.dd) {
        m_s.setMndtId(p.mndtId);
        m_s.setDtOfSgntr(isoDate(p.signatur));
        m_s.setDbtrAgt(p.bic);
        m_s.setDbtrAcct(p.iban);
        d.add(m_xo, NL, T2, m_s.PmtId(), T3, m_s.InstdAmt(), T3, QLatin1String("<DrctDbtTx>"), NL, T4,
              QLatin1String("<MndtRltdInf>"), NL, T5, m_s.MndtId(), T5, m_s.DtOfSgntr(), T5, m_s.AmdmntInd(), T4,
              QLatin1String("</MndtRltdInf>"), NL, T3, QLatin1String("</DrctDbtTx>"), NL);
        if (m_neu) {
            const QString pa = p.adresse.isEmpty() ? QString() : p.adresse + NL + T1;
            if (bic)
                d.add(T1, m_s.DbtrAgt(), NL, T1, QLatin1String("<Dbtr>"), NL, T2, m_s.Nm(), T1, pa,
                      QLatin1String("</Dbtr>"), NL);
            else
                d.add(T1, m_s.DbtrAgt(), NL, T2, QLatin1String("<Dbtr>"), NL, T1, m_s.Nm(), T2, pa,
                      QLatin1String("</Dbtr>"), NL);
        } else {
            d.add(T2, m_s.DbtrAgt(), NL, (bic ? T3 : T2), QLatin1String("<Dbtr>"), NL, T3, m_s.Nm(), T2,
                  QLatin1String("</Dbtr>"), NL);
        }
        d.add((m_neu ? T1 : T2), m_s.DbtrAcct());
    } else {
        m_s.setCdtrAcct(p.iban);
        if (bic)
            m_s.setCdtrAgt(p.bic);
        if (m_neu) {
            if (bic)
                d.add(m_xo, NL, T2, m_s.PmtId(), T2, QLatin1String("<Amt>"), NL, T3, m_s.InstdAmt(), T2,
                      QLatin1String("</Amt>"), NL, T2, m_s.CdtrAgt(), T2, QLatin1String("<Cdtr>"), NL, T3, m_s.Nm(), T2,
                      p.adresse, QLatin1String("</Cdtr>"), NL);
            else
                d.add(m_xo, NL, T2, m_s.PmtId(), T3, QLatin1String("<Amt>"), NL, T3, m_s.InstdAmt(), T3,
                      QLatin1String("</Amt>"), NL, T2, QLatin1String("<Cdtr>"), NL, T3, m_s.Nm(), T3, p.adresse,
                      QLatin1String("</Cdtr>"), NL);
        } else {
            d.add(m_xo, NL, T2, m_s.PmtId(), T3, QLatin1String("<Amt>"), NL, T3, m_s.InstdAmt(), T3,
                  QLatin1String("</Amt>"), NL);
            if (bic)
                d.add(T2, m_s.CdtrAgt(), NL);
            d.add(T2, QLatin1String("<Cdtr>"), NL, T3, m_s.Nm(), T2, QLatin1String("</Cdtr>"), NL);
        }
        d.add(T2, m_s.CdtrAcct());
    }
    d.add(T2, QLatin1String("<RmtInf>"), NL, T3, m_s.Ustrd(), T2, QLatin1String("</RmtInf>"), NL, T1, m_xc, NL, T1);
}

void DocumentBuilder::end(Utf8Text &d)
{
    d.add(QLatin1String("</PmtInf>"), NL, QLatin1String("</"), m_kopf.art->rootElement, QLatin1Char('>'), NL,
          QLatin1String("</Document>"));
    if (!m_neu)
        d += NL;
}

} // namespace SepaDokument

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
    block += baseIndent % T1 % QLatin1String("</PstlAdr>");
    return block;
}
