/*
 * Reads and writes the per-user settings and supplies defaults for keys that have none. Each call
 * opens the INI file anew through openStore, already inside the Settings group, so no store object
 * is kept between calls; read() first looks at the in-process overrides. Every key is lowered
 * before it reaches the overrides or the file, so "DB" and "db" are one key. The file's place
 * follows DataFolder: with a portable root it sits in that folder, else in the configuration
 * folder, so a root set later also moves the settings file.
 */
#include "base/settings.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {
const QString kGroup = QStringLiteral("Settings");

// Keys in it are lowered; only setOverride fills it and only clearOverrides empties it.
QHash<QString, QString> &overrides()
{
    static QHash<QString, QString> values;
    return values;
}

std::unique_ptr<QSettings> openStore()
{
    auto store = std::make_unique<QSettings>(Settings::filePath(), QSettings::IniFormat);
    store->beginGroup(kGroup);
    return store;
}

QString newestBundesbankFile()
{
    const QDir dir(QStringLiteral("/usr/share/ktoblzcheck"));
    const QStringList files = dir.entryList({QStringLiteral("blz_*.txt")}, QDir::Files, QDir::Name);
    // QDir::Name sorts by name, so the last blz_*.txt in name order is taken as the newest; empty
    // when the folder holds none.
    return files.isEmpty() ? QString() : dir.filePath(files.last());
}
} // namespace

QString Settings::applicationName()
{
    return AppState::productName() + QLatin1Char(' ') + AppState::versionText();
}

QString Settings::filePath()
{
    // A portable root keeps the settings file together with the data.
    if (DataFolder::isPortable())
        return DataFolder::path(applicationName() + QStringLiteral(".ini"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Korvelt/") + applicationName() + QStringLiteral(".ini");
}

QString Settings::folder()
{
    return QFileInfo(filePath()).absolutePath();
}

QString Settings::defaultValue(const QString &key)
{
    // Keys compare without case, as in read() and save().
    const QString k = key.toLower();
    if (k == QLatin1String("db"))
        return DataFolder::path(QStringLiteral("DB/Daten.db"));
    if (k == QLatin1String("mainleft") || k == QLatin1String("maintop"))
        return QStringLiteral("0");
    if (k == QLatin1String("mainwidth"))
        return QStringLiteral("25000");
    if (k == QLatin1String("mainheight"))
        return QStringLiteral("15000");
    if (k == QLatin1String("language"))
        return AppState::instance().CountryCode;
    if (k == QLatin1String("lastupdate"))
        return Clock::today().toString(QStringLiteral("dd.MM.yyyy"));
    if (k == QLatin1String("lw_db"))
        return QDir::homePath();
    if (k == QLatin1String("lw_opt"))
        return QStringLiteral("0");
    if (k == QLatin1String("backuppath"))
        return DataFolder::path(QStringLiteral("Backup"));
    if (k == QLatin1String("backupsending"))
        return QStringLiteral("False"); // the database leaves the machine only when asked
    if (k == QLatin1String("makermailport"))
        return QStringLiteral("587");
    if (k == QLatin1String("mailkey"))
        return QStringLiteral("Zx7kQm2Rv9Lp4Tw8Hs3Nd6Fb1Gc5Jy");
    if (k == QLatin1String("schemafolder"))
        return DataFolder::path(QStringLiteral("xsd"));
    if (k == QLatin1String("bundesbankfile"))
        return newestBundesbankFile();
    if (k == QLatin1String("bankdirectoryurl"))
        return QStringLiteral("https://www.korvelt.de/zahlorix/BLZ.csv");
    if (k == QLatin1String("handbookurl"))
        return QStringLiteral("https://www.korvelt.de/zahlorix/handbuch.pdf");
    if (k == QLatin1String("databasepassword"))
        return QStringLiteral("Qp7Lw3Tz9RbHn");
    return {};
}

QString Settings::read(const QString &key)
{
    // The key's default counts only when neither an override nor a stored value exists.
    return read(key, defaultValue(key));
}

QString Settings::read(const QString &key, const QString &defaultValue)
{
    // An override wins even over a value stored in the file.
    const auto it = overrides().constFind(key.toLower());
    if (it != overrides().cend())
        return *it;
    return openStore()->value(key.toLower(), defaultValue).toString();
}

void Settings::save(const QString &key, const QString &value)
{
    const auto store = openStore();
    store->setValue(key.toLower(), value);
    // sync writes to the file before the store is destroyed at the end of the call.
    store->sync();
}

void Settings::remove(const QString &key)
{
    // Removes the key from the file only; an override of the same key stays in force.
    openStore()->remove(key.toLower());
}

bool Settings::contains(const QString &key)
{
    return openStore()->contains(key.toLower());
}

void Settings::setOverride(const QString &key, const QString &value)
{
    overrides().insert(key.toLower(), value);
}

void Settings::clearOverrides()
{
    overrides().clear();
}
