#pragma once
// The pass world of tests/pass with the shared state aimed at it, for the
// actions as the window runs them.
#include <mutex>
#include <string>
#include <vector>

#include "actions/suppress_action.h"
#include "core/app_state.h"
#include "net/server_state.h"
#include "tests/pass/pass_world.h"

namespace varonel {

// Update & Suppress as the window runs it: the shared state points at the
// world's folder and server, and the lines go to the shared log.
struct ActionsWorld : PassWorld {
    explicit ActionsWorld(const ServerEndpoint& at = {}) { aim(at); }
    ~ActionsWorld() {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
        serverState = ServerState{};
    }
    void aim(const ServerEndpoint& at) {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot = root();
        appState.installation.pluginFolder = plugin();
        appState.server = at;
        appState.logLines.clear();
    }
    // Runs the action and returns the lines it logged.
    std::vector<std::string> updateAndSuppressLogging(bool& ok) {
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            appState.logLines.clear();
        }
        outcome = updateAndSuppress(appState.installation);
        ok = outcome.ok;
        return logSnapshot();
    }
    TaskResult outcome;
};

}  // namespace varonel
