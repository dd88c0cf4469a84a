/*
 * Registers three archive subcommands over the archived SEPA files in the main database. "list"
 * prints one tab-separated line per row of SEPAKoepfe. "show" prints the detail rows of one file.
 * "delete" removes a file and then resets the numbering. "show" and "delete" share archiveKey() to
 * parse their single argument, and free-text fields pass through cell() so that each record stays
 * on one output line. Bad arguments return CliUsage, and database errors become a message on err
 * with CliFailed.
 */
#include "cli/cli.h"

#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "sepa/sepaarchive.h"

namespace {

// The archive key of a command: a whole positive number.
bool archiveKey(const QStringList &args, const QString &command, qint32 *key, QTextStream &err)
{
    // Exactly one argument is allowed; none or two both fail here, and the caller turns false into
    // CliUsage.
    if (args.size() != 1) {
        err << "archive " << command << " takes one SEPAINDEX.\n";
        return false;
    }
    bool ok = false;
    *key = args.first().toInt(&ok);
    // toInt() leaves ok false for non-digits and for values beyond qint32, and zero and negatives
    // are refused as well. So "0", "-3" and "12a" all fail, while "7" passes.
    if (!ok || *key <= 0) {
        err << "SEPAINDEX must be a whole number above 0: " << args.first() << '\n';
        return false;
    }
    return true;
}

// Tabs and line breaks inside a value would break the columns of a line.
QString cell(const QString &text)
{
    // Tabs and line feeds become spaces, but carriage returns are dropped. So "a\r\nb" becomes "a
    // b" (one space), not "a  b".
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.remove(QLatin1Char('\r'));
}

} // namespace

void addArchiveCommands(QList<CliCommand> &commands)
{
    commands << CliCommand {
        {QStringLiteral("archive"), QStringLiteral("list")},
        QString(),
        QStringLiteral("lists the archived SEPA files: SEPAIndex, Art, Ausfuehrungsdatum, AnzahlDatensaetze, "
                       "Kontrollsumme, Dateiname"),
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            if (!args.isEmpty()) {
                err << "archive list takes no arguments.\n";
                return int(CliUsage);
            }
            try {
                Cursor files = MainDatabase().snapshot(QStringLiteral(
                    "SELECT SEPAIndex, Art, Ausfuehrungsdatum, AnzahlDatensaetze, Kontrollsumme, Dateiname "
                    "FROM SEPAKoepfe ORDER BY SEPAIndex"));
                // Ausfuehrungsdatum keeps only its first ten characters and Kontrollsumme is
                // printed with two decimals. None of these fields pass through cell(), unlike the
                // free-text columns in show.
                for (files.moveFirst(); !files.eof(); files.moveNext()) {
                    out << files.text(QStringLiteral("SEPAIndex")) << '\t' << files.text(QStringLiteral("Art")) << '\t'
                        << files.text(QStringLiteral("Ausfuehrungsdatum")).left(10) << '\t'
                        << files.text(QStringLiteral("AnzahlDatensaetze")) << '\t'
                        << QString::number(files.value(QStringLiteral("Kontrollsumme")).toDouble(), 'f', 2) << '\t'
                        << files.text(QStringLiteral("Dateiname")) << '\n';
                }
            } catch (const DbError &e) {
                err << "Das Archiv kann nicht gelesen werden: " << e.description() << '\n';
                return int(CliFailed);
            }
            return int(CliOk);
        }};

    commands << CliCommand {
        {QStringLiteral("archive"), QStringLiteral("show")},
        QStringLiteral("SEPAINDEX"),
        QStringLiteral("prints the transactions of one archived SEPA file: Pos, Name, IBAN, BIC, Betrag, Mandat, "
                       "Verwendungszweck"),
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            qint32 key = 0;
            if (!archiveKey(args, QStringLiteral("show"), &key, err))
                return int(CliUsage);
            try {
                Database &db = MainDatabase();
                // The existence check comes first because a file with no detail rows would
                // otherwise print nothing and still succeed. An invalid scalar result is taken to
                // mean no such file.
                if (!db.scalar(QStringLiteral("SELECT 1 FROM SEPAKoepfe WHERE SEPAIndex = :idx"),
                               {{QStringLiteral("idx"), key}})
                         .isValid()) {
                    err << "Im Archiv gibt es keine Datei " << key << ".\n";
                    return int(CliFailed);
                }
                // ID is the second sort key, so rows that share a pos keep the same order on every
                // run.
                Cursor rows = db.snapshot(QStringLiteral("SELECT pos, Empfaenger, IBAN, BICFI, Betrag, Mandat, "
                                                         "Verwendungszweck FROM SEPADetaildaten "
                                                         "WHERE SEPAIndex = :idx ORDER BY pos, ID"),
                                          {{QStringLiteral("idx"), key}});
                // Amounts are printed with two decimals, and every text column goes through cell()
                // so the seven tab-separated fields stay on one line.
                for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
                    out << rows.text(QStringLiteral("pos")) << '\t' << cell(rows.text(QStringLiteral("Empfaenger")))
                        << '\t' << cell(rows.text(QStringLiteral("IBAN"))) << '\t'
                        << cell(rows.text(QStringLiteral("BICFI"))) << '\t'
                        << QString::number(rows.value(QStringLiteral("Betrag")).toDouble(), 'f', 2) << '\t'
                        << cell(rows.text(QStringLiteral("Mandat"))) << '\t'
                        << cell(rows.text(QStringLiteral("Verwendungszweck"))) << '\n';
                }
            } catch (const DbError &e) {
                err << "Das Archiv kann nicht gelesen werden: " << e.description() << '\n';
                return int(CliFailed);
            }
            return int(CliOk);
        }};

    commands << CliCommand {
        {QStringLiteral("archive"), QStringLiteral("delete")},
        QStringLiteral("SEPAINDEX"),
        QStringLiteral("deletes one archived SEPA file with its transactions; the next file gets the number after "
                       "the highest one left"),
        [](const QStringList &args, QTextStream &out, QTextStream &err) {
            qint32 key = 0;
            if (!archiveKey(args, QStringLiteral("delete"), &key, err))
                return int(CliUsage);
            try {
                Database &db = MainDatabase();
                // A false result means no file had that key. It is reported as CliFailed, not as a
                // usage error, because the argument itself was well formed.
                if (!sepaArchivLoeschen(db, key)) {
                    err << "Im Archiv gibt es keine Datei " << key << ".\n";
                    return int(CliFailed);
                }
                // The numbering is reset only after a successful deletion. Per the command's
                // summary, this lets the next file take the number after the highest one left.
                sepaNummernkreisZuruecksetzen(db);
                out << "Archivierte Datei " << key << " gelöscht.\n";
            } catch (const DbError &e) {
                err << "Die Datei " << key << " kann nicht gelöscht werden: " << e.description() << '\n';
                return int(CliFailed);
            }
            return int(CliOk);
        }};
}
