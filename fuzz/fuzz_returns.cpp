// The reader of the banks' return files (camt.053, camt.054, pain.002 and ZIP files of them)
// and the matching to the archive of the fuzzing data folder, on arbitrary bytes.

#include "fuzzsupport.h"

#include "sepa/separueckgaben.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Database &db = fuzzDatabase();
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    sepaRueckgabenEinlesen(db, path);
    return 0;
}
