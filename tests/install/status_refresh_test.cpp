// The status the panel shows, read back from the installation on disk.
#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/platform.h"
#include "install/plugin_platform.h"
#include "install/status_refresh.h"
#include "pass/pass_journal.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "tests/support/manifest_file.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// root ends with "/" because useFolder appends "Resources/plugins/Varonel" to it directly;
// pluginFolder is that same joined path.
struct StatusRefresh : ::testing::Test {
    TempFolder tmp;
    ScopedEnv env;
    std::string root = tmp / "X-Plane 12/";
    std::string pluginFolder = root + "Resources/plugins/Varonel";

    void SetUp() override {
        env.set("LOCALAPPDATA", tmp / "local");
        useFolder("");
    }
    // appState and statusState are not fixture members and outlive each test, so both are reset
    // here under stateMutex.
    void TearDown() override {
        useFolder("");
        std::lock_guard<std::mutex> lock(stateMutex);
        statusState = StatusState{};
    }

    // Sets the X-Plane root and the plugin folder together under the lock; an empty folder clears
    // both.
    void useFolder(const std::string& folder) {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot = folder;
        appState.installation.pluginFolder = folder.empty() ? std::string() : folder + "Resources/plugins/Varonel";
    }
    // Returns a copy made under the lock, so each check reads one consistent snapshot.
    StatusState status() {
        std::lock_guard<std::mutex> lock(stateMutex);
        return statusState;
    }
};

}  // namespace

TEST_F(StatusRefresh, WithNoInstallationKnownNothingIsRunningOrInstalled) {
    {
        // Every field is seeded with a non-default value, so the refresh has to clear each of
        // them.
        std::lock_guard<std::mutex> lock(stateMutex);
        statusState.xplaneRunning = true;
        statusState.pluginPresent = true;
        statusState.pluginVersion = "1.0";
        statusState.suppression.suppressed = true;
        statusState.outdatedCopyList = {"/old/apt.dat"};
    }
    refreshStatus(false);
    StatusState quick = status();
    EXPECT_FALSE(quick.xplaneRunning);
    EXPECT_FALSE(quick.pluginPresent);
    EXPECT_EQ(quick.pluginVersion, "");
    EXPECT_FALSE(quick.suppression.suppressed);
    EXPECT_FALSE(quick.bridge.xpilotFound);
    EXPECT_FALSE(quick.bridge.packagedBridgePresent);
    // Only the full form rescans the backups.
    EXPECT_EQ(quick.outdatedCopyList, std::vector<std::string>{"/old/apt.dat"});

    refreshStatus(true);
    EXPECT_TRUE(status().outdatedCopyList.empty());
}

TEST_F(StatusRefresh, ThePluginVersionIsTheFirstLineWithoutTrailingLineEndsAndSpaces) {
    struct Case {
        const char* content;
        const char* version;
    };
    // Only trailing line ends and spaces are cut, so "1.4.0 \t \r\n" gives "1.4.0 \t". Leading
    // spaces stay, anything after the first line is dropped, and an empty first line gives "".
    const Case cases[] = {{"1.4.0\r\n", "1.4.0"}, {"", ""},           {"1.4.0 \t \r\n", "1.4.0 \t"},
                          {"2.0\nsecond", "2.0"}, {"  1.5", "  1.5"}, {"\n1.6", ""}};
    for (const Case& c : cases) {
        tmp.write("X-Plane 12/Resources/plugins/Varonel/version.txt", c.content);
        EXPECT_EQ(readPluginVersion(pluginFolder), c.version) << "content: \"" << c.content << "\"";
    }
    // An empty folder gives an empty version.
    EXPECT_EQ(readPluginVersion(""), "");
}

TEST_F(StatusRefresh, AnInstalledPluginIsSeenWithItsVersion) {
    useFolder(root);
    tmp.write("X-Plane 12/Resources/plugins/Varonel/version.txt", "1.4.0\r\n");
    refreshStatus(false);
    // version.txt alone supplies the version; pluginPresent needs the plugin binary written below.
    EXPECT_FALSE(status().pluginPresent);
    EXPECT_EQ(status().pluginVersion, "1.4.0");

    tmp.write(std::string("X-Plane 12/Resources/plugins/Varonel/") + thisPlatform().pluginBinary, "plugin");
    refreshStatus(false);
    EXPECT_TRUE(status().pluginPresent);
}

