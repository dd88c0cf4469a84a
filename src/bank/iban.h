#pragma once

#include <QString>
#include <QtGlobal>

class Database;

// One country's IBAN layout from table Laender. A fresh object has 0 in every number and
// an empty country code; load() leaves it so when the country has no row.
class clsIBAN
{
public:
    quint8 Konto() const { return m_konto; }
    void setKonto(quint8 value) { m_konto = value; }
    quint8 StartBLZ() const { return m_startBlz; }
    void setStartBLZ(quint8 value) { m_startBlz = value; }
    quint8 LaengeBLZ() const { return m_laengeBlz; }
    void setLaengeBLZ(quint8 value) { m_laengeBlz = value; }
    quint8 GesamtLaenge() const { return m_gesamtLaenge; }
    void setGesamtLaenge(quint8 value) { m_gesamtLaenge = value; }
    QString Land() const { return m_land; }
    void setLand(const QString &value) { m_land = value; }

    // Reads the layout of the country (code compared without case). Returns whether the
    // country has a row; a null or non-numeric layout column throws DbError 94, a failing
    // database access its own DbError.
    bool load(Database &db, const QString &land);

private:
    quint8 m_konto = 0;
    quint8 m_startBlz = 0;
    quint8 m_laengeBlz = 0;
    quint8 m_gesamtLaenge = 0;
    QString m_land;
};

struct IbanTeile
{
    QString land;
    QString blz;
    QString konto;
};

// The IBAN of a national bank code and account number after the country's layout. Empty when
// the country has no layout or the parts hold characters an IBAN cannot carry.
QString IbanBerechnen(Database &db, const QString &land, const QString &blz, const QString &konto);
QString IbanBerechnen(const QString &land, const QString &blz, const QString &konto);
// The same with a layout loaded before, for callers that compute many IBANs of one country.
QString IbanBerechnen(const clsIBAN &layout, const QString &blz, const QString &konto);

// Country code, bank code and account number of an IBAN after the layout of its country.
IbanTeile IbanZerlegen(Database &db, const QString &iban);
IbanTeile IbanZerlegen(const QString &iban);
IbanTeile IbanZerlegen(const clsIBAN &layout, const QString &iban);

// True when the check digits are right (blanks ignored, letters in either case). Neither the
// length nor the country is looked at; any character other than letters and digits fails.
bool IbanPruefen(const QString &iban);

// The remainder (0 to 96) of the whole number the digits denote, divided by 97, of any length.
// -1 when the text holds anything but digits; an empty text is 0.
int Modulo97(const QString &digits);

// Creditor identifier (ISO 7064 mod 97-10 over the identifier without its business code,
// followed by country code and check digits). Blanks are ignored, letters in either case.
bool GlaeubigerIdPruefen(const QString &glaeubigerId);

enum class KontoPruefung { Gueltig, Ungueltig, Unbekannt };

// German account number against the check-digit method of its bank (Bundesbank methods,
// through libktoblzcheck). Unknown when the bank or its method is not known.
KontoPruefung KontoPruefen(const QString &blz, const QString &konto);
