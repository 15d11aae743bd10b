#pragma once
// The refresh: brings the light-geometry database and the published plugin
// version up to date. Runs on the background task; the launcher's own update
// check follows it in the action layer.
#include <string>

#include "core/app_state.h"

namespace varonel {

// Takes the server from appState, stores what it learns in serverState and
// writes the log. Never stops half-way: each step runs whatever the one
// before it did. Must not be called while holding stateMutex.
void refreshFromServer();

}  // namespace varonel
