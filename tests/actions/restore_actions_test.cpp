// "Restore originals" and "Delete the old copies".
#include "actions/restore_actions.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "core/platform.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/rewrite.h"
#include "tests/scenery/scenery_fixture.h"
#include "tests/support/manifest_file.h"
#include "tests/support/programs.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

namespace {

// Every cut pack starts from this text of one lit airport, so a restored file can be compared with
// it byte for byte.
const std::string ORIGINAL = aptDatText(litAirport("KAAA", 47.0));

struct RestoreActions : ::testing::Test {
    XPlaneFolder xp;
    std::string plugin = xp.pluginFolder();

    // Each test points the shared installation at its own X-Plane folder and starts with an empty
    // log.
    void SetUp() override {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation.xplaneRoot = xp.root();
        appState.installation.pluginFolder = plugin;
        appState.logLines.clear();
    }

    // cutPack writes the pack, cuts KAAA along the lead at 47.0, asserts that the file was
    // rewritten and records the cut under rev r1, so restore and forget will find it; it returns
    // the apt.dat path.
    std::string cutPack(const std::string& name) {
        std::string apt = xp.addPack(name, ORIGINAL);
        std::vector<std::string> claimed;
        EXPECT_TRUE(cutAptDat(apt, {{"KAAA", leadAlong(47.0)}}, claimed, nullptr, plugin).rewritten);
        recordCut(plugin, apt, claimed, "r1", "launcher", true);
        return apt;
    }
};

TEST_F(RestoreActions, RestoringNothingSaysSo) {
    writeWholeFile(plugin + "/vrn_taken.json", "{}");
    EXPECT_TRUE(restoreOriginals(appState.installation).ok);
    EXPECT_EQ(logSnapshot(),
              (std::vector<std::string>{"Restoring the original scenery...", "   (nothing was suppressed)"}));
    EXPECT_TRUE(fileStatus(plugin + "/vrn_taken.json").exists);
}

TEST_F(RestoreActions, RestoringEverythingEndsWithTheAllClear) {
    std::string apt = cutPack("P");
    EXPECT_TRUE(restoreOriginals(appState.installation).ok);
    EXPECT_EQ(logSnapshot(), (std::vector<std::string>{"Restoring the original scenery...",
                                                       "   restored  " + apt + "  - restored original apt.dat",
                                                       "Original scenery files have been restored."}));
    EXPECT_EQ(slurp(apt), ORIGINAL);
}

TEST_F(RestoreActions, AFileUpdatedSinceTheCutCountsAsNotPutBack) {
    std::string apt = cutPack("P");
    // Overwriting the cut file after the cut plays the part of a later update, so the restore must
    // not put the backup over it.
    writeWholeFile(apt, "updated by the simulator\n");
    writeWholeFile(plugin + "/vrn_taken.json", "{}");
    const TaskResult outcome = restoreOriginals(appState.installation);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message,
              "1 file(s) could NOT be put back - see the lines above. The scenery is NOT fully restored.");
    std::vector<std::string> log = logSnapshot();
    ASSERT_EQ(log.size(), 3u);
    // rfind(..., 0) == 0 checks only that the line starts with this text; the rest of the line is
    // not checked.
    EXPECT_EQ(log[1].rfind("   FAILED    " + apt + "  - the scenery changed since Varonel cut it", 0), 0u);
    EXPECT_EQ(log[2], "!! 1 file(s) could NOT be put back - see the lines above. The scenery is NOT fully restored.");
    // The refused restore keeps the backup holding the original text.
    EXPECT_EQ(slurp(apt + ".varonel-orig"), ORIGINAL);
    EXPECT_FALSE(fileStatus(plugin + "/vrn_taken.json").exists);  // the refused file no longer carries the cut
}

TEST_F(RestoreActions, NothingIsRestoredWhileXPlaneRuns) {
    std::string apt = cutPack("P");
    std::string sim = xp.temp / "X-Plane-x86_64";
    std::filesystem::copy_file(sleepProgram(), sim);
    // A sleeping program named like the simulator, started from inside the installation, makes the
    // running check report X-Plane; NO_WAIT returns without waiting for it.
    ASSERT_TRUE(startProgram({sim, "1"}, "", true, NO_WAIT).started);
    EXPECT_EQ(restoreOriginals(appState.installation).message, "X-Plane is running. Close it first.");
    EXPECT_EQ(logSnapshot(), std::vector<std::string>{"!! X-Plane is running. Close it first."});
    // The backup still being there shows that nothing was restored.
    EXPECT_TRUE(exists(apt + ".varonel-orig"));
}

TEST_F(RestoreActions, ForgettingOutdatedCopiesDeletesOnlyTheirBackups) {
    // With no cuts yet, forgetting still runs and reports 0 copies.
    forgetOutdatedCopies(appState.installation);
    EXPECT_EQ(logSnapshot(), std::vector<std::string>{"Removed 0 outdated copy/copies. Your scenery was not touched."});

    std::string kept = cutPack("Kept");
    std::string updated = cutPack("Updated");
    // Only "Updated" changes after its cut, so only its backup is outdated.
    writeWholeFile(updated, "updated\n");
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // The log is cleared so the check below sees only the second call's lines.
        appState.logLines.clear();
    }
    forgetOutdatedCopies(appState.installation);
    EXPECT_EQ(logSnapshot(),
              (std::vector<std::string>{
                  "   forgot    " + updated + ".varonel-orig - the pack was updated since we suppressed it",
                  "Removed 1 outdated copy/copies. Your scenery was not touched."}));
    EXPECT_EQ(slurp(updated), "updated\n");
    EXPECT_FALSE(exists(updated + ".varonel-orig"));
    EXPECT_FALSE(exists(cutMarkPathOf(updated)));
    // After forgetting, the manifest keeps only the untouched pack's row, and its backup stays.
    EXPECT_EQ(Manifest::read(plugin).files(), std::vector<std::string>{kept});
    EXPECT_TRUE(exists(kept + ".varonel-orig"));
}

}  // namespace

}  // namespace varonel
