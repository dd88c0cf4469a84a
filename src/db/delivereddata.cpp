/*
 * Loads the tab-separated tables shipped as Qt resources and writes them into databases. read
 * parses one resource into a ShippedTable and unescapes each field, and insertRows turns a table
 * into parameterised INSERTs. createMainDatabase fills a new main database inside one transaction,
 * and addMissingMessages adds only the message IDs not yet stored. prepareLanguageDatabase reloads
 * the language tables only when a hash over their resources differs from the one kept in
 * ShippedData. messageFromShippedData reads message texts straight from the resource, with no
 * database involved.
 */
#include "db/delivereddata.h"

#include "base/clock.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

namespace {
// Undoes the escapes of one field: "\n" becomes a newline, "\t" a tab, and a backslash before any
// other character gives that character, so "\\" gives one backslash; a lone backslash at the end
// of the field stays.
QString unescape(const QString &value)
{
    // Most fields hold no backslash and are returned unchanged, without building a new string.
    if (!value.contains(QLatin1Char('\\')))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            if (next == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (next == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += next;
        } else {
            out += c;
        }
    }
    return out;
}

QVariant cell(const QString &text)
{
    // An empty field becomes a null QVariant of type QString, so it is passed on as null instead
    // of as an empty text.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

void insertRows(Database &db, const QString &table, const ShippedTable &data)
{
    // One statement with placeholders :c0, :c1, … in heading order is built once and then run for
    // each row; table and column names go through quoteName.
    QStringList quotedColumns, holders;
    for (int i = 0; i < data.columns.size(); ++i) {
        quotedColumns << db.quoteName(data.columns.at(i));
        holders << QStringLiteral(":c%1").arg(i);
    }
    const QString sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(db.quoteName(table), quotedColumns.join(QStringLiteral(", ")), holders.join(QStringLiteral(", ")));
    for (const QStringList &row : data.rows) {
        QVariantMap params;
        // row.value(i) gives an empty text when a row has fewer fields than the heading, so
        // missing trailing fields become null through cell.
        for (int i = 0; i < data.columns.size(); ++i)
            params.insert(QStringLiteral("c%1").arg(i), cell(row.value(i)));
        db.execute(sql, params);
    }
}

const QStringList &languageTableNames()
{
    // The order of these names is also the order in which prepareLanguageDatabase hashes the
    // resources, so reordering them changes the digest.
    static const QStringList names {QStringLiteral("Formulare"),
                                    QStringLiteral("LabelUebersetzung"),
                                    QStringLiteral("LabelUebersetzungSSTab"),
                                    QStringLiteral("LabelUebersetzungListView"),
                                    QStringLiteral("tblLabelUebersetzungBar"),
                                    QStringLiteral("Popup"),
                                    QStringLiteral("Berichte")};
    return names;
}
} // namespace

ShippedTable DeliveredData::read(const QString &resourcePath)
{
    ShippedTable table;
    QFile file(resourcePath);
    // A resource that cannot be opened gives a table with no columns and no rows.
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Empty lines are skipped, including the one that split leaves after a final newline.
        if (line.isEmpty())
            continue;
        // Fields are split on real tabs before they are unescaped, so an escaped "\t" inside a
        // value never splits it. The first non-empty line becomes the heading.
        QStringList fields = line.split(QLatin1Char('\t'));
        for (QString &f : fields)
            f = unescape(f);
        if (table.columns.isEmpty())
            table.columns = fields;
        else
            table.rows << fields;
    }
    return table;
}

ShippedTable DeliveredData::messages()
{
    return read(QStringLiteral(":/data/meldungen.tsv"));
}

ShippedTable DeliveredData::countries()
{
    return read(QStringLiteral(":/data/laender.tsv"));
}

void DeliveredData::createMainDatabase(Database &db)
{
    // commit below is reached only when the schema and every insert went through.
    Transaction transaction(db);
    Schema::createMissing(db, Schema::mainTables());

    ShippedTable countries = DeliveredData::countries();
    // The rows of Laender get an extra ID column numbered in file order: the first row gets 1 and
    // the third row gets 3.
    countries.columns << QStringLiteral("ID");
    for (int i = 0; i < countries.rows.size(); ++i)
        countries.rows[i] << QString::number(i + 1);
    insertRows(db, QStringLiteral("Laender"), countries);
    insertRows(db, QStringLiteral("Meldungen"), messages());
    db.execute(QStringLiteral("INSERT INTO NummernKreise (Schluessel, Wert) VALUES ('SEPAIndex', 0)"));
    db.execute(QStringLiteral("INSERT INTO Fibukonten (Fibukonto, Bezeichnung, Beschreibung, DatumAnlage, Anwender) "
                              "VALUES ('*', 'Ohne Zuordnung', 'Buchungen ohne eigenes Konto', :now, :user)"),
               {{QStringLiteral("now"), Clock::now()}, {QStringLiteral("user"), db.stampUser()}});
    // Runs only after every row with an explicit ID is in place.
    Schema::continueKeys(db, Schema::mainTables());
    transaction.commit();
}

