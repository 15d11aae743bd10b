#include "actions/plugin_action.h"

#include <mutex>

#include "actions/folder_lock.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "install/plugin_install.h"
#include "install/signature.h"
#include "install/status_refresh.h"
#include "net/server_state.h"

const char* pluginTaskLabel(bool pluginPresent) { return pluginPresent ? UPDATE_PLUGIN_LABEL : INSTALL_PLUGIN_LABEL; }

namespace {

TaskResult installPluginWith(const Installation& installation, bool sameVersionAgain) {
    VersionInfo published;
    bool known = false;
    ServerEndpoint server;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        server = appState.server;
        published = serverState.publishedPlugin;
        known = serverState.publishedPluginKnown;
    }
    // The install writes into the plugin folder, as a pass does: never beside one.
    return whileFolderLocked(installation, [&]() -> TaskResult {
        std::string message = NO_PUBLISHED_PLUGIN_TEXT;
        allowCancel(true);
        const PluginInstallChoice choice{sameVersionAgain, publishDownloadProgress, &appState.cancelRequested};
        if (!known || !installPlugin(installation.xplaneRoot, installation.pluginFolder, server, published,
                                     releaseKey(), LOG, message, choice)) {
            LOG("!! " + message);
            return {false, message};
        }
        return {};
    });
}

}  // namespace

TaskResult installPluginTask(const Installation& installation) { return installPluginWith(installation, false); }

void startInstallPlugin(bool sameVersionAgain) {
    bool present = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        present = statusState.pluginPresent;
    }
    startTask(pluginTaskLabel(present), [sameVersionAgain](const Installation& installation) {
        return installPluginWith(installation, sameVersionAgain);
    });
}
