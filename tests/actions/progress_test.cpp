// The progress the pass and the restore report while they work: the step,
// file i of N, and the bytes read of a file being cut.
#include <gtest/gtest.h>

#include "tests/pass/pass_world.h"

namespace varonel {

namespace {

// The sink lambda captures `this`, so a Heard must stay where it was built; a copy or move would
// leave the sink writing into the old object.
struct Heard {
    std::vector<TaskProgress> reports;
    ProgressSink sink = [this](const TaskProgress& p) { reports.push_back(p); };

    // steps() collapses consecutive equal steps, so a long run of "cutting" reports shows up once
    // in the result.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const TaskProgress& p : reports)
            if (out.empty() || out.back() != p.step) out.push_back(p.step);
        return out;
    }
};

}  // namespace

TEST(Progress, ThePassCountsFilesAndTheBytesOfALargeFileThenChecksAndTheRestoreCountsFiles) {
    PassWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry()}, {"LOWW", airportGeometry()}});
    // A global file of several MB, so the rewrite reports its bytes on the way.
    std::vector<std::string> blocks = {airportBlock("LOWW")};
    // The 150000 extra unlit airports make the global file larger than two BYTE_PROGRESS_STEPs,
    // which the assert below checks, so the rewrite has to report bytes more than once.
    for (int i = 0; i < 150000; ++i) blocks.push_back(unlitAirportBlock("X" + std::to_string(i)));
    world.xp.writeGlobal(aptDat(blocks));
    world.xp.addPack("Innsbruck", aptDat({airportBlock("LOWI")}));
    const int64_t globalSize = fileStatus(world.xp.globalAptDat()).size;
    ASSERT_GT(globalSize, 2 * BYTE_PROGRESS_STEP);

    Heard pass;
    const ServerEndpoint none{"", 0};
    // The pass gets the log sink, the progress sink and a null third member.
    PassResult result = runSuppressionPass({world.root(), world.plugin()}, world.db, world.match(none), {true, none},
                                           {world.sink, pass.sink, nullptr});
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(pass.steps(), (std::vector<std::string>{"cutting", "checking"}));
    int lastFile = 0;
    int64_t lastBytes = 0;
    int byteReports = 0;
    for (const TaskProgress& p : pass.reports) {
        if (p.step != "cutting") continue;
        EXPECT_EQ(p.fileCount, 2);
        // fileIndex never goes back; when it moves on, lastBytes restarts at 0, and within one
        // file bytesDone never shrinks or passes bytesTotal.
        EXPECT_GE(p.fileIndex, lastFile);
        if (p.fileIndex != lastFile) lastBytes = 0;
        lastFile = p.fileIndex;
        EXPECT_GE(p.bytesDone, lastBytes);
        EXPECT_LE(p.bytesDone, p.bytesTotal);
        lastBytes = p.bytesDone;
        if (p.bytesDone > 0) {
            ++byteReports;
            // Only the global file is big enough for byte reports, so every non-zero bytesDone
            // must carry its size as the total.
            EXPECT_EQ(p.bytesTotal, globalSize);
        }
    }
    EXPECT_EQ(lastFile, 2) << "the global file comes last";
    EXPECT_GE(byteReports, 2);
    // This is the upper bound: at most one byte report per BYTE_PROGRESS_STEP of the file's size.
    EXPECT_LE(byteReports, globalSize / BYTE_PROGRESS_STEP) << "every few MB, not every line";

    Heard restore;
    RestoreReport report;
    const int cut = result.files;
    ASSERT_GE(cut, 1);
    // The restore sends exactly one "restoring" report per cut file, numbered 1..cut out of cut.
    report = restoreAll({world.root(), world.plugin()}, {world.sink, restore.sink, {}});
    EXPECT_EQ(report.tried, cut);
    ASSERT_EQ(restore.reports.size(), static_cast<size_t>(cut));
    for (int i = 0; i < cut; ++i) {
        EXPECT_EQ(restore.reports[i].step, "restoring");
        EXPECT_EQ(restore.reports[i].fileIndex, i + 1);
        EXPECT_EQ(restore.reports[i].fileCount, cut);
    }
}

}  // namespace varonel
