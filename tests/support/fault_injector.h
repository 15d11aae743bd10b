#pragma once
// Makes the N-th file or folder operation (of the chosen kinds) fail with the
// chosen error, through the platform's fault seam. Counting starts when the
// injector is armed. A LastingFault fails every such operation on chosen
// paths instead.
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/platform.h"

namespace varonel {

// Kinds of operation that always fail while an injector is armed, without
// being counted: a file system that lacks them (hard links on FAT, say).
extern std::set<FileOp> unsupportedFileOps;

struct FaultInjector {
    // Fails the failAt-th operation (1-based) among `kinds` (all kinds when
    // empty), reporting `error`.
    explicit FaultInjector(int failAt, std::set<FileOp> kinds = {}, FaultError error = FaultError::IO);
    ~FaultInjector();
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // Stops counting and failing; the checks after a run see the real system.
    void disarm();
    bool fired() const { return hit; }
    int seen() const { return count; }
    std::string describe() const;  // "write #3 on '<path>' (error 28 - ...)" for test messages

    std::mutex mutex;  // a long write flushes on a thread of its own
    int target;
    std::set<FileOp> kinds;
    FaultError error;
    int count = 0;
    bool hit = false;
    FileOp hitOp = FileOp::OPEN;
    std::string hitPath;
};

// Fails every operation that `fails` answers true for, with `error`, for as
// long as it is armed: a name too long for the system, a file a scanner
// keeps open, a folder that refuses one kind of change.
struct LastingFault {
    using Choice = std::function<bool(FileOp op, const std::string& path)>;
    explicit LastingFault(Choice fails, FaultError error = FaultError::IO);
    ~LastingFault();
    LastingFault(const LastingFault&) = delete;
    LastingFault& operator=(const LastingFault&) = delete;

    void disarm();
    int failed() const { return count.load(); }  // operations failed so far

    Choice fails;
    std::atomic<int> count{0};
};

// Runs `body` once per N = 1, 2, ... with the N-th operation failing with
// `error`, until a run completes without reaching its N-th operation. `check`
// is called after every run with the injector (fired or not). Returns how many
// runs were made.
template <typename Body, typename Check>
int forEachFault(Body body, Check check, std::set<FileOp> kinds = {}, FaultError error = FaultError::IO,
                 int limit = 10000) {
    for (int n = 1; n <= limit; ++n) {
        bool fired;
        {
            FaultInjector fault(n, kinds, error);
            body();
            fault.disarm();
            fired = fault.fired();
            check(fault);
        }
        if (!fired) return n;
    }
    return limit;
}

}  // namespace varonel
