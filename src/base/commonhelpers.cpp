/*
 * Shared helpers for several small jobs: the text of a possibly null variant, digit checks and
 * zero padding, and the next day accepted by istTarget2Tag. They also decide what to do with an
 * address a user typed, check and start a program file, and word file and system errors in the
 * current language. The error wording comes from one table of errno values with German and English
 * texts. systemErrorText looks a reason up by number and fileErrorText by matching Qt's error
 * string. writeFailureReason chooses between a full-disk message and fileErrorText.
 */
#include "base/commonhelpers.h"

#include "base/appstate.h"
#include "base/settlementdays.h"

#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

QString NzText(const QVariant &value, const QString &defaultText)
{
    // Null, invalid and empty-text values all give defaultText.
    if (value.isNull() || !value.isValid())
        return defaultText;
    const QString text = value.toString();
    return text.isEmpty() ? defaultText : text;
}

bool isAsciiDigits(const QString &text)
{
    // Empty text does not count as digits, and only ASCII 0 to 9 are accepted, so other Unicode
    // digits fail.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString wholeNumberText(const QString &text, int digits)
{
    const QString trimmed = text.trimmed();
    // Text that is not all digits comes back unchanged, without trimming.
    if (!isAsciiDigits(trimmed))
        return text;
    qsizetype first = 0;
    // Leading zeros are dropped but the last character is kept, so "000" becomes "0". The rest is
    // left-padded: "0042" with 6 gives "000042" and with 1 gives "42", because rightJustified does
    // not truncate. A negative count acts as 0.
    while (first < trimmed.size() - 1 && trimmed.at(first) == QLatin1Char('0'))
        ++first;
    return trimmed.mid(first).rightJustified(qMax(digits, 0), QLatin1Char('0'));
}

QDate NaechsterWerktag(const QDate &date)
{
    if (!date.isValid())
        return date;
    QDate day = date;
    // Walks forward one day at a time until istTarget2Tag accepts; a date that is already accepted
    // comes back unchanged, and so does an invalid one.
    while (!istTarget2Tag(day))
        day = day.addDays(1);
    return day;
}

QUrl webAddressFor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    return QUrl(trimmed, QUrl::StrictMode);
}

AddressAction addressActionFor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return AddressAction::Nothing;
    const QUrl web = webAddressFor(trimmed);
    const QString scheme = web.scheme().toLower();
    if (web.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !web.host().isEmpty())
        return AddressAction::Browser;
    if (trimmed.startsWith(QLatin1Char('/')))
        return AddressAction::Program;
    return AddressAction::Refused;
}

ProgramProblem programProblem(const QString &path)
{
    const QFileInfo file(path);
    // The checks run in this order, and the first one that fails is reported; a folder, for
    // example, gives NotAFile.
    if (!file.exists())
        return ProgramProblem::Missing;
    if (!file.isFile())
        return ProgramProblem::NotAFile;
    if (!file.isExecutable())
        return ProgramProblem::NotExecutable;
    return ProgramProblem::None;
}

bool startProgramFile(const QString &path, QString *error)
{
    QProcess process;
    process.setProgram(path);
    process.setArguments({});
    // The program runs in its own folder and is started detached, so nothing here waits for it.
    // The error text is filled only when a pointer was given.
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

QString writeFailureReason(const QFileDevice &file)
{
    // A file opened by its handle has no name, so its disk cannot be named.
    const QString folder = file.fileName().isEmpty() ? QString() : QFileInfo(file.fileName()).absolutePath();
    const QStorageInfo disk(folder);
    // Less than a few blocks left: what the write needed did not fit.
    const bool full = file.error() == QFileDevice::ResourceError
        || (!folder.isEmpty() && disk.isValid() && disk.bytesAvailable() < 64 * 1024);
    if (full && folder.isEmpty())
        return systemErrorText(ENOSPC);
    if (full)
        return (AppState::instance().LanguageCode == QLatin1String("DE")
                    ? QStringLiteral("Auf dem Datenträger von %1 ist kein Platz mehr frei.")
                    : QStringLiteral("The disk of %1 has no free space left."))
            .arg(folder);
    // Any other failure is worded from the file's own error by fileErrorText.
    return fileErrorText(file);
}

namespace {
struct SystemReason
{
    int error;
    const char *german;
    const char *english;
};

// Each errno appears once. The English column also serves as the text matched against Qt's own
// strings in fileErrorText.
const SystemReason kSystemReasons[] = {
    {EACCES, "Zugriff verweigert", "Permission denied"},
    {EPERM, "Vorgang nicht erlaubt", "Operation not permitted"},
    {EROFS, "Das Dateisystem ist schreibgeschützt", "Read-only file system"},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei", "No space left on device"},
    {EDQUOT, "Der Speicherplatz des Benutzers ist erschöpft", "Disk quota exceeded"},
    {ENOENT, "Datei oder Ordner nicht vorhanden", "No such file or directory"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Ordner", "Not a directory"},
    {EISDIR, "Das ist ein Ordner", "Is a directory"},
    {EEXIST, "Die Datei ist schon vorhanden", "File exists"},
    {EBUSY, "Gerät oder Datei belegt", "Device or resource busy"},
    {ETXTBSY, "Die Datei wird gerade ausgeführt", "Text file busy"},
    {EIO, "Ein-/Ausgabefehler des Datenträgers", "Input/output error"},
    {ENAMETOOLONG, "Der Dateiname ist zu lang", "File name too long"},
    {EMFILE, "Zu viele offene Dateien", "Too many open files"},
    {ELOOP, "Zu viele Verweise im Pfad", "Too many levels of symbolic links"},
    {EXDEV, "Verschieben zwischen Dateisystemen nicht möglich", "Invalid cross-device link"},
    {EFBIG, "Die Datei ist zu groß", "File too large"},
};

QString inLanguage(const SystemReason &reason)
{
    // Any LanguageCode other than DE gives the English text.
    return QString::fromUtf8(AppState::instance().LanguageCode == QLatin1String("DE") ? reason.german : reason.english);
}
} // namespace

QString systemErrorText(int error)
{
    for (const SystemReason &reason : kSystemReasons) {
        if (reason.error == error)
            return inLanguage(reason);
    }
    // A number not in the table falls back to the C library's text in the local 8-bit encoding,
    // untranslated.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString fileErrorText(const QFileDevice &file)
{
    // Qt words the reason of a failed call with the C library's text (or its own English one for
    // a few); both are known here, so the reason is found again from the text.
    const QString text = file.errorString();
    for (const SystemReason &reason : kSystemReasons) {
        if (text == QString::fromLocal8Bit(std::strerror(reason.error)) || text == QLatin1String(reason.english))
            return inLanguage(reason);
    }
    // When no table entry matches, Qt's string is returned unchanged.
    return text;
}

QString IbanNormalisieren(const QString &iban)
{
    QString plain;
    plain.reserve(iban.size());
    // All whitespace is dropped, including inside the text, and letters are upper-cased: "de12 34"
    // becomes "DE1234".
    for (const QChar c : iban) {
        if (!c.isSpace())
            plain += c.toUpper();
    }
    return plain;
}
