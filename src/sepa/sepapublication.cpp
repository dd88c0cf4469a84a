#include "sepa/sepapublication.h"

#include "base/appstate.h"

#include "base/clock.h"
#include "base/commonhelpers.h"
#include "base/datafolder.h"
#include "db/cursor.h"
#include "db/database.h"
#include "sepa/sepaarchive.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepawriter.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <optional>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The prefix of the temporary names under which backup copies are written; whatever carries it
// in a folder that no run holds is left over from an interrupted run.
const char kKopiePrefix[] = ".zahlorix-kopie-";

QString systemError(int error)
{
    return systemErrorText(error);
}

bool syncFile(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

// A file that did not exist before: never one that is already there, nor a link's target.
int createNew(const QString &pfad)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool taken(const QString &pfad);

// Copies `from` into a new temporary file of the folder `ordner`, synced; its path, or empty
// with `fehler` set.
QString copyToTemporary(const QString &from, const QString &ordner, QString *fehler)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *fehler = fileErrorText(source);
        return {};
    }
    QByteArray name = QFile::encodeName(QDir(ordner).filePath(QLatin1String(kKopiePrefix))) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *fehler = systemError(errno);
        return {};
    }
    const QString temporary = QFile::decodeName(name);
    QFile target(temporary);
    if (!target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(name.constData());
        *fehler = fileErrorText(target);
        return {};
    }
    bool ok = true;
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        ok = !chunk.isEmpty() && target.write(chunk) == chunk.size() && target.flush();
        sepaAbbruchpunkt("waehrend-sicherung");
    }
    ok = ok && syncFile(target);
    if (!ok) {
        *fehler = source.error() != QFileDevice::NoError ? fileErrorText(source) : writeFailureReason(target);
        target.close();
        ::unlink(name.constData());
        return {};
    }
    target.close();
    return temporary;
}

// Gives a complete temporary file the name `target` unless that name is taken: 0, EEXIST or
// the system's error.
int claimName(const QString &temporary, const QString &target)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // A file system without hard links: a rename that never replaces.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (taken(target))
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

void syncFolder(const QString &ordner)
{
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString numberedBackup(const QString &first, int number)
{
    if (number == 1)
        return first;
    return first.left(first.size() - 4) + QLatin1Char('_') + QString::number(number) + first.right(4);
}

// True when a name is taken, also by a link that points nowhere.
bool taken(const QString &pfad)
{
    struct stat st;
    return ::lstat(QFile::encodeName(pfad).constData(), &st) == 0;
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

bool renamePath(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Two paths of one folder, also when one reaches it through a link.
QString folderIdentity(const QString &ordner)
{
    const QString canonical = QFileInfo(ordner).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(ordner).absoluteFilePath()) : canonical;
}

// The note by which the runs of this data folder remember an output folder while they write a
// draft into it, so that a start finds the draft of a run ended before its commit, also in a
// folder the archive does not know yet.
QString folderNote(const QString &ordner)
{
    const QByteArray hash
        = QCryptographicHash::hash(QFile::encodeName(folderIdentity(ordner)), QCryptographicHash::Sha1).toHex();
    return DataFolder::path(QStringLiteral("DB/Ordner/") + QString::fromLatin1(hash));
}

void writeFolderNote(const QString &ordner)
{
    const QString note = folderNote(ordner);
    QDir().mkpath(QFileInfo(note).absolutePath());
    QFile file(note);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QFile::encodeName(folderIdentity(ordner)));
}

// The folders that notes name.
QStringList notedFolders()
{
    QStringList folders;
    const QDir dir(DataFolder::path(QStringLiteral("DB/Ordner")));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            folders << QFile::decodeName(file.read(4096));
    }
    return folders;
}

} // namespace

SepaOrdnerSperre::SepaOrdnerSperre(const QString &ordner, bool warten)
{
    m_fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        m_fehler = systemError(errno);
        return;
    }
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | (warten ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    // A file system without locks still lets the run go ahead as before.
    m_gehalten = result == 0 || (errno != EWOULDBLOCK && errno != EAGAIN);
}

SepaOrdnerSperre::~SepaOrdnerSperre()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SepaOrdnerSperre::ordnerSichern() const
{
    if (m_fd >= 0)
        ::fsync(m_fd);
}

