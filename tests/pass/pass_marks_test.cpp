// A pass whose cut marks cannot be written, for one file or for all of them
// (a name too long for the system, a full disk, a folder that refuses new
// files), at any step of writing a mark: no apt.dat is left cut without a
// mark that describes it, the status tells what is on disk, and the next
// restore brings every original back byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "core/durable_file.h"
#include "scenery/backups.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "tests/pass/pass_world.h"
#include "tests/scenery/file_checks.h"
#include "tests/support/fault_injector.h"

namespace varonel {

namespace {

bool isAptDat(const std::string& path) { return path.size() >= 7 && path.compare(path.size() - 7, 7, "apt.dat") == 0; }

// Every apt.dat of the world, full paths.
std::vector<std::string> aptDatsOf(const PassWorld& world) {
    std::vector<std::string> files;
    for (const auto& entry : world.scenery())
        if (isAptDat(entry.first)) files.push_back(entry.first);
    return files;
}

// Every apt.dat that is no longer as it was `before` is described by a mark
// that holds and by a manifest row, and the status counts exactly those
// files. Returns how many there are.
int expectEveryCutRecorded(const PassWorld& world, const std::map<std::string, std::string>& before,
                           const std::string& why) {
    int cutFiles = 0;
    for (const std::string& path : aptDatsOf(world)) {
        if (slurp(path) == before.at(path)) continue;
        ++cutFiles;
        EXPECT_TRUE(cutRecordHolds(readCutMark(path), path)) << path << " is cut without a mark, " << why;
        EXPECT_TRUE(Manifest::read(world.plugin()).cutOf(path).valid) << path << " is cut without a row, " << why;
    }
    const SuppressionStatus status = Manifest::read(world.plugin()).status();
    EXPECT_EQ(status.fileCount, cutFiles) << why;
    EXPECT_EQ(status.suppressed, cutFiles != 0) << why;
    return cutFiles;
}

// The steps of writing a mark: its temporary file made, written, flushed,
// closed and checked, then renamed over the mark (the rename is reported on
// the name it replaces).
struct MarkStep {
    const char* name;
    FileOp op;
    bool onTemporaryFile;
};
const MarkStep MARK_STEPS[] = {
    {"make", FileOp::OPEN, true},   {"write", FileOp::WRITE, true}, {"flush", FileOp::FLUSH, true},
    {"close", FileOp::CLOSE, true}, {"check", FileOp::STAT, true},  {"rename", FileOp::RENAME, false},
};

// With and without hard links (file systems such as FAT and exFAT have none).
struct PassMarksTest : ::testing::TestWithParam<bool> {
    void SetUp() override {
        if (!GetParam()) unsupportedFileOps = {FileOp::LINK};
    }
    void TearDown() override { unsupportedFileOps.clear(); }
};

}  // namespace

TEST_P(PassMarksTest, MarksThatCannotBeWrittenLeaveNoCutUnrecordedAndTheRestoreGivesEveryOriginalBack) {
    PassWorld whole;
    whole.layPacksCutSideBySide();
    const auto originals = whole.sceneryByName();
    ASSERT_TRUE(whole.passOnBaseMaps().ok) << whole.logText();
    const auto cuts = whole.sceneryByName();

    // One file's marks at a time, then every file's (all the names too long).
    std::vector<std::string> targets;
    for (const std::string& path : aptDatsOf(whole)) targets.push_back(path.substr(whole.xp.temp.path().size()));
    targets.push_back("");
    for (const MarkStep& step : MARK_STEPS) {
        for (const std::string& target : targets) {
            const std::string why = std::string("every ") + step.name + " of the marks of " +
                                    (target.empty() ? "every file" : target) + " failing";
            PassWorld world;
            world.layPacksCutSideBySide();
            const auto before = world.scenery();
            const std::string base = world.xp.temp.path();
            const std::string suffix = std::string(".varonel-cut") + (step.onTemporaryFile ? PART_SUFFIX : "");
            LastingFault fault([&](FileOp op, const std::string& path) {
                if (op != step.op || path.size() < suffix.size() ||
                    path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
                    return false;
                return target.empty() || path == base + target + suffix;
            });
            const PassResult result = world.passOnBaseMaps();
            fault.disarm();
            EXPECT_GT(fault.failed(), 0) << why;
            for (const auto& [name, now] : world.sceneryByName()) {
                if (isAptDat(name)) {
                    EXPECT_TRUE(now == originals.at(name) || now == cuts.at(name)) << name << ", " << why;
                }
            }
            expectEveryCutRecorded(world, before, why);
            if (!result.ok) {
                EXPECT_NE(result.message.find(": could not write the cut mark of "), std::string::npos)
                    << result.message << ", " << why;
                EXPECT_EQ(world.scenery(), before) << "a failed pass puts everything back, " << why;
            }
            world.expectRestoredTo(before);
            EXPECT_EQ(temporaryFilesUnder(base), std::vector<std::string>{}) << why;
            if (::testing::Test::HasFailure()) FAIL() << why;
        }
    }
}

// A backup made for a cut that could not be marked, and that could not be
// deleted at once (a scanner holding the new file), is known to the pass
// that made it: without hard links it is a copy, which no audit could tell
// from somebody else's file.
TEST_P(PassMarksTest, ABackupLeftByACutThatCouldNotBeMarkedGoesWithTheRollBack) {
    PassWorld world;
    world.layPacksCutSideBySide();
    const auto before = world.scenery();
    const std::string pack = world.xp.temp / "Custom Scenery/Pack LOWK/Earth nav data/apt.dat";
    {
        LastingFault fault([&](FileOp op, const std::string& path) {
            return (op == FileOp::OPEN && path == cutMarkPathOf(pack) + PART_SUFFIX) ||
                   (op == FileOp::REMOVE && path == backupPathOf(pack));
        });
        const PassResult result = world.passOnBaseMaps();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, pack + ": could not write the cut mark of " + pack + " (" +
                                      systemErrorText(systemCodeOf(FaultError::IO)) + ") - it was not cut");
    }
    world.expectRestoredTo(before);
}

// Windows takes no name longer than 259 characters (without long-path
// support): an apt.dat whose path comes near that gets its backup (13 more
// characters) but not its mark, whose temporary file is 25 longer. Where the
// system takes such names the pass simply works; either way nothing is left
// cut without a record and the restore gives every original back.
TEST(PassMarks, PacksWhosePathsComeNearTheSystemsLimitAreNeverLeftCutWithoutAMark) {
    PassWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry()}, {"LOWS", airportGeometry()}, {"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    const std::string tail = "/Earth nav data/apt.dat";
    const size_t nameLength = 240 - (world.root() + "Custom Scenery/").size() - tail.size();
    for (const char* airport : {"LOWI", "LOWS"}) {
        std::string name = std::string("Pack ") + airport + " ";
        name += std::string(nameLength - name.size(), 'x');
        const std::string path = world.xp.addPack(name, aptDat({airportBlock(airport)}));
        ASSERT_EQ(path.size(), 240u);
    }
    const auto before = world.scenery();

    const PassResult result = world.passOnBaseMaps();
    // Which of the two this system is, for whoever reads the output.
    std::printf("apt.dat paths of 240 characters: %s\n", result.ok ? "the pass went through" : result.message.c_str());
    if (!result.ok) {
        EXPECT_NE(result.message.find(": could not write the cut mark of "), std::string::npos) << result.message;
        EXPECT_EQ(world.scenery(), before) << "a failed pass puts everything back";
    }
    EXPECT_EQ(expectEveryCutRecorded(world, before, "paths of 240 characters"), result.ok ? 3 : 0);
    world.expectRestoredTo(before);
}

INSTANTIATE_TEST_SUITE_P(Links, PassMarksTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "withHardLinks" : "copyingWithoutLinks";
                         });

}  // namespace varonel
