#include "ui/panel_actions.h"

#include "actions/bridge_action.h"
#include "actions/folder_actions.h"
#include "actions/launch_action.h"
#include "actions/launcher_update.h"
#include "actions/pack_actions.h"
#include "actions/plugin_action.h"
#include "actions/restore_actions.h"
#include "actions/suppress_action.h"
#include "actions/task_start.h"

// The window is the launcher: its refreshes include the launcher's own update.
void pressLaunch() { startLaunch(launcherUpdateStep()); }

void pressUpdateAndSuppress() { startUpdateAndSuppress(launcherUpdateStep()); }

void pressRestoreOriginals() { startRestoreOriginals(); }

void pressDeleteOldCopies() { startForgetOutdatedCopies(); }

void pressInstallBridge() { startInstallBridge(); }

void pressInstallPlugin() { startInstallPlugin(); }

void pressCancel() { cancelRunningTask(); }

// A restart that cannot start the new build is not reported: this one keeps running.
void pressRestartNow() { restartNow(); }

void acceptBrowsedFolder(const std::string& folder) { acceptPickedFolder(folder); }

void choosePackMap(uint64_t index, const std::string& map) { savePick(index, map); }

void setPackDoNotSuppress(uint64_t index, bool on) { setDoNotSuppress(index, on); }
