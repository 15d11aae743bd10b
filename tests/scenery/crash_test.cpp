// A cut of a large apt.dat killed at any moment (as by a crash or a power
// cut) never costs the user the original: a restore afterwards brings it back
// byte for byte.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/line_io.h"
#include "core/platform.h"
#include "scenery/backups.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"
#include "tests/scenery/file_checks.h"
#include "tests/scenery/scenery_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/geometry_file.h"
#include "tests/support/manifest_file.h"
#include "tests/support/xplane_folder.h"
#include "tools/gen_aptdat/synthetic_aptdat.h"

namespace varonel {

namespace {

// A restore sweeps the trash but for the earlier cuts a pass may put back.
bool trashSwept(const std::string& plugin, const std::string& root) {
    const std::vector<std::string> kept = earlierCutsOf({root, plugin});
    for (const std::string& name : listFolder(plugin + "/trash"))
        if (std::find(kept.begin(), kept.end(), plugin + "/trash/" + name) == kept.end()) return false;
    return true;
}

// Kill moments spread from the start of the cut to a little past its end.
constexpr int KILL_MOMENTS = 10;
constexpr int PAST_THE_END_PERCENT = 120;

struct CrashTest : ::testing::Test {
    XPlaneFolder xp;
    std::string plugin = xp.pluginFolder();
    std::string apt = xp.globalAptDat();
    std::string original = xp.temp / "original.dat";
    std::string geometry = xp.temp / "geometry.json";

    void SetUp() override {
        // About 20 MB with a few hundred airports to cut.
        SyntheticOptions options;
        options.airports = 5500;
        options.geometryAirports = 400;
        options.crlf = true;
        FileHandle out;
        ASSERT_TRUE(createForWrite(original, out));
        SyntheticOutput generated;
        {
            LineWriter writer(out);
            generated = generateSynthetic(options, [&](std::string_view piece) { writer.write(piece); });
            ASSERT_TRUE(writer.flush());
        }
        ASSERT_TRUE(closeFile(out));
        ASSERT_TRUE(writeWholeFile(geometry, generated.geometry.dump()));
    }

    void freshInstallation() {
        for (const std::string& path :
             {apt, apt + ".varonel-orig", apt + ".varonel-tmp", cutMarkPathOf(apt), plugin + "/ftg_manifest.json"})
            removeFile(path);
        createFolders(xp.temp / "Global Scenery/Global Airports/Earth nav data");
        std::filesystem::copy_file(original, apt);
    }

    // Starts the child and waits until it begins the cut (or the restore).
    void startCut(ChildProgram& child, bool restore = false) {
        int error = 0;
        std::vector<std::string> arguments{SCENERY_CRASH_CHILD, apt, geometry, plugin};
        if (restore) arguments = {SCENERY_CRASH_CHILD, "--restore", xp.root(), plugin};
        ASSERT_TRUE(startProgramWithOutput(arguments, child, error)) << error;
        std::string line;
        ASSERT_TRUE(readProgramLine(child, line, 20000));
        ASSERT_EQ(line, "ready");
    }

