// "Update & Suppress" as the window runs it.
#include "actions/suppress_action.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "actions/restore_actions.h"
#include "core/app_state.h"
#include "net/server_state.h"
#include "packs/pack_state.h"
#include "pass/pass_journal.h"
#include "scenery/backups.h"
#include "scenery/manifest.h"
#include "tests/actions/actions_world.h"
#include "tests/pass/pass_world.h"
#include "tests/support/manifest_file.h"
#include "tests/support/programs.h"

namespace varonel {

namespace {

// tail returns the last n lines, or all of them when there are fewer; min keeps the start from
// moving before begin().
std::vector<std::string> tail(const std::vector<std::string>& lines, size_t n) {
    return std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end());
}

}  // namespace

TEST(UpdateAndSuppress, APassThatFindsNothingLogsExactlyTheSummaryAndTheVerifiedLine) {
    ActionsWorld world;
    // Only LOWI is in the maps, while the global file defines LOWW, so the pass cuts nothing.
    world.geometry("r1", {{"LOWI", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    world.aim(world.endpoint());
    bool ok = false;
    // The order is fetch, database, restore of the previous pass, matching, per-file line,
    // summary, verification.
    EXPECT_EQ(world.updateAndSuppressLogging(ok), (std::vector<std::string>{
                                                      "Fetching the published maps from 127.0.0.1...",
                                                      "Database: 1 airport(s), 0 bar(s), 0 add-on map(s)  [rev r1]",
                                                      "Restoring any previous pass...",
                                                      "Matching your scenery packs...",
                                                      "   " + world.xp.globalAptDat() + "  - defines none of them",
                                                      "Suppressed 0 airport(s) across 0 file(s), 0 exclusion(s).",
                                                      "Verified: Varonel scenery files have been imported.",
                                                  }));
    EXPECT_TRUE(ok);
}

TEST(UpdateAndSuppress, TheSummaryCountsAirportsFilesSplitsAndWhatWasLeftAlone) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})},
                          {"LOWG", airportGeometry({"Aerosoft"})},
                          {"LOWW", airportGeometry()},
                          {"KSEA", airportGeometry({"Aerosoft"})}});
    // LOWI and LOWG each have one publisher; KSEA has two, so it waits for a pick.
    world.publishers("LOWI", {"Aerosoft"});
    world.publishers("LOWG", {"Aerosoft"});
    world.publishers("KSEA", {"Aerosoft", "Northwind"});
    world.xp.writeGlobal(aptDat({airportBlock("KSEA"), airportBlock("LOWW")}));
    world.xp.addPack("Aerosoft - Austria", aptDat({airportBlock("LOWI"), airportBlock("LOWG")}));
    world.xp.addPack("KSEA Demo Area", aptDat({airportBlock("KSEA")}));
    world.aim(world.endpoint());
    auto original = world.scenery();

    bool ok = false;
    auto lines = world.updateAndSuppressLogging(ok);
    ASSERT_TRUE(ok) << testing::PrintToString(lines);
    // Three airports: LOWI and LOWG in the pack and LOWW in the global file; KSEA, which needs a
    // pick, is the 1 left alone.
    EXPECT_EQ(tail(lines, 6), (std::vector<std::string>{
                                  "Suppressed 3 airport(s) across 2 file(s), 5 exclusion(s).",
                                  "   1 add-on pack(s) from their own published map.",
                                  "   1 airport(s) not suppressed - reasons above.",
                                  "   3 light run(s) recorded to put back while nobody is controlling.",
                                  "Verified: Varonel scenery files have been imported.",
                                  "1 scenery pack(s) need a map picked - the list is above the buttons.",
                              }));
    // Of the pack airports, LOWI and LOWG are matched and KSEA is not, giving 2 of 3.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   2 of 3 pack airport(s) matched to a map."), lines.end());

    // A second run puts the first back before cutting, so it cuts the same
    // (the marks hold the new times).
    auto withoutMarks = [&world] {
        // Cut marks hold times that change on each run, so they are left out of the comparison.
        auto files = world.scenery();
        std::erase_if(files, [](const auto& file) { return file.first.find(".varonel-cut") != std::string::npos; });
        return files;
    };
    auto cut = withoutMarks();
    world.updateAndSuppressLogging(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(withoutMarks(), cut);
    // Restoring after two runs must still give back the scenery from before the first one.
    world.expectRestoredTo(original);
}

