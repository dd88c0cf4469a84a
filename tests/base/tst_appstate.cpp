/*
 * Tests the program-wide settings and state: settings kept in an INI file inside the data folder,
 * case-insensitive keys with built-in defaults, version and name texts, country code and currency
 * format derived from a locale, normalised window geometry, the quarterly reminder, date parsing,
 * language fallback and message texts. Each test that touches settings or messages creates its own
 * TestHome, which points the data folder at a fresh place, and the tests that need a database open
 * it explicitly. The pure helpers are tested without any home. Some tests set LanguageCode on the
 * shared AppState instance before calling MessageText, since the text returned depends on it.
 */
#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "messages/messages.h"
#include "support/testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTest>

class TestAppState : public QObject
{
    Q_OBJECT

private slots:
    void settingsLiveInTheDataFolder()
    {
        TestHome home;
        QCOMPARE(Settings::applicationName(), QStringLiteral("Zahlorix V4.0.0"));
        // The settings file is named after the application name and lies directly in the home's
        // data folder.
        QCOMPARE(Settings::filePath(), home.path(QStringLiteral("Zahlorix V4.0.0.ini")));
        SaveSetting(QStringLiteral("Mainleft"), QStringLiteral("1234"));
        QVERIFY(QFile::exists(Settings::filePath()));
        QSettings raw(Settings::filePath(), QSettings::IniFormat);
        // Written keys land lower-cased in the Settings group: "Mainleft" is stored as
        // "Settings/mainleft".
        QCOMPARE(raw.value(QStringLiteral("Settings/mainleft")).toString(), QStringLiteral("1234"));
    }

    void keysAreComparedWithoutCase()
    {
        TestHome home;
        SaveSetting(QStringLiteral("Mainleft"), QStringLiteral("720"));
        QCOMPARE(ReadSetting(QStringLiteral("MainLeft"), QStringLiteral("0")), QStringLiteral("720"));
        QCOMPARE(ReadSetting(QStringLiteral("MAINLEFT"), QStringLiteral("0")), QStringLiteral("720"));
        // Saving under a different case overwrites the same entry instead of adding a second one.
        SaveSetting(QStringLiteral("MAINLEFT"), QStringLiteral("1440"));
        QCOMPARE(ReadSetting(QStringLiteral("mainleft"), QStringLiteral("0")), QStringLiteral("1440"));
    }

