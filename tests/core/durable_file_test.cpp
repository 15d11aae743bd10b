// The one way a file is replaced: a crash or a failed step leaves the old
// file or the whole new one, and no temporary file.
#include "core/durable_file.h"

#include <gtest/gtest.h>

#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

struct DurableFileTest : ::testing::Test {
    TempFolder tmp;
    std::string target = tmp.write("settings.json", "old");
    std::string temporary = target + PART_SUFFIX;
};

TEST_F(DurableFileTest, ACommitPutsTheWholeNewContentInPlaceAndLeavesNothingElse) {
    DurableFile file;
    ASSERT_TRUE(file.open(target, PART_SUFFIX));
    EXPECT_EQ(file.temporaryPath(), temporary);
    EXPECT_EQ(slurp(target), "old") << "the target is untouched until the commit";
    ASSERT_TRUE(file.write("new ", 4));
    ASSERT_TRUE(file.write("content", 7));
    ASSERT_TRUE(file.commit(11));
    EXPECT_EQ(slurp(target), "new content");
    EXPECT_FALSE(exists(temporary));
}

TEST_F(DurableFileTest, AFileDroppedWithoutCommitLeavesTheTargetAndNoTemporaryFile) {
    {
        DurableFile file;
        ASSERT_TRUE(file.open(target, REWRITE_SUFFIX));
        ASSERT_TRUE(file.write("half", 4));
    }
    EXPECT_EQ(slurp(target), "old");
    EXPECT_FALSE(exists(target + REWRITE_SUFFIX));
}

TEST_F(DurableFileTest, ASizeThatDiffersFromTheExpectedOneIsNeverCommitted) {
    DurableFile file;
    ASSERT_TRUE(file.open(target, PART_SUFFIX));
    ASSERT_TRUE(file.write("short", 5));
    EXPECT_FALSE(file.commit(6));
    EXPECT_EQ(slurp(target), "old");
    EXPECT_FALSE(exists(temporary));
}

TEST_F(DurableFileTest, ALeftoverOfOurNameIsRemovedNeverWrittenThrough) {
    // A killed run's leftover, here a second name of somebody's file: writing
    // through it would change that file.
    std::string precious = tmp.write("precious", "keep me");
    ASSERT_TRUE(makeHardLink(precious, temporary));
    ASSERT_TRUE(replaceFileWithText(target, PART_SUFFIX, "new"));
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(slurp(precious), "keep me");
    EXPECT_FALSE(exists(temporary));
}

TEST_F(DurableFileTest, AFullDiskAtAnyStepKeepsTheOldFileAndSaysWhy) {
    int runs = forEachFault(
        [&] {
            int error = 0;
            bool ok = replaceFileWithText(target, PART_SUFFIX, "new", &error);
            EXPECT_EQ(ok, error == 0);
        },
        [&](const FaultInjector& fault) {
            const std::string now = slurp(target);
            EXPECT_TRUE(now == "old" || now == "new") << fault.describe();
            if (!fault.fired()) {
                EXPECT_EQ(now, "new");
            }
            bool leftover = exists(temporary);
            EXPECT_TRUE(!leftover || (fault.hitOp == FileOp::REMOVE && fault.hitPath == temporary))
                << fault.describe();
            removeFile(temporary);
            tmp.write("settings.json", "old");
        },
        {}, FaultError::NO_SPACE);
    EXPECT_GT(runs, 5);
}

TEST_F(DurableFileTest, ALongWriteIsWrittenBackAndFlushedOnTheWayAndAnyFailedStepKeepsTheOldOrGivesTheWholeNew) {
    // Long enough for the write-back to start several times on the way, and
    // for two flushes on the way where the system allows them.
    const std::string piece(4 << 20, 'x');
    const int pieces = 9;
    auto writeLong = [&] {
        DurableFile file;
        bool ok = file.open(target, REWRITE_SUFFIX);
        for (int i = 0; i < pieces && ok; ++i) ok = file.write(piece.data(), piece.size());
        return ok && file.commit(static_cast<int64_t>(piece.size()) * pieces);
    };
    {
        FaultInjector counter(1 << 30, {FileOp::WRITE_BACK, FileOp::FLUSH});
        ASSERT_TRUE(writeLong());
        counter.disarm();
        EXPECT_GE(counter.seen(), 2 + (SYNC_BESIDE_WRITES ? 3 : 1))
            << "the write-back starts (and the flush runs) while writing, not only at the end";
    }
    const std::string whole = slurp(target);
    ASSERT_EQ(whole.size(), piece.size() * pieces);
    tmp.write("settings.json", "old");
    forEachFault(
        [&] { writeLong(); },
        [&](const FaultInjector& fault) {
            const std::string now = slurp(target);
            // A write-back that could not start is only a lost head start; a
            // failed flush, on the way or at the end, may have lost data.
            if (!fault.fired() || fault.hitOp == FileOp::WRITE_BACK) {
                EXPECT_TRUE(now == whole) << fault.describe();
            } else {
                EXPECT_TRUE(now == "old") << fault.describe();
            }
            EXPECT_FALSE(exists(target + REWRITE_SUFFIX)) << fault.describe();
            tmp.write("settings.json", "old");
        },
        {FileOp::WRITE_BACK, FileOp::WRITE, FileOp::FLUSH});
}

TEST_F(DurableFileTest, TheFailingStepsErrorIsReported) {
    for (FileOp op : {FileOp::OPEN, FileOp::WRITE, FileOp::FLUSH, FileOp::CLOSE, FileOp::RENAME}) {
        FaultInjector fault(1, {op}, FaultError::NO_SPACE);
        int error = 0;
        EXPECT_FALSE(replaceFileWithText(target, PART_SUFFIX, "new", &error)) << fileOpName(op);
#ifdef _WIN32
        EXPECT_EQ(error, systemCodeOf(FaultError::NO_SPACE)) << fileOpName(op);  // Wine's texts are not Windows'
#else
        EXPECT_EQ(systemErrorText(error), "error 28 - No space left on device") << fileOpName(op);
#endif
        EXPECT_EQ(fault.hitPath, op == FileOp::RENAME ? target : temporary) << fileOpName(op);
        fault.disarm();
        EXPECT_EQ(slurp(target), "old");
        EXPECT_FALSE(exists(temporary)) << fileOpName(op);
    }
}

}  // namespace

}  // namespace varonel
