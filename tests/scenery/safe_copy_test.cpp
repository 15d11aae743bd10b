/*
 * Tests copyFileSafely, writeFileSafely and linkOrCopy on files inside a TempFolder. The fault
 * tests pass forEachFault an action and a check: each check gets that run's FaultInjector,
 * compares the target with the run's result and restores the old target for the next run. No
 * target may ever hold a mix of old and new bytes.
 */
#include "scenery/safe_copy.h"

#include <gtest/gtest.h>

#include "core/platform.h"
#include "tests/scenery/file_checks.h"
#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

TEST(SafeCopy, TheCopyHoldsEveryByteAndReplacesTheTarget) {
    TempFolder dir;
    // 3 * 1024 * 1024 + 17 = 3145745 bytes, so a copy in power-of-two blocks ends with a 17-byte
    // partial block.
    std::string content = binaryContent(3 * 1024 * 1024 + 17);
    std::string src = dir.write("src.bin", content);
    std::string dst = dir.write("dst.bin", "old");
    ASSERT_TRUE(copyFileSafely(src, dst));
    EXPECT_TRUE(slurp(dst) == content);
    // A successful copy leaves no temporary file next to the target.
    EXPECT_TRUE(temporaryFilesUnder(dir.path()).empty());

    // An empty source still replaces the non-empty target, giving an empty file.
    ASSERT_TRUE(copyFileSafely(dir.write("empty", ""), dst));
    EXPECT_EQ(slurp(dst), "");
}

TEST(SafeCopy, AMissingSourceCreatesNothing) {
    TempFolder dir;
    // A failed copy of a missing source must leave no target and no temporary file behind.
    EXPECT_FALSE(copyFileSafely(dir / "missing", dir / "dst"));
    EXPECT_FALSE(exists(dir / "dst"));
    EXPECT_TRUE(temporaryFilesUnder(dir.path()).empty());
}

// Whatever step fails, the target holds either all of its old bytes or all of
// the new ones, and the result says which.
TEST(SafeCopy, AFailureAtAnyStepLeavesTheOldTargetWhole) {
    TempFolder dir;
    std::string content = binaryContent(2 * 1024 * 1024 + 5);
    std::string src = dir.write("src.bin", content);
    std::string dst = dir / "dst.bin";
    bool ok = false;
    dir.write("dst.bin", "old target");
    int runs = forEachFault(
        [&] { ok = copyFileSafely(src, dst); },
        [&](const FaultInjector& fault) {
            std::string now = slurp(dst);
            // The result decides which content is expected: true needs every new byte, false needs
            // the old text unchanged.
            EXPECT_TRUE(ok ? now == content : now == "old target") << fault.describe();
            EXPECT_TRUE(slurp(src) == content) << fault.describe();
            // Any temporary file still in the folder must be one that leftoverExplained accepts
            // for this run's fault.
            EXPECT_TRUE(leftoverExplained(temporaryFilesUnder(dir.path()), fault)) << fault.describe();
            // A run whose fault never fired behaves like a normal copy and must succeed.
            if (!fault.fired()) {
                EXPECT_TRUE(ok);
            }
            dir.write("dst.bin", "old target");  // the next run starts over
        });
    // More than 8 runs shows that faults were placed at many steps of the copy.
    EXPECT_GT(runs, 8);
}

TEST(SafeCopy, WritingATextFailsWholeOrNotAtAll) {
    TempFolder dir;
    std::string path = dir / "settings.json";
    bool ok = false;
    dir.write("settings.json", "old");
    forEachFault(
        [&] { ok = writeFileSafely(path, "new text"); },
        [&](const FaultInjector& fault) {
            EXPECT_EQ(slurp(path), ok ? "new text" : "old") << fault.describe();
            EXPECT_TRUE(leftoverExplained(temporaryFilesUnder(dir.path()), fault)) << fault.describe();
            dir.write("settings.json", "old");
        });
}

TEST(SafeCopy, LinkOrCopyNeverReplacesAnExistingFile) {
    TempFolder dir;
    std::string src = dir.write("apt.dat", "original");
    std::string dst = dir.write("apt.dat.varonel-orig", "earlier backup");
    // With the target already present, linkOrCopy returns false and the earlier backup keeps its
    // bytes.
    EXPECT_FALSE(linkOrCopy(src, dst));
    EXPECT_EQ(slurp(dst), "earlier backup");
}

TEST(SafeCopy, LinkOrCopyCopiesWhereNoLinkCanBeMade) {
    TempFolder dir;
    std::string src = dir.write("apt.dat", "original");
    ASSERT_TRUE(linkOrCopy(src, dir / "linked"));
    // Where links work, the new name shares its on-disk file with the source.
    EXPECT_TRUE(sameFileOnDisk(src, dir / "linked"));

    FaultInjector noLinks(1, {FileOp::LINK});  // a file system without hard links
    ASSERT_TRUE(linkOrCopy(src, dir / "copied"));
    // The injector is disarmed before the checks so that reading the copy is not affected.
    noLinks.disarm();
    EXPECT_EQ(slurp(dir / "copied"), "original");
    EXPECT_FALSE(sameFileOnDisk(src, dir / "copied"));
}

}  // namespace

}  // namespace varonel
