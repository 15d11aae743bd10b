#include "core/app_state.h"

#include <chrono>
#include <exception>
#include <thread>

AppState appState;
std::mutex stateMutex;
const LogFunction LOG{};

namespace {

std::mutex refreshMutex;
std::function<void()> taskRefresh;

}  // namespace

void LogFunction::operator()(const std::string& line) const {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.logLines.push_back(line);
    if (appState.logLines.size() > LOG_LINE_LIMIT) appState.logLines.erase(appState.logLines.begin());
}

void appendLogLocked(const std::string& line) { appState.logLines.push_back(line); }

void setTaskRefresh(std::function<void()> refresh) {
    std::lock_guard<std::mutex> lock(refreshMutex);
    taskRefresh = std::move(refresh);
}

void run(const char* label, std::function<void()> task) {
    if (appState.taskBusy.exchange(true)) return;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.taskLabel = label;
    }
    std::thread([task = std::move(task)] {
        // A task reports its own failures; this only keeps a stray exception
        // from taking the whole launcher down.
        try {
            task();
        } catch (const std::exception& e) {
            LOG(std::string("!! unexpected error: ") + e.what());
        } catch (...) {
            LOG("!! unexpected error");
        }
        std::function<void()> refresh;
        {
            std::lock_guard<std::mutex> lock(refreshMutex);
            refresh = taskRefresh;
        }
        if (refresh) {
            try {
                refresh();
            } catch (...) {
            }
        }
        {
            std::lock_guard<std::mutex> lock(stateMutex);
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
