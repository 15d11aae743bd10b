#pragma once
// How every user action starts its background task: through run, with the
// full status refresh after the task, so the panel never shows an idle
// state with a stale status.
#include "core/app_state.h"

// run(label, task, the full status refresh). Dropped while a task runs.
void startTask(const char* label, Task task);
