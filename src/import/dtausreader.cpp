/*
 * Reads a DTAUS file into source rows. DTAUSEinlesen loads the bytes up to a size limit.
 * DTAUSLesen cuts them into the A record (the first 128 characters), the E record (the last 128)
 * and the C section between them, and passes each to its parser. AusgabeA fills the header and,
 * with a database, computes the IBAN and looks up the bank and creditor id. AusgabeC turns each C
 * record into a row while summing amounts, bank codes and account numbers. AusgabeE reads the
 * file's own control figures, which DTAUSLesen compares with those sums; BankleitzahlenPruefen
 * marks rows whose bank code is not in the directory.
 */
#include "import/dtausreader.h"

#include "bank/bankdirectory.h"
#include "bank/iban.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "db/database.h"
#include "db/records.h"
#include "sepa/paymentrow.h"
#include "sepa/sepalanguage.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>

#include <limits>

namespace {

// One DTAUS block: the A and E records take one block each, and a C record takes two or more.
constexpr qsizetype kBlock = 128;
// The number of C records is capped at the largest qint16, which is 32,767.
constexpr int kMaxRecords = std::numeric_limits<qint16>::max();

// 1-based positions as the record layout names them.
QString field(const QString &record, qsizetype from, qsizetype width)
{
    // Position 1 is index 0. For example, field(r, 6, 2) gives the characters at indexes 5 and 6,
    // and the result is shorter when the record ends first.
    return record.mid(from - 1, width);
}

// Only blanks are cut, and only on the right, so a name keeps its leading blanks.
QString trimmedRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// A date text as users type it ("1.2.26", "01.02.2026"); two-digit years below 30 lie in
// this century. The six digits DTAUS writes (DDMMYY) are no date text.
QDate dateText(const QString &text)
{
    for (const QString &format : {QStringLiteral("d.M.yyyy"), QStringLiteral("d.M.yy")}) {
        QDate date = QDate::fromString(text, format);
        if (date.isValid()) {
            // QDate reads two-digit years into the 1900s. So "1.2.26" first gives 1926 and is
            // moved to 2026, while "1.2.35" stays 1935.
            if (format.endsWith(QLatin1String(".yy")) && date.year() < 1930)
                date = date.addYears(100);
            return date;
        }
    }
    return {};
}

// An extension part of a C record: its kind and its 27 characters of text, 0-based offsets
// within the record. Two parts follow the remittance field in the second block, every
// further block holds four.
qsizetype extensionOffset(int part)
{
    // Each part is 29 characters: two for its kind and 27 of text. From part 3 on, the offset is
    // counted from the third block: part 3 is at 256, part 6 at 256 + 3·29 = 343, and part 7
    // starts the next block at 384.
    if (part == 1)
        return 187;
    if (part == 2)
        return 216;
    const int k = part - 3;
    return 2 * kBlock + (k / 4) * kBlock + (k % 4) * 29;
}

int extensionCount(int recordLength)
{
    // Counts whole parts of 29 beyond the 187 fixed characters: 187 gives 0, 216 gives 1 and 245
    // gives 2. A declared length below 187 counts as no part.
    return recordLength < 187 ? 0 : (recordLength - 187) / 29;
}

// DTAUS text is DIN 66003, the German reference version of ISO 646: its code points for
// "[ \\ ] ~" and "{ | }" are the umlauts and sharp s.
QString din66003(QString text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case '[':
            c = QChar(0x00C4);
            break;
        case '\\':
            c = QChar(0x00D6);
            break;
        case ']':
            c = QChar(0x00DC);
            break;
        case '~':
            c = QChar(0x00DF);
            break;
        case '{':
            c = QChar(0x00E4);
            break;
        case '|':
            c = QChar(0x00F6);
            break;
        case '}':
            c = QChar(0x00FC);
            break;
        default:
            break;
        }
    }
    return text;
}

