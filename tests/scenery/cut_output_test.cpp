// The rewrite's output: the cut bytes end up in place whether an earlier cut
// of the file matches them or not, and the earlier cut is never written.
#include "scenery/cut_output.h"

#include <gtest/gtest.h>

#include "tests/scenery/file_checks.h"
#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// The target starts as a small apt.dat, earlier is a path where a test may put a previous cut, and
// cut is just over 3 MiB of pseudo-random bytes from binaryContent with seed 7.
struct CutOutputTest : ::testing::Test {
    TempFolder tmp;
    std::string target = tmp.write("apt.dat", "the original");
    std::string earlier = tmp / "earlier.apt.dat";
    // Longer than the read-ahead, in uneven pieces.
    std::string cut = binaryContent(3 * (1 << 20) + 12345, 7);

    // Drives CutOutput in the order it needs: open, then write the pieces, then commit. Returns
    // false if open fails and otherwise commit's result. A failed write only stops the loop, so
    // commit still runs.
    bool writeCut() {
        CutOutput out;
        if (!out.open(target, earlier)) return false;
        for (size_t at = 0; at < cut.size();) {
            // Piece sizes run from 1 to 400000 bytes and depend on the current offset. At offset 0
            // the piece is 1 byte; at offset 1 it is 1 + 7919 = 7920. As a result, piece edges
            // fall at uneven offsets.
            const size_t piece = std::min<size_t>(cut.size() - at, 1 + (at * 7919) % 400000);
            if (!out.write(cut.data() + at, piece)) break;
            at += piece;
        }
        return out.commit();
    }
};

// Returns a copy with one byte flipped by XOR 0x5A, which always changes that byte. The size stays
// equal, so only a comparison of content can tell the two apart.
std::string withByteChanged(std::string text, size_t at) {
    text[at] = static_cast<char>(text[at] ^ 0x5A);
    return text;
}

TEST_F(CutOutputTest, TheCutIsInPlaceWhateverTheEarlierCutHoldsAndOnlyAnEqualOneIsTakenUp) {
    struct Case {
        const char* name;
        bool exists;
        std::string earlierBytes;
        bool takenUp;
    };
    // Each earlier cut differs from the written bytes in one way: it is missing, empty, has a byte
    // changed at the start, just past 1 MiB or at the end, or is one byte shorter or longer. Only
    // identical bytes are taken up.
    const Case cases[] = {
        {"the same bytes", true, cut, true},
        {"none", false, "", false},
        {"empty", true, "", false},
        {"first byte differs", true, withByteChanged(cut, 0), false},
        {"a byte past the first read-ahead differs", true, withByteChanged(cut, (1 << 20) + 3), false},
        {"last byte differs", true, withByteChanged(cut, cut.size() - 1), false},
        {"shorter", true, cut.substr(0, cut.size() - 1), false},
        {"longer", true, cut + "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.write("apt.dat", "the original");
        removeFile(earlier);
        if (c.exists) tmp.write("earlier.apt.dat", c.earlierBytes);
        // Another name of the earlier cut keeps its bytes: it is never written.
        if (c.exists) {
            ASSERT_TRUE(makeHardLink(earlier, tmp / "elsewhere"));
        }

        CutOutput out;
        ASSERT_TRUE(out.open(target, earlier));
        // Writes in even 100000-byte pieces, unlike writeCut, with the last piece shorter.
        for (size_t at = 0; at < cut.size(); at += 100000)
            ASSERT_TRUE(out.write(cut.data() + at, std::min<size_t>(100000, cut.size() - at)));
        ASSERT_TRUE(out.commit());
        EXPECT_EQ(out.reusedEarlierCut(), c.takenUp);
        EXPECT_TRUE(slurp(target) == cut);
        if (c.exists) {
            EXPECT_TRUE(slurp(tmp / "elsewhere") == c.earlierBytes);
            // When taken up, the earlier cut's file becomes the target, as the hard-link check
            // shows, and its own name is gone. An unequal earlier cut stays where it was.
            EXPECT_EQ(exists(earlier), !c.takenUp);
            if (c.takenUp) {
                EXPECT_TRUE(sameFileOnDisk(target, tmp / "elsewhere"));
            }
            removeFile(tmp / "elsewhere");
        }
        // No .varonel-tmp or .varonel-part file may remain after a successful commit.
        EXPECT_TRUE(temporaryFilesUnder(tmp.path()).empty());
    }
}

TEST_F(CutOutputTest, AnEarlierCutThatIsTheTargetOrItsBackupIsNotTakenUp) {
    // Both hold the very bytes written, yet taking either up would leave the
    // apt.dat and its backup (or the name just replaced) one file.
    const std::string backup = target + ".varonel-orig";
    for (const std::string& other : {target, backup}) {
        SCOPED_TRACE(other);
        tmp.write("apt.dat", "the same bytes");
        tmp.write("apt.dat.varonel-orig", "the same bytes");
        removeFile(earlier);
        // The earlier name is made a hard link to the target or its backup, so its bytes equal
        // exactly what is written.
        ASSERT_TRUE(makeHardLink(other, earlier));
        CutOutput out;
        ASSERT_TRUE(out.open(target, earlier));
        ASSERT_TRUE(out.write("the same bytes", 14));
        ASSERT_TRUE(out.commit());
        EXPECT_FALSE(out.reusedEarlierCut());
        EXPECT_EQ(slurp(target), "the same bytes");
        EXPECT_FALSE(sameFileOnDisk(target, backup));
        EXPECT_FALSE(sameFileOnDisk(target, earlier));
    }
}

TEST_F(CutOutputTest, AFailureAtAnyStepLeavesTheOriginalOrTheWholeCutAndTheEarlierCutUntouched) {
    // Runs once with an earlier cut equal to the output and once with a byte changed past 1 MiB.
    // This way both the taking-up path and the plain write path meet every fault.
    for (const std::string& earlierBytes : {cut, withByteChanged(cut, (1 << 20) + 3)}) {
        const bool same = earlierBytes == cut;
        SCOPED_TRACE(same ? "the same bytes" : "a byte differs");
        auto reset = [&] {
            tmp.write("apt.dat", "the original");
            // Rewrites the earlier cut only when a run could have consumed or needs a fresh copy
            // of it. An equal one that was taken up is gone, and an unequal one is written afresh
            // each time.
            if (!same || !exists(earlier)) tmp.write("earlier.apt.dat", earlierBytes);
        };
        reset();
        // Runs writeCut under each fault the injector offers, then checks the state after that
        // run.
        forEachFault(
            [&] { writeCut(); },
            [&](const FaultInjector& fault) {
                const std::string now = slurp(target);
                // The target is all or nothing: either its original text or the complete cut,
                // never a mix.
                EXPECT_TRUE(now == "the original" || now == cut) << fault.describe();
                // A run in which no fault fired must have finished the cut.
                if (!fault.fired()) {
                    EXPECT_TRUE(now == cut);
                }
                if (exists(earlier)) {
                    EXPECT_TRUE(slurp(earlier) == earlierBytes) << fault.describe();
                }
                // A leftover temporary file is allowed only when the fault was the removal of that
                // very file. It is deleted before the next run so runs stay independent.
                EXPECT_TRUE(leftoverExplained(temporaryFilesUnder(tmp.path()), fault)) << fault.describe();
                for (const std::string& leftover : temporaryFilesUnder(tmp.path())) removeFile(leftover);
                reset();
            });
    }
}

}  // namespace

}  // namespace varonel
