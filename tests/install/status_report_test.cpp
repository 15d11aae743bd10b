// The status rows in words.
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "install/status_report.h"

namespace varonel {

namespace {

// Compares whole lines for exact equality, so each expected line below must carry its own leading
// spaces and padding exactly as the report writes them.
bool holds(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

}  // namespace

TEST(StatusReport, AnUnknownInstallationListsWhereTheSearchLooked) {
    {
        // The global state is written inside its own block, so the lock guard is released when the
        // block ends and before statusReport() is called.
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot.clear();
        appState.searchedPlaces = {"beside the launcher: /opt/varonel", "remembered (/home/u/xproot.txt)"};
        statusState = StatusState{};
        statusState.outdatedCopyList = {"/sim/Custom Scenery/A/Earth nav data/apt.dat"};
    }
    std::vector<std::string> lines = statusReport();
    EXPECT_TRUE(holds(lines, "X-Plane:        not found"));
    EXPECT_TRUE(holds(lines, "   - beside the launcher: /opt/varonel"));
    EXPECT_TRUE(holds(lines, "   - remembered (/home/u/xproot.txt)"));
    EXPECT_TRUE(holds(lines, "Bridge:         xPilot: not detected"));
    // The outdated copy is reported as its listed path with ".varonel-orig" appended, indented
    // three spaces.
    EXPECT_TRUE(holds(lines, "   /sim/Custom Scenery/A/Earth nav data/apt.dat.varonel-orig"));
    // Puts the shared state back to empty searched places and a default StatusState, so later
    // tests do not inherit this one's rows.
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.searchedPlaces.clear();
    statusState = StatusState{};
}

TEST(StatusReport, ABridgeIsInstalledOnlyWhenItIsTheSameBuild) {
    BridgeStatus bridge;
    bridge.xpilotFound = true;
    // Found xPilot without a bridge reads "not installed". A bridge that is present but not
    // current reads "a different build". Only bridgeCurrent reads "installed".
    EXPECT_EQ(bridgeStatusText(bridge), "xPilot bridge: not installed");
    bridge.bridgePresent = true;
    EXPECT_EQ(bridgeStatusText(bridge), "xPilot bridge: a different build is installed");
    bridge.bridgeCurrent = true;
    EXPECT_EQ(bridgeStatusText(bridge), "xPilot bridge: installed");
}

}  // namespace varonel
