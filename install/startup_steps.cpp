/*
 * Runs the start-up sequence that the window and the command-line tool share. prepareLauncher
 * fills the shared state from the command line, the stored setting and the X-Plane location.
 * startupCheck then serves as the first background task.
 */
#include "install/startup_steps.h"

#include "core/app_state.h"
#include "core/command_line.h"
#include "core/path_text.h"
#include "install/status_refresh.h"
#include "net/refresh.h"
#include "packs/matching.h"
#include "xplane/user_settings.h"
#include "xplane/xplane_folder.h"

std::string firstLogLine(const std::string& xplaneRoot) {
    if (xplaneRoot.empty()) return "!! X-Plane 12 was not found. Use Browse to point at it.";
    return "X-Plane: " + xplaneRoot;
}

void prepareLauncher(const StartupOptions& options) {
    applyHostOption(options.arguments, appState.server);
    appState.restoreOnQuit = readRestoreOnQuit();

    std::string root;
    if (options.xplaneFolder.empty()) {
        root = canonicalFolder(locateXPlane());
        // Only a folder found by searching is remembered; a failed search stores nothing.
        if (!root.empty()) rememberXPlaneRoot(root);
    } else {
        // A folder given for this run only is not remembered. It is made
        // absolute all the same: the process check compares absolute paths.
        root = canonicalFolder(withTrailingSlash(options.xplaneFolder));
    }
    appState.XPlaneRoot = root;
    // The concatenation relies on root ending in a separator; an unknown root leaves the plugin
    // folder empty too.
    appState.pluginFolder = root.empty() ? std::string() : root + "Resources/plugins/Varonel";

    // The status is read before the first log line, and setTaskRefresh is given a full refresh to
    // reuse later.
    refreshStatus(true);
    LOG(firstLogLine(appState.XPlaneRoot));
    setTaskRefresh([] { refreshStatus(true); });
}

void startupCheck() {
    // The server's maps come first, because the matching compares the scenery packs against them.
    refreshFromServer();
    matchingEntry();
}
