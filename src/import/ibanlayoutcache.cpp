#include "import/ibanlayoutcache.h"

namespace {

bool allAsciiDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A whole number with at least `digits` digits, zeros in front; other texts stay as they are.
QString wholeNumber(const QString &text, int digits)
{
    const QString trimmed = text.trimmed();
    if (!allAsciiDigits(trimmed))
        return text;
    qsizetype first = 0;
    while (first < trimmed.size() - 1 && trimmed.at(first) == QLatin1Char('0'))
        ++first;
    return trimmed.mid(first).rightJustified(qMax(digits, 0), QLatin1Char('0'));
}

} // namespace

IbanLayoutCache::IbanLayoutCache(Database &db)
    : m_db(db)
{
}

const clsIBAN *IbanLayoutCache::layout(const QString &land)
{
    auto found = m_layouts.constFind(land);
    if (found == m_layouts.cend()) {
        clsIBAN loaded;
        found = m_layouts.insert(land, loaded.load(m_db, land) ? std::optional<clsIBAN>(loaded) : std::nullopt);
    }
    return found.value() ? &*found.value() : nullptr;
}

bool IbanLayoutCache::hasLayout(const QString &land)
{
    return layout(land) != nullptr;
}

IbanTeile IbanLayoutCache::split(const QString &iban)
{
    IbanTeile teile;
    teile.land = iban.left(2);
    static const clsIBAN none;
    const clsIBAN *found = layout(teile.land);
    const clsIBAN &l = found ? *found : none;
    teile.blz = iban.mid(4, l.LaengeBLZ());
    teile.konto = wholeNumber(iban.mid(4 + l.LaengeBLZ(), l.Konto()), int(l.GesamtLaenge()) - int(l.LaengeBLZ()) - 4);
    return teile;
}

QString IbanLayoutCache::compute(const QString &land, const QString &blz, const QString &konto)
{
    const clsIBAN *found = layout(land);
    if (!found)
        return {};
    const clsIBAN &l = *found;
    const QString country = l.Land();
    const QString bankCode = wholeNumber(blz, l.LaengeBLZ());
    const QString account = wholeNumber(konto, l.Konto());
    // ISO 7064 mod 97-10 over the BBAN, the country and "00", capital letters counting as 10
    // to 35, one character at a time; anything else fails.
    int remainder = 0;
    for (const QString *part : {&bankCode, &account, &country}) {
        for (const QChar c : *part) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
            else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                remainder = (remainder * 100 + (c.unicode() - u'A' + 10)) % 97;
            else
                return {};
        }
    }
    const int check = 98 - (remainder * 100) % 97;
    QString iban;
    iban.reserve(country.size() + 2 + bankCode.size() + account.size());
    iban += country;
    iban += QLatin1Char(char('0' + check / 10));
    iban += QLatin1Char(char('0' + check % 10));
    iban += bankCode;
    iban += account;
    return iban;
}
