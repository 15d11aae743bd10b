#include "scenery/safe_copy.h"

#include <vector>

#include "core/platform.h"

namespace {

constexpr size_t COPY_BUFFER_SIZE = 1 << 20;

// Streams src into the open part file; false on any read or write error.
bool copyContent(FileHandle& in, FileHandle& out) {
    std::vector<char> buffer(COPY_BUFFER_SIZE);
    for (;;) {
        int64_t n = readSome(in, buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(out, buffer.data(), static_cast<size_t>(n))) return false;
    }
}

// Flushes the finished part file and renames it over dst; deletes it on failure.
bool publishPart(const std::string& part, const std::string& dst) {
    if (flushToDisk(part) && replaceFileDurably(part, dst)) return true;
    removeFile(part);
    return false;
}

}  // namespace

bool copyFileSafely(const std::string& src, const std::string& dst) {
    const std::string part = dst + PART_SUFFIX;
    FileStatus source = fileStatus(src);
    if (!source.exists) return false;
    FileHandle in;
    if (!openForRead(src, in)) return false;
    FileHandle out;
    if (!createForWrite(part, out)) {
        closeFile(in);
        return false;
    }
    bool copied = copyContent(in, out);
    bool closed = closeFile(out);
    closeFile(in);
    FileStatus written = fileStatus(part);
    if (!copied || !closed || !written.exists || written.size != source.size) {
        removeFile(part);
        return false;
    }
    return publishPart(part, dst);
}

bool writeFileSafely(const std::string& path, const std::string& text) {
    const std::string part = path + PART_SUFFIX;
    bool wrote = writeWholeFile(part, text);
    FileStatus written = fileStatus(part);
    if (!wrote || !written.exists || written.size != static_cast<int64_t>(text.size())) {
        removeFile(part);
        return false;
    }
    return publishPart(part, path);
}

bool linkOrCopy(const std::string& src, const std::string& dst) {
    if (makeHardLink(src, dst)) return true;
    // The link may have failed because dst exists after all (a stat that lied):
    // a copy would then replace it, so stop.
    if (fileStatus(dst).exists) return false;
    return copyFileSafely(src, dst);
}
