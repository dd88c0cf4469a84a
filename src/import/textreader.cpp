#include "import/textreader.h"

#include "bank/iban.h"
#include "base/clock.h"
#include "db/database.h"
#include "import/ibanlayoutcache.h"
#include "sepa/paymentrow.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

#include <functional>
#include <optional>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unused codes stay as they are.
constexpr char16_t kCp1252High[32]
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray &data)
{
    QString text(data.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : data) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

SourceReadResult readFile(const QString &path, const std::function<SourceReadResult(const QByteArray &)> &read)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SourceReadResult result;
        result.status = SourceReadResult::Status::Stopped;
        result.detail = QStringLiteral("%1: %2").arg(path, file.errorString());
        return result;
    }
    const QByteArray data = file.readAll();
    file.close();
    return read(data);
}

SourceReadResult stopped(SourceReadResult &result, const QString &why)
{
    result.status = SourceReadResult::Status::Stopped;
    result.detail = why;
    return result;
}

SourceReadResult badAmount(SourceReadResult &result, int line, const QString &amount)
{
    result.rows.clear();
    result.status = SourceReadResult::Status::Failed;
    const QString why
        = QStringLiteral("Zeile %1: Der Betrag \"%2\" ist keine Zahl mit höchstens zwei Nachkommastellen.")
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
    const QString why = QStringLiteral("Zeile %1: Das Anführungszeichen, das hier ein Feld öffnet, wird bis zum "
                                       "Dateiende nicht geschlossen.")
                            .arg(line);
    result.messages << ImportMessage {33, -1, ImportMessage::Icon::Warning, why};
    result.detail = why;
    return result;
}

// "Zeilen 3, 7, 12": the first twenty, then how many more.
QString lineList(const QList<int> &lines)
{
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < 20; ++i)
        shown << QString::number(lines.at(i));
    QString text
        = (lines.size() == 1 ? QStringLiteral("Zeile ") : QStringLiteral("Zeilen ")) + shown.join(QStringLiteral(", "));
    if (lines.size() > 20)
        text += QStringLiteral(" und %1 weitere").arg(lines.size() - 20);
    return text;
}

bool holdsData(const QStringList &fields)
{
    for (const QString &field : fields) {
        if (!field.trimmed().isEmpty())
            return true;
    }
    return false;
}

// What both readers share: lines split with their numbers, the heading line, skipped lines,
// the amount in cents and the totals after the last line. `row` builds one row from a line's
// fields; it returns false when it ended the reading (the result says how).
SourceReadResult readLines(const QByteArray &data, const QString &separator, const ImportSettings &settings,
                           int minFields,
                           const std::function<bool(const QStringList &, int, SourceRow &, SourceReadResult &)> &row)
{
    SourceReadResult result;
    const DelimitedText text = splitDelimitedText(decodeImportText(data), separator);
    // A record still open at the end of the file is not read; the lines before it are.
    const qsizetype count = text.lines.size() - (text.openQuoteLine > 0 ? 1 : 0);
    result.rows.reserve(count);
    QList<int> skipped;
    qint64 total = 0;
    for (qsizetype l = settings.FirstRowHeaders ? 1 : 0; l < count; ++l) {
        const QStringList &f = text.lines.at(l);
        const int line = text.lineNumbers.at(l);
        if (f.at(0).isEmpty()) {
            if (holdsData(f))
                skipped << line;
            continue;
        }
        if (f.size() < minFields)
            return stopped(result,
                           QStringLiteral("Zeile %1 hat %2 statt %3 Felder.").arg(line).arg(f.size()).arg(minFields));
        SourceRow r;
        r.zeile = line;
        if (!row(f, line, r, result))
            return result;
        const std::optional<qint64> cents = amountCents(r.Betrag);
        if (!cents)
            return badAmount(result, line, r.Betrag);
        total += *cents;
        result.rows << r;
    }
    if (text.openQuoteLine > 0)
        return openQuote(result, text.openQuoteLine);

    result.anzahl = int(result.rows.size());
    result.summe = double(total) / 100.0;
    result.gesamtbetrag = formatAmountText(*result.summe);
    const QDate today = Clock::today();
    result.header.Erstellungsdatum = today;
    result.header.Ausfuehrungsdatum = today.addDays(3);
    result.header.Satzart = QStringLiteral("LK");
    if (!skipped.isEmpty())
        result.messages << ImportMessage {ImportMeldung::ZeilenUebersprungen, -1, ImportMessage::Icon::Information,
                                          lineList(skipped)};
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

QString withoutEuro(const QString &text)
{
    QString plain = text;
    plain.remove(QChar(0x20AC));
    return plain;
}

} // namespace

