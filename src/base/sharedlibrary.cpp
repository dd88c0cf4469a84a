/*
 * Loads a shared library with dlopen when the object is built and hands out its symbols by name. A
 * library that failed to open keeps the loader's message, and failure() reports that message
 * first, then the names listed in m_missing, else an empty text.
 */
#include "base/sharedlibrary.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char *soname)
    : m_soname(QString::fromLatin1(soname))
    , m_handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        m_openError = QString::fromLocal8Bit(::dlerror());
}

void *SharedLibrary::symbol(const char *name) const
{
    // Without a handle every symbol is null.
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

QString SharedLibrary::failure() const
{
    if (!m_handle)
        return m_openError;
    if (!m_missing.isEmpty())
        return QStringLiteral("%1 lacks %2").arg(m_soname, m_missing.join(QStringLiteral(", ")));
    return {};
}
