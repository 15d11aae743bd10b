#pragma once
// "What would change": the pass Update & Suppress would run, made in memory.
// It writes nothing, so it also works on a folder we may not write.
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "engine/airport_picture.h"
#include "pass/suppression_pass.h"

namespace varonel {

// The title of the window's preview, and of the buttons that open it.
inline constexpr const char* PREVIEW_WINDOW_TITLE = "What would change";

// One row of the preview's table: a file the pass would cut or leave alone.
struct PreviewRow {
    std::string pack;  // the pack's folder name; "Global Airports" for the global file
    std::string aptDat;
    int airportsCut = 0;
    int lightsDarkened = 0;  // the light runs recorded for the plugin
    int exclusions = 0;
    std::string map;                    // as the pass's file line names it
    std::vector<PackOutcome> airports;  // the file's airports, cut or left alone
};

// The rows of a preview's result, in file order.
std::vector<PreviewRow> previewRows(const PassResult& result);

// What the window shows of the last preview and picture; guarded by stateMutex.
struct PreviewState {
    bool open = false;   // the window shows it
    bool ready = false;  // the preview ended well; else `message` says why (empty while it runs)
    std::string message;
    std::string summary;  // the totals line
    std::vector<PreviewRow> rows;
    bool pictureShown = false;
    std::string pictureAptDat;
    std::string pictureNote;
    AirportPicture picture;
};
extern PreviewState previewState;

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

// The button, pressed (dropped while another task runs): opens the window's
// preview and fills it, then draws `airport` (when given) as startPicture does.
void startPreview(const std::string& airport = {});

}  // namespace varonel
