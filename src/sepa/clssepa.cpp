/*
 * Each clsSEPA setter wraps the value it receives in its element's tags, adds any fixed child
 * elements, and stores the result in its member, replacing what was there. The agent setters share
 * finInstnId, which chooses between the BICFI form and a placeholder form. No setter checks or
 * trims its value, and none reads another's member, so they can be called in any order.
 */
#include "sepa/clssepa.h"

#include "sepa/sepatext.h"

#include <QStringBuilder>

namespace {
using namespace SepaText;

// The institution of an agent: its BIC, or the placeholder the schemas accept for none.
QString finInstnId(const QString &bic)
{
    // An empty BIC cannot fill BICFI, so the institution is named by an Othr/Id of NOTPROVIDED
    // instead; any other text goes into BICFI as given, unchecked.
    if (bic.isEmpty())
        return T2 % QLatin1String("<FinInstnId>") % NL % T3 % QLatin1String("<Othr>") % NL % T4
            % QLatin1String("<Id>NOTPROVIDED</Id>") % NL % T3 % QLatin1String("</Othr>") % NL % T2
            % QLatin1String("</FinInstnId>") % NL;
    return T2 % QLatin1String("<FinInstnId>") % NL % T3 % QLatin1String("<BICFI>") % bic % QLatin1String("</BICFI>")
        % NL % T2 % QLatin1String("</FinInstnId>") % NL;
}
} // namespace

void clsSEPA::setInstdAmt(const QString &v)
{
    // The start tag is left open, so v must carry the rest of it. For example, v = Ccy="EUR">12.50
    // gives <InstdAmt Ccy="EUR">12.50</InstdAmt>.
    m_sInstdAmt = QLatin1String("<InstdAmt ") % v % QLatin1String("</InstdAmt>") % NL;
}

void clsSEPA::setCdtrAcct(const QString &v)
{
    m_sCdtrAcct = QLatin1String("<CdtrAcct>") % NL % T2 % QLatin1String("<Id>") % NL % T3 % QLatin1String("<IBAN>") % v
        % QLatin1String("</IBAN>") % NL % T2 % QLatin1String("</Id>") % NL % T2 % QLatin1String("</CdtrAcct>") % NL;
}

void clsSEPA::setReqdExctnDt(const QString &v)
{
    // The date sits in a Dt child here, while setReqdColltnDt writes its date straight into the
    // element.
    m_sReqdExctnDt = QLatin1String("<ReqdExctnDt><Dt>") % v % QLatin1String("</Dt></ReqdExctnDt>") % NL;
}

void clsSEPA::setDbtrAcct(const QString &v)
{
    m_sDbtrAcct = QLatin1String("<DbtrAcct>") % NL % T2 % QLatin1String("<Id>") % NL % T3 % QLatin1String("<IBAN>") % v
        % QLatin1String("</IBAN>") % NL % T2 % QLatin1String("</Id>") % NL % T1 % QLatin1String("</DbtrAcct>") % NL;
}

void clsSEPA::setUstrd(const QString &v)
{
    m_sUstrd = QLatin1String("<Ustrd>") % v % QLatin1String("</Ustrd>") % NL;
}

void clsSEPA::setNm(const QString &v)
{
    m_sNm = QLatin1String("<Nm>") % v % QLatin1String("</Nm>") % NL;
}

void clsSEPA::setAmdmntInd(const QString &v)
{
    m_sAmdmntInd = QLatin1String("<AmdmntInd>") % v % QLatin1String("</AmdmntInd>") % NL;
}

void clsSEPA::setDtOfSgntr(const QString &v)
{
    m_sDtOfSgntr = QLatin1String("<DtOfSgntr>") % v % QLatin1String("</DtOfSgntr>") % NL;
}

void clsSEPA::setMndtId(const QString &v)
{
    m_sMndtId = QLatin1String("<MndtId>") % v % QLatin1String("</MndtId>") % NL;
}

void clsSEPA::setPmtId(const QString &v)
{
    // Only EndToEndId is rendered, so v is the end-to-end identifier and the whole PmtId block
    // holds nothing else.
    m_sPmtId = QLatin1String("<PmtId>") % NL % T3 % QLatin1String("<EndToEndId>") % v % QLatin1String("</EndToEndId>")
        % NL % T2 % QLatin1String("</PmtId>") % NL;
}

void clsSEPA::setCdtSchmeId(const QString &v)
{
    // v becomes the scheme's Othr/Id and the scheme name is fixed to the proprietary code SEPA.
    // The element written is CdtrSchmeId, although the setter is named CdtSchmeId.
    m_sCdtSchmeId = QLatin1String("<CdtrSchmeId>") % NL % T2 % QLatin1String("<Id>") % NL % T3
        % QLatin1String("<PrvtId>") % NL % T4 % QLatin1String("<Othr>") % NL % T5 % QLatin1String("<Id>") % v
        % QLatin1String("</Id>") % NL % T5 % QLatin1String("<SchmeNm>") % NL % T6 % QLatin1String("<Prtry>SEPA</Prtry>")
        % NL % T5 % QLatin1String("</SchmeNm>") % NL % T4 % QLatin1String("</Othr>") % NL % T3
        % QLatin1String("</PrvtId>") % NL % T2 % QLatin1String("</Id>") % NL % T1 % QLatin1String("</CdtrSchmeId>")
        % NL;
}

