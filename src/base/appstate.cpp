/*
 * Holds process-wide start-up state and the helpers that derive or read its values. It provides
 * the AppState singleton and its product constants, a locale-based country code, and currency
 * formats built, parsed and printed. It also reads window geometry from the settings, applies the
 * quarter rule for the bank-update reminder, parses date text and chooses the language. initialise
 * fills the fields from the settings, the system and the locale. currencyText(double) later reads
 * the CurrencyFormat that initialise stores.
 */
#include "base/appstate.h"

#include "base/settings.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#define ZX_STR2(x) #x
#define ZX_STR(x) ZX_STR2(x)

AppState &AppState::instance()
{
    // A function-local static: created on the first call, and every caller gets the same object.
    static AppState state;
    return state;
}

QString AppState::productName()
{
    return QStringLiteral("Zahlorix");
}

QString AppState::versionText()
{
    // Numbers without leading zeros, as the version is shown everywhere.
    return QStringLiteral("V%1.%2.%3")
        .arg(QString::number(ZAHLORIX_VERSION_MAJOR), QString::number(ZAHLORIX_VERSION_MINOR),
             QString::number(ZAHLORIX_VERSION_PATCH));
}

QString AppState::productWebAddress()
{
    return QStringLiteral("http://www.korvelt.de/zahlorix");
}

namespace {
QString loginName()
{
    // Takes the login name from the password database entry of the real user id, and falls back to
    // the USER environment variable when there is no entry; both are cut to 255 characters.
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(255);
    return qEnvironmentVariable("USER").left(255);
}
} // namespace

void AppState::initialise(const QLocale &locale)
{
    VersionText = versionText();
    SettingsAppName = Settings::applicationName();
    UserName = loginName();
    ComputerName = QSysInfo::machineHostName().left(15);
    DatabasePath = Settings::read(QStringLiteral("DB"));
    DateFormat = QStringLiteral("dd.mm.yyyy");
    ProductCaption = productName();
    // Order matters: CurrencyFormat is built from the decimals and symbol set on the two lines
    // before it.
    CountryCode = countryCodeFor(locale);
    currencyDecimals = currencyDecimalsOf(locale);
    currencySymbol = locale.currencySymbol(QLocale::CurrencySymbol);
    CurrencyFormat = currencyFormatFor(currencyDecimals, currencySymbol);
}

QString countryCodeFor(const QLocale &locale)
{
    // Only German together with Germany gives DE; German in Austria, for example, gives GB.
    return locale.language() == QLocale::German && locale.territory() == QLocale::Germany ? QStringLiteral("DE")
                                                                                          : QStringLiteral("GB");
}

QString currencyFormatFor(int decimals, const QString &symbol)
{
    // For example, 2 and "€" give "#,##0.00 €", 0 gives "0" and 7 gives "7".
    if (decimals < 1 || decimals > 5)
        return QString::number(decimals);
    return QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0')) + QLatin1Char(' ') + symbol;
}

CurrencyPattern currencyPatternOf(const QString &currencyFormat)
{
    // "#,##0.00 €": the zeros after the point are the decimals, the rest the symbol.
    static const QRegularExpression pattern(QStringLiteral("^#,##0\\.(0+) (.*)$"));
    CurrencyPattern result;
    // Reads back what currencyFormatFor builds: "#,##0.000 CHF" gives 3 and "CHF". Any other text
    // is taken as a bare count: "0" gives 0 decimals and no symbol, and non-numeric text gives 0
    // through toInt.
    if (const auto match = pattern.match(currencyFormat); match.hasMatch()) {
        result.decimals = int(match.captured(1).size());
        result.symbol = match.captured(2);
    } else {
        result.decimals = currencyFormat.toInt();
        result.symbol.clear();
    }
    return result;
}

QString currencyText(double value, const CurrencyPattern &pattern, const QLocale &locale)
{
    const QString number = locale.toString(value, 'f', pattern.decimals);
    // Without a symbol there is no trailing blank either.
    return pattern.symbol.isEmpty() ? number : number + QLatin1Char(' ') + pattern.symbol;
}

QString currencyText(double value)
{
    const QString &format = AppState::instance().CurrencyFormat;
    // An empty format falls back to the CurrencyPattern defaults of 2 decimals and "€".
    return currencyText(value, format.isEmpty() ? CurrencyPattern() : currencyPatternOf(format));
}

int currencyDecimalsOf(const QLocale &locale)
{
    // QLocale knows the currency digits only through its formatting: count the decimals of a
    // formatted amount.
    const QString text = locale.toCurrencyString(0.5, QStringLiteral("X"));
    const int point = text.indexOf(locale.decimalPoint());
    if (point < 0)
        return 0;
    int digits = 0;
    for (int i = point + int(locale.decimalPoint().size()); i < text.size() && text.at(i).isDigit(); ++i)
        ++digits;
    return digits;
}

WindowGeometry normalisedGeometry(int left, int top, int width, int height)
{
    WindowGeometry g;
    g.left = left > 0 ? left : 0;
    g.top = top > 0 ? top : 0;
    // Sizes of 0 or less become 5000, not the struct defaults of 25000 and 15000.
    g.width = width > 0 ? width : 5000;
    g.height = height > 0 ? height : 5000;
    return g;
}

WindowGeometry geometryFromSettings()
{
    // The keys' defaults come from Settings::defaultValue.
    const auto number = [](const char *key) {
        bool ok = false;
        // A missing or unreadable number counts as 0, which normalisedGeometry turns into position
        // 0 or size 5000.
        const int value = Settings::read(QString::fromLatin1(key)).toInt(&ok);
        return ok ? value : 0;
    };
    return normalisedGeometry(number("MainLeft"), number("MainTop"), number("MainWidth"), number("MainHeight"));
}

int quarterBoundaries(const QDate &from, const QDate &to)
{
    const auto quarterIndex = [](const QDate &d) {
        // Each quarter gets a running index: 31 March of year Y gives 4Y and 1 July gives 4Y+2, so
        // the difference is 2.
        return d.year() * 4 + (d.month() - 1) / 3;
    };
    return quarterIndex(to) - quarterIndex(from);
}

bool bankUpdateReminderDue(const QDate &lastUpdate, const QDate &today)
{
    // At least two quarter boundaries are needed. An update in January with today in April gives
    // 1, so no reminder is due; today in July gives 2, so it is due. An invalid last-update date
    // never triggers a reminder.
    return lastUpdate.isValid() && quarterBoundaries(lastUpdate, today) > 1;
}

QDate parseDateText(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2,4})"));
    if (const auto m = german.match(t); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years below 30 land in the 2000s and the rest in the 1900s: "05.03.29" gives
        // 2029 and "05.03.30" gives 1930. The pattern is anchored only at the start, so trailing
        // text such as a time is ignored.
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    }
    // Otherwise the first ten characters are read as an ISO yyyy-MM-dd date; anything else gives
    // an invalid QDate.
    QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
    return iso;
}

QString effectiveLanguage(const QString &stored, bool languageDatabaseAvailable)
{
    // Without a language database the result is always DE. Otherwise only "GB", in any letter
    // case, gives GB, and every other stored value gives DE.
    if (!languageDatabaseAvailable)
        return QStringLiteral("DE");
    return stored.compare(QLatin1String("GB"), Qt::CaseInsensitive) == 0 ? QStringLiteral("GB") : QStringLiteral("DE");
}
