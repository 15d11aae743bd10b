// The unpacker of systems without tar.exe: libarchive, in-process, reading zip
// only. The archive is read twice: once to check every entry and measure what
// it really unpacks to (sizes in the headers can lie), then to write it.
#include <memory>
#include <vector>

#include "core/platform.h"
#include "install/archive_library.h"
#include "install/unpack.h"

namespace varonel {

namespace {

// Serves both as libarchive's read block size when opening the file and as the buffer size in
// readData.
constexpr size_t BLOCK_SIZE = 64 * 1024;

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Dereferenced without a check; unpackZip confirms archiveLibrary() is non-null before any helper
// here runs.
const ArchiveLibrary& lib() { return *archiveLibrary(); }

bool fail(std::string& message, const std::string& why) {
    message = "the download could not be unpacked (" + why + ")";
    return false;
}

// Falls back to a generic reason when the library gives no error text.
std::string errorOf(archive* reader) {
    const char* text = lib().errorString(reader);
    return text ? text : "not a readable zip archive";
}

// On failure it returns an empty pointer with the message already set, so callers test only the
// pointer. Only the zip format is enabled, so any other format fails at open or at the first
// header.
ArchivePtr openZip(const std::string& zip, std::string& message) {
    ArchivePtr reader(lib().readNew(), lib().readFree);
    if (!reader) {
        fail(message, "out of memory");
        return reader;
    }
    lib().supportFormatZip(reader.get());
    if (lib().openFilename(reader.get(), zip.c_str(), BLOCK_SIZE) != ARCHIVE_OK) {
        fail(message, errorOf(reader.get()));
        reader.reset();
    }
    return reader;
}

// Why an entry may not be unpacked; empty when it may.
std::string refusal(archive_entry* entry) {
    const char* raw = lib().entryPathname(entry);
    const std::string name = raw ? raw : "";
    if (name.empty()) return "an entry has no name";
    // Only '/' is tested here; a name that starts with a backslash is refused further down by the
    // backslash check.
    if (name[0] == '/') return name + " has an absolute path";
    size_t start = 0;
    // Components are split on '/' only, since any name holding a backslash is refused anyway. A
    // component must equal ".." exactly, so "a..b" passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return name + " points outside the folder";
        start = end + 1;
    }
    // A separator on Windows, a plain byte here: either way not a name to trust.
    if (name.find('\\') != std::string::npos) return name + " holds a backslash";
    // A link is caught three ways: a hardlink target, a symlink target, or a link file type.
    if (lib().entryHardlink(entry) || lib().entrySymlink(entry) || lib().entryFiletype(entry) == AE_IFLNK)
        return name + " is a link";
    const auto type = lib().entryFiletype(entry);
    if (type != AE_IFREG && type != AE_IFDIR) return name + " is a device or pipe";
    return {};
}

// Reads the entry's data into `sink` block by block; false on a read error.
template <typename Sink>
bool readData(archive* reader, Sink sink) {
    std::vector<char> block(BLOCK_SIZE);
    for (;;) {
        // The call returns the number of bytes read, 0 at the end of the entry's data, and a
        // negative number on error.
        const la_ssize_t n = lib().readData(reader, block.data(), block.size());
        if (n < 0) return false;
        if (n == 0) return true;
        // When the sink returns false, reading stops and readData reports false; the caller tells
        // a sink stop from a read error by its own flags.
        if (!sink(block.data(), static_cast<size_t>(n))) return false;
    }
}

// The first pass, on its own reader, reads every entry's data without writing it, so the total
// counts the bytes the entries really decompress to rather than what their headers claim.
bool checkEntries(const std::string& zip, const UnpackLimits& limits, std::string& message) {
    ArchivePtr reader = openZip(zip, message);
    if (!reader) return false;
    int entries = 0;
    int64_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int rc = lib().nextHeader(reader.get(), &entry);
        if (rc == ARCHIVE_EOF) return true;
        // ARCHIVE_WARN still counts as readable; any other code ends the check as a failure.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return fail(message, errorOf(reader.get()));
        if (++entries > limits.maxEntries)
            return fail(message, "it holds more than " + std::to_string(limits.maxEntries) + " entries");
        const std::string why = refusal(entry);
        if (!why.empty()) return fail(message, why);
        bool tooLarge = false;
        const bool read = readData(reader.get(), [&](const char*, size_t n) {
            total += static_cast<int64_t>(n);
            // With the default limit of 1 << 30 bytes, the block that takes the total past
            // 1073741824 makes the sink return false. tooLarge is tested before read, so the
            // message names the limit rather than a read error.
            tooLarge = total > limits.maxTotalBytes;
            return !tooLarge;
        });
        if (tooLarge)
            return fail(message, "it would unpack to more than " + std::to_string(limits.maxTotalBytes) + " bytes");
        if (!read) return fail(message, errorOf(reader.get()));
    }
}

// path always contains '/', because writeEntries builds it as destination + "/" + name. The parent
// folders are made first, so a file that comes before its folder entry still lands.
bool writeFile(archive* reader, const std::string& path, std::string& message) {
    const size_t slash = path.rfind('/');
    createFolders(path.substr(0, slash));
    FileHandle out;
    if (!createForWrite(path, out)) return fail(message, "could not write " + path);
    bool writeFailed = false;
    const bool read = readData(reader, [&](const char* data, size_t n) {
        writeFailed = !writeAll(out, data, n);
        return !writeFailed;
    });
    // The file is closed before any result is reported, so the handle is released on a failed
    // write too.
    const bool closed = closeFile(out);
    if (writeFailed || !closed) return fail(message, "could not write " + path);
    if (!read) return fail(message, errorOf(reader));
    return true;
}

// The second pass uses a fresh reader from the start of the archive and writes entries under their
// names as given; it runs only after checkEntries has passed.
bool writeEntries(const std::string& zip, const std::string& destination, std::string& message) {
    ArchivePtr reader = openZip(zip, message);
    if (!reader) return false;
    archive_entry* entry = nullptr;
    for (;;) {
        const int rc = lib().nextHeader(reader.get(), &entry);
        if (rc == ARCHIVE_EOF) return true;
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return fail(message, errorOf(reader.get()));
        const std::string path = destination + "/" + lib().entryPathname(entry);
        if (lib().entryFiletype(entry) == AE_IFDIR) {
            if (!createFolders(path)) return fail(message, "could not create " + path);
        } else if (!writeFile(reader.get(), path, message)) {
            return false;
        }
    }
}

}  // namespace

bool unpackZip(const std::string& zip, const std::string& destination, std::string& message,
               const UnpackLimits& limits) {
    if (!archiveLibrary())
        return fail(message, std::string(ARCHIVE_LIBRARY_NAME) + " could not be loaded - install libarchive13");
    // The && means nothing is written unless every entry passed the check.
    return checkEntries(zip, limits, message) && writeEntries(zip, destination, message);
}

}  // namespace varonel
