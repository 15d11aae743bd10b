#pragma once
// How the command-line tool runs an action: it presses the same button as the
// window (an action of the action layer), prints the log as the task writes
// it, and turns the task's outcome into an exit status.
#include <functional>
#include <string>
#include <vector>

#include "core/shared_types.h"

namespace varonel {

// Takes the lines logged so far out of the shared log (so none is lost to
// its length limit), prints them and appends them to `seen`.
void drainLog(std::vector<std::string>& seen);

// Calls `start` (an action that starts a task) and prints the task's lines
// until it has ended. On a terminal, standard error carries one line showing
// the task's progress, redrawn in place. Ctrl-C, SIGTERM or a closed
// terminal while the task changes files asks it to stop at its next safe
// point and ends the tool when it has; a second one ends it a few seconds later at the latest; during any
// other task the tool ends at once (actions/closing.h). Returns the task's
// outcome.
TaskResult runTaskToEnd(const std::function<void()>& start, std::vector<std::string>& seen);

// The progress line's text, such as "suppressing... cutting file 3 of 21, 45 of 170 MB".
std::string progressText(const std::string& label, const TaskProgress& progress);

// Exit status 1 with `line` on stderr.
int fail(const std::string& line);

// 0 when ok; otherwise 1 with "!! " + its message on stderr.
int exitStatus(const TaskResult& outcome);

// The commands that change files never run beside a launcher window.
bool holdSingleInstance();

}  // namespace varonel
