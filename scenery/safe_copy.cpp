#include "scenery/safe_copy.h"

#include <cstring>
#include <vector>

#include "core/durable_file.h"

namespace varonel {

namespace {

constexpr size_t COPY_BUFFER_SIZE = 1 << 20;
constexpr size_t COMPARE_BLOCK = 8192;

// Streams src into the open part file; false on any read or write error.
bool copyContent(FileHandle& in, DurableFile& out) {
    std::vector<char> buffer(COPY_BUFFER_SIZE);
    for (;;) {
        int64_t n = readSome(in, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        if (!out.write(buffer.data(), static_cast<size_t>(n))) return false;
    }
}

// Reads until the buffer is full or the file ends; -1 on a read error.
int64_t readBlock(FileHandle& file, char* buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        int64_t n = readSome(file, buffer + filled, size - filled);
        if (n < 0) return -1;
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(filled);
}

bool sameOpenContent(FileHandle& fa, FileHandle& fb) {
    char a[COMPARE_BLOCK];
    char b[COMPARE_BLOCK];
    for (;;) {
        int64_t na = readBlock(fa, a, sizeof a);
        int64_t nb = readBlock(fb, b, sizeof b);
        if (na < 0 || nb < 0 || na != nb) return false;
        if (na == 0) return true;
        if (std::memcmp(a, b, static_cast<size_t>(na)) != 0) return false;
    }
}

}  // namespace

bool copyFileSafely(const std::string& src, const std::string& dst) {
    FileStatus source = fileStatus(src);
    if (!source.exists) return false;
    FileHandle in;
    if (!openForRead(src, in)) return false;
    DurableFile out;
    if (!out.open(dst, PART_SUFFIX)) {
        closeFile(in);
        return false;
    }
    bool copied = copyContent(in, out);
    closeFile(in);
    if (!copied) return false;  // the part file goes with `out`
    return out.commit(source.size);
}

bool writeFileSafely(const std::string& path, const std::string& text) {
    return replaceFileWithText(path, PART_SUFFIX, text);
}

bool linkOrCopy(const std::string& src, const std::string& dst) {
    if (makeHardLink(src, dst)) return true;
    // The link may have failed because dst exists after all (a stat that lied):
    // a copy would then replace it, so stop.
    if (fileStatus(dst).exists) return false;
    return copyFileSafely(src, dst);
}

bool sameFileContent(const std::string& a, const std::string& b) {
    FileStatus sa = fileStatus(a);
    FileStatus sb = fileStatus(b);
    if (!sa.exists || !sb.exists || sa.size != sb.size) return false;
    FileHandle fa;
    FileHandle fb;
    if (!openForRead(a, fa)) return false;
    if (!openForRead(b, fb)) {
        closeFile(fa);
        return false;
    }
    bool same = sameOpenContent(fa, fb);
    closeFile(fa);
    closeFile(fb);
    return same;
}

}  // namespace varonel