QString sepaEntwurfPfad(const QString &pfad)
{
    return pfad + QStringLiteral(".tmp");
}

QString sepaFreieSicherung(const QString &pfad, const QDate &datum)
{
    const QString first = sepaSicherungsPfad(pfad, datum);
    for (int number = 1;; ++number) {
        const QString copy = numberedBackup(first, number);
        if (!taken(copy))
            return copy;
    }
}

QString sepaSicherungAnlegen(const QString &pfad, const QString &sicherung, const QDate &datum, QString *fehler)
{
    QString copy = sicherung.isEmpty() ? sepaFreieSicherung(pfad, datum) : sicherung;
    const QString ordner = QFileInfo(pfad).absolutePath();
    QString reason;
    const QString temporary = copyToTemporary(pfad, ordner, &reason);
    int result = temporary.isEmpty() ? -1 : claimName(temporary, copy);
    while (result == EEXIST) {
        copy = sepaFreieSicherung(pfad, datum);
        result = claimName(temporary, copy);
    }
    if (result != 0) {
        if (result > 0) {
            reason = systemError(result);
            QFile::remove(temporary);
        }
        *fehler
            = sepaTx("Die Sicherungskopie %1 kann nicht angelegt werden: %2", "The backup copy %1 cannot be made: %2")
                  .arg(copy, reason);
        return {};
    }
    syncFolder(ordner);
    return copy;
}

QString sepaNachrichtenIdDerDatei(const QString &pfad)
{
    QFile file(pfad);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The group header stands within the first lines of the file.
    const QByteArray head = file.read(8192);
    const qsizetype from = head.indexOf("<MsgId>");
    const qsizetype to = from < 0 ? -1 : head.indexOf("</MsgId>", from);
    if (to < 0)
        return {};
    return QString::fromUtf8(head.mid(from + 7, to - from - 7)).trimmed();
}

bool sepaDateiTraegt(const QString &pfad, const QString &nachrichtenId)
{
    return !nachrichtenId.isEmpty() && sepaNachrichtenIdDerDatei(pfad) == nachrichtenId;
}

QStringList sepaSicherungen(const QString &pfad)
{
    const QFileInfo info(pfad);
    const QString stem = info.fileName().left(info.fileName().size() - 4);
    QStringList copies;
    const QDir ordner = info.absoluteDir();
    for (const QString &name : ordner.entryList({stem + QStringLiteral("_*.XML")}, QDir::Files | QDir::Hidden))
        copies << ordner.filePath(name);
    return copies;
}

SepaDateiAblage::SepaDateiAblage(const QString &pfad)
    : m_pfad(pfad)
    , m_entwurf(sepaEntwurfPfad(pfad))
{
}

SepaDateiAblage::~SepaDateiAblage()
{
    m_entwurfDatei.reset();
    if (!m_veroeffentlicht) {
        if (m_entwurfAngelegt)
            QFile::remove(m_entwurf);
        // The file was not replaced, so its copy would only be a stray second one.
        if (m_gesichert)
            QFile::remove(m_sicherung);
    }
    QFile::remove(folderNote(QFileInfo(m_pfad).absolutePath()));
}

int SepaDateiAblage::entwurfAnlegen(QString *fehler)
{
    writeFolderNote(QFileInfo(m_pfad).absolutePath());
    const int fd = createNew(m_entwurf);
    if (fd < 0) {
        *fehler = errno == EEXIST
            ? sepaTx("Die Datei %1 wird nicht geschrieben: Im Ordner liegt noch der Entwurf %2 eines Laufs, der nicht "
                     "abgeschlossen ist.",
                     "The file %1 is not written: the folder still holds the draft %2 of a run that was not finished.")
                  .arg(m_pfad, m_entwurf)
            : sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                  .arg(m_pfad, systemError(errno));
        return -1;
    }
    m_entwurfAngelegt = true;
    return fd;
}

bool SepaDateiAblage::entwurfSchreiben(const QByteArray &bytes, QString *fehler)
{
    const int fd = entwurfAnlegen(fehler);
    if (fd < 0)
        return false;
    QFile file(m_entwurf);
    bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    if (!ok)
        ::close(fd);
    ok = ok && file.write(bytes) == bytes.size() && syncFile(file);
    if (!ok) {
        *fehler = sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                      .arg(m_pfad, writeFailureReason(file));
        file.close();
        QFile::remove(m_entwurf);
        m_entwurfAngelegt = false;
    }
    return ok;
}

