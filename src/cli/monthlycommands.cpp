/*
 * Implements the monthly collection commands. bookings carry takes one month's bookings of a
 * client as open bookings of another month. bookings write turns a client's open bookings into a
 * direct-debit file. mail prenotify e-mails advance notices for an archived file or for a month's
 * open bookings. Each parses its own copy of the arguments, checks months and dates before
 * touching the database, resolves the client by exact name through clientId, and turns a DbError
 * into CliFailed. bookings write also rebuilds its bookings' advance notices, so the date it
 * writes keeps the notice period counted from the latest notice sent.
 */
#include "cli/cli.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "comm/emailoption.h"
#include "db/database.h"
#include "db/databases.h"
#include "import/convertfile.h"
#include "masterdata/buchungen.h"
#include "masterdata/monthlycollection.h"
#include "messages/messages.h"
#include "sepa/sepacodes.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "YYYY-MM" as the first day of that month; invalid for anything else.
QDate monthOf(const QString &text)
{
    // Only text of exactly seven characters is parsed, with "-01" appended as an ISO date. A
    // one-digit month fails on length; a month number 13 fails the parse.
    return text.size() == 7 ? QDate::fromString(text + QStringLiteral("-01"), Qt::ISODate) : QDate();
}

// The client's ID by its unique name; 0 with a message when there is none.
qint64 clientId(const QString &name, QTextStream &err)
{
    // When several clients share the name, the lowest ID wins. No matching row gives an invalid
    // QVariant.
    const QVariant id = MainDatabase().scalar(
        QStringLiteral("SELECT ID FROM Anweisender WHERE Kontoinhaber = :name ORDER BY ID LIMIT 1"),
        {{QStringLiteral("name"), name}});
    if (!id.isValid())
        err << sepaTx("Einen Mandanten \"%1\" gibt es nicht (siehe client list).",
                      "There is no client named \"%1\" (see client list).")
                   .arg(name)
            << '\n';
    // An invalid QVariant converts to 0, so callers test id <= 0 to detect an unknown client; the
    // message has already been written here.
    return id.toLongLong();
}

bool german()
{
    // Any language code other than "GB" counts as German.
    return AppState::instance().LanguageCode != QLatin1String("GB");
}

