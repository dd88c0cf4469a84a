#include "base/datafolder.h"

#include <QDir>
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