bool SepaDateiAblage::entwurfOeffnen(QString *fehler)
{
    const int fd = entwurfAnlegen(fehler);
    if (fd < 0)
        return false;
    m_entwurfDatei = std::make_unique<QFile>(m_entwurf);
    // The pieces are large already: written as they come, not copied into a buffer first.
    if (!m_entwurfDatei->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *fehler = sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                      .arg(m_pfad, fileErrorText(*m_entwurfDatei));
        m_entwurfDatei.reset();
        return false;
    }
    return true;
}

bool SepaDateiAblage::entwurfAnhaengen(const char *data, qsizetype size, QString *fehler)
{
    if (m_entwurfDatei->write(data, size) == size)
        return true;
    *fehler = sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                  .arg(m_pfad, writeFailureReason(*m_entwurfDatei));
    return false;
}

bool SepaDateiAblage::entwurfAbschliessen(QString *fehler)
{
    const bool ok = syncFile(*m_entwurfDatei);
    if (!ok)
        *fehler = sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                      .arg(m_pfad, writeFailureReason(*m_entwurfDatei));
    m_entwurfDatei.reset();
    return ok;
}

void SepaDateiAblage::sicherungVorsehen(const QDate &datum)
{
    m_datum = datum;
    const bool vorhanden = QFileInfo::exists(m_pfad);
    m_sicherung = vorhanden ? sepaFreieSicherung(m_pfad, datum) : QString();
    m_vorgesehen = m_sicherung;
    m_bisherigeId = vorhanden ? sepaNachrichtenIdDerDatei(m_pfad) : QString();
}

bool SepaDateiAblage::sichern(QString *fehler)
{
    if (m_sicherung.isEmpty())
        return true;
    m_sicherung = sepaSicherungAnlegen(m_pfad, m_sicherung, m_datum, fehler);
    m_gesichert = !m_sicherung.isEmpty();
    return m_gesichert;
}

bool SepaDateiAblage::veroeffentlichen(const SepaOrdnerSperre &sperre, QString *fehler)
{
    if (!renamePath(m_entwurf, m_pfad)) {
        *fehler = sepaTx("Die Datei %1 kann nicht gespeichert werden: %2", "The file %1 cannot be saved: %2")
                      .arg(m_pfad, systemError(errno));
        return false;
    }
    sperre.ordnerSichern();
    m_veroeffentlicht = true;
    return true;
}

void sepaArchivDateiVerschoben(Database &db, const QString &von, const QString &nach, const QString &nachrichtenId)
{
    if (von.isEmpty() || nach.isEmpty() || von == nach || nachrichtenId.isEmpty())
        return;
    db.execute(QStringLiteral("UPDATE SEPAKoepfe SET Dateiname = :nach WHERE Dateiname = :von AND NachrichtenID = :id"),
               {{QStringLiteral("nach"), nach}, {QStringLiteral("von"), von}, {QStringLiteral("id"), nachrichtenId}});
}

