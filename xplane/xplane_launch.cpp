#include "xplane/xplane_launch.h"

#include "core/platform.h"

namespace {

constexpr const char* NOT_FOUND_TEXT = "X-Plane 12 was not found. Use Browse to point at it.";

}  // namespace

bool launchXPlane(const std::string& folder, std::string& message) {
    if (folder.empty()) {
        message = NOT_FOUND_TEXT;
        return false;
    }
    std::string exe = folder + XPLANE_EXECUTABLE;
    if (!fileStatus(exe).exists) {
        message = std::string(XPLANE_EXECUTABLE) + " is not in " + folder;
        return false;
    }
    StartResult started = startProgram({exe}, folder, false, NO_WAIT);
    if (started.started) return true;
    message = "could not start X-Plane (" + systemErrorText(started.errorCode) + ")";
    return false;
}
