#include "scenery/safe_copy.h"

#include <vector>

#include "core/durable_file.h"

namespace {

constexpr size_t COPY_BUFFER_SIZE = 1 << 20;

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
