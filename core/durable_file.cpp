#include "core/durable_file.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace varonel {

namespace {

// How much written data waits before the system is asked to start on it.
constexpr int64_t WRITE_BACK_STEP = 4 << 20;
// How much written data waits before it is flushed on the way. A started
// write-back is not enough where a flush also empties the disk's own cache (a
// virtual disk): one flush at the end of a large file then waits for all of it.
constexpr int64_t EARLY_FLUSH_STEP = 16 << 20;

}  // namespace

// The thread that flushes a long write on the way, while it goes on.
struct EarlyFlush {
    std::mutex mutex;
    std::condition_variable wake;
    bool asked = false;
    bool stopping = false;
    int errorCode = 0;  // of the first flush that failed
    bool failed = false;
    std::thread thread;
};

namespace {

void flushWhenAsked(EarlyFlush& flush, FileHandle& file) {
    std::unique_lock<std::mutex> lock(flush.mutex);
    for (;;) {
        flush.wake.wait(lock, [&] { return flush.asked || flush.stopping; });
        if (flush.stopping) return;
        flush.asked = false;
        lock.unlock();
        const bool ok = syncFile(file);
        const int code = ok ? 0 : lastFileError();
        lock.lock();
        // The system reports a lost write to one flush only: this one must
        // fail the commit, or the flush there could pass over the hole.
        if (!ok && !flush.failed) {
            flush.failed = true;
            flush.errorCode = code;
        }
    }
}

}  // namespace

DurableFile::DurableFile() = default;

DurableFile::~DurableFile() { discard(); }

bool DurableFile::open(const std::string& targetPath, const std::string& suffix) {
    discard();
    target = targetPath;
    temporary = targetPath + suffix;
    failed = false;
    errorCode = 0;
    bytesWritten = 0;
    writeBackFrom = 0;
    flushAskedAt = 0;
    // Our suffix: whatever is there was left by a killed run. Removing it
    // (rather than truncating it) never writes through a link of that name.
    if (fileStatus(temporary).exists && !removeFile(temporary)) return stop();
    if (!createNewForWrite(temporary, file)) return stop();
    pending = true;
    return true;
}

bool DurableFile::write(const char* data, size_t size) {
    if (failed || !file.isOpen()) return false;
    if (writeAll(file, data, size)) {
        bytesWritten += static_cast<int64_t>(size);
        if (bytesWritten - writeBackFrom >= WRITE_BACK_STEP) {
            // Only a head start: should it fail, the flush in commit() still
            // writes everything and reports any real error.
            startWriteBack(file, writeBackFrom, bytesWritten - writeBackFrom);
            writeBackFrom = bytesWritten;
        }
        if (SYNC_BESIDE_WRITES && bytesWritten - flushAskedAt >= EARLY_FLUSH_STEP) {
            askEarlyFlush();
            flushAskedAt = bytesWritten;
        }
        return true;
    }
    errorCode = lastFileError();
    failed = true;
    return false;
}

bool DurableFile::commit(int64_t expectedSize) {
    if (!pending || failed) return stop();
    if (!finishEarlyFlush()) return stop();
    // Flushed on the open handle before the close, so the data is on the disk
    // before the rename can make it the target.
    if (!syncFile(file)) return stop();
    if (!closeFile(file)) return stop();
    if (expectedSize >= 0) {
        FileStatus written = fileStatus(temporary);
        if (!written.exists || written.size != expectedSize) return stop();
    }
    if (!replaceFileDurably(temporary, target)) return stop();
    pending = false;
    return true;
}

void DurableFile::discard() {
    finishEarlyFlush();  // the thread uses the handle
    if (file.isOpen()) closeFile(file);
    if (pending) removeFile(temporary);
    pending = false;
}

void DurableFile::askEarlyFlush() {
    if (!earlyFlush) {
        earlyFlush = std::make_unique<EarlyFlush>();
        try {
            earlyFlush->thread = std::thread(flushWhenAsked, std::ref(*earlyFlush), std::ref(file));
        } catch (const std::system_error&) {
            // No thread: the flush in commit() does it all.
        }
    }
    {
        std::lock_guard<std::mutex> lock(earlyFlush->mutex);
        earlyFlush->asked = true;
    }
    earlyFlush->wake.notify_one();
}

bool DurableFile::finishEarlyFlush() {
    if (!earlyFlush) return true;
    {
        std::lock_guard<std::mutex> lock(earlyFlush->mutex);
        earlyFlush->stopping = true;
    }
    earlyFlush->wake.notify_one();
    if (earlyFlush->thread.joinable()) earlyFlush->thread.join();
    const bool ok = !earlyFlush->failed;
    if (!ok && errorCode == 0) errorCode = earlyFlush->errorCode;
    earlyFlush.reset();
    return ok;
}

bool DurableFile::stop() {
    if (errorCode == 0) errorCode = lastFileError();
    failed = true;
    discard();
    return false;
}

bool replaceFileWithText(const std::string& target, const std::string& suffix, const std::string& text, int* error) {
    DurableFile file;
    bool ok = file.open(target, suffix) && file.write(text.data(), text.size()) &&
              file.commit(static_cast<int64_t>(text.size()));
    if (error) *error = ok ? 0 : file.error();
    return ok;
}

}  // namespace varonel
