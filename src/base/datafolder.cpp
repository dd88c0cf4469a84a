#include "base/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &overrideRoot()
{
    static QString root;
    return root;
}
} // namespace

QString DataFolder::root()
{
    if (!overrideRoot().isEmpty())
        return overrideRoot();
    const QString home = qEnvironmentVariable("ZAHLORIX_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QDir::homePath() + QStringLiteral("/.local/share/Korvelt/Zahlorix");
}

QString DataFolder::path(const QString &relative)
{
    return QDir::cleanPath(root() + QLatin1Char('/') + relative);
}

bool DataFolder::isPortable()
{
    return !overrideRoot().isEmpty() || !qEnvironmentVariable("ZAHLORIX_HOME").isEmpty();
}

void DataFolder::setRoot(const QString &folder)
{
    overrideRoot() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString DataFolder::shippedFile(const QString &relative)
{
    const QStringList places {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zahlorix"),
                              QStringLiteral(ZAHLORIX_SOURCE_DIR)};
    for (const QString &place : places) {
        const QString file = QDir::cleanPath(place + QLatin1Char('/') + relative);
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}