namespace {

struct Mark
{
    qint32 index;
    QString datei, entwurf, sicherung, nachrichtenId;
    bool eigen; // on a server database other computers write too, into folders not this one's
};

QList<Mark> readMarks(Database &db)
{
    QList<Mark> marks;
    Cursor c = db.snapshot(QStringLiteral("SELECT a.SEPAIndex AS SEPAIndex, a.Dateiname AS Dateiname, a.Entwurf AS "
                                          "Entwurf, a.Sicherung AS Sicherung, a.NachrichtenID AS NachrichtenID, "
                                          "k.Computer AS Computer FROM SEPAAusstehend a LEFT JOIN SEPAKoepfe k "
                                          "ON k.SEPAIndex = a.SEPAIndex ORDER BY a.SEPAIndex"));
    for (c.moveFirst(); !c.eof(); c.moveNext())
        marks << Mark {c.value(QStringLiteral("SEPAIndex")).toInt(),
                       c.text(QStringLiteral("Dateiname")),
                       c.text(QStringLiteral("Entwurf")),
                       c.text(QStringLiteral("Sicherung")),
                       c.text(QStringLiteral("NachrichtenID")),
                       !db.isServer() || c.text(QStringLiteral("Computer")) == AppState::instance().ComputerName};
    return marks;
}

QString draftIdentity(const QString &entwurf)
{
    const QFileInfo info(entwurf);
    return folderIdentity(info.absolutePath()) + QLatin1Char('/') + info.fileName();
}

bool hasMarks(Database *db)
{
    return db && db->isOpen() && db->hasTable(QStringLiteral("SEPAAusstehend"));
}

// Settles one mark while its folder is held; a note when the file was published late or the
// entry taken back.
QString settleMark(Database &db, const Mark &e)
{
    // Read again under the lock: the run that made the mark may have finished it meanwhile.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM SEPAAusstehend WHERE SEPAIndex = :idx"),
                   {{QStringLiteral("idx"), e.index}})
             .isValid())
        return {};
    if (sepaDateiTraegt(e.datei, e.nachrichtenId)) {
        sepaArchivVeroeffentlicht(db, e.index);
        return {};
    }
    // Published, and moved to a backup name by a later run before the mark was removed.
    for (const QString &copy : sepaSicherungen(e.datei)) {
        if (sepaDateiTraegt(copy, e.nachrichtenId)) {
            Transaction transaction(db);
            db.execute(QStringLiteral("UPDATE SEPAKoepfe SET Dateiname = :datei WHERE SEPAIndex = :idx"),
                       {{QStringLiteral("datei"), copy}, {QStringLiteral("idx"), e.index}});
            sepaArchivVeroeffentlicht(db, e.index);
            transaction.commit();
            return {};
        }
    }
    QString fehler;
    if (sepaDateiTraegt(e.entwurf, e.nachrichtenId)) {
        // The file being replaced keeps exactly one backup: the one made before the crash when
        // a copy holds the file as it is, else a new one.
        QString gesichert;
        const QString bisherigeId = QFileInfo::exists(e.datei) ? sepaNachrichtenIdDerDatei(e.datei) : QString();
        if (QFileInfo::exists(e.datei)) {
            if (!e.sicherung.isEmpty() && sameContent(e.datei, e.sicherung)) {
                gesichert = e.sicherung;
            } else {
                for (const QString &copy : sepaSicherungen(e.datei)) {
                    if (sameContent(e.datei, copy)) {
                        gesichert = copy;
                        break;
                    }
                }
            }
            if (gesichert.isEmpty())
                gesichert = sepaSicherungAnlegen(e.datei, e.sicherung, Clock::today(), &fehler);
        }
        if ((!QFileInfo::exists(e.datei) || !gesichert.isEmpty()) && renamePath(e.entwurf, e.datei)) {
            syncFolder(QFileInfo(e.datei).absolutePath());
            Transaction transaction(db);
            if (!gesichert.isEmpty()) {
                sepaArchivDateiVerschoben(db, e.sicherung, gesichert, bisherigeId);
                sepaArchivDateiVerschoben(db, e.datei, gesichert, bisherigeId);
            }
            sepaArchivVeroeffentlicht(db, e.index);
            transaction.commit();
            return sepaTx("Die SEPA-Datei %1 (Archiv-Nr. %2) war bei einem Abbruch noch nicht gespeichert; "
                          "sie wurde jetzt aus dem vollständigen Entwurf gespeichert.",
                          "The SEPA file %1 (archive no. %2) had not been saved when a run was interrupted; "
                          "it has now been saved from its complete draft.")
                .arg(e.datei)
                .arg(e.index);
        }
    }
    // The file in place was not replaced: a backup made of it before the crash is a stray
    // copy, and the entry that followed it comes back to the path.
    if (!e.sicherung.isEmpty() && QFileInfo::exists(e.datei) && sameContent(e.datei, e.sicherung))
        QFile::remove(e.sicherung);
    sepaArchivZuruecknehmen(db, e.index);
    QFile::remove(e.entwurf);
    QString note = sepaTx("Die SEPA-Datei %1 (Archiv-Nr. %2) wurde bei einem Abbruch nicht gespeichert; der "
                          "Archiveintrag wurde zurückgenommen. Bitte die Datei neu erstellen.",
                          "The SEPA file %1 (archive no. %2) was not saved when a run was interrupted; the archive "
                          "entry has been taken back. Please create the file again.")
                       .arg(e.datei)
                       .arg(e.index);
    if (!fehler.isEmpty())
        note += QLatin1Char(' ') + fehler;
    return note;
}

} // namespace

