// The reader of the banks' return files (camt.053, camt.054, pain.002 and ZIP files of them)
// and the matching to the archive of the fuzzing data folder, on arbitrary bytes. The archive
// holds two direct-debit files written by the real writer (message IDs ID-260220-1015 and
// ID-260220-1016, the same three debtors), which the seeds name, so that matching and storing
// returns are reached.

#include "fuzzsupport.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "db/database.h"
#include "sepa/separueckgaben.h"
#include "sepa/sepawriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

namespace {
PaymentRow debtor(const QString &mandat, const QString &name, const QString &betrag, const QString &iban)
{
    PaymentRow row;
    row.Mandat = mandat;
    row.Ausstellungsdatum = QStringLiteral("15.01.2024");
    row.Name = name;
    row.Verwendungszweck = QStringLiteral("Beitrag ") + name;
    row.Betrag = betrag;
    row.Bankname = QStringLiteral("Bank");
    row.Land = QStringLiteral("DE");
    row.IBAN = iban;
    return row;
}

void writeArchivedFile(const QString &folder, const QString &datum, const QString &referenz)
{
    SepaAuftrag a;
    a.Ordner = folder;
    a.Art = QStringLiteral("DD");
    a.Kontoinhaber = QStringLiteral("Chorverein Harmonie e.V.");
    a.Bankname = QStringLiteral("DKB");
    a.IBAN = QStringLiteral("DE02120300000000202051");
    a.BICFI = QStringLiteral("BYLADEM1001");
    a.ReferenzID = referenz;
    a.Ausfuehrungsdatum = datum;
    a.SEPAID = QStringLiteral("DE98ZZZ09999999999");
    a.LastCode = QStringLiteral("CORE");
    a.LastType = QStringLiteral("RCUR");
    a.Archivieren = true;
    a.Zeilen = {debtor(QStringLiteral("M-100"), QStringLiteral("Anna Alt"), QStringLiteral("25,00"),
                       QStringLiteral("DE43500105170012345678")),
                debtor(QStringLiteral("M-200"), QStringLiteral("Bernd Bau"), QStringLiteral("40,00"),
                       QStringLiteral("DE67100700000009876543")),
                debtor(QStringLiteral("M-300"), QStringLiteral("Clara Chor"), QStringLiteral("25,00"),
                       QStringLiteral("DE89370400440532013000"))};
    a.Kontrollsumme = QStringLiteral("90,00 €");
    const SepaResult result = SepaDateiSchreiben(a);
    if (!result.written()) {
        std::fprintf(stderr, "The fuzzing archive cannot be filled: %s\n", qPrintable(result.message));
        std::abort();
    }
}

Database &archiveDatabase()
{
    Database &db = fuzzDatabase();
    static QTemporaryDir out;
    static const bool filled = [] {
        AppState::instance().UserName = QStringLiteral("fuzz");
        const QDateTime moment(QDate(2026, 2, 20), QTime(10, 15, 0), QTimeZone(3600));
        Clock::setFixed(moment);
        writeArchivedFile(out.path(), QStringLiteral("02.03.2026"), QStringLiteral("Beitraege 2026-03"));
        Clock::setFixed(moment.addSecs(60));
        writeArchivedFile(out.path(), QStringLiteral("01.04.2026"), QStringLiteral("Beitraege 2026-04"));
        return true;
    }();
    (void)filled;
    return db;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Database &db = archiveDatabase();
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    sepaRueckgabenEinlesen(db, path);
    // Each input meets the same archive, so a finding reproduces from its input alone.
    db.execute(QStringLiteral("DELETE FROM SEPARueckgaben"));
    return 0;
}
