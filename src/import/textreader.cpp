#include "import/textreader.h"

#include "bank/iban.h"
#include "base/clock.h"
#include "db/database.h"
#include "import/ibanlayoutcache.h"
#include "sepa/paymentrow.h"

#include <QFile>
#include <QLocale>

#include <functional>
#include <optional>

namespace {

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
