// The start-up steps shared by the window and the command-line tool.
#include <gtest/gtest.h>

#include <filesystem>

#include "actions/startup_actions.h"
#include "actions/task_start.h"
#include "core/app_state.h"
#include "install/plugin_platform.h"
#include "install/status_refresh.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

struct Startup : ::testing::Test {
    TempFolder tmp;
    ScopedEnv env;

    // HOME and LOCALAPPDATA point into the temp folder and XDG_DATA_HOME is unset, so the search
    // and the saved settings see only this test's files.
    void SetUp() override {
        env.set("HOME", tmp / "home");
        env.set("LOCALAPPDATA", tmp / "local");
        env.set("XDG_DATA_HOME", std::nullopt);
        // A task from an earlier test could still write to the log after the clear, so the fixture
        // waits for idle first.
        ASSERT_TRUE(waitUntilIdle(5000));
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.logLines.clear();
    }
    void TearDown() override {
        waitUntilIdle(5000);
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
        // restoreOnQuit goes back to true, because one test loads false from the settings file.
        appState.restoreOnQuit = true;
        statusState = StatusState{};
    }

    // commandLineTool picks between the window's wording and the command-line tool's wording in
    // messages.
    TaskResult start(const std::string& xplane = "", bool commandLineTool = false) {
        StartupOptions options;
        options.arguments = {"varonel"};
        options.xplaneFolder = xplane;
        options.commandLineTool = commandLineTool;
        return prepareLauncher(options);
    }
};

}  // namespace

TEST_F(Startup, ASteamInstallationIsFoundRememberedAndItsStatusRefreshedAfterEachTask) {
#ifdef _WIN32
    GTEST_SKIP() << "Steam is found under $HOME here; on Windows through the registry (RegistryKeys)";
#endif
    // The expected root keeps its trailing slash, and the plugin folder is built on it.
    std::string steamRoot = tmp / "home/.steam/steam/steamapps/common/X-Plane 12/";
    tmp.write("home/.steam/steam/steamapps/common/X-Plane 12/Resources/version.txt", "12.1.0");
    tmp.write("local/Varonel/restore-on-quit.txt", "0");
    start();

    EXPECT_EQ(appState.installation.xplaneRoot, steamRoot);
    EXPECT_EQ(appState.installation.pluginFolder, steamRoot + "Resources/plugins/Varonel");
    EXPECT_FALSE(appState.restoreOnQuit);
    // The found root is remembered in xproot.txt.
    EXPECT_EQ(slurp(tmp / "local/Varonel/xproot.txt"), steamRoot);
    EXPECT_EQ(logSnapshot().back(), "X-Plane: " + steamRoot);

    // The plugin binary appears only after start, so the empty task below shows that the status is
    // refreshed after any task.
    tmp.write(std::string("home/.steam/steam/steamapps/common/X-Plane 12/Resources/plugins/Varonel/") +
                  thisPlatform().pluginBinary,
              "");
    startTask("test", [](const Installation&) { return TaskResult{}; });
    ASSERT_TRUE(waitUntilIdle(5000));
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_TRUE(statusState.pluginPresent);
}

TEST_F(Startup, WithoutAnInstallationTheFirstLineAsksForBrowseOrForTheOption) {
    // The command-line tool points at --xplane, while the window points at Browse.
    start("", true);
    EXPECT_EQ(logSnapshot().back(), "!! X-Plane 12 was not found. Use --xplane DIR to point at it.");
    start();
    EXPECT_EQ(appState.installation.xplaneRoot, "");
    EXPECT_EQ(appState.installation.pluginFolder, "");
    EXPECT_EQ(logSnapshot().back(), "!! X-Plane 12 was not found. Use Browse to point at it.");
    // searchedPlaces lists where the search looked; it is not empty even when nothing was found.
    EXPECT_FALSE(appState.searchedPlaces.empty());
    EXPECT_FALSE(exists(tmp / "local/Varonel/xproot.txt"));
}

TEST_F(Startup, AFolderGivenOnTheCommandLineIsMadeAbsoluteButNotRemembered) {
    tmp.write("sim/Resources/version.txt", "12.1.0");
    // The working folder is switched so that the relative "sim" resolves inside tmp, and it is put
    // back before any assertion can fail.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    start("sim");
    std::filesystem::current_path(previous);
    // The relative folder comes back absolute, with a trailing slash.
    EXPECT_EQ(appState.installation.xplaneRoot, tmp / "sim/");
    EXPECT_FALSE(exists(tmp / "local/Varonel/xproot.txt"));
}

TEST_F(Startup, AFolderOnTheCommandLineThatIsNoInstallationIsRefusedBeforeAnythingElse) {
    // A folder with only scenery_packs.ini, and a folder that does not exist, must both be
    // refused.
    tmp.write("not-a-sim/Custom Scenery/scenery_packs.ini", "I\n");
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // An installation chosen earlier must survive a refused folder unchanged.
        appState.installation.xplaneRoot = "/previous/";
        appState.installation.pluginFolder = "/previous/Resources/plugins/Varonel";
    }
    for (const std::string& folder : {tmp / "not-a-sim", tmp / "missing"}) {
        const TaskResult outcome = start(folder);
        EXPECT_FALSE(outcome.ok) << folder;
        EXPECT_EQ(outcome.message, "that folder is not an X-Plane 12 install");
        EXPECT_EQ(logSnapshot().back(), "!! that folder is not an X-Plane 12 install");
        EXPECT_EQ(appState.installation.xplaneRoot, "/previous/");
    }
    EXPECT_FALSE(exists(tmp / "local/Varonel/xproot.txt"));
}

}  // namespace varonel
