/*
 * Reads screenshot requests from environment variables and decides when to open a picture preview
 * and when to capture: "first" at once, "idle" once no task runs and the panel has settled, "busy"
 * after a task has run over a second.
 */
#include "ui/screenshot.h"

#include <cstdlib>

#include "actions/preview_action.h"

namespace varonel {

ScreenshotRequest screenshotRequest() {
    ScreenshotRequest request;
    if (const char* path = std::getenv("VARONEL_SCREENSHOT")) request.path = path;
    if (const char* when = std::getenv("VARONEL_SCREENSHOT_AT")) request.when = when;
    if (const char* picture = std::getenv("VARONEL_SCREENSHOT_PICTURE")) request.picture = picture;
    return request;
}

void startScreenshotScene(const ScreenshotRequest& request, bool busy, bool& started) {
    // started makes the preview start at most once, and only while no task is running.
    if (request.picture.empty() || busy || started) return;
    started = true;
    startPreview(request.picture);
}

bool screenshotDue(const ScreenshotRequest& request, bool busy, bool settled, double busySeconds) {
    if (request.path.empty()) return false;
    if (request.when == "first") return true;
    if (request.when == "idle") return !busy && settled;
    return request.when == "busy" && busy && busySeconds > 1.0;
}

}  // namespace varonel
