#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// The process-wide values set at start-up and read everywhere.
struct AppState
{
    static AppState &instance();
    static QString productName(); // "Zahlorix"
    static QString versionText(); // "V4.0.0" from the project version
    static QString productWebAddress();

    QString VersionText;
    QString SettingsAppName;
    QString ProductCaption;
    QString UserName;
    QString ComputerName;
    QString DatabasePath;
    QString DateFormat = QStringLiteral("dd.mm.yyyy");
    bool DatabaseOpen = false;
    bool ServerDatabase = false;
    bool LanguageDatabaseAvailable = false;
    QString LanguageCode = QStringLiteral("DE");
    QString PendingLanguage;
    QString CountryCode = QStringLiteral("GB");
    QString CurrencyFormat;
    int currencyDecimals = 2;
    QString currencySymbol;
    QString LastBankUpdate;
    int BankCount = 0;
    bool SkipIbanCheck = false;
    bool FirstRowHeaders = false;
    QString FieldSeparator = QStringLiteral(";");
    bool SepaDateiErstellt = false;

    // Start-up steps that need no window: version, settings name, user and computer,
    // database path, caption, locale values.
    void initialise(const QLocale &locale = QLocale::system());
};

// "DE" for German as spoken in Germany (Windows locale 1031), "GB" for every other locale.
QString countryCodeFor(const QLocale &locale);
// "#,##0.00 €" style format for 1 to 5 currency decimals; other counts give the count alone.
QString currencyFormatFor(int decimals, const QString &symbol);
int currencyDecimalsOf(const QLocale &locale);

// The decimals and symbol of a currency format: "#,##0.00 €" gives 2 and "€"; a bare count
// gives that many decimals and no symbol.
struct CurrencyPattern
{
    int decimals = 2;
    QString symbol = QStringLiteral("€");
};
CurrencyPattern currencyPatternOf(const QString &currencyFormat);
// An amount as windows and reports show it: the locale's separators, the pattern's decimals,
// a blank and the symbol.
QString currencyText(double value, const CurrencyPattern &pattern, const QLocale &locale = QLocale());
// The same in AppState's CurrencyFormat ("#,##0.00 €" while it is not set yet).
QString currencyText(double value);

struct WindowGeometry
{
    int left = 0;
    int top = 0;
    int width = 25000;
    int height = 15000; // twips
};
// Positions of 0 or less become 0, sizes of 0 or less 5000 twips.
WindowGeometry normalisedGeometry(int left, int top, int width, int height);
WindowGeometry geometryFromSettings();

// Calendar-quarter boundaries between two dates (31 March → 1 July gives 2).
int quarterBoundaries(const QDate &from, const QDate &to);
bool bankUpdateReminderDue(const QDate &lastUpdate, const QDate &today);
// A date text of the settings: "dd.MM.yyyy" or ISO.
QDate parseDateText(const QString &text);
// The language after the load sequence: the stored one, "DE" when no language database.
QString effectiveLanguage(const QString &stored, bool languageDatabaseAvailable);
