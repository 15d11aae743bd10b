#pragma once
// The three actions that change the user's scenery files, each one
// background task.
#include <string>

inline constexpr const char* SUPPRESS_LABEL = "suppressing";
inline constexpr const char* RESTORE_LABEL = "restoring";
inline constexpr const char* FORGET_COPIES_LABEL = "clearing old copies";

// Logged by every successful Update & Suppress, after its summary.
inline constexpr const char* SUPPRESSED_LINE = "Verified: Varonel scenery files have been imported.";

// Update & Suppress: fetch the maps, put back the previous pass, match the
// packs again and run a new pass. True when a pass ran and succeeded.
bool updateAndSuppress();

// Start the tasks behind the buttons (dropped while another task runs).
void startUpdateAndSuppress();
void startRestoreOriginals();
void startForgetOutdatedCopies();
