// The parts of the platform services that need no system call of their own:
// the fault seam's hook and the whole-file helpers.
#include "core/platform_shared.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/path_text.h"

namespace varonel {

namespace {

// hookMutex guards faultHook and faultCode together, so a reader never pairs one hook with another
// hook's error code.
std::mutex hookMutex;
FaultHook faultHook;
int faultCode = 0;
// Lets faulted skip the lock when no hook is set; it is stored with release order under the lock
// and read with acquire.
std::atomic<bool> hookSet{false};

}  // namespace

bool faulted(FileOp op, const std::string& path) {
    if (!hookSet.load(std::memory_order_acquire)) return false;
    FaultHook hook;
    int code = 0;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        // The hook is copied out and called after the lock is released, so a slow hook does not
        // block other threads.
        hook = faultHook;
        code = faultCode;
    }
    if (hook && hook(op, path)) {
        setLastFileError(code);
        return true;
    }
    return false;
}

bool refusedPath(const std::string& path) {
    if (!holdsNulByte(path)) return false;
    setLastFileError(INVALID_PATH);
    return true;
}

bool refusedEntryName(const std::string& name) {
    // For example "", "..", "a/b" and "a\\b" are all refused.
    const bool oneName = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
    if (oneName && !holdsNulByte(name)) return false;
    setLastFileError(INVALID_PATH);
    return true;
}

void setFaultHook(FaultHook hook, FaultError error) {
    std::lock_guard<std::mutex> lock(hookMutex);
    faultHook = std::move(hook);
    // The system code is kept, so a failed call reports the error the real system call would have
    // set.
    faultCode = systemCodeOf(error);
    hookSet.store(static_cast<bool>(faultHook), std::memory_order_release);
}

const char* fileOpName(FileOp op) {
    switch (op) {
        case FileOp::OPEN: return "open";
        case FileOp::READ: return "read";
        case FileOp::WRITE: return "write";
        case FileOp::FLUSH: return "flush";
        case FileOp::RENAME: return "rename";
        case FileOp::REMOVE: return "remove";
        case FileOp::LINK: return "link";
        case FileOp::STAT: return "stat";
        case FileOp::CLOSE: return "close";
        case FileOp::CREATE_FOLDER: return "create folder";
        case FileOp::REMOVE_FOLDER: return "remove folder";
        case FileOp::LIST_FOLDER: return "list folder";
        case FileOp::FLUSH_FOLDER: return "flush folder";
        case FileOp::WRITE_BACK: return "write back";
    }
    // Reached only for a value outside the listed cases.
    return "?";
}

bool readWholeFile(const std::string& path, std::string& out) {
    out.clear();
    FileHandle f;
    if (!openForRead(path, f)) return false;
    // Read straight into the string, sized for the file as it was opened so
    // a large file is neither copied twice nor moved as the string grows.
    size_t used = 0;
    // One byte past the opened size lets the read after the last byte return 0 without a resize;
    // for a 100-byte file the buffer is 101 and the reads return 100, then 0.
    out.resize(static_cast<size_t>(std::max<int64_t>(f.sizeWhenOpened, 0)) + 1);
    for (;;) {
        // The file grew since it was opened, so the buffer doubles.
        if (used == out.size()) out.resize(out.size() * 2);
        int64_t n = readSome(f, out.data() + used, out.size() - used);
        if (n < 0) {
            // closeFile may overwrite the error, so it is saved first and restored afterwards.
            int error = lastFileError();
            closeFile(f);
            setLastFileError(error);
            out.clear();
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    out.resize(used);
    closeFile(f);
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& text) {
    FileHandle f;
    if (!createForWrite(path, f)) return false;
    bool ok = writeAll(f, text.data(), text.size());
    // The file is closed even after a failed write, and the result is false if either step failed.
    return closeFile(f) && ok;
}

}  // namespace varonel
