// The CSV and tab-separated text readers on arbitrary bytes. The first byte chooses the import
// settings (heading line, separator, IBAN check); the rest is the file.

#include "fuzzsupport.h"

#include "import/textreader.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Database &db = fuzzDatabase();
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    ImportSettings settings;
    settings.FirstRowHeaders = options & 1;
    settings.SkipIbanCheck = options & 2;
    static const QString separators[]
        = {QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("Tab"), QStringLiteral("ab")};
    settings.FieldSeparator = separators[(options >> 2) & 3];
    CSVLesen(bytes, settings, &db);
    CSVLesen(bytes, settings, nullptr);
    TextLesen(bytes, QStringLiteral("Tab"), settings);
    return 0;
}
