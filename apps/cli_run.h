#pragma once
// How the command-line tool runs a task: it presses the same button as the
// window (a task started through run), prints the log as the task writes it,
// and turns the outcome into an exit status.
#include <functional>
#include <string>
#include <vector>

// Takes the lines logged so far out of the shared log (so none is lost to
// its length limit), prints them and appends them to `seen`.
void drainLog(std::vector<std::string>& seen);

// Calls `start` (which starts a task through run) and prints the task's
// lines until it has ended.
void runTaskToEnd(const std::function<void()>& start, std::vector<std::string>& seen);

// Exit status 1 with `line` on stderr.
int fail(const std::string& line);

// 0 when ok; otherwise 1 with the last "!! " line of `lines` (or "!! " +
// otherwise when there is none) on stderr.
int finish(bool ok, const std::vector<std::string>& lines, const std::string& otherwise);

// True when no line from `from` on is a warning.
bool noWarning(const std::vector<std::string>& lines, size_t from);

// The commands that change files never run beside a launcher window.
bool holdSingleInstance();
