// A cut of a large apt.dat killed at any moment (as by a crash or a power
// cut) never costs the user the original: a restore afterwards brings it back
// byte for byte.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/line_io.h"
#include "core/platform.h"
#include "scenery/cut_mark.h"
#include "scenery/restore.h"
#include "tests/scenery/file_checks.h"
#include "tools/gen_aptdat/synthetic_aptdat.h"
#include "tests/support/child_program.h"
#include "tests/support/xplane_folder.h"

namespace {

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
        for (const std::string& path : {apt, apt + ".varonel-orig", apt + ".varonel-tmp", cutMarkPathOf(apt),
                                        plugin + "/ftg_manifest.json"})
            removeFile(path);
        createFolders(xp.temp / "Global Scenery/Global Airports/Earth nav data");
        std::filesystem::copy_file(original, apt);
    }

    // Starts the child and waits until it begins the cut.
    void startCut(ChildProgram& child) {
        int error = 0;
        ASSERT_TRUE(startProgramWithOutput({SCENERY_CRASH_CHILD, apt, geometry, plugin}, child, error)) << error;
        std::string line;
        ASSERT_TRUE(readProgramLine(child, line, 20000));
        ASSERT_EQ(line, "ready");
    }
};

TEST_F(CrashTest, aCutKilledAtAnyMomentIsUndoneByTheNextRestore) {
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

    int killedWhileCut = 0;
    for (int moment = 0; moment < KILL_MOMENTS; ++moment) {
        freshInstallation();
        startCut(child);
        std::this_thread::sleep_for(duration * moment * PAST_THE_END_PERCENT / (100 * KILL_MOMENTS));
        killProgram(child);
        if (slurp(apt) != originalBytes) ++killedWhileCut;

        std::vector<std::string> log;
        restoreAll(plugin, [&](const std::string& l) { log.push_back(l); }, xp.root(), nullptr);
        ASSERT_TRUE(slurp(apt) == originalBytes) << "killed at moment " << moment << "; log: "
                                                   << (log.empty() ? "" : log.front());
        EXPECT_FALSE(exists(apt + ".varonel-orig")) << moment;
        EXPECT_EQ(temporaryFilesUnder(xp.temp.path()), std::vector<std::string>{}) << "killed at moment " << moment;
    }
    std::printf("cut takes %lld ms; %d of %d kills came after the original was replaced\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()),
                killedWhileCut, KILL_MOMENTS);
}

}  // namespace
