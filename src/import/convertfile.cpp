/*
 * Runs one conversion without a window. convertFile checks a given execution date, reads the input
 * with the reader for its format, and stops at the first of these it finds: an incomplete read,
 * skipped lines that are not allowed, DTAUS control figures that disagree, no rows, no kind, a
 * failed transfer, or red rows. Only after all of these pass does it fill a SepaAuftrag from the
 * client, or from the file's header when there is none, add the transfer's rows and totals, and
 * hand it to SepaDateiSchreiben. Each exit sets one status and a message.
 */
#include "import/convertfile.h"

#include "db/cursor.h"
#include "db/database.h"
#include "import/dtausreader.h"
#include "import/textreader.h"

#include "base/clock.h"
#include "base/commonhelpers.h"
#include "messages/messages.h"
#include "sepa/sepachecks.h"
#include "sepa/sepalanguage.h"

namespace {

// Joins the reader's message texts one per line, then adds the detail on its own line unless a
// message already contains it, so the detail is shown only once. With no messages the detail
// stands alone, without a leading line break.
QString readerMessages(const SourceReadResult &read)
{
    QStringList lines;
    for (const ImportMessage &message : read.messages)
        lines << message.text();
    QString text = lines.join(QLatin1Char('\n'));
    if (!read.detail.isEmpty() && !text.contains(read.detail))
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + read.detail;
    return text;
}

// Reports whether message 36 is among the reader's messages; convertFile takes that as the sign
// that an amount could not be read.
bool amountFailed(const SourceReadResult &read)
{
    for (const ImportMessage &message : read.messages) {
        if (message.number == 36)
            return true;
    }
    return false;
}

} // namespace

std::optional<Mandant> MandantSuchen(Database &db, const QString &kontoinhaber)
{
    // ORDER BY ID makes the lowest ID win when several rows share the holder's name; only the
    // first row is read.
    Cursor c = db.snapshot(QStringLiteral("SELECT * FROM Anweisender WHERE Kontoinhaber = :name ORDER BY ID"),
                           {{QStringLiteral("name"), kontoinhaber}});
    if (c.eof())
        return std::nullopt;
    auto t = [&c](const char *column) {
        return c.text(QLatin1String(column));
    };
    // Mandant is filled by position, so this column list must keep the order of the struct's
    // members.
    return Mandant {t("Kontoinhaber"), t("Land"),   t("BLZ"),     t("Konto"),  t("IBAN"), t("BICFI"),
                    t("Bankname"),     t("SEPAID"), t("Strasse"), t("HausNr"), t("PLZ"),  t("Ort")};
}

