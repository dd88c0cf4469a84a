/*
 * Maps SourceRow's twelve text fields to column numbers through one member-pointer table, kept in
 * the order of columnNames. Also copies the import settings from the application state and formats
 * import messages and DTAUS control differences for display.
 */
#include "import/sourcerow.h"

#include "base/appstate.h"
#include "messages/messages.h"
#include "sepa/paymentrow.h"

const QStringList &SourceRow::columnNames()
{
    static const QStringList names {
        QStringLiteral("Mandat"), QStringLiteral("Name"), QStringLiteral("Verwendungszweck"),
        QStringLiteral("Betrag"), QStringLiteral("BLZ"),  QStringLiteral("Konto"),
        QStringLiteral("Land"),   QStringLiteral("IBAN"), QStringLiteral("Strasse"),
        QStringLiteral("Nr"),     QStringLiteral("PLZ"),  QStringLiteral("Ort")};
    return names;
}

namespace {
// These member pointers follow the order of columnNames, so cell(i) and setCell(i) address the
// field named columnNames()[i]. The two lists must change together.
QString SourceRow::*const kColumns[SourceRow::ColumnCount]
    = {&SourceRow::Mandat, &SourceRow::Name, &SourceRow::Verwendungszweck,
       &SourceRow::Betrag, &SourceRow::BLZ,  &SourceRow::Konto,
       &SourceRow::Land,   &SourceRow::IBAN, &SourceRow::Strasse,
       &SourceRow::Nr,     &SourceRow::PLZ,  &SourceRow::Ort};
} // namespace

QString SourceRow::cell(int column) const
{
    // A column out of range reads as empty text and is ignored on write.
    if (column < 0 || column >= ColumnCount)
        return {};
    return this->*kColumns[column];
}

void SourceRow::setCell(int column, const QString &value)
{
    if (column >= 0 && column < ColumnCount)
        this->*kColumns[column] = value;
}

ImportSettings ImportSettings::fromAppState()
{
    const AppState &state = AppState::instance();
    ImportSettings settings;
    settings.FirstRowHeaders = state.FirstRowHeaders;
    settings.FieldSeparator = state.FieldSeparator;
    settings.SkipIbanCheck = state.SkipIbanCheck;
    return settings;
}

QString ImportMessage::text() const
{
    // A count below zero appends no number; number 76 with count 3 gives its text followed by "
    // 3". Details go on a line of their own.
    QString message = MessageText(number);
    if (count >= 0)
        message += QLatin1Char(' ') + QString::number(count);
    if (!details.isEmpty())
        message += QLatin1Char('\n') + details;
    return message;
}

QLocale messageLocale()
{
    // Only the language code "GB" gives British English formatting; every other code, empty
    // included, gives German.
    return AppState::instance().LanguageCode == QLatin1String("GB") ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                                    : QLocale(QLocale::German, QLocale::Germany);
}

QString KontrollAbweichung::text() const
{
    // Cents are divided by 100 and formatted in the message locale.
    auto euro = [](qint64 cents) {
        return formatAmountText(double(cents) / 100.0, messageLocale());
    };
    // Counts and euro totals are always shown, each with its difference taken as file minus read.
    // For example, 10 records in the file and 9 read give a difference of 1. The sums of account
    // numbers and bank codes appear only when they differ.
    QString text
        = QStringLiteral(
              "E-Satz: Anzahl %1, Summe %2\nC-Sätze gelesen: Anzahl %3, Summe %4\nDifferenz: Anzahl %5, Summe %6")
              .arg(anzahlDatei)
              .arg(euro(centsDatei))
              .arg(anzahlGelesen)
              .arg(euro(centsGelesen))
              .arg(anzahlDatei - anzahlGelesen)
              .arg(euro(centsDatei - centsGelesen));
    if (kontenDatei != kontenGelesen)
        text += QStringLiteral("\nSumme der Kontonummern: E-Satz %1, C-Sätze gelesen %2")
                    .arg(kontenDatei)
                    .arg(kontenGelesen);
    if (bankleitzahlenDatei != bankleitzahlenGelesen)
        text += QStringLiteral("\nSumme der Bankleitzahlen: E-Satz %1, C-Sätze gelesen %2")
                    .arg(bankleitzahlenDatei)
                    .arg(bankleitzahlenGelesen);
    return text;
}
