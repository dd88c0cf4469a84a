// The imports of semicolon-separated bank files (downloaded and local) on arbitrary bytes,
// into the bank directory of the fuzzing data folder.

#include "fuzzsupport.h"

#include "bank/bankdirectory.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Database &db = fuzzDatabase();
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("BLZ.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    QString error;
    if (size > 0 && (data[0] & 1))
        DateiEinlesen(
            db, path, [](const QString &) { return true; }, &error);
    else
        DownloadEinlesen(db, path, {}, &error);
    return 0;
}
