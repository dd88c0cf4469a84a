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
    result.messages << ImportMessage {36, -1, ImportMessage::Icon::Information};
    result.detail = QStringLiteral("Zeile %1: Der Betrag \"%2\" ist keine Zahl.").arg(line).arg(amount);
    return result;
}

// What both readers set after the last line.
void finish(SourceReadResult &result, double total)
{
    result.anzahl = int(result.rows.size());
    result.summe = total;
    result.gesamtbetrag = formatAmountText(total);
    const QDate today = Clock::today();
    result.header.Erstellungsdatum = today;
    result.header.Ausfuehrungsdatum = today.addDays(3);
    result.header.Satzart = QStringLiteral("LK");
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

QList<QStringList> splitDelimited(const QString &text, const QString &separator)
{
    QList<QStringList> lines;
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
        fields.clear();
        bool lineDone = false;
        while (!lineDone) {
            QString value;
            if (i < n && s[i] == QLatin1Char('"')) {
                // A quoted field up to the quote that is not doubled; what follows it up to the
                // next separator is taken as it stands.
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
                    break;
                }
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
        lines << fields;
    }
    return lines;
}

SourceReadResult TextAnzeigen(const QString &path, const QString &separatorWord, const ImportSettings &settings)
{
    return readFile(path, [&](const QByteArray &data) { return TextLesen(data, separatorWord, settings); });
}

SourceReadResult TextLesen(const QByteArray &data, const QString &separatorWord, const ImportSettings &settings)
{
    SourceReadResult result;
    const QList<QStringList> lines = splitDelimited(decodeImportText(data), separatorFromWord(separatorWord));
    result.rows.reserve(lines.size());
    double total = 0;
    for (qsizetype l = settings.FirstRowHeaders ? 1 : 0; l < lines.size(); ++l) {
        const QStringList &f = lines.at(l);
        if (f.at(0).isEmpty())
            continue;
        if (f.size() < 11)
            return stopped(result, QStringLiteral("Zeile %1 hat %2 statt 11 Felder.").arg(l + 1).arg(f.size()));
        SourceRow row;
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
        bool ok = false;
        const double value = parseAmountText(row.Betrag, &ok);
        if (!ok)
            return badAmount(result, int(l + 1), f.at(3));
        total += value;
        result.rows << row;
    }
    finish(result, total);
    return result;
}

SourceReadResult CSVAnzeigen(const QString &path, const ImportSettings &settings, Database *db)
{
    return readFile(path, [&](const QByteArray &data) { return CSVLesen(data, settings, db); });
}

SourceReadResult CSVLesen(const QByteArray &data, const ImportSettings &settings, Database *db)
{
    SourceReadResult result;
    const QList<QStringList> lines = splitDelimited(decodeImportText(data), separatorFromWord(settings.FieldSeparator));
    std::optional<IbanLayoutCache> ibans;
    if (db)
        ibans.emplace(*db);
    result.rows.reserve(lines.size());
    double total = 0;
    try {
        for (qsizetype l = settings.FirstRowHeaders ? 1 : 0; l < lines.size(); ++l) {
            const QStringList &f = lines.at(l);
            if (f.at(0).isEmpty())
                continue;
            if (f.size() < 8)
                return stopped(result, QStringLiteral("Zeile %1 hat %2 statt 8 Felder.").arg(l + 1).arg(f.size()));
            SourceRow row;
            row.Mandat = f.at(0);
            row.Name = f.at(1).trimmed();
            row.Verwendungszweck = f.at(2).trimmed();
            row.Betrag = f.at(3);
            row.BLZ = f.at(4);
            row.Konto = f.at(5);
            row.Land = f.at(6).trimmed();
            const QString iban = f.at(7);
            if (!iban.isEmpty() && !settings.SkipIbanCheck) {
                const QString country = iban.left(2);
                if (!ibans || !ibans->hasLayout(country))
                    return stopped(result,
                                   QStringLiteral("Zeile %1: Das Land \"%2\" der IBAN ist nicht bekannt.")
                                       .arg(l + 1)
                                       .arg(country));
                const IbanTeile teile = ibans->split(iban);
                row.BLZ = teile.blz;
                row.Konto = teile.konto;
                row.Land = country;
                row.IBAN = iban;
            } else if (db) {
                row.IBAN = ibans->compute(row.Land, f.at(4), f.at(5));
            }
            bool ok = false;
            const double value = parseAmountText(row.Betrag, &ok);
            if (!ok)
                return badAmount(result, int(l + 1), row.Betrag);
            total += value;
            result.rows << row;
        }
    } catch (const DbError &e) {
        return stopped(result, e.description());
    }
    finish(result, total);
    return result;
}
