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

TaskResult installPluginWith(bool sameVersionAgain) {
    const TaskPlaces places = taskPlaces();
    VersionInfo published;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        published = serverState.publishedPlugin;
        known = serverState.publishedPluginKnown;
    }
    // The install writes into the plugin folder, as a pass does: never beside one.
    return whileFolderLocked(places, [&]() -> TaskResult {
        std::string message = NO_PUBLISHED_PLUGIN_TEXT;
        allowCancel(true);
        const PluginInstallChoice choice{sameVersionAgain, publishDownloadProgress, &appState.cancelRequested};
        if (!known || !installPlugin(places.root, places.pluginFolder, places.server, published, releaseKey(), LOG,
                                     message, choice)) {
            LOG("!! " + message);
            return {false, message};
        }
        return {};
    });
}

}  // namespace

TaskResult installPluginTask() { return installPluginWith(false); }

void startInstallPlugin(bool sameVersionAgain) {
    bool present = false;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        present = statusState.pluginPresent;
    }
    startTask(pluginTaskLabel(present), [sameVersionAgain] { return installPluginWith(sameVersionAgain); });
}
