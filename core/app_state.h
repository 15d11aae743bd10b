#pragma once
// The state that more than one thread sees, its one lock, the log and the
// background task runner.
//
// Every field is read and written only while stateMutex is held, except the
// two atomics. The subsystems above the core keep their own parts of the
// shared state (server data, scenery packs, installation status) in structs of
// their own folders, guarded by the same stateMutex.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/shared_types.h"

namespace varonel {

struct AppState {
    // Replaced whole (installationAt), never one path without the other.
    Installation installation;
    ServerEndpoint server;

    // Log and task.
    std::vector<std::string> logLines;
    std::atomic<bool> taskBusy{false};
    std::string taskLabel;
    // Cancel: the running task says it stops at its safe points when asked
    // (taskCancellable, under the lock; the window then offers Cancel), and
    // the pilot's request to stop (cancelRequested, read without the lock at
    // each safe point). Both are cleared when a task starts and ends.
    bool taskCancellable = false;
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> quitRequested{false};
    // True while the running task holds an X-Plane folder to change its
    // files: a close then waits for the task's next safe point.
    std::atomic<bool> changingFiles{false};
    TaskResult lastResult;
    TaskProgress progress;

    // User options.
    bool suppressOnLaunch = true;  // never stored on disk
    bool restoreOnQuit = true;

    // Where the last search for X-Plane looked, in order.
    std::vector<std::string> searchedPlaces;
};

extern AppState appState;
extern std::mutex stateMutex;

inline constexpr size_t LOG_LINE_LIMIT = 400;

// The process-wide log: appends one line under stateMutex and trims the
// oldest line once when the log then holds more than LOG_LINE_LIMIT lines.
// Must not be called while holding stateMutex.
struct LogFunction {
    void operator()(const std::string& line) const;
};
extern const LogFunction LOG;

// For code that already holds stateMutex: appends without trimming.
void appendLogLocked(const std::string& line);

// A background task, handed the installation as it was when it started (a
// Browse meanwhile does not move it): its outcome is kept in
// appState.lastResult.
using Task = std::function<TaskResult(const Installation&)>;

// Starts `task` on a new background thread unless one runs already (then the
// request is dropped without a word). Under the one lock that sets the label
// and clears the progress, the installation is copied for the task. In that
// thread: the task runs, `afterTask` runs (the programs hand in the full
// status refresh), and then, under one lock, the outcome is stored in
// lastResult, the progress and the label are cleared; taskBusy drops last.
// An exception leaving the task is logged and becomes a failed outcome.
void run(const char* label, Task task, std::function<void()> afterTask);

// Said by a task while it stops at its safe points when the pilot asks (true),
// and when it no longer does (false). A stop rolls back as any failure does.
void allowCancel(bool allowed);

// The pilot's Cancel: asks the running task to stop at its next safe point.
// Nothing happens while no task runs or the running one cannot stop.
void requestCancel();

// The outcome of a task stopped by Cancel before it changed anything.
inline constexpr const char* CANCELLED_NOTHING_CHANGED_TEXT = "cancelled - nothing was changed";

// Waits until no task runs (for the command-line tool and tests). False when
// the time-out passed first.
bool waitUntilIdle(int timeoutMs);

// The server a task talks to, copied under the lock.
ServerEndpoint currentServer();

// Replaces the running task's progress (takes the lock).
void publishProgress(const TaskProgress& progress);

// Copies of the log lines, taken under the lock.
std::vector<std::string> logSnapshot();

}  // namespace varonel
