// The Access reader (MDB Tools' library on a user-chosen .mdb/.accdb file) on arbitrary bytes.

#include "fuzz_outside.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzOutsideFile(data, size, false);
    return 0;
}
