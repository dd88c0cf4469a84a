#include "import/textreader.h"

#include "bank/iban.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "db/database.h"
#include "import/ibanlayoutcache.h"
#include "sepa/paymentrow.h"
#include "sepa/sepalanguage.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr int kMaxRows = 32767; // the most payments one SEPA file takes
// Longer lines or larger files are no payment lists (a device such as /dev/zero, a wrong
// file): the reading stops there instead of holding them whole.
constexpr qsizetype kMaxRecordBytes = 64 * 1024;
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr qsizetype kChunk = 64 * 1024;

// The records of a delimited file, cut at the byte level while it is read, so that the
// reading can stop at a limit before the file is held whole. Quotes, separators and line
// ends are ASCII in UTF-8 and Windows-1252 alike; the bytes are decoded once the encoding of
// the whole is known. Records whose first field is empty are not kept.
class RecordScanner
{
public:
    struct Record
    {
        QByteArray bytes;
        int line = 0;
    };
    enum class Stop { None, TooManyRows, RecordTooLong, FileTooLarge };

    RecordScanner(const QString &separator, bool heading)
        : m_sep(separator.isEmpty() ? QByteArrayLiteral(";") : separator.toUtf8())
        , m_heading(heading)
    {
    }

    // Takes the next bytes; false once the reading has to stop (see stop()).
    bool feed(const char *data, qsizetype size)
    {
        qsizetype i = 0;
        while (i < size) {
            // Inside a field, up to the next line end or separator every byte is plain text:
            // such runs are taken whole.
            if (m_sep.size() == 1 && !m_inQuote && !m_fieldStart && !m_afterCR && !m_first) {
                const char sep = m_sep.at(0);
                qsizetype j = i;
                while (j < size && data[j] != '\r' && data[j] != '\n' && data[j] != sep)
                    ++j;
                if (j > i) {
                    m_cur.append(data + i, size_t(j - i));
                    i = j;
                    if (!checkLength())
                        return false;
                    continue;
                }
            }
            if (!take(data[i]))
                return false;
            ++i;
        }
        m_total += size;
        if (m_total > kMaxFileBytes) {
            m_stop = Stop::FileTooLarge;
            m_stopLine = m_line;
            return false;
        }
        return true;
    }

    // The end of the file: the last record, or a quote still open.
    void finish()
    {
        if (m_stop != Stop::None)
            return;
        if (m_inQuote && !m_quotePending) {
            m_openQuoteLine = m_quoteLine;
            return;
        }
        if (!m_cur.empty())
            endRecord();
    }

    QList<Record> records;
    QList<int> skippedWithData; // lines skipped for an empty first field that hold data
    bool bom() const { return m_bom; }
    int openQuoteLine() const { return m_openQuoteLine; }
    Stop stop() const { return m_stop; }
    int stopLine() const { return m_stopLine; }

private:
    bool take(char c)
    {
        if (m_afterCR) {
            m_afterCR = false;
            if (c == '\n')
                return true; // the LF of a CR LF that ended the record
        }
        if (m_inQuote) {
            if (m_quotePending) {
                m_quotePending = false;
                if (c == '"') {
                    m_cur += c; // a doubled quote inside the field
                    return checkLength();
                }
                m_inQuote = false; // the quote closed the field; c is read as plain text below
            } else {
                if (c == '"') {
                    m_quotePending = true;
                } else if (c == '\n') {
                    if (!m_crInQuote)
                        ++m_line;
                } else if (c == '\r') {
                    ++m_line;
                }
                m_crInQuote = c == '\r';
                m_cur += c;
                return checkLength();
            }
        }
        if (c == '\r' || c == '\n') {
            if (!endRecord())
                return false;
            ++m_line;
            m_recordLine = m_line;
            m_afterCR = c == '\r';
            return true;
        }
        if (m_fieldStart && c == '"') {
            m_inQuote = true;
            m_crInQuote = false;
            m_quoteLine = m_line;
            m_fieldStart = false;
            m_cur += c;
            return checkLength();
        }
        m_cur += c;
        m_fieldStart = endsWithSeparator();
        // A byte-order mark opens the file; the first field starts after it.
        if (m_first && m_cur.size() == 3 && m_cur == "\xEF\xBB\xBF") {
            m_bom = true;
            m_cur.clear();
            m_fieldStart = true;
        }
        return checkLength();
    }

    bool endsWithSeparator() const
    {
        const size_t n = size_t(m_sep.size());
        if (n == 1)
            return !m_cur.empty() && m_cur.back() == m_sep.at(0);
        return m_cur.size() >= n && m_cur.compare(m_cur.size() - n, n, m_sep.constData(), n) == 0;
    }

