/*
 * Builds the SEPA evaluation lists: the archived files with their returns, the single rows of
 * those files with monthly sums, the bookings of a period, and the step of a chart axis. Filters
 * are bound as parameters, and an invalid start or end date becomes kFrueh or kSpaet. Stored
 * decimal amounts become signed cents, and each list keeps its rows, the total and a SEPAIndex per
 * row. After the rows are read, rueckgaben fetches the return reasons of all listed files in one
 * query, and those marks the rows. The row statistics store each repeated text once in a shared
 * Daten, which StatistikZeilen reads cell by cell.
 */
#include "reports/auswertung.h"

#include "base/appstate.h"
#include "base/datetext.h"
#include "db/database.h"
#include "sepa/amounttext.h"
#include "sepa/paymentrow.h"
#include "sepa/rueckgabegruende.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// These bounds replace an invalid von or bis, so an open end of the period reaches back to 2000 or
// forward to 2999.
const QDate kFrueh(2000, 1, 1);
const QDate kSpaet(2999, 12, 31);

// A NULL cell becomes an empty QString.
QString text(const QSqlQuery &q, int column)
{
    const QVariant value = q.value(column);
    return value.isNull() ? QString() : value.toString();
}

// Stored dates are ISO texts, some with a time; the lists show the day.
QString datum(const QVariant &stored)
{
    // Only the first ten characters, the yyyy-MM-dd part, are parsed, so a time after them does
    // not matter; a text that does not parse is shown as stored.
    const QString t = stored.toString();
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : t;
}

// An empty name filter matches every Kontoinhaber; any other text goes to likePattern unchanged.
QString muster(const QString &value)
{
    // The database layer's own wildcard; "%" would be taken as a literal sign.
    return value.isEmpty() ? QStringLiteral("*") : value;
}

// The reason codes of the returned transactions of the files first..last, by file and position.
QMap<qint32, QMap<int, QString>> rueckgaben(Database &db, const QList<qint32> &keys)
{
    QMap<qint32, QMap<int, QString>> found;
    // With no keys nothing is queried; minmax_element would return end iterators that must not be
    // dereferenced.
    if (keys.isEmpty())
        return found;
    // One range query from the smallest to the largest key replaces one query per file; files in
    // between that are not listed also come back, but no caller looks them up.
    const auto [first, last] = std::minmax_element(keys.cbegin(), keys.cend());
    QSqlQuery q = db.exec(QStringLiteral("SELECT SEPAIndex, pos, Grund FROM SEPARueckgaben "
                                         "WHERE SEPAIndex BETWEEN :erster AND :letzter"),
                          {{QStringLiteral("erster"), *first}, {QStringLiteral("letzter"), *last}});
    // A second reason for the same file and position replaces the first in the inner map.
    while (q.next())
        found[q.value(0).toInt()].insert(q.value(1).toInt(), q.value(2).toString());
    return found;
}

} // namespace

