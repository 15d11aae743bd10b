/*
 * Checks a hand-picked folder, then switches the shared state to it under the state mutex before
 * remembering it, refreshing the status and starting pack matching.
 */
#include "install/folder_pick.h"

#include <mutex>

#include "core/app_state.h"
#include "core/path_text.h"
#include "install/status_refresh.h"
#include "packs/matching.h"
#include "packs/pack_state.h"
#include "xplane/user_settings.h"
#include "xplane/xplane_folder.h"

bool acceptPickedFolder(const std::string& picked) {
    // The plugin folder below is built by plain concatenation onto this text, with no separator
    // added.
    std::string candidate = canonicalFolder(withTrailingSlash(picked));
    if (!isXPlaneFolder(candidate)) {
        LOG("!! that folder is not an X-Plane 12 install");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.XPlaneRoot = candidate;
        appState.pluginFolder = candidate + "Resources/plugins/Varonel";
        // The packs of the old installation mean nothing in the new one.
        packState.packs.clear();
        packState.matchNote.clear();
        packState.touchedPacks.clear();
    }
    // Run after the lock is released: remembering, refresh and matching all happen outside it.
    rememberXPlaneRoot(candidate);
    refreshStatus(true);
    LOG("X-Plane: " + candidate);
    run("matching your scenery packs", matchingEntry);
    return true;
}
