#include "scenery/cut_output.h"

#include <algorithm>
#include <cstring>

#include "scenery/backups.h"

namespace varonel {

namespace {

// Small enough to stay in the core's cache between the read that fills it
// and the comparison that reads it back.
constexpr size_t READ_AHEAD = 128 << 10;

}  // namespace

CutOutput::~CutOutput() {
    if (earlierFile.isOpen()) closeFile(earlierFile);
    releaseHeldFolder(earlierFolder);
}

bool CutOutput::open(const std::string& targetPath, const std::string& earlierCut) {
    target = targetPath;
    earlier = earlierCut;
    failed = false;
    reused = false;
    matched = 0;
    aheadAt = aheadEnd = 0;
    releaseHeldFolder(earlierFolder);
    const size_t slash = earlier.find_last_of('/');
    earlierName = slash == std::string::npos ? std::string() : earlier.substr(slash + 1);
    // An earlier cut that is the target itself (a restore stopped half-way)
    // or its backup is no earlier cut: put in place it would leave the
    // backup and the apt.dat one file.
    comparing =
        !earlierName.empty() && holdOwnFolder(earlier.substr(0, slash), false, earlierFolder) == HoldOutcome::HELD &&
        heldEntryStatus(earlierFolder, earlierName).isRegular && !sameFileOnDisk(earlier, target) &&
        !sameFileOnDisk(earlier, backupPathOf(target)) && openHeldEntryForRead(earlierFolder, earlierName, earlierFile);
    if (comparing) {
        ahead.resize(READ_AHEAD);
        return true;
    }
    return out.open(target, REWRITE_SUFFIX);
}

bool CutOutput::write(const char* data, size_t size) {
    if (failed) return false;
    if (!comparing) return out.write(data, size);
    size_t same = 0;
    while (same < size) {
        if (aheadAt == aheadEnd) {
            const int64_t n = readSome(earlierFile, ahead.data(), ahead.size());
            if (n <= 0) break;  // the earlier cut is shorter (or unreadable)
            aheadAt = 0;
            aheadEnd = static_cast<size_t>(n);
        }
        const size_t n = std::min(size - same, aheadEnd - aheadAt);
        if (std::memcmp(data + same, ahead.data() + aheadAt, n) != 0) break;
        same += n;
        aheadAt += n;
        matched += static_cast<int64_t>(n);
    }
    if (same == size) return true;
    return startWriting() && out.write(data + same, size - same);
}

bool CutOutput::startWriting() {
    comparing = false;
    if (earlierFile.isOpen()) closeFile(earlierFile);
    if (!out.open(target, REWRITE_SUFFIX)) {
        failed = true;
        return false;
    }
    // The part that matched is the earlier cut's own beginning.
    FileHandle again;
    bool copied = openHeldEntryForRead(earlierFolder, earlierName, again);
    for (int64_t left = matched; copied && left > 0;) {
        const int64_t n = readSome(again, ahead.data(), static_cast<size_t>(std::min<int64_t>(left, ahead.size())));
        copied = n > 0 && out.write(ahead.data(), static_cast<size_t>(n));
        left -= n;
    }
    if (again.isOpen()) closeFile(again);
    if (!copied) {
        failed = true;
        out.fail();
    }
    return copied;
}

bool CutOutput::commit() {
    if (failed) {
        out.discard();
        return false;
    }
    if (!comparing) return out.commit();
    // Every byte matched; the earlier cut must end here too.
    char probe;
    const bool longer = aheadAt < aheadEnd || readSome(earlierFile, &probe, 1) != 0;
    closeFile(earlierFile);
    if (!longer && moveHeldEntryDurably(earlierFolder, earlierName, target)) {
        reused = true;
        return true;
    }
    return startWriting() && out.commit();
}

}  // namespace varonel
