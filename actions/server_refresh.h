#pragma once
// Bringing what the server publishes up to date: the maps and the plugin
// version, then the launcher's own update.
#include <functional>
#include <string>

#include "core/app_state.h"

// The launcher update check: true when nothing went wrong (also when no newer
// build is published); `updated` when a new build was put in place. Progress
// goes to the sink.
using LauncherUpdateCheck =
    std::function<bool(const ServerEndpoint& server, const LogSink& progress, bool& updated, std::string& message)>;

// The launcher's own update step. The self-update fills it in; until then it
// reports success with nothing updated.
bool checkLauncherUpdate(const ServerEndpoint& server, const LogSink& progress, bool& updated, std::string& message);

// refreshFromServer, then `check`: its success is remembered in
// serverState.launcherUpdated, its failure logged as "!! launcher update: ".
// Runs every step whatever the one before it did.
void refreshServerData(const LauncherUpdateCheck& check = checkLauncherUpdate);