// A numeric field: right-aligned digits, blanks around them allowed; false for anything else.
bool numericField(const QString &value, qint64 *number)
{
    // A blank field counts as 0 and is accepted. More than 18 digits are refused, because any
    // number of up to 18 digits fits a qint64.
    const QString digits = value.trimmed();
    if (digits.isEmpty()) {
        *number = 0;
        return true;
    }
    if (!isAsciiDigits(digits) || digits.size() > 18)
        return false;
    *number = digits.toLongLong();
    return true;
}

qsizetype physicalLength(int extensions)
{
    // Up to two parts fit in the two base blocks, and every further four parts, rounded up, add
    // one block. So 3 to 6 parts give 384 characters and 7 parts give 512.
    if (extensions <= 2)
        return 2 * kBlock;
    return (2 + (extensions - 2 + 3) / 4) * kBlock;
}

} // namespace

SourceReadResult DTAUSEinlesen(const QString &path, const QString &land, Database *db)
{
    QFile file(path);
    // When the file cannot be opened, the result is message 33 with the path and the file error as
    // detail, the same message number DTAUSLesen uses for a malformed file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        SourceReadResult result;
        result.status = SourceReadResult::Status::Failed;
        result.messages << ImportMessage {33, -1, ImportMessage::Icon::Warning};
        result.detail = QStringLiteral("%1: %2").arg(path, fileErrorText(file));
        return result;
    }
    // The largest file that can hold 32,767 C records of the longest kind, and a line break:
    // a device or pipe without end (or a wrong file) is not read further than that.
    constexpr qint64 kMaxBytes = 2 * kBlock + qint64(kMaxRecords) * 5 * kBlock + 3;
    QByteArray data;
    qint64 size = 0;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    // Reads 64 KiB at a time until read returns 0 or less, so a read error ends the loop just as
    // the end of the file does.
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n <= 0)
            break;
        size += n;
        // The size is tested before the chunk is appended, so data never grows past kMaxBytes.
        if (size > kMaxBytes) {
            SourceReadResult result;
            result.status = SourceReadResult::Status::Failed;
            result.messages << ImportMessage {
                ImportMeldung::ZuVieleZeilen, -1, ImportMessage::Icon::Warning,
                sepaTx("Die Datei ist länger als %1 Bytes.", "The file is longer than %1 bytes.")
                    .arg(messageLocale().toString(kMaxBytes))};
            result.detail = result.messages.last().text();
            return result;
        }
        data.append(chunk.constData(), n);
    }
    file.close();
    return DTAUSLesen(data, land, db);
}

