#pragma once

#include "sepa/sepawriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Cursor;
struct SepaArtInfo;

// The checks before anything is written: the header fields and every transaction against the
// rules the banks' schemas impose, with the values each transaction is written and archived
// with.
namespace SepaPruefung {

constexpr int kMaxTransactions = 32767;
constexpr qint64 kMaxCents = 99999999999; // 999,999,999.99
constexpr int kNameLength = 70;
constexpr int kUstrdLength = 140;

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

// Checks the header fields; their values go to `kopf`, each fault to `errors`.
void checkHeader(const SepaAuftrag &a, Kopf *kopf, QStringList *errors);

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
void makePosten(const PostenEingabe &in, bool dd, const QDate &today, Posten *p, QStringList *reasons);

// The input of transaction `pos` (from 1) from a payment-list row or an archived row.
PostenEingabe eingabeAusZeile(const PaymentRow &row, int pos);
PostenEingabe eingabeAusArchiv(const Cursor &c, int pos);

// The message of a refused run: the header faults, then each bad row with its reasons.
QString invalidMessage(const QStringList &headerErrors, const QList<SepaRowError> &rowErrors);

// An amount in cents as German text ("1.234,50").
QString germanAmount(qint64 cents);

} // namespace SepaPruefung
