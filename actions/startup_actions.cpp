#include "actions/startup_actions.h"

#include <atomic>
#include <mutex>

#include "actions/pack_matching.h"
#include "actions/server_refresh.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "core/command_line.h"
#include "core/path_text.h"
#include "install/status_refresh.h"
#include "net/server_state.h"
#include "xplane/user_settings.h"
#include "xplane/xplane_folder.h"

namespace varonel {

namespace {

// Set once at start-up, before any task runs.
std::atomic<bool> commandLineTool{false};

}  // namespace

std::string xplaneNotFoundText() {
    return std::string("X-Plane 12 was not found. Use ") + (commandLineTool ? "--xplane DIR" : "Browse") +
           " to point at it.";
}

std::string firstLogLine(const std::string& xplaneRoot) {
    if (xplaneRoot.empty()) return "!! " + xplaneNotFoundText();
    return "X-Plane: " + xplaneRoot;
}

TaskResult prepareLauncher(const StartupOptions& options) {
    commandLineTool = options.commandLineTool;
    applyHostOption(options.arguments, appState.server);
    appState.restoreOnQuit = readRestoreOnQuit();

    std::string root;
    if (options.xplaneFolder.empty()) {
        root = canonicalFolder(locateXPlane());
        if (!root.empty()) rememberXPlaneRoot(root);
    } else {
        // A folder given for this run only is not remembered. It is made
        // absolute all the same: the process check compares absolute paths.
        root = canonicalFolder(withTrailingSlash(options.xplaneFolder));
        if (!isXPlaneFolder(root)) {
            LOG(std::string("!! ") + NOT_AN_INSTALL_TEXT);
            return {false, NOT_AN_INSTALL_TEXT};
        }
    }
    appState.installation = installationAt(root);

    setStatusShown(options.statusShown);
    if (options.statusShown) refreshStatus(true);
    LOG(firstLogLine(root));
    return {};
}

TaskResult startupCheck(const Installation& installation, const LauncherUpdateCheck& launcherUpdate) {
    refreshServerData(launcherUpdate);
    TaskResult matched = matchingEntry(installation);
    std::lock_guard<std::mutex> lock(stateMutex);
    if (serverState.dbLoaded) return matched;
    // Without a folder there was nothing to match; the refresh's error is the news.
    return {false, matched.ok ? serverState.dbError : matched.message};
}

void startStartupCheck(const LauncherUpdateCheck& launcherUpdate) {
    startTask(STARTUP_CHECK_LABEL, [launcherUpdate](const Installation& installation) {
        return startupCheck(installation, launcherUpdate);
    });
}

}  // namespace varonel
