/*
 * Launches X-Plane as a task. It reads the suppress option, then either restores the originals or
 * runs Update & Suppress. It starts the simulator and polls until its process or a changed Log.txt
 * shows it is up, then sets quitRequested. The pause between polls is passed in, so launchTaskWith
 * can run without real waits; launchTask and startLaunch supply the real sleep.
 */
#include "actions/launch_action.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "actions/restore_actions.h"
#include "actions/startup_actions.h"
#include "actions/suppress_action.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "core/sim_process.h"
#include "xplane/xplane_launch.h"

namespace varonel {

namespace {

// A new Log.txt shows the simulator is up even when its process cannot be
// seen: a later time, or the same second with another size.
bool logChangedSince(const FileStatus& before, const FileStatus& now) {
    if (!now.exists) return false;
    // Example: with mtime 100 both times, size 0 before and 512 now counts as changed; the same
    // mtime and size do not.
    return now.mtime > before.mtime || (now.mtime == before.mtime && now.size != before.size);
}

bool waitUntilUp(const std::string& root, const FileStatus& logBefore, const SleepFunction& sleep) {
    // At most 90 checks 2000 ms apart, about three minutes in all. Log.txt is only consulted from
    // check 20 on, after about 40 seconds of pauses.
    for (int check = 0; check < LAUNCH_CHECKS; ++check) {
        if (isXPlaneRunning(root)) return true;
        if (check >= LOG_CHECKS_FROM && logChangedSince(logBefore, fileStatus(root + "Log.txt"))) return true;
        sleep(LAUNCH_CHECK_INTERVAL_MS);
    }
    return false;
}

void sleepForReal(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

TaskResult failure(const std::string& message) {
    LOG("!! " + message);
    return {false, message};
}

}  // namespace

TaskResult launchTaskWith(const Installation& installation, const SleepFunction& sleep,
                          const LauncherUpdateCheck& launcherUpdate) {
    // Defaults to suppressing. The flag is read under stateMutex because the window's thread sets
    // it under the same lock.
    bool suppress = true;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        suppress = appState.suppressOnLaunch;
    }
    const std::string& root = installation.xplaneRoot;
    if (root.empty()) return failure(xplaneNotFoundText());
    // Without suppression the originals are put back, so X-Plane starts with its own scenery
    // lights.
    if (!suppress) {
        restoreOriginals(installation);
    } else if (!updateAndSuppress(installation, launcherUpdate).ok) {
        // The pilot stopped the launch: X-Plane is not started behind their back.
        if (appState.cancelRequested) return failure(LAUNCH_CANCELLED_TEXT);
        // Only a cancel stops the launch here; any other Update & Suppress failure is logged and
        // the simulator starts regardless.
        LOG("Starting X-Plane anyway.");
    }
    // Cancel is switched off before the simulator is started and waited for.
    allowCancel(false);

    // A missing Log.txt counts as size 0 and time 0.
    FileStatus logBefore = fileStatus(root + "Log.txt");
    std::string message;
    // launchXPlane fills message when the start fails, and that message is logged and returned.
    if (!launchXPlane(root, message)) return failure(message);
    LOG("X-Plane is starting - waiting for it to come up...");
    if (!waitUntilUp(root, logBefore, sleep))
        return failure("X-Plane did not come up within three minutes. Press Restore originals if you are done.");
    LOG("X-Plane is running. Closing the launcher.");
    // The launcher closes once this task has ended successfully.
    appState.quitRequested = true;
    return {};
}

TaskResult launchTask(const Installation& installation, const LauncherUpdateCheck& launcherUpdate) {
    return launchTaskWith(installation, sleepForReal, launcherUpdate);
}

void startLaunch(const LauncherUpdateCheck& launcherUpdate) {
    startTask(LAUNCH_LABEL,
              [launcherUpdate](const Installation& installation) { return launchTask(installation, launcherUpdate); });
}

}  // namespace varonel