namespace {

// Settles one folder whose lock the caller holds; `marks` are all marks of the archive, read
// before (`marked`: the archive has the table of marks). A mark made after the read would need
// this folder's lock, so none is missing.
QStringList settleFolder(Database *db, bool marked, const QString &ordner, const QList<Mark> &marks)
{
    QStringList notes;
    const QDir dir(ordner);
    // Temporary copies exist only while a run holds the folder; any other is a leftover.
    for (const QString &name :
         dir.entryList({QLatin1String(kKopiePrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
    if (!marked)
        return notes;
    const QString identity = folderIdentity(ordner);
    QSet<QString> named;
    for (const Mark &e : marks) {
        if (!e.eigen || folderIdentity(QFileInfo(e.datei).absolutePath()) != identity) {
            named << draftIdentity(e.entwurf);
            continue;
        }
        const QString note = settleMark(*db, e);
        if (!note.isEmpty())
            notes << note;
    }
    // A draft that no mark names is what a run left that was ended before its commit: nothing
    // archived refers to it. A link is removed itself, never followed.
    bool draftLeft = false;
    for (const char *art : {"DD", "TRF"}) {
        const QString draft = sepaEntwurfPfad(sepaDateiPfad(ordner, QString::fromLatin1(art)));
        if (taken(draft) && !named.contains(draftIdentity(draft)))
            QFile::remove(draft);
        draftLeft = draftLeft || taken(draft);
    }
    if (!draftLeft)
        QFile::remove(folderNote(ordner));
    return notes;
}

} // namespace

QStringList sepaOrdnerAbgleichen(Database *db, const QString &ordner, const SepaOrdnerSperre &sperre)
{
    if (!sperre.gehalten())
        return {};
    const bool marked = hasMarks(db);
    return settleFolder(db, marked, ordner, marked ? readMarks(*db) : QList<Mark>());
}

QStringList SepaArchivAbgleichen(Database &db)
{
    QStringList notes;
    if (!hasMarks(&db))
        return notes;
    const QList<Mark> marks = readMarks(db);
    // The folders of pending files first, then those whose notes say that a run wrote a draft
    // into them and did not finish. Nothing else can be left in a folder: every run notes its
    // folder before it writes anything there, and removes the note only when it is done.
    QStringList folders;
    QHash<QString, QList<Mark>> pending;
    for (const Mark &e : marks) {
        if (!e.eigen)
            continue;
        const QString folder = QFileInfo(e.datei).absolutePath();
        if (!pending.contains(folder))
            folders << folder;
        pending[folder] << e;
    }
    {
        QSet<QString> seen(folders.cbegin(), folders.cend());
        for (const QString &folder : notedFolders()) {
            if (!seen.contains(folder)) {
                seen << folder;
                folders << folder;
            }
        }
    }
    for (const QString &folder : std::as_const(folders)) {
        const bool erreichbar = QFileInfo(folder).isDir();
        // A run that is writing into the folder right now finishes it itself.
        std::optional<SepaOrdnerSperre> sperre;
        if (erreichbar)
            sperre.emplace(folder, false);
        if (sperre && sperre->gehalten()) {
            notes << settleFolder(&db, true, folder, marks);
            continue;
        }
        if (sperre && sperre->fehler().isEmpty())
            continue;
        for (const Mark &e : pending.value(folder))
            notes << sepaTx("Die SEPA-Datei %1 (Archiv-Nr. %2) ist noch nicht abgeschlossen: Ordner %3 nicht "
                            "erreichbar. Sie wird abgeschlossen, sobald der Ordner wieder erreichbar ist.",
                            "The SEPA file %1 (archive no. %2) is not finished yet: folder %3 cannot be "
                            "reached. It is finished as soon as the folder can be reached again.")
                         .arg(e.datei)
                         .arg(e.index)
                         .arg(folder);
    }
    return notes;
}

void sepaAbbruchpunkt(const char *schritt)
{
    static const QByteArray chosen = qgetenv("ZAHLORIX_TEST_ABBRUCH");
    if (!chosen.isEmpty() && chosen == schritt)
        ::kill(::getpid(), SIGKILL);
}
