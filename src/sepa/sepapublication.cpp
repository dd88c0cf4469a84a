#include "sepa/sepapublication.h"

#include "base/appstate.h"

#include "base/clock.h"
#include "base/commonhelpers.h"
#include "db/cursor.h"
#include "db/database.h"
#include "sepa/sepaarchive.h"
#include "sepa/sepalanguage.h"
#include "sepa/sepawriter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool syncFile(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

// Copies into a file that must not exist yet; false with `exists` set when it does.
bool copyNew(const QString &from, const QString &to, bool *exists, QString *fehler)
{
    *exists = false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *fehler = source.errorString();
        return false;
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *exists = QFileInfo::exists(to);
        *fehler = target.errorString();
        return false;
    }
    bool ok = true;
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        ok = !chunk.isEmpty() && target.write(chunk) == chunk.size();
    }
    ok = ok && syncFile(target);
    if (!ok) {
        *fehler = source.error() != QFileDevice::NoError ? source.errorString() : writeFailureReason(target);
        target.close();
        target.remove();
    }
    return ok;
}

QString numberedBackup(const QString &first, int number)
{
    if (number == 1)
        return first;
    return first.left(first.size() - 4) + QLatin1Char('_') + QString::number(number) + first.right(4);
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
        if (!QFileInfo::exists(copy))
            return copy;
    }
}

QString sepaSicherungAnlegen(const QString &pfad, const QString &sicherung, const QDate &datum, QString *fehler)
{
    QString copy = sicherung.isEmpty() ? sepaFreieSicherung(pfad, datum) : sicherung;
    for (;;) {
        bool exists = false;
        if (copyNew(pfad, copy, &exists, fehler))
            return copy;
        if (!exists) {
            *fehler = sepaTx("Die Sicherungskopie %1 kann nicht angelegt werden: %2",
                             "The backup copy %1 cannot be made: %2")
                          .arg(copy, *fehler);
            return {};
        }
        copy = sepaFreieSicherung(pfad, datum);
    }
}

