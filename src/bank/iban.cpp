/*
 * Computes and checks IBANs, SEPA creditor identifiers and German account numbers. A country's
 * layout is read from table Laender into clsIBAN. IbanBerechnen uses that layout to join the bank
 * code and account into a BBAN and prefix the country code and check digits; IbanZerlegen uses it
 * to split an IBAN back into its parts. All check-digit arithmetic folds characters one at a time
 * into a running remainder modulo 97, so numbers of any length need no big integers. The overloads
 * without a Database use MainDatabase(), and the layout overloads skip the lookup. KontoPruefen
 * hands German account numbers to libktoblzcheck.
 */
#include "bank/iban.h"

#include "base/commonhelpers.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"

#include <ktoblzcheck.h>

#include <memory>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Letters A to Z as their two-digit numbers (A = 10 ... Z = 35); everything else unchanged.
QString lettersAsNumbers(const QString &text, bool lowerCaseToo)
{
    QString result;
    result.reserve(text.size() * 2);
    for (const QChar c : text) {
        // 'A' is 65, so subtracting 55 gives 10 for A and 35 for Z; 'a' is 97, so the lower-case
        // branch subtracts 87.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            result += QString::number(c.unicode() - 55);
        else if (lowerCaseToo && c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            result += QString::number(c.unicode() - 87);
        else
            result += c;
    }
    return result;
}

// Folds a character into a running remainder modulo 97: a digit as itself, a letter A to Z as
// its two-digit number (a to z too when asked). False for any other character.
bool foldMod97(int &remainder, QChar ch, bool lowerCaseToo)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9') {
        // Example: remainder 95 followed by digit 7 gives (950 + 7) % 97 = 84.
        remainder = (remainder * 10 + (c - u'0')) % 97;
        return true;
    }
    int value = -1;
    if (c >= u'A' && c <= u'Z')
        value = c - u'A' + 10;
    else if (lowerCaseToo && c >= u'a' && c <= u'z')
        value = c - u'a' + 10;
    if (value < 0)
        return false;
    // A letter stands for two digits, so the remainder shifts by 100. Example: remainder 5
    // followed by 'D' (13) gives (500 + 13) % 97 = 28.
    remainder = (remainder * 100 + value) % 97;
    return true;
}

bool foldMod97(int &remainder, QStringView text, bool lowerCaseToo)
{
    for (const QChar c : text) {
        if (!foldMod97(remainder, c, lowerCaseToo))
            return false;
    }
    return true;
}

// Each layout column must hold a whole number from 0 to 255. A null throws InvalidNull and
// anything else out of range throws General; because load assigns fields one by one, a throw on a
// later column leaves the earlier fields already set.
quint8 layoutByte(const Cursor &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (value.isNull())
        throw DbError(DbErrorCode::InvalidNull,
                      QStringLiteral("Ungültige Verwendung von Null (Laender.%1).").arg(column));
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < 0 || number > 255)
        throw DbError(DbErrorCode::General, QStringLiteral("Laender.%1 ist keine Zahl von 0 bis 255.").arg(column));
    return quint8(number);
}

QString withoutBlanks(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

} // namespace

bool clsIBAN::load(Database &db, const QString &land)
{
    // Only the first row is read, so when a country has duplicate rows, the one with the lowest ID
    // wins.
    Cursor row = db.snapshot(QStringLiteral("SELECT * FROM Laender WHERE Land = :land COLLATE NOCASE ORDER BY ID"),
                             {{QStringLiteral("land"), land}});
    // With no row, the object keeps its previous values.
    if (row.eof())
        return false;
    m_gesamtLaenge = layoutByte(row, QStringLiteral("GesamtLaenge"));
    m_laengeBlz = layoutByte(row, QStringLiteral("BLZLaenge"));
    m_startBlz = layoutByte(row, QStringLiteral("BLZStart"));
    m_konto = layoutByte(row, QStringLiteral("MaxKto"));
    m_land = row.text(QStringLiteral("Land"));
    return true;
}

QString IbanBerechnen(const clsIBAN &layout, const QString &blz, const QString &konto)
{
    // An empty country code marks a layout that was never loaded.
    if (layout.Land().isEmpty())
        return {};
    const QString land = layout.Land();
    // Bank code and account are each brought to the layout's length by wholeNumberText and joined
    // into the BBAN.
    const QString bban = wholeNumberText(blz, layout.LaengeBLZ()) + wholeNumberText(konto, layout.Konto());
    int remainder = 0;
    // The check follows the IBAN order: BBAN, then country letters, then "00" in place of the
    // check digits. Lower case is not accepted here, so any other character gives an empty result.
    if (!foldMod97(remainder, bban, false) || !foldMod97(remainder, land, false) || !foldMod97(remainder, u"00", false))
        return {};
    // The remainder runs from 0 to 96, so the check runs from 98 to 2. Example: remainder 96 gives
    // check 2, written "02" below.
    const int check = 98 - remainder;
    QString iban;
    iban.reserve(land.size() + 2 + bban.size());
    iban += land;
    iban += QChar(u'0' + check / 10);
    iban += QChar(u'0' + check % 10);
    iban += bban;
    return iban;
}

