// The DTAUS reader on arbitrary bytes, with and without the database.

#include "fuzzsupport.h"

#include "import/dtausreader.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Database &db = fuzzDatabase();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    DTAUSLesen(bytes, QString(), nullptr);
    DTAUSLesen(bytes, QStringLiteral("DE"), &db);
    return 0;
}
