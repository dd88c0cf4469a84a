#include "sepa/sepawriter.h"

#include "base/clock.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "sepa/schemavalidation.h"
#include "sepa/sepaarchive.h"
#include "sepa/sepachecks.h"
#include "sepa/sepacodes.h"
#include "sepa/sepadocument.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepapublication.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace {

using namespace SepaPruefung;
using namespace SepaDokument;

SepaResult failed(SepaResult r, const QString &message)
{
    r.status = SepaResult::Status::Failed;
    r.message = message;
    r.sepaIndex = 0;
    return r;
}

// Validates against the schema folder's schema when there is one.
bool schemaCheck(const QByteArray &bytes, SepaResult *r)
{
    const SchemaValidation v = validateSepaDocument(bytes, sepaSchemaFolder());
    if (v.status == SchemaValidation::Status::NoSchema)
        return true;
    if (v.valid()) {
        r->schemaChecked = true;
        return true;
    }
    r->status = SepaResult::Status::SchemaInvalid;
    r->schemaErrors = v.errors;
    r->sepaIndex = 0;
    r->message = sepaTx("Die SEPA-Datei wurde nicht erstellt: Sie entspricht nicht dem Schema %1.",
                        "The SEPA file was not created: it does not meet the schema %1.")
                     .arg(v.schemaFile)
        + QLatin1Char('\n') + v.errors.join(QLatin1Char('\n'));
    return false;
}

// The message identifier of a file that is not archived, recorded as issued so that no later
// file repeats it; a database that cannot be written leaves it unrecorded.
QString unarchivedMessageId(Database &db, const QDateTime &now, const QString &path)
{
    if (!db.isOpen())
        return sepaNachrichtenId(nullptr, now);
    try {
        return sepaNachrichtenIdAusgeben(db, now, 0, path);
    } catch (const DbError &e) {
        if (!e.is(DbErrorCode::ReadOnly))
            throw;
        return sepaNachrichtenId(&db, now);
    }
}

// Writes the document as a synced draft beside the path and chooses the backup name of the
// file it replaces.
bool prepareSave(SepaDateiAblage &ablage, const QByteArray &bytes, SepaResult *r)
{
    QString fehler;
    if (!ablage.entwurfSchreiben(bytes, &fehler)) {
        *r = failed(*r, fehler);
        return false;
    }
    ablage.sicherungVorsehen(Clock::today());
    return true;
}

// Backs up the file being replaced and puts the draft in its place. The archive entry of the
// replaced file follows it to the backup: for an archived run its path was changed with the
// mark and only a differing backup name is corrected here.
bool publish(SepaDateiAblage &ablage, const SepaOrdnerSperre &sperre, Database *db, bool vorgemerkt, SepaResult *r)
{
    QString fehler;
    bool ok = ablage.sichern(&fehler);
    const QString von = vorgemerkt ? ablage.vorgesehen() : r->path;
    const bool folgen = ok && db && db->isOpen() && !ablage.sicherung().isEmpty();
    // A database that refuses the change leaves the entry naming the old place; the file
    // itself is published all the same, and the run says so.
    const auto verschieben = [&](const QString &from, const QString &to) {
        try {
            sepaArchivDateiVerschoben(*db, from, to, ablage.bisherigeNachrichtenId());
        } catch (const DbError &e) {
            r->hinweise << e.description();
        }
    };
    if (folgen)
        verschieben(von, ablage.sicherung());
    if (ok) {
        sepaAbbruchpunkt("nach-sicherung");
        ok = ablage.veroeffentlichen(sperre, &fehler);
    }
    if (!ok && folgen && !vorgemerkt)
        verschieben(ablage.sicherung(), r->path);
    if (!ok) {
        *r = failed(*r, fehler);
        return false;
    }
    r->backupPath = ablage.sicherung();
    return true;
}

} // namespace