int carryBookings(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString client, from, to;
    const bool hasClient = takeOption(args, QStringLiteral("--client"), &client, &ok);
    const bool hasFrom = takeOption(args, QStringLiteral("--from"), &from, &ok);
    const bool hasTo = takeOption(args, QStringLiteral("--to"), &to, &ok);
    const bool again = takeFlag(args, QStringLiteral("--again"));
    // --client, --from and --to are all required, --again is optional, and nothing else is
    // accepted.
    if (!ok || !hasClient || !hasFrom || !hasTo || !args.isEmpty()) {
        err << "bookings carry needs --client NAME --from YYYY-MM --to YYYY-MM [--again].\n";
        return CliUsage;
    }
    const QDate von = monthOf(from);
    const QDate nach = monthOf(to);
    if (!von.isValid() || !nach.isValid()) {
        // Names the bad month: from if it is invalid, otherwise to.
        err << "Not a month (YYYY-MM): " << (von.isValid() ? to : from) << '\n';
        return CliUsage;
    }
    try {
        const qint64 id = clientId(client, err);
        if (id <= 0)
            return CliFailed;
        // again is passed through, which allows a month that was carried already to be carried
        // once more.
        const UebertragErgebnis result = BuchungenUebertragen(MainDatabase(), id, von, nach, again);
        // An error text takes precedence over every other outcome of the carry.
        if (!result.fehler.isEmpty()) {
            err << result.fehler << '\n';
            return CliFailed;
        }
        if (result.bereitsUebertragen) {
            // The command line cannot ask: carrying again takes --again.
            err << MessageText(240).arg(from, to) << " (--again)\n";
            return CliFailed;
        }
        // Prints the count carried with both months, then each booking left out, indented by two
        // spaces.
        out << MessageText(241).arg(QString::number(result.uebertragen), from, to) << '\n';
        if (!result.ausgelassen.isEmpty()) {
            out << MessageText(242) << '\n';
            for (const QString &line : result.ausgelassen)
                out << "  " << line << '\n';
        }
    } catch (const DbError &e) {
        err << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

int prenotify(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString indexText, client, month, dateText;
    const bool hasIndex = takeOption(args, QStringLiteral("--index"), &indexText, &ok);
    const bool bookings = takeFlag(args, QStringLiteral("--bookings"));
    const bool hasClient = takeOption(args, QStringLiteral("--client"), &client, &ok);
    const bool hasMonth = takeOption(args, QStringLiteral("--month"), &month, &ok);
    const bool hasDate = takeOption(args, QStringLiteral("--date"), &dateText, &ok);
    // archived and open exclude each other, so their equality means neither form matched. A mixed
    // call such as --index with --month falls there too.
    const bool archived = hasIndex && !bookings && !hasClient && !hasMonth && !hasDate;
    const bool open = !hasIndex && bookings && hasClient && hasMonth;
    if (!ok || !args.isEmpty() || archived == open) {
        err << "mail prenotify needs --index N, or --bookings --client NAME --month YYYY-MM [--date YYYY-MM-DD].\n";
        return CliUsage;
    }
    bool number = false;
    // toInt sets number to false on non-numeric text; zero and negative indexes are rejected below
    // as well.
    const qint32 sepaIndex = archived ? indexText.toInt(&number) : 0;
    const QDate monat = open ? monthOf(month) : QDate();
    const QDate datum = hasDate ? QDate::fromString(dateText, Qt::ISODate) : QDate();
    if ((archived && (!number || sepaIndex <= 0)) || (open && !monat.isValid())
        || (hasDate && (!datum.isValid() || dateText.size() != 10))) {
        err << "Not a file index, month (YYYY-MM) or date (YYYY-MM-DD): "
            << (archived ? indexText : (!monat.isValid() ? month : dateText)) << '\n';
        return CliUsage;
    }
    Database &db = MainDatabase();
    try {
        VorabinfoLauf lauf;
        // One today feeds both the default due date and the lateness check, so both judge against
        // the same day.
        const QDate heute = Clock::today();
        if (archived) {
            QString fehler;
            lauf = VorabinfoAusArchiv(db, sepaIndex, &fehler);
            if (!fehler.isEmpty()) {
                err << fehler << '\n';
                return CliFailed;
            }
        } else {
            const qint64 id = clientId(client, err);
            if (id <= 0)
                return CliFailed;
            // Without a date the notices announce the earliest one the notice period allows.
            const QDate faellig = datum.isValid() ? datum : FruehesterEinzug(heute, Vorlauftage(db, id));
            lauf = VorabinfoAusBuchungen(db, id, monat, faellig);
        }
        // An empty run means there is no one to notify; this is reported as a failure rather than
        // a silent success.
        if (lauf.zeilen.isEmpty()) {
            err << MessageText(255) << '\n';
            return CliFailed;
        }
        // A notice that comes too late is not sent: the debtor is owed the full period.
        const QString zuFrueh = EinzugZuFrueh(lauf.zeilen.first().faellig, heute, lauf.vorlauftage);
        if (!zuFrueh.isEmpty()) {
            err << zuFrueh << '\n';
            return CliFailed;
        }
        QString warning;
        const std::optional<EmailOptions> options = loadEmailOptions(db, &warning);
        if (!options) {
            err << MessageText(43) << '\n';
            return CliFailed;
        }
        if (!warning.isEmpty())
            err << warning << '\n';
        // The same language choice picks the template and is passed to the sender.
        const bool deutsch = german();
        // A run tied to a client uses that client's stored template; otherwise the standard one is
        // used.
        const VorabinfoVorlage vorlage = lauf.mandantId > 0 ? VorabinfoVorlageLaden(db, lauf.mandantId, deutsch)
                                                            : VorabinfoStandardVorlage(deutsch);
        const VorabinfoErgebnis result = VorabinfoSenden(db, options->account(), lauf, vorlage, deutsch);
        // The report lines are printed even when some notices failed. Those failures are then
        // listed on err and give CliFailed.
        for (const QString &line : VorabinfoBericht(result))
            out << line << '\n';
        if (result.fehler.isEmpty())
            return CliOk;
        err << MessageText(252) << '\n';
        for (const QString &line : result.fehler)
            err << "  " << line << '\n';
        return CliFailed;
    } catch (const DbError &e) {
        err << e.description() << '\n';
        return CliFailed;
    }
}

int writeBookings(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString client, folder, month, dateText, instrument, sequence;
    const bool hasClient = takeOption(args, QStringLiteral("--client"), &client, &ok);
    const bool hasOut = takeOption(args, QStringLiteral("--out"), &folder, &ok);
    const bool hasMonth = takeOption(args, QStringLiteral("--month"), &month, &ok);
    const bool hasDate = takeOption(args, QStringLiteral("--date"), &dateText, &ok);
    const bool hasInstrument = takeOption(args, QStringLiteral("--local-instrument"), &instrument, &ok);
    const bool hasSequence = takeOption(args, QStringLiteral("--sequence"), &sequence, &ok);
    // --out needs a non-empty value. --month, --date, --local-instrument and --sequence are
    // optional.
    if (!ok || !hasClient || !hasOut || folder.isEmpty() || !args.isEmpty()) {
        err << "bookings write needs --client NAME --out DIR [--month YYYY-MM] [--date YYYY-MM-DD] "
               "[--local-instrument CORE|B2B] [--sequence FRST|RCUR|OOFF|FNAL].\n";
        return CliUsage;
    }
    // Without --month, monat stays invalid and every open booking of the client is taken.
    const QDate monat = hasMonth ? monthOf(month) : QDate();
    QDate datum = hasDate ? QDate::fromString(dateText, Qt::ISODate) : QDate();
    if ((hasMonth && !monat.isValid()) || (hasDate && (!datum.isValid() || dateText.size() != 10))) {
        err << "Not a month (YYYY-MM) or date (YYYY-MM-DD): " << (hasMonth && !monat.isValid() ? month : dateText)
            << '\n';
        return CliUsage;
    }
    // Instrument and sequence codes are checked against the lists built for "DE", as in convert.
    if (hasInstrument && LastschriftArtenFuellen(QStringLiteral("DE")).indexOfCode(instrument) < 0) {
        err << "--local-instrument must be CORE or B2B: " << instrument << '\n';
        return CliUsage;
    }
    if (hasSequence && SequenzTypenFuellen(QStringLiteral("DE")).indexOfCode(sequence) < 0) {
        err << "--sequence must be FRST, RCUR, OOFF or FNAL: " << sequence << '\n';
        return CliUsage;
    }
    Database &db = MainDatabase();
    try {
        // The ID and the Mandant record are both looked up by name, and both must be found before
        // anything is written.
        const qint64 id = clientId(client, err);
        const std::optional<Mandant> mandant = MandantSuchen(db, client);
        if (id <= 0 || !mandant)
            return CliFailed;
        QList<Buchung> bookings;
        // The month filter keeps bookings whose booking date falls in the same year and month as
        // monat.
        for (const Buchung &b : BuchungenLaden(db, id, false)) {
            if (!monat.isValid()
                || (b.buchungsdatum.year() == monat.year() && b.buchungsdatum.month() == monat.month()))
                bookings << b;
        }
        if (bookings.isEmpty()) {
            err << MessageText(203) << '\n';
            return CliFailed;
        }
        // One file carries one sequence type: the bookings' own, unless they differ.
        QStringList types;
        QList<QDate> announced;
        for (const Buchung &b : std::as_const(bookings)) {
            // A booking without a sequence type counts as FRST.
            const QString type = b.sequenztyp.isEmpty() ? QStringLiteral("FRST") : b.sequenztyp;
            if (!types.contains(type))
                types << type;
            // Collects the distinct due dates announced in advance notices; bookings without one
            // are ignored.
            if (b.vorabinfoFaellig.isValid() && !announced.contains(b.vorabinfoFaellig))
                announced << b.vorabinfoFaellig;
        }
        // Mixed types without --sequence is a usage error. A given --sequence overrides every
        // booking's own type.
        if (!hasSequence && types.size() > 1) {
            err << sepaTx("Die Buchungen haben verschiedene Sequenztypen (%1); wählen Sie einen mit --sequence.",
                          "The bookings have different sequence types (%1); choose one with --sequence.")
                       .arg(types.join(QStringLiteral(", ")))
                << '\n';
            return CliUsage;
        }
        // CORE unless --local-instrument is given; the code also feeds the suggested date below.
        const QString lastCode = hasInstrument ? instrument : QStringLiteral("CORE");
        // The date the advance notices announced, where they agree on one.
        if (!datum.isValid())
            datum = announced.size() == 1 ? announced.first()
                                          : sepaVorgeschlagenesDatum(SepaArt::Lastschrift, lastCode, Clock::today());
        // The debtors told in advance are owed the notice period from the latest notice on.
        const VorabinfoLauf notices = VorabinfoAusBuchungen(db, id, monat, datum);
        // Finds the latest send date among the notices; rows never sent are ignored.
        QDate latestNotice;
        for (const Vorabinfo &z : notices.zeilen) {
            if (z.gesendetAm.isValid() && (!latestNotice.isValid() || z.gesendetAm.date() > latestNotice))
                latestNotice = z.gesendetAm.date();
        }
        // With no notice sent, there is no period to wait for and the check is skipped.
        if (latestNotice.isValid()) {
            // EinzugZuFrueh gets the chosen date, the latest notice as the day to count from, and
            // the run's notice period. A non-empty text means the date is too early.
            const QString tooEarly = EinzugZuFrueh(datum, latestNotice, notices.vorlauftage);
            if (!tooEarly.isEmpty()) {
                err << tooEarly << '\n';
                return CliFailed;
            }
        }

        // The creditor fields come from the client record; the file is always a direct debit, and
        // it is archived.
        SepaAuftrag auftrag;
        auftrag.Ordner = QDir(folder).absolutePath();
        auftrag.Art = QStringLiteral("DD");
        auftrag.Kontoinhaber = mandant->Kontoinhaber;
        auftrag.Bankname = mandant->Bankname;
        auftrag.IBAN = mandant->IBAN;
        auftrag.BICFI = mandant->BICFI;
        auftrag.SEPAID = mandant->SEPAID;
        auftrag.Strasse = mandant->Strasse;
        auftrag.HausNr = mandant->HausNr;
        auftrag.PLZ = mandant->PLZ;
        auftrag.Ort = mandant->Ort;
        auftrag.Land = mandant->Land;
        auftrag.Ausfuehrungsdatum = datum.toString(Qt::ISODate);
        auftrag.LastCode = lastCode;
        // Without --sequence, all bookings share one type by this point, so the first one
        // collected is theirs.
        auftrag.LastType = hasSequence ? sequence : types.first();
        auftrag.Archivieren = true;
        QList<qint64> ids;
        // Amounts are summed in cents and converted once. For example, 1999 and 501 cents give
        // 2500, passed as 25.0 to formatAmountText.
        qint64 cents = 0;
        for (const Buchung &b : std::as_const(bookings)) {
            auftrag.Zeilen << ZahlungAusBuchung(b);
            ids << b.id;
            cents += b.betragCent;
        }
        auftrag.Kontrollsumme = formatAmountText(double(cents) / 100.0);
        // The record count is the number of bookings, one row added per booking.
        auftrag.AnzahlDatensaetze = QString::number(ids.size());
        const SepaResult result = SepaDateiSchreiben(auftrag, db);
        for (const QString &warning : result.warnings())
            err << warning << '\n';
        if (!result.written()) {
            err << result.message << '\n';
            return CliFailed;
        }
        // Bookings are archived only after the file is written, linked to its sepaIndex; a failed
        // write leaves them open.
        BuchungenArchivieren(db, ids, result.sepaIndex);
        for (const QString &note : sepaErgebnisHinweise(result))
            err << note << '\n';
        out << QDir::toNativeSeparators(QFileInfo(result.path).absoluteFilePath()) << '\n';
    } catch (const DbError &e) {
        err << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

} // namespace

void addMonthlyCommands(QList<CliCommand> &commands)
{
    commands << CliCommand {{QStringLiteral("bookings"), QStringLiteral("carry")},
                            QStringLiteral("--client NAME --from YYYY-MM --to YYYY-MM [--again]"),
                            QStringLiteral("takes the client's bookings of one month (open or archived) as open "
                                           "bookings of another, with the next sequence type; names those left out. "
                                           "A month carried over already is carried again only with --again"),
                            carryBookings};
    commands << CliCommand {{QStringLiteral("bookings"), QStringLiteral("write")},
                            QStringLiteral("--client NAME --out DIR [--month YYYY-MM] [--date YYYY-MM-DD] "
                                           "[--local-instrument CORE|B2B] [--sequence FRST|RCUR|OOFF|FNAL]"),
                            QStringLiteral("writes the client's open bookings (of the month) as a direct-debit file "
                                           "into DIR, archives it and the bookings; prints its path. The date "
                                           "defaults to the one the advance notices announced"),
                            writeBookings};
    commands << CliCommand {
        {QStringLiteral("mail"), QStringLiteral("prenotify")},
        QStringLiteral("(--index N | --bookings --client NAME --month YYYY-MM [--date YYYY-MM-DD])"),
        QStringLiteral("e-mails each debtor of an archived file or of the client's open bookings "
                       "of a month an advance notice from the client's template; debtors notified "
                       "already are skipped, those without an address listed"),
        prenotify};
}
