#include "actions/task_start.h"

#include "install/status_refresh.h"

void startTask(const char* label, Task task) {
    run(label, std::move(task), [] { refreshStatus(true); });
}