AuswertungsListe SepaDateienListe(Database &db, const QString &kontoinhaber, const QDate &von, const QDate &bis)
{
    // Direct debits keep the sign of their control sum and transfers are negated, so summeCent
    // nets one against the other. Comparing only the first ten characters of Ausfuehrungsdatum
    // keeps a stored time from pushing a row on the last day out of range.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT SEPAIndex, NachrichtenID, CASE WHEN Art = 'DD' THEN 'Lastschrift' ELSE 'Überweisung' END, "
            "Kontoinhaber, IBAN, Bankname, Ausfuehrungsdatum, "
            "CASE WHEN Art = 'DD' THEN Kontrollsumme ELSE -Kontrollsumme END "
            "FROM SEPAKoepfe WHERE Kontoinhaber LIKE :name ESCAPE '\\' "
            "AND substr(Ausfuehrungsdatum, 1, 10) BETWEEN :von AND :bis ORDER BY SEPAIndex"),
        {{QStringLiteral("name"), Database::likePattern(muster(kontoinhaber))},
         {QStringLiteral("von"), von.isValid() ? von : kFrueh},
         {QStringLiteral("bis"), bis.isValid() ? bis : kSpaet}});
    AuswertungsListe list;
    while (q.next()) {
        // Rounding rather than truncating: 19.99 * 100 may come out as 1998.999…, which rounds to
        // 1999 where truncation would give 1998.
        const qint64 betrag = qRound64(q.value(7).toDouble() * 100.0);
        list.rows << QStringList {text(q, 0), text(q, 1), text(q, 2),        text(q, 3),
                                  text(q, 4), text(q, 5), datum(q.value(6)), formatAmountCents(betrag)};
        // keys runs parallel to rows; the return lookup and the marks use the same index.
        list.keys << q.value(0).toInt();
        list.summeCent += betrag;
    }
    const auto returned = rueckgaben(db, list.keys);
    // Adds a ninth cell to each file: the count of returned positions and their distinct reasons
    // in position order. Three returns with A, B, A give "3 (A, B)". Files without returns get an
    // empty cell and no mark.
    for (int i = 0; i < list.rows.size(); ++i) {
        const QMap<int, QString> codes = returned.value(list.keys.at(i));
        QStringList distinct;
        for (const QString &code : codes) {
            if (!distinct.contains(code))
                distinct << code;
        }
        list.rows[i] << (codes.isEmpty()
                             ? QString()
                             : QStringLiteral("%1 (%2)").arg(codes.size()).arg(distinct.join(QStringLiteral(", "))));
        list.markiert << !codes.isEmpty();
    }
    return list;
}

// Rows hold indexes into dateien and texte instead of strings. texte starts with the empty string,
// so index 0 means an empty cell, as for vorabinfo and rueckgabe until they are set.
struct StatistikZeilen::Daten
{
    // A file's own cells, shared by all its rows.
    struct Datei
    {
        QString index, nachricht, art, datum;
    };
    struct Zeile
    {
        qint64 cents; // the amount as shown: transfers positive, direct debits negative
        qint32 datei; // into dateien
        quint32 empfaenger, iban, bank, zweck, konto, rueckgabe; // into texte
        bool lastschrift;
        quint32 vorabinfo = 0; // into texte
    };
    QList<Datei> dateien;
    QStringList texte {QString()};
    QList<Zeile> zeilen;
    QLocale locale;
    // Column 2 shows this for every row that is not a direct debit, in place of the file's debit
    // type.
    QString ueberweisung = QStringLiteral("Überweisung");

    // Names, banks and purposes repeat from file to file: each text is kept once.
    QHash<QString, quint32> nummern {{QString(), 0}};
    // Returns the index of a known text, or appends it. With texte {"", "A"}, the new text "B"
    // gets 2.
    quint32 nummer(const QString &t)
    {
        auto it = nummern.constFind(t);
        if (it == nummern.cend()) {
            it = nummern.insert(t, quint32(texte.size()));
            texte << t;
        }
        return *it;
    }
};

namespace {
// When and to whom the advance notice of a row went: "04.01.2027 09:00 anna@example.org".
QString vorabinfoText(const QVariant &am, const QVariant &an)
{
    // A null or empty time gives an empty cell, even when an address is stored.
    if (am.isNull() || am.toString().isEmpty())
        return {};
    const QString stored = am.toString();
    // Only the first 19 characters are parsed, and minutes are the finest part shown; an
    // unparsable time is shown as stored.
    const QDateTime moment = QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // In the date format of the program's language, as the list's other dates are shown.
    const QString when = moment.isValid()
        ? moment.toString(dateFormatFor(AppState::instance().LanguageCode) + QStringLiteral(" HH:mm"))
        : stored;
    // The recipient follows after one blank when it is not empty.
    return an.toString().isEmpty() ? when : when + QLatin1Char(' ') + an.toString();
}
} // namespace

qsizetype StatistikZeilen::size() const
{
    // A list that never got its Daten has no rows.
    return daten ? daten->zeilen.size() : 0;
}