    bool checkLength()
    {
        if (qsizetype(m_cur.size()) <= kMaxRecordBytes)
            return true;
        m_stop = Stop::RecordTooLong;
        m_stopLine = m_inQuote ? m_quoteLine : m_recordLine;
        return false;
    }

    bool holdsData(const QByteArray &bytes) const
    {
        for (const char c : bytes) {
            if (!m_sep.contains(c) && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f'
                && c != '"')
                return true;
        }
        return false;
    }

    bool endRecord()
    {
        // The buffer keeps its room for the next record.
        QByteArray bytes(m_cur.data(), qsizetype(m_cur.size()));
        m_cur.clear();
        m_fieldStart = true;
        const bool first = m_first;
        m_first = false;
        if (first && m_heading)
            return true;
        if (bytes.isEmpty())
            return true;
        if (bytes.startsWith(m_sep)) {
            if (holdsData(bytes))
                skippedWithData << m_recordLine;
            return true;
        }
        if (records.size() == kMaxRows) {
            m_stop = Stop::TooManyRows;
            m_stopLine = m_recordLine;
            return false;
        }
        records << Record {bytes, m_recordLine};
        return true;
    }

    QByteArray m_sep;
    bool m_heading;
    std::string m_cur; // the record so far: appended to byte by byte, so kept inline
    qint64 m_total = 0;
    int m_line = 1;
    int m_recordLine = 1;
    int m_quoteLine = 0;
    int m_openQuoteLine = 0;
    int m_stopLine = 0;
    Stop m_stop = Stop::None;
    bool m_first = true;
    bool m_bom = false;
    bool m_fieldStart = true;
    bool m_inQuote = false;
    bool m_quotePending = false;
    bool m_crInQuote = false;
    bool m_afterCR = false;
};

// "Zeilen 3, 7, 12": the first twenty, then how many more.
QString lineList(const QList<int> &lines)
{
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < 20; ++i)
        shown << QString::number(lines.at(i));
    QString text = (lines.size() == 1 ? sepaTx("Zeile ", "line ") : sepaTx("Zeilen ", "lines "))
        + shown.join(QStringLiteral(", "));
    if (lines.size() > 20)
        text += sepaTx(" und %1 weitere", " and %1 more").arg(lines.size() - 20);
    return text;
}

SourceReadResult stopped(SourceReadResult &result, const QString &why)
{
    result.status = SourceReadResult::Status::Stopped;
    result.detail = why;
    return result;
}

// A refusal of the whole file: no row stays, so that no part of it is taken for the whole.
SourceReadResult refused(SourceReadResult &result, int number, const QString &details)
{
    result.rows.clear();
    result.status = SourceReadResult::Status::Failed;
    result.messages << ImportMessage {number, -1, ImportMessage::Icon::Warning, details};
    result.detail = result.messages.last().text();
    return result;
}

SourceReadResult badAmount(SourceReadResult &result, int line, const QString &amount)
{
    result.rows.clear();
    result.status = SourceReadResult::Status::Failed;
    const QString why = sepaTx("Zeile %1: Der Betrag \"%2\" ist keine Zahl mit höchstens zwei Nachkommastellen.",
                               "Line %1: the amount \"%2\" is not a number with at most two decimals.")
                            .arg(line)
                            .arg(amount);
    result.messages << ImportMessage {36, -1, ImportMessage::Icon::Information, why};
    result.detail = why;
    return result;
}

// A quoted field open up to the end of the file would swallow every line after it.
SourceReadResult openQuote(SourceReadResult &result, int line)
{
    result.status = SourceReadResult::Status::Failed;
    const QString why = sepaTx("Zeile %1: Das Anführungszeichen, das hier ein Feld öffnet, wird bis zum "
                               "Dateiende nicht geschlossen.",
                               "Line %1: the quote that opens a field here is not closed up to the end of the file.")
                            .arg(line);
    result.messages << ImportMessage {33, -1, ImportMessage::Icon::Warning, why};
    result.detail = why;
    return result;
}

