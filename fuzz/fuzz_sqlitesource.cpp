// The SQLite file as an outside source of payments, on arbitrary bytes after its header.

#include "fuzz_outside.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzOutsideFile(data, size, true);
    return 0;
}