QString decodeImportText(const QByteArray &data)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (data.startsWith(bom))
        return QString::fromUtf8(data.constData() + bom.size(), data.size() - bom.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (utf8.hasError())
        return fromWindows1252(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString separatorFromWord(const QString &word)
{
    if (word.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("\t");
    if (word.isEmpty())
        return QStringLiteral(";");
    return word;
}

DelimitedText splitDelimitedText(const QString &text, const QString &separator)
{
    DelimitedText result;
    QList<qsizetype> starts; // where each record begins, for its line number
    qsizetype openQuote = -1;
    const QString sep = separator.isEmpty() ? QStringLiteral(";") : separator;
    const QChar sep0 = sep.at(0);
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    auto isSeparator = [&](qsizetype i) {
        return s[i] == sep0 && (sep.size() == 1 || QStringView(s + i, n - i).startsWith(sep));
    };
    qsizetype i = 0;
    QStringList fields;
    while (i < n) {
        starts << i;
        fields.clear();
        bool lineDone = false;
        while (!lineDone) {
            QString value;
            if (i < n && s[i] == QLatin1Char('"')) {
                // A quoted field up to the quote that is not doubled; what follows it up to the
                // next separator is taken as it stands.
                const qsizetype opened = i;
                bool closed = false;
                ++i;
                while (i < n) {
                    const qsizetype quote = text.indexOf(QLatin1Char('"'), i);
                    if (quote < 0) {
                        value += QStringView(s + i, n - i);
                        i = n;
                        break;
                    }
                    value += QStringView(s + i, quote - i);
                    i = quote + 1;
                    if (i < n && s[i] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (!closed)
                    openQuote = opened;
            }
            const qsizetype start = i;
            while (i < n && s[i] != QLatin1Char('\r') && s[i] != QLatin1Char('\n') && !isSeparator(i))
                ++i;
            if (value.isEmpty())
                value = text.mid(start, i - start);
            else
                value += QStringView(s + start, i - start);
            fields << value;
            if (i >= n) {
                lineDone = true;
            } else if (s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n')) {
                i += (s[i] == QLatin1Char('\r') && i + 1 < n && s[i + 1] == QLatin1Char('\n')) ? 2 : 1;
                lineDone = true;
            } else {
                i += sep.size();
                if (i >= n) {
                    fields << QString(); // a separator at the very end ends in one more empty field
                    lineDone = true;
                }
            }
        }
        result.lines << fields;
        if (openQuote >= 0)
            break;
    }

    // Line numbers count CR LF, CR and LF once each, also inside quoted fields.
    result.lineNumbers.reserve(starts.size());
    int line = 1;
    qsizetype pos = 0;
    auto advanceTo = [&](qsizetype target) {
        for (; pos < target; ++pos) {
            if (s[pos] == QLatin1Char('\n')
                || (s[pos] == QLatin1Char('\r') && (pos + 1 >= n || s[pos + 1] != QLatin1Char('\n'))))
                ++line;
        }
        return line;
    };
    for (const qsizetype start : starts)
        result.lineNumbers << advanceTo(start);
    if (openQuote >= 0)
        result.openQuoteLine = advanceTo(openQuote);
    return result;
}

QList<QStringList> splitDelimited(const QString &text, const QString &separator)
{
    return splitDelimitedText(text, separator).lines;
}

SourceReadResult TextAnzeigen(const QString &path, const QString &separatorWord, const ImportSettings &settings)
{
    return readFile(path, [&](const QByteArray &data) { return TextLesen(data, separatorWord, settings); });
}

SourceReadResult TextLesen(const QByteArray &data, const QString &separatorWord, const ImportSettings &settings)
{
    return readLines(data, separatorFromWord(separatorWord), settings, 11,
                     [](const QStringList &f, int, SourceRow &row, SourceReadResult &) {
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
                     });
}

SourceReadResult CSVAnzeigen(const QString &path, const ImportSettings &settings, Database *db)
{
    return readFile(path, [&](const QByteArray &data) { return CSVLesen(data, settings, db); });
}

SourceReadResult CSVLesen(const QByteArray &data, const ImportSettings &settings, Database *db)
{
    std::optional<IbanLayoutCache> ibans;
    if (db)
        ibans.emplace(*db);
    try {
        return readLines(
            data, separatorFromWord(settings.FieldSeparator), settings, 8,
            [&](const QStringList &f, int line, SourceRow &row, SourceReadResult &result) {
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
                            QStringLiteral("Zeile %1: Die IBAN kann ohne Datenbank nicht geprüft werden.").arg(line));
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
            });
    } catch (const DbError &e) {
        SourceReadResult result;
        return stopped(result, e.description());
    }
}
