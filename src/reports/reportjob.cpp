/*
 * Builds a filled band report for one print call: it resolves the report name, takes the designed
 * layout with its language overrides, reads the rows of the report's query and fills the labels
 * that depend on the call. Each report name has its own branch of queries and labels; a name the
 * layouts know but no branch handles keeps its design with no rows and ends as Ok. Bad arguments
 * and database errors end the run as Failed with a message, while an unreadable logo only adds a
 * warning.
 */
#include "reports/reportjob.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/commonhelpers.h"
#include "base/datetext.h"
#include "db/database.h"
#include "db/databases.h"
#include "reports/reportlanguage.h"
#include "reports/reportlayouts.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cerrno>

namespace {

// A bad date argument stops the report before anything is read.
struct ArgumentError
{
    QString message;
};

// parseDateText decides which texts count; an invalid result throws, which BerichtErstellen turns
// into a Failed result before any query of that report runs.
QDate dateArgument(const QString &text, const QString &what)
{
    const QDate date = parseDateText(text);
    if (!date.isValid())
        throw ArgumentError {QStringLiteral("%1 „%2“ ist kein gültiges Datum.").arg(what, text)};
    return date;
}

void readRows(ReportData &data, const QString &query, const QVariantMap &params)
{
    // Column names are taken from the record before the rows are read, so a query without rows
    // still gives its columns; each row keeps exactly as many values as the record has fields.
    QSqlQuery q = ReportConnection().execQuery(query, params);
    const QSqlRecord record = q.record();
    data.columns.clear();
    for (int i = 0; i < record.count(); ++i)
        data.columns << record.fieldName(i);
    const int count = int(record.count());
    while (q.next()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << q.value(i);
        data.rows << row;
    }
}

QVariant firstRowValue(const ReportData &data, const QString &column)
{
    const int c = data.column(column);
    // An invalid QVariant comes back for no rows, an unknown column or a first row too short, and
    // reportValueText shows it as empty text.
    return data.rows.isEmpty() || c < 0 ? QVariant() : data.rows.first().value(c);
}

struct ClientHeader
{
    QString name, strasse, ort, logo;
};

// The client's address above the statistics and the manual bookings.
ClientHeader clientHeader(const QString &holder, const QString &iban)
{
    // A client with no row for this holder and IBAN stops the report with a message; when several
    // rows match, only the first is used.
    QSqlQuery q = ReportConnection().exec(QStringLiteral("SELECT Name, Strasse, Land, PLZ, Ort, Logo FROM Anweisender "
                                                         "WHERE Kontoinhaber = :holder AND IBAN = :iban"),
                                          {{QStringLiteral("holder"), holder}, {QStringLiteral("iban"), iban}});
    if (!q.next())
        throw ArgumentError {QStringLiteral("Den Mandanten „%1“ mit der IBAN „%2“ gibt es nicht.").arg(holder, iban)};
    // A null column gives an empty string, so missing address parts simply drop out below.
    const auto text = [&](int i) {
        return q.value(i).isNull() ? QString() : q.value(i).toString();
    };
    // "DE-50674 Köln": the country marks the post code only, and empty parts leave no
    // separators behind, so a client without address gets an empty line.
    QString ort = text(3);
    // Country L, post code P and place O give "L-P O"; without a post code the country is dropped
    // and the place stands alone; with only a country the line stays empty.
    if (!ort.isEmpty() && !text(2).isEmpty())
        ort.prepend(text(2) + QLatin1Char('-'));
    if (!text(4).isEmpty())
        ort += (ort.isEmpty() ? QString() : QStringLiteral(" ")) + text(4);
    return {text(0), text(1), ort, text(5)};
}

// Why a picture could not be read, in the program's language: Qt's own reasons are English.
QString imageErrorText(const QImageReader &reader)
{
    // This follows the program's language setting in AppState, not the language the report is
    // printed in.
    const bool german = AppState::instance().LanguageCode == QLatin1String("DE");
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
        return systemErrorText(ENOENT);
    case QImageReader::UnsupportedFormatError:
        return german ? QStringLiteral("Das Bildformat wird nicht unterstützt")
                      : QStringLiteral("The image format is not supported");
    case QImageReader::InvalidDataError:
        return german ? QStringLiteral("Die Bilddaten sind fehlerhaft") : QStringLiteral("The image data are faulty");
    case QImageReader::DeviceError:
        // Only a reader on a file gives the file's error text; any other device falls through to
        // Qt's own errorString.
        if (const auto *file = qobject_cast<const QFileDevice *>(reader.device()))
            return fileErrorText(*file);
        break;
    case QImageReader::UnknownError:
        break;
    }
    return reader.errorString();
}

