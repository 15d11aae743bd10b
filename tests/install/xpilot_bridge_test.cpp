// Finding xPilot, comparing its bridge with the packaged one, and installing it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_state.h"
#include "install/status_refresh.h"
#include "install/xpilot_bridge.h"
#include "scenery/safe_copy.h"
#include "tests/support/fault_injector.h"
#include "tests/support/programs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// A plugin folder that ships a bridge, and a data root where xPilot may sit
// in its default folder.
struct Bridge : ::testing::Test {
    TempFolder tmp;
    // Used in SetUp to point LOCALAPPDATA into tmp, so the default xPilot folder is looked for
    // under tmp/local.
    ScopedEnv env;
    std::string pluginFolder = tmp / "X-Plane 12/Resources/plugins/Varonel";
    std::string packaged = pluginFolder + "/xpilot-bridge/VaronelXPilotBridge.dll";
    std::string xpilotFolder = tmp / "local/org.vatsim.xpilot/Application";
    std::string target = tmp / "local/org.vatsim.xpilot/Plugins/VaronelXPilotBridge.dll";
    // 20009 bytes with all the distinct content at the end. A test can change one byte deep inside
    // while keeping the size equal.
    std::string newBuild = std::string(20000, 'n') + "new build";

    void SetUp() override {
        env.set("LOCALAPPDATA", tmp / "local");
        tmp.write("X-Plane 12/Resources/plugins/Varonel/xpilot-bridge/VaronelXPilotBridge.dll", newBuild);
    }

    // The presence of XPILOT_PROGRAM in the Application folder is what makes a folder count as an
    // xPilot install.
    void installXPilot() const { tmp.write("local/org.vatsim.xpilot/Application/" + std::string(XPILOT_PROGRAM), "x"); }
    void writeTarget(const std::string& content) const {
        tmp.write("local/org.vatsim.xpilot/Plugins/VaronelXPilotBridge.dll", content);
    }
    // Empty recorded install data, so only the default folder under LOCALAPPDATA can be found.
    BridgeStatus detect() const { return detectXPilotBridge(pluginFolder, {}); }
};

}  // namespace

TEST_F(Bridge, WithoutXPilotNothingIsFound) {
    BridgeStatus s = detect();
    EXPECT_FALSE(s.xpilotFound);
    EXPECT_EQ(s.xpilotFolder, "");
    EXPECT_EQ(s.bridgeTarget, "");
    EXPECT_FALSE(s.packagedBridgePresent);
    EXPECT_FALSE(s.bridgeCurrent);
}

TEST_F(Bridge, TheBridgeGoesIntoThePluginsFolderBesideTheDefaultXPilotFolder) {
    installXPilot();
    BridgeStatus s = detect();
    EXPECT_TRUE(s.xpilotFound);
    EXPECT_EQ(s.xpilotFolder, xpilotFolder);
    // The bridge target is the Plugins folder beside Application, under the same org.vatsim.xpilot
    // parent.
    EXPECT_EQ(s.bridgeTarget, target);
    EXPECT_TRUE(s.packagedBridgePresent);
    EXPECT_FALSE(s.bridgePresent);
    EXPECT_FALSE(s.bridgeCurrent);
}

TEST_F(Bridge, TheRecordedInstallFolderIsUsedWhenItHoldsXPilotElseTheDefaultOne) {
    installXPilot();
    tmp.write("apps/xPilot/" + std::string(XPILOT_PROGRAM), "x");
    std::string recorded = tmp / "apps/xPilot";
    // The recorded folder is given with backslashes and three trailing backslashes (six in the
    // literal). The detected folder must come back as the slash form without trailing separators.
    std::string windowsStyle = recorded;
    for (char& c : windowsStyle)
        if (c == '/') c = '\\';

    BridgeStatus s = detectXPilotBridge(pluginFolder, {"2.1.0", windowsStyle + "\\\\\\"});
    EXPECT_EQ(s.xpilotVersion, "2.1.0");
    EXPECT_EQ(s.xpilotFolder, recorded);
    // The target follows the recorded folder: Plugins beside it, under tmp/apps.
    EXPECT_EQ(s.bridgeTarget, tmp / "apps/Plugins/VaronelXPilotBridge.dll");

    // A recorded folder that lacks the program falls back to the default folder, yet the recorded
    // version is still reported.
    s = detectXPilotBridge(pluginFolder, {"2.1.0", tmp / "apps/empty"});
    EXPECT_EQ(s.xpilotFolder, xpilotFolder);
    EXPECT_EQ(s.xpilotVersion, "2.1.0");
}

TEST_F(Bridge, OnlyAByteForByteEqualTargetIsCurrent) {
    installXPilot();
    std::string sameSizeOtherBytes = newBuild;
    // Same size, one byte changed at offset 15000, so a size check alone would wrongly call it
    // current.
    sameSizeOtherBytes[15000] = 'o';
    writeTarget(sameSizeOtherBytes);
    BridgeStatus s = detect();
    EXPECT_TRUE(s.bridgePresent);
    EXPECT_FALSE(s.bridgeCurrent);

    writeTarget(newBuild);
    EXPECT_TRUE(detect().bridgeCurrent);

    // With no packaged bridge there is nothing to compare against, so an existing target is
    // present but never current.
    removeFile(packaged);
    s = detect();
    EXPECT_FALSE(s.packagedBridgePresent);
    EXPECT_TRUE(s.bridgePresent);
    EXPECT_FALSE(s.bridgeCurrent);
}

