/*
 * Adds the returns import and returns list commands to the command table. Each handler parses its
 * own arguments, works on the main database, writes tab-separated result lines to out and reasons
 * to err. Import reads each given file through sepaRueckgabenEinlesen, then prints the file's
 * counts and the entries it could not settle. List reads the stored returns, optionally limited by
 * a date range, one line per return.
 */
#include "cli/cli.h"

#include "db/database.h"
#include "db/databases.h"
#include "sepa/amounttext.h"
#include "sepa/separueckgaben.h"

#include <tuple>

namespace {

// Tabs and line breaks inside a value would break the columns of a line.
QString cell(const QString &text)
{
    // Each tab and line feed becomes a blank and carriage returns are dropped, so "a\tb\r\n"
    // prints as "a b " and stays inside one column.
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.remove(QLatin1Char('\r'));
}

int importReturns(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << "returns import takes one or more FILEs.\n";
        return CliUsage;
    }
    // A failing file does not stop the loop; once any file failed the exit status stays CliFailed,
    // while the later files are still read and reported.
    int exit = CliOk;
    for (const QString &file : args) {
        const SepaRueckgabenImport result = sepaRueckgabenEinlesen(MainDatabase(), file);
        if (!result.ok()) {
            err << result.fehler << '\n';
            exit = CliFailed;
            continue;
        }
        // Ambiguous entries were not matched either; their lines tell them apart. Entries the
        // bank has not booked yet have a count of their own.
        out << cell(file) << "\tmatched " << result.matched << "\tknown " << result.known << "\tunmatched "
            << result.unmatched + result.ambiguous;
        if (result.nichtGebucht > 0)
            out << "\tnot booked " << result.nichtGebucht;
        out << '\n';
        // Only unmatched, ambiguous and not booked entries are listed, indented by two blanks
        // under their file's count line; matched and known entries are only counted.
        for (const SepaRueckgabeEintrag &entry : result.eintraege) {
            if (entry.status == SepaRueckgabeEintrag::Status::Unmatched
                || entry.status == SepaRueckgabeEintrag::Status::Ambiguous
                || entry.status == SepaRueckgabeEintrag::Status::NotBooked)
                out << "  " << entry.text() << '\n';
        }
        // Members of a ZIP file that are no bank file are named; the others were read.
        for (const QString &why : result.nichtGelesen)
            err << why << '\n';
    }
    return exit;
}

int listReturns(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString from, to;
    // Whatever takeOption leaves in args is rejected as an unexpected argument, and so is an
    // option whose parsing set ok to false.
    const bool hasFrom = takeOption(args, QStringLiteral("--from"), &from, &ok);
    const bool hasTo = takeOption(args, QStringLiteral("--to"), &to, &ok);
    if (!ok || !args.isEmpty()) {
        err << "returns list takes only --from YYYY-MM-DD and --to YYYY-MM-DD.\n";
        return CliUsage;
    }
    QDate von, bis;
    // Both bounds go through the same check; a bound that was not given stays an invalid QDate and
    // is passed to sepaRueckgabenListe as such.
    for (const auto &[given, text, date] : {std::tuple {hasFrom, from, &von}, std::tuple {hasTo, to, &bis}}) {
        if (!given)
            continue;
        *date = QDate::fromString(text, Qt::ISODate);
        // Besides a valid parse, the text must have exactly the ten characters of YYYY-MM-DD.
        if (!date->isValid() || text.size() != 10) {
            err << "Not a date (YYYY-MM-DD): " << text << '\n';
            return CliUsage;
        }
    }
    try {
        // Amounts as "1234.50", whatever the language.
        QLocale plain = QLocale::c();
        // Without group separators a thousands amount stays one unbroken number in its column.
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        for (const SepaRueckgabe &r : sepaRueckgabenListe(MainDatabase(), von, bis)) {
            out << r.sepaIndex << '\t' << r.pos << '\t' << cell(r.mandat) << '\t' << cell(r.name) << '\t'
                << formatCentsNumber(r.betragCent, plain) << '\t' << cell(r.grund) << '\t'
                << r.datum.toString(Qt::ISODate) << '\n';
        }
    } catch (const DbError &e) {
        // A database error ends the command with CliFailed; lines already written to out for
        // earlier returns stay there.
        err << "Die Rückgaben können nicht gelesen werden: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

} // namespace

void addReturnCommands(QList<CliCommand> &commands)
{
    // The description lists the output columns in the same order in which importReturns prints
    // them.
    commands << CliCommand {
        {QStringLiteral("returns"), QStringLiteral("import")},
        QStringLiteral("FILE..."),
        QStringLiteral("reads returned and rejected payments (camt.053, camt.054, pain.002 or a ZIP "
                       "of them) and matches them to the archive: FILE, matched N, known N, "
                       "unmatched N (and not booked N), then each unmatched, ambiguous or not booked entry"),
        importReturns};
    commands << CliCommand {{QStringLiteral("returns"), QStringLiteral("list")},
                            QStringLiteral("[--from YYYY-MM-DD] [--to YYYY-MM-DD]"),
                            QStringLiteral("lists the stored returns: SEPAIndex, Pos, Mandat, Name, Betrag, Grund, "
                                           "Datum"),
                            listReturns};
}
