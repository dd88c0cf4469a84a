/*
 * Implements the report command. It resolves the report name, collects the options into a
 * BerichtAuftrag, and checks that the arguments the chosen report needs are present. It then
 * builds the report with BerichtErstellen in the application's language and renders it to PDF
 * through BandRenderer. On success it prints the PDF path and the page count, separated by a tab.
 * addReportCommands takes the shared description, attaches this function as run, and marks the
 * command as one that renders reports.
 */
#include "cli/cli.h"

#include "base/appstate.h"
#include "reports/bandrenderer.h"
#include "reports/reportjob.h"
#include "reports/reportlayouts.h"

#include <QDate>

namespace {

// Which arguments each report cannot do without.
struct Needs
{
    bool index = false;
    bool iban = false;
    bool holder = false;
    bool key = false;
};

// Any report not named here needs --iban and --holder.
Needs needsOf(const QString &report)
{
    if (report == QLatin1String("rptBegleitzettelSEPA"))
        return {true, false, false, false};
    if (report == QLatin1String("rptBuchungsUebersichtAnweisender"))
        return {false, true, true, true};
    if (report == QLatin1String("rptSepaUe"))
        return {false, true, false, true};
    return {false, true, true, false};
}

int reportCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QStringList args = arguments;
    if (args.isEmpty()) {
        err << "report needs a report name: " << ReportLayouts::names().join(QStringLiteral(", ")) << ".\n";
        return CliUsage;
    }
    // The first argument is the report name and the rest are options. canonicalName returns an
    // empty string for an unknown name.
    const QString report = ReportLayouts::canonicalName(args.takeFirst());
    if (report.isEmpty()) {
        err << "Unknown report. Reports: " << ReportLayouts::names().join(QStringLiteral(", ")) << ".\n";
        return CliUsage;
    }

    bool ok = true;
    QString pdf, index, from, to;
    BerichtAuftrag auftrag;
    auftrag.Bericht = report;
    auftrag.Vorschau = false;
    const bool hasPdf = takeOption(args, QStringLiteral("--pdf"), &pdf, &ok);
    const bool hasIndex = takeOption(args, QStringLiteral("--index"), &index, &ok);
    const bool hasIban = takeOption(args, QStringLiteral("--iban"), &auftrag.IBAN, &ok);
    // --name is never required; for the statistics report it defaults to "*" below.
    takeOption(args, QStringLiteral("--name"), &auftrag.Name, &ok);
    const bool hasHolder = takeOption(args, QStringLiteral("--holder"), &auftrag.Kontoinhaber, &ok);
    const bool hasKey = takeOption(args, QStringLiteral("--key"), &auftrag.Schluessel, &ok);
    const bool hasFrom = takeOption(args, QStringLiteral("--from"), &from, &ok);
    const bool hasTo = takeOption(args, QStringLiteral("--to"), &to, &ok);
    const bool hasAccount = takeOption(args, QStringLiteral("--account"), &auftrag.Fibukonto, &ok);
    auftrag.Archiv = takeFlag(args, QStringLiteral("--archive"));
    if (!ok) {
        err << "An option is missing its value.\n";
        return CliUsage;
    }
    if (!args.isEmpty()) {
        err << "Unknown arguments: " << args.join(QLatin1Char(' ')) << '\n';
        return CliUsage;
    }
    if (!hasPdf || pdf.isEmpty()) {
        err << "report needs --pdf FILE.\n";
        return CliUsage;
    }
    const Needs needs = needsOf(report);
    QStringList missing;
    // All missing arguments are gathered so that one message names them together, for example
    // "rptSepaUe needs --iban, --key.".
    if (needs.index && !hasIndex)
        missing << QStringLiteral("--index");
    if (needs.iban && !hasIban)
        missing << QStringLiteral("--iban");
    if (needs.holder && !hasHolder)
        missing << QStringLiteral("--holder");
    if (needs.key && !hasKey)
        missing << QStringLiteral("--key");
    if (!missing.isEmpty()) {
        err << report << " needs " << missing.join(QStringLiteral(", ")) << ".\n";
        return CliUsage;
    }
    if (hasIndex) {
        // ok was true after the option check, and toInt now overwrites it with the outcome of the
        // number parse.
        auftrag.SepaIndex = index.toInt(&ok);
        if (!ok) {
            err << "--index needs a number.\n";
            return CliUsage;
        }
    }
    // --from and --to share one check. Each given date is read as ISO and stored as dd.MM.yyyy,
    // the form the order carries.
    for (const auto &[given, text, target] :
         {std::tuple {hasFrom, from, &auftrag.DatumVon}, std::tuple {hasTo, to, &auftrag.DatumBis}}) {
        if (!given)
            continue;
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid()) {
            err << "Dates are written YYYY-MM-DD: " << text << '\n';
            return CliUsage;
        }
        *target = date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    // Without a pattern the statistics take every payee and every account.
    if (report == QLatin1String("rptStatistik")) {
        if (auftrag.Name.isEmpty())
            auftrag.Name = QStringLiteral("*");
        // An empty --account counts as not given.
        if (!hasAccount || auftrag.Fibukonto.isEmpty())
            auftrag.Fibukonto = QStringLiteral("*");
    }

    // The report speaks the language the command line took from the settings.
    const BerichtErgebnis result = BerichtErstellen(auftrag, AppState::instance().LanguageCode);
    for (const QString &warning : result.warnings)
        err << warning << '\n';
    if (!result.ok()) {
        err << result.message << '\n';
        return CliFailed;
    }
    // Rendering happens only after BerichtErstellen succeeded. A failed PDF write returns
    // CliFailed with the renderer's error text.
    const BandRenderer renderer(result.report);
    QString error;
    if (!renderer.writePdf(pdf, &error)) {
        err << error << '\n';
        return CliFailed;
    }
    out << pdf << '\t' << renderer.pageCount() << '\n';
    return CliOk;
}

} // namespace

void addReportCommands(QList<CliCommand> &commands)
{
    CliCommand command = reportCommandDescription();
    command.run = reportCommand;
    command.rendersReports = true;
    commands << command;
}
