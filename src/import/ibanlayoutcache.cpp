/*
 * Keeps one clsIBAN layout per country code, exactly as the code is passed in, and loads it from
 * the database the first time that code is asked for. A failed load is stored as an empty entry,
 * so asking for the same code again runs no second query. compute, split, hasLayout and problem
 * all get their layout through layout(). compactIban works on the text alone.
 */
#include "import/ibanlayoutcache.h"

IbanLayoutCache::IbanLayoutCache(Database &db)
    : m_db(db)
{
}

const clsIBAN *IbanLayoutCache::layout(const QString &land)
{
    // On a miss the layout is loaded once. The empty optional stores "no layout", so an unknown
    // code is not queried again.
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
    // For an unknown country, split hands IbanZerlegen a default-constructed layout instead of
    // none at all.
    static const clsIBAN none;
    const clsIBAN *found = layout(iban.left(2));
    return IbanZerlegen(found ? *found : none, iban);
}

QString IbanLayoutCache::compute(const QString &land, const QString &blz, const QString &konto)
{
    const clsIBAN *found = layout(land);
    return found ? IbanBerechnen(*found, blz, konto) : QString();
}

QString IbanLayoutCache::problem(const QString &iban)
{
    const clsIBAN *found = layout(iban.left(2).toUpper());
    if (!found)
        return QStringLiteral("IBAN %1: Land \"%2\" unbekannt").arg(iban, iban.left(2));
    if (iban.size() != found->GesamtLaenge())
        return QStringLiteral("IBAN %1: %2 statt %3 Zeichen").arg(iban).arg(iban.size()).arg(found->GesamtLaenge());
    if (!IbanPruefen(iban))
        return QStringLiteral("IBAN %1: Prüfziffer falsch").arg(iban);
    return {};
}

QString compactIban(const QString &iban)
{
    // Most IBANs are compact already and are shared, not copied.
    bool compactAlready = true;
    for (const QChar c : iban) {
        const char16_t u = c.unicode();
        // ASCII is tested by hand. A blank, a control character from tab to carriage return, or a
        // lower-case letter means the text must be rebuilt. Other characters use QChar's space and
        // case tests. For example, "de89 3704" becomes "DE893704".
        if (u < 0x80 ? (u == u' ' || (u >= u'\t' && u <= u'\r') || (u >= u'a' && u <= u'z'))
                     : (c.isSpace() || c.toUpper() != c)) {
            compactAlready = false;
            break;
        }
    }
    if (compactAlready)
        return iban;
    QString compact;
    compact.reserve(iban.size());
    for (const QChar c : iban) {
        if (!c.isSpace())
            compact += c.toUpper();
    }
    return compact;
}
