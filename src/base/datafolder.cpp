/*
 * Decides where the program's data lives and checks it before use: a root from setRoot wins over
 * the home environment variable, which wins over the default folder below the user's home, and
 * path() builds every data path on that root. The root from setRoot lives in one function-local
 * static that root(), isPortable() and homeVariableIsEmpty() all read, so setRoot has to run
 * before paths are taken. concerns() and isLinkToForeignFile() compare owners and mode bits from
 * lstat/stat with the effective user id. shippedFile() looks for files installed beside the
 * program or in the source folder.
 */
#include "base/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Empty means no root was set; setRoot writes it, and root(), isPortable() and
// homeVariableIsEmpty() read it.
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
    // A variable that is set but empty falls through to the default here; homeVariableIsEmpty()
    // lets callers catch that case first.
    const QString home = qEnvironmentVariable("ZAHLORIX_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QDir::homePath() + QStringLiteral("/.local/share/Korvelt/Zahlorix");
}

QString DataFolder::path(const QString &relative)
{
    // cleanPath removes the joining slash twice over and folds "." and "..", so "DB/../x" gives
    // <root>/x.
    return QDir::cleanPath(root() + QLatin1Char('/') + relative);
}

bool DataFolder::homeVariableIsEmpty()
{
    // Only the set-but-empty case is true; an unset or non-empty variable, or any root from
    // setRoot, gives false.
    return overrideRoot().isEmpty() && qEnvironmentVariableIsSet("ZAHLORIX_HOME")
        && qEnvironmentVariable("ZAHLORIX_HOME").isEmpty();
}

namespace {
QString userName(uid_t uid)
{
    const passwd *entry = ::getpwuid(uid);
    // A user id without a passwd entry is shown as its number.
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString permissionText(mode_t mode)
{
    // Builds the text "ls -l" shows: bit 0 tests 0400 (owner read) and bit 8 tests 0001 (others
    // execute), so a folder with 0775 gives "drwxrwxr-x".
    QString text = S_ISDIR(mode) ? QStringLiteral("d") : QStringLiteral("-");
    const char *letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    // The sticky bit on a folder replaces the letter at position 9: "t" when others may execute,
    // "T" when not.
    if (S_ISDIR(mode) && (mode & S_ISVTX))
        text[9] = (mode & S_IXOTH) ? QLatin1Char('t') : QLatin1Char('T');
    return text;
}
} // namespace

bool DataFolder::isLinkToForeignFile(const QString &database, Concern *concern)
{
    const QByteArray name = QFile::encodeName(database);
    struct stat link = {};
    struct stat target = {};
    // lstat looks at the entry itself and stat at what it leads to; a missing entry, a plain file,
    // a dangling link or a target the effective user owns all give false.
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode) || ::stat(name.constData(), &target) != 0
        || target.st_uid == ::geteuid())
        return false;
    if (concern)
        *concern = Concern {
            Concern::LinkToForeignFile, database, userName(target.st_uid), QFileInfo(database).canonicalFilePath(), {}};
    return true;
}

QList<DataFolder::Concern> DataFolder::concerns(const QString &folder, const QString &database)
{
    QList<Concern> found;
    // The folder, its "DB" folder, then the database; an empty database path is skipped.
    const QStringList paths {folder, QDir(folder).filePath(QStringLiteral("DB")), database};
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        Concern link;
        // A foreign link is reported once, as a link; the stat below would describe its target
        // instead.
        if (path == database && isLinkToForeignFile(path, &link)) {
            found << link;
            continue;
        }
        struct stat info = {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        if (info.st_uid != ::geteuid())
            found << Concern {Concern::ForeignOwner, path, userName(info.st_uid), {}, {}};
        // Any group or others write bit counts: 0664 is reported, 0644 is not.
        if (info.st_mode & (S_IWGRP | S_IWOTH))
            found << Concern {Concern::WritableByOthers, path, {}, {}, permissionText(info.st_mode)};
    }
    return found;
}

bool DataFolder::isPortable()
{
    // Unlike root(), a set but empty variable does not count as portable here.
    return !overrideRoot().isEmpty() || !qEnvironmentVariable("ZAHLORIX_HOME").isEmpty();
}

void DataFolder::setRoot(const QString &folder)
{
    // Made absolute at once, so a later change of the working folder does not move the root.
    overrideRoot() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString DataFolder::shippedFile(const QString &relative)
{
    // The installed place comes first, so a found installed file is taken even when the source
    // folder still holds one.
    const QStringList places {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zahlorix"),
                              QStringLiteral(ZAHLORIX_SOURCE_DIR)};
    for (const QString &place : places) {
        const QString file = QDir::cleanPath(place + QLatin1Char('/') + relative);
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}