bool holdsData(const QStringList &fields)
{
    for (const QString &field : fields) {
        if (!field.trimmed().isEmpty())
            return true;
    }
    return false;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The encoding of the whole file: UTF-8 when it has a byte-order mark or every record is valid
// UTF-8, else Windows-1252 for the records that are not. A file in UTF-8 but for some lines is
// refused naming them: decoding it either way would garble some names. Only the decision is
// made here; each record is decoded when its row is built, so the texts are never all held.
bool checkEncoding(const RecordScanner &scanner, QList<int> &notUtf8)
{
    bool utf8Seen = false;
    for (const RecordScanner::Record &record : scanner.records) {
        if (isAscii(record.bytes))
            continue;
        if (QByteArrayView(record.bytes).isValidUtf8())
            utf8Seen = true;
        else
            notUtf8 << record.line;
    }
    return notUtf8.isEmpty() || !(utf8Seen || scanner.bom());
}

QString recordText(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? decodeImportText(bytes) : text; // not UTF-8: Windows-1252
}

using RowBuilder = std::function<bool(const QStringList &, int, SourceRow &, SourceReadResult &)>;

// What both readers share once the file is scanned: the encoding, the fields of each record
// with its line, skipped lines, the amount in cents and the totals after the last line. `row`
// builds one row from a line's fields; it returns false when it ended the reading (the result
// says how).
SourceReadResult readRecords(const RecordScanner &scanner, const QString &separator, int minFields,
                             const RowBuilder &row)
{
    SourceReadResult result;
    switch (scanner.stop()) {
    case RecordScanner::Stop::None:
        break;
    case RecordScanner::Stop::TooManyRows:
        return refused(
            result, ImportMeldung::ZuVieleZeilen,
            sepaTx("Zeile %1 wäre die Zahlung 32.768.", "Line %1 would be payment 32,768.").arg(scanner.stopLine()));
    case RecordScanner::Stop::RecordTooLong:
        return refused(result, ImportMeldung::ZeileZuLang, sepaTx("Zeile %1", "line %1").arg(scanner.stopLine()));
    case RecordScanner::Stop::FileTooLarge:
        return refused(result, ImportMeldung::DateiZuGross,
                       sepaTx("Gelesen bis Zeile %1", "read up to line %1").arg(scanner.stopLine()));
    }

    QList<int> notUtf8;
    if (!checkEncoding(scanner, notUtf8))
        return refused(result, ImportMeldung::ZeichensatzGemischt, lineList(notUtf8));

    result.rows.reserve(scanner.records.size());
    // Country and bank code repeat from row to row: the rows share one copy of each value,
    // so that a long list does not hold thousands of copies of the same few texts.
    QSet<QString> shared;
    const auto share = [&shared](QString &value) {
        if (!value.isEmpty())
            value = *shared.insert(value);
    };
    QList<int> skipped = scanner.skippedWithData;
    qint64 total = 0;
    for (qsizetype r = 0; r < scanner.records.size(); ++r) {
        const QList<QStringList> split = splitDelimited(recordText(scanner.records.at(r).bytes), separator);
        const QStringList f = split.value(0);
        const int line = scanner.records.at(r).line;
        if (f.value(0).isEmpty()) {
            if (holdsData(f))
                skipped << line;
            continue;
        }
        if (f.size() < minFields)
            return stopped(result,
                           sepaTx("Zeile %1 hat %2 statt %3 Felder.", "Line %1 has %2 fields instead of %3.")
                               .arg(line)
                               .arg(f.size())
                               .arg(minFields));
        SourceRow s;
        s.zeile = line;
        if (!row(f, line, s, result))
            return result;
        share(s.Land);
        share(s.BLZ);
        const std::optional<qint64> cents = amountCents(s.Betrag);
        if (!cents)
            return badAmount(result, line, s.Betrag);
        total += *cents;
        result.rows << std::move(s);
    }
    if (scanner.openQuoteLine() > 0)
        return openQuote(result, scanner.openQuoteLine());

    result.anzahl = int(result.rows.size());
    result.summe = double(total) / 100.0;
    result.gesamtbetrag = formatAmountText(*result.summe);
    const QDate today = Clock::today();
    result.header.Erstellungsdatum = today;
    result.header.Ausfuehrungsdatum = today.addDays(3);
    result.header.Satzart = QStringLiteral("LK");
    if (!skipped.isEmpty()) {
        std::sort(skipped.begin(), skipped.end());
        result.skippedLines = skipped;
        result.messages << ImportMessage {ImportMeldung::ZeilenUebersprungen, -1, ImportMessage::Icon::Information,
                                          lineList(skipped)};
    }
    QList<int> badIbans;
    for (const SourceRow &r : std::as_const(result.rows)) {
        if (r.marked)
            badIbans << r.zeile;
    }
    if (!badIbans.isEmpty())
        result.messages << ImportMessage {ImportMeldung::IbanUngueltig, -1, ImportMessage::Icon::Warning,
                                          lineList(badIbans)};
    return result;
}

// Reads the bytes of a file (also a device or a pipe) through the scanner, chunk by chunk.
SourceReadResult readFile(const QString &path, const QString &separator, const ImportSettings &settings, int minFields,
                          const RowBuilder &row)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        SourceReadResult result;
        return stopped(result, QStringLiteral("%1: %2").arg(path, fileErrorText(file)));
    }
    RecordScanner scanner(separator, settings.FirstRowHeaders);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0) {
            SourceReadResult result;
            return stopped(result, QStringLiteral("%1: %2").arg(path, fileErrorText(file)));
        }
        if (n == 0 || !scanner.feed(chunk.constData(), n))
            break;
    }
    file.close();
    scanner.finish();
    return readRecords(scanner, separator, minFields, row);
}

