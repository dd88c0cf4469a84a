/*
 * Looks up banks in the BLZ table and fills it from semicolon-separated bank files. Both imports
 * read the file through readBankFile, which splits it, checks each data line and pads it to six
 * fields; no row is touched until the whole file has passed. They then delete the rows of their
 * own origin and insert every line inside one Transaction, and a DbError thrown on the way becomes
 * the false result with its description in `error`. markBankDirectoryUpdated is separate from the
 * imports; the download calls it after a successful DownloadEinlesen.
 */
#include "bank/bankdirectory.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "base/datafolder.h"
#include "base/delimitedtext.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/upgrade.h"
#include "messages/messages.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Exactly two characters that QChar::isLetter accepts, so "DE" and "de" pass while "D1" or "DEU"
// do not; case is left as it is.
bool isCountryCode(const QString &text)
{
    return text.size() == 2 && text.at(0).isLetter() && text.at(1).isLetter();
}

// One accepted data line: its line number in the file, used for progress and error texts, and its
// trimmed fields, padded to exactly six by readBankFile.
struct BankLine
{
    int lineNumber = 0;
    QStringList fields; // six fields, missing ones empty
};

// Reads a bank file into its data lines: the header is left out, blank lines are skipped, and
// a line without country, bank code or bank name, or with more than six fields, stops the
// reading with its line number.
bool readBankFile(const QString &path, QStringList *header, QList<BankLine> *banks, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, fileErrorText(file));
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    // Quoted fields as in every delimited file: a bank name may hold a ";" or quotes.
    const DelimitedText text = splitDelimitedText(decodeImportText(data), QStringLiteral(";"));
    if (text.openQuoteLine > 0) {
        *error = QStringLiteral("In Zeile %1 beginnt ein Feld in Anführungszeichen, das bis zum Ende der Datei nicht "
                                "geschlossen wird.")
                     .arg(text.openQuoteLine);
        return false;
    }
    if (text.lines.isEmpty()) {
        *error = QStringLiteral("Die Datei %1 ist leer.").arg(path);
        return false;
    }
    *header = text.lines.first();
    for (int i = 1; i < text.lines.size(); ++i) {
        QStringList fields = text.lines.at(i);
        // lineNumbers maps each split line back to its line in the file, so error texts and
        // progress name the line the user sees.
        const int line = text.lineNumbers.at(i);
        if (fields.size() == 1 && fields.first().trimmed().isEmpty())
            continue;
        for (QString &field : fields)
            field = field.trimmed();
        // Only empty fields past the sixth are dropped: "DE;10010010;Bank;10115;Berlin;BIC;;"
        // splits into eight fields and ends with six, while a seventh field holding text still
        // fails.
        while (fields.size() > 6 && fields.last().isEmpty())
            fields.removeLast(); // separators at the end of a line
        if (fields.size() > 6) {
            *error = QStringLiteral("Zeile %1 hat %2 Felder; erwartet werden höchstens sechs "
                                    "(Land;Bankleitzahl;Bankname;PLZ;Ort;BIC).")
                         .arg(line)
                         .arg(fields.size());
            return false;
        }
        // Short lines are padded: "DE;10010010;Bank" gets three null strings for PLZ, Ort and BIC.
        while (fields.size() < 6)
            fields << QString();
        // Only the first three fields are required; PLZ, Ort and BIC may stay empty.
        if (!isCountryCode(fields.at(0)) || fields.at(1).isEmpty() || fields.at(2).isEmpty()) {
            *error = QStringLiteral("Zeile %1 ist keine Bankzeile: Land (zwei Buchstaben), Bankleitzahl und Bankname "
                                    "müssen angegeben sein.")
                         .arg(line);
            return false;
        }
        *banks << BankLine {line, fields};
    }
    return true;
}

// `error` may be nullptr; the false result alone then reports the failure.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

BankDaten BankSuchen(Database &db, const QString &land, const QString &blz)
{
    // The country code is uppercased for the query, the bank code is passed as given; with several
    // matching rows the first one is used.
    Cursor bank = db.openQuery(QStringLiteral("qryprmBankNameBICFuellen"),
                               {{QStringLiteral("prmBLZ"), blz}, {QStringLiteral("prmLand"), land.toUpper()}});
    if (bank.eof())
        return {kNichtErmittelbar, kNichtErmittelbar};
    return {bank.text(QStringLiteral("Name")), bank.text(QStringLiteral("BIC"))};
}

