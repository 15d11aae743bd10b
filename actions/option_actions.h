#pragma once

namespace varonel {

// The panel's options and the pack list's "Show all"/"Hide". Each runs on the
// window's thread and holds the lock only to change the shared state.

// "Suppress scenery lights": used by the next launch, never stored on disk.
void setSuppressOnLaunch(bool on);

// "Restore original scenery lights on X-Plane quit": kept for the next run
// in restore-on-quit.txt (written after the lock is released).
void setRestoreOnQuit(bool on);

// "Show all" / "Hide" of the Custom Sceneries list.
void toggleShowAllPacks();

}  // namespace varonel
