#include "sepa/sepaarchive.h"

#include "app/appstate.h"
#include "app/clock.h"
#include "db/database.h"
#include "db/records.h"
#include "sepa/sepawriter.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>

namespace {

const char kInsertSql[] = "INSERT INTO SEPADetaildaten (SEPAIndex, Art, Mandat, AusstellungsDatum, pos, Empfaenger, "
                          "IBAN, BICFI, Betrag, Konto, BLZ, Bankname, ErstellungsDatum, Verwendungszweck, "
                          "TransactionsID, DatumAnlage, Anwender, Computer) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The SQLite connection under a QtSql connection, or nullptr for any other engine. QtSql's
// SQLite driver uses the system's libsqlite3, the library linked here, so the handle is ours to use.
sqlite3 *sqliteHandle(Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

// Binds a text as Qt does: a null text is SQL NULL. The text lives until the step.
int bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    if (text.isNull())
        return sqlite3_bind_null(stmt, index);
    return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
}

QString isoDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text, 10);
}

} // namespace

SepaArchiv::SepaArchiv(Database &db)
    : m_db(db)
{
}

SepaArchiv::~SepaArchiv()
{
    finishInsert();
    if (m_open) {
        try {
            verwerfen();
        } catch (...) {
            // A connection that refuses the rollback leaves nothing more to do here.
        }
    }
}

