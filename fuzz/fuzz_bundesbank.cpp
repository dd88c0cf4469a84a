// The reader of the Bundesbank bank-code file on arbitrary bytes.

#include "bank/bundesbankfile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    parseBundesbankData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
