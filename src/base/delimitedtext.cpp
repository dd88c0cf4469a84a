/*
 * Turns the bytes of an import file into text and splits that text into records of fields.
 * decodeImportText tries UTF-8 and falls back to a byte-by-byte Windows-1252 mapping when the
 * bytes are not valid UTF-8. splitDelimitedText walks the text once, noting where each record
 * starts, and afterwards counts line ends up to those starts for the line numbers. Parsing stops
 * after the record in which a quoted field stays open, and that field's opening gives
 * openQuoteLine. splitDelimited is the same split without the line information.
 */
#include "base/delimitedtext.h"

#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five unused codes stay as they are.
constexpr char16_t kCp1252High[32]
    = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
       0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0x9F go through the table at index b - 0x80, all others keep their value as a code
// point, so the text has as many characters as the data has bytes.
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

} // namespace

QString decodeImportText(const QByteArray &data)
{
    // With the UTF-8 mark the rest is read as UTF-8 even when invalid; there is no fallback on
    // this path.
    static const QByteArray bom("\xEF\xBB\xBF");
    if (data.startsWith(bom))
        return QString::fromUtf8(data.constData() + bom.size(), data.size() - bom.size());
    // Stateless, so one call decodes the whole data and hasError reports any invalid sequence in
    // it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (utf8.hasError())
        return fromWindows1252(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

DelimitedText splitDelimitedText(const QString &text, const QString &separator)
{
    DelimitedText result;
    QList<qsizetype> starts; // where each record begins, for its line number
    qsizetype openQuote = -1;
    // An empty separator means a semicolon; a longer separator is tested by its first character
    // before the whole text is compared.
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
            // Only a quote at the very start of a field opens a quoted field; a quote later in a
            // field is plain text.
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
                    // A doubled quote adds one quote and the scan goes on: "a""b" gives a"b.
                    if (i < n && s[i] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                // The record still ends normally after this field; openQuote then stops the outer
                // loop.
                if (!closed)
                    openQuote = opened;
            }
            const qsizetype start = i;
            while (i < n && s[i] != QLatin1Char('\r') && s[i] != QLatin1Char('\n') && !isSeparator(i))
                ++i;
            // Text after a closing quote is appended, so "ab"cd gives abcd; an empty quoted field
            // leaves value empty and the plain text after it is taken alone.
            if (value.isEmpty())
                value = text.mid(start, i - start);
            else
                value += QStringView(s + start, i - start);
            fields << value;
            if (i >= n) {
                lineDone = true;
            } else if (s[i] == QLatin1Char('\r') || s[i] == QLatin1Char('\n')) {
                // CR LF is stepped over as one line end, a lone CR or LF as one each.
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
        // An unclosed quote has already taken the rest of the text into its field, so no further
        // record follows.
        if (openQuote >= 0)
            break;
    }

    // Line numbers count CR LF, CR and LF once each, also inside quoted fields.
    result.lineNumbers.reserve(starts.size());
    int line = 1;
    qsizetype pos = 0;
    // pos and line carry over from call to call, so the text is scanned once as the rising starts
    // are visited; a start's line is 1 plus the line ends before it.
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
    // The open quote lies at or after the last record's start, so advancing from the current
    // position still counts correctly.
    if (openQuote >= 0)
        result.openQuoteLine = advanceTo(openQuote);
    return result;
}

QList<QStringList> splitDelimited(const QString &text, const QString &separator)
{
    return splitDelimitedText(text, separator).lines;
}
