/*
 * Builds zip archives in memory with libarchive's writer and lists hostile archives that any
 * unpacker must refuse. buildZip writes each ZipEntry, a file, folder or symlink, in order into a
 * string through a write callback; zipFile, zipFolder and zipLink fill in the entry. noise gives
 * repeatable pseudo-random bytes. hostileArchives pairs each bad archive with the UnpackLimits to
 * apply and the exact refusal expected.
 */
#pragma once
// Zip archives built in the tests with libarchive's writer, so no binary
// fixtures are needed.
#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

#include "install/unpack.h"

namespace varonel {

// data is written only for AE_IFREG entries, symlink only for AE_IFLNK entries.
struct ZipEntry {
    std::string name;
    std::string data;           // regular files
    unsigned type = AE_IFREG;   // AE_IFREG, AE_IFDIR or AE_IFLNK
    std::string symlink;        // target of an AE_IFLNK entry
};

inline ZipEntry zipFile(const std::string& name, const std::string& data) { return {name, data, AE_IFREG, ""}; }
inline ZipEntry zipFolder(const std::string& name) { return {name, "", AE_IFDIR, ""}; }
inline ZipEntry zipLink(const std::string& name, const std::string& target) { return {name, "", AE_IFLNK, target}; }

inline std::string buildZip(const std::vector<ZipEntry>& entries) {
    std::string out;
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // A last block of 1 byte means no padding, so the string ends at the archive's own last byte.
    archive_write_set_bytes_in_last_block(writer, 1);
    // The client data is &out; the callback appends each buffer and reports all of it written.
    archive_write_open(
        writer, &out, nullptr,
        [](archive*, void* sink, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<std::string*>(sink)->append(static_cast<const char*>(buffer), length);
            return static_cast<la_ssize_t>(length);
        },
        nullptr);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_filetype(entry, e.type);
        // Folders get 0755; files and links get 0644.
        archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
        if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.symlink.c_str());
        // The size must be set before the header is written; empty files get a header and no data.
        if (e.type == AE_IFREG) archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        archive_write_header(writer, entry);
        if (e.type == AE_IFREG && !e.data.empty()) archive_write_data(writer, e.data.data(), e.data.size());
        archive_entry_free(entry);
    }
    // Closing before freeing writes the zip's trailing directory into out.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// Bytes that do not compress away, so a package keeps a realistic size.
inline std::string noise(size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // A linear congruential step; each byte takes bits 16 to 23 of the state, so a seed always
        // gives the same bytes.
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    return bytes;
}

// Archives every unpacker must refuse, with the reason it must give.
struct HostileArchive {
    const char* what;
    std::string bytes;
    // The first field caps the unpacked bytes and the second the entry count, as the zip bomb and
    // too-many-entries refusals show.
    UnpackLimits limits;
    std::string refusal;
};

// ABSOLUTE is the absolute entry name to try (and to check nothing lands at).
inline std::vector<HostileArchive> hostileArchives(const std::string& absolute) {
    // Six entries against a cap of five. Every other case puts the harmless entry first, so the
    // refusal comes from a later entry.
    std::vector<ZipEntry> many;
    for (int i = 0; i < 6; ++i) many.push_back(zipFile("Varonel/f" + std::to_string(i), "x"));
    const ZipEntry first = zipFile("Varonel/a.txt", "a");
    return {
        {"a step out of the folder", buildZip({first, zipFile("../evil.txt", "evil")}), {},
         "../evil.txt points outside the folder"},
        {"a step out further down", buildZip({first, zipFile("Varonel/../../evil.txt", "evil")}), {},
         "Varonel/../../evil.txt points outside the folder"},
        {"an absolute path", buildZip({first, zipFile(absolute, "evil")}), {}, absolute + " has an absolute path"},
        {"a symbolic link", buildZip({first, zipLink("Varonel/link", "/etc/passwd")}), {}, "Varonel/link is a link"},
        {"a zip bomb", buildZip({first, zipFile("Varonel/zeros", std::string(3 << 20, '\0'))}), {1 << 20, 100},
         "it would unpack to more than 1048576 bytes"},
        {"too many entries", buildZip(many), {int64_t(1) << 30, 5}, "it holds more than 5 entries"},
        {"a backslash in a name", buildZip({first, zipFile("Varonel/lin_x64\\Varonel.xpl", "evil")}), {},
         "Varonel/lin_x64\\Varonel.xpl holds a backslash"},
    };
}

}  // namespace varonel
