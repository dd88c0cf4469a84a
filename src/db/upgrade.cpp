#include "db/upgrade.h"

#include "db/database.h"
#include "db/delivereddata.h"
#include "db/schema.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace {

// What the group header of a SEPA file says about it: enough to tell whether a file is the one
// an archive entry describes.
struct FileHead
{
    QString messageId;
    int count = -1;
    qint64 cents = -1;
};

FileHead readFileHead(const QString &path)
{
    FileHead head;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return head;
    const QByteArray text = file.read(8192);
    const auto element = [&text](const char *name) {
        const QByteArray open = QByteArray("<") + name + '>';
        const qsizetype from = text.indexOf(open);
        const qsizetype to = from < 0 ? -1 : text.indexOf(QByteArray("</") + name + '>', from);
        return to < 0 ? QString() : QString::fromUtf8(text.mid(from + open.size(), to - from - open.size())).trimmed();
    };
    head.messageId = element("MsgId");
    bool ok = false;
    const int count = element("NbOfTxs").toInt(&ok);
    if (ok)
        head.count = count;
    // The control sum has two decimals and a point.
    const QString sum = element("CtrlSum");
    const qsizetype point = sum.indexOf(QLatin1Char('.'));
    bool whole = false;
    bool part = point < 0;
    const qint64 units = sum.left(point < 0 ? sum.size() : point).toLongLong(&whole);
    const qint64 decimals = point < 0 ? 0 : sum.mid(point + 1).leftJustified(2, QLatin1Char('0')).toLongLong(&part);
    if (whole && part && (point < 0 || sum.size() - point - 1 <= 2))
        head.cents = units * 100 + decimals;
    return head;
}

const QStringList kCountryAnswers {QStringLiteral("DE"), QStringLiteral("AT"), QStringLiteral("CH"),
                                   QStringLiteral("NL"), QStringLiteral("BE"), QStringLiteral("LU")};
} // namespace

SchemaUpgrade::SchemaUpgrade(Database &db, UpgradeQuestions questions)
    : m_db(db)
    , m_questions(std::move(questions))
{
}

