#pragma once
// Starting the simulator and the "Launch X-Plane" task: prepare the scenery,
// start X-Plane, wait until it is up, then let the launcher close.
#include <functional>
#include <string>

// The simulator's executable this platform starts, inside the installation.
#ifdef _WIN32
inline constexpr const char* XPLANE_EXECUTABLE = "X-Plane.exe";
#else
inline constexpr const char* XPLANE_EXECUTABLE = "X-Plane-x86_64";
#endif

// The wait after the start: the process check runs up to this many times,
// this far apart; from check LOG_CHECKS_FROM on a changed Log.txt counts too.
inline constexpr int LAUNCH_CHECKS = 90;
inline constexpr int LAUNCH_CHECK_INTERVAL_MS = 2000;
inline constexpr int LOG_CHECKS_FROM = 20;

// Starts the simulator of the installation `folder` (ending with "/") in that
// folder, without waiting. False with a one-line message when it cannot.
bool launchXPlane(const std::string& folder, std::string& message);

// Pauses the launch wait; tests hand in one that does not really sleep.
using SleepFunction = std::function<void(int milliseconds)>;

// The "preparing and launching" task.
void launchTask();
// The same task with its pause between checks supplied.
void launchTaskWith(const SleepFunction& sleep);
