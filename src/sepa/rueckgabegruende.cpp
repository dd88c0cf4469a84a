/*
 * Holds the table of SEPA return reason codes and answers lookups from it. kRows is the fixed
 * source; build() turns it into QStrings once, on the first call of rueckgabeGruende(), and every
 * lookup walks that cached list in order. Input codes are trimmed and compared without case. The
 * text and repeat-collection answers both go through rueckgabeGrund, so an unknown or empty code
 * yields a fallback text and false. Pointers handed out by rueckgabeGrund point into the static
 * list and stay valid for the whole run.
 */
#include "sepa/rueckgabegruende.h"

#include "sepa/sepalanguage.h"

namespace {

// A plain literal row held as const char pointers so the table can be constexpr. Codes are ASCII
// and read as Latin-1; the German texts contain umlauts and are read as UTF-8 in build().
struct Row
{
    const char *code;
    const char *de;
    const char *en;
    // Copied into RueckgabeGrund::erneutEinziehbar; in the table below it is true only for AM04,
    // ED05, MS03, TECH and TM01.
    bool again;
};

// Only reasons that may clear up by themselves allow a new collection: missing funds, a
// reason the debtor's bank withholds (some countries report missing funds so), a technical
// failure or a settlement or cut-off problem of the banks.
constexpr Row kRows[] = {
    {"AC01", "IBAN fehlerhaft", "Incorrect account number (IBAN)", false},
    {"AC03", "Konto des Zahlungsempfängers ungültig", "Invalid creditor account number", false},
    {"AC04", "Konto erloschen", "Account closed", false},
    {"AC06", "Konto gesperrt", "Account blocked", false},
    {"AC13", "Kontoart erlaubt die Lastschrift nicht (Verbraucherkonto)", "Debtor account type not allowed (consumer)",
     false},
    {"AG01", "Lastschrift auf diesem Konto nicht erlaubt", "Transaction forbidden on this account", false},
    {"AG02", "Ungültiger Geschäftsvorfall oder fehlerhaftes Dateiformat", "Invalid bank operation code", false},
    {"AM01", "Betrag null", "Amount is zero", false},
    {"AM02", "Betrag nicht erlaubt", "Amount not allowed", false},
    {"AM04", "Deckung unzureichend", "Insufficient funds", true},
    {"AM05", "Doppelte Einreichung", "Duplicate collection", false},
    {"BE01", "Name und Konto passen nicht zusammen", "Debtor name does not match the account", false},
    {"BE04", "Anschrift des Zahlungsempfängers fehlt", "Creditor address missing", false},
    {"BE05", "Gläubiger-Identifikationsnummer unbekannt", "Unrecognised initiating party (creditor identifier)", false},
    {"CNOR", "Bank des Zahlungsempfängers nicht erreichbar", "Creditor bank not registered", false},
    {"CURR", "Falsche Währung", "Incorrect currency", false},
    {"CUST", "Abgelehnt auf Wunsch des Zahlungspflichtigen", "Refused by the debtor", false},
    {"DNOR", "Bank des Zahlungspflichtigen nicht erreichbar", "Debtor bank not registered", false},
    {"DUPL", "Doppelte Zahlung", "Duplicate payment", false},
    {"ED05", "Verrechnung fehlgeschlagen", "Settlement failed", true},
    {"FF01", "Dateiformat fehlerhaft", "Invalid file format", false},
    {"FF05", "Lastschriftart ungültig", "Invalid local instrument", false},
    {"FOCR", "Rückruf auf Antrag des Zahlungsempfängers", "Following a cancellation request", false},
    {"FRAD", "Betrugsverdacht", "Fraudulent origin", false},
    {"MD01", "Kein gültiges Mandat", "No mandate", false},
    {"MD02", "Mandatsdaten fehlen oder sind fehlerhaft", "Missing or incorrect mandate data", false},
    {"MD06", "Erstattung auf Verlangen des Zahlungspflichtigen", "Refund requested by the debtor", false},
    {"MD07", "Kontoinhaber verstorben", "Debtor deceased", false},
    {"MS02", "Widerspruch des Zahlungspflichtigen ohne Angabe von Gründen", "Refused by the debtor, no reason given",
     false},
    {"MS03", "Grund von der Bank nicht angegeben", "Reason not specified by the bank", true},
    {"NARR", "Grund im Zusatztext", "Reason in the narrative", false},
    {"RC01", "BIC fehlerhaft", "Incorrect bank identifier (BIC)", false},
    {"RR01", "Konto oder Identifikation des Zahlungspflichtigen fehlt", "Missing debtor account or identification",
     false},
    {"RR02", "Name oder Anschrift des Zahlungspflichtigen fehlt", "Missing debtor name or address", false},
    {"RR03", "Name oder Anschrift des Zahlungsempfängers fehlt", "Missing creditor name or address", false},
    {"RR04", "Aufsichtsrechtliche Gründe", "Regulatory reason", false},
    {"SL01", "Sperre durch einen Dienst der Bank des Zahlungspflichtigen", "Blocked by a service of the debtor's bank",
     false},
    {"TECH", "Technisches Problem", "Technical problem", true},
    {"TM01", "Einreichungsfrist überschritten", "Cut-off time exceeded", true},
    {"UPAY", "Zahlung nicht geschuldet", "Undue payment", false},
};

// Converts the rows in table order, so the list keeps the alphabetical order of kRows that callers
// rely on. A new row must be inserted at its sorted place.
QList<RueckgabeGrund> build()
{
    QList<RueckgabeGrund> list;
    for (const Row &row : kRows)
        list << RueckgabeGrund {QString::fromLatin1(row.code), QString::fromUtf8(row.de), QString::fromUtf8(row.en),
                                row.again};
    return list;
}

} // namespace

QString RueckgabeGrund::text() const
{
    // Any language code other than exactly "DE" (compared with case) gets the English text.
    return AppState::instance().LanguageCode == QLatin1String("DE") ? textDe : textEn;
}

const QList<RueckgabeGrund> &rueckgabeGruende()
{
    // Built on the first call only; a function-local static is initialised once even when the
    // first calls are concurrent.
    static const QList<RueckgabeGrund> list = build();
    return list;
}

const RueckgabeGrund *rueckgabeGrund(const QString &code)
{
    // Trimming lets a code read with surrounding blanks match, and the case-insensitive compare
    // lets " am04" find AM04. The scan is linear over the 40 entries.
    const QString wanted = code.trimmed();
    for (const RueckgabeGrund &grund : rueckgabeGruende()) {
        if (grund.code.compare(wanted, Qt::CaseInsensitive) == 0)
            return &grund;
    }
    return nullptr;
}

QString rueckgabeGrundText(const QString &code)
{
    // The code is shown as the table spells it, so " am04 " gives "AM04" followed by the text in
    // the program's language.
    if (const RueckgabeGrund *grund = rueckgabeGrund(code))
        return grund->code + QLatin1Char(' ') + grund->text();
    const QString unknown = sepaTx("unbekannter Grund", "unknown reason");
    // An unknown code keeps its trimmed input spelling: " xy99 " gives "xy99" followed by the
    // fallback text. Blanks alone give the fallback text only.
    return code.trimmed().isEmpty() ? unknown : code.trimmed() + QLatin1Char(' ') + unknown;
}

bool rueckgabeErneutEinziehbar(const QString &code)
{
    const RueckgabeGrund *grund = rueckgabeGrund(code);
    // The null check comes first, so an unknown code gives false.
    return grund && grund->erneutEinziehbar;
}
