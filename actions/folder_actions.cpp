#include "actions/folder_actions.h"

#include <mutex>

#include "actions/pack_matching.h"
#include "actions/startup_actions.h"
#include "core/app_state.h"
#include "core/path_text.h"
#include "install/status_refresh.h"
#include "packs/pack_state.h"
#include "xplane/user_settings.h"
#include "xplane/xplane_folder.h"

namespace varonel {

TaskResult acceptPickedFolder(const std::string& picked) {
    // The system would read the name only up to the NUL byte: another folder.
    if (holdsNulByte(picked)) {
        LOG(std::string("!! ") + NUL_IN_FOLDER_NAME_TEXT);
        return {false, NUL_IN_FOLDER_NAME_TEXT};
    }
    std::string candidate = canonicalFolder(withTrailingSlash(picked));
    if (!isXPlaneFolder(candidate)) {
        LOG(std::string("!! ") + NOT_AN_INSTALL_TEXT);
        return {false, NOT_AN_INSTALL_TEXT};
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation = installationAt(candidate);
        // The packs of the old installation mean nothing in the new one.
        packState.packs.clear();
        packState.matchNote.clear();
        packState.touchedPacks.clear();
        packState.lastOutcomes.clear();
    }
    rememberXPlaneRoot(candidate);
    refreshStatus(true);
    LOG("X-Plane: " + candidate);
    startMatching();
    return {};
}

}  // namespace varonel