    // A fresh installation cut and recorded here, as the pass does it.
    void cutInstallation() {
        freshInstallation();
        GeometryDb database;
        ASSERT_TRUE(loadGeometryFile(geometry, database));
        const FileAirports airports(database.airports.begin(), database.airports.end());
        std::vector<std::string> claimed;
        CutOutcome outcome = cutAptDat(apt, airports, claimed, nullptr, plugin);
        ASSERT_TRUE(outcome.ok && outcome.rewritten) << outcome.message;
        recordCut(plugin, apt, claimed, database.revision, "launcher", true);
    }
};

TEST_F(CrashTest, ACutKilledAtAnyMomentIsUndoneByTheNextRestore) {
    const std::string originalBytes = slurp(original);

    // One cut to the end tells how long a cut takes here.
    freshInstallation();
    ChildProgram child;
    startCut(child);
    auto started = std::chrono::steady_clock::now();
    std::string line;
    ASSERT_TRUE(readProgramLine(child, line, 60000));
    auto duration = std::chrono::steady_clock::now() - started;
    stopProgram(child);
    ASSERT_EQ(line.rfind("done ", 0), 0u) << line;
    ASSERT_NE(slurp(apt), originalBytes) << "the cut must take something for this test to mean anything";

    // Once writing every byte, once comparing them with the earlier cut the
    // last restore left in the trash and putting that file back in place.
    const std::string earlierCut = trashPathOf(plugin, apt);
    for (bool withEarlierCut : {false, true}) {
        int killedWhileCut = 0;
        for (int moment = 0; moment < KILL_MOMENTS; ++moment) {
            freshInstallation();
            if (!withEarlierCut) {
                removeFile(earlierCut);
            } else if (!exists(earlierCut)) {
                cutInstallation();
                restoreAll({xp.root(), plugin});
                ASSERT_TRUE(exists(earlierCut));
                freshInstallation();
            }
            startCut(child);
            std::this_thread::sleep_for(duration * moment * PAST_THE_END_PERCENT / (100 * KILL_MOMENTS));
            killProgram(child);
            if (slurp(apt) != originalBytes) ++killedWhileCut;

            std::vector<std::string> log;
            restoreAll({xp.root(), plugin}, {[&](const std::string& l) { log.push_back(l); }, {}, {}});
            ASSERT_TRUE(slurp(apt) == originalBytes)
                << "killed at moment " << moment << "; log: " << (log.empty() ? "" : log.front());
            EXPECT_FALSE(exists(apt + ".varonel-orig")) << moment;
            EXPECT_EQ(temporaryFilesUnder(xp.temp.path()), std::vector<std::string>{}) << "killed at moment " << moment;
        }
        std::printf("%s: cut takes %lld ms; %d of %d kills came after the original was replaced\n",
                    withEarlierCut ? "with an earlier cut" : "writing every byte",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()),
                    killedWhileCut, KILL_MOMENTS);
    }
}

TEST_F(CrashTest, ARestoreKilledAtAnyMomentIsFinishedByTheNextOneAndItsTrashSwept) {
    const std::string originalBytes = slurp(original);
    cutInstallation();
    ChildProgram child;
    startCut(child, true);
    auto started = std::chrono::steady_clock::now();
    std::string line;
    ASSERT_TRUE(readProgramLine(child, line, 60000));
    auto duration = std::chrono::steady_clock::now() - started;
    stopProgram(child);
    ASSERT_EQ(line, "done 1 of 1 restored");
    ASSERT_TRUE(slurp(apt) == originalBytes);

    for (int moment = 0; moment < KILL_MOMENTS; ++moment) {
        cutInstallation();
        startCut(child, true);
        std::this_thread::sleep_for(duration * moment * PAST_THE_END_PERCENT / (100 * KILL_MOMENTS));
        killProgram(child);

        std::vector<std::string> log;
        restoreAll({xp.root(), plugin}, {[&](const std::string& l) { log.push_back(l); }, {}, {}});
        ASSERT_TRUE(slurp(apt) == originalBytes)
            << "killed at moment " << moment << "; log: " << (log.empty() ? "" : log.front());
        EXPECT_FALSE(exists(apt + ".varonel-orig")) << moment;
        EXPECT_EQ(temporaryFilesUnder(xp.temp.path()), std::vector<std::string>{}) << "killed at moment " << moment;
        restoreAll({xp.root(), plugin});
        EXPECT_TRUE(trashSwept(plugin, xp.root())) << "killed at moment " << moment;
        EXPECT_TRUE(slurp(apt) == originalBytes) << moment;
    }
}

// A restore saves the manifest once, after all its files. Stopped dead before
// any of its renames (the three files put back, then the manifest), it
// leaves rows of files already back; the next restore finishes the work and
// every file is its original byte for byte.
//
// Stops before a folder flush (a rename made, not yet flushed) and before a
// removal (a file back, its backup, mark or rows not yet gone) are finished
// the same way.
TEST(RestoreCrash, ARestoreStoppedBeforeItsOneManifestSaveIsFinishedByTheNextOne) {
    constexpr int FILES = 3;
    std::vector<std::string> stops;
    for (int n = 1; n <= FILES + 1; ++n) stops.push_back(std::to_string(n));
    for (int n = 1; n <= FILES; ++n) stops.push_back("flush:" + std::to_string(n));
    for (int n = 1; n <= 2 * FILES; ++n) stops.push_back("remove:" + std::to_string(n));
    for (const std::string& stop : stops) {
        XPlaneFolder xp;
        const std::string plugin = xp.pluginFolder();
        std::vector<std::string> apts;
        std::vector<std::string> originals;
        std::vector<std::string> cuts;
        for (int i = 0; i < FILES; ++i) {
            const std::string airport = std::string("KAA") + static_cast<char>('A' + i);
            originals.push_back(aptDatText(litAirport(airport, 47.0 + i)));
            apts.push_back(xp.addPack("Pack " + airport, originals.back()));
            std::vector<std::string> claimed;
            CutOutcome outcome = cutAptDat(apts.back(), {{airport, leadAlong(47.0 + i)}}, claimed, nullptr, plugin);
            ASSERT_TRUE(outcome.ok && outcome.rewritten) << outcome.message;
            recordCut(plugin, apts.back(), claimed, "r1", "launcher", true);
            cuts.push_back(slurp(apts.back()));
        }

        ChildProgram child;
        int error = 0;
        ASSERT_TRUE(startProgramWithOutput({SCENERY_CRASH_CHILD, "--restore", xp.root(), plugin, stop}, child, error))
            << error;
        std::string line;
        ASSERT_TRUE(readProgramLine(child, line, 20000));
        ASSERT_EQ(line, "ready");
        EXPECT_FALSE(readProgramLine(child, line, 20000)) << "it should have stopped before " << stop;
        stopProgram(child);
        EXPECT_EQ(Manifest::read(plugin).files(), apts) << "stopped before " << stop;
        // Files are put back side by side, so which of them are back at a
        // stop is open (a rename counted on one thread may still be made on
        // another); each is whole: its original or its cut.
        for (int i = 0; i < FILES; ++i) {
            const std::string now = slurp(apts[i]);
            EXPECT_TRUE(now == originals[i] || now == cuts[i]) << "stopped before " << stop;
        }

        std::vector<std::string> log;
        const RestoreReport report =
            restoreAll({xp.root(), plugin}, {[&](const std::string& l) { log.push_back(l); }, {}, {}});
        EXPECT_EQ(report.tried, FILES);
        EXPECT_EQ(report.failures, 0) << "stopped before " << stop << "; log: " << log.front();
        for (int i = 0; i < FILES; ++i) {
            EXPECT_TRUE(slurp(apts[i]) == originals[i]) << "stopped before " << stop;
            EXPECT_FALSE(exists(apts[i] + ".varonel-orig")) << stop;
            EXPECT_FALSE(exists(cutMarkPathOf(apts[i]))) << stop;
        }
        EXPECT_EQ(slurp(plugin + "/ftg_manifest.json"), "[]") << stop;
        EXPECT_EQ(temporaryFilesUnder(xp.temp.path()), std::vector<std::string>{}) << stop;
        restoreAll({xp.root(), plugin});
        EXPECT_TRUE(trashSwept(plugin, xp.root())) << stop;
    }
}

}  // namespace

}  // namespace varonel