bool sepaDateiTraegt(const QString &pfad, const QString &nachrichtenId)
{
    QFile file(pfad);
    if (nachrichtenId.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // The group header stands within the first lines of the file.
    const QByteArray head = file.read(8192);
    return head.contains(QByteArray("<MsgId>") + nachrichtenId.toUtf8() + QByteArray("</MsgId>"));
}

SepaDateiAblage::SepaDateiAblage(const QString &pfad)
    : m_pfad(pfad)
    , m_entwurf(sepaEntwurfPfad(pfad))
{
}

SepaDateiAblage::~SepaDateiAblage()
{
    if (m_veroeffentlicht)
        return;
    QFile::remove(m_entwurf);
    // The file was not replaced, so its copy would only be a stray second one.
    if (m_gesichert)
        QFile::remove(m_sicherung);
}

bool SepaDateiAblage::entwurfSchreiben(const QByteArray &bytes, QString *fehler)
{
    QFile file(m_entwurf);
    const bool ok
        = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && syncFile(file);
    if (!ok) {
        *fehler = sepaTx("Die Datei %1 kann nicht geschrieben werden: %2", "The file %1 cannot be written: %2")
                      .arg(m_pfad, writeFailureReason(file));
        file.close();
        QFile::remove(m_entwurf);
    }
    return ok;
}

void SepaDateiAblage::sicherungVorsehen(const QDate &datum)
{
    m_datum = datum;
    m_sicherung = QFileInfo::exists(m_pfad) ? sepaFreieSicherung(m_pfad, datum) : QString();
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
    if (::rename(QFile::encodeName(m_entwurf).constData(), QFile::encodeName(m_pfad).constData()) != 0) {
        *fehler = sepaTx("Die Datei %1 kann nicht gespeichert werden: %2", "The file %1 cannot be saved: %2")
                      .arg(m_pfad, systemError(errno));
        return false;
    }
    sperre.ordnerSichern();
    m_veroeffentlicht = true;
    return true;
}

QStringList SepaArchivAbgleichen(Database &db)
{
    QStringList notes;
    if (!db.isOpen() || !db.hasTable(QStringLiteral("SEPAAusstehend")))
        return notes;
    struct Entry
    {
        qint32 index;
        QString datei, entwurf, sicherung, nachrichtenId;
    };
    QList<Entry> entries;
    {
        // On a server database other computers write too: their folders are not this one's,
        // so only the entries written here are settled here.
        Cursor c = db.isServer()
            ? db.snapshot(QStringLiteral("SELECT a.SEPAIndex AS SEPAIndex, a.Dateiname AS Dateiname, a.Entwurf AS "
                                         "Entwurf, a.Sicherung AS Sicherung, a.NachrichtenID AS NachrichtenID "
                                         "FROM SEPAAusstehend a INNER JOIN SEPAKoepfe k ON k.SEPAIndex = a.SEPAIndex "
                                         "WHERE k.Computer = :computer ORDER BY a.SEPAIndex"),
                          {{QStringLiteral("computer"), AppState::instance().ComputerName}})
            : db.snapshot(QStringLiteral("SELECT SEPAIndex, Dateiname, Entwurf, Sicherung, NachrichtenID FROM "
                                         "SEPAAusstehend ORDER BY SEPAIndex"));
        for (c.moveFirst(); !c.eof(); c.moveNext())
            entries << Entry {c.value(QStringLiteral("SEPAIndex")).toInt(), c.text(QStringLiteral("Dateiname")),
                              c.text(QStringLiteral("Entwurf")), c.text(QStringLiteral("Sicherung")),
                              c.text(QStringLiteral("NachrichtenID"))};
    }
    for (const Entry &e : std::as_const(entries)) {
        const SepaOrdnerSperre sperre(QFileInfo(e.datei).absolutePath(), false);
        if (!sperre.gehalten())
            continue; // a run that is writing into the folder right now finishes it itself
        if (!db.scalar(QStringLiteral("SELECT 1 FROM SEPAAusstehend WHERE SEPAIndex = :idx"),
                       {{QStringLiteral("idx"), e.index}})
                 .isValid())
            continue;
        if (sepaDateiTraegt(e.datei, e.nachrichtenId)) {
            sepaArchivVeroeffentlicht(db, e.index);
            continue;
        }
        QString fehler;
        if (sepaDateiTraegt(e.entwurf, e.nachrichtenId)) {
            // The file being replaced keeps its backup: the one made before the crash when it
            // holds the file as it is, else a new one.
            bool gesichert
                = !QFileInfo::exists(e.datei) || (!e.sicherung.isEmpty() && sameContent(e.datei, e.sicherung));
            if (!gesichert)
                gesichert = !sepaSicherungAnlegen(e.datei, e.sicherung, Clock::today(), &fehler).isEmpty();
            if (gesichert
                && ::rename(QFile::encodeName(e.entwurf).constData(), QFile::encodeName(e.datei).constData()) == 0) {
                sperre.ordnerSichern();
                sepaArchivVeroeffentlicht(db, e.index);
                notes << sepaTx("Die SEPA-Datei %1 (Archiv-Nr. %2) war bei einem Abbruch noch nicht gespeichert; "
                                "sie wurde jetzt aus dem vollständigen Entwurf gespeichert.",
                                "The SEPA file %1 (archive no. %2) had not been saved when a run was interrupted; "
                                "it has now been saved from its complete draft.")
                             .arg(e.datei)
                             .arg(e.index);
                continue;
            }
        }
        sepaArchivZuruecknehmen(db, e.index);
        if (sepaDateiTraegt(e.entwurf, e.nachrichtenId))
            QFile::remove(e.entwurf);
        // A backup made before the crash of the file that is still in place is a stray copy.
        if (!e.sicherung.isEmpty() && QFileInfo::exists(e.datei) && sameContent(e.datei, e.sicherung))
            QFile::remove(e.sicherung);
        notes << sepaTx("Die SEPA-Datei %1 (Archiv-Nr. %2) wurde bei einem Abbruch nicht gespeichert; der "
                        "Archiveintrag wurde zurückgenommen. Bitte die Datei neu erstellen.",
                        "The SEPA file %1 (archive no. %2) was not saved when a run was interrupted; the archive "
                        "entry has been taken back. Please create the file again.")
                     .arg(e.datei)
                     .arg(e.index);
        if (!fehler.isEmpty())
            notes.last() += QLatin1Char(' ') + fehler;
    }
    return notes;
}

void sepaAbbruchpunkt(const char *schritt)
{
    static const QByteArray chosen = qgetenv("ZAHLORIX_TEST_ABBRUCH");
    if (!chosen.isEmpty() && chosen == schritt)
        ::kill(::getpid(), SIGKILL);
}
