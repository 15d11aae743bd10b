#pragma once
// "Update & Suppress": fetch the maps, put back the previous pass, match the
// packs again and darken the lights with a new pass.
#include "core/app_state.h"

inline constexpr const char* SUPPRESS_LABEL = "suppressing";

// Logged by every successful Update & Suppress, after its summary.
inline constexpr const char* SUPPRESSED_LINE = "Verified: Varonel scenery files have been imported.";

// The task. ok when a pass ran and succeeded; otherwise the message says why
// (X-Plane running, the maps' own error, or the pass's message).
TaskResult updateAndSuppress();

// The button, pressed (dropped while another task runs).
void startUpdateAndSuppress();
