#include "install/status_refresh.h"

#include <mutex>

#include "core/app_state.h"
#include "core/platform.h"
#include "core/sim_process.h"
#include "install/plugin_platform.h"
#include "scenery/restore.h"
#include "xplane/user_settings.h"

StatusState statusState;

std::string readPluginVersion(const std::string& pluginFolder) {
    if (pluginFolder.empty()) return {};
    std::string line;
    if (!readFirstLine(pluginFolder + "/version.txt", line)) return {};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

void refreshStatus(bool full) {
    std::unique_lock<std::mutex> lock(stateMutex);
    if (full) {
        std::string root = appState.XPlaneRoot;
        std::string folder = appState.pluginFolder;
        lock.unlock();
        // The backup scan walks every apt.dat; the panel must not wait for it.
        std::vector<std::string> outdated = outdatedCopies(root, folder);
        lock.lock();
        statusState.outdatedCopyList = std::move(outdated);
    }
    const std::string& folder = appState.pluginFolder;
    // An unknown installation has no manifest (and must not be looked for at "/").
    statusState.suppression = folder.empty() ? SuppressionStatus{} : readSuppressionStatus(folder);
    statusState.xplaneRunning = isXPlaneRunning(appState.XPlaneRoot);
    statusState.pluginPresent = !folder.empty() && fileStatus(pluginBinaryPath(folder)).exists;
    statusState.pluginVersion = readPluginVersion(folder);
    statusState.bridge = detectXPilotBridge(folder);
}