TEST(UpdateAndSuppress, WithoutTheMapsTheSceneryIsLeftAsItIsPreviousPassIncluded) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    auto original = world.scenery();
    ServerEndpoint live = world.endpoint();
    // The server is stopped before aim, so the endpoint names a server that no longer answers.
    world.server->stop();
    world.aim(live);
    bool ok = true;
    EXPECT_EQ(world.updateAndSuppressLogging(ok).back(), "Nothing was changed - start X-Plane normally.");
    EXPECT_FALSE(ok);
    EXPECT_EQ(world.scenery(), original);

    // A fresh server replaces the stopped one, and the next pass must succeed.
    world.server.reset();
    world.aim(world.endpoint());
    // The comma operator runs the pass first, then asserts the ok it set.
    ASSERT_TRUE((world.updateAndSuppressLogging(ok), ok));
    auto cut = world.scenery();
    world.server->stop();
    auto lines = world.updateAndSuppressLogging(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(tail(lines, 2),
              (std::vector<std::string>{"!! no answer from 127.0.0.1",
                                        "Your scenery is left exactly as it is - nothing was touched."}));
    EXPECT_EQ(world.outcome.message, "no answer from 127.0.0.1");
    EXPECT_EQ(world.scenery(), cut);
}

TEST(UpdateAndSuppress, AFileThatCannotBeCutLeavesTheSceneryAsItWasBeforeAnyPass) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry()}, {"LOWS", airportGeometry()}, {"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    const std::string innsbruck = world.xp.addPack("Innsbruck", aptDat({airportBlock("LOWI")}));
    world.aim(world.endpoint());
    auto original = world.scenery();
    bool ok = false;
    world.updateAndSuppressLogging(ok);
    ASSERT_TRUE(ok);

    // A pack installed since, with someone else's backup and a mark that no
    // longer holds: its cut is refused after Innsbruck was cut again.
    const std::string salzburg = world.xp.addPack("Salzburg", aptDat({airportBlock("LOWS")}));
    // The new pack gets a backup and a cut mark that Varonel did not write, so its cut is refused.
    writeWholeFile(salzburg + ".varonel-orig", "older");
    writeWholeFile(salzburg + ".varonel-cut", "5 1\n");
    // The Salzburg files and the changed scenery_packs.ini are taken into `original` as they are
    // now, since the rollback does not undo installing the pack.
    for (const auto& [path, content] : world.scenery())
        if (path.find("/Salzburg/") != std::string::npos || path.find("scenery_packs.ini") != std::string::npos)
            original[path] = content;
    auto lines = world.updateAndSuppressLogging(ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lines.back().rfind("!! " + salzburg + ": " + salzburg + " changed since Varonel cut it", 0), 0u)
        << lines.back();
    // The last log line is the outcome message with "!! " in front.
    EXPECT_EQ(lines.back(), "!! " + world.outcome.message);
    EXPECT_EQ(world.scenery(), original);
    // The cut the rollback took back waits in the trash for the next attempt.
    EXPECT_TRUE(fileStatus(trashPathOf(world.plugin(), innsbruck)).isRegular);
}

// A folder of that name failed every save of the manifest, and so every pass
// with "the scenery changed behind us".
TEST(UpdateAndSuppress, AFolderNamedLikeTheManifestsTemporaryFileNoLongerBlocksThePass) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    world.aim(world.endpoint());
    // A folder now sits at the manifest's temporary file path.
    ASSERT_TRUE(createFolders(world.plugin() + "/ftg_manifest.json.varonel-part"));
    bool ok = false;
    auto lines = world.updateAndSuppressLogging(ok);
    EXPECT_TRUE(ok) << testing::PrintToString(lines);
    // The manifest then lists only the global apt.dat, the one file cut.
    EXPECT_EQ(Manifest::read(world.plugin()).files(), std::vector<std::string>{world.xp.globalAptDat()});
}

