/*
 * Registers two commands. validate checks SEPA XML files against a schema folder. recreate writes
 * an archived SEPA file again from its stored head row. Both parse their own options with
 * takeOption, print results to out and diagnostics to err, and return CliUsage for bad arguments
 * and CliFailed when a file or the archive fails. recreate copies the SEPAKoepfe row into a
 * SepaAuftrag, adds the pain version and the execution date that follow from the file's kind, then
 * hands it to SepaDateiNeuSchreiben.
 */
#include "cli/cli.h"

#include "base/clock.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "sepa/schemavalidation.h"
#include "sepa/sepacodes.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFileInfo>

namespace {

int validateCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString folder;
    // Without --schemas the folder comes from sepaSchemaFolder; a --schemas given without a folder
    // is reported just below.
    if (!takeOption(args, QStringLiteral("--schemas"), &folder, &ok))
        folder = sepaSchemaFolder();
    if (!ok) {
        err << "--schemas needs a folder.\n";
        return CliUsage;
    }
    if (args.isEmpty()) {
        err << "validate needs at least one file.\n";
        return CliUsage;
    }
    // Every file is validated even after a failure; the result becomes CliFailed as soon as any
    // file has no schema or is invalid.
    int result = CliOk;
    for (const QString &file : std::as_const(args)) {
        const SchemaValidation v = validateSepaFile(file, folder);
        switch (v.status) {
        case SchemaValidation::Status::Valid:
            out << file << "\tvalid\n";
            break;
        // A missing schema is a diagnostic and goes to err, while valid and invalid verdicts with
        // their errors go to out.
        case SchemaValidation::Status::NoSchema:
            err << file << ": no schema " << QDir::toNativeSeparators(v.schemaFile) << '\n';
            result = CliFailed;
            break;
        case SchemaValidation::Status::Invalid:
            out << file << "\tinvalid\n";
            for (const QString &error : v.errors)
                out << "  " << error << '\n';
            result = CliFailed;
            break;
        }
    }
    return result;
}

int recreateCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    bool ok = true;
    QString folder;
    QString dateText;
    const bool hasOut = takeOption(args, QStringLiteral("--out"), &folder, &ok);
    // --date is optional; when dateText stays empty the date is proposed further down from the
    // file's kind.
    takeOption(args, QStringLiteral("--date"), &dateText, &ok);
    // After both options are taken, exactly one positional argument, the SEPA index, must remain.
    if (!ok || !hasOut || args.size() != 1) {
        err << "Usage: recreate SEPAINDEX --out DIR [--date YYYY-MM-DD]\n";
        return CliUsage;
    }
    bool isNumber = false;
    // toInt fails on text such as "12a", and the sign check also turns "0" and "-3" into usage
    // errors.
    const qint32 index = args.first().toInt(&isNumber);
    if (!isNumber || index <= 0) {
        err << "SEPAINDEX must be a positive whole number: " << args.first() << '\n';
        return CliUsage;
    }
    QDate date;
    if (!dateText.isEmpty()) {
        date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            err << "--date must be a date YYYY-MM-DD: " << dateText << '\n';
            return CliUsage;
        }
    }

    try {
        // The head row is read by its SEPAIndex; no row means the archive has no file with this
        // index.
        Cursor head = MainDatabase().snapshot(QStringLiteral("SELECT * FROM SEPAKoepfe WHERE SEPAIndex = :idx"),
                                              {{QStringLiteral("idx"), index}});
        if (head.recordCount() == 0) {
            err << "The archive holds no SEPA file " << index << ".\n";
            return CliFailed;
        }
        head.moveFirst();
        SepaAuftrag auftrag;
        auftrag.Ordner = folder;
        auftrag.Art = head.text(QStringLiteral("Art"));
        auftrag.Kontoinhaber = head.text(QStringLiteral("Kontoinhaber"));
        auftrag.Bankname = head.text(QStringLiteral("Bankname"));
        auftrag.IBAN = head.text(QStringLiteral("IBAN"));
        auftrag.BICFI = head.text(QStringLiteral("BICFI"));
        auftrag.ReferenzID = head.text(QStringLiteral("ReferenzID"));
        auftrag.SEPAID = head.text(QStringLiteral("SEPAID"));
        auftrag.LastCode = head.text(QStringLiteral("LastCode"));
        auftrag.LastType = head.text(QStringLiteral("LastType"));
        // The stored Art code must map to a known kind, because both the pain version and the
        // proposed date come from it.
        const SepaArtInfo *art = sepaArtVonCode(auftrag.Art);
        if (!art) {
            err << "SEPA file " << index << " has no known kind (" << auftrag.Art << ").\n";
            return CliFailed;
        }
        auftrag.PainVersion = art->painVersion;
        // Without --date, sepaVorgeschlagenesDatum proposes the date from the kind, LastCode and
        // Clock::today(); either way it is stored as yyyy-MM-dd text.
        if (!date.isValid())
            date = sepaVorgeschlagenesDatum(art->art, auftrag.LastCode, Clock::today());
        auftrag.Ausfuehrungsdatum = date.toString(QStringLiteral("yyyy-MM-dd"));

        const SepaResult result = SepaDateiNeuSchreiben(auftrag, index);
        // Notes go to err before success is checked, so they appear even when writing then fails.
        for (const QString &note : result.hinweise)
            err << note << '\n';
        if (!result.written()) {
            err << result.message << '\n';
            return CliFailed;
        }
        // When the result carries a backupPath, the last note from sepaErgebnisHinweise goes to
        // err; out receives only the written file's path.
        if (!result.backupPath.isEmpty())
            err << sepaErgebnisHinweise(result).constLast() << '\n';
        out << result.path << '\n';
    } catch (const DbError &e) {
        err << "The archive cannot be read: " << e.description() << '\n';
        return CliFailed;
    }
    return CliOk;
}

} // namespace

void addSepaCommands(QList<CliCommand> &commands)
{
    commands << CliCommand {{QStringLiteral("validate")},
                            QStringLiteral("[--schemas DIR] FILE.xml..."),
                            QStringLiteral("validates SEPA files against the schemas of DIR (default: the setting "
                                           "SchemaFolder); prints FILE<TAB>valid or the schema errors"),
                            validateCommand};
    commands << CliCommand {{QStringLiteral("recreate")},
                            QStringLiteral("SEPAINDEX --out DIR [--date YYYY-MM-DD]"),
                            QStringLiteral("writes the archived SEPA file SEPAINDEX again into DIR with a new message "
                                           "identifier; prints its path"),
                            recreateCommand};
}
