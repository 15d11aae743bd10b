#include "actions/server_refresh.h"

#include <mutex>

#include "net/refresh.h"
#include "net/server_state.h"

bool checkLauncherUpdate(const ServerEndpoint&, const LogSink&, bool& updated, std::string& message) {
    updated = false;
    message.clear();
    return true;
}

void refreshServerData(const LauncherUpdateCheck& check) {
    refreshFromServer();
    const ServerEndpoint server = taskPlaces().server;
    bool updated = false;
    std::string message;
    const bool checked = !check || check(server, LOG, updated, message);
    std::lock_guard<std::mutex> lock(stateMutex);
    if (checked)
        serverState.launcherUpdated = updated;
    else
        appendLogLocked("!! launcher update: " + message);
}
