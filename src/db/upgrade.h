#pragma once

#include <QString>

#include <functional>
#include <optional>

class Database;

// The two questions the upgrade may ask after adding the country column to the clients or the
// address book. Without answers (the command line) both are answered No.
struct UpgradeQuestions
{
    std::function<bool(const QString &question)> askYesNo;
    std::function<std::optional<QString>(const QString &prompt, const QString &preset)> askText;
};

// Brings a database of an earlier version up to the current schema. Every step is
// idempotent; the steps run in this order and the first failure ends the run (DbError).
class SchemaUpgrade
{
public:
    explicit SchemaUpgrade(Database &db, UpgradeQuestions questions = {});

    void run();
    // Whether the database carries the mark of this program's schema, stored queries and
    // delivered data, which markCurrent() sets after a complete run: then run() has nothing to
    // do. Any change to what the upgrade brings gives a new mark. SQLite files only.
    bool isCurrent() const;
    void markCurrent();

    void upgradeBankDirectory(); // BLZ.Land at the first position ('DE' for the banks there), BLZ.TypJN
    void createCountries(); // Laender with AT, BE, DE, CH
    void upgradeClients(); // Anweisender: Land (question) and the address columns
    void upgradeAddressBook(); // Adressbuch: Land (question) and the address columns
    void createEmailOptions(); // EmailOption
    void createBookings(); // Buchungen
    void createAccountingAccounts(); // Fibukonten
    void addSurrogateKeys(); // ID INTEGER PRIMARY KEY for the tables of earlier versions
    void createReturns(); // SEPARueckgaben with its unique key on SEPAIndex and pos
    void completeTables(); // any other missing table and message of this version
    void uniqueMessageIds(); // SEPAKoepfe.NachrichtenID indexed; empty identifiers become none
    void archiveRowIndex(); // SEPADetaildaten by SEPAIndex and pos instead of SEPAIndex alone
    void bookingDates(); // Buchungen.Buchungsdatum; earlier bookings keep their date in Datum
    void bookingsByClientId(); // Buchungen.MandantID, filled from the client of that name
    void ibansWithoutBlanks(); // IBANs of clients, address book and bookings without blanks, in capitals
    void issuedMessageIds(); // SEPANachrichtenIDs from the archive; entries keep their file's identifier
    void monthlyCollections(); // notice period and notice templates per client; sequence type, file and notice per
                               // booking; notice per archived row

private:
    void addCountryColumn(const QString &table, const QString &questionFirstLine, bool zeroLengthAllowed);
    void addMissingColumns(const QString &table, const QStringList &columns);

    Database &m_db;
    UpgradeQuestions m_questions;
};
