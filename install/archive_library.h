#pragma once
// libarchive, loaded when a package is first unpacked rather than linked:
// linked in, it and the libraries it brings (libxml2, ICU, compressors) load
// at every start, and most runs unpack nothing.
#include <archive.h>
#include <archive_entry.h>

namespace varonel {

// The libarchive functions the unpacker calls.
struct ArchiveLibrary {
    decltype(&archive_read_new) readNew = nullptr;
    decltype(&archive_read_free) readFree = nullptr;
    decltype(&archive_read_support_format_zip) supportFormatZip = nullptr;
    decltype(&archive_read_open_filename) openFilename = nullptr;
    decltype(&archive_read_next_header) nextHeader = nullptr;
    decltype(&archive_read_data) readData = nullptr;
    decltype(&archive_error_string) errorString = nullptr;
    decltype(&archive_entry_pathname) entryPathname = nullptr;
    decltype(&archive_entry_hardlink) entryHardlink = nullptr;
    decltype(&archive_entry_symlink) entrySymlink = nullptr;
    decltype(&archive_entry_filetype) entryFiletype = nullptr;
};

// The library's file name, for messages.
constexpr const char* ARCHIVE_LIBRARY_NAME = "libarchive.so.13";

// The system's libarchive, loaded on the first call; nullptr when it cannot
// be loaded or lacks one of the functions.
const ArchiveLibrary* archiveLibrary();

}  // namespace varonel
