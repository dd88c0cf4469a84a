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
    QString inhaber; // the client's name as written: the character table applied, cut to 70
    QString adresse; // creditor's postal address block of a direct debit
    QString referenz; // the typed payment-information reference; empty: the default
    QString pmtInfId; // the payment-information identifier written; set by the writer
    QStringList hinweise; // what was changed to fit the banks' rules
};

// Why a date cannot be the execution date of a file: a day before `today` (not checked when
// `today` is invalid) or no TARGET2 settlement day; the text names the next possible day.
// Empty when the date can be written.
QString terminFehler(const QDate &datum, const QDate &today);
// The first possible execution date from `datum` on: a settlement day, not before `today`.
QDate naechsterTermin(const QDate &datum, const QDate &today);

// The payment-information identifier of a file without a typed reference: the message
// identifier and the number of the block (a file has one block).
QString standardPmtInfId(const QString &msgId);
// The end-to-end identifier of an archived transaction: "ZX-" archive key "-" position.
QString archivEndToEndId(qint32 sepaIndex, int pos);
// The end-to-end identifier of a transaction in a file that is not archived: the message
// identifier and the position, unique for that file and never of the archive's form.
QString dateiEndToEndId(const QString &msgId, int pos);

// Checks the header fields; their values go to `kopf`, each fault to `errors`.
void checkHeader(const SepaAuftrag &a, Kopf *kopf, QStringList *errors);

// The values of one transaction as they come from a payment list or from the archive.
struct PostenEingabe
{
    int pos = 0;
    int zeile = 0; // the line of the file the row was read from; 0 for none
    QString endToEnd; // empty: the position with four digits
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
    QString nameArchiv; // as written: the character table applied, cut to 70, not escaped
    QString nameXml;
    QString zweckArchiv; // as written: transliterated, cut to 140, not escaped
    QString zweckXml; // cut to 140, escaped
    qint64 cents = 0;
    QString iban;
    QString bic;
    QString adresse;
    QStringList hinweise; // characters replaced, texts cut: written all the same
    bool signaturAngenommen = false; // a direct debit without a known signature date: today is written
};

// Fills the transaction from its input; with reasons given, records every rule it breaks.
void makePosten(const PostenEingabe &in, bool dd, const QDate &today, Posten *p, QStringList *reasons);

// The input of transaction `pos` (from 1) from a payment-list row or an archived row.
PostenEingabe eingabeAusZeile(const PaymentRow &row, int pos);
PostenEingabe eingabeAusArchiv(const Cursor &c, int pos);

// The message of a refused run: the header faults, then each bad row with its reasons.
QString invalidMessage(const QStringList &headerErrors, const QList<SepaRowError> &rowErrors);
// The lines naming what was changed to fit the banks' rules (header, then each row); none
// when nothing was.
QStringList hinweisZeilen(const QStringList &headerWarnings, const QList<SepaRowError> &rowWarnings);

// "Unterschriftsdatum angenommen: 13.12.2026 (Zeilen 2, 4–6)": the rows written with an assumed
// signature date, runs of lines joined; empty when there are none.
QString angenommenZeile(const QDate &datum, const QList<int> &zeilen);

// An amount in cents as German text ("1.234,50").
QString germanAmount(qint64 cents);

} // namespace SepaPruefung
