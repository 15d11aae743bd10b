/*
 * Runs the xPilot bridge install as a task. A copy of the last refresh's bridge status is passed
 * with the plugin folder to installBridge, and any failure is logged with "!! " and returned.
 */
#include "actions/bridge_action.h"

#include <mutex>

#include "actions/task_start.h"
#include "core/app_state.h"
#include "install/status_refresh.h"
#include "install/xpilot_bridge.h"

namespace varonel {

TaskResult installBridgeTask(const Installation& installation) {
    BridgeStatus status;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        status = statusState.bridge;
    }
    std::string message;
    if (!installBridge(installation.pluginFolder, status, LOG, message)) {
        LOG("!! " + message);
        return {false, message};
    }
    LOG("Installed - restart xPilot; it scans for plugins only at startup.");
    return {};
}

void startInstallBridge() { startTask(BRIDGE_LABEL, installBridgeTask); }

}  // namespace varonel
