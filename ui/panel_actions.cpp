#include "ui/panel_actions.h"

#include <mutex>

#include "core/app_state.h"
#include "install/folder_pick.h"
#include "install/xpilot_bridge.h"
#include "packs/pack_state.h"
#include "packs/picks.h"
#include "pass/scenery_actions.h"
#include "xplane/user_settings.h"
#include "xplane/xplane_launch.h"

void pressLaunch() { run("preparing and launching", launchTask); }

void pressUpdateAndSuppress() { startUpdateAndSuppress(); }

void pressRestoreOriginals() { startRestoreOriginals(); }

void pressDeleteOldCopies() { startForgetOutdatedCopies(); }

void pressInstallBridge() { run("installing the xPilot bridge", installBridgeTask); }

bool pluginInstallAvailable() { return false; }

bool restartAvailable() { return false; }

void acceptBrowsedFolder(const std::string& folder) { acceptPickedFolder(folder); }

void setSuppressOnLaunch(bool on) {
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.suppressOnLaunch = on;
}

void setRestoreOnQuit(bool on) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.restoreOnQuit = on;
    }
    saveRestoreOnQuit(on);
}

void choosePackMap(uint64_t index, const std::string& map) { savePick(index, map); }

void setPackDoNotSuppress(uint64_t index, bool on) { setDoNotSuppress(index, on); }

void toggleShowAllPacks() {
    std::lock_guard<std::mutex> lock(stateMutex);
    packState.showAllPacks = !packState.showAllPacks;
}
