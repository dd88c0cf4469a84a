/*
 * Builds the libzip function table once, resolving every listed name from the shared library and
 * keeping the loader's failure text for callers to check.
 */
#include "base/ziplibrary.h"

#include "base/sharedlibrary.h"

namespace {

ZipLibrary load()
{
    ZipLibrary library;
    SharedLibrary shared("libzip.so.4");
#define ZAHLORIX_ZIP_TAKE(name) shared.resolve(library.name, #name);
    ZAHLORIX_ZIP_FUNCTIONS(ZAHLORIX_ZIP_TAKE)
#undef ZAHLORIX_ZIP_TAKE
    library.failure = shared.failure();
    return library;
}

} // namespace

const ZipLibrary &zipLibrary()
{
    static const ZipLibrary library = load();
    return library;
}