QString StatistikZeilen::text(int row, int column) const
{
    // A row outside the range, or a list without data, gives an empty text for every column.
    if (!daten || row < 0 || row >= daten->zeilen.size())
        return {};
    const Daten::Zeile &z = daten->zeilen.at(row);
    const Daten::Datei &d = daten->dateien.at(z.datei);
    switch (column) {
    case 0:
        return d.index;
    case 1:
        return d.nachricht;
    case 2:
        // Only rows read as direct debits (Art 'DD') show the file's type from LastType.
        return z.lastschrift ? d.art : daten->ueberweisung;
    case 3:
        return daten->texte.at(z.empfaenger);
    case 4:
        return daten->texte.at(z.iban);
    case 5:
        return daten->texte.at(z.bank);
    case 6:
        return daten->texte.at(z.zweck);
    case 7:
        return d.datum;
    case 8:
        // Formatted with the QLocale that Daten was constructed with.
        return formatAmountCents(z.cents, daten->locale);
    case 9:
        return daten->texte.at(z.konto);
    case 10:
        return daten->texte.at(z.rueckgabe);
    case 11:
        return daten->texte.at(z.vorabinfo);
    default:
        return {};
    }
}

QStringList StatistikZeilen::at(int row) const
{
    QStringList cells;
    for (int column = 0; column < columnCount(); ++column)
        cells << text(row, column);
    return cells;
}