    void defaultsOfMissingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("MainLeft") << "MainLeft"
                                  << "0";
        QTest::newRow("MainTop") << "MainTop"
                                 << "0";
        QTest::newRow("MainWidth") << "MainWidth"
                                   << "25000";
        QTest::newRow("MainHeight") << "MainHeight"
                                    << "15000";
        QTest::newRow("Language") << "Language"
                                  << "DE";
        // The LastUpdate default is today's date from the fixed clock, in dd.MM.yyyy form.
        QTest::newRow("LastUpdate") << "LastUpdate"
                                    << "13.12.2026";
        QTest::newRow("BackupSending") << "BackupSending"
                                       << "False";
        QTest::newRow("MakerMailServer") << "MakerMailServer"
                                         << "";
        QTest::newRow("MakerMailPassword") << "MakerMailPassword"
                                           << "";
        QTest::newRow("LW_Opt") << "LW_Opt"
                                << "0";
    }

    void defaultsOfMissingKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TestHome home;
        Clock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        QCOMPARE(Settings::read(key), expected);
        // For a missing key, the default passed to ReadSetting wins over the built-in one.
        QCOMPARE(ReadSetting(key, QStringLiteral("given")), QStringLiteral("given"));
    }

    void databasePathDefaultsToTheDataFolder()
    {
        TestHome home;
        // Without a stored DB key, the database path is Daten.db in the DB folder under the data
        // folder.
        QCOMPARE(Settings::read(QStringLiteral("DB")), home.path(QStringLiteral("DB/Daten.db")));
        QCOMPARE(AppState::instance().DatabasePath, home.path(QStringLiteral("DB/Daten.db")));
    }

    void versionAndNames()
    {
        TestHome home;
        const AppState &state = AppState::instance();
        QCOMPARE(state.VersionText, QStringLiteral("V4.0.0"));
        QCOMPARE(state.SettingsAppName, QStringLiteral("Zahlorix V4.0.0"));
        QCOMPARE(state.ProductCaption, QStringLiteral("Zahlorix"));
        QVERIFY(!state.UserName.isEmpty());
        // The computer name is never longer than 15 characters.
        QVERIFY(state.ComputerName.size() <= 15);
        QCOMPARE(state.DateFormat, QStringLiteral("dd.mm.yyyy"));
    }

    void countryCodeFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // Of the listed locales only de_DE maps to DE; every other one, including the other German
        // ones, gives GB.
        QTest::newRow("de_DE (1031)") << "de_DE"
                                      << "DE";
        QTest::newRow("de_AT (3079)") << "de_AT"
                                      << "GB";
        QTest::newRow("de_CH (2055)") << "de_CH"
                                      << "GB";
        QTest::newRow("en_GB") << "en_GB"
                               << "GB";
        QTest::newRow("fr_FR") << "fr_FR"
                               << "GB";
    }

    void countryCodeFromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(countryCodeFor(QLocale(locale)), expected);
    }

    void currencyFormat_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // Decimals 1 to 5 give a grouped pattern with that many zeros after the point, followed by
        // a space and the symbol.
        QTest::newRow("two") << 2 << QStringLiteral("#,##0.00 €");
        QTest::newRow("three") << 3 << QStringLiteral("#,##0.000 €");
        QTest::newRow("one") << 1 << QStringLiteral("#,##0.0 €");
        QTest::newRow("five") << 5 << QStringLiteral("#,##0.00000 €");
        QTest::newRow("none") << 0 << QStringLiteral("0");
        QTest::newRow("six") << 6 << QStringLiteral("6");
    }

    void currencyFormat()
    {
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(currencyFormatFor(decimals, QStringLiteral("€")), expected);
    }

    void currencyFromTheLocale()
    {
        // A local AppState is initialised so the test does not change the shared instance.
        AppState state;
        state.initialise(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(state.CurrencyFormat, QStringLiteral("#,##0.00 €"));
        QCOMPARE(state.CountryCode, QStringLiteral("DE"));
        // A currency without minor units has 0 decimals.
        QCOMPARE(currencyDecimalsOf(QLocale(QLocale::Japanese, QLocale::Japan)), 0);
    }

    void windowGeometry_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("defaults") << QList<int> {0, 0, 25000, 15000} << QList<int> {0, 0, 25000, 15000};
        // A width or height of zero or less is replaced by 5000; the other values stay.
        QTest::newRow("negative width") << QList<int> {0, 0, -10, 15000} << QList<int> {0, 0, 5000, 15000};
        QTest::newRow("zero height") << QList<int> {0, 0, 25000, 0} << QList<int> {0, 0, 25000, 5000};
        // Negative positions are moved to 0, while a valid size is kept.
        QTest::newRow("negative position") << QList<int> {-300, -1, 9000, 8000} << QList<int> {0, 0, 9000, 8000};
        QTest::newRow("kept") << QList<int> {1440, 720, 9000, 8000} << QList<int> {1440, 720, 9000, 8000};
    }

    void windowGeometry()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<int>, expected);
        const WindowGeometry g = normalisedGeometry(stored[0], stored[1], stored[2], stored[3]);
        QCOMPARE((QList<int> {g.left, g.top, g.width, g.height}), expected);
    }

    void windowGeometryFromSettings()
    {
        TestHome home;
        QCOMPARE(geometryFromSettings().width, 25000);
        SaveSetting(QStringLiteral("MainWidth"), QStringLiteral("-10"));
        // The geometry is read from the stored settings each time, and keys match regardless of
        // case, so "Mainleft" feeds left.
        SaveSetting(QStringLiteral("Mainleft"), QStringLiteral("300"));
        QCOMPARE(geometryFromSettings().width, 5000);
        QCOMPARE(geometryFromSettings().left, 300);
    }

    void quarterReminder_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("boundaries");
        QTest::addColumn<bool>("remind");
        // Boundaries count quarter starts after the last date up to and including today: 31 March
        // to 1 July passes 1 April and 1 July, which gives 2, and the reminder is due.
        QTest::newRow("31 March to 1 July") << QDate(2026, 3, 31) << QDate(2026, 7, 1) << 2 << true;
        // A quarter start on the last date itself is not counted, so 1 April to 30 June gives 0.
        QTest::newRow("1 April to 30 June") << QDate(2026, 4, 1) << QDate(2026, 6, 30) << 0 << false;
        // A single boundary is not enough to trigger the reminder.
        QTest::newRow("one boundary") << QDate(2026, 3, 31) << QDate(2026, 4, 1) << 1 << false;
        // Counting goes over the turn of the year: 30 November 2025 to 2 April 2026 passes 1
        // January and 1 April.
        QTest::newRow("over the year") << QDate(2025, 11, 30) << QDate(2026, 4, 2) << 2 << true;
        QTest::newRow("same day") << QDate(2026, 12, 13) << QDate(2026, 12, 13) << 0 << false;
    }

    void quarterReminder()
    {
        QFETCH(QDate, last);
        QFETCH(QDate, today);
        QFETCH(int, boundaries);
        QFETCH(bool, remind);
        QCOMPARE(quarterBoundaries(last, today), boundaries);
        QCOMPARE(bankUpdateReminderDue(last, today), remind);
    }

    void dateTexts()
    {
        QCOMPARE(parseDateText(QStringLiteral("31.03.2026")), QDate(2026, 3, 31));
        QCOMPARE(parseDateText(QStringLiteral("2026-03-31")), QDate(2026, 3, 31));
        // A two-digit year is read in the 2000s: "1.4.26" is 1 April 2026.
        QCOMPARE(parseDateText(QStringLiteral("1.4.26")), QDate(2026, 4, 1));
        QVERIFY(!parseDateText(QStringLiteral("kein Datum")).isValid());
    }

    void languageFallback()
    {
        QCOMPARE(effectiveLanguage(QStringLiteral("GB"), true), QStringLiteral("GB"));
        // GB is kept only when the second argument is true; otherwise the language falls back to
        // DE.
        QCOMPARE(effectiveLanguage(QStringLiteral("GB"), false), QStringLiteral("DE"));
        QCOMPARE(effectiveLanguage(QStringLiteral("DE"), true), QStringLiteral("DE"));
    }

    void messagesInBothLanguages()
    {
        TestHome home;
        QVERIFY(home.open());
        AppState::instance().LanguageCode = QStringLiteral("DE");
        // MessageText reads the shared LanguageCode, so the code is set before each call.
        const QString german = MessageText(74);
        AppState::instance().LanguageCode = QStringLiteral("GB");
        const QString english = MessageText(74);
        QVERIFY(!german.isEmpty());
        QVERIFY(!english.isEmpty());
        QVERIFY(german != english);
        // An unknown message number gives an empty string rather than an error.
        QCOMPARE(MessageText(9999), QString());
    }

    void everyMessageNumberHasTexts()
    {
        // The numbers the windows use; none of them may show an empty box.
        QList<int> numbers {2, 3, 4, 5, 48, 70, 71};
        // The ranges add the remaining numbers in use to the single numbers above.
        for (int n = 11; n <= 21; ++n)
            numbers << n;
        for (int n = 23; n <= 29; ++n)
            numbers << n;
        for (int n = 33; n <= 37; ++n)
            numbers << n;
        for (int n = 39; n <= 45; ++n)
            numbers << n;
        for (int n = 51; n <= 58; ++n)
            numbers << n;
        for (int n = 60; n <= 63; ++n)
            numbers << n;
        for (int n = 73; n <= 76; ++n)
            numbers << n;
        TestHome home;
        QVERIFY(home.open());
        // Every number is checked in both languages, and a failure names the number and the
        // language.
        for (const char *language : {"DE", "GB"}) {
            AppState::instance().LanguageCode = QString::fromLatin1(language);
            for (int n : numbers)
                QVERIFY2(!MessageText(n).isEmpty(),
                         qPrintable(QStringLiteral("%1 %2").arg(n).arg(QLatin1String(language))));
        }
    }

    void messagesWithoutDatabaseComeFromTheProgram()
    {
        TestHome home; // not opened
        AppState::instance().LanguageCode = QStringLiteral("DE");
        // Even with no database opened, the text is still found.
        QVERIFY(!MessageText(34).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppState)
#include "tst_appstate.moc"
