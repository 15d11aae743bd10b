/*
 * Brings the server data up to date and reports whether the maps loaded. Both functions touch
 * serverState only under stateMutex.
 */
#include "actions/server_refresh.h"

#include <mutex>

#include "core/app_state.h"
#include "net/refresh.h"
#include "net/server_state.h"

namespace varonel {

void refreshServerData(const LauncherUpdateCheck& check) {
    refreshFromServer();
    if (!check) return;
    const ServerEndpoint server = currentServer();
    bool updated = false;
    std::string message;
    // The check runs outside the lock, and only its outcome is stored under it.
    const bool checked = check(server, LOG, updated, message);
    std::lock_guard<std::mutex> lock(stateMutex);
    // On failure launcherUpdated keeps its earlier value.
    if (checked)
        serverState.launcherUpdated = updated;
    else
        appendLogLocked("!! launcher update: " + message);
}

TaskResult mapsLoaded() {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (serverState.dbLoaded) return {};
    return {false, serverState.dbError};
}

}  // namespace varonel
