#include "sepa/sepawriter.h"

#include "bank/iban.h"
#include "base/appstate.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "sepa/clssepa.h"
#include "sepa/schemavalidation.h"
#include "sepa/sepaarchive.h"
#include "sepa/sepacodes.h"
#include "sepa/sepapublication.h"
#include "sepa/sepatext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>
#include <QStringEncoder>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using namespace SepaText;

constexpr int kMaxTransactions = 32767;
constexpr qint64 kMaxCents = 99999999999; // 999,999,999.99
constexpr int kNameLength = 70;
constexpr int kUstrdLength = 140;

bool german()
{
    return AppState::instance().LanguageCode == QLatin1String("DE");
}

QString tx(const char *de, const char *en)
{
    return QString::fromUtf8(german() ? de : en);
}

// The characters the banks allow in identifiers (mandate, references), 1 to max of them.
bool isRestrictedText(const QString &text, int max)
{
    if (text.isEmpty() || text.size() > max)
        return false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
            || c == u'?' || c == u'/' || c == u'-' || c == u':' || c == u'(' || c == u')' || c == u'.' || c == u','
            || c == u'\'' || c == u' ';
        if (!ok)
            return false;
    }
    return true;
}

bool isUpperAlnum(QChar ch)
{
    return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
}

bool isUpperLetter(QChar ch)
{
    return ch >= QLatin1Char('A') && ch <= QLatin1Char('Z');
}

// [A-Z0-9]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?
bool isBic(const QString &bic)
{
    if (bic.size() != 8 && bic.size() != 11)
        return false;
    for (int i = 0; i < bic.size(); ++i) {
        if (i == 4 || i == 5 ? !isUpperLetter(bic.at(i)) : !isUpperAlnum(bic.at(i)))
            return false;
    }
    return true;
}

// [A-Z]{2}[0-9]{2}[a-zA-Z0-9]{1,30}
bool isIbanForm(const QString &iban)
{
    if (iban.size() < 5 || iban.size() > 34)
        return false;
    if (!isUpperLetter(iban.at(0)) || !isUpperLetter(iban.at(1)) || !iban.at(2).isDigit() || !iban.at(3).isDigit())
        return false;
    for (int i = 4; i < iban.size(); ++i) {
        const char16_t c = iban.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// The form a file carries: no blanks, capital letters.
QString normalisedIban(const QString &iban)
{
    bool normal = true;
    for (const QChar c : iban) {
        if (c.isSpace() || c.isLower()) {
            normal = false;
            break;
        }
    }
    if (normal)
        return iban;
    QString out;
    out.reserve(iban.size());
    for (const QChar c : iban) {
        if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

QString normalisedBic(const QString &bic)
{
    return bic.trimmed().toUpper();
}

// Checks an IBAN as the banks do; returns the reason, or empty when it is right.
QString ibanFehler(const QString &raw, const QString &iban)
{
    if (raw.trimmed().isEmpty())
        return tx("IBAN fehlt", "IBAN missing");
    if (!IbanPruefen(raw) || !isIbanForm(iban))
        return tx("IBAN ungültig", "IBAN invalid");
    return {};
}

QString amountText(qint64 cents)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "",
                                     static_cast<long long>(std::llabs(cents) / 100),
                                     static_cast<long long>(std::llabs(cents) % 100));
    return QString::fromLatin1(text, length);
}

QString germanAmount(qint64 cents)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(double(cents) / 100.0, 'f', 2);
}

QString transactionNumber(int position)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%04d", position);
    return QString::fromLatin1(text, length);
}

