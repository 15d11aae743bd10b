#pragma once
// How the window's frame loop rests, on every platform: vertical sync does
// not pace it everywhere (under Xvfb, Wine and some drivers it would spin a
// whole core), so while nothing changes the loop waits for events with a
// time-out. Input earns a few frames, a running task keeps frames coming (the
// busy label, the log and the progress stay live), and the quick status
// refresh runs every 2 s, redrawing only for news.
#include <string>

#include "ui/screenshot.h"

namespace varonel {

inline constexpr double REFRESH_SECONDS = 2.0;
inline constexpr double BUSY_FRAME_SECONDS = 1.0 / 30;
inline constexpr double TICK_SECONDS = 0.1;
inline constexpr int FRAMES_AFTER_INPUT = 3;

// The quick status refresh; true when it changed what the panel shows.
bool refreshShowsNews();

struct FramePacing {
    FramePacing(bool busy, double now) : wasBusy(busy), busySince(now) {}

    // How long the loop may wait for events this turn, in seconds; 0: take
    // what is there and go on. `ticking`: an open dialog is polled for its
    // answer, or a focused text field blinks its caret.
    double waitSeconds(bool busy, bool ticking, double now) const;
    // After the events: whether this turn draws a frame. Runs `refresh` when
    // the quick refresh is due and no task runs.
    bool drawsThisTurn(bool busy, bool ticking, bool input, double now, bool (*refresh)() = refreshShowsNews);
    // After a frame is drawn: true when it is the screenshot's, then written
    // with `write` and named on standard output; the loop then ends.
    bool screenshotTaken(bool busy, double now, bool (*write)(const std::string& path));

    ScreenshotRequest shot = screenshotRequest();
    int framesLeft = FRAMES_AFTER_INPUT;
    int idleFrames = 0;
    bool wasBusy = false;
    double busySince = 0;
    double lastRefresh = -1e9;  // the first turn refreshes
    bool sceneStarted = false;  // the screenshot's scene (startScreenshotScene)
};

}  // namespace varonel