BankDaten BankSuchen(const QString &land, const QString &blz)
{
    return BankSuchen(MainDatabase(), land, blz);
}

bool DownloadEinlesen(Database &db, const QString &path, const BankImportProgress &progress, QString *error)
{
    // The maximum is AppState's BankCount, not the size of this file, which is read only
    // afterwards.
    if (progress.setRange)
        progress.setRange(1, AppState::instance().BankCount);
    QStringList header;
    QList<BankLine> banks;
    QString reason;
    try {
        SchemaUpgrade(db).upgradeAddressBook();
        if (!readBankFile(path, &header, &banks, &reason))
            return fail(error, reason);
        // A file without any bank (an error page, a cut transfer) must not empty the directory.
        if (banks.isEmpty())
            return fail(error, QStringLiteral("Die Datei %1 enthält keine Bank.").arg(path));

        // One transaction: a broken file leaves the downloaded rows as they were.
        Transaction transaction(db);
        // prmTypJN false removes only downloaded rows; rows of local imports stay.
        db.executeQuery(QStringLiteral("qryBLZDeleteForUpdate"), {{QStringLiteral("prmTypJN"), false}});
        QSqlQuery insert(db.connection());
        if (!insert.prepare(
                QStringLiteral("INSERT INTO BLZ (Land, BLZ, Name, PLZ, Ort, BIC) VALUES (?, ?, ?, ?, ?, ?)")))
            throw db.errorFrom(insert.lastError());
        // A null QVariant of string type, so empty fields are stored as NULL and not as empty
        // text.
        const QVariant null(QMetaType::fromType<QString>());
        for (const BankLine &bank : std::as_const(banks)) {
            // Six positional values per row, in the order of the INSERT columns.
            for (const QString &field : bank.fields)
                insert.addBindValue(field.isEmpty() ? null : QVariant(field));
            if (!insert.exec())
                throw db.errorFrom(insert.lastError());
            // Reports the file line of the bank, so the first bank after the header reports 2 or
            // more.
            if (progress.setValue)
                progress.setValue(bank.lineNumber);
        }
        // Committed only after every row was inserted.
        transaction.commit();
    } catch (const DbError &e) {
        return fail(error, e.description());
    }
    return true;
}

bool DateiEinlesen(Database &db, const QString &path, const std::function<bool(const QString &question)> &askReplace,
                   QString *error)
{
    QStringList header;
    QList<BankLine> banks;
    QString reason;
    if (!readBankFile(path, &header, &banks, &reason))
        return fail(error, reason);
    // Fewer than six header fields refuses the file before the user is asked anything.
    if (header.size() < 6)
        return fail(error,
                    QStringLiteral("Die erste Zeile der Datei hat %1 Felder statt sechs "
                                   "(Land;Bankleitzahl;Bankname;PLZ;Ort;BIC).")
                        .arg(header.size()));

    // Asked before anything changes, so that no write lock is held while the user answers.
    const bool replace = askReplace && askReplace(MessageText(61));
    try {
        Transaction transaction(db);
        // Without askReplace, replace is false and earlier local rows are kept alongside the new
        // ones.
        if (replace)
            db.executeQuery(QStringLiteral("qryBLZDeleteForUpdate"), {{QStringLiteral("prmTypJN"), true}});
        QSqlQuery insert(db.connection());
        if (!insert.prepare(QStringLiteral("INSERT INTO BLZ (Land, BLZ, Name, PLZ, Ort, BIC, Anwender, DatumAnlage, "
                                           "TypJN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, -1)")))
            throw db.errorFrom(insert.lastError());
        // One timestamp for every row of this import.
        const QVariant now = Database::toStorage(Clock::now());
        for (const BankLine &bank : std::as_const(banks)) {
            for (const QString &field : bank.fields)
                insert.addBindValue(field.isNull() ? QStringLiteral("") : field);
            insert.addBindValue(AppState::instance().UserName);
            insert.addBindValue(now);
            if (!insert.exec())
                throw db.errorFrom(insert.lastError());
        }
        transaction.commit();
    } catch (const DbError &e) {
        return fail(error, e.description());
    }
    return true;
}

void markBankDirectoryUpdated()
{
    // The same "dd.MM.yyyy" text goes to the program state and to the setting LastUpdate.
    const QString today = Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
    AppState::instance().LastBankUpdate = today;
    SaveSetting(QStringLiteral("LastUpdate"), today);
}
