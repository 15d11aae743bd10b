#pragma once
// What each of the panel's buttons and choices does: one call per control, so
// the panel never reaches into the layers below by itself.
#include <cstdint>
#include <string>

#include "actions/option_actions.h"

// Buttons that start a background task (dropped while one runs).
void pressLaunch();
void pressUpdateAndSuppress();
void pressRestoreOriginals();
void pressDeleteOldCopies();
void pressInstallBridge();
// "Install" / "Update" of the plugin row.
void pressInstallPlugin();

// Cancel: the running task stops at its next safe point.
void pressCancel();

// "Restart now": starts the launcher's new build and lets this one close.
void pressRestartNow();

// A folder the user picked with Browse (or typed), taken on this thread.
void acceptBrowsedFolder(const std::string& folder);

// The two options and "Show all"/"Hide" come straight from the action layer.

// The Custom Sceneries list: a map picked for a pack ("" = the base map) and
// "Do not suppress".
void choosePackMap(uint64_t index, const std::string& map);
void setPackDoNotSuppress(uint64_t index, bool on);
