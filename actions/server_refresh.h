#pragma once
// Bringing what the server publishes up to date: the maps and the plugin
// version, then (in the launcher only) the launcher's own update.
#include <functional>
#include <string>

#include "core/shared_types.h"

namespace varonel {

// The launcher update check: true when nothing went wrong (also when no newer
// build is published); `updated` when a new build was put in place. Progress
// goes to the sink. Only the launcher passes one (actions/launcher_update.h):
// in the command-line tool the running program is the tool itself.
using LauncherUpdateCheck =
    std::function<bool(const ServerEndpoint& server, const LogSink& progress, bool& updated, std::string& message)>;

// refreshFromServer, then `check` when one is given: its success is
// remembered in serverState.launcherUpdated, its failure logged as
// "!! launcher update: ". Runs every step whatever the one before it did.
void refreshServerData(const LauncherUpdateCheck& check = {});

// Whether the last refresh left the maps loaded; when not, the message says why.
TaskResult mapsLoaded();

}  // namespace varonel
