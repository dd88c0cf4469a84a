/*
 * Implements the convert command. It parses the options into a ConvertJob and checks each value
 * against the accepted codes. It can switch the default QLocale so that amounts follow that number
 * format, looks up the client by name, and hands the job to convertFile with the main database.
 * Usage mistakes return CliUsage through usage(), which repeats the full syntax. A missing client,
 * a file not written or an unreadable database returns CliFailed. On success the SEPA file's
 * absolute native path goes to out, and warnings and notes go to err.
 */
#include "cli/cli.h"

#include "sepa/sepalanguage.h"

#include "db/database.h"
#include "db/databases.h"
#include "import/convertfile.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <optional>

namespace {

// This string is both the registered usage text and the tail of every usage message, so a new
// option added here shows in both places.
const QString kUsage
    = QStringLiteral("INPUT --format dtaus|text|csv --client NAME --out DIR [--headers] [--separator ';'|'|'|tab] "
                     "[--skip-iban-check] [--kind DD|TRF] [--date YYYY-MM-DD] [--local-instrument CORE|B2B] "
                     "[--sequence FRST|RCUR|OOFF|FNAL] [--reference TEXT] [--no-archive] [--skip-incomplete] "
                     "[--locale NAME]");

// Writes the reason, then the syntax line, and returns CliUsage so callers can return its result
// directly.
int usage(QTextStream &err, const QString &why)
{
    err << why << '\n' << sepaTx("Aufruf: convert ", "Usage: convert ") << kUsage << '\n';
    return CliUsage;
}

// "de_DE", "de-DE", "de_DE.UTF-8" or "C"; nothing for a name Qt does not know.
std::optional<QLocale> localeByName(const QString &name)
{
    // Drops any codeset after '.' and any modifier after '@': "de_DE.UTF-8" and "de_DE@euro" both
    // become "de_DE".
    const QString bare = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // C and POSIX are matched by name first because QLocale also falls back to the C locale for a
    // name it does not know, so the language test below would reject them.
    if (bare == QLatin1String("C") || bare == QLatin1String("POSIX"))
        return QLocale::c();
    const QLocale locale(bare);
    // An empty name, or one Qt resolves to the C language, yields nothing and becomes a usage
    // error in the caller.
    if (bare.isEmpty() || locale.language() == QLocale::C)
        return std::nullopt;
    return locale;
}

int convertCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString format, client, folder, separator, kind, dateText, localInstrument, sequence, reference, localeName;
    // All options share one ok flag: any option lacking its value turns it false. It is checked
    // once, after every option and flag has been taken out.
    const bool hasFormat = takeOption(args, QStringLiteral("--format"), &format, &ok);
    const bool hasClient = takeOption(args, QStringLiteral("--client"), &client, &ok);
    const bool hasOut = takeOption(args, QStringLiteral("--out"), &folder, &ok);
    const bool hasSeparator = takeOption(args, QStringLiteral("--separator"), &separator, &ok);
    const bool hasKind = takeOption(args, QStringLiteral("--kind"), &kind, &ok);
    const bool hasDate = takeOption(args, QStringLiteral("--date"), &dateText, &ok);
    const bool hasInstrument = takeOption(args, QStringLiteral("--local-instrument"), &localInstrument, &ok);
    const bool hasSequence = takeOption(args, QStringLiteral("--sequence"), &sequence, &ok);
    // --reference is optional with no default; when absent, reference stays empty and is passed on
    // empty.
    takeOption(args, QStringLiteral("--reference"), &reference, &ok);
    const bool hasLocale = takeOption(args, QStringLiteral("--locale"), &localeName, &ok);
    ConvertJob job;
    // Flags are removed before the argument count check, so that only the input file should remain
    // in args.
    job.settings.FirstRowHeaders = takeFlag(args, QStringLiteral("--headers"));
    job.settings.SkipIbanCheck = takeFlag(args, QStringLiteral("--skip-iban-check"));
    // Archiving is on unless --no-archive is given.
    job.archivieren = !takeFlag(args, QStringLiteral("--no-archive"));
    job.skipIncomplete = takeFlag(args, QStringLiteral("--skip-incomplete"));
    if (!ok)
        return usage(err, sepaTx("Einer Option fehlt ihr Wert.", "An option lacks its value."));
    // Exactly one positional argument must remain. A leftover starting with "--" is an unknown
    // option, not an input file.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return usage(err, sepaTx("convert braucht genau eine Eingabedatei.", "convert needs exactly one input file."));
    if (!hasFormat || !hasOut)
        return usage(err, sepaTx("convert braucht --format und --out.", "convert needs --format and --out."));

    job.input = args.first();
    if (format == QLatin1String("dtaus"))
        job.format = InputFormat::Dtaus;
    else if (format == QLatin1String("text"))
        job.format = InputFormat::Text;
    else if (format == QLatin1String("csv"))
        job.format = InputFormat::Csv;
    else
        return usage(err,
                     sepaTx("--format muss dtaus, text oder csv sein: %1", "--format must be dtaus, text or csv: %1")
                         .arg(format));
    // DTAUS input may run without --client; text and CSV input need it.
    if (!hasClient && job.format != InputFormat::Dtaus)
        return usage(
            err, sepaTx("Für Text- und CSV-Dateien ist --client nötig.", "--client is needed for text and CSV files."));

