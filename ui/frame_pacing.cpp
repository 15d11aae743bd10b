/*
 * Decides, each turn of the window loop, how long to wait for events, whether to draw, and when to
 * take the requested screenshot. drawsThisTurn keeps the state that waitSeconds reads. framesLeft
 * is set to FRAMES_AFTER_INPUT on input or when a task ends. lastRefresh moves every
 * REFRESH_SECONDS even while busy, though the refresh itself is skipped then.
 */
#include "ui/frame_pacing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "install/status_refresh.h"
#include "install/status_report.h"

namespace varonel {

bool refreshShowsNews() {
    const std::vector<std::string> before = statusReport();
    refreshStatus(false);
    return statusReport() != before;
}

// Example when idle: lastRefresh 10 and now 11.5 give 0.5 s, so the wait ends when the next
// refresh falls due. The 0.01 floor keeps an overdue refresh from asking for a negative wait.
double FramePacing::waitSeconds(bool busy, bool ticking, double now) const {
    if (busy) return BUSY_FRAME_SECONDS;
    if (framesLeft > 0) return 0;
    if (ticking) return TICK_SECONDS;
    return std::max(0.01, lastRefresh + REFRESH_SECONDS - now);
}

bool FramePacing::drawsThisTurn(bool busy, bool ticking, bool input, double now, bool (*refresh)()) {
    if (input || (wasBusy && !busy)) framesLeft = FRAMES_AFTER_INPUT;
    if (busy && !wasBusy) busySince = now;
    wasBusy = busy;
    if (now - lastRefresh > REFRESH_SECONDS) {
        lastRefresh = now;
        // Drawing costs more than the refresh: redraw only for news.
        if (!busy && refresh()) framesLeft = std::max(framesLeft, 1);
    }
    if (!busy && !ticking && framesLeft == 0) return false;
    if (framesLeft > 0) --framesLeft;
    return true;
}

bool FramePacing::screenshotTaken(bool busy, double now, bool (*write)(const std::string& path)) {
    idleFrames = busy ? 0 : idleFrames + 1;
    // idleFrames counts the drawn frames since the last busy one, so the shot waits for
    // FRAMES_AFTER_INPUT calm frames.
    if (!screenshotDue(shot, busy, idleFrames >= FRAMES_AFTER_INPUT, now - busySince)) return false;
    // Said before the read-back, so timing the first frame leaves out the PNG.
    std::printf("frame drawn\n");
    std::fflush(stdout);
    const bool written = write(shot.path);
    std::printf("%s %s\n", written ? "screenshot:" : "!! no screenshot:", shot.path.c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace varonel
