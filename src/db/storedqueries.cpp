/*
 * Builds the program's fixed list of named SQL queries once and answers lookups by name.
 * buildQueries assembles each StoredQuery from its name, its SQL text, its parameters, the
 * parameters that take LIKE patterns and an action flag on the DELETE statements. all() keeps that
 * list in a function-local static, so it is built on first use and never changes afterwards. find,
 * names and exists all read that one list.
 */
#include "db/storedqueries.h"

#include <QList>

namespace {

// Direct debits count positive for the client and negative for the payee; transfers the
// other way round.
const QString kLastArt = QStringLiteral("CASE WHEN Art = 'DD' THEN 'Lastschrift' ELSE 'Überweisung' END");

// Returns the queries in a fixed order, which names() reproduces. Each braced initializer fills
// StoredQuery's fields in declaration order, so a fourth braced list is likeParams and a trailing
// true sets action.
QList<StoredQuery> buildQueries()
{
    QList<StoredQuery> q;

    // The Buchungsbetrag sign follows kLastArt: a header with Art 'DD' and Kontrollsumme 50.00
    // gives 50.00, and any other Art gives -50.00. Only prmKontoinhaber is listed as a like
    // parameter, so only it matches through LIKE, with backslash as the escape character. The date
    // range includes both ends.
    q << StoredQuery {
        QStringLiteral("qrySEPAUebersicht"),
        QStringLiteral("SELECT SEPAIndex, NachrichtenID, LastType, Kontoinhaber, IBAN, BICFI, "
                       "CASE WHEN Art = 'DD' THEN Kontrollsumme ELSE Kontrollsumme * -1 END AS Buchungsbetrag, "
                       "Bankname, Ausfuehrungsdatum, %1 AS LastArt "
                       "FROM SEPAKoepfe "
                       "WHERE Kontoinhaber LIKE :prmKontoinhaber ESCAPE '\\' "
                       "AND :prmDatumVon <= Ausfuehrungsdatum AND Ausfuehrungsdatum <= :prmDatumBis")
            .arg(kLastArt),
        {QStringLiteral("prmKontoinhaber"), QStringLiteral("prmDatumVon"), QStringLiteral("prmDatumBis")},
        {QStringLiteral("prmKontoinhaber")}};

    // COALESCE turns a null TypJN into 0, and both sides reduce to a truth value. So prmTypJN -1
    // or 1 deletes every row with a nonzero TypJN, and 0 deletes the rows with zero or null. The
    // empty list means no like parameters, and true marks the query as an action.
    q << StoredQuery {QStringLiteral("qryBLZDeleteForUpdate"),
                      QStringLiteral("DELETE FROM BLZ WHERE (COALESCE(TypJN, 0) <> 0) = (:prmTypJN <> 0)"),
                      {QStringLiteral("prmTypJN")},
                      {},
                      true};

    // The date range applies to Buchungsdatum where it is set and falls back to Datum otherwise.
    // ArchivJN compares as a truth value in the same way as TypJN above, so a null ArchivJN counts
    // as not archived.
    q << StoredQuery {
        QStringLiteral("qryBuchungen"),
        QStringLiteral("SELECT ID, Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, Bankname, BLZ, Konto, IBAN, "
                       "BICFI, EMail FROM Buchungen "
                       "WHERE Mandant = :prmMandant AND :prmDatumVon <= COALESCE(Buchungsdatum, Datum) "
                       "AND COALESCE(Buchungsdatum, Datum) <= :prmDatumBis "
                       "AND (COALESCE(ArchivJN, 0) <> 0) = (:prmArchivJN <> 0) "
                       "ORDER BY ID ASC"),
        {QStringLiteral("prmMandant"), QStringLiteral("prmDatumVon"), QStringLiteral("prmDatumBis"),
         QStringLiteral("prmArchivJN")}};

    // On detail rows the sign is the other way round from the header queries: Art 'TRF' keeps
    // Betrag and any other Art negates it, so a 20.00 debit row shows -20.00. The newest rows by
    // DatumAnlage come first.
    q << StoredQuery {
        QStringLiteral("qryrptBuchungsUebersicht"),
        QStringLiteral("SELECT %1 AS LastArt, DatumAnlage, Mandat, Verwendungszweck, "
                       "CASE WHEN Art = 'TRF' THEN Betrag ELSE Betrag * -1 END AS Buchungsbetrag, Betrag, IBAN, BICFI, "
                       "TransactionsID, Mandat AS Mandat, Bankname, SEPAIndex AS SepaIndex "
                       "FROM SEPADetaildaten WHERE IBAN = :prmIBAN AND Mandat = :prmMandat "
                       "ORDER BY DatumAnlage DESC")
            .arg(kLastArt),
        {QStringLiteral("prmIBAN"), QStringLiteral("prmMandat")}};

    // All three filters are exact matches, and none is a like parameter. The signed Buchungsbetrag
    // follows the header rule of qrySEPAUebersicht, and the unsigned Kontrollsumme is returned
    // beside it.
    q << StoredQuery {
        QStringLiteral("qryrptBuchungsUebersichtAnweisender"),
        QStringLiteral(
            "SELECT Art, LastType, LastCode, AnzahlDatensaetze, Ausfuehrungsdatum, "
            "CASE WHEN Art = 'DD' THEN Kontrollsumme ELSE Kontrollsumme * -1 END AS Buchungsbetrag, "
            "Kontrollsumme, %1 AS LastArt, ReferenzID, Dateiname, SEPAID AS SepaID, Kontoinhaber, Bankname, "
            "BICFI, IBAN, DatumAnlage, SEPAIndex AS SepaIndex "
            "FROM SEPAKoepfe WHERE Kontoinhaber = :prmKontoinhaber AND IBAN = :prmIBAN AND SEPAID = :prmSepaID "
            "ORDER BY DatumAnlage DESC")
            .arg(kLastArt),
        {QStringLiteral("prmKontoinhaber"), QStringLiteral("prmIBAN"), QStringLiteral("prmSepaID")}};

    // Shared text of the two statistics queries, kept without ORDER BY so that one can be
    // appended. For a DD row, LType spells out the sequence type, and a LastType outside the four
    // codes gives NULL; every other Art gives 'Überweisung'. Jahr and Monat are cut from
    // characters 1-4 and 6-7 of an ISO Ausfuehrungsdatum. The inner joins drop detail rows that
    // have no matching Adressbuch entry, header or Anweisender; only Fibukonten is optional, so
    // Bezeichnung may be NULL.
    const QString statistik = QStringLiteral(
        "SELECT k.SEPAIndex AS SEPAIndex, k.NachrichtenID AS NachrichtenID, "
        "CASE WHEN d.Art = 'DD' THEN (CASE k.LastType WHEN 'FRST' THEN 'Erst-Lastschrift' "
        "WHEN 'RCUR' THEN 'Folge-Lastschrift' WHEN 'OOFF' THEN 'Einmal-Lastschrift' "
        "WHEN 'FNAL' THEN 'Letztmalige-Lastschrift' ELSE NULL END) ELSE 'Überweisung' END AS LType, "
        "k.Kontoinhaber AS Kontoinhaber, d.Empfaenger AS Empfaenger, d.Verwendungszweck AS Verwendungszweck, "
        "k.IBAN AS KIBAN, a.Land AS Land, a.Name AS Name, a.Strasse AS Strasse, a.PLZ AS PLZ, a.Ort AS Ort, "
        "d.Bankname AS Bankname, d.IBAN AS IBAN, d.Mandat AS Mandat, d.BICFI AS BICFI, "
        "CASE WHEN d.Art = 'TRF' THEN d.Betrag ELSE d.Betrag * -1 END AS Buchungsbetrag, "
        "k.Ausfuehrungsdatum AS Ausfuehrungsdatum, b.Fibukonto AS Fibukonto, f.Bezeichnung AS Bezeichnung, "
        "CAST(substr(k.Ausfuehrungsdatum, 1, 4) AS INTEGER) AS Jahr, "
        "CAST(substr(k.Ausfuehrungsdatum, 6, 2) AS INTEGER) AS Monat "
        "FROM SEPADetaildaten d "
        "INNER JOIN Adressbuch b ON d.IBAN = b.IBAN AND d.Mandat = b.Mandat "
        "LEFT JOIN Fibukonten f ON b.Fibukonto = f.Fibukonto "
        "INNER JOIN SEPAKoepfe k ON k.SEPAIndex = d.SEPAIndex "
        "INNER JOIN Anweisender a ON k.IBAN = a.IBAN AND k.Kontoinhaber = a.Kontoinhaber "
        "WHERE k.Kontoinhaber = :prmKontoinhaber "
        "AND :prmDatumVon <= k.Ausfuehrungsdatum AND k.Ausfuehrungsdatum <= :prmDatumBis "
        "AND b.Fibukonto LIKE :prmFibukonto ESCAPE '\\' AND d.Mandat LIKE :prmEmpfaenger ESCAPE '\\'");
    const QStringList statistikParams {QStringLiteral("prmKontoinhaber"), QStringLiteral("prmDatumVon"),
                                       QStringLiteral("prmDatumBis"), QStringLiteral("prmFibukonto"),
                                       QStringLiteral("prmEmpfaenger")};
    // Both filters go through LIKE and take "*" patterns. prmEmpfaenger filters on d.Mandat, not
    // on Empfaenger.
    const QStringList statistikLike {QStringLiteral("prmFibukonto"), QStringLiteral("prmEmpfaenger")};
    // The unordered variant; the grouped one below shares its parameters.
    q << StoredQuery {QStringLiteral("qrySepaStatistik"), statistik, statistikParams, statistikLike};
    // The statistics report: the same rows ordered by its groups (kind, account, description),
    // each group in the order of the files. The result names are quoted, as the server keeps
    // them.
    q << StoredQuery {QStringLiteral("qrySepaStatistik_Gruppierung"),
                      statistik
                          + QStringLiteral(" ORDER BY \"LType\", \"Fibukonto\", \"Bezeichnung\", "
                                           "k.Ausfuehrungsdatum, k.SEPAIndex, d.pos"),
                      statistikParams, statistikLike};

    // Queries delivered with the database.
    q << StoredQuery {QStringLiteral("qryprmBankNameBICFuellen"),
                      QStringLiteral("SELECT Land, BLZ, Name, PLZ, Ort, BIC, TypJN FROM BLZ "
                                     "WHERE BLZ = :prmBLZ AND Land = :prmLand ORDER BY ID"),
                      {QStringLiteral("prmBLZ"), QStringLiteral("prmLand")}};

    // Matches on IBAN alone, so every client with that IBAN comes back, the lowest ID first.
    q << StoredQuery {
        QStringLiteral("qryprmSEPAIDErmitteln"),
        QStringLiteral("SELECT SEPAID, Kontoinhaber, IBAN FROM Anweisender WHERE IBAN = :prmIBAN ORDER BY ID"),
        {QStringLiteral("prmIBAN")}};

    q << StoredQuery {
        QStringLiteral("qryprmAnweisender"),
        QStringLiteral("SELECT * FROM Anweisender WHERE IBAN = :prmIBAN AND Kontoinhaber = :prmKontoinhaber "
                       "ORDER BY ID"),
        {QStringLiteral("prmIBAN"), QStringLiteral("prmKontoinhaber")}};

    // The logo subquery takes the Logo of the lowest-ID client with the header's IBAN and
    // Kontoinhaber, so duplicate clients add no rows; it gives NULL when there is none. The file's
    // detail rows come back in position order.
    q << StoredQuery {
        QStringLiteral("qryprmSEPAListe"),
        QStringLiteral(
            "SELECT k.Art AS Art, "
            "(SELECT a.Logo FROM Anweisender a WHERE a.IBAN = k.IBAN AND a.Kontoinhaber = k.Kontoinhaber "
            "ORDER BY a.ID LIMIT 1) AS logo, "
            "k.Kontoinhaber AS Kreditor, k.IBAN AS KreditorIBAN, k.BICFI AS KreditorBIC, "
            "k.DatumAnlage AS DatumAnlage, k.AnzahlDatensaetze AS AnzahlDatensaetze, "
            "k.Kontrollsumme AS Kontrollsumme, k.NachrichtenID AS NachrichtenID, "
            "k.Ausfuehrungsdatum AS Ausfuehrungsdatum, d.Empfaenger AS Debitor, d.IBAN AS DebitorIBAN, "
            "d.BICFI AS DebitorBIC, d.Betrag AS Betrag, d.TransactionsID AS TransactionsID, d.Mandat AS Mandat, "
            "d.AusstellungsDatum AS Ausstellungsdatum, d.Verwendungszweck AS Begleittext "
            "FROM SEPAKoepfe k INNER JOIN SEPADetaildaten d ON d.SEPAIndex = k.SEPAIndex "
            "WHERE k.SEPAIndex = :prmIndex ORDER BY d.pos"),
        {QStringLiteral("prmIndex")}};

    // The archive keeps "BIC des Kunden fehlt" for a row written without BIC; re-creation
    // needs the empty text back so that no agent is written for it.
    q << StoredQuery {QStringLiteral("qryprmSEPAErneutErstellen"),
                      QStringLiteral("SELECT pos, Mandat, AusstellungsDatum, Empfaenger, IBAN, "
                                     "CASE WHEN BICFI = 'BIC des Kunden fehlt' THEN '' ELSE BICFI END AS BIC, "
                                     "Verwendungszweck, Betrag, TransactionsID, Konto, BLZ, Bankname "
                                     "FROM SEPADetaildaten WHERE SEPAIndex = :prmIndex ORDER BY pos"),
                      {QStringLiteral("prmIndex")}};

    // Two statements separated by ";\n", both bound to prmSepaIndex; the detail rows are deleted
    // before their header.
    q << StoredQuery {QStringLiteral("qryprmSEPAEintraegeDelete"),
                      QStringLiteral("DELETE FROM SEPADetaildaten WHERE SEPAIndex = :prmSepaIndex;\n"
                                     "DELETE FROM SEPAKoepfe WHERE SEPAIndex = :prmSepaIndex"),
                      {QStringLiteral("prmSepaIndex")},
                      {},
                      true};

    // One recipient's lines of one file, joined to their header for the payer's fields, renamed
    // IBANInhaber and BICInhaber.
    q << StoredQuery {
        QStringLiteral("qryrptSepaUeberweisung"),
        QStringLiteral("SELECT d.Empfaenger AS Empfaenger, d.IBAN AS IBAN, d.BICFI AS BICFI, d.Bankname AS Bankname, "
                       "d.Betrag AS Betrag, d.Verwendungszweck AS Verwendungszweck, k.Kontoinhaber AS Kontoinhaber, "
                       "k.IBAN AS IBANInhaber, k.BICFI AS BICInhaber, k.SEPAID AS SEPAID, "
                       "k.NachrichtenID AS NachrichtenID, k.DatumAnlage AS DatumAnlage "
                       "FROM SEPADetaildaten d INNER JOIN SEPAKoepfe k ON k.SEPAIndex = d.SEPAIndex "
                       "WHERE d.SEPAIndex = :prmSEPAIndex AND d.IBAN = :prmIBAN ORDER BY d.pos"),
        {QStringLiteral("prmSEPAIndex"), QStringLiteral("prmIBAN")}};

    // Report layouts of the language database.
    q << StoredQuery {
        QStringLiteral("qryprmBericht"),
        QStringLiteral("SELECT * FROM Berichte WHERE Reportname = :prmReportname AND Control = :prmControl"),
        {QStringLiteral("prmReportname"), QStringLiteral("prmControl")}};
    return q;
}

// C++ initializes the function-local static once, even under concurrent first calls, so every
// later call returns the same list.
const QList<StoredQuery> &all()
{
    static const QList<StoredQuery> queries = buildQueries();
    return queries;
}

} // namespace

// A linear scan in build order that returns the first name matching without case, so
// "QRYBUCHUNGEN" finds qryBuchungen. The pointer refers into the static list, and nullptr means no
// query has that name.
const StoredQuery *StoredQueries::find(const QString &name)
{
    for (const StoredQuery &query : all()) {
        if (query.name.compare(name, Qt::CaseInsensitive) == 0)
            return &query;
    }
    return nullptr;
}

// Gives the names in build order and in their own spelling.
QStringList StoredQueries::names()
{
    QStringList result;
    for (const StoredQuery &query : all())
        result << query.name;
    return result;
}

bool StoredQueries::exists(const QString &name)
{
    return find(name) != nullptr;
}