void SchemaUpgrade::run()
{
    // A server database is shared and set up whole; only local files are upgraded.
    if (m_db.isServer())
        return;
    // The three base tables are expected; a database without them gets them empty, so the
    // steps below have something to work on.
    const QStringList existing = m_db.tables();
    for (const char *name : {"BLZ", "Anweisender", "Adressbuch"}) {
        if (!existing.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
            m_db.createTable(*Schema::mainTable(QString::fromLatin1(name)));
    }
    upgradeBankDirectory();
    createCountries();
    upgradeClients();
    upgradeAddressBook();
    createEmailOptions();
    // The named queries are part of the program and always current: nothing to rewrite.
    createBookings();
    createAccountingAccounts();
    addSurrogateKeys();
    createReturns();
    completeTables();
    uniqueMessageIds();
    archiveRowIndex();
    bookingDates();
    bookingsByClientId();
    ibansWithoutBlanks();
    issuedMessageIds();
    monthlyCollections();
}

bool SchemaUpgrade::isCurrent() const
{
    if (m_db.isServer())
        return false;
    return m_db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong() == ZAHLORIX_SCHEMA_STAMP;
}

void SchemaUpgrade::markCurrent()
{
    if (!m_db.isServer())
        m_db.exec(QStringLiteral("PRAGMA user_version = %1").arg(ZAHLORIX_SCHEMA_STAMP));
}

void SchemaUpgrade::upgradeBankDirectory()
{
    const TableDef *blz = Schema::mainTable(QStringLiteral("BLZ"));
    if (!m_db.hasColumn(QStringLiteral("BLZ"), QStringLiteral("Land"))) {
        // The directory of the versions without countries held German banks only.
        Transaction transaction(m_db);
        m_db.addColumn(QStringLiteral("BLZ"), *blz->column(QStringLiteral("Land")), 0, blz);
        m_db.execute(QStringLiteral("UPDATE BLZ SET Land = 'DE'"));
        transaction.commit();
    }
    if (!m_db.hasColumn(QStringLiteral("BLZ"), QStringLiteral("TypJN")))
        m_db.addColumn(QStringLiteral("BLZ"), *blz->column(QStringLiteral("TypJN")));
}

void SchemaUpgrade::createCountries()
{
    if (m_db.hasTable(QStringLiteral("Laender")))
        return;
    // The four countries of the first versions, with their layouts so that IBANs can be
    // computed for them at once.
    const ShippedTable shipped = DeliveredData::countries();
    Transaction transaction(m_db);
    m_db.createTable(*Schema::mainTable(QStringLiteral("Laender")));
    int id = 0;
    for (const char *code : {"AT", "BE", "DE", "CH"}) {
        ++id;
        QStringList layout;
        for (const QStringList &row : shipped.rows) {
            if (row.value(0) == QLatin1String(code))
                layout = row;
        }
        const auto number = [&](const char *column) {
            const int i = shipped.columns.indexOf(QString::fromLatin1(column));
            return i >= 0 && !layout.isEmpty() ? QVariant(layout.value(i).toInt()) : QVariant();
        };
        m_db.execute(
            QStringLiteral("INSERT INTO Laender (ID, Land, Bezeichnung, BLZLaenge, MaxKto, GesamtLaenge, BLZStart) "
                           "VALUES (:id, :land, :name, :blz, :kto, :len, :start)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("land"), QString::fromLatin1(code)},
             {QStringLiteral("name"), layout.value(1)},
             {QStringLiteral("blz"), number("BLZLaenge")},
             {QStringLiteral("kto"), number("MaxKto")},
             {QStringLiteral("len"), number("GesamtLaenge")},
             {QStringLiteral("start"), number("BLZStart")}});
    }
    transaction.commit();
}

void SchemaUpgrade::addCountryColumn(const QString &table, const QString &questionFirstLine, bool zeroLengthAllowed)
{
    if (m_db.hasColumn(table, QStringLiteral("Land")))
        return;
    const TableDef *def = Schema::mainTable(table);
    ColumnDef land = *def->column(QStringLiteral("Land"));
    land.allowZeroLength = zeroLengthAllowed;
    m_db.addColumn(table, land, 3, def);

    const QString question = questionFirstLine + QStringLiteral("\nFügen Sie bitte die Landeskennung ein.");
    if (!m_questions.askYesNo || !m_questions.askYesNo(question))
        return;
    std::optional<QString> answer;
    if (m_questions.askText)
        answer = m_questions.askText(QStringLiteral("Bitte Default-Landeskennung für alle Daten eingeben!\n"
                                                    "Erlaubt ist DE, AT, CH, BE, LU, NL"),
                                     QStringLiteral("DE"));
    const QString value = answer && kCountryAnswers.contains(*answer) ? *answer : QStringLiteral("DE");
    m_db.execute(QStringLiteral("UPDATE \"%1\" SET Land = :land").arg(table), {{QStringLiteral("land"), value}});
}

void SchemaUpgrade::addMissingColumns(const QString &table, const QStringList &columns)
{
    const TableDef *def = Schema::mainTable(table);
    for (const QString &name : columns) {
        if (!m_db.hasColumn(table, name))
            m_db.addColumn(table, *def->column(name), -1, def);
    }
}

void SchemaUpgrade::upgradeClients()
{
    addCountryColumn(QStringLiteral("Anweisender"), QStringLiteral("Spalte Land im Zahlungsanweisenden hinzugefügt!"),
                     true);
    addMissingColumns(QStringLiteral("Anweisender"),
                      {QStringLiteral("Email"), QStringLiteral("URL"), QStringLiteral("Name"),
                       QStringLiteral("Strasse"), QStringLiteral("HausNr"), QStringLiteral("PLZ"),
                       QStringLiteral("Ort"), QStringLiteral("Telefon"), QStringLiteral("Mobil"),
                       QStringLiteral("Internet"), QStringLiteral("Logo")});
}

void SchemaUpgrade::upgradeAddressBook()
{
    if (m_db.isServer())
        return;
    addCountryColumn(QStringLiteral("Adressbuch"), QStringLiteral("Spalte Land im Adressbuch hinzugefügt!"), true);
    addMissingColumns(QStringLiteral("Adressbuch"),
                      {QStringLiteral("Email"), QStringLiteral("Name"), QStringLiteral("Strasse"),
                       QStringLiteral("HausNr"), QStringLiteral("PLZ"), QStringLiteral("Ort"),
                       QStringLiteral("Telefon"), QStringLiteral("Mobil"), QStringLiteral("Fibukonto"),
                       QStringLiteral("Internet"), QStringLiteral("Logo")});
}

void SchemaUpgrade::createEmailOptions()
{
    if (!m_db.hasTable(QStringLiteral("EmailOption")))
        m_db.createTable(*Schema::mainTable(QStringLiteral("EmailOption")));
}

void SchemaUpgrade::createBookings()
{
    if (!m_db.hasTable(QStringLiteral("Buchungen")))
        m_db.createTable(*Schema::mainTable(QStringLiteral("Buchungen")));
}

void SchemaUpgrade::createAccountingAccounts()
{
    if (!m_db.hasTable(QStringLiteral("Fibukonten")))
        m_db.createTable(*Schema::mainTable(QStringLiteral("Fibukonten")));
}

void SchemaUpgrade::addSurrogateKeys()
{
    // Rows are found, ordered and written back by ID; tables of earlier versions have none.
    // Meldungen is left out: its ID is the message number, not a row number.
    for (const char *name : {"BLZ", "Laender", "Anweisender", "Adressbuch", "PLZ", "SEPADetaildaten", "Buchungen"}) {
        const QString table = QString::fromLatin1(name);
        if (!m_db.hasTable(table) || m_db.hasColumn(table, QStringLiteral("ID")))
            continue;
        const TableDef *def = Schema::mainTable(table);
        m_db.addColumn(table, *def->column(QStringLiteral("ID")), -1, def);
    }
}

void SchemaUpgrade::createReturns()
{
    if (!m_db.hasTable(QStringLiteral("SEPARueckgaben")))
        m_db.createTable(*Schema::mainTable(QStringLiteral("SEPARueckgaben")));
}

void SchemaUpgrade::completeTables()
{
    const QStringList existing = m_db.tables();
    for (const TableDef &table : Schema::mainTables()) {
        if (existing.contains(table.name, Qt::CaseInsensitive))
            continue;
        m_db.createTable(table);
        if (table.name == QLatin1String("NummernKreise"))
            m_db.execute(QStringLiteral("INSERT INTO NummernKreise (Schluessel, Wert) VALUES ('SEPAIndex', 0)"));
    }
    // Written only when a message is missing, so that a database that cannot be written (a
    // read-only folder) still opens for reading.
    QSet<int> stored;
    QSqlQuery ids = m_db.exec(QStringLiteral("SELECT ID FROM Meldungen"));
    while (ids.next())
        stored.insert(ids.value(0).toInt());
    for (const QStringList &row : DeliveredData::messages().rows) {
        if (!stored.contains(row.value(0).toInt())) {
            DeliveredData::addMissingMessages(m_db);
            return;
        }
    }
}

void SchemaUpgrade::uniqueMessageIds()
{
    const QString index = QStringLiteral("idxSEPAKoepfeNachrichtenID");
    const TableDef *koepfe = Schema::mainTable(QStringLiteral("SEPAKoepfe"));
    if (!m_db.hasColumn(koepfe->name, QStringLiteral("NachrichtenID")))
        m_db.addColumn(koepfe->name, *koepfe->column(QStringLiteral("NachrichtenID")));
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :name"),
                    {{QStringLiteral("name"), index}})
            .isValid())
        return;
    // Files written at once by several processes could share an identifier. Each entry keeps
    // the one its file carries; new identifiers are kept unique by the issued ones.
    Transaction transaction(m_db);
    m_db.execute(QStringLiteral("UPDATE SEPAKoepfe SET NachrichtenID = NULL WHERE NachrichtenID = ''"));
    m_db.execute(QStringLiteral("CREATE INDEX ") + index + QStringLiteral(" ON SEPAKoepfe (NachrichtenID)"));
    transaction.commit();
}

