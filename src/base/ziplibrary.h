/*
 * Declares the table of libzip entry points that the program calls through, built by expanding one
 * X-macro list twice: here into typed pointers that start null, and in the loader into resolve()
 * calls that fill them. Callers get the single table from zipLibrary(), test usable(), and report
 * failure instead of calling when it is false. This matters because a function the library lacks
 * leaves its pointer null.
 */
#pragma once

#include <QString>

#include <zip.h>

// The libzip functions this program uses.
#define ZAHLORIX_ZIP_FUNCTIONS(F)                                                                                      \
    F(zip_close)                                                                                                       \
    F(zip_discard)                                                                                                     \
    F(zip_error_fini)                                                                                                  \
    F(zip_error_init)                                                                                                  \
    F(zip_error_strerror)                                                                                              \
    F(zip_fclose)                                                                                                      \
    F(zip_file_add)                                                                                                    \
    F(zip_file_strerror)                                                                                               \
    F(zip_fopen_index)                                                                                                 \
    F(zip_fread)                                                                                                       \
    F(zip_get_name)                                                                                                    \
    F(zip_get_num_entries)                                                                                             \
    F(zip_open)                                                                                                        \
    F(zip_open_from_source)                                                                                            \
    F(zip_source_buffer_create)                                                                                        \
    F(zip_source_file)                                                                                                 \
    F(zip_source_free)                                                                                                 \
    F(zip_stat_index)                                                                                                  \
    F(zip_stat_init)                                                                                                   \
    F(zip_strerror)

// libzip, loaded when a ZIP file is first read or written: it brings the crypto library along,
// whose loading would otherwise cost every start of every command.
struct ZipLibrary
{
// Each pointer takes its type from the declaration in zip.h, so every call through it is checked
// against the real signature. For example, F(zip_open) becomes a member named zip_open of type
// decltype(&::zip_open), initialised to nullptr.
#define ZAHLORIX_ZIP_POINTER(name) decltype(&::name) name = nullptr;
    ZAHLORIX_ZIP_FUNCTIONS(ZAHLORIX_ZIP_POINTER)
#undef ZAHLORIX_ZIP_POINTER
    QString failure; // why it cannot be used; empty when loaded

    // True exactly when the loader left failure empty, which SharedLibrary documents as meaning
    // the library opened and resolve() found every function. Callers should test this before
    // calling through any pointer.
    bool usable() const
    {
        return failure.isEmpty();
    }
};

// Loaded on the first call and kept for the life of the program.
const ZipLibrary &zipLibrary();
