// Taking a folder the user picked with Browse.
#include <gtest/gtest.h>

#include <filesystem>

#include "actions/folder_actions.h"
#include "core/app_state.h"
#include "packs/pack_state.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// Each test starts from a previous installation, a match note and a touched pack in the shared
// state, so a refused pick can be seen to leave them and an accepted one to replace them.
struct FolderPick : ::testing::Test {
    TempFolder tmp;
    ScopedEnv env;

    void SetUp() override {
        env.set("LOCALAPPDATA", tmp / "local");
        // No task from an earlier test may still be writing the shared state when it is reset
        // here.
        ASSERT_TRUE(waitUntilIdle(5000));
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.logLines.clear();
        appState.installation.xplaneRoot = "/previous/";
        appState.installation.pluginFolder = "/previous/Resources/plugins/Varonel";
        packState.matchNote = "old note";
        packState.touchedPacks = {3};
    }
    void TearDown() override {
        // An accepted pick goes on working after acceptPickedFolder returns, so the state is
        // cleared only once it is idle.
        waitUntilIdle(5000);
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot.clear();
        appState.installation.pluginFolder.clear();
        packState = PackState{};
    }

    // True when any logged line equals `line` exactly; the order of the lines and any other lines
    // do not matter.
    bool logged(const std::string& line) {
        for (const std::string& l : logSnapshot())
            if (l == line) return true;
        return false;
    }
};

}  // namespace

TEST_F(FolderPick, AFolderThatIsNoInstallationChangesNothing) {
    tmp.write("not-a-sim/readme.txt", "");
    const TaskResult outcome = acceptPickedFolder(tmp / "not-a-sim");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "that folder is not an X-Plane 12 install");
    EXPECT_EQ(logSnapshot(), std::vector<std::string>{"!! that folder is not an X-Plane 12 install"});
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(appState.installation.xplaneRoot, "/previous/");
    EXPECT_EQ(packState.matchNote, "old note");
    // No xproot.txt is written under LOCALAPPDATA, so the refused folder is not remembered for the
    // next start.
    EXPECT_FALSE(exists(tmp / "local/Varonel/xproot.txt"));
}

TEST_F(FolderPick, ALinkToAnInstallationIsStoredInItsResolvedForm) {
    tmp.write("disk/X-Plane 12/X-Plane-x86_64", "");
    std::error_code linkError;
    std::filesystem::create_directory_symlink(tmp / "disk/X-Plane 12", tmp / "sim-link", linkError);
    // Where the system cannot make a folder link, the test is skipped rather than failed.
    if (linkError) GTEST_SKIP() << "this system makes no folder links: " << linkError.message();
    // The expected root ends with a slash, as the previous root does, and the plugin folder is
    // that root with Resources/plugins/Varonel appended.
    const std::string resolved = tmp / "disk/X-Plane 12/";

    EXPECT_TRUE(acceptPickedFolder(tmp / "sim-link").ok);
    EXPECT_TRUE(waitUntilIdle(10000));
    EXPECT_TRUE(logged("X-Plane: " + resolved));
    EXPECT_EQ(slurp(tmp / "local/Varonel/xproot.txt"), resolved);
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(appState.installation.xplaneRoot, resolved);
    EXPECT_EQ(appState.installation.pluginFolder, resolved + "Resources/plugins/Varonel");
    // Taking a new installation clears the touched packs recorded for the previous one.
    EXPECT_TRUE(packState.touchedPacks.empty());
}

// Read up to the NUL, the name was that of another folder, an installation
// perhaps, which was taken in its place.
TEST_F(FolderPick, AFolderNameHoldingANulByteIsRefused) {
    tmp.write("X-Plane 12/X-Plane-x86_64", "");
    const TaskResult outcome = acceptPickedFolder(tmp / "X-Plane 12" + std::string(1, '\0') + "/../elsewhere");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "that folder's name holds a NUL byte - no folder has such a name");
    EXPECT_EQ(logSnapshot(),
              std::vector<std::string>{"!! that folder's name holds a NUL byte - no folder has such a name"});
    std::lock_guard<std::mutex> lock(stateMutex);
    // As for a folder that is no installation, the previous root stays and nothing is stored.
    EXPECT_EQ(appState.installation.xplaneRoot, "/previous/");
    EXPECT_FALSE(exists(tmp / "local/Varonel/xproot.txt"));
}

}  // namespace varonel
