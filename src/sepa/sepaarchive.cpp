#include "sepa/sepaarchive.h"

#include "app/appstate.h"
#include "app/clock.h"
#include "db/database.h"
#include "db/records.h"
#include "sepa/sepawriter.h"

#include <QSqlError>
#include <QVariant>

SepaArchiv::SepaArchiv(Database &db)
    : m_db(db)
{
}

SepaArchiv::~SepaArchiv()
{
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

    m_insert = std::make_unique<QSqlQuery>(m_db.connection());
    if (!m_insert->prepare(QStringLiteral(
            "INSERT INTO SEPADetaildaten (SEPAIndex, Art, Mandat, AusstellungsDatum, pos, Empfaenger, IBAN, BICFI, "
            "Betrag, Konto, BLZ, Bankname, ErstellungsDatum, Verwendungszweck, TransactionsID, DatumAnlage, "
            "Anwender, Computer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        throw m_db.errorFrom(m_insert->lastError(), QStringLiteral("SEPADetaildaten"));
    return m_sepaIndex;
}

void SepaArchiv::ArchivPosten(const SepaArchivPosten &posten)
{
    QSqlQuery &q = *m_insert;
    q.bindValue(0, m_sepaIndex);
    q.bindValue(1, m_art);
    q.bindValue(2, posten.mandat);
    q.bindValue(3, posten.ausstellungsDatum.toString(QStringLiteral("yyyy-MM-dd")));
    q.bindValue(4, posten.pos);
    q.bindValue(5, posten.empfaenger);
    q.bindValue(6, posten.iban);
    q.bindValue(7, posten.bic.isEmpty() ? QStringLiteral("BIC des Kunden fehlt") : posten.bic);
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

void SepaArchiv::ArchivAbschliessen()
{
    m_insert.reset();
    m_db.commit();
    m_open = false;
}

void SepaArchiv::verwerfen()
{
    m_insert.reset();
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