QStringList SepaResult::warnings() const
{
    QStringList lines = hinweisZeilen(headerWarnings, rowWarnings);
    if (const QString angenommen = signatureNote(); !angenommen.isEmpty())
        lines << angenommen;
    return lines;
}

QString SepaResult::signatureNote() const
{
    return angenommenZeile(angenommenesDatum, signaturAngenommen);
}

QString sepaDateiPfad(const QString &ordner, const QString &art)
{
    const SepaArtInfo *info = sepaArtVonCode(art);
    const QString name = info ? info->dateiname : sepaArtInfo(SepaArt::Ueberweisung).dateiname;
    return QDir::cleanPath(QDir(ordner).absoluteFilePath(name));
}

QStringList sepaErgebnisHinweise(const SepaResult &result)
{
    QStringList notes = result.hinweise;
    if (!result.backupPath.isEmpty())
        notes << sepaTx("Die bisherige Datei %1 wurde umbenannt in %2.", "The previous file %1 was renamed to %2.")
                     .arg(QDir::toNativeSeparators(result.path), QDir::toNativeSeparators(result.backupPath));
    return notes;
}

QString sepaSicherungsPfad(const QString &pfad, const QDate &datum)
{
    return pfad.left(pfad.size() - 4) + QLatin1Char('_') + datum.toString(QStringLiteral("ddMMyy"))
        + QString::number(datum.dayOfYear()) + QStringLiteral(".XML");
}

SepaResult SepaDateiSchreiben(const SepaAuftrag &auftrag)
{
    return SepaDateiSchreiben(auftrag, MainDatabase());
}

