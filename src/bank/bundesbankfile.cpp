/*
 * Reads a fixed-width bank file and imports its main offices into BLZ as downloaded rows.
 * parseBundesbankData splits the bytes into lines, refuses the whole file at the first malformed
 * line and keeps only lines flagged as main offices; readBundesbankFile adds the opening of the
 * file. importBundesbankFile turns any read error into a DbError, then replaces the rows with
 * TypJN 0 inside one transaction and returns how many banks it inserted.
 */
#include "bank/bundesbankfile.h"

#include "base/clock.h"
#include "base/commonhelpers.h"
#include "db/database.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Positions are 1-based as in the record layout: field(line, 10, 58) takes the bytes at 0-based
// indexes 9 to 66, decoded as Latin-1 and trimmed.
QString field(const QByteArray &line, int from, int length)
{
    return QString::fromLatin1(line.mid(from - 1, length)).trimmed();
}
} // namespace

BundesbankReadResult parseBundesbankData(const QByteArray &data)
{
    BundesbankReadResult result;
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArray line = data.mid(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QString blz = field(line, 1, 8);
        // A bad line clears everything read so far; the bank code must still be eight digits after
        // trimming, so "1001001 " fails.
        if (line.size() < 150 || !isAsciiDigits(blz) || blz.size() != 8) {
            result.banks.clear();
            result.badLine = lineNumber;
            result.error = QStringLiteral("Zeile %1 ist keine Zeile einer Bankleitzahlendatei.").arg(lineNumber);
            return result;
        }
        // The byte right after the eight-digit bank code; only '1' is kept.
        if (line.at(8) != '1')
            continue; // branch offices share the bank code of their main office
        // Name 10–67, PLZ 68–72, Ort 73–107, BIC 140–150; the BIC ends at byte 150, which is why
        // shorter lines are refused.
        result.banks << BankEntry {QStringLiteral("DE"), blz,
                                   field(line, 10, 58),  field(line, 68, 5),
                                   field(line, 73, 35),  field(line, 140, 11)};
    }
    // A file of only blank lines or only branch offices ends here.
    if (result.banks.isEmpty() && result.error.isEmpty())
        result.error = QStringLiteral("Die Datei enthält keine Bank.");
    return result;
}

BundesbankReadResult readBundesbankFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        BundesbankReadResult result;
        result.error = QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(path, fileErrorText(file));
        return result;
    }
    return parseBundesbankData(file.readAll());
}

int importBundesbankFile(Database &db, const QString &path)
{
    const BundesbankReadResult read = readBundesbankFile(path);
    if (!read.error.isEmpty())
        throw DbError(DbErrorCode::General, read.error);

    Transaction transaction(db);
    db.executeQuery(QStringLiteral("qryBLZDeleteForUpdate"), {{QStringLiteral("prmTypJN"), false}});
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral("INSERT INTO BLZ (Land, BLZ, Name, PLZ, Ort, BIC, DatumAnlage, Anwender, TypJN) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    const QVariant now = Database::toStorage(Clock::now());
    // PLZ, Ort and BIC go in as NULL when empty; the name is bound as read.
    const auto orNull = [](const QString &text) {
        return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    };
    for (const BankEntry &bank : read.banks) {
        insert.addBindValue(bank.land);
        insert.addBindValue(bank.blz);
        insert.addBindValue(bank.name);
        insert.addBindValue(orNull(bank.plz));
        insert.addBindValue(orNull(bank.ort));
        insert.addBindValue(orNull(bank.bic));
        insert.addBindValue(now);
        insert.addBindValue(db.stampUser());
        if (!insert.exec())
            throw db.errorFrom(insert.lastError());
    }
    transaction.commit();
    // The count of main offices inserted, not of lines in the file.
    return int(read.banks.size());
}
