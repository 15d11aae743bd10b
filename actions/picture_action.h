#pragma once
// The picture of one airport's taxiway lights as Update & Suppress would
// leave them, for the command-line tool's SVG and the window.
#include <string>

#include "core/shared_types.h"
#include "engine/airport_picture.h"

namespace varonel {

struct PictureOutcome {
    bool ok = false;
    std::string message;  // why there is no picture
    std::string aptDat;   // the file whose block is drawn
    // How that file's cut treats the airport: "darkened", or why it is left
    // lit ("claimed first by " + file, a pack's reason, ...).
    std::string note;
    AirportPicture picture;
};

// Fetches the maps, matches the packs and runs the pass as a preview
// (writing nothing), then draws `airport` in the file the pass cuts it in,
// or in `pack`'s file when a pack is named (its name or folder name).
PictureOutcome pictureOfAirport(const Installation& installation, const std::string& airport,
                                const std::string& pack = {});

inline constexpr const char* PICTURE_LABEL = "drawing";

// Draws the picture into previewState; the task body of startPicture.
TaskResult drawPicture(const Installation& installation, const std::string& airport, const std::string& pack);

// The window's Picture button on a row of the preview: draws the airport in
// the pack of `aptDat` (the file the pass cuts it in, for the global file)
// into previewState (dropped while another task runs).
void startPicture(const std::string& airport, const std::string& aptDat);

}  // namespace varonel