void DeliveredData::addMissingMessages(Database &db)
{
    // The first three fields of each shipped row are taken as ID, DE and GB. The NOT EXISTS guard
    // leaves any stored ID and its texts untouched, so a second run adds nothing.
    const ShippedTable shipped = messages();
    Transaction transaction(db);
    for (const QStringList &row : shipped.rows) {
        db.execute(QStringLiteral("INSERT INTO Meldungen (ID, DE, GB) SELECT :id, :de, :gb "
                                  "WHERE NOT EXISTS (SELECT 1 FROM Meldungen WHERE ID = :id)"),
                   {{QStringLiteral("id"), row.value(0).toInt()},
                    {QStringLiteral("de"), row.value(1)},
                    {QStringLiteral("gb"), row.value(2)}});
    }
    transaction.commit();
}

QString DeliveredData::messageFromShippedData(int number, const QString &languageCode)
{
    // Parsed on the first call and kept for the rest of the process.
    static const ShippedTable shipped = messages();
    // The code is upper-cased to match a heading, so "gb" finds column GB. A code with no column,
    // or a number with no row, gives an empty text; the first row whose ID matches wins.
    const int column = shipped.columns.indexOf(languageCode.toUpper());
    if (column < 0)
        return {};
    for (const QStringList &row : shipped.rows) {
        if (row.value(0).toInt() == number)
            return row.value(column);
    }
    return {};
}

void DeliveredData::prepareLanguageDatabase(Database &db)
{
    Schema::createMissing(db, Schema::languageTables());
    // ShippedData keeps one hash per name; only the name 'language' is used here.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ShippedData (Name TEXT PRIMARY KEY, Hash TEXT)"));

    const auto shippedPath = [](const QString &name) {
        return QStringLiteral(":/data/language/%1.tsv").arg(name);
    };
    // Every start only hashes the shipped texts; they are parsed when they have changed. The
    // texts are hashed as the program stores them (packed or not): any change of a text
    // changes them too, and they need not be unpacked at every start for it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &name : languageTableNames()) {
        const QResource resource(shippedPath(name));
        // A resource that is missing or holds no data adds nothing to the hash.
        if (resource.isValid() && resource.data())
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(resource.data()), resource.size()));
    }
    const QString digest = QString::fromLatin1(hash.result().toHex());
    // When the digest is unchanged, nothing is written and no transaction is opened.
    if (db.scalar(QStringLiteral("SELECT Hash FROM ShippedData WHERE Name = 'language'")).toString() == digest)
        return;

    Transaction transaction(db);
    // Column widths are the user's: keep them across a refresh of the shipped texts.
    struct StoredList
    {
        QString form, list, de, gb, width;
        int index;
    };
    QList<StoredList> stored;
    {
        // The block ends the query before the tables are cleared below.
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT FormularName, ListView, Index1, DE, GB, Width FROM LabelUebersetzungListView"));
        // Index1 (column 2) is read last, into index, to follow the member order of StoredList.
        while (q.next())
            stored << StoredList {q.value(0).toString(), q.value(1).toString(), q.value(3).toString(),
                                  q.value(4).toString(), q.value(5).toString(), q.value(2).toInt()};
    }
    // Each language table is emptied and refilled from its resource, whether or not that one
    // resource changed.
    for (const QString &name : languageTableNames()) {
        db.execute(QStringLiteral("DELETE FROM \"%1\"").arg(name));
        insertRows(db, name, read(shippedPath(name)));
    }
    for (const StoredList &row : stored) {
        const QVariantMap key {{QStringLiteral("form"), row.form},
                               {QStringLiteral("list"), row.list},
                               {QStringLiteral("idx"), row.index},
                               {QStringLiteral("width"), row.width}};
        // A saved row whose key still exists in the new data gets only its width back: a saved
        // (form A, list L, index 2, width 900) leaves the shipped texts of that row and sets Width
        // to 900.
        const int updated = db.execute(QStringLiteral("UPDATE LabelUebersetzungListView SET Width = :width WHERE "
                                                      "FormularName = :form AND ListView = :list AND Index1 = :idx"),
                                       key);
        // No shipped row has that key any more, so the saved row is put back whole with its own
        // texts, which keeps a width the user stored for a list the new data lacks.
        if (updated == 0) {
            QVariantMap all = key;
            all.insert(QStringLiteral("de"), cell(row.de));
            all.insert(QStringLiteral("gb"), cell(row.gb));
            db.execute(
                QStringLiteral("INSERT INTO LabelUebersetzungListView (FormularName, ListView, Index1, DE, GB, Width) "
                               "VALUES (:form, :list, :idx, :de, :gb, :width)"),
                all);
        }
    }
    // The new digest is written in the same transaction as the reload, so it is stored only if
    // that reload commits.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO ShippedData (Name, Hash) VALUES ('language', :hash)"),
               {{QStringLiteral("hash"), digest}});
    transaction.commit();
}
