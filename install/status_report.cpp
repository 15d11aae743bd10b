/*
 * Turns the shared status snapshot into the text lines that the panel and the status command show.
 * The four *StatusText helpers each turn one group of fields into one row's value. statusReport
 * builds every row in a fixed order through row, which pads each label so that all the values line
 * up in one column. The whole report is read while stateMutex is held, so appState and statusState
 * come from one moment.
 */
#include "install/status_report.h"

#include <mutex>

#include "core/app_state.h"
#include "pass/pass_journal.h"

namespace varonel {

namespace {

// Pads "label:" with spaces to exactly 16 characters, so every value starts in column 17; for
// example "Sim:" is 4 characters and gets 12 spaces. A label of 16 characters or more would be cut
// to 16.
std::string row(const char* label, const std::string& value) {
    std::string line = label;
    line += ':';
    line.resize(16, ' ');
    return line + value;
}

}  // namespace

std::string pluginStatusText(bool pluginPresent, const std::string& pluginVersion) {
    if (!pluginPresent) return "Varonel is not installed";
    if (pluginVersion.empty()) return "Varonel installed (version unknown)";
    return "Varonel " + pluginVersion;
}

std::string sceneryStatusText(const SuppressionStatus& suppression, bool passUnfinished) {
    // A stopped pass is checked first, so the suppressed flag and the counts are ignored and a
    // half-done run never reads as original or as fully suppressed.
    if (passUnfinished) return PASS_UNFINISHED_TEXT;
    if (!suppression.suppressed) return "Original - lights not suppressed";
    return "Varonel modified - lights suppressed (" + std::to_string(suppression.airportCount) + " airports in " +
           std::to_string(suppression.fileCount) + " file(s))";
}

std::string simStatusText(bool xplaneRunning) {
    return xplaneRunning ? "X-Plane is running - scenery is locked" : "X-Plane is not running";
}

std::string bridgeStatusText(const BridgeStatus& bridge) {
    if (!bridge.xpilotFound) return "xPilot: not detected";
    // In detectXPilotBridge, current requires the target to be present, so a matching copy stops
    // here and only a differing or absent one reaches the next line.
    if (bridge.bridgeCurrent) return "xPilot bridge: installed";
    return bridge.bridgePresent ? "xPilot bridge: a different build is installed" : "xPilot bridge: not installed";
}

std::vector<std::string> statusReport() {
    // Held until the lines are built, so no field changes partway through the report.
    std::lock_guard<std::mutex> lock(stateMutex);
    const StatusState& s = statusState;
    std::vector<std::string> lines;
    lines.push_back(row("Server", appState.server.host + ":" + std::to_string(appState.server.port)));
    if (appState.installation.xplaneRoot.empty()) {
        lines.push_back(row("X-Plane", "not found"));
        // The heading appears only when there is at least one place to list; an empty search
        // leaves just the "not found" row.
        if (!appState.searchedPlaces.empty()) lines.push_back("   Where Varonel looked:");
        for (const std::string& place : appState.searchedPlaces) lines.push_back("   - " + place);
    } else {
        lines.push_back(row("X-Plane", appState.installation.xplaneRoot));
        lines.push_back(row("Plugin folder", appState.installation.pluginFolder));
    }
    lines.push_back(row("Plugin", pluginStatusText(s.pluginPresent, s.pluginVersion)));
    lines.push_back(row("Scenery", sceneryStatusText(s.suppression, s.passUnfinished)));
    if (s.suppression.suppressed)
        lines.push_back("   map " + (s.suppression.mapRevision.empty() ? "unknown" : s.suppression.mapRevision) +
                        ", cut by " + s.suppression.owner);
    lines.push_back(row("Sim", simStatusText(s.xplaneRunning)));
    std::string bridge = bridgeStatusText(s.bridge);
    // The version comes from the install record on its own, so it can show even when no xPilot
    // folder was found.
    if (!s.bridge.xpilotVersion.empty()) bridge += "  xPilot " + s.bridge.xpilotVersion;
    lines.push_back(row("Bridge", bridge));
    if (s.bridge.xpilotFound) {
        lines.push_back("   xPilot folder: " + s.bridge.xpilotFolder);
        lines.push_back("   bridge target: " + s.bridge.bridgeTarget);
        lines.push_back(std::string("   packaged bridge: ") + (s.bridge.packagedBridgePresent ? "present" : "missing"));
    }
    lines.push_back(row("Options", std::string("suppress scenery lights ") +
                                       (appState.suppressOnLaunch ? "on" : "off") + ", restore on X-Plane quit " +
                                       (appState.restoreOnQuit ? "on" : "off")));
    lines.push_back(row("Old copies", std::to_string(s.outdatedCopyList.size())));
    // Each old copy is listed as its path plus ".varonel-orig", one indented line each, under the
    // count row.
    for (const std::string& path : s.outdatedCopyList) lines.push_back("   " + path + ".varonel-orig");
    return lines;
}

}  // namespace varonel
