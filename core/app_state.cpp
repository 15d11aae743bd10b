/*
 * Holds the state shared by the window thread and at most one background task, guarded by
 * stateMutex, plus the log and the task runner. run claims the single task slot through the
 * taskBusy atomic, copies the installation under the lock, then starts a detached thread that runs
 * the task and its follow-up, stores the outcome, and clears the task fields. taskBusy is cleared
 * last, under idleMutex, and waitUntilIdle is woken through the taskEnded condition.
 */
#include "core/app_state.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <thread>

namespace varonel {

AppState appState;
std::mutex stateMutex;
const LogFunction LOG{};

namespace {

// Wakes waitUntilIdle the moment a task ends rather than at its next poll.
std::mutex idleMutex;
std::condition_variable taskEnded;

}  // namespace

void LogFunction::operator()(const std::string& line) const {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.logLines.push_back(line);
    // Only one line is trimmed per call. At 400 lines a push makes 401 and the front is erased,
    // back to 400. Lines added through appendLogLocked can push the log past the limit, and later
    // LOG calls then shrink it by at most one.
    if (appState.logLines.size() > LOG_LINE_LIMIT) appState.logLines.erase(appState.logLines.begin());
}

void appendLogLocked(const std::string& line) { appState.logLines.push_back(line); }

void run(const char* label, Task task, std::function<void()> afterTask) {
    // exchange returns the previous value, so of several concurrent calls only the one that saw
    // false goes on.
    if (appState.taskBusy.exchange(true)) return;
    Installation installation;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        installation = appState.installation;
        appState.taskLabel = label;
        appState.progress = TaskProgress{};
        appState.taskCancellable = false;
        appState.cancelRequested = false;
    }
    // The thread owns its own task, follow-up and installation. It is detached and nothing joins
    // it, so waitUntilIdle is the only way to wait for it.
    std::thread([task = std::move(task), afterTask = std::move(afterTask), installation = std::move(installation)] {
        // A task reports its own failures; this only keeps a stray exception
        // from taking the whole launcher down.
        TaskResult result;
        try {
            result = task(installation);
        } catch (const std::exception& e) {
            result = {false, std::string("unexpected error: ") + e.what()};
            LOG("!! " + result.message);
        } catch (...) {
            result = {false, "unexpected error"};
            LOG("!! " + result.message);
        }
        // A throwing afterTask is swallowed so that the outcome is still stored and taskBusy still
        // drops. Otherwise every later run would be refused.
        if (afterTask) {
            try {
                afterTask();
            } catch (...) {}
        }
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            appState.lastResult = std::move(result);
            appState.progress = TaskProgress{};
            appState.taskLabel.clear();
            appState.taskCancellable = false;
            appState.cancelRequested = false;
        }
        // Told under the lock: a waiter that returns and ends the program
        // finds this thread done with the condition.
        std::lock_guard<std::mutex> lock(idleMutex);
        // Cleared only after lastResult is stored, so a caller that sees the runner idle also
        // finds the outcome.
        appState.taskBusy.store(false);
        taskEnded.notify_all();
    }).detach();
}

void allowCancel(bool allowed) {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.taskCancellable = allowed;
}

void requestCancel() {
    std::lock_guard<std::mutex> lock(stateMutex);
    // A request made while no task runs, or while the task cannot stop, is dropped rather than
    // remembered.
    if (appState.taskBusy && appState.taskCancellable) appState.cancelRequested = true;
}

bool waitUntilIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(idleMutex);
    // The predicate is checked before any wait, so an idle runner returns true at once and a
    // timeout of 0 only checks.
    return taskEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !appState.taskBusy.load(); });
}

ServerEndpoint currentServer() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return appState.server;
}

std::vector<std::string> logSnapshot() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return appState.logLines;
}

void publishProgress(const TaskProgress& progress) {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.progress = progress;
}

}  // namespace varonel
