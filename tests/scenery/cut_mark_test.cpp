/*
 * Tests for the cut mark, a small file beside an apt.dat that holds a size and a modification time
 * as two integers on one line. Writing and reading must give back the same record. Reading accepts
 * only text that begins with two integers that fit in 64 bits. cutRecordHolds compares a valid
 * record against the apt.dat's current size and time. A record with the pending size is judged
 * instead by how the apt.dat's time relates to the mark file's own time.
 */
#include "scenery/cut_mark.h"

#include <gtest/gtest.h>

#include "core/platform.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

TEST(CutMark, AWrittenMarkReadsBackAsTheSameRecord) {
    TempFolder dir;
    std::string apt = dir.write("apt.dat", "I\n");
    writeCutMark(apt, 123456789012LL, 1700000000);
    // The mark's exact text is the size, one space, the time and a line break. The size
    // 123456789012 needs more than 32 bits, so it must be carried as a 64-bit value.
    EXPECT_EQ(slurp(cutMarkPathOf(apt)), "123456789012 1700000000\n");
    CutRecord record = readCutMark(apt);
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(record.size, 123456789012LL);
    EXPECT_EQ(record.mtime, 1700000000);

    removeCutMark(apt);
    EXPECT_FALSE(exists(cutMarkPathOf(apt)));
    EXPECT_FALSE(readCutMark(apt).valid);
    removeCutMark(apt);  // a missing mark is no error
}

TEST(CutMark, OnlyAMarkBeginningWithTwoIntegersIsValid) {
    struct Case {
        const char* text;
        bool valid;
        int64_t size;
        int64_t mtime;
    };
    // Leading and repeated spaces, words after the second integer and a missing line break are all
    // accepted, and -1 is read as it stands. A lone integer, a word in either place, or a size
    // beyond the int64 range makes the mark invalid.
    const Case cases[] = {
        {"-1 0\n", true, -1, 0},   {"  42   7 trailing words", true, 42, 7}, {"42 7", true, 42, 7},
        {"42\n", false, 0, 0},     {"", false, 0, 0},                       {"size 7\n", false, 0, 0},
        {"42 x\n", false, 0, 0},   {"99999999999999999999 1\n", false, 0, 0},
    };
    TempFolder dir;
    std::string apt = dir / "apt.dat";
    for (const Case& c : cases) {
        // The mark's name is the apt.dat path with .varonel-cut appended; writing it directly lets
        // the raw text reach readCutMark.
        dir.write("apt.dat.varonel-cut", c.text);
        CutRecord record = readCutMark(apt);
        EXPECT_EQ(record.valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(record.size, c.size) << c.text;
            EXPECT_EQ(record.mtime, c.mtime) << c.text;
        }
    }
}

TEST(CutMark, ARecordHoldsOnlyWhileSizeAndTimeStillMatch) {
    TempFolder dir;
    std::string apt = dir.write("apt.dat", "12345");
    setModifiedTime(apt, 1700000000);
    struct Case {
        CutRecord record;
        bool holds;
    };
    // The apt.dat holds 5 bytes with time 1700000000, so only the valid record {5, 1700000000}
    // holds. One byte or one second off fails, and so does a zero record.
    const Case cases[] = {
        {{5, 1700000000, true}, true},
        {{6, 1700000000, true}, false},
        {{5, 1700000001, true}, false},
        {{5, 1700000000, false}, false},  // no record at all
        {{0, 0, true}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutRecordHolds(c.record, apt), c.holds) << c.record.size << " " << c.record.mtime;
    // A record cannot hold for an apt.dat that does not exist.
    EXPECT_FALSE(cutRecordHolds({5, 1700000000, true}, dir / "missing.dat"));
}

TEST(CutMark, APendingMarkHoldsForOneHourAfterItWasWritten) {
    TempFolder dir;
    std::string apt = dir.write("apt.dat", "12345");
    writeCutMark(apt, PENDING_MARK_SIZE, 0);
    const CutRecord pending{PENDING_MARK_SIZE, 0, true};
    struct Case {
        int64_t aptDatAfterMark;
        bool holds;
    };
    // Offsets of the apt.dat's time from the mark file's time: any earlier time holds, and so does
    // up to 3600 seconds after; 3601 seconds after does not.
    const Case cases[] = {{-100000, true}, {0, true}, {3600, true}, {3601, false}};
    for (const Case& c : cases) {
        // The mark file's own time is reset each round, because it is what the apt.dat's time is
        // compared with.
        setModifiedTime(cutMarkPathOf(apt), 1700000000);
        setModifiedTime(apt, 1700000000 + c.aptDatAfterMark);
        EXPECT_EQ(cutRecordHolds(pending, apt), c.holds) << c.aptDatAfterMark;
    }
    // Without the mark file there is nothing to judge by: it holds.
    removeCutMark(apt);
    EXPECT_TRUE(cutRecordHolds(pending, apt));
}

}  // namespace

}  // namespace varonel
