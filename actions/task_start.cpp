#include "actions/task_start.h"

#include "install/status_refresh.h"

void startTask(const char* label, Task task) {
    run(label, std::move(task), [] { refreshStatus(true); });
}

void publishDownloadProgress(int64_t received, int64_t total) {
    TaskProgress progress;
    progress.step = "downloading";
    progress.bytesDone = received;
    progress.bytesTotal = total > 0 ? total : 0;
    publishProgress(progress);
}
