#pragma once

#include <QString>

// The per-user settings store: one INI file, group "Settings", keys compared without case.
// With a portable data folder the file lives there; otherwise in the user's configuration
// folder under the application name (product name and version), so each version keeps its own.
namespace Settings {
QString applicationName(); // "Zahlorix V4.0.0"
QString filePath();
QString folder(); // the folder of the settings file

// The default the program uses for a key when nothing is stored; empty for unknown keys.
QString defaultValue(const QString &key);
QString read(const QString &key); // with the key's own default
QString read(const QString &key, const QString &defaultValue);
void save(const QString &key, const QString &value);
void remove(const QString &key);
bool contains(const QString &key);
// A value that read() gives for this process only, over the stored one; never written to the
// file (the command line's --server). clearOverrides() forgets them all.
void setOverride(const QString &key, const QString &value);
void clearOverrides();
} // namespace Settings

inline QString ReadSetting(const QString &key, const QString &defaultValue)
{
    return Settings::read(key, defaultValue);
}

inline void SaveSetting(const QString &key, const QString &value)
{
    Settings::save(key, value);
}
