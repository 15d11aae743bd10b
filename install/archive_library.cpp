/*
 * Binds the libarchive functions the unpacker calls from the system library on first use and hands
 * out that table from then on. Loading and binding run once per process under std::call_once, so
 * concurrent first callers wait and all get the same result.
 */
#include "install/archive_library.h"

#include <mutex>

#include "core/platform.h"

namespace varonel {

const ArchiveLibrary* archiveLibrary() {
    static ArchiveLibrary functions;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = loadSystemLibrary(ARCHIVE_LIBRARY_NAME);
        ArchiveLibrary& f = functions;
        // The && chain stops at the first symbol that cannot be bound; a single missing one makes
        // the whole table unusable.
        loaded = library && bindLibrarySymbol(library, "archive_read_new", f.readNew) &&
                 bindLibrarySymbol(library, "archive_read_free", f.readFree) &&
                 bindLibrarySymbol(library, "archive_read_support_format_zip", f.supportFormatZip) &&
                 bindLibrarySymbol(library, "archive_read_open_filename", f.openFilename) &&
                 bindLibrarySymbol(library, "archive_read_next_header", f.nextHeader) &&
                 bindLibrarySymbol(library, "archive_read_data", f.readData) &&
                 bindLibrarySymbol(library, "archive_error_string", f.errorString) &&
                 bindLibrarySymbol(library, "archive_entry_pathname", f.entryPathname) &&
                 bindLibrarySymbol(library, "archive_entry_hardlink", f.entryHardlink) &&
                 bindLibrarySymbol(library, "archive_entry_symlink", f.entrySymlink) &&
                 bindLibrarySymbol(library, "archive_entry_filetype", f.entryFiletype);
    });
    // A failed load is final: later calls return nullptr without trying again.
    return loaded ? &functions : nullptr;
}

}  // namespace varonel