void SchemaUpgrade::archiveRowIndex()
{
    // A file's rows are read in position order; the index on the key alone made a year of a
    // large archive sort every row. The new index holds the old one's column first.
    const auto hasIndex = [this](const QString &name) {
        return m_db
            .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = :name"),
                    {{QStringLiteral("name"), name}})
            .isValid();
    };
    if (hasIndex(QStringLiteral("idxSEPADetaildatenSEPAIndexPos")))
        return;
    Transaction transaction(m_db);
    m_db.execute(QStringLiteral("CREATE INDEX idxSEPADetaildatenSEPAIndexPos ON SEPADetaildaten (SEPAIndex, pos)"));
    if (hasIndex(QStringLiteral("idxSEPADetaildatenSEPAIndex")))
        m_db.execute(QStringLiteral("DROP INDEX idxSEPADetaildatenSEPAIndex"));
    transaction.commit();
}

void SchemaUpgrade::bookingDates()
{
    const TableDef *buchungen = Schema::mainTable(QStringLiteral("Buchungen"));
    if (!m_db.hasColumn(buchungen->name, QStringLiteral("Buchungsdatum")))
        m_db.addColumn(buchungen->name, *buchungen->column(QStringLiteral("Buchungsdatum")));
}

void SchemaUpgrade::bookingsByClientId()
{
    // Bookings found their client by its name, so two clients of one name shared them. Each
    // booking now carries the client's ID; of several clients of one name the oldest keeps
    // the bookings, as it did when the name was looked up. A database that has all this is
    // not written to, so that a read-only one still opens.
    const TableDef *def = Schema::mainTable(QStringLiteral("Buchungen"));
    const bool column = m_db.hasColumn(def->name, QStringLiteral("MandantID"));
    const bool unassigned = column
        && m_db.scalar(QStringLiteral("SELECT 1 FROM Buchungen b WHERE b.MandantID IS NULL AND EXISTS (SELECT 1 "
                                      "FROM Anweisender a WHERE a.Kontoinhaber = b.Mandant) LIMIT 1"))
               .isValid();
    const bool index = m_db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = "
                                                  "'idxBuchungenMandantIDArchivJN'"))
                           .isValid();
    if (column && !unassigned && index)
        return;
    Transaction transaction(m_db);
    if (!column)
        m_db.addColumn(def->name, *def->column(QStringLiteral("MandantID")), -1, def);
    m_db.execute(QStringLiteral("UPDATE Buchungen SET MandantID = (SELECT MIN(a.ID) FROM Anweisender a "
                                "WHERE a.Kontoinhaber = Buchungen.Mandant) WHERE MandantID IS NULL"));
    m_db.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS idxBuchungenMandantIDArchivJN ON Buchungen (MandantID, ArchivJN)"));
    transaction.commit();
}

