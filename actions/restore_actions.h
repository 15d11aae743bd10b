#pragma once
// "Restore originals" and "Delete the old copies": the two buttons that
// undo Varonel's changes to the scenery.
#include "core/shared_types.h"

namespace varonel {

inline constexpr const char* RESTORE_LABEL = "restoring";
inline constexpr const char* FORGET_COPIES_LABEL = "clearing old copies";

// Shared with Update & Suppress and the launch: nothing is written while the
// simulator has the scenery open.
inline constexpr const char* XPLANE_RUNNING_TEXT = "X-Plane is running. Close it first.";

// Puts every cut file back; refuses while X-Plane runs. Fails when a file
// could not be put back.
TaskResult restoreOriginals(const Installation& installation);

// Deletes the backups whose apt.dat changed since the cut, with their marks
// and rows. No apt.dat is written, so X-Plane may be running.
TaskResult forgetOutdatedCopies(const Installation& installation);

// The buttons, pressed (dropped while another task runs).
void startRestoreOriginals();
void startForgetOutdatedCopies();

}  // namespace varonel
