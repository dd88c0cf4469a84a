/*
 * Checks and prepares the values a SEPA payment file is written from. checkHeader fills a Kopf
 * from the order and collects header errors and notes. makePosten fills a Posten from a
 * PostenEingabe, built either from an input row (eingabeAusZeile) or from an archived row
 * (eingabeAusArchiv), and collects that transaction's reasons. Small helpers check identifiers,
 * BICs, the IBAN form, XML-illegal characters and address lengths, and pass texts through the
 * banks' character table, leaving notes when a text changed or was cut. The rest builds end-to-end
 * identifiers, amounts and dates, the messages of refused or noted runs, the check of the creditor
 * identifier's check digits, and the parsing of dates.
 */
#include "sepa/sepachecks.h"

#include "bank/iban.h"
#include "base/commonhelpers.h"
#include "base/settlementdays.h"
#include "db/cursor.h"
#include "sepa/sepacodes.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepatext.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace SepaText;

namespace SepaPruefung {
namespace {

// The characters the banks allow in identifiers (mandate, references), 1 to max of them.
bool isRestrictedText(const QString &text, int max)
{
    // Empty and overlong texts fail before any character is looked at; `max` counts UTF-16 units.
    if (text.isEmpty() || text.size() > max)
        return false;
    // Only ASCII letters, digits and the listed signs pass, so "AB-12/3" is accepted and a text
    // holding "ü" is refused at that character.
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
    // Positions 4 and 5 (counted from 0) must be letters, all others letters or digits, and lower
    // case fails. Callers pass normalisedBic, so "deutdeff" typed in lower case is still accepted
    // as "DEUTDEFF".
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
    // From the fifth character on, lower-case letters are allowed too; the whole text must be 5 to
    // 34 characters long.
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
    // The input is returned as it is when it holds no blank and no lower-case letter, so the
    // common case makes no copy.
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
    // Blanks are removed wherever they stand, not only at the ends: "de89 3704" becomes
    // "DE893704".
    for (const QChar c : iban) {
        if (!c.isSpace())
            out += c.toUpper();
    }
    return out;
}

QString normalisedBic(const QString &bic)
{
    // Only outer blanks go; a blank inside stays and later makes isBic fail.
    return bic.trimmed().toUpper();
}

// Checks an IBAN as the banks do; returns the reason, or empty when it is right.
QString ibanFehler(const QString &raw, const QString &iban)
{
    // A blank input is reported as missing. Otherwise the raw text must pass IbanPruefen and its
    // normalised form must pass isIbanForm.
    if (raw.trimmed().isEmpty())
        return sepaTx("IBAN fehlt", "IBAN missing");
    if (!IbanPruefen(raw) || !isIbanForm(iban))
        return sepaTx("IBAN ungültig", "IBAN invalid");
    return {};
}

QString transactionNumber(int position)
{
    // Zero-padded to four digits: 1 gives "0001", 12345 gives "12345"; 16 bytes hold any int.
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
        // Most characters lie between the control characters and the surrogate range and skip the
        // remaining tests; characters from U+E000 up, other than U+FFFE and U+FFFF, also pass
        // through the tests below without a fault.
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            return true;
        // A high surrogate counts only when a low one follows, and the pair is then stepped over
        // as a whole; a lone low surrogate is a fault.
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

// Address fields against the lengths the schemas allow; reasons appended.
void checkAddress(const QString &strasse, const QString &nr, const QString &plz, const QString &ort,
                  const QString &land, QStringList *reasons)
{
    // BuildPstlAdrXml gives an empty text for an address it does not write, and such an address
    // gets no length reasons.
    if (BuildPstlAdrXml(strasse, nr, plz, ort, land, QString()).isEmpty())
        return; // an incomplete address is not written
    const QString l = land.trimmed();
    // After trimming, the country must be exactly two capital ASCII letters, so "de" or "DEU"
    // fails.
    if (l.size() != 2 || !isUpperLetter(l.at(0)) || !isUpperLetter(l.at(1)))
        reasons->append(sepaTx("Land der Adresse ist kein Ländercode (zwei Großbuchstaben)",
                               "country of the address is not a country code (two capital letters)"));
    // Lengths count the trimmed fields; the callers pass them after the character table.
    if (strasse.trimmed().size() > 70)
        reasons->append(sepaTx("Straße länger als 70 Zeichen", "street longer than 70 characters"));
    if (nr.trimmed().size() > 16)
        reasons->append(sepaTx("Hausnummer länger als 16 Zeichen", "house number longer than 16 characters"));
    if (plz.trimmed().size() > 16)
        reasons->append(sepaTx("PLZ länger als 16 Zeichen", "post code longer than 16 characters"));
    if (ort.trimmed().size() > 35)
        reasons->append(sepaTx("Ort länger als 35 Zeichen", "town longer than 35 characters"));
}

// The address fields through the character table; `changed` when one of them was.
struct Adresse
{
    QString strasse, nr, plz, ort, land;
    bool changed = false;

    Adresse(const QString &s, const QString &n, const QString &p, const QString &o, const QString &l)
    {
        // Each flag records whether the table changed one field; the country is not passed through
        // the table and takes no part in `changed`.
        bool c[5] = {};
        strasse = sepaZeichensatz(s, SepaUmlaute::Behalten, &c[0]);
        nr = sepaZeichensatz(n, SepaUmlaute::Behalten, &c[1]);
        plz = sepaZeichensatz(p, SepaUmlaute::Behalten, &c[2]);
        ort = sepaZeichensatz(o, SepaUmlaute::Behalten, &c[3]);
        land = l;
        changed = c[0] || c[1] || c[2] || c[3];
    }

    // block() is indented with T1 for the file; written() builds without indent only to learn
    // whether an address is written at all.
    QString block() const { return BuildPstlAdrXml(strasse, nr, plz, ort, land, T1); }
    bool written() const { return !BuildPstlAdrXml(strasse, nr, plz, ort, land, QString()).isEmpty(); }
};

// Writes a text through the table and cuts it; notes what changed.
QString alsGeschrieben(const QString &text, SepaUmlaute umlaute, int laenge, const QString &was, QStringList *hinweise)
{
    // The note shows the original and the converted text, not the cut one; cutting gets a note of
    // its own, e.g. an 80-character text with `laenge` 70 gives "cut to 70 characters".
    bool changed = false;
    const QString converted = sepaZeichensatz(text, umlaute, &changed);
    const QString cut = sepaCut(converted, laenge);
    if (changed)
        hinweise->append(sepaTx("%1 an den Zeichensatz der Banken angepasst: \u201E%2\u201C \u2192 \u201E%3\u201C",
                                "%1 adapted to the banks' character set: \u201C%2\u201D \u2192 \u201C%3\u201D")
                             .arg(was, text, converted));
    if (cut.size() < converted.size())
        hinweise->append(sepaTx("%1 auf %2 Zeichen gekürzt", "%1 cut to %2 characters").arg(was).arg(laenge));
    return cut;
}

} // namespace

namespace {

// "Zeile 3 (Name): reason; reason": the line of the file the row came from, else its position.
QString zeilenText(const SepaRowError &row)
{
    // The file line is used when it is positive, else the position; the name is added only when it
    // is not blank.
    QString text = sepaTx("Zeile %1", "Row %1").arg(row.zeile > 0 ? row.zeile : row.position);
    if (!row.name.trimmed().isEmpty())
        text += QStringLiteral(" (") + row.name.trimmed() + QLatin1Char(')');
    return text + QStringLiteral(": ") + row.reasons.join(QStringLiteral("; "));
}

QString datumText(const QDate &datum)
{
    return datum.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QDate naechsterTermin(const QDate &datum, const QDate &today)
{
    // A date before today is replaced by today before NaechsterWerktag is asked; an invalid
    // `today` switches that replacement off.
    return NaechsterWerktag(today.isValid() && datum < today ? today : datum);
}

QString terminFehler(const QDate &datum, const QDate &today)
{
    // With an invalid `today` only the settlement-day test remains; checkHeader calls it that way.
    if (today.isValid() && datum < today)
        return sepaTx("Ausführungstermin %1 liegt in der Vergangenheit; der nächste mögliche Tag ist der %2",
                      "execution date %1 lies in the past; the next possible day is %2")
            .arg(datumText(datum), datumText(naechsterTermin(datum, today)));
    if (!istTarget2Tag(datum))
        return sepaTx("Ausführungstermin %1 ist kein Geschäftstag des Zahlungsverkehrs (TARGET2: Wochenende oder "
                      "Feiertag); der nächste mögliche Tag ist der %2",
                      "execution date %1 is no settlement day (TARGET2: weekend or holiday); the next possible "
                      "day is %2")
            .arg(datumText(datum), datumText(naechsterTermin(datum, today)));
    return {};
}

QString standardPmtInfId(const QString &msgId)
{
    // The payment block identifier is the message identifier with "-1" appended: "M" becomes
    // "M-1".
    return msgId + QStringLiteral("-1");
}

QString archivEndToEndId(qint32 sepaIndex, int pos)
{
    // "ZX-<archive key>-<position>", made for every row of a file: written out directly.
    // A number takes at most 11 characters, so neither part can run out of room.
    char text[32] = "ZX-";
    // The first number is written into the 13 characters after "ZX-", and an int takes at most 11,
    // sign included. No terminator is needed because the length comes from the end pointer. Key 42
    // and position 7 give "ZX-42-7".
    char *const dash = std::to_chars(text + 3, text + 16, sepaIndex).ptr;
    *dash = '-';
    const char *const end = std::to_chars(dash + 1, text + sizeof text, pos).ptr;
    return QString::fromLatin1(text, end - text);
}

QString dateiEndToEndId(const QString &msgId, int pos)
{
    // When the joined identifier exceeds 35 characters, or there is no message identifier, the
    // zero-padded position is used: a 33-character identifier with position 12 gives 36
    // characters, so "0012".
    const QString id = msgId + QLatin1Char('-') + QString::number(pos);
    return id.size() <= 35 && !msgId.isEmpty() ? id : transactionNumber(pos);
}

QString germanAmount(qint64 cents)
{
    // Cents are divided as a double and written in German form: 123456 becomes "1.234,56".
    return QLocale(QLocale::German, QLocale::Germany).toString(double(cents) / 100.0, 'f', 2);
}

void checkHeader(const SepaAuftrag &a, Kopf *kopf, QStringList *errors)
{
    // For an unknown payment kind the error is recorded and nothing else is checked or filled.
    kopf->art = sepaArtVonCode(a.Art);
    if (!kopf->art) {
        errors->append(sepaTx("Zahlungsart muss DD oder TRF sein", "payment kind must be DD or TRF"));
        return;
    }
    kopf->dd = kopf->art->art == SepaArt::Lastschrift;
    // A blank setting takes the kind's own version; a typed one must equal it.
    kopf->painVersion = a.PainVersion.trimmed().isEmpty() ? kopf->art->painVersion : a.PainVersion.trimmed();
    if (kopf->painVersion != kopf->art->painVersion)
        errors->append(sepaTx("PAIN-Einstellung %1 passt nicht zur Zahlungsart (%2)",
                              "message version %1 does not match the payment kind (%2)")
                           .arg(kopf->painVersion, kopf->art->painVersion));
    if (a.Kontoinhaber.trimmed().isEmpty())
        errors->append(sepaTx("Zahlungsanweisender fehlt", "ordering party missing"));
    if (hasIllegalXmlChars(a.Kontoinhaber) || hasIllegalXmlChars(a.Strasse) || hasIllegalXmlChars(a.HausNr)
        || hasIllegalXmlChars(a.PLZ) || hasIllegalXmlChars(a.Ort))
        errors->append(sepaTx("Angaben des Zahlungsanweisenden enthalten Steuerzeichen",
                              "the ordering party's data hold control characters"));
    // The normalised IBAN is kept even when it is refused, so the header is filled in either case.
    kopf->iban = normalisedIban(a.IBAN);
    if (const QString fehler = ibanFehler(a.IBAN, kopf->iban); !fehler.isEmpty())
        errors->append(sepaTx("Zahlungsanweisender: ", "ordering party: ") + fehler);
    kopf->bic = normalisedBic(a.BICFI);
    // An empty BIC is allowed; only a given one is checked.
    if (!kopf->bic.isEmpty() && !isBic(kopf->bic))
        errors->append(sepaTx("BIC des Zahlungsanweisenden ungültig", "BIC of the ordering party invalid"));
    // Without a typed reference the file carries the message identifier and the block number.
    kopf->referenz = a.ReferenzID.trimmed() == QLatin1String("NOTPROVIDED") ? QString() : a.ReferenzID.trimmed();
    if (!kopf->referenz.isEmpty() && !isRestrictedText(kopf->referenz, 35))
        errors->append(sepaTx("Sammler-Referenz enthält unzulässige Zeichen (erlaubt: A-Z a-z 0-9 + ? / - : ( ) . , ' "
                              "und Leerzeichen, höchstens 35 Zeichen)",
                              "collector reference with characters not allowed (allowed: A-Z a-z 0-9 + ? / - : "
                              "( ) . , ' and blank, at most 35 characters)"));
    // terminFehler is called with an invalid today, so a date in the past is not refused here,
    // only a day that is no settlement day.
    kopf->datum = sepaDatum(a.Ausfuehrungsdatum);
    if (!kopf->datum.isValid())
        errors->append(sepaTx("Ausführungstermin ist kein Datum", "execution date is not a date"));
    else if (const QString fehler = terminFehler(kopf->datum, QDate()); !fehler.isEmpty())
        errors->append(fehler);
    if (kopf->dd) {
        const QString id = a.SEPAID.trimmed();
        // The form is tested first: 8 to 35 characters, two letters, two digits, only permitted
        // characters and no blank. Only a well-formed identifier has its check digits tested.
        bool form = id.size() >= 8 && id.size() <= 35 && id.at(0).isLetter() && id.at(1).isLetter()
            && id.at(2).isDigit() && id.at(3).isDigit() && isRestrictedText(id, 35) && !id.contains(QLatin1Char(' '));
        if (!form)
            errors->append(sepaTx("SEPA-Gläubiger-Identifikationsnummer fehlt oder ist ungültig",
                                  "creditor identifier missing or invalid"));
        else if (!sepaGlaeubigerIdPruefen(id))
            errors->append(sepaTx("SEPA-Gläubiger-Identifikationsnummer %1: Prüfziffern falsch",
                                  "creditor identifier %1: wrong check digits")
                               .arg(id));
        // COR1 gets its own message; any other code must be among the direct debit kinds listed
        // for "DE".
        if (a.LastCode == QLatin1String("COR1")) // the German banks' schema knows CORE and B2B only
            errors->append(sepaTx("Die Eil-Lastschrift (COR1) nehmen die Banken nicht mehr an; bitte CORE wählen",
                                  "banks no longer accept the express direct debit (COR1); please choose CORE"));
        else if (LastschriftArtenFuellen(QStringLiteral("DE")).indexOfCode(a.LastCode) < 0)
            errors->append(sepaTx("Lastschriftenart muss CORE oder B2B sein", "local instrument must be CORE or B2B"));
        if (SequenzTypenFuellen(QStringLiteral("DE")).indexOfCode(a.LastType) < 0)
            errors->append(
                sepaTx("Type muss FRST, RCUR, OOFF oder FNAL sein", "sequence type must be FRST, RCUR, OOFF or FNAL"));
        // The address is checked and written only for direct debits, after the character table has
        // been applied to it.
        const Adresse adr(a.Strasse, a.HausNr, a.PLZ, a.Ort, a.Land);
        QStringList adresse;
        checkAddress(adr.strasse, adr.nr, adr.plz, adr.ort, adr.land, &adresse);
        for (const QString &reason : std::as_const(adresse))
            errors->append(sepaTx("Adresse des Zahlungsanweisenden: ", "address of the ordering party: ") + reason);
        kopf->adresse = adr.block();
        if (adr.changed && adr.written())
            kopf->hinweise << sepaTx("Adresse des Zahlungsanweisenden an den Zeichensatz der Banken angepasst",
                                     "address of the ordering party adapted to the banks' character set");
    }
    // The ordering party's name is converted and cut to kNameLength for every kind, with its notes
    // added to the header's.
    kopf->inhaber = alsGeschrieben(a.Kontoinhaber, SepaUmlaute::Behalten, kNameLength,
                                   sepaTx("Zahlungsanweisender", "ordering party"), &kopf->hinweise);
}

// Fills the transaction from its input; with reasons given, records every rule it breaks.
void makePosten(const PostenEingabe &in, bool dd, const QDate &today, Posten *p, QStringList *reasons)
{
    // Without a given identifier the zero-padded position is used; the archive's mandate holds the
    // plain position ("7"), while the file's mandate is formatted from "0007".
    p->endToEnd = in.endToEnd.isEmpty() ? transactionNumber(in.pos) : in.endToEnd;
    p->mandatArchiv = in.mandat.isEmpty() ? QString::number(in.pos) : in.mandat;
    p->mndtId = sepaMandatFormat(in.mandat.isEmpty() ? transactionNumber(in.pos) : in.mandat);
    // A blank date becomes today, but it is marked as assumed only for direct debits.
    p->signatur = in.datum.trimmed().isEmpty() ? today : sepaDatum(in.datum);
    p->signaturAngenommen = dd && in.datum.trimmed().isEmpty();
    // Names and addresses keep their umlauts, remittance texts spell them out.
    p->nameArchiv = alsGeschrieben(in.name, SepaUmlaute::Behalten, kNameLength, sepaTx("Name", "name"), &p->hinweise);
    p->nameXml = XmlMaskieren(p->nameArchiv);
    // An empty remittance text becomes the fixed "SEPAVerwendung", without the table and without a
    // note.
    if (in.zweck.isEmpty())
        p->zweckArchiv = QStringLiteral("SEPAVerwendung");
    else
        p->zweckArchiv = alsGeschrieben(in.zweck, SepaUmlaute::Ersetzen, kUstrdLength,
                                        sepaTx("Verwendungszweck", "remittance text"), &p->hinweise);
    p->zweckXml = XmlMaskieren(p->zweckArchiv);
    // Rounding removes the binary error of the product: 19.99 times 100 is slightly below 1999 and
    // rounds to 1999. An amount that is not a number is taken as 0 cents.
    p->cents = in.betragOk ? std::llround(in.betrag * 100.0) : 0;
    p->iban = normalisedIban(in.iban);
    p->bic = normalisedBic(in.bic);
    const Adresse adr(in.strasse, in.nr, in.plz, in.ort, in.land);
    p->adresse = adr.block();
    if (adr.changed && adr.written())
        p->hinweise << sepaTx("Adresse an den Zeichensatz der Banken angepasst",
                              "address adapted to the banks' character set");
    // Without a reason list the values are filled in, but no rule is checked.
    if (!reasons)
        return;

    // The name is checked after the table, so a name of characters without a Latin form counts as
    // missing.
    if (const QString fehler = ibanFehler(in.iban, p->iban); !fehler.isEmpty())
        reasons->append(fehler);
    // A name of characters without a Latin form is no name either.
    if (p->nameArchiv.trimmed().isEmpty())
        reasons->append(sepaTx("Name fehlt", "name missing"));
    // The control-character test runs on the raw name, text and mandate, but on the address after
    // the table.
    if (hasIllegalXmlChars(in.name) || hasIllegalXmlChars(in.zweck) || hasIllegalXmlChars(in.mandat)
        || hasIllegalXmlChars(p->adresse))
        reasons->append(sepaTx("Text enthält Steuerzeichen", "text holds control characters"));
    if (!in.betragOk)
        reasons->append(sepaTx("Betrag ist keine Zahl", "amount is not a number"));
    else if (p->cents < 1 || p->cents > kMaxCents)
        reasons->append(
            sepaTx("Betrag nicht zwischen 0,01 und 999.999.999,99", "amount not between 0.01 and 999,999,999.99"));
    if (!p->bic.isEmpty() && !isBic(p->bic))
        reasons->append(sepaTx("BIC ungültig", "BIC invalid"));
    if (dd) {
        // The mandate rule is tested on the formatted reference that the file carries.
        if (!isRestrictedText(p->mndtId, 35))
            reasons->append(
                sepaTx("Mandatsreferenz unzulässig (erlaubt: A-Z a-z 0-9 + ? / - : ( ) . , ' und Leerzeichen, "
                       "höchstens 35 Zeichen)",
                       "mandate reference not allowed (allowed: A-Z a-z 0-9 + ? / - : ( ) . , ' and blank, at "
                       "most 35 characters)"));
        if (!p->signatur.isValid())
            reasons->append(sepaTx("Ausstellungsdatum ist kein Datum", "signature date is not a date"));
    }
    // Address reasons are appended without a prefix, after the other reasons.
    checkAddress(adr.strasse, adr.nr, adr.plz, adr.ort, adr.land, reasons);
}

PostenEingabe eingabeAusZeile(const PaymentRow &row, int pos)
{
    PostenEingabe in;
    in.pos = pos;
    in.zeile = row.zeile;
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

// No file line is set, so errors name the position; the remittance text is marked as already
// archived.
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
    // The identifier the transaction was first written with; older files carry the position.
    const QString endToEnd = c.text(QStringLiteral("TransactionsID")).trimmed();
    // A stored identifier that is empty or holds characters outside the permitted set is dropped,
    // and makePosten then uses the position.
    if (isRestrictedText(endToEnd, 35))
        in.endToEnd = endToEnd;
    return in;
}

// The message of a refused run: the header faults, then each bad row with its reasons.
QString invalidMessage(const QStringList &headerErrors, const QList<SepaRowError> &rowErrors)
{
    // The header errors come first, one per line; the count of faulty payments follows, then one
    // line per row.
    QString text = sepaTx("Die SEPA-Datei wurde nicht erstellt: Die Angaben entsprechen nicht den Regeln der Banken.",
                          "The SEPA file was not created: the entries do not meet the banks' rules.");
    for (const QString &error : headerErrors)
        text += QLatin1Char('\n') + error;
    if (!rowErrors.isEmpty())
        text
            += QLatin1Char('\n') + sepaTx("Fehlerhafte Zahlungen (%1):", "Faulty payments (%1):").arg(rowErrors.size());
    for (const SepaRowError &row : rowErrors)
        text += QLatin1Char('\n') + zeilenText(row);
    return text;
}

QStringList hinweisZeilen(const QStringList &headerWarnings, const QList<SepaRowError> &rowWarnings)
{
    QStringList lines;
    // Nothing to note gives an empty list; otherwise a heading line comes first.
    if (headerWarnings.isEmpty() && rowWarnings.isEmpty())
        return lines;
    lines << sepaTx("Hinweise: so geschrieben, wie es die Banken annehmen:", "Notes: written as the banks accept it:");
    lines << headerWarnings;
    for (const SepaRowError &row : rowWarnings)
        lines << zeilenText(row);
    return lines;
}

QString angenommenZeile(const QDate &datum, const QList<int> &zeilen)
{
    if (zeilen.isEmpty())
        return {};
    // A sorted copy is cut into runs of consecutive numbers: {5, 3, 4, 9} gives "3–5, 9". A
    // duplicate breaks a run and appears twice.
    QList<int> sorted = zeilen;
    std::sort(sorted.begin(), sorted.end());
    QStringList runs;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        while (j + 1 < sorted.size() && sorted.at(j + 1) == sorted.at(j) + 1)
            ++j;
        runs << (j == i ? QString::number(sorted.at(i))
                        : QString::number(sorted.at(i)) + QChar(0x2013) + QString::number(sorted.at(j)));
        i = j + 1;
    }
    // The singular form is used only when exactly one number was given.
    const QString rows = sorted.size() == 1 ? sepaTx("Zeile %1", "row %1").arg(runs.constFirst())
                                            : sepaTx("Zeilen %1", "rows %1").arg(runs.join(QStringLiteral(", ")));
    return sepaTx("Unterschriftsdatum angenommen: %1 (%2); das richtige Datum des Mandats kann im Adressbuch "
                  "eingetragen werden.",
                  "signature date assumed: %1 (%2); the mandate's real date can be entered in the address book.")
        .arg(datumText(datum), rows);
}

} // namespace SepaPruefung

using namespace SepaPruefung;

bool sepaGlaeubigerIdPruefen(const QString &id)
{
    // ISO 7064 MOD 97-10 over the national part (from the eighth character; the business code
    // in characters five to seven does not count), the country code and "00".
    if (id.size() < 8 || !isUpperLetter(id.at(0).toUpper()) || !isUpperLetter(id.at(1).toUpper()) || !id.at(2).isDigit()
        || !id.at(3).isDigit())
        return false;
    // The national part, then the country code and "00" are read as digits, each letter as two
    // digits (A is 10), and the remainder modulo 97 is kept as the loop goes. The check digits
    // must equal 98 minus that remainder.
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
    // Characters three and four, read as a number, must equal the computed check digits.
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
    // An empty range sets `ok` to false; the loop stops at the first non-digit. The same `ok`
    // serves all three parts, so one bad part makes the whole date invalid.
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
    // Parsing stops at the first blank or 'T', so a time part after the date is ignored.
    while (end < t.size() && t.at(end) != QLatin1Char(' ') && t.at(end) != QLatin1Char('T'))
        ++end;
    bool ok = true;
    // The ISO form needs exactly ten characters before that end, so positions 4 and 7 exist.
    if (end == 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const int y = number(0, 4, &ok);
        const int m = number(5, 7, &ok);
        const int d = number(8, 10, &ok);
        return ok ? QDate(y, m, d) : QDate();
    }
    // d.M.yyyy or dd.MM.yyyy
    const qsizetype p1 = t.indexOf(QLatin1Char('.'));
    const qsizetype p2 = p1 < 0 ? -1 : t.indexOf(QLatin1Char('.'), p1 + 1);
    // The day must have 1 or 2 digits, the month 1 or 2, and the year exactly 4 before the end. A
    // missing second dot gives -1 and fails the month test.
    if (p1 < 1 || p1 > 2 || p2 - p1 < 2 || p2 - p1 > 3 || end - p2 != 5)
        return {};
    const int d = number(0, p1, &ok);
    const int m = number(p1 + 1, p2, &ok);
    const int y = number(p2 + 1, end, &ok);
    // QDate refuses impossible values such as month 13 or day 31 in a 30-day month and is then
    // invalid.
    return ok ? QDate(y, m, d) : QDate();
}