// Reads the matching files first, for their cells and their month, and then their rows. The
// address book is grouped by IBAN and Mandat with MIN(Fibukonto), so each row joins at most one
// entry and is never doubled.
StatistikListe SepaStatistikListe(Database &db, const QString &kontoinhaber, const QDate &von, const QDate &bis,
                                  const QString &fibukonto, const QString &mandat)
{
    QVariantMap params {{QStringLiteral("name"), Database::likePattern(muster(kontoinhaber))},
                        {QStringLiteral("von"), von.isValid() ? von : kFrueh},
                        {QStringLiteral("bis"), bis.isValid() ? bis : kSpaet}};
    // The same files as the files list, so that both totals of a period agree.
    const QString files = QStringLiteral("WHERE k.Kontoinhaber LIKE :name ESCAPE '\\' "
                                         "AND substr(k.Ausfuehrungsdatum, 1, 10) BETWEEN :von AND :bis");
    // Shared, so copies of the returned list read the same rows.
    auto daten = std::make_shared<StatistikZeilen::Daten>();
    QHash<qint32, qint32> dateiNummer; // SEPAIndex to its place in daten->dateien
    QList<QDate> dateiMonat;
    {
        QSqlQuery q = db.exec(
            QStringLiteral(
                "SELECT k.SEPAIndex, k.NachrichtenID, CASE k.LastType WHEN 'FRST' THEN 'Erst-Lastschrift' "
                "WHEN 'RCUR' THEN 'Folge-Lastschrift' WHEN 'OOFF' THEN 'Einmal-Lastschrift' "
                "WHEN 'FNAL' THEN 'Letztmalige-Lastschrift' ELSE '' END, k.Ausfuehrungsdatum FROM SEPAKoepfe k ")
                + files,
            params);
        while (q.next()) {
            const QDate day = QDate::fromString(q.value(3).toString().left(10), Qt::ISODate);
            dateiNummer.insert(q.value(0).toInt(), qint32(daten->dateien.size()));
            daten->dateien << StatistikZeilen::Daten::Datei {q.value(0).toString(), text(q, 1), text(q, 2),
                                                             datum(q.value(3))};
            // Rows are summed under the first day of their file's month; a file with an unreadable
            // date adds to no month.
            dateiMonat << (day.isValid() ? QDate(day.year(), day.month(), 1) : QDate());
        }
    }
    StatistikListe list;
    // Without files the row query is skipped.
    if (daten->dateien.isEmpty())
        return list;

    // No account chosen asks nothing of a row; the account "*" ("Ohne Zuordnung") takes the
    // rows whose payee has no account, including payees that are not in the address book.
    QString conditions;
    if (fibukonto == QLatin1String("*")) {
        conditions += QStringLiteral(" AND (b.zx_fibu IS NULL OR b.zx_fibu = '' OR b.zx_fibu = '*')");
    } else if (!fibukonto.isEmpty()) {
        conditions += QStringLiteral(" AND b.zx_fibu LIKE :fibu ESCAPE '\\'");
        params.insert(QStringLiteral("fibu"), Database::likePattern(fibukonto));
    }
    // An empty mandate or "*" sets no mandate condition.
    if (!mandat.isEmpty() && mandat != QLatin1String("*")) {
        conditions += QStringLiteral(" AND d.Mandat LIKE :mandat ESCAPE '\\'");
        params.insert(QStringLiteral("mandat"), Database::likePattern(mandat));
    }

    // From those files to their rows in file and position order, which the index on the
    // archive key and position gives without sorting a year of a large archive.
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT d.SEPAIndex, CASE d.Art WHEN 'TRF' THEN 1 WHEN 'DD' THEN 0 ELSE 2 "
            "END, d.Empfaenger, d.IBAN, d.Bankname, d.Verwendungszweck, d.Betrag, "
            "f.Bezeichnung, d.pos, d.VorabinfoAm, d.VorabinfoAn FROM SEPAKoepfe k "
            "INNER JOIN SEPADetaildaten d ON d.SEPAIndex = k.SEPAIndex "
            "LEFT JOIN (SELECT IBAN AS zx_iban, Mandat AS zx_mandat, MIN(Fibukonto) AS zx_fibu FROM Adressbuch "
            "GROUP BY IBAN, Mandat) b ON b.zx_iban = d.IBAN AND b.zx_mandat = d.Mandat "
            "LEFT JOIN Fibukonten f ON f.Fibukonto = b.zx_fibu ")
            + files + conditions + QStringLiteral(" ORDER BY k.IBAN, k.SEPAIndex, d.pos"),
        params);
    // A payee mostly stands at the same position in file after file: comparing with the texts
    // of that position's last row is cheaper than looking each text up.
    constexpr int kSpalten[5] = {2, 3, 4, 5, 7};
    QList<std::array<quint32, 5>> anPosition;
    // Caches the text ids of the five columns per position. Example: position 3 of one file has
    // payee "X" with id 7; if position 3 of the next file has "X" too, comparing with texte[7]
    // reuses 7 without a hash lookup. New slots start at id 0, the empty text. Positions outside 0
    // to 999999 bypass the cache, which keeps its size bounded.
    const auto nummern = [&](int pos, quint32 *ids) {
        std::array<quint32, 5> *last = nullptr;
        if (pos >= 0 && pos < 1000000) {
            if (pos >= anPosition.size())
                anPosition.resize(pos + 1, std::array<quint32, 5> {});
            last = &anPosition[pos];
        }
        for (int i = 0; i < 5; ++i) {
            const QString t = text(q, kSpalten[i]);
            if (last && daten->texte.at((*last)[i]) == t) {
                ids[i] = (*last)[i];
            } else {
                ids[i] = daten->nummer(t);
                if (last)
                    (*last)[i] = ids[i];
            }
        }
    };
    QMap<QDate, Monatssumme> months;
    qint32 lastIndex = 0;
    qint32 datei = -1;
    Monatssumme *monat = nullptr;
    QList<int> positions;
    while (q.next()) {
        const qint32 index = q.value(0).toInt();
        // A new file starts whenever SEPAIndex changes; this needs each file's rows to follow one
        // another, which the ORDER BY gives. Every index is found in dateiNummer, because both
        // queries share the files condition.
        if (datei < 0 || index != lastIndex) {
            lastIndex = index;
            datei = dateiNummer.value(index);
            monat = nullptr;
            if (dateiMonat.at(datei).isValid()) {
                monat = &months[dateiMonat.at(datei)];
                monat->monat = dateiMonat.at(datei);
            }
        }
        // Art values other than TRF and DD count as direct debits for sign and monthly sums, but
        // are not marked lastschrift.
        const int art = q.value(1).toInt(); // 1 transfer, 0 direct debit, 2 anything else
        const bool transfer = art == 1;
        const qint64 stored = qRound64(q.value(6).toDouble() * 100.0);
        const qint64 betrag = transfer ? stored : -stored;
        const int pos = q.value(8).toInt();
        quint32 ids[5];
        nummern(pos, ids);
        // Fields in declaration order: amount, file, the five text ids, rueckgabe 0 and the debit
        // flag.
        daten->zeilen << StatistikZeilen::Daten::Zeile {betrag, datei,  ids[0], ids[1],  ids[2],
                                                        ids[3], ids[4], 0,      art == 0};
        if (!q.value(9).isNull())
            daten->zeilen.last().vorabinfo = daten->nummer(vorabinfoText(q.value(9), q.value(10)));
        list.keys << index;
        positions << pos;
        list.summeCent += betrag;
        // Both monthly sums grow positive. A debit stored as 50.00 gives betrag -5000, and
        // subtracting that adds 5000 to lastschriftenCent.
        if (monat) {
            if (transfer)
                monat->ueberweisungenCent += betrag;
            else
                monat->lastschriftenCent -= betrag;
        }
    }
    // QMap orders by key, so the months come out in date order.
    list.monate = months.values();
    const auto returned = rueckgaben(db, list.keys);
    list.markiert.reserve(list.keys.size());
    // A row is marked only when its own file and position have a return, and its cell gets the
    // reason text.
    for (int i = 0; i < list.keys.size(); ++i) {
        const auto file = returned.constFind(list.keys.at(i));
        const bool marked = file != returned.cend() && file->contains(positions.at(i));
        if (marked)
            daten->zeilen[i].rueckgabe = daten->nummer(rueckgabeGrundText(file->value(positions.at(i))));
        list.markiert << marked;
    }
    // Only the texte list is needed to read cells, so the lookup hash is freed.
    daten->nummern.clear(); // only needed while the rows are read
    list.rows.daten = std::move(daten);
    return list;
}

