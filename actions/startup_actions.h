#pragma once
// The start-up the window and the command-line tool share: everything before
// the window opens, and the first background task, "checking".
#include <string>
#include <vector>

#include "actions/server_refresh.h"
#include "core/shared_types.h"

namespace varonel {

struct StartupOptions {
    // The process's arguments, program name first.
    std::vector<std::string> arguments;
    // An X-Plane folder given on the command line; empty to search for one.
    std::string xplaneFolder;
    // The command-line tool: messages name --xplane DIR instead of Browse.
    bool commandLineTool = false;
    // The status of the installation is shown (the window, the status
    // command) or read by the task (the installers): it is read at start and
    // after every task. A command that shows none of it skips both reads,
    // which are a noticeable part of a short restore.
    bool statusShown = true;
};

inline constexpr const char* STARTUP_CHECK_LABEL = "checking";
inline constexpr const char* NOT_AN_INSTALL_TEXT = "that folder is not an X-Plane 12 install";
inline constexpr const char* NUL_IN_FOLDER_NAME_TEXT =
    "that folder's name holds a NUL byte - no folder has such a name";

// Reads the command line, the stored setting and the X-Plane folder into the
// shared state, refreshes the status and writes the first log line. Runs
// before any other thread touches the shared state. A folder given on the
// command line that is not an installation is refused (logged, nothing
// stored) and the outcome says so.
TaskResult prepareLauncher(const StartupOptions& options);

// "X-Plane 12 was not found. Use Browse to point at it." in the window; the
// command-line tool names its option instead.
std::string xplaneNotFoundText();

// The first log line for a known or unknown X-Plane folder.
std::string firstLogLine(const std::string& xplaneRoot);

// The "checking" task: the maps from the server (and, when the launcher
// passes its update step, its own update), then the scenery packs matched
// against them. Fails when the maps did not load.
TaskResult startupCheck(const Installation& installation, const LauncherUpdateCheck& launcherUpdate = {});
void startStartupCheck(const LauncherUpdateCheck& launcherUpdate = {});

}  // namespace varonel
