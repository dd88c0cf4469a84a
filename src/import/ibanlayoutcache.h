#pragma once

#include "bank/iban.h"

#include <QHash>
#include <QString>

#include <optional>

class Database;

// IbanBerechnen and IbanZerlegen for long lists: each country's layout is read from table
// Laender once, then every IBAN is computed or split without a query. Gives exactly what
// those two give.
class IbanLayoutCache
{
public:
    explicit IbanLayoutCache(Database &db);

    QString compute(const QString &land, const QString &blz, const QString &konto);
    IbanTeile split(const QString &iban);
    // Whether table Laender has a layout for the country (compared without case).
    bool hasLayout(const QString &land);

private:
    const clsIBAN *layout(const QString &land);

    Database &m_db;
    QHash<QString, std::optional<clsIBAN>> m_layouts; // by country code as given
};
