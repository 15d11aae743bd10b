// A pass stopped dead part way (as by a crash or a power cut), whether while
// pack files are cut side by side, before their rows are saved or after,
// never costs an original: every apt.dat is whole, its original or its cut,
// and the next restore brings every one back byte for byte.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/pass/pass_world.h"
#include "tests/scenery/file_checks.h"
#include "tests/support/child_program.h"

namespace varonel {

namespace {

// Runs the child until it stops before `stop` ("0": never); its last line.
std::string runPass(PassWorld& world, const std::string& stop) {
    ChildProgram child;
    int error = 0;
    EXPECT_TRUE(startProgramWithOutput(
        {PASS_CRASH_CHILD, world.root(), world.plugin(), world.data.path() + "/geometry.json", stop}, child, error))
        << error;
    std::string line;
    std::string last;
    while (readProgramLine(child, line, 20000)) last = line;
    stopProgram(child);
    return last;
}

}  // namespace

TEST(PassCrash, APassStoppedAtAnyRenameOrFlushIsUndoneByTheNextRestore) {
    // A whole pass first: its cuts, and how many renames and flushes it makes.
    PassWorld whole;
    whole.layPacksCutSideBySide();
    const auto originals = whole.sceneryByName();
    const std::string done = runPass(whole, "0");
    int renames = 0;
    int flushes = 0;
    ASSERT_EQ(std::sscanf(done.c_str(), "done ok %d %d", &renames, &flushes), 2) << done;
    const auto cuts = whole.sceneryByName();
    ASSERT_NE(cuts, originals);

    std::vector<std::string> stops;
    for (int n = 1; n <= renames; ++n) stops.push_back(std::to_string(n));
    for (int n = 1; n <= flushes; ++n) stops.push_back("flush:" + std::to_string(n));
    for (const std::string& stop : stops) {
        PassWorld world;
        world.layPacksCutSideBySide();
        const auto before = world.scenery();
        EXPECT_EQ(runPass(world, stop), "ready") << "it should have stopped before " << stop;
        for (const auto& [path, content] : world.sceneryByName()) {
            if (path.size() < 7 || path.compare(path.size() - 7, 7, "apt.dat") != 0) continue;
            EXPECT_TRUE(content == originals.at(path) || content == cuts.at(path)) << path << ", stopped before " << stop;
        }
        world.expectRestoredTo(before);
        EXPECT_EQ(temporaryFilesUnder(world.xp.temp.path()), std::vector<std::string>{}) << "stopped before " << stop;
        if (::testing::Test::HasFailure()) FAIL() << "stopped before " << stop;
    }
    std::printf("%zu stops (before each of %d renames and %d flushes), each undone by the next restore\n",
                stops.size(), renames, flushes);
}

}  // namespace varonel