QString IbanBerechnen(Database &db, const QString &land, const QString &blz, const QString &konto)
{
    clsIBAN layout;
    if (!layout.load(db, land))
        return {};
    return IbanBerechnen(layout, blz, konto);
}

QString IbanBerechnen(const QString &land, const QString &blz, const QString &konto)
{
    return IbanBerechnen(MainDatabase(), land, blz, konto);
}

IbanTeile IbanZerlegen(const clsIBAN &layout, const QString &iban)
{
    IbanTeile teile;
    // An IBAN holds the country in characters 0–1 and the check digits in 2–3, and the bank code
    // starts at index 4; StartBLZ is not used here.
    teile.land = iban.left(2);
    teile.blz = iban.mid(4, layout.LaengeBLZ());
    // The account is cut with the Konto length and then brought to the width GesamtLaenge −
    // LaengeBLZ − 4. Example: a layout of 22, 8 and 10 takes mid(12, 10) and widens it to 10.
    teile.konto = wholeNumberText(iban.mid(4 + layout.LaengeBLZ(), layout.Konto()),
                                  int(layout.GesamtLaenge()) - int(layout.LaengeBLZ()) - 4);
    return teile;
}

IbanTeile IbanZerlegen(Database &db, const QString &iban)
{
    clsIBAN layout;
    layout.load(db, iban.left(2));
    return IbanZerlegen(layout, iban);
}

IbanTeile IbanZerlegen(const QString &iban)
{
    return IbanZerlegen(MainDatabase(), iban);
}

bool IbanPruefen(const QString &iban)
{
    // The first four characters (blanks aside) count after the others; no text is built.
    const QStringView text(iban);
    qsizetype start = 0; // where the fifth character that is not a blank stands
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' '))
            continue;
        // Example: in "DE89 3704…" the fifth non-blank character, '3', stands at index 5, so start
        // is 5.
        if (++count == 5)
            start = i;
    }
    if (count < 5)
        return false;
    int remainder = 0;
    // This folds from the fifth character to the end, then the first four, which moves country and
    // check digits behind the BBAN without copying the text.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char(' ') && !foldMod97(remainder, text.at(i), true))
            return false;
    }
    for (qsizetype i = 0; i < start; ++i) {
        if (text.at(i) != QLatin1Char(' ') && !foldMod97(remainder, text.at(i), true))
            return false;
    }
    // A correct IBAN leaves a remainder of exactly 1.
    return remainder == 1;
}

int Modulo97(const QString &digits)
{
    // Digit by digit: (r * 10 + d) mod 97 keeps the running remainder below 970, so numbers of
    // any length need no big integers and no intermediate strings.
    int remainder = 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c))
            return -1;
        // Example: "123" gives 1, then 12, then 123 % 97 = 26.
        remainder = (remainder * 10 + (c.unicode() - '0')) % 97;
    }
    return remainder;
}

bool GlaeubigerIdPruefen(const QString &glaeubigerId)
{
    QString id = withoutBlanks(glaeubigerId);
    // Only ASCII a to z are raised, by 32 each; other characters fail the check below.
    for (QChar &c : id) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    // Country, two check digits, three characters of business code, and a national part.
    if (id.size() < 8 || id.size() > 35)
        return false;
    for (int i = 0; i < id.size(); ++i) {
        const QChar c = id.at(i);
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        // Characters 0–1 must be letters, 2–3 digits, and the rest letters or digits.
        if (i < 2 ? !letter : (i < 4 ? !isAsciiDigit(c) : !(letter || isAsciiDigit(c))))
            return false;
    }
    // mid(7) drops the country, check digits and the three-character business code, and the first
    // four are appended behind. Example: "DE98ZZZ09999999999" becomes "09999999999DE98" before the
    // letters turn into numbers.
    return Modulo97(lettersAsNumbers(id.mid(7) + id.left(4), false)) == 1;
}

KontoPruefung KontoPruefen(const QString &blz, const QString &konto)
{
    const QString bank = blz.trimmed();
    const QString account = konto.trimmed();
    // A malformed bank code gives Unbekannt rather than Ungueltig, because no check method can be
    // chosen for it.
    if (!isAsciiDigits(bank) || bank.size() != 8)
        return KontoPruefung::Unbekannt;
    if (!isAsciiDigits(account) || account.size() > 10)
        return KontoPruefung::Ungueltig;
    // Loading the library's bank data takes a moment; it is read once per process.
    static const std::unique_ptr<AccountNumberCheck> checker = std::make_unique<AccountNumberCheck>();
    switch (checker->check(bank.toStdString(), account.toStdString())) {
    case AccountNumberCheck::OK:
        return KontoPruefung::Gueltig;
    case AccountNumberCheck::ERROR:
        return KontoPruefung::Ungueltig;
    // Every other library result maps to Unbekannt.
    default:
        return KontoPruefung::Unbekannt;
    }
}