// Characters an XML document cannot carry at all (control characters other than tab and
// line breaks, unpaired surrogates, U+FFFE and U+FFFF).
bool hasIllegalXmlChars(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            return true;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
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

// Address fields against the lengths the schemas allow; reasons appended.
void checkAddress(const QString &strasse, const QString &nr, const QString &plz, const QString &ort,
                  const QString &land, QStringList *reasons)
{
    if (BuildPstlAdrXml(strasse, nr, plz, ort, land, QString()).isEmpty())
        return; // an incomplete address is not written
    const QString l = land.trimmed();
    if (l.size() != 2 || !isUpperLetter(l.at(0)) || !isUpperLetter(l.at(1)))
        reasons->append(tx("Land der Adresse ist kein Ländercode (zwei Großbuchstaben)",
                           "country of the address is not a country code (two capital letters)"));
    if (strasse.trimmed().size() > 70)
        reasons->append(tx("Straße länger als 70 Zeichen", "street longer than 70 characters"));
    if (nr.trimmed().size() > 16)
        reasons->append(tx("Hausnummer länger als 16 Zeichen", "house number longer than 16 characters"));
    if (plz.trimmed().size() > 16)
        reasons->append(tx("PLZ länger als 16 Zeichen", "post code longer than 16 characters"));
    if (ort.trimmed().size() > 35)
        reasons->append(tx("Ort länger als 35 Zeichen", "town longer than 35 characters"));
}

// The checked header of a run.
struct Kopf
{
    const SepaArtInfo *art = nullptr;
    bool dd = false;
    QString painVersion;
    QString iban;
    QString bic;
    QDate datum;
    QString adresse; // creditor's postal address block of a direct debit
};

void checkHeader(const SepaAuftrag &a, Kopf *kopf, QStringList *errors)
{
    kopf->art = sepaArtVonCode(a.Art);
    if (!kopf->art) {
        errors->append(tx("Zahlungsart muss DD oder TRF sein", "payment kind must be DD or TRF"));
        return;
    }
    kopf->dd = kopf->art->art == SepaArt::Lastschrift;
    kopf->painVersion = a.PainVersion.trimmed().isEmpty() ? kopf->art->painVersion : a.PainVersion.trimmed();
    if (kopf->painVersion != kopf->art->painVersion)
        errors->append(tx("PAIN-Einstellung %1 passt nicht zur Zahlungsart (%2)",
                          "message version %1 does not match the payment kind (%2)")
                           .arg(kopf->painVersion, kopf->art->painVersion));
    if (a.Kontoinhaber.trimmed().isEmpty())
        errors->append(tx("Zahlungsanweisender fehlt", "ordering party missing"));
    if (hasIllegalXmlChars(a.Kontoinhaber) || hasIllegalXmlChars(a.Strasse) || hasIllegalXmlChars(a.HausNr)
        || hasIllegalXmlChars(a.PLZ) || hasIllegalXmlChars(a.Ort))
        errors->append(tx("Angaben des Zahlungsanweisenden enthalten Steuerzeichen",
                          "the ordering party's data hold control characters"));
    kopf->iban = normalisedIban(a.IBAN);
    if (const QString fehler = ibanFehler(a.IBAN, kopf->iban); !fehler.isEmpty())
        errors->append(tx("Zahlungsanweisender: ", "ordering party: ") + fehler);
    kopf->bic = normalisedBic(a.BICFI);
    if (!kopf->bic.isEmpty() && !isBic(kopf->bic))
        errors->append(tx("BIC des Zahlungsanweisenden ungültig", "BIC of the ordering party invalid"));
    if (!isRestrictedText(a.ReferenzID, 35))
        errors->append(
            tx("Sammler-Referenz fehlt oder enthält unzulässige Zeichen (erlaubt: A-Z a-z 0-9 + ? / - : ( ) . , ' "
               "und Leerzeichen, höchstens 35 Zeichen)",
               "collector reference missing or with characters not allowed (allowed: A-Z a-z 0-9 + ? / - : "
               "( ) . , ' and blank, at most 35 characters)"));
    kopf->datum = sepaDatum(a.Ausfuehrungsdatum);
    if (!kopf->datum.isValid())
        errors->append(tx("Ausführungstermin ist kein Datum", "execution date is not a date"));
    if (kopf->dd) {
        const QString id = a.SEPAID.trimmed();
        bool form = id.size() >= 8 && id.size() <= 35 && id.at(0).isLetter() && id.at(1).isLetter()
            && id.at(2).isDigit() && id.at(3).isDigit() && isRestrictedText(id, 35) && !id.contains(QLatin1Char(' '));
        if (!form)
            errors->append(tx("SEPA-Gläubiger-Identifikationsnummer fehlt oder ist ungültig",
                              "creditor identifier missing or invalid"));
        else if (!sepaGlaeubigerIdPruefen(id))
            errors->append(tx("SEPA-Gläubiger-Identifikationsnummer %1: Prüfziffern falsch",
                              "creditor identifier %1: wrong check digits")
                               .arg(id));
        if (LastschriftArtenFuellen(QStringLiteral("DE")).indexOfCode(a.LastCode) < 0)
            errors->append(tx("Lastschriftenart muss CORE oder B2B sein", "local instrument must be CORE or B2B"));
        else if (a.LastCode == QLatin1String("COR1")) // the German banks' schema knows CORE and B2B only
            errors->append(tx("Die Eil-Lastschrift (COR1) nehmen die Banken nicht mehr an; bitte CORE wählen",
                              "banks no longer accept the express direct debit (COR1); please choose CORE"));
        if (SequenzTypenFuellen(QStringLiteral("DE")).indexOfCode(a.LastType) < 0)
            errors->append(
                tx("Type muss FRST, RCUR, OOFF oder FNAL sein", "sequence type must be FRST, RCUR, OOFF or FNAL"));
        QStringList adresse;
        checkAddress(a.Strasse, a.HausNr, a.PLZ, a.Ort, a.Land, &adresse);
        for (const QString &reason : std::as_const(adresse))
            errors->append(tx("Adresse des Zahlungsanweisenden: ", "address of the ordering party: ") + reason);
        kopf->adresse = BuildPstlAdrXml(a.Strasse, a.HausNr, a.PLZ, a.Ort, a.Land, T1);
    }
}

// The values of one transaction as they come from a payment list or from the archive.
struct PostenEingabe
{
    int pos = 0;
    QString mandat;
    QString datum;
    QString name;
    QString zweck;
    bool zweckArchiviert = false; // already transliterated
    bool betragOk = false;
    double betrag = 0;
    QString iban;
    QString bic;
    QString strasse;
    QString nr;
    QString plz;
    QString ort;
    QString land;
};

// One transaction ready to be written and archived.
struct Posten
{
    QString endToEnd;
    QString mndtId;
    QString mandatArchiv;
    QDate signatur;
    QString nameXml;
    QString zweckArchiv; // transliterated, not escaped, not cut
    QString zweckXml; // cut to 140, escaped
    qint64 cents = 0;
    QString iban;
    QString bic;
    QString adresse;
};

// Fills the transaction from its input; with reasons given, records every rule it breaks.
void makePosten(const PostenEingabe &in, bool dd, const QDate &today, Posten *p, QStringList *reasons)
{
    p->endToEnd = transactionNumber(in.pos);
    p->mandatArchiv = in.mandat.isEmpty() ? QString::number(in.pos) : in.mandat;
    p->mndtId = sepaMandatFormat(in.mandat.isEmpty() ? p->endToEnd : in.mandat);
    p->signatur = in.datum.trimmed().isEmpty() ? today : sepaDatum(in.datum);
    p->nameXml = XmlMaskieren(sepaCut(in.name, kNameLength));
    if (in.zweck.isEmpty())
        p->zweckArchiv = QStringLiteral("SEPAVerwendung");
    else
        p->zweckArchiv = sepaTransliterate(in.zweck);
    p->zweckXml = XmlMaskieren(sepaCut(p->zweckArchiv, kUstrdLength));
    p->cents = in.betragOk ? std::llround(in.betrag * 100.0) : 0;
    p->iban = normalisedIban(in.iban);
    p->bic = normalisedBic(in.bic);
    p->adresse = BuildPstlAdrXml(in.strasse, in.nr, in.plz, in.ort, in.land, T1);
    if (!reasons)
        return;

    if (const QString fehler = ibanFehler(in.iban, p->iban); !fehler.isEmpty())
        reasons->append(fehler);
    if (in.name.trimmed().isEmpty())
        reasons->append(tx("Name fehlt", "name missing"));
    if (hasIllegalXmlChars(in.name) || hasIllegalXmlChars(in.zweck) || hasIllegalXmlChars(in.mandat)
        || hasIllegalXmlChars(p->adresse))
        reasons->append(tx("Text enthält Steuerzeichen", "text holds control characters"));
    if (!in.betragOk)
        reasons->append(tx("Betrag ist keine Zahl", "amount is not a number"));
    else if (p->cents < 1 || p->cents > kMaxCents)
        reasons->append(
            tx("Betrag nicht zwischen 0,01 und 999.999.999,99", "amount not between 0.01 and 999,999,999.99"));
    if (!p->bic.isEmpty() && !isBic(p->bic))
        reasons->append(tx("BIC ungültig", "BIC invalid"));
    if (dd) {
        if (!isRestrictedText(p->mndtId, 35))
            reasons->append(tx("Mandatsreferenz unzulässig (erlaubt: A-Z a-z 0-9 + ? / - : ( ) . , ' und Leerzeichen, "
                               "höchstens 35 Zeichen)",
                               "mandate reference not allowed (allowed: A-Z a-z 0-9 + ? / - : ( ) . , ' and blank, at "
                               "most 35 characters)"));
        if (!p->signatur.isValid())
            reasons->append(tx("Ausstellungsdatum ist kein Datum", "signature date is not a date"));
    }
    checkAddress(in.strasse, in.nr, in.plz, in.ort, in.land, reasons);
}

PostenEingabe eingabeAusZeile(const PaymentRow &row, int pos)
{
    PostenEingabe in;
    in.pos = pos;
    in.mandat = row.Mandat;
    in.datum = row.Ausstellungsdatum;
    in.name = row.Name;
    in.zweck = row.Verwendungszweck;
    in.betrag = row.amountValue(&in.betragOk);
    in.iban = row.IBAN;
    in.bic = row.BICFI;
    in.strasse = row.Strasse;
    in.nr = row.Nr;
    in.plz = row.PLZ;
    in.ort = row.Ort;
    in.land = row.Land;
    return in;
}

PostenEingabe eingabeAusArchiv(const Cursor &c, int pos)
{
    PostenEingabe in;
    in.pos = pos;
    in.mandat = c.text(QStringLiteral("Mandat"));
    in.datum = c.text(QStringLiteral("AusstellungsDatum"));
    in.name = c.text(QStringLiteral("Empfaenger"));
    in.zweck = c.text(QStringLiteral("Verwendungszweck"));
    in.zweckArchiviert = true;
    const QVariant betrag = c.value(QStringLiteral("Betrag"));
    in.betrag = betrag.toDouble(&in.betragOk);
    in.iban = c.text(QStringLiteral("IBAN"));
    in.bic = c.text(QStringLiteral("BIC"));
    return in;
}

// The message of a refused run: the header faults, then each bad row with its reasons.
QString invalidMessage(const QStringList &headerErrors, const QList<SepaRowError> &rowErrors)
{
    QString text = tx("Die SEPA-Datei wurde nicht erstellt: Die Angaben entsprechen nicht den Regeln der Banken.",
                      "The SEPA file was not created: the entries do not meet the banks' rules.");
    for (const QString &error : headerErrors)
        text += QLatin1Char('\n') + error;
    if (!rowErrors.isEmpty())
        text += QLatin1Char('\n') + tx("Fehlerhafte Zahlungen (%1):", "Faulty payments (%1):").arg(rowErrors.size());
    for (const SepaRowError &row : rowErrors) {
        text += QLatin1Char('\n') + tx("Zeile %1", "Row %1").arg(row.position);
        if (!row.name.trimmed().isEmpty())
            text += QStringLiteral(" (") + row.name.trimmed() + QLatin1Char(')');
        text += QStringLiteral(": ") + row.reasons.join(QStringLiteral("; "));
    }
    return text;
}

// The document, kept as UTF-8 from the start: a file of 32,767 transactions is never held
// twice. Texts are encoded straight into the bytes.
class Utf8Text
{
public:
    explicit Utf8Text(qsizetype reserve)
    {
        m_bytes.reserve(reserve);
        m_bytes.append("\xEF\xBB\xBF", 3); // byte-order mark
    }

    Utf8Text &operator+=(const QString &text)
    {
        append(text);
        return *this;
    }

    // Literals of this file are ASCII tags and white space.
    Utf8Text &operator+=(QLatin1String ascii)
    {
        m_bytes.append(ascii.data(), ascii.size());
        return *this;
    }

    // Appends its arguments in order: ASCII literals as they are, texts encoded.
    template<typename... Parts> void add(const Parts &...parts) { (put(parts), ...); }

    QByteArray take() { return std::move(m_bytes); }

private:
    void put(QLatin1String ascii) { m_bytes.append(ascii.data(), ascii.size()); }
    void put(QLatin1Char ascii) { m_bytes.append(ascii.toLatin1()); }
    void put(const QString &text) { append(text); }

    void append(QStringView text)
    {
        const qsizetype size = m_bytes.size();
        const qsizetype needed = m_encoder.requiredSpace(text.size());
        if (m_bytes.capacity() - size < needed)
            m_bytes.reserve(qMax(m_bytes.capacity() + m_bytes.capacity() / 2, size + needed));
        m_bytes.resize(size + needed);
        char *end = m_encoder.appendToBuffer(m_bytes.data() + size, text);
        m_bytes.resize(end - m_bytes.constData());
    }

    QByteArray m_bytes;
    QStringEncoder m_encoder {QStringEncoder::Utf8};
};

// Assembles the document. `neu` selects the layout of a new file, else that of a file
// written again from the archive (no postal addresses, no dated comments).
class DocumentBuilder
{
public:
    DocumentBuilder(const SepaAuftrag &a, const Kopf &kopf, bool neu)
        : m_a(a)
        , m_kopf(kopf)
        , m_neu(neu)
    {
        m_xo = QLatin1Char('<') + kopf.art->transactionElement + QLatin1Char('>');
        m_xc = QStringLiteral("</") + kopf.art->transactionElement + QLatin1Char('>');
    }

    void begin(Utf8Text &d, const QString &msgId, const QDateTime &now, int anzahl, qint64 summe)
    {
        const AppState &state = AppState::instance();
        const QString version = state.VersionText.isEmpty() ? AppState::versionText() : state.VersionText;
        const QString pv = m_kopf.painVersion;
        QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + NL;
        if (m_neu) {
            QString web = AppState::productWebAddress();
            if (web.startsWith(QLatin1String("http://")))
                web.replace(0, 4, QStringLiteral("https"));
            head += QStringLiteral("<!-- Mit Zahlorix ") + commentText(version)
                + QStringLiteral(" erstellt. Infos unter: ") + web + QStringLiteral(" -->") + NL
                + QStringLiteral("<!-- Erstellt am: ") + now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                + QStringLiteral(" -->") + NL + QStringLiteral("<!-- Erstellt durch: ") + commentText(state.UserName)
                + QStringLiteral(" -->") + NL + QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:") + pv
                + QStringLiteral("\">");
        } else {
            head += QStringLiteral("<!-- Mit Zahlorix ") + commentText(version)
                + QStringLiteral(" erstellt. Infos unter: ") + AppState::productWebAddress() + QStringLiteral(" -->")
                + NL + QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:") + pv
                + QStringLiteral("\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xsi:schemaLocation=\"urn:iso:std:iso:20022:tech:xsd:")
                + pv + QLatin1Char(' ') + pv + QStringLiteral(".xsd\">");
        }

        const QString inhaber = sepaCut(m_neu ? sepaTransliterate(m_a.Kontoinhaber) : m_a.Kontoinhaber, kNameLength);
        const QString inhaberXml = XmlMaskieren(sepaCut(m_a.Kontoinhaber, kNameLength));
        m_s.setDokumentSchema(head);
        m_s.setNbOfTxs(QString::number(anzahl));
        m_s.setCtrlSum(amountText(summe));
        m_s.setMsgID(msgId);
        m_s.setInitgPty(XmlMaskieren(inhaber));
        m_s.setCreDtTm(creationTime(now));
        m_s.setPmtInfID(m_a.ReferenzID);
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
        d.add(QLatin1String("<PmtInf>"), NL, T2, m_s.PmtInfID(), T2, m_s.PmtMtd(), T2, m_s.BtchBookg(), T2,
              m_s.NbOfTxs(), T2, m_s.CtrlSum(), T2, QLatin1String("<PmtTpInf>"), NL, T3, m_s.SvcLvl());
        if (m_kopf.dd) {
            d.add(T3, m_s.LclInstrm(), T3, m_s.SeqTp(), T2, QLatin1String("</PmtTpInf>"), NL);
            if (m_neu) {
                const QString q = m_kopf.adresse.isEmpty() ? QString() : m_kopf.adresse + NL + T1;
                d.add(T2, m_s.ReqdColltnDt(), T1, m_s.Cdtr(), T1, q, QLatin1String("</Cdtr>"), NL);
            } else {
                d.add((m_kopf.bic.isEmpty() ? T1 : T2), m_s.ReqdColltnDt(), T2, m_s.Cdtr(), T1,
                      QLatin1String("</Cdtr>"), NL);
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

    void transaction(Utf8Text &d, const Posten &p)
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
                          QLatin1String("</Amt>"), NL, T2, m_s.CdtrAgt(), T2, QLatin1String("<Cdtr>"), NL, T3, m_s.Nm(),
                          T2, p.adresse, QLatin1String("</Cdtr>"), NL);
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

    void end(Utf8Text &d)
    {
        d.add(QLatin1String("</PmtInf>"), NL, QLatin1String("</"), m_kopf.art->rootElement, QLatin1Char('>'), NL,
              QLatin1String("</Document>"));
        if (!m_neu)
            d += NL;
    }

private:
    const SepaAuftrag &m_a;
    const Kopf &m_kopf;
    bool m_neu;
    clsSEPA m_s;
    QString m_xo;
    QString m_xc;
};

SepaResult failed(SepaResult r, const QString &message)
{
    r.status = SepaResult::Status::Failed;
    r.message = message;
    r.sepaIndex = 0;
    return r;
}

// Validates against the schema folder's schema when there is one.
bool schemaCheck(const QByteArray &bytes, SepaResult *r)
{
    const SchemaValidation v = validateSepaDocument(bytes, sepaSchemaFolder());
    if (v.status == SchemaValidation::Status::NoSchema)
        return true;
    if (v.valid()) {
        r->schemaChecked = true;
        return true;
    }
    r->status = SepaResult::Status::SchemaInvalid;
    r->schemaErrors = v.errors;
    r->sepaIndex = 0;
    r->message = tx("Die SEPA-Datei wurde nicht erstellt: Sie entspricht nicht dem Schema %1.",
                    "The SEPA file was not created: it does not meet the schema %1.")
                     .arg(v.schemaFile)
        + QLatin1Char('\n') + v.errors.join(QLatin1Char('\n'));
    return false;
}

// Writes the document as a synced draft beside the path and chooses the backup name of the
// file it replaces.
bool prepareSave(SepaDateiAblage &ablage, const QByteArray &bytes, SepaResult *r)
{
    QString fehler;
    if (!ablage.entwurfSchreiben(bytes, &fehler)) {
        *r = failed(*r, fehler);
        return false;
    }
    ablage.sicherungVorsehen(Clock::today());
    return true;
}

// Backs up the file being replaced and puts the draft in its place.
bool publish(SepaDateiAblage &ablage, const SepaOrdnerSperre &sperre, SepaResult *r)
{
    QString fehler;
    bool ok = ablage.sichern(&fehler);
    if (ok) {
        sepaAbbruchpunkt("nach-sicherung");
        ok = ablage.veroeffentlichen(sperre, &fehler);
    }
    if (!ok) {
        *r = failed(*r, fehler);
        return false;
    }
    r->backupPath = ablage.sicherung();
    return true;
}

} // namespace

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

QString sepaDateiPfad(const QString &ordner, const QString &art)
{
    const SepaArtInfo *info = sepaArtVonCode(art);
    const QString name = info ? info->dateiname : sepaArtInfo(SepaArt::Ueberweisung).dateiname;
    return QDir::cleanPath(QDir(ordner).absoluteFilePath(name));
}

QString sepaSicherungsPfad(const QString &pfad, const QDate &datum)
{
    return pfad.left(pfad.size() - 4) + QLatin1Char('_') + datum.toString(QStringLiteral("ddMMyy"))
        + QString::number(datum.dayOfYear()) + QStringLiteral(".XML");
}

bool sepaGlaeubigerIdPruefen(const QString &id)
{
    // ISO 7064 MOD 97-10 over the national part (from the eighth character; the business code
    // in characters five to seven does not count), the country code and "00".
    if (id.size() < 8 || !isUpperLetter(id.at(0).toUpper()) || !isUpperLetter(id.at(1).toUpper()) || !id.at(2).isDigit()
        || !id.at(3).isDigit())
        return false;
    const QString digits = id.mid(7) + id.left(2) + QStringLiteral("00");
    int rest = 0;
    for (const QChar ch : digits) {
        const QChar c = ch.toUpper();
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            rest = (rest * 10 + (c.unicode() - u'0')) % 97;
        else if (isUpperLetter(c))
            rest = (rest * 100 + (c.unicode() - u'A' + 10)) % 97;
        else
            return false;
    }
    return 98 - rest == id.mid(2, 2).toInt();
}

QString sepaMandatFormat(const QString &mandat)
{
    return wholeNumberText(mandat, 4);
}

QDate sepaDatum(const QString &text)
{
    // Read by hand: this runs twice for every row of a list.
    const QString t = text.trimmed();
    auto number = [&t](qsizetype from, qsizetype to, bool *ok) {
        int value = 0;
        if (from >= to)
            *ok = false;
        for (qsizetype i = from; i < to && *ok; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9')
                *ok = false;
            else
                value = value * 10 + (c - u'0');
        }
        return value;
    };
    qsizetype end = 0;
    while (end < t.size() && t.at(end) != QLatin1Char(' ') && t.at(end) != QLatin1Char('T'))
        ++end;
    bool ok = true;
    if (end == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const int y = number(0, 4, &ok);
        const int m = number(5, 7, &ok);
        const int d = number(8, 10, &ok);
        return ok ? QDate(y, m, d) : QDate();
    }
    // d.M.yyyy or dd.MM.yyyy
    const qsizetype p1 = t.indexOf(QLatin1Char('.'));
    const qsizetype p2 = p1 < 0 ? -1 : t.indexOf(QLatin1Char('.'), p1 + 1);
    if (p1 < 1 || p1 > 2 || p2 - p1 < 2 || p2 - p1 > 3 || end - p2 != 5)
        return {};
    const int d = number(0, p1, &ok);
    const int m = number(p1 + 1, p2, &ok);
    const int y = number(p2 + 1, end, &ok);
    return ok ? QDate(y, m, d) : QDate();
}

SepaResult SepaDateiSchreiben(const SepaAuftrag &auftrag)
{
    return SepaDateiSchreiben(auftrag, MainDatabase());
}

SepaResult SepaDateiSchreiben(const SepaAuftrag &a, Database &db)
{
    SepaResult r;
    r.path = sepaDateiPfad(a.Ordner, a.Art);
    const int n = int(a.Zeilen.size());
    r.transactions = n;

    Kopf kopf;
    checkHeader(a, &kopf, &r.headerErrors);
    if (n == 0)
        r.headerErrors << tx("Die Zahlungsliste ist leer", "the payment list is empty");
    if (n > kMaxTransactions)
        r.headerErrors << tx("Mehr als 32.767 Zahlungen in einer Datei", "more than 32,767 payments in one file");
    bool summeOk = false;
    const double kontrollsumme = parseAmountText(a.Kontrollsumme, &summeOk);
    const qint64 kontrollCents = summeOk ? std::llround(kontrollsumme * 100.0) : 0;
    if (!summeOk)
        r.headerErrors << tx("Gesamtbetrag ist keine Zahl", "total is not a number");
    const QDate today = Clock::today();
    const bool dd = kopf.art && kopf.dd;

    // Checks one row; its values go to `p`. Every row is checked, also after a bad one.
    qint64 summe = 0;
    bool alleBetraege = true;
    auto check = [&](int i, Posten *p) {
        QStringList reasons;
        const PostenEingabe in = eingabeAusZeile(a.Zeilen.at(i), i + 1);
        makePosten(in, dd, today, p, &reasons);
        alleBetraege = alleBetraege && in.betragOk;
        summe += p->cents;
        if (reasons.isEmpty())
            return true;
        r.rowErrors << SepaRowError {i + 1, a.Zeilen.at(i).Name, reasons};
        return false;
    };
    auto refused = [&]() {
        if (summeOk && alleBetraege && kontrollCents != summe)
            r.headerErrors << tx("Gesamtbetrag %1 stimmt nicht mit der Summe der Zahlungen %2 überein",
                                 "total %1 does not match the sum of the payments %2")
                                  .arg(germanAmount(kontrollCents), germanAmount(summe));
        if (r.headerErrors.isEmpty() && r.rowErrors.isEmpty())
            return false;
        r.status = SepaResult::Status::InvalidInput;
        r.message = invalidMessage(r.headerErrors, r.rowErrors);
        r.sepaIndex = 0;
        r.msgId.clear();
        return true;
    };

    const bool folderOk = !a.Ordner.trimmed().isEmpty() && QFileInfo(a.Ordner).isDir();
    const bool dbOk = db.isOpen() || (!a.Archivieren && !a.bolSave);
    if (!r.headerErrors.isEmpty() || !folderOk || !dbOk) {
        for (int i = 0; i < n && n <= kMaxTransactions; ++i) {
            Posten p;
            check(i, &p);
        }
        if (refused())
            return r;
        if (!folderOk)
            return failed(r, tx("Der Ordner %1 existiert nicht.", "The folder %1 does not exist.").arg(a.Ordner));
        return failed(r, tx("Die Datenbank ist nicht geöffnet.", "The database is not open."));
    }

    // One walk over the list: each row is checked, archived and written. The archive and the
    // address book change inside one transaction, which a bad row or any failure rolls back,
    // so nothing is written unless every row is right.
    try {
        // Another run writing into the folder finishes first; the folder is held before the
        // database's write lock, in the same order as every other run.
        const SepaOrdnerSperre sperre(a.Ordner, true);
        if (!sperre.gehalten())
            return failed(r,
                          tx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                              .arg(r.path, sperre.fehler()));
        const QDateTime now = Clock::now();
        std::optional<SepaArchiv> archiv;
        std::optional<Transaction> transaction;
        if (a.Archivieren) {
            archiv.emplace(db);
            r.sepaIndex = archiv->ArchivBeginnen(a, kopf.art->code, kopf.datum, r.path, now, n,
                                                 double(kontrollCents) / 100.0, kopf.iban, kopf.bic);
            r.msgId = archiv->nachrichtenId();
        } else {
            r.msgId = sepaNachrichtenId(db.isOpen() ? &db : nullptr, now);
            if (a.bolSave)
                transaction.emplace(db);
        }

        Utf8Text d(qsizetype(n) * 720 + 8192);
        DocumentBuilder builder(a, kopf, true);
        builder.begin(d, r.msgId, now, n, kontrollCents);
        for (int i = 0; i < n; ++i) {
            Posten p;
            if (!check(i, &p) || !r.rowErrors.isEmpty())
                continue;
            const PaymentRow &row = a.Zeilen.at(i);
            if (archiv) {
                archiv->ArchivPosten(SepaArchivPosten {i + 1, p.mandatArchiv, p.signatur, row.Name, p.iban, p.bic,
                                                       double(p.cents) / 100.0, row.Konto, row.BLZ, row.Bankname,
                                                       p.zweckArchiv, p.endToEnd});
            }
            if (a.bolSave) {
                const RecordResult saved
                    = EmpfaengerSpeichern(db,
                                          EmpfaengerDaten {row.Mandat, row.Name, row.Land, row.BLZ, row.Konto, row.IBAN,
                                                           row.BICFI, row.Bankname, QString(), QStringLiteral("*"),
                                                           row.Strasse, row.Nr, row.PLZ, row.Ort});
                if (saved.failed())
                    return failed(r, saved.message);
            }
            builder.transaction(d, p);
        }
        if (refused())
            return r;
        builder.end(d);

        const QByteArray bytes = d.take();
        if (!schemaCheck(bytes, &r))
            return r;
        // The archive is committed with a mark naming the synced draft; the draft becomes the
        // file only after the commit, and the mark goes once it is in place. A crash between
        // the steps leaves the mark, which the next start settles.
        SepaDateiAblage ablage(r.path);
        if (!prepareSave(ablage, bytes, &r))
            return r;
        if (archiv)
            archiv->ArchivVormerken(ablage.entwurf(), ablage.sicherung());
        sepaAbbruchpunkt("vor-commit");
        if (archiv)
            archiv->ArchivAbschliessen();
        if (transaction)
            transaction->commit();
        sepaAbbruchpunkt("nach-commit");
        const qint32 sepaIndex = r.sepaIndex;
        if (!publish(ablage, sperre, &r)) {
            if (a.Archivieren)
                sepaArchivZuruecknehmen(db, sepaIndex);
            return r;
        }
        sepaAbbruchpunkt("nach-veroeffentlichung");
        if (a.Archivieren) {
            try {
                sepaArchivVeroeffentlicht(db, sepaIndex);
            } catch (const DbError &) {
                // The file is in place and carries the entry's identifier; the next start
                // removes the mark.
            }
        }
    } catch (const DbError &e) {
        return failed(r,
                      tx("Das Archiv kann nicht geschrieben werden:", "The archive cannot be written:")
                          + QLatin1Char('\n') + e.description());
    }
    r.status = SepaResult::Status::Written;
    return r;
}

SepaResult SepaDateiNeuSchreiben(const SepaAuftrag &auftrag, qint32 sepaIndex)
{
    return SepaDateiNeuSchreiben(auftrag, sepaIndex, MainDatabase());
}

SepaResult SepaDateiNeuSchreiben(const SepaAuftrag &a, qint32 sepaIndex, Database &db)
{
    SepaResult r;
    r.path = sepaDateiPfad(a.Ordner, a.Art);
    if (!db.isOpen())
        return failed(r, tx("Die Datenbank ist nicht geöffnet.", "The database is not open."));
    try {
        Cursor rows
            = db.openQuery(QStringLiteral("qryprmSEPAErneutErstellen"), {{QStringLiteral("prmIndex"), sepaIndex}});
        const int n = rows.recordCount();
        r.transactions = n;
        if (n == 0) {
            r.status = SepaResult::Status::NoRows;
            r.message = tx("Zur SEPA-Datei %1 gibt es keine Einzelsätze im Archiv; es wurde keine Datei erstellt.",
                           "The archive holds no transactions of SEPA file %1; no file was created.")
                            .arg(sepaIndex);
            return r;
        }

        Kopf kopf;
        checkHeader(a, &kopf, &r.headerErrors);
        if (n > kMaxTransactions)
            r.headerErrors << tx("Mehr als 32.767 Zahlungen in einer Datei", "more than 32,767 payments in one file");
        const QDate today = Clock::today();
        const bool dd = kopf.art && kopf.dd;
        qint64 summe = 0;
        int k = 0;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            ++k;
            Posten p;
            QStringList reasons;
            makePosten(eingabeAusArchiv(rows, k), dd, today, &p, &reasons);
            summe += p.cents;
            if (!reasons.isEmpty())
                r.rowErrors << SepaRowError {k, rows.text(QStringLiteral("Empfaenger")), reasons};
        }
        if (!r.headerErrors.isEmpty() || !r.rowErrors.isEmpty()) {
            r.status = SepaResult::Status::InvalidInput;
            r.message = invalidMessage(r.headerErrors, r.rowErrors);
            return r;
        }
        if (a.Ordner.trimmed().isEmpty() || !QFileInfo(a.Ordner).isDir())
            return failed(r, tx("Der Ordner %1 existiert nicht.", "The folder %1 does not exist.").arg(a.Ordner));

        const QDateTime now = Clock::now();
        r.msgId = sepaNachrichtenId(&db, now);
        Utf8Text d(qsizetype(n) * 720 + 8192);
        DocumentBuilder builder(a, kopf, false);
        builder.begin(d, r.msgId, now, n, summe);
        k = 0;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            Posten p;
            makePosten(eingabeAusArchiv(rows, ++k), dd, today, &p, nullptr);
            builder.transaction(d, p);
        }
        builder.end(d);

        const QByteArray bytes = d.take();
        if (!schemaCheck(bytes, &r))
            return r;
        // The previous file, which may be an archived one, keeps a backup of its own; the new
        // file replaces it in one step when it is complete.
        const SepaOrdnerSperre sperre(a.Ordner, true);
        if (!sperre.gehalten())
            return failed(r,
                          tx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                              .arg(r.path, sperre.fehler()));
        SepaDateiAblage ablage(r.path);
        if (!prepareSave(ablage, bytes, &r))
            return r;
        if (!publish(ablage, sperre, &r))
            return r;
    } catch (const DbError &e) {
        return failed(r,
                      tx("Das Archiv kann nicht gelesen werden:", "The archive cannot be read:") + QLatin1Char('\n')
                          + e.description());
    }
    r.status = SepaResult::Status::Written;
    return r;
}