SepaResult SepaDateiSchreiben(const SepaAuftrag &a, Database &db)
{
    SepaResult r;
    r.path = sepaDateiPfad(a.Ordner, a.Art);
    const int n = int(a.Zeilen.size());
    r.transactions = n;

    Kopf kopf;
    checkHeader(a, &kopf, &r.headerErrors);
    if (n == 0)
        r.headerErrors << sepaTx("Die Zahlungsliste ist leer", "the payment list is empty");
    if (n > kMaxTransactions)
        r.headerErrors << sepaTx("Mehr als 32.767 Zahlungen in einer Datei", "more than 32,767 payments in one file");
    bool summeOk = false;
    const double kontrollsumme = parseAmountText(a.Kontrollsumme, &summeOk);
    const qint64 kontrollCents = summeOk ? std::llround(kontrollsumme * 100.0) : 0;
    if (!summeOk)
        r.headerErrors << sepaTx("Gesamtbetrag ist keine Zahl", "total is not a number");
    const QDate today = Clock::today();
    r.angenommenesDatum = today;
    const bool dd = kopf.art && kopf.dd;

    // Checks one row; its values go to `p`. Every row is checked, also after a bad one.
    qint64 summe = 0;
    bool alleBetraege = true;
    auto check = [&](int i, Posten *p, const QString &endToEnd) {
        QStringList reasons;
        const PaymentRow &row = a.Zeilen.at(i);
        PostenEingabe in = eingabeAusZeile(row, i + 1);
        in.endToEnd = endToEnd;
        makePosten(in, dd, today, p, &reasons);
        alleBetraege = alleBetraege && in.betragOk;
        summe += p->cents;
        if (!p->hinweise.isEmpty())
            r.rowWarnings << SepaRowError {i + 1, row.Name, p->hinweise, row.zeile};
        if (p->signaturAngenommen)
            r.signaturAngenommen << (row.zeile > 0 ? row.zeile : i + 1);
        if (reasons.isEmpty())
            return true;
        r.rowErrors << SepaRowError {i + 1, row.Name, reasons, row.zeile};
        return false;
    };
    auto refused = [&]() {
        // Rows beyond the most a file takes are not checked, so their sum says nothing.
        if (summeOk && alleBetraege && n <= kMaxTransactions && kontrollCents != summe)
            r.headerErrors << sepaTx("Gesamtbetrag %1 stimmt nicht mit der Summe der Zahlungen %2 überein",
                                     "total %1 does not match the sum of the payments %2")
                                  .arg(germanAmount(kontrollCents), germanAmount(summe));
        if (r.headerErrors.isEmpty() && r.rowErrors.isEmpty())
            return false;
        r.status = SepaResult::Status::InvalidInput;
        r.message = invalidMessage(r.headerErrors, r.rowErrors);
        r.sepaIndex = 0;
        r.msgId.clear();
        return true;
    };

    const bool folderOk = !a.Ordner.trimmed().isEmpty() && QFileInfo(a.Ordner).isDir();
    const bool dbOk = db.isOpen() || (!a.Archivieren && !a.bolSave);
    if (!r.headerErrors.isEmpty() || !folderOk || !dbOk) {
        for (int i = 0; i < n && n <= kMaxTransactions; ++i) {
            Posten p;
            check(i, &p, QString());
        }
        if (refused())
            return r;
        if (!folderOk)
            return failed(r, sepaTx("Der Ordner %1 existiert nicht.", "The folder %1 does not exist.").arg(a.Ordner));
        return failed(r, sepaTx("Die Datenbank ist nicht geöffnet.", "The database is not open."));
    }

    // One walk over the list: each row is checked, archived and written. The archive and the
    // address book change inside one transaction, which a bad row or any failure rolls back,
    // so nothing is written unless every row is right.
    try {
        // Another run writing into the folder finishes first; the folder is held before the
        // database's write lock, in the same order as every other run.
        const SepaOrdnerSperre sperre(a.Ordner, true);
        if (!sperre.gehalten())
            return failed(r,
                          sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                              .arg(r.path, sperre.fehler()));
        // Runs interrupted in this folder are settled now that it is held, before anything of
        // this run touches it.
        r.hinweise = sepaOrdnerAbgleichen(db.isOpen() ? &db : nullptr, a.Ordner, sperre);
        const QDateTime now = Clock::now();
        std::optional<SepaArchiv> archiv;
        std::optional<Transaction> transaction;
        if (a.Archivieren) {
            archiv.emplace(db);
            r.sepaIndex = archiv->ArchivBeginnen(a, kopf.art->code, kopf.datum, r.path, now, n,
                                                 double(kontrollCents) / 100.0, kopf.iban, kopf.bic);
            r.msgId = archiv->nachrichtenId();
        } else {
            r.msgId = unarchivedMessageId(db, now, r.path);
            if (a.bolSave)
                transaction.emplace(db);
        }
        kopf.pmtInfId = kopf.referenz.isEmpty() ? standardPmtInfId(r.msgId) : kopf.referenz;
        r.headerWarnings = kopf.hinweise;
        // The archive keeps the reference the file carries, so that a re-created file repeats it.
        if (archiv)
            db.execute(QStringLiteral("UPDATE SEPAKoepfe SET ReferenzID = :ref WHERE SEPAIndex = :idx"),
                       {{QStringLiteral("ref"), kopf.pmtInfId}, {QStringLiteral("idx"), r.sepaIndex}});

        // Without a schema to check it against first, the document goes into the draft in
        // pieces while it is built, so that a file of 32,767 transactions is never held whole.
        const bool ganz
            = QFileInfo(QDir(sepaSchemaFolder()).filePath(kopf.painVersion + QStringLiteral(".xsd"))).isFile();
        constexpr qsizetype kStueck = 256 * 1024;
        SepaDateiAblage ablage(r.path);
        QString schreibFehler;
        if (!ganz && !ablage.entwurfOeffnen(&schreibFehler))
            return failed(r, schreibFehler);
        Utf8Text d(ganz ? qsizetype(n) * 720 + 8192 : kStueck + 8192);
        const auto weitergeben = [&]() {
            const QByteArrayView stueck = d.bytes();
            if (!ablage.entwurfAnhaengen(stueck.data(), stueck.size(), &schreibFehler))
                return false;
            d.clear();
            return true;
        };
        DocumentBuilder builder(a, kopf, true);
        builder.begin(d, r.msgId, now, n, kontrollCents);
        for (int i = 0; i < n; ++i) {
            if (!ganz && d.bytes().size() >= kStueck && !weitergeben())
                return failed(r, schreibFehler);
            Posten p;
            // Archived transactions carry the archive key and their position, so that a
            // return names its file and row; others are unique within their file.
            const QString endToEnd = archiv ? archivEndToEndId(r.sepaIndex, i + 1) : dateiEndToEndId(r.msgId, i + 1);
            if (!check(i, &p, endToEnd) || !r.rowErrors.isEmpty())
                continue;
            const PaymentRow &row = a.Zeilen.at(i);
            if (archiv) {
                archiv->ArchivPosten(SepaArchivPosten {i + 1, p.mandatArchiv, p.signatur, p.nameArchiv, p.iban, p.bic,
                                                       double(p.cents) / 100.0, row.Konto, row.BLZ, row.Bankname,
                                                       p.zweckArchiv, p.endToEnd});
            }
            if (a.bolSave) {
                const RecordResult saved
                    = EmpfaengerSpeichern(db,
                                          EmpfaengerDaten {row.Mandat, row.Name, row.Land, row.BLZ, row.Konto, row.IBAN,
                                                           row.BICFI, row.Bankname, QString(), QStringLiteral("*"),
                                                           row.Strasse, row.Nr, row.PLZ, row.Ort});
                if (saved.failed())
                    return failed(r, saved.message);
            }
            builder.transaction(d, p);
        }
        if (refused())
            return r;
        builder.end(d);

        if (ganz) {
            const QByteArray bytes = d.take();
            if (!schemaCheck(bytes, &r))
                return r;
            if (!prepareSave(ablage, bytes, &r))
                return r;
        } else {
            if (!weitergeben() || !ablage.entwurfAbschliessen(&schreibFehler))
                return failed(r, schreibFehler);
            ablage.sicherungVorsehen(Clock::today());
        }
        // The archive is committed with a mark naming the synced draft; the draft becomes the
        // file only after the commit, and the mark goes once it is in place. A crash between
        // the steps leaves the mark, which the next start settles.
        if (archiv)
            archiv->ArchivVormerken(ablage.entwurf(), ablage.sicherung(), ablage.bisherigeNachrichtenId());
        sepaAbbruchpunkt("vor-commit");
        if (archiv)
            archiv->ArchivAbschliessen();
        if (transaction)
            transaction->commit();
        sepaAbbruchpunkt("nach-commit");
        const qint32 sepaIndex = r.sepaIndex;
        if (!publish(ablage, sperre, &db, a.Archivieren, &r)) {
            if (a.Archivieren)
                sepaArchivZuruecknehmen(db, sepaIndex);
            return r;
        }
        sepaAbbruchpunkt("nach-veroeffentlichung");
        if (a.Archivieren) {
            try {
                sepaArchivVeroeffentlicht(db, sepaIndex);
            } catch (const DbError &) {
                // The file is in place and carries the entry's identifier; the next start
                // removes the mark.
            }
        }
    } catch (const DbError &e) {
        return failed(r,
                      sepaTx("Das Archiv kann nicht geschrieben werden:", "The archive cannot be written:")
                          + QLatin1Char('\n') + e.description());
    }
    r.status = SepaResult::Status::Written;
    return r;
}

