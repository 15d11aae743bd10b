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

namespace {

// An unknown installation has no manifest (and must not be looked for at
// "/"): its copy is empty.
StatusState readStatus(const Installation& installation, const Manifest& manifest) {
    const std::string& pluginFolder = installation.pluginFolder;
    StatusState status;
    status.suppression = manifest.status();
    status.xplaneRunning = isXPlaneRunning(installation.xplaneRoot);
    status.pluginPresent = !pluginFolder.empty() && fileStatus(pluginBinaryPath(pluginFolder)).exists;
    status.pluginVersion = readPluginVersion(pluginFolder);
    status.bridge = detectXPilotBridge(pluginFolder);
    return status;
}

}  // namespace

void refreshStatus(bool full) {
    Installation installation;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        installation = appState.installation;
    }
    // The window copies the state every frame: the files, the process list
    // and the backup scan are read without the lock, then published at once.
    // The manifest is read once for the summary and the backup scan.
    const Manifest manifest = Manifest::read(installation.pluginFolder);
    StatusState fresh = readStatus(installation, manifest);
    if (full) fresh.outdatedCopyList = outdatedCopies(installation.xplaneRoot, manifest);
    std::lock_guard<std::mutex> lock(stateMutex);
    // Browse may have named another installation meanwhile; its own refresh
    // follows, and this one must not overwrite it with the old folder's facts.
    if (appState.installation.xplaneRoot != installation.xplaneRoot) return;
    if (!full) fresh.outdatedCopyList = std::move(statusState.outdatedCopyList);
    statusState = std::move(fresh);
}