SourceReadResult readBytes(const QByteArray &data, const QString &separator, const ImportSettings &settings,
                           int minFields, const RowBuilder &row)
{
    RecordScanner scanner(separator, settings.FirstRowHeaders);
    if (scanner.feed(data.constData(), data.size()))
        scanner.finish();
    return readRecords(scanner, separator, minFields, row);
}

QString withoutEuro(const QString &text)
{
    QString plain = text;
    plain.remove(QChar(0x20AC));
    return plain;
}

RowBuilder textRow()
{
    return [](const QStringList &f, int, SourceRow &row, SourceReadResult &) {
        row.Mandat = f.at(0);
        row.Name = f.at(1);
        row.Verwendungszweck = f.at(2);
        row.Betrag = withoutEuro(f.at(3));
        row.BLZ = f.at(4);
        row.Konto = f.at(5);
        row.Land = f.at(6);
        row.Strasse = f.at(7);
        row.Nr = f.at(8);
        row.PLZ = f.at(9);
        row.Ort = f.at(10);
        return true;
    };
}

RowBuilder csvRow(const ImportSettings &settings, std::optional<IbanLayoutCache> &ibans)
{
    return [&settings, &ibans](const QStringList &f, int line, SourceRow &row, SourceReadResult &result) {
        row.Mandat = f.at(0);
        row.Name = f.at(1).trimmed();
        row.Verwendungszweck = f.at(2).trimmed();
        row.Betrag = f.at(3);
        row.BLZ = f.at(4);
        row.Konto = f.at(5);
        row.Land = f.at(6).trimmed();
        // A given IBAN is what gets paid: it is checked, never computed anew.
        const QString iban = compactIban(f.at(7));
        if (iban.isEmpty()) {
            if (ibans)
                row.IBAN = ibans->compute(row.Land, f.at(4), f.at(5));
            return true;
        }
        row.IBAN = iban;
        if (settings.SkipIbanCheck)
            return true;
        if (!ibans) {
            stopped(result,
                    sepaTx("Zeile %1: Die IBAN kann ohne Datenbank nicht geprüft werden.",
                           "Line %1: the IBAN cannot be checked without a database.")
                        .arg(line));
            return false;
        }
        if (!ibans->problem(iban).isEmpty()) {
            row.marked = true;
            return true;
        }
        const IbanTeile teile = ibans->split(iban);
        row.BLZ = teile.blz;
        row.Konto = teile.konto;
        row.Land = iban.left(2);
        return true;
    };
}

// Runs a CSV read with the country layouts of the database, when there is one.
template<typename Read> SourceReadResult withIbanLayouts(Database *db, const Read &read)
{
    std::optional<IbanLayoutCache> ibans;
    try {
        if (db)
            ibans.emplace(*db);
        return read(ibans);
    } catch (const DbError &e) {
        SourceReadResult result;
        return stopped(result, e.description());
    }
}

} // namespace

QString separatorFromWord(const QString &word)
{
    if (word.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\t");
    if (word.isEmpty())
        return QStringLiteral(";");
    return word;
}

SourceReadResult TextAnzeigen(const QString &path, const QString &separatorWord, const ImportSettings &settings)
{
    return readFile(path, separatorFromWord(separatorWord), settings, 11, textRow());
}

SourceReadResult TextLesen(const QByteArray &data, const QString &separatorWord, const ImportSettings &settings)
{
    return readBytes(data, separatorFromWord(separatorWord), settings, 11, textRow());
}

SourceReadResult CSVAnzeigen(const QString &path, const ImportSettings &settings, Database *db)
{
    return withIbanLayouts(db, [&](std::optional<IbanLayoutCache> &ibans) {
        return readFile(path, separatorFromWord(settings.FieldSeparator), settings, 8, csvRow(settings, ibans));
    });
}

SourceReadResult CSVLesen(const QByteArray &data, const ImportSettings &settings, Database *db)
{
    return withIbanLayouts(db, [&](std::optional<IbanLayoutCache> &ibans) {
        return readBytes(data, separatorFromWord(settings.FieldSeparator), settings, 8, csvRow(settings, ibans));
    });
}
