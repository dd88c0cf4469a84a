#include "import/ibanlayoutcache.h"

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
    static const clsIBAN none;
    const clsIBAN *found = layout(iban.left(2));
    return IbanZerlegen(found ? *found : none, iban);
}

QString IbanLayoutCache::compute(const QString &land, const QString &blz, const QString &konto)
{
    const clsIBAN *found = layout(land);
    return found ? IbanBerechnen(*found, blz, konto) : QString();
}
