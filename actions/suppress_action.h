#pragma once
// "Update & Suppress": fetch the maps, put back the previous pass, match the
// packs again and darken the lights with a new pass.
#include "actions/server_refresh.h"
#include "core/shared_types.h"
#include "pass/suppression_pass.h"

namespace varonel {

inline constexpr const char* SUPPRESS_LABEL = "suppressing";

// Logged by every successful Update & Suppress, after its summary.
inline constexpr const char* SUPPRESSED_LINE = "Verified: Varonel scenery files have been imported.";

// "Suppressed N airport(s) across F file(s), X exclusion(s)."
std::string passTotalsLine(const PassResult& result);

// The totals of a pass, one line each (passTotalsLine and the counts that
// are not 0).
void logPassSummary(const PassResult& result);

// The task. ok when a pass ran and succeeded; otherwise the message says why
// (X-Plane running, the maps' own error, or the pass's message). The
// launcher passes its update step to the refresh; the command-line tool none.
TaskResult updateAndSuppress(const Installation& installation, const LauncherUpdateCheck& launcherUpdate = {});

// The button, pressed (dropped while another task runs).
void startUpdateAndSuppress(const LauncherUpdateCheck& launcherUpdate = {});

}  // namespace varonel
