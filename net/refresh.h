#pragma once
// The refresh: brings the light-geometry database, the published plugin
// version and the launcher update up to date. Runs on the background task.
#include <functional>
#include <string>

#include "core/app_state.h"

// The launcher update check: true when nothing went wrong (also when no newer
// build is published); `updated` when a new build was put in place. Progress
// goes to the sink.
using LauncherUpdateCheck =
    std::function<bool(const ServerEndpoint& server, const LogSink& progress, bool& updated, std::string& message)>;

// The self-update lives in a higher layer and plugs its check in here at start.
// Until then (or with an empty check) the refresh counts it as done, nothing updated.
void setLauncherUpdateCheck(LauncherUpdateCheck check);

// Takes the server from appState, stores what it learns in serverState and
// writes the log. Never stops half-way: each step runs whatever the one
// before it did. Must not be called while holding stateMutex.
void refreshFromServer();
