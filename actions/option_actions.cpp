/*
 * Sets the window's options in the shared state under stateMutex. Only restore-on-quit is also
 * saved, after the lock is released, so the file write does not hold it.
 */
#include "actions/option_actions.h"

#include <mutex>

#include "core/app_state.h"
#include "packs/pack_state.h"
#include "xplane/user_settings.h"

namespace varonel {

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

void toggleShowAllPacks() {
    std::lock_guard<std::mutex> lock(stateMutex);
    packState.showAllPacks = !packState.showAllPacks;
}

}  // namespace varonel
