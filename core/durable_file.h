#pragma once
// Replacing a file so that a crash, a full disk or any failed step leaves
// either the old file or the complete new one, never half of one.
//
// The new content goes to a sibling temporary file (target + suffix) that this
// object owns for its whole life: created exclusively, written, flushed on the
// open handle, closed, renamed over the target (the folder flushed after), and
// removed on every failure path, also when the object is dropped without
// commit(). The suffix is ours alone: a file of that name can only be the
// leftover of a run that was killed, so it is removed before the exclusive
// create; should that create still fail, nothing is written.
#include <cstddef>
#include <memory>
#include <string>

#include "core/platform.h"

namespace varonel {

// The launcher's temporary files: the rewrite of an apt.dat, and every other
// file made whole before it takes its place (copies, settings, records).
inline constexpr const char* REWRITE_SUFFIX = ".varonel-tmp";
inline constexpr const char* PART_SUFFIX = ".varonel-part";

struct EarlyFlush;

struct DurableFile {
    DurableFile();
    ~DurableFile();  // discards an uncommitted temporary file
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    // Creates target + suffix for writing. False (error() set) when it could
    // not be created; nothing is left on disk then.
    bool open(const std::string& target, const std::string& suffix);
    // Appends bytes; false once any write failed (later writes do nothing).
    // Every few MB the system is asked to start writing them to the disk, and
    // every few more a thread of its own flushes what is written so far, so
    // the flush in commit() has little left to wait for.
    bool write(const char* data, size_t size);
    // The open temporary file, for streaming writers (LineWriter). A failed
    // write through it must be reported with fail().
    FileHandle& handle() { return file; }
    // Notes a failure of the caller's own writes through handle().
    void fail() { failed = true; }
    // Flushes and closes the temporary file, checks it holds expectedSize
    // bytes (when not negative) and renames it over the target. True when the
    // target holds the new content; on false the target is as it was and the
    // temporary file is gone.
    bool commit(int64_t expectedSize = -1);
    // Closes and removes the temporary file; the target stays as it was.
    void discard();

    const std::string& temporaryPath() const { return temporary; }
    // The system's code of the first step that failed (0 when none did).
    int error() const { return errorCode; }

private:
    bool stop();  // records the failing step's error, discards, returns false
    void askEarlyFlush();
    bool finishEarlyFlush();  // false when a flush on the way failed (errorCode set)

    std::string target;
    std::string temporary;
    FileHandle file;
    bool failed = false;
    bool pending = false;  // a temporary file of ours is on disk
    int errorCode = 0;
    int64_t bytesWritten = 0;   // through write()
    int64_t writeBackFrom = 0;  // first byte not yet handed to startWriteBack
    int64_t flushAskedAt = 0;   // bytesWritten when a flush on the way was last asked for
    std::unique_ptr<EarlyFlush> earlyFlush;
};

// Replaces `target` with `text` through target + suffix as above. True when
// the target holds exactly the text; *error (when given) gets the system's
// code of the failed step.
bool replaceFileWithText(const std::string& target, const std::string& suffix, const std::string& text,
                         int* error = nullptr);

}  // namespace varonel
