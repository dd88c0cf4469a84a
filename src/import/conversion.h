#pragma once

#include "import/sourcerow.h"
#include "sepa/paymentrow.h"
#include "sepa/sepacodes.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Database;

// The logic of the conversion workspace that needs no window: the transfer of checked source
// rows into the payment list, the recount of that list, the date and kind rules and the
// completion of the header's bank data.

struct UebernahmeOptionen
{
    bool Grossbuchstaben = false; // "Umwandeln in Großbuchstaben"
    bool SkipIbanCheck = false;
    // Bank name, BIC and the address book's mandate data are looked up; off while the bank
    // directory is empty, when the IBANs are still computed and the banks stay unknown.
    bool Bankdaten = true;
};

struct UebernahmeErgebnis
{
    enum class Status {
        Uebernommen, // at least one row was transferred
        KeineZeile, // no row was checked (message 35)
        Fehler, // a row could not be completed; the rows before stay (fixedMessage)
    };
    Status status = Status::KeineZeile;
    PaymentList zeilen;
    QList<bool> rot; // per row: its bank is unknown or its IBAN bad (shown bold red)
    QStringList gruende; // per row: why it is red; empty when it is not
    int AnzahlFehler = 0;
    QString emails; // the e-mail addresses of the rows, each followed by ";"
    int anzahl = 0; // "Anzahl Sätze"
    double summe = 0;
    QString gesamtbetrag; // "Gesamtbetrag" in the currency format
    QString detail; // the cause of a failure
    bool betragFehler = false; // the failure is an amount that is no number of whole cents

    bool uebernommen() const { return status == Status::Uebernommen; }
    QList<ImportMessage> messages() const; // message 35 when no row was checked
    static QString fixedMessage(); // the two-line text a failure shows
};

// Builds the payment list from the checked source rows: the row's IBAN as given (checked
// against its country's length and check digits), or computed from country, bank code and
// account when the row has none; bank name and BIC from the bank directory, signature date and
// e-mail from the address book. Rows whose IBAN is bad or whose bank is unknown are marked and
// counted. The total is the sum of the amounts in whole cents; an amount with more than two
// decimals fails the transfer. `db` is the open main database or nullptr (then nothing is
// looked up).
UebernahmeErgebnis DatenUebernehmen(const SourceList &quelle, const UebernahmeOptionen &optionen, Database *db);

struct ListenSumme
{
    int anzahl = 0;
    double summe = 0;
    QString text; // "#,##0.00" in the user's number format
    bool ok = true; // false when an amount is no number (it counts as 0)
    // The sum is that of the amounts rounded to whole cents, as the file will carry them.
};

// Recount of a payment list: its number of rows and the sum of its amounts.
ListenSumme GesamtSumme(const PaymentList &zeilen);

// The execution date after loading a file: six days after the creation date, moved from a
// Saturday or Sunday to the following Monday.
QDate AusfuehrungsdatumNachLaden(const QDate &erstellungsdatum);

// The kind of the file from the "Satzart" code: "LK" direct debit, "AK" and "GK" credit
// transfer; nothing for any other code.
std::optional<SepaArt> sepaArtAusSatzart(const QString &satzart);

// The bank data of the workspace header, completed when a field is left.
struct KopfBankdaten
{
    QString Land;
    QString BLZ;
    QString Konto;
    QString IBAN;
    QString BIC;
    QString Bankname;
};

// Leaving "BLZ": the IBAN (when bank code and account are filled and short enough), then
// bank name and BIC. Leaving "Konto": the IBAN only. Leaving "Land": IBAN, bank name and BIC.
// Nothing changes without a country; without a database no lookup is made.
void BlzVerlassen(KopfBankdaten &kopf, Database *db);
void KontoVerlassen(KopfBankdaten &kopf, Database *db);
void LandVerlassen(KopfBankdaten &kopf, Database *db);
