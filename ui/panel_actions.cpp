#include "ui/panel_actions.h"

#include "actions/bridge_action.h"
#include "actions/folder_actions.h"
#include "actions/launch_action.h"
#include "actions/pack_actions.h"
#include "actions/restore_actions.h"
#include "actions/suppress_action.h"

void pressLaunch() { startLaunch(); }

void pressUpdateAndSuppress() { startUpdateAndSuppress(); }

void pressRestoreOriginals() { startRestoreOriginals(); }

void pressDeleteOldCopies() { startForgetOutdatedCopies(); }

void pressInstallBridge() { startInstallBridge(); }

bool pluginInstallAvailable() { return false; }

bool restartAvailable() { return false; }

void acceptBrowsedFolder(const std::string& folder) { acceptPickedFolder(folder); }

void choosePackMap(uint64_t index, const std::string& map) { savePick(index, map); }

void setPackDoNotSuppress(uint64_t index, bool on) { setDoNotSuppress(index, on); }
