/*
 * Finds the xPilot program folder, first where its install record points and then at a default
 * under the user data root. From that folder it works out the bridge target, a Plugins folder
 * inside the program folder's parent. detectXPilotBridge fills a BridgeStatus by comparing the
 * packaged bridge under the plugin folder with that target byte for byte. installBridge takes such
 * a status, refuses while a process runs from the xPilot folder, then copies the file and compares
 * again.
 */
#include "install/xpilot_bridge.h"

#include "core/path_text.h"
#include "core/platform.h"
#include "scenery/safe_copy.h"

namespace varonel {

namespace {

constexpr const char* DEFAULT_XPILOT_FOLDER = "/org.vatsim.xpilot/Application";

bool holdsXPilot(const std::string& folder) { return fileStatus(folder + "/" + XPILOT_PROGRAM).exists; }

// The folder the system's install record names, else the default folder
// under the user data root; empty when neither holds the xPilot program.
std::string findXPilotFolder(const std::string& installLocation) {
    std::string recorded = forwardSlashes(installLocation);
    while (!recorded.empty() && recorded.back() == '/') recorded.pop_back();
    if (!recorded.empty() && holdsXPilot(recorded)) return recorded;
    std::string dataRoot = userDataRoot();
    if (dataRoot.empty()) return {};
    std::string fallback = forwardSlashes(dataRoot) + DEFAULT_XPILOT_FOLDER;
    return holdsXPilot(fallback) ? fallback : std::string();
}

}  // namespace

std::string packagedBridgePath(const std::string& pluginFolder) {
    // Without a plugin folder the path would point at the file system's root.
    if (pluginFolder.empty()) return {};
    return pluginFolder + "/xpilot-bridge/" + BRIDGE_FILE_NAME;
}

BridgeStatus detectXPilotBridge(const std::string& pluginFolder) {
    return detectXPilotBridge(pluginFolder, xpilotInstallRecord());
}

BridgeStatus detectXPilotBridge(const std::string& pluginFolder, const XPilotInstallRecord& record) {
    BridgeStatus status;
    // The version is copied before the folder search, so it is reported even when no folder holds
    // the program.
    status.xpilotVersion = record.version;
    std::string folder = findXPilotFolder(record.installLocation);
    if (folder.empty()) return status;

    status.xpilotFound = true;
    status.xpilotFolder = folder;
    // For example, a folder ending in "org.vatsim.xpilot/Application" gives the base
    // "…/org.vatsim.xpilot", and the target "…/org.vatsim.xpilot/Plugins/VaronelXPilotBridge.dll".
    std::string base = withoutTrailingSlashes(folder);
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(0, slash);
    status.bridgeTarget = base + "/Plugins/" + BRIDGE_FILE_NAME;

    std::string packaged = packagedBridgePath(pluginFolder);
    status.packagedBridgePresent = !packaged.empty() && fileStatus(packaged).exists;
    status.bridgePresent = fileStatus(status.bridgeTarget).exists;
    // Current requires both files to exist and to hold the same bytes; a missing packaged copy
    // leaves it false even when a target exists.
    status.bridgeCurrent =
        status.packagedBridgePresent && status.bridgePresent && sameFileContent(packaged, status.bridgeTarget);
    return status;
}

bool installBridge(const std::string& pluginFolder, const BridgeStatus& status, const LogSink& progress,
                   std::string& message) {
    if (!status.xpilotFound) {
        message = "xPilot was not found on this machine";
        return false;
    }
    std::string packaged = packagedBridgePath(pluginFolder);
    if (packaged.empty() || !fileStatus(packaged).exists) {
        message = "this Varonel install ships no bridge (" + packaged + ")";
        return false;
    }
    // This refusal comes before any folder or file is touched.
    if (processRunningUnder(asciiLower(withTrailingSlash(status.xpilotFolder)))) {
        message = "xPilot is open. Close it, then click Install - it loads plugins only at startup anyway.";
        return false;
    }
    std::string target = withoutTrailingSlashes(forwardSlashes(status.bridgeTarget));
    size_t slash = target.find_last_of('/');
    // The target's parent folder is made first; slash > 0 keeps a path at the root from asking for
    // a folder with an empty name.
    if (slash != std::string::npos && slash > 0) createFolders(target.substr(0, slash));
    if (!copyFileSafely(packaged, status.bridgeTarget)) {
        message = "could not write " + status.bridgeTarget;
        return false;
    }
    // The files are compared again after the copy, so true is returned only when the target now
    // holds exactly the packaged bytes.
    if (!sameFileContent(packaged, status.bridgeTarget)) {
        message = "the copy did not land - " + status.bridgeTarget + " is not what we wrote";
        return false;
    }
    // The indented target path is reported only after success, and only when a progress sink was
    // given.
    if (progress) progress("   " + status.bridgeTarget);
    return true;
}

}  // namespace varonel
