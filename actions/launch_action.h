#pragma once
// "Launch X-Plane": prepare the scenery, start the simulator, wait until it
// is up, then let the launcher close.
#include <functional>

#include "actions/server_refresh.h"
#include "core/shared_types.h"

namespace varonel {

inline constexpr const char* LAUNCH_LABEL = "preparing and launching";
// Cancel pressed while the scenery was prepared.
inline constexpr const char* LAUNCH_CANCELLED_TEXT = "cancelled - X-Plane was not started";

// The wait after the start: the process check runs up to this many times,
// this far apart; from check LOG_CHECKS_FROM on a changed Log.txt counts too.
inline constexpr int LAUNCH_CHECKS = 90;
inline constexpr int LAUNCH_CHECK_INTERVAL_MS = 2000;
inline constexpr int LOG_CHECKS_FROM = 20;

// Pauses the launch wait; tests hand in one that does not really sleep.
using SleepFunction = std::function<void(int milliseconds)>;

// The task: ok once X-Plane is up and quitRequested is set. Its Update &
// Suppress hands `launcherUpdate` to the refresh (the launcher passes its
// update step, the command-line tool none).
TaskResult launchTask(const Installation& installation, const LauncherUpdateCheck& launcherUpdate = {});
// The same task with its pause between checks supplied.
TaskResult launchTaskWith(const Installation& installation, const SleepFunction& sleep,
                          const LauncherUpdateCheck& launcherUpdate = {});

// The button, pressed (dropped while another task runs).
void startLaunch(const LauncherUpdateCheck& launcherUpdate = {});

}  // namespace varonel
