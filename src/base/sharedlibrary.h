#pragma once

#include <QString>
#include <QStringList>

// A system library opened when it is first needed rather than linked, so that commands that
// never use it do not load it (and what it brings along) at their start. It stays loaded for
// the life of the program.
class SharedLibrary
{
public:
    explicit SharedLibrary(const char *soname);

    // Looks a function up by name; a missing one stays null and is named by failure().
    template<typename Function> void resolve(Function &function, const char *name)
    {
        function = reinterpret_cast<Function>(symbol(name));
        if (!function)
            m_missing << QString::fromLatin1(name);
    }

    bool opened() const { return m_handle != nullptr; }
    // The functions resolve() did not find.
    const QStringList &missing() const { return m_missing; }
    // Why the library cannot be used: not opened, or lacking functions; empty when usable.
    QString failure() const;

private:
    void *symbol(const char *name) const;

    QString m_soname;
    void *m_handle = nullptr;
    QString m_openError;
    QStringList m_missing;
};
