/*
 * Implements the iban, bank and client subcommands over the main database. They compute, split and
 * check IBANs against the stored per-country layouts, look banks up in the bank directory and
 * import into it, and add and list clients in the Anweisender table. Each handler takes the
 * arguments left after the command words, writes tab-separated results to out and messages to err,
 * and returns CliOk. It returns CliFailed for bad data or database errors and CliUsage for wrong
 * arguments. Options are removed from a copy of the arguments with takeOption() and takeFlag(), so
 * anything left over marks a usage error.
 */
#include "cli/cli.h"

#include "bank/bankdirectory.h"
#include "bank/bundesbankfile.h"
#include "bank/iban.h"
#include "base/commonhelpers.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "masterdata/stammdaten.h"
#include "messages/messages.h"

#include <QRegularExpression>

namespace {

// IBANs and identifiers are accepted as people write them: in groups and in lower case.
QString compact(const QString &text)
{
    // simplified() trims the text and turns each run of whitespace, tabs included, into one space;
    // those spaces are then removed. So " de89 3704\t0044 " becomes "DE8937040044".
    QString result = text.simplified().toUpper();
    result.remove(QLatin1Char(' '));
    return result;
}

bool knownCountry(const QString &land)
{
    // A country counts as known when its layout loads from the main database; the loaded layout
    // itself is discarded.
    clsIBAN layout;
    return layout.load(MainDatabase(), land);
}

int ibanCompute(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 3) {
        err << "Usage: iban compute COUNTRY BANKCODE ACCOUNT\n";
        return CliUsage;
    }
    try {
        // Upper-casing lets "de" find the DE layout, while the error message shows the spelling
        // the user gave.
        const QString land = args.at(0).toUpper();
        if (!knownCountry(land)) {
            err << "Für das Land „" << args.at(0) << "“ ist kein IBAN-Aufbau hinterlegt.\n";
            return CliFailed;
        }
        // Bank code and account are only trimmed before use. An empty result from IbanBerechnen is
        // treated as input it could not use, which the message explains.
        const QString iban = IbanBerechnen(MainDatabase(), land, args.at(1).trimmed(), args.at(2).trimmed());
        if (iban.isEmpty()) {
            err << "Aus Bankleitzahl „" << args.at(1) << "“ und Kontonummer „" << args.at(2)
                << "“ lässt sich keine IBAN bilden (nur Ziffern und Großbuchstaben).\n";
            return CliFailed;
        }
        out << iban << '\n';
    } catch (const DbError &e) {
        err << "Die IBAN konnte nicht berechnet werden: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

int ibanSplit(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1) {
        err << "Usage: iban split IBAN\n";
        return CliUsage;
    }
    const QString iban = compact(args.at(0));
    try {
        // The country is the first two characters of the compacted IBAN, so an IBAN written in
        // lower case or in groups still finds its layout.
        if (!knownCountry(iban.left(2))) {
            err << "Für das Land „" << iban.left(2) << "“ ist kein IBAN-Aufbau hinterlegt.\n";
            return CliFailed;
        }
        const IbanTeile teile = IbanZerlegen(MainDatabase(), iban);
        out << teile.land << '\t' << teile.blz << '\t' << teile.konto << '\n';
    } catch (const DbError &e) {
        err << "Die IBAN konnte nicht zerlegt werden: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

int ibanCheck(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "Usage: iban check IBAN...\n";
        return CliUsage;
    }
    bool allValid = true;
    // Every argument is checked even after an invalid one, so each gets its own line. IbanPruefen
    // receives the arguments uncompacted, exactly as typed.
    for (const QString &iban : args) {
        const bool valid = IbanPruefen(iban);
        allValid = allValid && valid;
        out << iban << '\t' << (valid ? "valid" : "invalid") << '\n';
    }
    return allValid ? CliOk : CliFailed;
}

int bankLookup(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 2) {
        err << "Usage: bank lookup COUNTRY BANKCODE\n";
        return CliUsage;
    }
    try {
        const BankDaten bank = BankSuchen(MainDatabase(), args.at(0).toUpper(), args.at(1).trimmed());
        // BankSuchen signals an unknown bank code through the kNichtErmittelbar marker in the name
        // rather than by an error, so that marker is what is tested here.
        if (bank.name == kNichtErmittelbar) {
            err << "Die Bankleitzahl „" << args.at(1).trimmed() << "“ für das Land „" << args.at(0).toUpper()
                << "“ steht nicht im Bankleitzahlenverzeichnis.\n";
            return CliFailed;
        }
        out << bank.name << '\t' << bank.bic << '\n';
    } catch (const DbError &e) {
        err << "Das Bankleitzahlenverzeichnis kann nicht gelesen werden: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

int bankImport(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString bundesbank, csv;
    const bool hasBundesbank = takeOption(args, QStringLiteral("--bundesbank"), &bundesbank, &ok);
    const bool hasCsv = takeOption(args, QStringLiteral("--csv"), &csv, &ok);
    const bool replaceLocal = takeFlag(args, QStringLiteral("--replace-local"));
    // Exactly one of --bundesbank and --csv must be given, since the equality test rejects both
    // and neither. --replace-local may only accompany --csv, and an option at the end without its
    // value has set ok to false.
    if (!ok || !args.isEmpty() || hasBundesbank == hasCsv || (hasBundesbank && replaceLocal)) {
        err << "Usage: bank import (--bundesbank FILE | --csv FILE [--replace-local])\n";
        return CliUsage;
    }
    Database &db = MainDatabase();
    if (hasBundesbank) {
        try {
            // The directory is marked as updated only after the import returns without throwing,
            // so a failed import records no update.
            const int banks = importBundesbankFile(db, bundesbank);
            markBankDirectoryUpdated();
            out << banks << " Banken aus " << bundesbank << " übernommen.\n";
        } catch (const DbError &e) {
            err << "Die Bankleitzahlendatei wurde nicht übernommen: " << e.description() << '\n';
            return CliFailed;
        }
        return CliOk;
    }
    QString error;
    // The callback answers every question DateiEinlesen asks with the --replace-local flag and
    // ignores its text argument. Without the flag, every answer is false.
    if (!DateiEinlesen(
            db, csv, [replaceLocal](const QString &) { return replaceLocal; }, &error)) {
        err << MessageText(63) << '\n' << error << '\n';
        return CliFailed;
    }
    out << MessageText(62) << '\n';
    return CliOk;
}

int clientAdd(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString name, iban, bic, bank, creditorId, street, number, postcode, town, country;
    const bool hasName = takeOption(args, QStringLiteral("--name"), &name, &ok);
    const bool hasIban = takeOption(args, QStringLiteral("--iban"), &iban, &ok);
    const bool hasBic = takeOption(args, QStringLiteral("--bic"), &bic, &ok);
    const bool hasBank = takeOption(args, QStringLiteral("--bank"), &bank, &ok);
    takeOption(args, QStringLiteral("--creditor-id"), &creditorId, &ok);
    takeOption(args, QStringLiteral("--street"), &street, &ok);
    takeOption(args, QStringLiteral("--number"), &number, &ok);
    takeOption(args, QStringLiteral("--postcode"), &postcode, &ok);
    takeOption(args, QStringLiteral("--town"), &town, &ok);
    const bool hasCountry = takeOption(args, QStringLiteral("--country"), &country, &ok);
    // Only --name and --iban are required. A repeated option leaves its second copy in args,
    // because takeOption() removes only the first, so it counts as a leftover and gives CliUsage.
    if (!ok || !args.isEmpty() || !hasName || !hasIban) {
        err << "Usage: client add --name NAME --iban IBAN [--bic BIC] [--bank NAME] [--creditor-id ID]\n"
               "                  [--street S --number N --postcode P --town T --country CC]\n";
        return CliUsage;
    }

    name = name.trimmed();
    // The IBAN as typed is kept for error messages, while the compacted form is the one checked
    // and stored.
    const QString givenIban = iban;
    iban = compact(iban);
    bic = compact(bic);
    creditorId = compact(creditorId);
    country = compact(country);
    if (name.isEmpty()) {
        err << "Der Name des Mandanten fehlt.\n";
        return CliFailed;
    }
    // Length is tested before the check digits so that an over-long IBAN gets its own message; 34
    // characters is the IBAN maximum.
    if (iban.size() > 34) {
        err << "Die IBAN „" << givenIban << "“ ist ungültig: sie hat mehr als 34 Zeichen.\n";
        return CliFailed;
    }
    if (!IbanPruefen(iban)) {
        err << "Die IBAN „" << givenIban << "“ ist ungültig: ihre Prüfziffern stimmen nicht.\n";
        return CliFailed;
    }
    // The creditor identifier is optional, and an empty one is stored empty without any check.
    if (!creditorId.isEmpty() && !GlaeubigerIdPruefen(creditorId)) {
        err << "Die Gläubiger-ID „" << creditorId << "“ ist ungültig: ihre Prüfziffern stimmen nicht.\n";
        return CliFailed;
    }
    // The pattern requires six letters, then two letters or digits, then optionally three more.
    // For example, "ABCDEF12" and "ABCDEF12XYZ" match, while "ABCDEF1" does not.
    static const QRegularExpression bicPattern(QStringLiteral("^[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    // An empty --bic passes this test and is stored empty. Because hasBic stays true, the
    // directory lookup below never replaces it.
    if (hasBic && !bic.isEmpty() && !bicPattern.match(bic).hasMatch()) {
        err << "Der BIC „" << bic << "“ ist ungültig: er hat 8 oder 11 Buchstaben und Ziffern.\n";
        return CliFailed;
    }
    if (hasCountry && !country.isEmpty()
        && !QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(country).hasMatch()) {
        err << "Das Land „" << country << "“ ist kein Ländercode aus zwei Buchstaben.\n";
        return CliFailed;
    }

    Database &db = MainDatabase();
    try {
        const IbanTeile teile = IbanZerlegen(db, iban);
        // A given --country changes only the stored Land. Bank code and account still come from
        // the IBAN, and the directory lookup still uses the IBAN's own country.
        const QString land = country.isEmpty() ? teile.land : country;
        // The directory is read only for values that were not given, and its kNichtErmittelbar
        // marker is never copied into the record. So for an unknown bank, the BIC and bank name
        // stay as given, or empty.
        if (!hasBic || !hasBank) {
            const BankDaten found = BankSuchen(db, teile.land, teile.blz);
            if (!hasBic && found.bic != kNichtErmittelbar)
                bic = found.bic;
            if (!hasBank && found.name != kNichtErmittelbar)
                bank = found.name;
        }
        // The duplicate-name check and the insert both run inside this transaction, which is
        // committed only after update() returns.
        Transaction transaction(db);
        // Bookings and files go by the client; a second client of one name could not be told apart.
        if (MandantMitNamen(db, name)) {
            err << MessageText(200).arg(name) << '\n';
            return CliFailed;
        }
        // The filter 0 = 1 matches no row, so the cursor opens on the table without loading any
        // client, ready for addNew().
        Cursor clients = db.openTable(QStringLiteral("Anweisender"), QStringLiteral("0 = 1"));
        clients.addNew();
        clients.setValue(QStringLiteral("Kontoinhaber"), name);
        clients.setValue(QStringLiteral("Name"), name);
        clients.setValue(QStringLiteral("SEPAID"), creditorId);
        clients.setValue(QStringLiteral("Land"), land);
        clients.setValue(QStringLiteral("BLZ"), teile.blz);
        clients.setValue(QStringLiteral("Konto"), teile.konto);
        clients.setValue(QStringLiteral("Bankname"), bank.trimmed());
        clients.setValue(QStringLiteral("IBAN"), iban);
        clients.setValue(QStringLiteral("BICFI"), bic);
        clients.setValue(QStringLiteral("Strasse"), street.trimmed());
        clients.setValue(QStringLiteral("HausNr"), number.trimmed());
        clients.setValue(QStringLiteral("PLZ"), postcode.trimmed());
        clients.setValue(QStringLiteral("Ort"), town.trimmed());
        clients.update();
        transaction.commit();
        // The echoed BIC may be the one taken from the directory rather than one given on the
        // command line.
        out << name << '\t' << iban << '\t' << bic << '\t' << creditorId << '\n';
    } catch (const DbError &e) {
        err << "Der Mandant konnte nicht gespeichert werden: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

int clientList(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (!args.isEmpty()) {
        err << "client list takes no arguments.\n";
        return CliUsage;
    }
    try {
        Cursor clients = MainDatabase().snapshot(
            QStringLiteral("SELECT Kontoinhaber, IBAN, BICFI, SEPAID, Bankname FROM Anweisender ORDER BY ID"));
        for (clients.moveFirst(); !clients.eof(); clients.moveNext()) {
            out << clients.text(QStringLiteral("Kontoinhaber")) << '\t' << clients.text(QStringLiteral("IBAN")) << '\t'
                << clients.text(QStringLiteral("BICFI")) << '\t' << clients.text(QStringLiteral("SEPAID")) << '\t'
                << clients.text(QStringLiteral("Bankname")) << '\n';
        }
    } catch (const DbError &e) {
        err << "Die Mandanten können nicht gelesen werden: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

} // namespace

void addBankCommands(QList<CliCommand> &commands)
{
    // Each entry pairs its command words with usage text for the help screen, a one-line summary
    // and the handler. runCli runs the entry with the longest word list that matches the start of
    // the arguments.
    commands << CliCommand {{QStringLiteral("iban"), QStringLiteral("compute")},
                            QStringLiteral("COUNTRY BANKCODE ACCOUNT"),
                            QStringLiteral("prints the IBAN of a national bank code and account number"),
                            ibanCompute};
    commands << CliCommand {{QStringLiteral("iban"), QStringLiteral("split")},
                            QStringLiteral("IBAN"),
                            QStringLiteral("prints country, bank code and account number of an IBAN, tab-separated"),
                            ibanSplit};
    commands << CliCommand {{QStringLiteral("iban"), QStringLiteral("check")},
                            QStringLiteral("IBAN..."),
                            QStringLiteral("prints each IBAN with valid or invalid; exit status 1 if any is invalid"),
                            ibanCheck};
    commands << CliCommand {{QStringLiteral("bank"), QStringLiteral("lookup")},
                            QStringLiteral("COUNTRY BANKCODE"),
                            QStringLiteral("prints bank name and BIC from the bank directory; exit status 1 when "
                                           "the bank is not there"),
                            bankLookup};
    commands << CliCommand {{QStringLiteral("bank"), QStringLiteral("import")},
                            QStringLiteral("(--bundesbank FILE | --csv FILE [--replace-local])"),
                            QStringLiteral("fills the bank directory from the Bundesbank bank-code file (replacing "
                                           "the downloaded banks) or from a semicolon-separated file "
                                           "(Land;Bankleitzahl;Bankname;Plz;Ort;Bic)"),
                            bankImport};
    commands << CliCommand {{QStringLiteral("client"), QStringLiteral("add")},
                            QStringLiteral("--name NAME --iban IBAN [--bic BIC] [--bank NAME] [--creditor-id ID] "
                                           "[--street S --number N --postcode P --town T --country CC]"),
                            QStringLiteral("adds a client (ordering party); bank name and BIC come from the bank "
                                           "directory when not given"),
                            clientAdd};
    commands << CliCommand {{QStringLiteral("client"), QStringLiteral("list")},
                            QString(),
                            QStringLiteral("lists the clients: name, IBAN, BIC, creditor identifier, bank name"),
                            clientList};
}