TEST(UpdateAndSuppress, RefusesWhileXPlaneRunsAndWritesNothing) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    world.aim(world.endpoint());
    // Any program started from inside the installation counts as the simulator.
    const std::string sim = world.root() + "X-Plane-x86_64";
    std::filesystem::copy_file(sleepProgram(), sim);
    // owner_all gives it execute permission, so it can be started.
    std::filesystem::permissions(sim, std::filesystem::perms::owner_all);
    ChildProgram child;
    int error = 0;
    ASSERT_TRUE(startProgramWithOutput({sim, "30"}, child, error));
    auto original = world.scenery();

    bool ok = true;
    // The refusal is the only log line.
    EXPECT_EQ(world.updateAndSuppressLogging(ok), (std::vector<std::string>{"!! X-Plane is running. Close it first."}));
    EXPECT_FALSE(ok);
    stopProgram(child);
    EXPECT_EQ(world.scenery(), original);
    // The server received no request, so the refusal came before any fetch.
    EXPECT_TRUE(world.server->requests().empty());
}

TEST(OldCopies, ALeftOverRowOfAChangedFileFailsEveryPassUntilTheOldCopyIsDeleted) {
    // A scenery update replaces the cut pack file; the restore before each
    // later pass refuses to put our old copy over it.
    struct Update {
        const char* situation;
        std::string content;
        bool refusedByTheCut;  // else by the check at the end
    };
    const Update updates[] = {
        {"the updated file still has the airport", aptDat({airportBlock("LOWI"), "1 10 0 0 LOWX new\n"}), true},
        {"the updated file no longer has it", aptDat({"1 10 0 0 LOWX new\n"}), false},
    };
    for (const Update& update : updates) {
        SCOPED_TRACE(update.situation);
        PassWorld world;
        world.geometry("r1", {{"LOWI", airportGeometry()}, {"LOWW", airportGeometry()}});
        // LOWI's entry lists no publishers.
        world.publishers("LOWI", {});
        world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
        const std::string pack = world.xp.addPack("Innsbruck", aptDat({airportBlock("LOWI")}));
        // This first pass cuts the pack, so the update below replaces a cut file.
        ASSERT_TRUE(world.pass().ok);
        writeWholeFile(pack, update.content);
        // The cut stage names the pack when the airport is still in it; otherwise the final check
        // fails the pass and puts the originals back.
        const std::string failure = update.refusedByTheCut
                                        ? pack + ": " + pack + " changed since Varonel cut it"
                                        : "the scenery changed behind us - the originals were put back";
        // Two attempts show the failure repeats, since the failed pass does not drop the old row.
        for (int attempt = 0; attempt < 2; ++attempt) {
            restoreAll({world.root(), world.plugin()});
            PassResult result = world.pass();
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.message.substr(0, failure.size()), failure);
            if (!update.refusedByTheCut) {
                // Only in the second case does the end check log the file it did not write.
                EXPECT_TRUE(world.logged("!! not what we wrote: " + pack)) << world.logText();
            }
            // In both attempts the updated content survives.
            EXPECT_EQ(slurp(pack), update.content);
        }
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            appState.installation.xplaneRoot = world.root();
            appState.installation.pluginFolder = world.plugin();
        }
        // forgetOutdatedCopies reads the shared installation, which is set just above.
        forgetOutdatedCopies(appState.installation);
        PassResult result = world.pass();
        EXPECT_TRUE(result.ok) << result.message << "\n" << world.logText();
        restoreAll({world.root(), world.plugin()});
        // Once the old copy is forgotten, a restore leaves the update in place.
        EXPECT_EQ(slurp(pack), update.content);
    }
}