    if (hasSeparator) {
        // ";" and "|" are stored as given. "tab", in any letter case, is stored as "Tab".
        if (separator == QLatin1String(";") || separator == QLatin1String("|"))
            job.settings.FieldSeparator = separator;
        else if (separator.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0)
            job.settings.FieldSeparator = QStringLiteral("Tab");
        else
            return usage(
                err,
                sepaTx("--separator muss ';', '|' oder tab sein: %1", "--separator must be ';', '|' or tab: %1")
                    .arg(separator));
    }
    if (hasKind) {
        // sepaArtVonCode returns null for an unknown code, which becomes a usage error.
        const SepaArtInfo *info = sepaArtVonCode(kind);
        if (!info)
            return usage(err, sepaTx("--kind muss DD oder TRF sein: %1", "--kind must be DD or TRF: %1").arg(kind));
        job.art = info->art;
    }
    if (hasDate) {
        // Text not in exactly the yyyy-MM-dd form, or naming no real day, gives an invalid date.
        job.ausfuehrungsdatum = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
        if (!job.ausfuehrungsdatum.isValid())
            return usage(err,
                         sepaTx("--date muss ein Datum JJJJ-MM-TT sein: %1", "--date must be a date YYYY-MM-DD: %1")
                             .arg(dateText));
    }
    if (hasInstrument) {
        // Accepted codes are those in the list built for "DE"; indexOfCode returns a negative
        // index for any other code.
        if (LastschriftArtenFuellen(QStringLiteral("DE")).indexOfCode(localInstrument) < 0)
            return usage(
                err,
                sepaTx("--local-instrument muss CORE oder B2B sein: %1", "--local-instrument must be CORE or B2B: %1")
                    .arg(localInstrument));
        job.lastCode = localInstrument;
    }
    if (hasSequence) {
        if (SequenzTypenFuellen(QStringLiteral("DE")).indexOfCode(sequence) < 0)
            return usage(err,
                         sepaTx("--sequence muss FRST, RCUR, OOFF oder FNAL sein: %1",
                                "--sequence must be FRST, RCUR, OOFF or FNAL: %1")
                             .arg(sequence));
        job.lastType = sequence;
    }
    job.referenz = reference;
    job.ordner = folder;
    // The locale is set before the client lookup and the conversion, so it governs every amount of
    // the run.
    if (hasLocale) {
        const std::optional<QLocale> locale = localeByName(localeName);
        if (!locale)
            return usage(err,
                         sepaTx("--locale muss ein Gebietsschema wie de_DE oder en_US nennen: %1",
                                "--locale must name a locale such as de_DE or en_US: %1")
                             .arg(localeName));
        // Every amount of the run, read or written, follows this number format.
        QLocale::setDefault(*locale);
    }

    Database &db = MainDatabase();
    try {
        // The client is looked up only when --client was given. For DTAUS without it, job.mandant
        // stays unset.
        if (hasClient) {
            job.mandant = MandantSuchen(db, client);
            if (!job.mandant) {
                err << sepaTx("Einen Mandanten \"%1\" gibt es nicht (siehe client list).",
                              "There is no client named \"%1\" (see client list).")
                           .arg(client)
                    << '\n';
                return CliFailed;
            }
        }
        const ConvertResult result = convertFile(job, db);
        for (const QString &warning : result.warnings)
            err << warning << '\n';
        // When nothing was written, err gets the message, then any rows that blocked it, then
        // possibly a locale hint.
        if (!result.written()) {
            err << result.message << '\n';
            if (!result.badRows.isEmpty()) {
                // The heading speaks of records for DTAUS and of lines for text and CSV, matching
                // what badRows counts.
                err << (job.format == InputFormat::Dtaus
                            ? sepaTx("Sätze, die nicht gezahlt werden können (Satz, Mandat, Name, Grund):",
                                     "Records that cannot be paid (record, mandate, name, reason):")
                            : sepaTx("Zeilen, die nicht gezahlt werden können (Zeile, Mandat, Name, Grund):",
                                     "Lines that cannot be paid (line, mandate, name, reason):"))
                    << '\n';
                for (const QString &row : result.badRows)
                    err << row << '\n';
            }
            // The hint appears only when amounts failed to read and no --locale was given. It
            // names the default locale that was used, so the user can pick another.
            if (result.amountsFailed && !hasLocale)
                err << sepaTx("Die Beträge wurden im Zahlenformat des Gebietsschemas %1 gelesen; ein anderes "
                              "wählt --locale NAME (z. B. --locale de_DE).",
                              "Amounts were read in the number format of the locale %1; choose another with "
                              "--locale NAME (e.g. --locale de_DE).")
                           .arg(QLocale().name())
                    << '\n';
            return CliFailed;
        }
        for (const QString &note : sepaErgebnisHinweise(result.sepa))
            err << note << '\n';
        // The printed path is absolute and uses the platform's separators.
        out << QDir::toNativeSeparators(QFileInfo(result.sepa.path).absoluteFilePath()) << '\n';
    } catch (const DbError &e) {
        err << sepaTx("Die Datenbank kann nicht gelesen werden: ", "The database cannot be read: ") << e.description()
            << '\n';
        return CliFailed;
    }
    return CliOk;
}

} // namespace

void addImportCommands(QList<CliCommand> &commands)
{
    commands << CliCommand {
        {QStringLiteral("convert")},
        kUsage,
        QStringLiteral("reads a DTAUS, text or CSV file, completes every row with IBAN, BIC and "
                       "bank name, and writes (and archives) the SEPA file into DIR; prints its "
                       "path. Rows whose bank is unknown or whose IBAN is bad, and DTAUS files whose "
                       "control figures disagree, stop it before anything is written; so do lines "
                       "skipped for an empty first field unless --skip-incomplete. Amounts "
                       "follow --locale (default: the system's number format)"),
        convertCommand};
}