qint32 SepaArchiv::ArchivBeginnen(const SepaAuftrag &auftrag, const QString &art, const QDate &ausfuehrungsdatum,
                                  const QString &dateiname, const QString &nachrichtenId, int anzahl, double summe,
                                  const QString &iban, const QString &bic)
{
    m_db.begin();
    m_open = true;
    m_art = art;
    m_moment = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_user = AppState::instance().UserName;
    m_computer = AppState::instance().ComputerName;

    // The key is drawn inside the transaction, so a rollback gives it back.
    m_sepaIndex = NaechsteSepaNummer(m_db);
    m_db.execute(QStringLiteral("INSERT INTO SEPAKoepfe (SEPAIndex, Art, Ausfuehrungsdatum, ReferenzID, Dateiname, "
                                "AnzahlDatensaetze, Kontrollsumme, SEPAID, Kontoinhaber, Bankname, IBAN, BICFI, "
                                "LastCode, LastType, DatumAnlage, Anwender, Computer, NachrichtenID) VALUES "
                                "(:idx, :art, :datum, :ref, :datei, :anzahl, :summe, :sepaid, :inhaber, :bank, "
                                ":iban, :bic, :code, :type, :anlage, :user, :computer, :msgid)"),
                 {{QStringLiteral("idx"), m_sepaIndex},
                  {QStringLiteral("art"), art},
                  {QStringLiteral("datum"), ausfuehrungsdatum},
                  {QStringLiteral("ref"), auftrag.ReferenzID},
                  {QStringLiteral("datei"), dateiname},
                  {QStringLiteral("anzahl"), anzahl},
                  {QStringLiteral("summe"), summe},
                  {QStringLiteral("sepaid"), auftrag.SEPAID},
                  {QStringLiteral("inhaber"), auftrag.Kontoinhaber},
                  {QStringLiteral("bank"), auftrag.Bankname},
                  {QStringLiteral("iban"), iban},
                  {QStringLiteral("bic"), bic},
                  {QStringLiteral("code"), auftrag.LastCode},
                  {QStringLiteral("type"), auftrag.LastType},
                  {QStringLiteral("anlage"), m_moment},
                  {QStringLiteral("user"), m_user},
                  {QStringLiteral("computer"), m_computer},
                  {QStringLiteral("msgid"), nachrichtenId}});

    if (sqlite3 *handle = sqliteHandle(m_db)) {
        if (sqlite3_prepare_v3(handle, kInsertSql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(DbErrorCode::General, QString::fromUtf8(sqlite3_errmsg(handle)));
        // The values of the whole file are bound once; SQLite keeps them between the rows.
        sqlite3_bind_int(m_stmt, 1, m_sepaIndex);
        bindText(m_stmt, 2, m_art);
        bindText(m_stmt, 13, m_moment);
        bindText(m_stmt, 16, m_moment);
        bindText(m_stmt, 17, m_user);
        bindText(m_stmt, 18, m_computer);
    } else {
        m_insert = std::make_unique<QSqlQuery>(m_db.connection());
        if (!m_insert->prepare(QString::fromLatin1(kInsertSql)))
            throw m_db.errorFrom(m_insert->lastError(), QStringLiteral("SEPADetaildaten"));
    }
    return m_sepaIndex;
}

void SepaArchiv::ArchivPosten(const SepaArchivPosten &posten)
{
    static const QString noBic = QStringLiteral("BIC des Kunden fehlt");
    const QString datum = isoDate(posten.ausstellungsDatum);
    const QString &bic = posten.bic.isEmpty() ? noBic : posten.bic;
    if (m_stmt) {
        sqlite3_stmt *st = m_stmt;
        bindText(st, 3, posten.mandat);
        bindText(st, 4, datum);
        sqlite3_bind_int(st, 5, posten.pos);
        bindText(st, 6, posten.empfaenger);
        bindText(st, 7, posten.iban);
        bindText(st, 8, bic);
        sqlite3_bind_double(st, 9, posten.betrag);
        bindText(st, 10, posten.konto);
        bindText(st, 11, posten.blz);
        bindText(st, 12, posten.bankname);
        bindText(st, 14, posten.verwendungszweck);
        bindText(st, 15, posten.transactionsId);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw DbError(DbErrorCode::General, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
        return;
    }
    QSqlQuery &q = *m_insert;
    q.bindValue(0, m_sepaIndex);
    q.bindValue(1, m_art);
    q.bindValue(2, posten.mandat);
    q.bindValue(3, datum);
    q.bindValue(4, posten.pos);
    q.bindValue(5, posten.empfaenger);
    q.bindValue(6, posten.iban);
    q.bindValue(7, bic);
    q.bindValue(8, posten.betrag);
    q.bindValue(9, posten.konto);
    q.bindValue(10, posten.blz);
    q.bindValue(11, posten.bankname);
    q.bindValue(12, m_moment);
    q.bindValue(13, posten.verwendungszweck);
    q.bindValue(14, posten.transactionsId);
    q.bindValue(15, m_moment);
    q.bindValue(16, m_user);
    q.bindValue(17, m_computer);
    if (!q.exec())
        throw m_db.errorFrom(q.lastError(), QStringLiteral("SEPADetaildaten"));
}

void SepaArchiv::finishInsert()
{
    m_insert.reset();
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

void SepaArchiv::ArchivAbschliessen()
{
    finishInsert();
    m_db.commit();
    m_open = false;
}

void SepaArchiv::verwerfen()
{
    finishInsert();
    if (m_open) {
        m_open = false;
        m_db.rollback();
    }
}

void sepaArchivZuruecknehmen(Database &db, qint32 sepaIndex)
{
    Transaction transaction(db);
    db.execute(QStringLiteral("DELETE FROM SEPADetaildaten WHERE SEPAIndex = :idx"),
               {{QStringLiteral("idx"), sepaIndex}});
    db.execute(QStringLiteral("DELETE FROM SEPAKoepfe WHERE SEPAIndex = :idx"), {{QStringLiteral("idx"), sepaIndex}});
    db.execute(QStringLiteral("UPDATE NummernKreise SET Wert = :vorher WHERE Schluessel = 'SEPAIndex' AND Wert = :idx"),
               {{QStringLiteral("vorher"), sepaIndex - 1}, {QStringLiteral("idx"), sepaIndex}});
    transaction.commit();
}

QString sepaNachrichtenId(Database *db, const QDateTime &moment)
{
    const QString base = QStringLiteral("ID-") + moment.toString(QStringLiteral("yyMMdd-HHmm"));
    if (!db || !db->isOpen() || !db->hasTable(QStringLiteral("SEPAKoepfe")))
        return base;
    QString candidate = base;
    for (int n = 2;; ++n) {
        const QVariant found = db->scalar(QStringLiteral("SELECT 1 FROM SEPAKoepfe WHERE NachrichtenID = :id"),
                                          {{QStringLiteral("id"), candidate}});
        if (!found.isValid())
            return candidate;
        candidate = base + QLatin1Char('-') + QString::number(n);
    }
}