TEST(UpdateAndSuppress, CancelDuringTheFetchLeavesTheLastPassExactlyInPlace) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    world.aim(world.endpoint());
    bool ok = false;
    world.updateAndSuppressLogging(ok);
    ASSERT_TRUE(ok);
    const auto suppressed = world.scenery();
    const auto rows = manifestOnDisk(world.plugin());

    // The pilot presses Cancel while the maps are still coming.
    world.server->setFaults(R"({"/api/suppress/geometry": {"mode": "stall", "ms": 1000}})");
    // The request count lets the helper thread wait until the fetch has begun.
    const size_t asked = world.server->requests().size();
    // The thread waits up to 1000 × 10 ms = 10 s for a new request, then sets cancel either way.
    std::thread pilot([&] {
        for (int i = 0; i < 1000 && world.server->requests().size() == asked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        appState.cancelRequested = true;
    });
    const auto lines = world.updateAndSuppressLogging(ok);
    pilot.join();
    // cancelRequested is cleared so later runs in the process are not cancelled.
    appState.cancelRequested = false;
    EXPECT_FALSE(ok);
    EXPECT_EQ(world.outcome.message, CANCELLED_NOTHING_CHANGED_TEXT);
    EXPECT_EQ(lines.back(), std::string("!! ") + CANCELLED_NOTHING_CHANGED_TEXT);
    EXPECT_EQ(world.scenery(), suppressed);
    // The manifest rows on disk stay the same as after the last pass.
    EXPECT_EQ(manifestOnDisk(world.plugin()), rows);
}

TEST(UpdateAndSuppress, ItsJournalLastsOnlyWhileItRunsAndRestoreOriginalsClearsOneLeftBehind) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    world.aim(world.endpoint());
    const auto original = world.scenery();
    bool ok = false;
    world.updateAndSuppressLogging(ok);
    ASSERT_TRUE(ok);
    // The journal is gone after a finished pass.
    EXPECT_FALSE(passUnfinished(world.plugin()));

    // A pass stopped dead leaves its journal beside its cuts.
    ASSERT_TRUE(beginPassJournal(world.plugin()));
    EXPECT_TRUE(restoreOriginals(appState.installation).ok);
    EXPECT_FALSE(passUnfinished(world.plugin()));
    EXPECT_EQ(world.scenery(), original);

    // Also when it stopped before its first row was saved.
    ASSERT_TRUE(beginPassJournal(world.plugin()));
    EXPECT_TRUE(restoreOriginals(appState.installation).ok);
    EXPECT_FALSE(passUnfinished(world.plugin()));
}

TEST(UpdateAndSuppress, EachPackRowHearsWhatThePassDidWithItUntilAPassFails) {
    ActionsWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})},
                          {"KSEA", airportGeometry({"Aerosoft"})},
                          {"LOWS", airportGeometry()},
                          {"LOWW", airportGeometry()}});
    world.publishers("LOWI", {"Aerosoft"});
    world.publishers("KSEA", {"Aerosoft", "Northwind"});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    const std::string austria = world.xp.addPack("Aerosoft - Austria", aptDat({airportBlock("LOWI")}));
    const std::string seattle = world.xp.addPack("KSEA Demo Area", aptDat({airportBlock("KSEA")}));
    world.aim(world.endpoint());
    bool ok = false;
    world.updateAndSuppressLogging(ok);
    ASSERT_TRUE(ok);
    // A missing row comes back as a default PackOutcome.
    const auto outcome = [](const std::string& aptDat, const std::string& airport) {
        std::lock_guard<std::mutex> lock(stateMutex);
        const auto found = packState.lastOutcomes.find(packOutcomeKey(aptDat, airport));
        return found == packState.lastOutcomes.end() ? PackOutcome{} : found->second;
    };
    EXPECT_TRUE(outcome(austria, "LOWI").darkened);
    EXPECT_GT(outcome(austria, "LOWI").lightRuns, 0);
    EXPECT_FALSE(outcome(seattle, "KSEA").darkened);
    // KSEA has two publishers, so its row gives the pick as the reason.
    EXPECT_EQ(outcome(seattle, "KSEA").whyNot, "needs a publisher picked");

    // A pass that fails puts everything back: no row still says it darkened.
    // (A pack installed since, with someone else's backup: its cut is refused.)
    const std::string salzburg = world.xp.addPack("Salzburg", aptDat({airportBlock("LOWS")}));
    writeWholeFile(salzburg + ".varonel-orig", "older");
    writeWholeFile(salzburg + ".varonel-cut", "5 1\n");
    // This pass fails on the Salzburg pack and rolls everything back.
    world.updateAndSuppressLogging(ok);
    EXPECT_FALSE(ok);
    // After the failed pass, LOWI's row no longer says it was darkened.
    EXPECT_FALSE(outcome(austria, "LOWI").darkened);
}

}  // namespace varonel
