/*
 * Keeps one rendered XML element per SEPA field, so that a message writer can build a message by
 * concatenating the getters in the order the schema asks for. Each setter overwrites only its own
 * member. Nothing ties the fields together, so the class checks no consistency between them, such
 * as NbOfTxs against the transactions written or CtrlSum against their amounts.
 */
#pragma once

#include <QString>

// The fixed XML fragments of a SEPA message. Assigning a value renders the whole element
// around it, with its own line breaks (CR LF) and tab indentation; reading returns the stored
// text, empty until assigned. Values are inserted as given: escaping is the caller's business.
// The agents render the "NOTPROVIDED" form for an empty BIC, and ReqdExctnDt wraps its date
// in <Dt>, which the banks' schemas require.
class clsSEPA
{
public:
    // Returns the element with whatever attributes the setter's argument carried, since
    // setInstdAmt leaves the start tag for the caller to finish.
    QString InstdAmt() const { return m_sInstdAmt; }
    void setInstdAmt(const QString &v);
    QString CdtrAcct() const { return m_sCdtrAcct; }
    void setCdtrAcct(const QString &v);
    QString ReqdExctnDt() const { return m_sReqdExctnDt; }
    void setReqdExctnDt(const QString &v);
    QString DbtrAcct() const { return m_sDbtrAcct; }
    void setDbtrAcct(const QString &v);
    QString Ustrd() const { return m_sUstrd; }
    void setUstrd(const QString &v);
    QString Nm() const { return m_sNm; }
    void setNm(const QString &v);
    QString AmdmntInd() const { return m_sAmdmntInd; }
    void setAmdmntInd(const QString &v);
    QString DtOfSgntr() const { return m_sDtOfSgntr; }
    void setDtOfSgntr(const QString &v);
    QString MndtId() const { return m_sMndtId; }
    void setMndtId(const QString &v);
    QString PmtId() const { return m_sPmtId; }
    void setPmtId(const QString &v);
    // Getter and setter keep the CdtSchmeId name, but the stored text is a CdtrSchmeId element
    // with a fixed SEPA scheme name.
    QString CdtSchmeId() const { return m_sCdtSchmeId; }
    void setCdtSchmeId(const QString &v);
    QString PmtMtd() const { return m_sPmtMtd; }
    void setPmtMtd(const QString &v);
    QString ChrgBr() const { return m_sChrgBr; }
    void setChrgBr(const QString &v);
    QString DbtrAgt() const { return m_sDbtrAgt; }
    void setDbtrAgt(const QString &v);
    QString CdtrAgt() const { return m_sCdtrAgt; }
    void setCdtrAgt(const QString &v);
    QString Dbtr() const { return m_sDbtr; }
    void setDbtr(const QString &v);
    QString Cdtr() const { return m_sCdtr; }
    void setCdtr(const QString &v);
    // The stored date is not wrapped in a Dt child, unlike the one ReqdExctnDt returns.
    QString ReqdColltnDt() const { return m_sReqdColltnDt; }
    void setReqdColltnDt(const QString &v);
    QString SeqTp() const { return m_sSeqTp; }
    void setSeqTp(const QString &v);
    QString LclInstrm() const { return m_sLclInstrm; }
    void setLclInstrm(const QString &v);
    QString SvcLvl() const { return m_sSvcLvl; }
    void setSvcLvl(const QString &v);
    QString BtchBookg() const { return m_sBtchBookg; }
    void setBtchBookg(const QString &v);
    QString InitgPty() const { return m_sInitgPty; }
    void setInitgPty(const QString &v);
    QString PmtInfID() const { return m_sPmtInfID; }
    void setPmtInfID(const QString &v);
    QString CtrlSum() const { return m_sCtrlSum; }
    void setCtrlSum(const QString &v);
    QString NbOfTxs() const { return m_sNbOfTxs; }
    void setNbOfTxs(const QString &v);
    // Returns the opening text exactly as given to setDokumentSchema, with NL appended; the class
    // adds no Document tags of its own.
    QString DokumentSchema() const { return m_sDokument; }
    void setDokumentSchema(const QString &v);
    QString MsgID() const { return m_sMsgID; }
    void setMsgID(const QString &v);
    QString CreDtTm() const { return m_sCreDtTm; }
    void setCreDtTm(const QString &v);

private:
    QString m_sInstdAmt;
    QString m_sCdtrAcct;
    QString m_sReqdExctnDt;
    QString m_sDbtrAcct;
    QString m_sUstrd;
    QString m_sNm;
    QString m_sAmdmntInd;
    QString m_sDtOfSgntr;
    QString m_sMndtId;
    QString m_sPmtId;
    QString m_sCdtSchmeId;
    QString m_sPmtMtd;
    QString m_sChrgBr;
    QString m_sDbtrAgt;
    QString m_sCdtrAgt;
    QString m_sDbtr;
    QString m_sCdtr;
    QString m_sReqdColltnDt;
    QString m_sSeqTp;
    QString m_sLclInstrm;
    QString m_sSvcLvl;
    QString m_sBtchBookg;
    QString m_sInitgPty;
    QString m_sPmtInfID;
    QString m_sCtrlSum;
    QString m_sNbOfTxs;
    // Backs DokumentSchema. It is the only member whose text is not an element built around the
    // value by its setter.
    QString m_sDokument;
    QString m_sMsgID;
    QString m_sCreDtTm;
};
