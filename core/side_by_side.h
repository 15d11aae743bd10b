#pragma once
// Work on a few threads at once, for jobs that mostly wait (on a server, on
// the disk) rather than compute.
#include <cstddef>
#include <functional>
#include <mutex>

#include "core/shared_types.h"

namespace varonel {

// Calls job(i) for every i below count, up to `atOnce` at a time: on this
// thread and on up to atOnce - 1 others, each taking the next index. Returns
// when every call has returned. Without threads to spare it does them all
// here. `job` must not throw.
void runSideBySide(size_t count, size_t atOnce, const std::function<void(size_t)>& job);

// Hands on the progress of files worked on side by side: one report at a
// time, and none of a file before the last one handed on, so the display
// never goes back. Nothing without a sink.
struct FileOrderProgress {
    explicit FileOrderProgress(ProgressSink progress) : sink(std::move(progress)) {}
    void operator()(const TaskProgress& report);

private:
    ProgressSink sink;
    std::mutex mutex;
    int fileShown = 0;
};

}  // namespace varonel