ConvertResult convertFile(const ConvertJob &job, Database &db)
{
    ConvertResult result;
    // This is the country the readers use: the client's, or "DE" when there is no client or its
    // country is empty.
    const QString land = job.mandant && !job.mandant->Land.isEmpty() ? job.mandant->Land : QStringLiteral("DE");
    // A given date the banks cannot settle is refused before anything is read.
    if (job.ausfuehrungsdatum.isValid()) {
        const QString fehler = SepaPruefung::terminFehler(job.ausfuehrungsdatum, Clock::today());
        if (!fehler.isEmpty()) {
            result.status = ConvertResult::Status::BadDate;
            result.message = fehler;
            return result;
        }
    }

    SourceReadResult read;
    switch (job.format) {
    case InputFormat::Dtaus:
        read = DTAUSEinlesen(job.input, land, &db);
        break;
    case InputFormat::Text:
        read = TextAnzeigen(job.input, QStringLiteral("Tab"), job.settings);
        break;
    case InputFormat::Csv:
        read = CSVAnzeigen(job.input, job.settings, &db);
        break;
    }
    // An incomplete read ends here before any row is looked at. The reader's own messages are
    // kept, and the generic text is used only when the reader gave none.
    if (!read.complete()) {
        result.status = ConvertResult::Status::ReadFailed;
        result.amountsFailed = amountFailed(read);
        result.message = readerMessages(read);
        if (result.message.isEmpty())
            result.message = sepaTx("Die Datei konnte nicht vollständig gelesen werden.",
                                    "The file could not be read completely.");
        return result;
    }
    // Each message about skipped lines either refuses the whole file or, with skipIncomplete,
    // becomes a warning; this happens before the control figures are compared.
    for (const ImportMessage &message : read.messages) {
        if (message.number != ImportMeldung::ZeilenUebersprungen)
            continue;
        // A script must not take a file without some of its payments for the whole list.
        if (!job.skipIncomplete) {
            result.status = ConvertResult::Status::IncompleteRows;
            result.message = message.text() + QLatin1Char('\n')
                + sepaTx("Es wurde nichts geschrieben; mit --skip-incomplete wird die Datei ohne diese Zeilen "
                         "geschrieben.",
                         "Nothing was written; with --skip-incomplete the file is written without these lines.");
            return result;
        }
        result.warnings << message.text();
    }
    if (read.abweichung) {
        result.status = ConvertResult::Status::ControlMismatch;
        result.message = MessageText(ImportMeldung::KontrollsummeFalsch) + QLatin1Char('\n') + read.abweichung->text();
        return result;
    }
    if (read.rows.isEmpty()) {
        result.status = ConvertResult::Status::NoRows;
        result.message = sepaTx("Die Datei enthält keine Zahlung.", "The file holds no payment.");
        return result;
    }

    std::optional<SepaArt> art = job.art;
    // A DTAUS file takes its kind from the A record's Satzart. AusgabeA leaves that empty for any
    // code but LK, AK or GK, so art stays empty and NoKind follows. Text and CSV files default to
    // direct debit.
    if (!art)
        art = job.format == InputFormat::Dtaus ? sepaArtAusSatzart(read.header.Satzart.value_or(QString()))
                                               : SepaArt::Lastschrift;
    if (!art) {
        result.status = ConvertResult::Status::NoKind;
        result.message = sepaTx("Die Datei nennt keine bekannte Zahlungsart; bitte mit --kind DD|TRF wählen.",
                                "The file names no known kind of payment; choose one with --kind DD|TRF.");
        return result;
    }

    // DatenUebernehmen transfers only checked rows, so every row read is checked here.
    for (SourceRow &row : read.rows)
        row.checked = true;
    UebernahmeOptionen optionen;
    optionen.SkipIbanCheck = job.settings.SkipIbanCheck;
    const UebernahmeErgebnis transfer = DatenUebernehmen(read.rows, optionen, &db);
    // This is set before the status test, so a failed transfer still reports how many rows it
    // completed.
    result.rows = int(transfer.zeilen.size());
    if (transfer.status != UebernahmeErgebnis::Status::Uebernommen) {
        result.status = ConvertResult::Status::TransferFailed;
        result.amountsFailed = transfer.betragFehler;
        result.message = UebernahmeErgebnis::fixedMessage() + QLatin1Char('\n') + transfer.detail;
        return result;
    }
    if (transfer.AnzahlFehler > 0) {
        result.status = ConvertResult::Status::BadRows;
        // rot and gruende run parallel to zeilen with one entry per row. Only red rows are listed,
        // each as line, mandate, name and reason separated by tabs.
        for (int i = 0; i < transfer.zeilen.size(); ++i) {
            if (!transfer.rot.at(i))
                continue;
            const PaymentRow &p = transfer.zeilen.at(i);
            // Every row is checked; each carries the line (DTAUS: the record) it was read from.
            result.badRows
                << QStringLiteral("%1\t%2\t%3\t%4").arg(p.zeile).arg(p.Mandat, p.Name, transfer.gruende.at(i));
        }
        result.message = MessageText(34) + QString::number(transfer.AnzahlFehler);
        return result;
    }

    // The payment list is all the writer needs: the rows read go before the document is built.
    read.rows = SourceList();

    SepaAuftrag auftrag;
    auftrag.Ordner = job.ordner;
    auftrag.Art = sepaArtInfo(*art).code;
    // A given client replaces the file's header completely. Without a client, street, house
    // number, postcode, town and country stay empty, and a BIC the header gives as
    // kNichtErmittelbar is written as empty.
    if (job.mandant) {
        const Mandant &m = *job.mandant;
        auftrag.Kontoinhaber = m.Kontoinhaber;
        auftrag.Bankname = m.Bankname;
        auftrag.IBAN = m.IBAN;
        auftrag.BICFI = m.BICFI;
        auftrag.SEPAID = m.SEPAID;
        auftrag.Strasse = m.Strasse;
        auftrag.HausNr = m.HausNr;
        auftrag.PLZ = m.PLZ;
        auftrag.Ort = m.Ort;
        auftrag.Land = m.Land;
    } else {
        const HeaderValues &h = read.header;
        auftrag.Kontoinhaber = h.Kontoinhaber.value_or(QString());
        auftrag.Bankname = h.Bankname.value_or(QString());
        auftrag.IBAN = h.IBAN.value_or(QString());
        const QString bic = h.BIC.value_or(QString());
        auftrag.BICFI = bic == kNichtErmittelbar ? QString() : bic;
        auftrag.SEPAID = h.GlaeubigerId.value_or(QString());
    }
    auftrag.ReferenzID = job.referenz;
    // An invalid date means none was given; the proposed date then depends on the kind, the
    // instrument and today.
    const QDate datum = job.ausfuehrungsdatum.isValid() ? job.ausfuehrungsdatum
                                                        : sepaVorgeschlagenesDatum(*art, job.lastCode, Clock::today());
    auftrag.Ausfuehrungsdatum = datum.toString(QStringLiteral("yyyy-MM-dd"));
    auftrag.Kontrollsumme = transfer.gesamtbetrag;
    auftrag.AnzahlDatensaetze = QString::number(transfer.anzahl);
    auftrag.LastCode = job.lastCode;
    auftrag.LastType = job.lastType;
    auftrag.Archivieren = job.archivieren;
    auftrag.Zeilen = transfer.zeilen;

    result.sepa = SepaDateiSchreiben(auftrag, db);
    // The writer's message is passed on unchanged, and its warnings are added only after a
    // successful write.
    if (!result.sepa.written()) {
        result.status = ConvertResult::Status::WriteFailed;
        result.message = result.sepa.message;
        return result;
    }
    result.warnings << result.sepa.warnings();
    result.status = ConvertResult::Status::Written;
    return result;
}
