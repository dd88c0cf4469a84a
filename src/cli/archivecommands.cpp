#include "cli/cli.h"

#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"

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
}