SourceReadResult DTAUSLesen(const QByteArray &data, const QString &land, Database *db)
{
    SourceReadResult result;
    // Marks the result failed, adds message 33, keeps the reason as detail and returns the result
    // as it stands, so rows AusgabeC already appended stay in it.
    auto fail = [&result](const QString &why) {
        result.status = SourceReadResult::Status::Failed;
        result.messages << ImportMessage {33, -1, ImportMessage::Icon::Warning};
        result.detail = why;
        return result;
    };

    // A line break (or a DOS end-of-file mark) after the E record would move the E record's
    // fields; it is not part of the data.
    QByteArray bytes = data;
    while (!bytes.isEmpty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == '\x1a'))
        bytes.chop(1);
    // Latin-1 maps each byte to one character, so character positions equal the byte offsets of
    // the record layout.
    const QString text = QString::fromLatin1(bytes);
    // A text of exactly 256 characters passes with an empty C section and yields no rows.
    if (text.size() < 2 * kBlock)
        return fail(QStringLiteral("Die Datei ist kürzer als ein A- und ein E-Satz (256 Zeichen)."));

    const QString aRecord = text.left(kBlock);
    const QString eRecord = text.right(kBlock);
    // The C section need not be a whole number of blocks, because AusgabeC refuses a record that
    // runs past its end.
    const qsizetype cLength = text.size() - 2 * kBlock;
    const QString cSection = text.mid(kBlock, cLength);

    try {
        // AusgabeA can throw DbError from its lookups; the error is turned into an ordinary read
        // failure.
        result.header = AusgabeA(aRecord, land, db);
    } catch (const DbError &e) {
        return fail(e.description());
    }

    int recordLength = 0;
    QString error;
    DtausSumme gelesen;
    if (!AusgabeC(cSection, cLength, recordLength, land, result.rows, &error, &gelesen))
        return fail(error);
    if (db) {
        try {
            // Runs only with a database. It sets each row's marked flag from the directory and,
            // when the count is above zero, reports it as message 76.
            result.unbekannteBankleitzahlen = BankleitzahlenPruefen(result.rows, *db);
        } catch (const DbError &e) {
            return fail(e.description());
        }
        if (result.unbekannteBankleitzahlen > 0)
            result.messages << ImportMessage {76, result.unbekannteBankleitzahlen, ImportMessage::Icon::Information};
    }

    DtausSumme summe;
    if (!AusgabeE(eRecord, summe, &error))
        return fail(error);
    result.anzahl = summe.anzahl;
    result.summe = summe.summe;
    result.gesamtbetrag = formatAmountText(summe.summe);
    // The E record's control figures tell whether records were lost, doubled or misread; the
    // sums of account numbers and bank codes catch a digit changed in a payee's account.
    gelesen.anzahl = int(result.rows.size());
    // A difference is stored as abweichung with a warning, but the status is not set to failed;
    // convertFile is the one that refuses on it.
    if (summe.anzahl != gelesen.anzahl || summe.cents != gelesen.cents || summe.konten != gelesen.konten
        || summe.bankleitzahlen != gelesen.bankleitzahlen) {
        KontrollAbweichung abweichung {summe.anzahl, summe.cents, gelesen.anzahl, gelesen.cents};
        abweichung.kontenDatei = summe.konten;
        abweichung.kontenGelesen = gelesen.konten;
        abweichung.bankleitzahlenDatei = summe.bankleitzahlen;
        abweichung.bankleitzahlenGelesen = gelesen.bankleitzahlen;
        result.abweichung = abweichung;
        result.messages << ImportMessage {ImportMeldung::KontrollsummeFalsch, -1, ImportMessage::Icon::Warning,
                                          abweichung.text()};
    }
    return result;
}

HeaderValues AusgabeA(const QString &aRecord, const QString &land, Database *db)
{
    HeaderValues header;
    // Only LK, AK and GK are kept; any other code leaves Satzart unset.
    const QString kind = field(aRecord, 6, 2);
    if (kind == QLatin1String("LK") || kind == QLatin1String("AK") || kind == QLatin1String("GK"))
        header.Satzart = kind;

    const QString country = land.isEmpty() ? QStringLiteral("DE") : land;
    const QString blz = field(aRecord, 8, 8).trimmed();
    const QString konto = field(aRecord, 61, 10).trimmed();
    header.BLZ = blz;
    header.Kontoinhaber = din66003(field(aRecord, 24, 27).trimmed());
    // Any text matching neither format, such as plain digits, gives today as the creation date.
    const QDate created = dateText(field(aRecord, 51, 6).trimmed());
    header.Erstellungsdatum = created.isValid() ? created : Clock::today();
    header.Konto = konto;

    // Without a database, the four looked-up fields are set to empty texts rather than left unset.
    if (db) {
        const QString iban = IbanBerechnen(*db, country, blz, konto);
        const BankDaten bank = BankSuchen(*db, country, blz);
        header.IBAN = iban;
        header.BIC = bank.bic;
        header.Bankname = bank.name;
        // The creditor id is looked up by the IBAN just computed, not by bank code and account.
        header.GlaeubigerId = GlaeubigerIdSuchen(*db, iban);
    } else {
        header.IBAN = QString();
        header.BIC = QString();
        header.Bankname = QString();
        header.GlaeubigerId = QString();
    }
    return header;
}

