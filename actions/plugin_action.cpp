#include "actions/plugin_action.h"

#include <mutex>

#include "actions/folder_lock.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "install/plugin_install.h"
#include "install/signature.h"
#include "install/status_refresh.h"
#include "net/server_api.h"
#include "net/server_state.h"

namespace varonel {

const char* pluginTaskLabel(bool pluginPresent) { return pluginPresent ? UPDATE_PLUGIN_LABEL : INSTALL_PLUGIN_LABEL; }

namespace {

// The server's answer as it is now: a signature or version the maker has
// mended since the last refresh is the one installed, without a restart.
// Where the server does not answer, the last refresh's answer stands.
bool publishedPluginNow(const ServerEndpoint& server, VersionInfo& published) {
    VersionInfo fresh;
    std::string failure;
    const bool answered = fetchVersionInfo(server, PLUGIN_PLATFORM, fresh, failure);
    std::lock_guard<std::mutex> lock(stateMutex);
    if (answered) {
        serverState.publishedPlugin = fresh;
        serverState.publishedPluginKnown = true;
    }
    published = serverState.publishedPlugin;
    return serverState.publishedPluginKnown;
}

TaskResult installPluginWith(const Installation& installation, bool sameVersionAgain) {
    const ServerEndpoint server = currentServer();
    VersionInfo published;
    const bool known = publishedPluginNow(server, published);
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

}  // namespace varonel
