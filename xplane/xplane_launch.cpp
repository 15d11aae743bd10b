/*
 * Starts the simulator's executable from the installation folder and fills a one-line message when
 * it cannot. A plain start is tried first. Only when that fails with NEEDS_ELEVATION is an
 * elevated start attempted, and the message then tells a dismissed prompt apart from any other
 * refusal.
 */
#include "xplane/xplane_launch.h"

#include "core/platform.h"

namespace varonel {

namespace {

constexpr const char* NOT_FOUND_TEXT = "X-Plane 12 was not found. Use Browse to point at it.";

}  // namespace

bool launchXPlane(const std::string& folder, std::string& message) {
    if (folder.empty()) {
        message = NOT_FOUND_TEXT;
        return false;
    }
    // The name is appended directly, so the folder must already end with "/".
    std::string exe = folder + XPLANE_EXECUTABLE;
    if (!fileStatus(exe).exists) {
        message = std::string(XPLANE_EXECUTABLE) + " is not in " + folder;
        return false;
    }
    // The working folder is the installation itself, and NO_WAIT lets this call return as soon as
    // the start succeeds.
    StartResult started = startProgram({exe}, folder, false, NO_WAIT);
    if (started.started) return true;
    // Any error other than NEEDS_ELEVATION is final; only that one leads to the second, elevated
    // attempt.
    if (started.errorCode != NEEDS_ELEVATION) {
        message = "could not start X-Plane (" + systemErrorText(started.errorCode) + ")";
        return false;
    }
    StartResult elevated = startElevated(exe, folder);
    if (elevated.started) return true;
    if (elevated.errorCode == ELEVATION_DISMISSED)
        message = "X-Plane asked for administrator and the Windows prompt was dismissed - your scenery is still "
                  "suppressed, press Launch again or start X-Plane yourself";
    else
        message = "X-Plane wants to run as administrator and Windows refused to ask (" +
                  systemErrorText(elevated.errorCode) + ") - start X-Plane yourself; your scenery is already suppressed";
    return false;
}

}  // namespace varonel