TEST_F(StatusRefresh, ACutInstallationShowsItsManifestAndOnlyTheFullFormItsOutdatedCopies) {
    useFolder(root);
    std::string aptDat = tmp.write("X-Plane 12/Custom Scenery/A/Earth nav data/apt.dat", "cut");
    tmp.write("X-Plane 12/Custom Scenery/A/Earth nav data/apt.dat.varonel-orig", "original");
    createFolders(pluginFolder);
    // One file is cut for two airports. The cut mark is then written with the file's current size
    // and mtime, so the mark matches the file.
    recordCut(pluginFolder, aptDat, {"EDDF", "EDDM"}, "rev7", "launcher", true);
    const FileStatus cut = fileStatus(aptDat);
    writeCutMark(aptDat, cut.size, cut.mtime);

    refreshStatus(false);
    StatusState quick = status();
    EXPECT_TRUE(quick.suppression.suppressed);
    EXPECT_EQ(quick.suppression.airportCount, 2);
    EXPECT_EQ(quick.suppression.fileCount, 1);
    EXPECT_EQ(quick.suppression.mapRevision, "rev7");
    EXPECT_TRUE(quick.outdatedCopyList.empty());

    // A mark of size 3 and mtime 1 no longer matches the file; only the full refresh reports it as
    // outdated.
    writeCutMark(aptDat, 3, 1);  // the file changed since the cut
    refreshStatus(true);
    EXPECT_EQ(status().outdatedCopyList, std::vector<std::string>{aptDat});
}

TEST_F(StatusRefresh, OnlyFilesThatStillCarryTheirCutCountAsSuppressed) {
    // A pack its publisher updated after the cut (a restore then refuses it)
    // darkens nothing, whatever its rows say.
    useFolder(root);
    createFolders(pluginFolder);
    for (const char* pack : {"A", "B"}) {
        const std::string aptDat = tmp.write(
            std::string("X-Plane 12/Custom Scenery/") + pack + "/Earth nav data/apt.dat", std::string("cut ") + pack);
        tmp.write(std::string("X-Plane 12/Custom Scenery/") + pack + "/Earth nav data/apt.dat.varonel-orig",
                  "original");
        recordCut(pluginFolder, aptDat, {std::string("X") + pack}, "rev7", "launcher", true);
        const FileStatus cut = fileStatus(aptDat);
        writeCutMark(aptDat, cut.size, cut.mtime);
    }
    refreshStatus(false);
    EXPECT_EQ(status().suppression.fileCount, 2);

    // B's apt.dat no longer matches its mark, so B leaves the counts: files go from 2 to 1 and
    // airports to 1.
    tmp.write("X-Plane 12/Custom Scenery/B/Earth nav data/apt.dat", "the publisher's update");
    refreshStatus(false);
    EXPECT_EQ(status().suppression.fileCount, 1);
    EXPECT_EQ(status().suppression.airportCount, 1);

    tmp.write("X-Plane 12/Custom Scenery/A/Earth nav data/apt.dat", "the publisher's update too");
    refreshStatus(false);
    // With both files changed, nothing counts as suppressed.
    EXPECT_FALSE(status().suppression.suppressed);
}

TEST_F(StatusRefresh, AJournalLeftByAPassStoppedDeadIsSeenUntilItGoes) {
    useFolder(root);
    createFolders(pluginFolder);
    refreshStatus(false);
    EXPECT_FALSE(status().passUnfinished);
    // While the journal exists the pass counts as unfinished; endPassJournal clears it.
    ASSERT_TRUE(beginPassJournal(pluginFolder));
    refreshStatus(false);
    EXPECT_TRUE(status().passUnfinished);
    ASSERT_TRUE(endPassJournal(pluginFolder));
    refreshStatus(false);
    EXPECT_FALSE(status().passUnfinished);
}

}  // namespace varonel
