#pragma once

#include "bank/iban.h"

#include <QHash>
#include <QString>

#include <optional>

class Database;

// A given IBAN as it is written into a file: blanks removed, letters in upper case.
QString compactIban(const QString &iban);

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
    // Why a given IBAN (in its compact form) cannot be paid to: unknown country, a length
    // other than the country's, or wrong check digits. Empty when it is sound.
    QString problem(const QString &iban);

private:
    const clsIBAN *layout(const QString &land);

    Database &m_db;
    QHash<QString, std::optional<clsIBAN>> m_layouts; // by country code as given
};
