#pragma once
// How every user action starts its background task: through run, with the
// full status refresh after the task, so the panel never shows an idle
// state with a stale status.
#include <cstdint>

#include "core/app_state.h"

namespace varonel {

// run(label, task, the full status refresh). Dropped while a task runs.
void startTask(const char* label, Task task);

// Whether the status is shown at all (true unless set otherwise at start):
// the command-line tool's scenery commands show none of it and end with
// their task, so they skip the refresh after it.
void setStatusShown(bool shown);

// Cancel, pressed: the running task stops at its next safe point when it can.
void cancelRunningTask();

// A download's bytes as the running task's progress (step "downloading");
// a total below 0 (not known yet) shows as none.
void publishDownloadProgress(int64_t received, int64_t total);

}  // namespace varonel
