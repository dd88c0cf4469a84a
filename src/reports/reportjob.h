#pragma once

#include "reports/bandreport.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One call of the print procedure: the report and the arguments its data and labels take.
// Texts a report does not use stay empty; dates are "dd.MM.yyyy" or ISO text.
struct BerichtAuftrag
{
    QString Bericht; // rptBegleitzettelSEPA, rptBuchungsUebersicht, ...
    bool Vorschau = true; // false prints at once on the default printer
    qint32 SepaIndex = 0; // archive index of the accompanying sheet
    QString IBAN;
    QString Name; // the payee's account holder, or the payee pattern of the statistics
    QString Kontoinhaber; // mandate reference of the payee overview, else the client's holder
    QString Schluessel; // creditor identifier, or the archive index of the bank voucher
    QString DatumVon = QStringLiteral("01.01.2000");
    QString DatumBis = QStringLiteral("31.12.2999");
    QString Fibukonto; // account pattern of the statistics, "*" for every account
    bool Archiv = false; // bookings already taken into a SEPA file
    QString Logo; // picture file of the payee and client overviews
    // The accompanying sheet of a file written again from the archive: it describes that file
    // (its identifier, dates, and the count and sum of the rows it was written from), not the
    // archived header.
    struct GeschriebeneDatei
    {
        QString NachrichtenID;
        QDate Ausfuehrungsdatum;
        QDateTime Erstellt;
    };
    std::optional<GeschriebeneDatei> Datei;
};

// The report ready to be shown, printed or saved, or why there is none.
struct BerichtErgebnis
{
    enum class Status {
        Ok,
        UnknownReport,
        NoData, // the accompanying sheet of an index that is not archived, a voucher without rows
        Failed, // the data could not be read: message says why
    };
    Status status = Status::Failed;
    QString message;
    // Steps that failed without stopping the report (a logo that cannot be loaded).
    QStringList warnings;
    // The bank voucher is only ever previewed.
    bool alwaysPreview = false;
    BandReport report;

    bool ok() const { return status == Status::Ok; }
};

// Reads the report's data through ReportConnection, lays it out in the language (German
// unless languageCode names another and the language database is there) and fills the labels
// that depend on the call.
BerichtErgebnis BerichtErstellen(const BerichtAuftrag &auftrag, const QString &languageCode);