AuswertungsListe BuchungenListe(Database &db, const QString &mandant, const QDate &von, const QDate &bis, bool archiv)
{
    AuswertungsListe list;
    // Both bounds are required; an invalid one gives an empty list without a query.
    if (!von.isValid() || !bis.isValid())
        return list;
    // archiv is compared with whether ArchivJN is non-zero, so NULL counts as not archived. The
    // period applies to Buchungsdatum, or to Datum where that is NULL.
    QVariantMap params {
        {QStringLiteral("von"), von}, {QStringLiteral("bis"), bis}, {QStringLiteral("archiv"), archiv ? 1 : 0}};
    QString client = QStringLiteral("1 = 1");
    if (!mandant.isEmpty()) {
        client = QStringLiteral("Mandant = :mandant");
        params.insert(QStringLiteral("mandant"), mandant);
    }
    QSqlQuery q
        = db.exec(QStringLiteral("SELECT Mandat, Datum, Name, Verwendungszweck, IBAN, Betrag, VorabinfoAm, "
                                 "VorabinfoAn FROM Buchungen "
                                 "WHERE %1 AND substr(COALESCE(Buchungsdatum, Datum), 1, 10) BETWEEN :von AND :bis "
                                 "AND (COALESCE(ArchivJN, 0) <> 0) = :archiv ORDER BY ID DESC")
                      .arg(client),
                  params);
    while (q.next()) {
        const qint64 betrag = qRound64(q.value(5).toDouble() * 100.0);
        list.rows << QStringList {text(q, 0),
                                  datum(q.value(1)),
                                  text(q, 2),
                                  text(q, 3),
                                  text(q, 4),
                                  formatAmountCents(betrag),
                                  vorabinfoText(q.value(6), q.value(7))};
        // Bookings belong to no SEPA file, so each key is 0.
        list.keys << 0;
        list.summeCent += betrag;
    }
    return list;
}

MonatsAchse monatsAchse(double hoechsterWert)
{
    MonatsAchse achse;
    // Zero, negative values and NaN give the default axis.
    if (!(hoechsterWert > 0))
        return achse;
    const double ziel = hoechsterWert / 4;
    qint64 potenz = 1;
    // The cap stops the loop for huge or infinite values while potenz * 10 still fits a qint64.
    while (potenz * 10 <= ziel && potenz < (qint64(1) << 58))
        potenz *= 10;
    // Takes the smallest of 1, 2, 5 or 10 times the power that reaches a quarter of the peak. For
    // 3700: the quarter is 925, the power 100, the step 1000, and the top ceil(3.7) * 1000 = 4000.
    for (const qint64 faktor : {qint64(1), qint64(2), qint64(5), qint64(10)}) {
        achse.schritt = faktor * potenz;
        if (double(achse.schritt) >= ziel)
            break;
    }
    achse.hoechstwert = qint64(std::ceil(hoechsterWert / double(achse.schritt))) * achse.schritt;
    return achse;
}