SepaResult SepaDateiNeuSchreiben(const SepaAuftrag &auftrag, qint32 sepaIndex)
{
    return SepaDateiNeuSchreiben(auftrag, sepaIndex, MainDatabase());
}

SepaResult SepaDateiNeuSchreiben(const SepaAuftrag &a, qint32 sepaIndex, Database &db)
{
    SepaResult r;
    r.path = sepaDateiPfad(a.Ordner, a.Art);
    if (!db.isOpen())
        return failed(r, sepaTx("Die Datenbank ist nicht geöffnet.", "The database is not open."));
    try {
        Cursor rows
            = db.openQuery(QStringLiteral("qryprmSEPAErneutErstellen"), {{QStringLiteral("prmIndex"), sepaIndex}});
        const int n = rows.recordCount();
        r.transactions = n;
        if (n == 0) {
            r.status = SepaResult::Status::NoRows;
            r.message = sepaTx("Zur SEPA-Datei %1 gibt es keine Einzelsätze im Archiv; es wurde keine Datei erstellt.",
                               "The archive holds no transactions of SEPA file %1; no file was created.")
                            .arg(sepaIndex);
            return r;
        }

        Kopf kopf;
        checkHeader(a, &kopf, &r.headerErrors);
        if (n > kMaxTransactions)
            r.headerErrors << sepaTx("Mehr als 32.767 Zahlungen in einer Datei",
                                     "more than 32,767 payments in one file");
        const QDate today = Clock::today();
        r.angenommenesDatum = today;
        const bool dd = kopf.art && kopf.dd;
        qint64 summe = 0;
        int k = 0;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            ++k;
            Posten p;
            QStringList reasons;
            makePosten(eingabeAusArchiv(rows, k), dd, today, &p, &reasons);
            summe += p.cents;
            if (!p.hinweise.isEmpty())
                r.rowWarnings << SepaRowError {k, rows.text(QStringLiteral("Empfaenger")), p.hinweise};
            if (p.signaturAngenommen)
                r.signaturAngenommen << k;
            if (!reasons.isEmpty())
                r.rowErrors << SepaRowError {k, rows.text(QStringLiteral("Empfaenger")), reasons};
        }
        r.headerWarnings = kopf.hinweise;
        if (!r.headerErrors.isEmpty() || !r.rowErrors.isEmpty()) {
            r.status = SepaResult::Status::InvalidInput;
            r.message = invalidMessage(r.headerErrors, r.rowErrors);
            return r;
        }
        if (a.Ordner.trimmed().isEmpty() || !QFileInfo(a.Ordner).isDir())
            return failed(r, sepaTx("Der Ordner %1 existiert nicht.", "The folder %1 does not exist.").arg(a.Ordner));

        const QDateTime now = Clock::now();
        r.msgId = unarchivedMessageId(db, now, r.path);
        kopf.pmtInfId = kopf.referenz.isEmpty() ? standardPmtInfId(r.msgId) : kopf.referenz;
        Utf8Text d(qsizetype(n) * 720 + 8192);
        DocumentBuilder builder(a, kopf, false);
        builder.begin(d, r.msgId, now, n, summe);
        k = 0;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            Posten p;
            makePosten(eingabeAusArchiv(rows, ++k), dd, today, &p, nullptr);
            builder.transaction(d, p);
        }
        builder.end(d);

        const QByteArray bytes = d.take();
        if (!schemaCheck(bytes, &r))
            return r;
        // The previous file, which may be an archived one, keeps a backup of its own; the new
        // file replaces it in one step when it is complete.
        const SepaOrdnerSperre sperre(a.Ordner, true);
        if (!sperre.gehalten())
            return failed(r,
                          sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                              .arg(r.path, sperre.fehler()));
        r.hinweise = sepaOrdnerAbgleichen(&db, a.Ordner, sperre);
        SepaDateiAblage ablage(r.path);
        if (!prepareSave(ablage, bytes, &r))
            return r;
        if (!publish(ablage, sperre, &db, false, &r))
            return r;
    } catch (const DbError &e) {
        return failed(r,
                      sepaTx("Das Archiv kann nicht gelesen werden:", "The archive cannot be read:") + QLatin1Char('\n')
                          + e.description());
    }
    r.status = SepaResult::Status::Written;
    return r;
}
