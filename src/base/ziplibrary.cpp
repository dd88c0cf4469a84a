#include "base/ziplibrary.h"

#include <QStringList>

#include <dlfcn.h>

#include <type_traits>

namespace {

ZipLibrary load()
{
    ZipLibrary library;
    void *handle = ::dlopen("libzip.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        library.failure = QString::fromLocal8Bit(::dlerror());
        return library;
    }
    QStringList missing;
    const auto take = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
        if (!function)
            missing << QString::fromLatin1(name);
    };
#define ZAHLORIX_ZIP_TAKE(name) take(library.name, #name);
    ZAHLORIX_ZIP_FUNCTIONS(ZAHLORIX_ZIP_TAKE)
#undef ZAHLORIX_ZIP_TAKE
    if (!missing.isEmpty())
        library.failure = QStringLiteral("libzip.so.4 lacks %1").arg(missing.join(QStringLiteral(", ")));
    return library;
}

} // namespace

const ZipLibrary &zipLibrary()
{
    static const ZipLibrary library = load();
    return library;
}