void loadLogo(BerichtErgebnis &result, const QString &path)
{
    // A report without a logo path is not a failure and adds no warning.
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    QImage image = reader.read();
    // A picture that cannot be read leaves the logo empty and adds a warning; the report is still
    // built.
    if (image.isNull()) {
        result.warnings
            << QStringLiteral("Das Bild %1 kann nicht geladen werden: %2").arg(path, imageErrorText(reader));
        return;
    }
    result.report.data.logo = image;
}

} // namespace

BerichtErgebnis BerichtErstellen(const BerichtAuftrag &auftrag, const QString &languageCode)
{
    BerichtErgebnis result;
    // An unknown name returns before any layout is loaded, leaving the report empty.
    const QString name = ReportLayouts::canonicalName(auftrag.Bericht);
    if (name.isEmpty()) {
        result.status = BerichtErgebnis::Status::UnknownReport;
        result.message = QStringLiteral("Den Bericht „%1“ gibt es nicht.").arg(auftrag.Bericht);
        return result;
    }
    ReportLayout &layout = result.report.layout;
    ReportData &data = result.report.data;
    layout = ReportLayouts::design(name);
    // BerichtAnpassen runs before any labels are filled, so the texts set below replace the
    // captions from the language database; it may also change layout.languageCode, which the date
    // and amount texts below then use.
    BerichtAnpassen(layout, name, languageCode);
    data.printDate = Clock::today();
    const auto text = [&](const QString &control, const QString &german) {
        return Berichtstext(name, control, german, languageCode);
    };
    // Reads the first data row, so it is only used after the branch's readRows.
    const auto setFromFirstRow = [&](const QString &label, const QString &column, ReportFormat format) {
        layout.setText(label, reportValueText(firstRowValue(data, column), format, layout.languageCode));
    };
    const auto setClient = [&](const ClientHeader &client, const QDate &from, const QDate &to) {
        layout.setText(QStringLiteral("lblKontoinhaber"), auftrag.Kontoinhaber);
        layout.setText(QStringLiteral("lblName"), client.name);
        layout.setText(QStringLiteral("lblStrasse"), client.strasse);
        layout.setText(QStringLiteral("lblOrt"), client.ort);
        layout.setText(QStringLiteral("lblZeitraum"),
                       shownDateText(from, layout.languageCode) + QStringLiteral(" - ")
                           + shownDateText(to, layout.languageCode));
    };

    try {
        if (name == QLatin1String("rptBegleitzettelSEPA")) {
            readRows(data, QStringLiteral("qryprmSEPAListe"), {{QStringLiteral("prmIndex"), auftrag.SepaIndex}});
            // An index without archived rows ends as NoData before any label is filled.
            if (data.rows.isEmpty()) {
                result.status = BerichtErgebnis::Status::NoData;
                result.message
                    = QStringLiteral("Im Archiv gibt es keine Datei mit dem Index %1.").arg(auftrag.SepaIndex);
                return result;
            }
            if (auftrag.Datei) {
                // Each amount is rounded to cents before adding, so 0.1 and 0.2 add up to exactly
                // 30 cents rather than a floating-point sum slightly off 0.3.
                qint64 cents = 0;
                const int betrag = data.column(QStringLiteral("Betrag"));
                // Without a Betrag column the index is -1, every value is invalid and the sum
                // stays 0.
                for (const QVariantList &row : std::as_const(data.rows))
                    cents += qRound64(row.value(betrag).toDouble() * 100.0);
                const QList<QPair<QString, QVariant>> header {
                    {QStringLiteral("NachrichtenID"), auftrag.Datei->NachrichtenID},
                    {QStringLiteral("Ausfuehrungsdatum"), auftrag.Datei->Ausfuehrungsdatum},
                    {QStringLiteral("DatumAnlage"), auftrag.Datei->Erstellt},
                    {QStringLiteral("AnzahlDatensaetze"), data.rows.size()},
                    {QStringLiteral("Kontrollsumme"), double(cents) / 100.0}};
                // Every row gets the written file's values, so the labels filled from the first
                // row below show that file; a column the query lacks, or a row too short for it,
                // is skipped.
                for (const auto &[column, value] : header) {
                    const int c = data.column(column);
                    for (QVariantList &row : data.rows) {
                        if (c >= 0 && c < row.size())
                            row[c] = value;
                    }
                }
            }
            // Only the first row's Art decides: DD picks the Lastschrift caption, anything else,
            // including no Art column, the Überweisung caption.
            const bool lastschrift = firstRowValue(data, QStringLiteral("Art")).toString() == QLatin1String("DD");
            const QString headline
                = text(QStringLiteral("txtBegleitschreiben"), QStringLiteral("Datenträger Begleitschreiben"))
                + QLatin1Char('\n')
                + (lastschrift ? text(QStringLiteral("txtLastschrift"), QStringLiteral("Lastschrift (SEPA)"))
                               : text(QStringLiteral("txtUeberweisung"), QStringLiteral("Überweisung (SEPA)")));
            layout.setText(QStringLiteral("lblUeberschrift"), headline);
            layout.setText(QStringLiteral("lblUeberschrift1"), headline);
            loadLogo(result, firstRowValue(data, QStringLiteral("logo")).toString());
            // txtInitiator and txtKreditor both show the Kreditor column.
            setFromFirstRow(QStringLiteral("txtInitiator"), QStringLiteral("Kreditor"), ReportFormat::Text);
            // DatumAnlage is shown with its time, the execution date below without.
            setFromFirstRow(QStringLiteral("txtDatumAnlage"), QStringLiteral("DatumAnlage"), ReportFormat::DateTime);
            setFromFirstRow(QStringLiteral("txtAnzahlDatensaetze"), QStringLiteral("AnzahlDatensaetze"),
                            ReportFormat::Text);
            setFromFirstRow(QStringLiteral("txtKontrollsumme"), QStringLiteral("Kontrollsumme"), ReportFormat::Amount);
            setFromFirstRow(QStringLiteral("txtNachrichtenID"), QStringLiteral("NachrichtenID"), ReportFormat::Text);
            setFromFirstRow(QStringLiteral("txtKreditor"), QStringLiteral("Kreditor"), ReportFormat::Text);
            setFromFirstRow(QStringLiteral("txtKreditorIBAN"), QStringLiteral("KreditorIBAN"), ReportFormat::Text);
            setFromFirstRow(QStringLiteral("txtKreditorBIC"), QStringLiteral("KreditorBIC"), ReportFormat::Text);
            setFromFirstRow(QStringLiteral("txtAusfuehrungsdatum"), QStringLiteral("Ausfuehrungsdatum"),
                            ReportFormat::Date);
        } else if (name == QLatin1String("rptBuchungsUebersicht")) {
            readRows(data, QStringLiteral("qryrptBuchungsUebersicht"),
                     {{QStringLiteral("prmIBAN"), auftrag.IBAN}, {QStringLiteral("prmMandat"), auftrag.Kontoinhaber}});
            loadLogo(result, auftrag.Logo);
            layout.setText(QStringLiteral("lblMandat"), auftrag.Kontoinhaber);
            layout.setText(QStringLiteral("lblEmpfaenger"), auftrag.Name);
            layout.setText(QStringLiteral("lblIBAN"), auftrag.IBAN);
        } else if (name == QLatin1String("rptBuchungsUebersichtAnweisender")) {
            readRows(data, QStringLiteral("qryrptBuchungsUebersichtAnweisender"),
                     {{QStringLiteral("prmIBAN"), auftrag.IBAN},
                      {QStringLiteral("prmKontoinhaber"), auftrag.Kontoinhaber},
                      {QStringLiteral("prmSepaID"), auftrag.Schluessel}});
            loadLogo(result, auftrag.Logo);
            layout.setText(QStringLiteral("lblMandant"), auftrag.Kontoinhaber);
            layout.setText(QStringLiteral("lblIBAN"), auftrag.IBAN);
            layout.setText(QStringLiteral("lblSEPAID"), auftrag.Schluessel);
        } else if (name == QLatin1String("rptStatistik")) {
            // Both dates are checked and the client looked up before the query runs, so a bad
            // argument reads no rows.
            const QDate from = dateArgument(auftrag.DatumVon, QStringLiteral("Das Datum von"));
            const QDate to = dateArgument(auftrag.DatumBis, QStringLiteral("Das Datum bis"));
            const ClientHeader client = clientHeader(auftrag.Kontoinhaber, auftrag.IBAN);
            readRows(data, QStringLiteral("qrySepaStatistik_Gruppierung"),
                     {{QStringLiteral("prmDatumVon"), from},
                      {QStringLiteral("prmDatumBis"), to},
                      {QStringLiteral("prmKontoinhaber"), auftrag.Kontoinhaber},
                      {QStringLiteral("prmEmpfaenger"), auftrag.Name},
                      {QStringLiteral("prmFibukonto"), auftrag.Fibukonto}});
            loadLogo(result, client.logo);
            setClient(client, from, to);
        } else if (name == QLatin1String("rptBuchungManuell")) {
            const QDate from = dateArgument(auftrag.DatumVon, QStringLiteral("Das Datum von"));
            const QDate to = dateArgument(auftrag.DatumBis, QStringLiteral("Das Datum bis"));
            const ClientHeader client = clientHeader(auftrag.Kontoinhaber, auftrag.IBAN);
            readRows(data, QStringLiteral("qryBuchungen"),
                     {{QStringLiteral("prmDatumVon"), from},
                      {QStringLiteral("prmDatumBis"), to},
                      {QStringLiteral("prmMandant"), auftrag.Kontoinhaber},
                      {QStringLiteral("prmArchivJN"), auftrag.Archiv}});
            loadLogo(result, client.logo);
            QString headline = text(QStringLiteral("txtManuelleBuchung"), QStringLiteral("Manuelle Buchung"));
            // The appended text is looked up like the headline; the German default brings its own
            // leading space.
            if (auftrag.Archiv)
                headline += text(QStringLiteral("txtArchiv"), QStringLiteral(" (Archiv)"));
            layout.setText(QStringLiteral("lblUeberschrift"), headline);
            layout.setText(QStringLiteral("lblUeberschrift1"), headline);
            setClient(client, from, to);
        } else if (name == QLatin1String("rptSepaUe")) {
            // Set first, so it stays true even when the index is rejected or no rows are found.
            result.alwaysPreview = true;
            bool isNumber = false;
            // Surrounding spaces are allowed; empty text or text with other characters is not a
            // number and stops the report.
            const qint32 index = auftrag.Schluessel.trimmed().toInt(&isNumber);
            if (!isNumber)
                throw ArgumentError {QStringLiteral("Der Archivindex „%1“ ist keine Zahl.").arg(auftrag.Schluessel)};
            readRows(data, QStringLiteral("qryrptSepaUeberweisung"),
                     {{QStringLiteral("prmSEPAIndex"), index}, {QStringLiteral("prmIBAN"), auftrag.IBAN}});
            // Only this report and the accompanying sheet end as NoData without rows; the other
            // reports end as Ok even when their query returns nothing.
            if (data.rows.isEmpty()) {
                result.status = BerichtErgebnis::Status::NoData;
                result.message = QStringLiteral("Die Datei mit dem Index %1 enthält keine Buchung an die IBAN „%2“.")
                                     .arg(index)
                                     .arg(auftrag.IBAN);
                return result;
            }
        }
    } catch (const ArgumentError &error) {
        // The early returns above keep their own status; only thrown errors reach here and become
        // Failed, with the database's description added for a DbError.
        result.status = BerichtErgebnis::Status::Failed;
        result.message = error.message;
        return result;
    } catch (const DbError &error) {
        result.status = BerichtErgebnis::Status::Failed;
        result.message
            = QStringLiteral("Die Daten des Berichts können nicht gelesen werden: %1").arg(error.description());
        return result;
    }
    result.status = BerichtErgebnis::Status::Ok;
    return result;
}
