#pragma once

#include "bank/iban.h"

#include <QHash>
#include <QString>

#include <optional>

class Database;

// IbanBerechnen for long lists: each country's layout is read from table Laender once, then
// every IBAN is computed without a query. Gives exactly what IbanBerechnen gives.
class IbanLayoutCache
{
public:
    explicit IbanLayoutCache(Database &db);

    QString compute(const QString &land, const QString &blz, const QString &konto);

private:
    Database &m_db;
    QHash<QString, std::optional<clsIBAN>> m_layouts; // by country code as given
};
