#include "xplane/xplane_launch.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "core/app_state.h"
#include "core/platform.h"
#include "core/sim_process.h"
#include "pass/scenery_actions.h"
#include "scenery/scenery_tasks.h"

namespace {

constexpr const char* NOT_FOUND_TEXT = "X-Plane 12 was not found. Use Browse to point at it.";

// A new Log.txt shows the simulator is up even when its process cannot be
// seen: a later time, or the same second with another size.
bool logChangedSince(const FileStatus& before, const FileStatus& now) {
    if (!now.exists) return false;
    return now.mtime > before.mtime || (now.mtime == before.mtime && now.size != before.size);
}

bool waitUntilUp(const std::string& root, const FileStatus& logBefore, const SleepFunction& sleep) {
    for (int check = 0; check < LAUNCH_CHECKS; ++check) {
        if (isXPlaneRunning(root)) return true;
        if (check >= LOG_CHECKS_FROM && logChangedSince(logBefore, fileStatus(root + "Log.txt"))) return true;
        sleep(LAUNCH_CHECK_INTERVAL_MS);
    }
    return false;
}

void sleepForReal(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

bool launchXPlane(const std::string& folder, std::string& message) {
    if (folder.empty()) {
        message = NOT_FOUND_TEXT;
        return false;
    }
    std::string exe = folder + XPLANE_EXECUTABLE;
    if (!fileStatus(exe).exists) {
        message = std::string(XPLANE_EXECUTABLE) + " is not in " + folder;
        return false;
    }
    StartResult started = startProgram({exe}, folder, false, NO_WAIT);
    if (started.started) return true;
    message = "could not start X-Plane (" + systemErrorText(started.errorCode) + ")";
    return false;
}

void launchTaskWith(const SleepFunction& sleep) {
    bool suppress = true;
    std::string root;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        suppress = appState.suppressOnLaunch;
        root = appState.XPlaneRoot;
    }
    if (root.empty()) {
        LOG(std::string("!! ") + NOT_FOUND_TEXT);
        return;
    }
    if (!suppress)
        restoreOriginals();
    else if (!updateAndSuppress())
        LOG("Starting X-Plane anyway.");

    // A missing Log.txt counts as size 0 and time 0.
    FileStatus logBefore = fileStatus(root + "Log.txt");
    std::string message;
    if (!launchXPlane(root, message)) {
        LOG("!! " + message);
        return;
    }
    LOG("X-Plane is starting - waiting for it to come up...");
    if (!waitUntilUp(root, logBefore, sleep)) {
        LOG("!! X-Plane did not come up within three minutes. Press Restore originals if you are done.");
        return;
    }
    LOG("X-Plane is running. Closing the launcher.");
    appState.quitRequested = true;
}

void launchTask() { launchTaskWith(sleepForReal); }
