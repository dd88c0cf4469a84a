// The Access reader (MDB Tools' library on a user-chosen .mdb/.accdb file) on arbitrary bytes.
// It goes the way the program goes: each call forks a reading process with memory and time
// limits, so what the library does wrong ends that process and comes back here as a file
// named unreadable. The fuzzer checks the caller's side (the frames, the limits, the
// messages); the library itself is not instrumented and its faults are no findings here.

#include "fuzz_outside.h"

#include "import/accessfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Well below the fuzzer's own time-out, so that a looping library is a result, not a hang.
    static const bool narrowed = [] {
        AccessFile::Limits limits;
        limits.seconds = 3;
        AccessFile::setLimits(limits);
        return true;
    }();
    (void)narrowed;
    fuzzOutsideFile(data, size, false);
    return 0;
}
