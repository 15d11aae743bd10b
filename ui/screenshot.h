#pragma once
// VARONEL_SCREENSHOT names a PNG the window writes from its back buffer, and
// VARONEL_SCREENSHOT_AT when: "first" (the first frame), "idle" (the default:
// once no task runs and the frames after input are drawn) or "busy" (a second
// into a running task). The window closes after writing it; tests and the
// benchmark use this on both flavours.
#include <string>

namespace varonel {

struct ScreenshotRequest {
    std::string path;  // empty: no screenshot
    std::string when = "idle";
    // VARONEL_SCREENSHOT_PICTURE: an airport whose picture "What would
    // change" shows once the start-up check has ended (empty: none).
    std::string picture;
};

ScreenshotRequest screenshotRequest();

// Opens the picture the request names at the first frame with no task
// running (`started` remembers it).
void startScreenshotScene(const ScreenshotRequest& request, bool busy, bool& started);

// Whether the frame just drawn is the one to write: `settled` once idle frames
// have followed the last input, `busySeconds` since the running task began.
bool screenshotDue(const ScreenshotRequest& request, bool busy, bool settled, double busySeconds);

}  // namespace varonel
