#pragma once
// "What would change": the pass Update & Suppress would run, made in memory.
// It writes nothing, so it also works on a folder we may not write.
#include "core/shared_types.h"

namespace varonel {

inline constexpr const char* PREVIEW_LABEL = "previewing";

// Logged before the pass when a pass is in place today.
inline constexpr const char* SUPPRESSED_NOW_LINE =
    "the scenery is suppressed now; this is what a new pass would make of the originals";

// Logged after the totals.
inline constexpr const char* PREVIEW_DONE_LINE = "Preview only - nothing was written.";

// The task: fetches the maps, matches the packs and runs the pass as a
// preview, logging its per-file lines and totals as Update & Suppress would.
// ok when the pass would succeed; otherwise the message says why.
TaskResult previewSuppress(const Installation& installation);

// The button, pressed (dropped while another task runs).
void startPreview();

}  // namespace varonel