void clsSEPA::setPmtMtd(const QString &v)
{
    m_sPmtMtd = QLatin1String("<PmtMtd>") % v % QLatin1String("</PmtMtd>") % NL;
}

void clsSEPA::setChrgBr(const QString &v)
{
    m_sChrgBr = QLatin1String("<ChrgBr>") % v % QLatin1String("</ChrgBr>") % NL;
}

void clsSEPA::setDbtrAgt(const QString &v)
{
    // Both agent setters delegate the institution to finInstnId, so an empty BIC gives the
    // NOTPROVIDED form for the debtor's agent as well as the creditor's.
    m_sDbtrAgt = QLatin1String("<DbtrAgt>") % NL % finInstnId(v) % T1 % QLatin1String("</DbtrAgt>");
}

void clsSEPA::setCdtrAgt(const QString &v)
{
    m_sCdtrAgt = QLatin1String("<CdtrAgt>") % NL % finInstnId(v) % T1 % QLatin1String("</CdtrAgt>") % NL;
}

void clsSEPA::setDbtr(const QString &v)
{
    m_sDbtr = QLatin1String("<Dbtr>") % NL % T2 % QLatin1String("<Nm>") % v % QLatin1String("</Nm>") % NL % T1
        % QLatin1String("</Dbtr>") % NL;
}

void clsSEPA::setCdtr(const QString &v)
{
    m_sCdtr = QLatin1String("<Cdtr>") % NL % T2 % QLatin1String("<Nm>") % v % QLatin1String("</Nm>") % NL;
}

void clsSEPA::setReqdColltnDt(const QString &v)
{
    m_sReqdColltnDt = QLatin1String("<ReqdColltnDt>") % v % QLatin1String("</ReqdColltnDt>") % NL;
}

void clsSEPA::setSeqTp(const QString &v)
{
    m_sSeqTp = QLatin1String("<SeqTp>") % v % QLatin1String("</SeqTp>") % NL;
}

void clsSEPA::setLclInstrm(const QString &v)
{
    // v is only the code; the Cd child around it is fixed, so the same method serves any local
    // instrument code.
    m_sLclInstrm = QLatin1String("<LclInstrm>") % NL % T4 % QLatin1String("<Cd>") % v % QLatin1String("</Cd>") % NL % T3
        % QLatin1String("</LclInstrm>") % NL;
}

void clsSEPA::setSvcLvl(const QString &v)
{
    // As with LclInstrm, v is just the service level code that goes into Cd.
    m_sSvcLvl = QLatin1String("<SvcLvl>") % NL % T4 % QLatin1String("<Cd>") % v % QLatin1String("</Cd>") % NL % T3
        % QLatin1String("</SvcLvl>") % NL;
}

void clsSEPA::setBtchBookg(const QString &v)
{
    m_sBtchBookg = QLatin1String("<BtchBookg>") % v % QLatin1String("</BtchBookg>") % NL;
}

void clsSEPA::setInitgPty(const QString &v)
{
    // The party is given by name only: v goes into Nm, and no identification child is written.
    m_sInitgPty = QLatin1String("<InitgPty>") % NL % T3 % QLatin1String("<Nm>") % v % QLatin1String("</Nm>") % NL % T2
        % QLatin1String("</InitgPty>");
}

void clsSEPA::setPmtInfID(const QString &v)
{
    m_sPmtInfID = QLatin1String("<PmtInfId>") % v % QLatin1String("</PmtInfId>") % NL;
}

void clsSEPA::setCtrlSum(const QString &v)
{
    m_sCtrlSum = QLatin1String("<CtrlSum>") % v % QLatin1String("</CtrlSum>") % NL;
}

void clsSEPA::setNbOfTxs(const QString &v)
{
    m_sNbOfTxs = QLatin1String("<NbOfTxs>") % v % QLatin1String("</NbOfTxs>") % NL;
}

void clsSEPA::setDokumentSchema(const QString &v)
{
    // No element is built here. v must be the complete text that opens the document, and it is
    // stored with NL appended.
    m_sDokument = v % NL;
}

void clsSEPA::setMsgID(const QString &v)
{
    m_sMsgID = QLatin1String("<MsgId>") % v % QLatin1String("</MsgId>") % NL;
}

void clsSEPA::setCreDtTm(const QString &v)
{
    m_sCreDtTm = QLatin1String("<CreDtTm>") % v % QLatin1String("</CreDtTm>") % NL;
}
