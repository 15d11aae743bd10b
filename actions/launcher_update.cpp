/*
 * Hooks the launcher's self-update into the server refresh and restarts the launcher.
 * launcherUpdateStep captures the executable path in a callback that the refresh calls later.
 * restartLauncherFrom starts the new build with arguments taken from the current server, which it
 * copies under the state lock.
 */
#include "actions/launcher_update.h"

#include <mutex>

#include "actions/task_start.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "install/self_update.h"
#include "install/signature.h"

namespace varonel {

LauncherUpdateCheck launcherUpdateStep(const std::string& ownPath) {
    return [ownPath](const ServerEndpoint& server, const LogSink& progress, bool& updated, std::string& message) {
        return checkLauncherUpdate(server, ownPath, releaseKey(), progress, updated, message, publishDownloadProgress);
    };
}

LauncherUpdateCheck launcherUpdateStep() { return launcherUpdateStep(ownExecutablePath()); }

void clearOldLauncherBuilds() { removeOldBuildsAtStart(ownExecutablePath()); }

std::vector<std::string> restartArguments(const ServerEndpoint& server) {
    // Example: the default host gives no arguments; host h on port 8080 gives "--host", "h:8080".
    if (server.host == defaultServerHost) return {};
    return {"--host", server.host + ":" + std::to_string(server.port)};
}

bool restartLauncherFrom(const std::string& ownPath) {
    ServerEndpoint server;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        server = appState.server;
    }
    if (!restartLauncher(ownPath, restartArguments(server))) return false;
    // Set only once the new process has started; when the start fails, the launcher keeps running.
    appState.quitRequested = true;
    return true;
}

bool restartNow() { return restartLauncherFrom(ownExecutablePath()); }

}  // namespace varonel
