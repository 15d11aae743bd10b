// "Install bridge" as the window runs it.
#include "actions/bridge_action.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "install/status_refresh.h"
#include "install/xpilot_bridge.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

TEST(BridgeAction, UsesTheRefreshedStatusAndReportsTheOutcome) {
    TempFolder tmp;
    ScopedEnv env;
    // LOCALAPPDATA points into the temporary folder, so the xPilot folders that the test writes
    // and checks all sit under tmp/local.
    env.set("LOCALAPPDATA", tmp / "local");
    const std::string pluginFolder = tmp / "X-Plane 12/Resources/plugins/Varonel";
    const std::string target = tmp / "local/org.vatsim.xpilot/Plugins/VaronelXPilotBridge.dll";
    tmp.write("X-Plane 12/Resources/plugins/Varonel/xpilot-bridge/VaronelXPilotBridge.dll", "new build");
    // The xPilot program under its Application folder, beside the Plugins folder that the bridge
    // DLL is expected to land in.
    tmp.write("local/org.vatsim.xpilot/Application/" + std::string(XPILOT_PROGRAM), "x");
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.logLines.clear();
        appState.installation.pluginFolder = pluginFolder;
        // The task takes the bridge status from statusState, so the detection result is stored
        // under the lock before the task runs, as a refresh would leave it.
        statusState.bridge = detectXPilotBridge(pluginFolder, {});
    }
    EXPECT_TRUE(installBridgeTask(appState.installation).ok);
    EXPECT_EQ(logSnapshot(), (std::vector<std::string>{
                                 "   " + target, "Installed - restart xPilot; it scans for plugins only at startup."}));
    // The DLL from the plugin's xpilot-bridge folder is at the target byte for byte.
    EXPECT_EQ(slurp(target), "new build");
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.logLines.clear();
        appState.installation.pluginFolder.clear();
        // With no plugin folder and a default BridgeStatus, the task finds no xPilot and refuses,
        // logging its message with the "!! " prefix.
        statusState.bridge = BridgeStatus{};
    }
    const TaskResult refused = installBridgeTask(appState.installation);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "xPilot was not found on this machine");
    EXPECT_EQ(logSnapshot(), std::vector<std::string>{"!! xPilot was not found on this machine"});
}

}  // namespace varonel