bool AusgabeC(const QString &cSection, qsizetype length, int &recordLength, const QString &land, SourceList &rows,
              QString *error, DtausSumme *gelesen)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QLocale locale;
    rows.clear();
    DtausSumme sums;
    // gelesen is reset first and updated after every record, so after a failure it holds the sums
    // of the records read so far.
    if (gelesen)
        *gelesen = sums;
    qsizetype start = 0;
    // Limits reading to the text's own size even when length is larger.
    qsizetype remaining = qMin(length, cSection.size());
    int number = 0;
    // A remainder of one or two characters is no record.
    while (remaining > 2) {
        // The limit is tested before the count is raised, so 32,767 records are read and record
        // 32,768 fails.
        if (number == kMaxRecords)
            return fail(QStringLiteral("Die Datei enthält mehr als %1 C-Sätze.").arg(kMaxRecords));
        ++number;

        // The first four characters give the declared length, such as "0245". That length only
        // decides the number of extension parts; the record's physical length is then derived from
        // that number.
        const QString lengthField = cSection.mid(start, 4).trimmed();
        bool ok = false;
        const int declared = lengthField.toInt(&ok);
        if (!ok)
            return fail(
                QStringLiteral("Die Satzlänge \"%1\" des C-Satzes %2 ist keine Zahl.").arg(lengthField).arg(number));
        const int extensions = extensionCount(declared);
        recordLength = int(physicalLength(extensions));
        if (recordLength > remaining)
            return fail(QStringLiteral("Der C-Satz %1 ist unvollständig: %2 von %3 Zeichen.")
                            .arg(number)
                            .arg(remaining)
                            .arg(recordLength));
        const QString record = cSection.mid(start, recordLength);

        // The amount is in cents at positions 80-90, and only digits pass the check.
        const QString amountField = field(record, 80, 11).trimmed();
        if (!isAsciiDigits(amountField))
            return fail(
                QStringLiteral("Der Betrag \"%1\" des C-Satzes %2 ist keine Zahl.").arg(amountField).arg(number));

        qint64 blzNumber = 0;
        qint64 kontoNumber = 0;
        if (!numericField(field(record, 14, 8), &blzNumber))
            return fail(QStringLiteral("Die Bankleitzahl \"%1\" des C-Satzes %2 ist keine Zahl.")
                            .arg(field(record, 14, 8).trimmed())
                            .arg(number));
        if (!numericField(field(record, 22, 10), &kontoNumber))
            return fail(QStringLiteral("Die Kontonummer \"%1\" des C-Satzes %2 ist keine Zahl.")
                            .arg(field(record, 22, 10).trimmed())
                            .arg(number));

        SourceRow row;
        // The mandate is the record number padded to four digits, so record 7 gives "0007"; zeile
        // keeps the same number as an integer.
        row.Mandat = QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
        row.zeile = number;
        // Bank code and account are stored as their raw fields, blanks included; only the parsed
        // numbers go into the sums.
        row.BLZ = field(record, 14, 8);
        row.Konto = field(record, 22, 10);
        const qint64 amount = amountField.toLongLong();
        // Cents become a decimal text in the default locale: 12345 becomes 123.45, written with
        // that locale's decimal sign.
        row.Betrag = locale.toString(double(amount) / 100.0, 'f', 2);
        sums.cents += amount;
        sums.bankleitzahlen += blzNumber;
        sums.konten += kontoNumber;
        sums.anzahl = number;
        if (gelesen)
            *gelesen = sums;
        row.Land = land;

        // The name is read from positions 94-120 and the remittance from 156-182.
        const QString nameField = field(record, 94, 27);
        const QString remittanceField = field(record, 156, 27);
        QString name = trimmedRight(nameField);
        // Each remittance piece gets one blank after it, so pieces from parts are joined by single
        // blanks and the text ends in a blank.
        QString remittance = trimmedRight(remittanceField) + QLatin1Char(' ');
        QString previousNamePiece = nameField;
        bool nameContinued = false;
        bool remittanceContinued = false;
        for (int part = 1; part <= extensions; ++part) {
            const qsizetype offset = extensionOffset(part);
            const QString kind = record.mid(offset, 2);
            const QString partText = record.mid(offset + 2, 27);
            if (kind == QLatin1String("02")) {
                remittance += partText.trimmed() + QLatin1Char(' ');
                remittanceContinued = true;
            } else if (kind == QLatin1String("01")) {
                // The name runs on into the part: a piece that fills its field up to the last
                // character was cut inside a word, one with trailing blanks ended at a word.
                const bool cutInWord = previousNamePiece.size() == 27 && !previousNamePiece.endsWith(QLatin1Char(' '))
                    && !partText.startsWith(QLatin1Char(' '));
                const QString more = partText.trimmed();
                if (!more.isEmpty())
                    name += (cutInWord || name.isEmpty() ? QString() : QStringLiteral(" ")) + more;
                previousNamePiece = partText;
                nameContinued = true;
            }
            // Kind 03 (the ordering party's name) and unknown kinds are not used.
        }
        // Without a name part, the raw 27-character field is kept with its trailing blanks. The
        // remittance is cut to 140 characters before the umlauts are mapped.
        row.Name = din66003(nameContinued ? name : nameField);
        row.Verwendungszweck = din66003((remittanceContinued ? remittance : remittanceField).left(140));
        rows << row;

        start += recordLength;
        remaining -= recordLength;
    }
    return true;
}