void SchemaUpgrade::ibansWithoutBlanks()
{
    // IBANs typed with blanks never matched the archive, which holds them without.
    const QString plain = QStringLiteral("UPPER(REPLACE(REPLACE(REPLACE(IBAN, ' ', ''), char(160), ''), char(9), ''))");
    QStringList tables;
    for (const char *name : {"Anweisender", "Adressbuch", "Buchungen"}) {
        const QString table = QString::fromLatin1(name);
        if (m_db.hasColumn(table, QStringLiteral("IBAN"))
            && m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE IBAN <> %2 LIMIT 1").arg(table, plain)).isValid())
            tables << table;
    }
    if (tables.isEmpty())
        return;
    Transaction transaction(m_db);
    for (const QString &table : std::as_const(tables))
        m_db.execute(QStringLiteral("UPDATE %1 SET IBAN = %2 WHERE IBAN <> %2").arg(table, plain));
    transaction.commit();
}

void SchemaUpgrade::issuedMessageIds()
{
    const QString index = QStringLiteral("idxSEPAKoepfeNachrichtenID");
    const bool uniqueIndex = m_db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                                                        "name = :name"),
                                         {{QStringLiteral("name"), index}})
                                 .toString()
                                 .contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive);
    if (!m_db.hasTable(QStringLiteral("SEPANachrichtenIDs")))
        m_db.createTable(*Schema::mainTable(QStringLiteral("SEPANachrichtenIDs")));
    const QString unissued
        = QStringLiteral("FROM SEPAKoepfe k WHERE k.NachrichtenID IS NOT NULL AND k.NachrichtenID <> '' "
                         "AND NOT EXISTS (SELECT 1 FROM SEPANachrichtenIDs i WHERE i.NachrichtenID = "
                         "k.NachrichtenID)");
    if (!uniqueIndex && !m_db.scalar(QStringLiteral("SELECT 1 ") + unissued + QStringLiteral(" LIMIT 1")).isValid())
        return;
    Transaction transaction(m_db);
    if (uniqueIndex) {
        // The unique index came with suffixes given to later duplicates, which no file carries.
        // Duplicates are allowed again, and such an entry gets back the identifier its file
        // carries, where the file can still be read and is the entry's own (same count and
        // control sum).
        m_db.execute(QStringLiteral("DROP INDEX ") + index);
        m_db.execute(QStringLiteral("CREATE INDEX ") + index + QStringLiteral(" ON SEPAKoepfe (NachrichtenID)"));
        QList<QPair<qint32, QString>> restored;
        {
            QSqlQuery q
                = m_db.exec(QStringLiteral("SELECT SEPAIndex, NachrichtenID, Dateiname, AnzahlDatensaetze, "
                                           "Kontrollsumme FROM SEPAKoepfe WHERE NachrichtenID LIKE 'ID-%-%-%'"));
            while (q.next()) {
                const FileHead head = readFileHead(q.value(2).toString());
                const QString stored = q.value(1).toString();
                bool suffix = false;
                if (!head.messageId.isEmpty() && stored.startsWith(head.messageId + QLatin1Char('-')))
                    stored.mid(head.messageId.size() + 1).toInt(&suffix);
                if (suffix && head.count == q.value(3).toInt()
                    && head.cents == std::llround(q.value(4).toDouble() * 100.0))
                    restored << qMakePair(q.value(0).toInt(), head.messageId);
            }
        }
        for (const auto &[sepaIndex, id] : std::as_const(restored))
            m_db.execute(QStringLiteral("UPDATE SEPAKoepfe SET NachrichtenID = :id WHERE SEPAIndex = :idx"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("idx"), sepaIndex}});
    }
    // Every identifier that an archived file carries counts as issued.
    m_db.execute(QStringLiteral("INSERT INTO SEPANachrichtenIDs (NachrichtenID, SEPAIndex, Dateiname, DatumAnlage) "
                                "SELECT k.NachrichtenID, MIN(k.SEPAIndex), MIN(k.Dateiname), MIN(k.DatumAnlage) ")
                 + unissued + QStringLiteral(" GROUP BY k.NachrichtenID"));
    transaction.commit();
}

void SchemaUpgrade::monthlyCollections()
{
    addMissingColumns(QStringLiteral("Anweisender"),
                      {QStringLiteral("Vorlauftage"), QStringLiteral("VorabinfoBetreff"),
                       QStringLiteral("VorabinfoText"), QStringLiteral("VorabinfoBetreffEN"),
                       QStringLiteral("VorabinfoTextEN")});
    addMissingColumns(QStringLiteral("Buchungen"),
                      {QStringLiteral("Sequenztyp"), QStringLiteral("SEPAIndex"), QStringLiteral("pos"),
                       QStringLiteral("Herkunft"), QStringLiteral("VorabinfoAm"), QStringLiteral("VorabinfoAn"),
                       QStringLiteral("VorabinfoFaellig")});
    addMissingColumns(
        QStringLiteral("SEPADetaildaten"),
        {QStringLiteral("VorabinfoAm"), QStringLiteral("VorabinfoAn"), QStringLiteral("VorabinfoFaellig")});
}
