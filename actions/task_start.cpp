/*
 * Starts every task through run, followed by a status refresh unless setStatusShown(false) turned
 * it off. The module also turns download byte counts into task progress.
 */
#include "actions/task_start.h"

#include <atomic>

#include "install/status_refresh.h"

namespace varonel {

namespace {

// Set once at start, before any task runs.
std::atomic<bool> statusShown{true};

}  // namespace

void setStatusShown(bool shown) { statusShown = shown; }

void startTask(const char* label, Task task) {
    run(label, std::move(task), [] {
        if (statusShown) refreshStatus(true);
    });
}

void cancelRunningTask() { requestCancel(); }

void publishDownloadProgress(int64_t received, int64_t total) {
    TaskProgress progress;
    progress.step = "downloading";
    progress.bytesDone = received;
    // For example, an unknown total of -1 becomes 0, which shows as no total; a total of 0 also
    // stays 0.
    progress.bytesTotal = total > 0 ? total : 0;
    publishProgress(progress);
}

}  // namespace varonel