bool AusgabeE(const QString &eRecord, DtausSumme &summe, QString *error)
{
    struct Feld
    {
        qsizetype from;
        qsizetype width;
        const char *name;
        qint64 *value;
    };
    qint64 anzahl = 0;
    // The DM sum (18-30) is a relic of the currency change and not read.
    const Feld felder[] = {{11, 7, "Anzahl der C-Sätze", &anzahl},
                           {31, 17, "Summe der Kontonummern", &summe.konten},
                           {48, 17, "Summe der Bankleitzahlen", &summe.bankleitzahlen},
                           {65, 13, "Summe der Euro-Beträge", &summe.cents}};
    // The first field that is not a number stops the loop, and the message names its positions,
    // such as 65-77 for the euro sum.
    for (const Feld &f : felder) {
        const QString value = field(eRecord, f.from, f.width).trimmed();
        if (!isAsciiDigits(value) || !numericField(value, f.value)) {
            if (error)
                *error = QStringLiteral("Das Feld \"%1\" des E-Satzes (Stellen %2-%3) ist keine Zahl: \"%4\".")
                             .arg(QString::fromUtf8(f.name))
                             .arg(f.from)
                             .arg(f.from + f.width - 1)
                             .arg(value);
            return false;
        }
    }
    summe.anzahl = int(anzahl);
    // The euro sum is kept both in cents and in euros, so 12345 cents gives 123.45.
    summe.summe = double(summe.cents) / 100.0;
    return true;
}

int BankleitzahlenPruefen(SourceList &rows, Database &db)
{
    QSet<QString> known;
    // Each bank code of table BLZ enters the set once, and rows are matched by their BLZ text
    // exactly as stored.
    QSqlQuery query = db.exec(QStringLiteral("SELECT BLZ FROM BLZ GROUP BY BLZ"));
    while (query.next())
        known.insert(query.value(0).toString());
    int unknown = 0;
    for (SourceRow &row : rows) {
        // Every row's flag is overwritten with true or false, so a mark from an earlier check does
        // not survive.
        row.marked = !known.contains(row.BLZ);
        if (row.marked)
            ++unknown;
    }
    return unknown;
}
