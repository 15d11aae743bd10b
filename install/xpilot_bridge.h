#pragma once
// The bridge library the plugin package carries for the xPilot pilot client:
// where xPilot is, whether its copy of the bridge is the packaged build, and
// copying it there on request. The launcher never runs xPilot or the bridge.
#include <string>

#include "core/shared_types.h"
#include "core/platform.h"

namespace varonel {

#ifdef _WIN32
inline constexpr const char* XPILOT_PROGRAM = "xPilot.exe";
#else
inline constexpr const char* XPILOT_PROGRAM = "xPilot";
#endif
inline constexpr const char* BRIDGE_FILE_NAME = "VaronelXPilotBridge.dll";

struct BridgeStatus {
    bool xpilotFound = false;
    std::string xpilotFolder;   // holds the xPilot program; empty when not found
    std::string xpilotVersion;  // as the system records it; may be empty
    std::string bridgeTarget;   // where the bridge goes; empty when not found
    bool packagedBridgePresent = false;
    bool bridgePresent = false;
    bool bridgeCurrent = false;  // both exist and hold the same bytes
};

// pluginFolder + "/xpilot-bridge/" + BRIDGE_FILE_NAME; empty for an empty folder.
std::string packagedBridgePath(const std::string& pluginFolder);

// Recomputed from scratch; reads the install record, the environment and files only.
BridgeStatus detectXPilotBridge(const std::string& pluginFolder);
// The same with the install record given.
BridgeStatus detectXPilotBridge(const std::string& pluginFolder, const XPilotInstallRecord& record);

// Copies the packaged bridge to status.bridgeTarget. True when the target now
// equals the packaged bridge; otherwise false with a one-line message.
bool installBridge(const std::string& pluginFolder, const BridgeStatus& status, const LogSink& progress,
                   std::string& message);

}  // namespace varonel