TEST_F(Bridge, WithoutAPluginFolderNoPackagedBridgeIsLookedFor) {
    installXPilot();
    // An empty plugin folder still finds xPilot, but no packaged bridge is looked for.
    BridgeStatus s = detectXPilotBridge("", {});
    EXPECT_TRUE(s.xpilotFound);
    EXPECT_FALSE(s.packagedBridgePresent);
}

TEST(SameFileContent, ComparesSizesAndEveryByte) {
    TempFolder tmp;
    // 3 * 8192 + 5 = 24581 bytes, ending with a short partial span after three full 8192-byte
    // spans.
    std::string big(3 * 8192 + 5, 'a');
    std::string bigLastByte = big;
    bigLastByte.back() = 'b';
    struct Case {
        const char* what;
        std::optional<std::string> a, b;
        bool same;
    };
    const Case cases[] = {
        {"both empty", "", "", true},
        {"equal over several blocks", big, big, true},
        {"differing in the last byte of the last block", big, bigLastByte, false},
        {"differing in size", big, big + "a", false},
        {"one missing", big, std::nullopt, false},
        {"both missing", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        removeFile(tmp / "a");
        removeFile(tmp / "b");
        // Files are written only when the case has content, so a nullopt side stays absent after
        // the removals above.
        if (c.a) tmp.write("a", *c.a);
        if (c.b) tmp.write("b", *c.b);
        EXPECT_EQ(sameFileContent(tmp / "a", tmp / "b"), c.same) << c.what;
    }
}

TEST_F(Bridge, InstallingCopiesThePackagedBridgeAndCreatesThePluginsFolder) {
    installXPilot();
    std::vector<std::string> lines;
    std::string message;
    // The log callback receives each written path indented by three spaces.
    ASSERT_TRUE(installBridge(pluginFolder, detect(), [&](const std::string& l) { lines.push_back(l); }, message))
        << message;
    EXPECT_EQ(slurp(target), newBuild);
    EXPECT_EQ(lines, std::vector<std::string>{"   " + target});
    EXPECT_TRUE(detect().bridgeCurrent);
}

TEST_F(Bridge, AnInstallIsRefusedWithItsReason) {
    std::string message;
    // Without xPilot the install is refused before anything else; LogSink() passes an empty sink.
    EXPECT_FALSE(installBridge(pluginFolder, detect(), LogSink(), message));
    EXPECT_EQ(message, "xPilot was not found on this machine");

    installXPilot();
    removeFile(packaged);
    EXPECT_FALSE(installBridge(pluginFolder, detect(), LogSink(), message));
    // The refusal names the packaged path that is missing, and no target is written.
    EXPECT_EQ(message, "this Varonel install ships no bridge (" + packaged + ")");
    EXPECT_FALSE(exists(target));
}

TEST_F(Bridge, AnOpenXPilotRefusesTheInstallAndNothingIsWritten) {
    installXPilot();
    // A copy of the sleep program runs from inside the xPilot folder under another name. NO_WAIT
    // starts it and returns at once, so it is still running during the install.
    std::string program = xpilotFolder + "/helper";
    std::filesystem::copy_file(sleepProgram(), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(startProgram({program, "1"}, "", true, NO_WAIT).started);

    std::string message;
    EXPECT_FALSE(installBridge(pluginFolder, detect(), LogSink(), message));
    EXPECT_EQ(message, "xPilot is open. Close it, then click Install - it loads plugins only at startup anyway.");
    // Not even the Plugins folder is created when the install is refused.
    EXPECT_FALSE(exists(tmp / "local/org.vatsim.xpilot/Plugins"));
}

TEST_F(Bridge, AFailingDiskLeavesTheOldBridgeOrTheNewOneNeverHalfOfOne) {
    installXPilot();
    const std::string oldBuild = "old build";
    BridgeStatus status = detect();
    bool ok = false;
    std::string message;
    writeTarget(oldBuild);
    // Runs the install once for each injected disk fault, then the check below. It returns the
    // number of runs made.
    int runs = forEachFault(
        [&] {
            message.clear();
            ok = installBridge(pluginFolder, status, LogSink(), message);
        },
        [&](const FaultInjector& fault) {
            std::string now = slurp(target);
            // Whatever step failed, the target holds either the whole old build or the whole new
            // one.
            EXPECT_TRUE(now == oldBuild || now == newBuild) << fault.describe();
            // A failed check after a good copy may still say no; a yes is always true.
            if (ok) {
                EXPECT_EQ(now, newBuild) << fault.describe();
            }
            // The temporary ".varonel-part" file never survives a run, whether it succeeded or
            // failed.
            EXPECT_FALSE(exists(target + ".varonel-part")) << fault.describe();
            if (!ok) {
                EXPECT_FALSE(message.empty()) << fault.describe();
            }
            // Restores the old build so each fault run starts from the same target.
            writeTarget(oldBuild);
        });
    // More than three runs shows the faults reached several distinct steps of the install.
    EXPECT_GT(runs, 3);
}

}  // namespace varonel
