#include "core/app_state.h"

#include <chrono>
#include <exception>
#include <thread>

AppState appState;
std::mutex stateMutex;
const LogFunction LOG{};

void LogFunction::operator()(const std::string& line) const {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.logLines.push_back(line);
    if (appState.logLines.size() > LOG_LINE_LIMIT) appState.logLines.erase(appState.logLines.begin());
}

void appendLogLocked(const std::string& line) { appState.logLines.push_back(line); }

void run(const char* label, Task task, std::function<void()> afterTask) {
    if (appState.taskBusy.exchange(true)) return;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.taskLabel = label;
        appState.progress = TaskProgress{};
    }
    std::thread([task = std::move(task), afterTask = std::move(afterTask)] {
        // A task reports its own failures; this only keeps a stray exception
        // from taking the whole launcher down.
        TaskResult result;
        try {
            result = task();
        } catch (const std::exception& e) {
            result = {false, std::string("unexpected error: ") + e.what()};
            LOG("!! " + result.message);
        } catch (...) {
            result = {false, "unexpected error"};
            LOG("!! " + result.message);
        }
        if (afterTask) {
            try {
                afterTask();
            } catch (...) {
            }
        }
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            appState.lastResult = std::move(result);
            appState.progress = TaskProgress{};
            appState.taskLabel.clear();
        }
        appState.taskBusy.store(false);
    }).detach();
}

bool waitUntilIdle(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (appState.taskBusy.load()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TaskPlaces taskPlaces() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return {appState.XPlaneRoot, appState.pluginFolder, appState.server};
}

std::vector<std::string> logSnapshot() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return appState.logLines;
}

void publishProgress(const TaskProgress& progress) {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.progress = progress;
}
