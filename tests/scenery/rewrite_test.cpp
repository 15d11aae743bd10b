/*
 * Tests cutAptDat, which rewrites one apt.dat to take out lit entries of the claimed airports.
 * Before writing it keeps the original as apt.dat.varonel-orig and writes a cut mark with the cut
 * file's size and modified time. The fixture points every cut at one apt.dat in a fresh temporary
 * folder and gathers the claimed airport ids and the taken runs. Tests cover the outcomes that
 * change nothing, the rewritten text, refusals when file, backup, mark or manifest disagree, and
 * failures injected with setFaultHook. In every failing case the file must keep its bytes and no
 * temporary file may be left.
 */
#include "scenery/rewrite.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/platform.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "tests/scenery/file_checks.h"
#include "tests/scenery/scenery_fixture.h"
#include "tests/support/manifest_file.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// One apt.dat per test in a fresh folder; claimed and taken gather across calls, so tests that cut
// more than once clear claimed themselves.
struct RewriteTest : ::testing::Test {
    TempFolder dir;
    std::string apt = dir / "apt.dat";
    // The backup name is always the file's name plus .varonel-orig, and restore looks for the same
    // name.
    std::string backup = apt + ".varonel-orig";
    std::vector<std::string> claimed;
    TakenRuns taken;

    // manifestFolder is left empty except in the test that lets the manifest stand in for a lost
    // mark.
    CutOutcome cut(const FileAirports& airports, const std::string& manifestFolder = "") {
        return cutAptDat(apt, airports, claimed, &taken, manifestFolder);
    }
};

TEST_F(RewriteTest, AFileWithNoneOfTheAirportsIsLeftByteForByte) {
    // CRLF line endings with only KAAA in the file, so the KZZZ claim finds nothing to do.
    const std::string original = aptDatText(litAirport("KAAA", 47.0, "\r\n"), "\r\n");
    dir.write("apt.dat", original);
    CutOutcome outcome = cut({{"KZZZ", leadAlong(47.0)}});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "defines none of them");
    EXPECT_FALSE(outcome.rewritten);
    // The file keeps its CRLF bytes; line endings are only changed when the file is rewritten.
    EXPECT_EQ(slurp(apt), original);
    EXPECT_FALSE(exists(backup));
    EXPECT_FALSE(exists(cutMarkPathOf(apt)));
    EXPECT_TRUE(temporaryFilesUnder(dir.path()).empty());
}

TEST_F(RewriteTest, ClaimedAirportsWithNothingLitToTakeLeaveNoBackup) {
    const std::string original = aptDatText(litAirport("KAAA", 47.0) + litAirport("KBBB", 48.0));
    dir.write("apt.dat", original);
    // Both airports are defined but their lead lies elsewhere, so each is claimed and nothing is
    // written.
    CutOutcome outcome = cut({{"KAAA", leadElsewhere()}, {"KBBB", leadElsewhere()}});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "defines 2, nothing lit to take");
    // Airports are claimed in table order even when nothing is taken from them.
    EXPECT_EQ(claimed, (std::vector<std::string>{"KAAA", "KBBB"}));
    EXPECT_EQ(slurp(apt), original);
    EXPECT_FALSE(exists(backup));
    EXPECT_FALSE(exists(cutMarkPathOf(apt)));
}

TEST_F(RewriteTest, AnEmptyTableTouchesNothing) {
    // An empty table returns before any airport is looked for, yet still names the file in the
    // outcome.
    dir.write("apt.dat", "I\n");
    CutOutcome outcome = cut({});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "nothing left to claim");
    EXPECT_EQ(outcome.file, apt);
}

TEST_F(RewriteTest, ACutFileIsWrittenWithLfEndingsAndMarkedWithItsSizeAndTime) {
    const std::string original =
        aptDatText(litAirport("KAAA", 47.0, "\r\n") + litAirport("KBBB", 48.0, "\r\n"), "\r\n") + "no newline";
    dir.write("apt.dat", original);
    CutOutcome outcome = cut({{"KBBB", leadAlong(48.0)}});
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_TRUE(outcome.rewritten);
    EXPECT_EQ(outcome.message, "1 airport(s), 0 exclusion(s)");
    EXPECT_EQ(claimed, std::vector<std::string>{"KBBB"});
    // taken gets an entry for the cut airport, and only for it.
    EXPECT_EQ(taken.count("KBBB"), 1u);

    std::string now = slurp(apt);
    EXPECT_EQ(now.find('\r'), std::string::npos);
    // The untouched airport and everything after "99" pass through as they were.
    EXPECT_NE(now.find(litAirport("KAAA", 47.0)), std::string::npos);
    const std::string tail = "99\nleft after the end\nno newline\n";  // the last line gains its "\n"
    // Lines after the closing "99" are copied through, and the last one gains a "\n"; this tail is
    // 34 characters.
    EXPECT_EQ(now.substr(now.size() - tail.size()), tail);
    EXPECT_EQ(now.find("48.000000 8.0000 1 101"), std::string::npos);  // its light is gone
    EXPECT_EQ(slurp(backup), original);
    // The backup is a separate copy, not a second name of the cut file, so rewriting apt.dat
    // cannot change it.
    EXPECT_FALSE(sameFileOnDisk(apt, backup));
    FileStatus st = fileStatus(apt);
    CutRecord mark = readCutMark(apt);
    EXPECT_TRUE(mark.valid);
    // The mark records the size and time of the cut file itself, not of the original.
    EXPECT_EQ(mark.size, st.size);
    EXPECT_EQ(mark.mtime, st.mtime);
    EXPECT_TRUE(temporaryFilesUnder(dir.path()).empty());
}

TEST_F(RewriteTest, AFileStillCutIsCutAgainAndKeepsItsFirstBackup) {
    const std::string original = aptDatText(litAirport("KAAA", 47.0) + litAirport("KBBB", 48.0));
    dir.write("apt.dat", original);
    ASSERT_TRUE(cut({{"KAAA", leadAlong(47.0)}}).ok);
    std::string once = slurp(apt);
    CutOutcome again = cut({{"KBBB", leadAlong(48.0)}});
    EXPECT_TRUE(again.ok) << again.message;
    EXPECT_TRUE(again.rewritten);
    // The second cut works on the cut file and takes KBBB as well, so its bytes change again.
    EXPECT_NE(slurp(apt), once);
    // The backup still holds the text from before the first cut; it is never replaced by a later
    // cut.
    EXPECT_EQ(slurp(backup), original);
    EXPECT_TRUE(cutRecordHolds(readCutMark(apt), apt));
}

TEST_F(RewriteTest, AFileChangedSinceTheCutIsRefusedAndNothingIsWritten) {
    dir.write("apt.dat", aptDatText(litAirport("KAAA", 47.0)));
    ASSERT_TRUE(cut({{"KAAA", leadAlong(47.0)}}).ok);
    const std::string update = aptDatText(litAirport("KAAA", 47.0) + litAirport("KNEW", 49.0));
    // New text of the same airports plus one more, so the file no longer matches its mark.
    dir.write("apt.dat", update);  // a scenery update
    const std::string markBefore = slurp(cutMarkPathOf(apt));
    const std::string backupBefore = slurp(backup);

    CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, apt + " changed since Varonel cut it (a sim or scenery update?) - the copy at " + apt +
                                   ".varonel-orig is from BEFORE that change. Delete it (or put it back by hand) "
                                   "before suppressing again.");
    EXPECT_EQ(slurp(apt), update);
    EXPECT_EQ(slurp(backup), backupBefore);
    // The refusal rewrites neither the file, its backup nor its mark.
    EXPECT_EQ(slurp(cutMarkPathOf(apt)), markBefore);
}

TEST_F(RewriteTest, ACutFileWhoseBackupWasDeletedIsRefused) {
    dir.write("apt.dat", aptDatText(litAirport("KAAA", 47.0)));
    ASSERT_TRUE(cut({{"KAAA", leadAlong(47.0)}}).ok);
    // The mark still matches the file, but the original it points to is gone.
    removeFile(backup);
    const std::string cutText = slurp(apt);
    CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "Varonel already suppressed " + apt + " and its backup (" + backup +
                                   ") is gone - restore the scenery (or reinstall the pack) before suppressing again");
    // The cut text stays in place: cutting it again would lose the original for good.
    EXPECT_EQ(slurp(apt), cutText);
    EXPECT_FALSE(exists(backup));
}

TEST_F(RewriteTest, TheManifestWitnessesACutWhenTheMarkIsGone) {
    TempFolder plugin;
    dir.write("apt.dat", aptDatText(litAirport("KAAA", 47.0)));
    ASSERT_TRUE(cut({{"KAAA", leadAlong(47.0)}}, plugin.path()).ok);
    recordCut(plugin.path(), apt, claimed, "r1", "launcher", true);
    removeFile(backup);
    // With mark and backup both gone, only the manifest row shows this file was cut.
    removeCutMark(apt);
    CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}}, plugin.path());
    EXPECT_FALSE(outcome.ok);
    // Only the part of the message naming the missing backup is checked.
    EXPECT_NE(outcome.message.find("is gone"), std::string::npos);
}

TEST_F(RewriteTest, AStaleMarkWithoutABackupIsReplacedByAFreshCut) {
    const std::string original = aptDatText(litAirport("KAAA", 47.0));
    dir.write("apt.dat", original);
    // A size and time of 1 match no file here, so the mark cannot hold.
    writeCutMark(apt, 1, 1);  // describes some other file
    CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(slurp(backup), original);
    EXPECT_TRUE(cutRecordHolds(readCutMark(apt), apt));
}

TEST_F(RewriteTest, AnUnrecordedBackupIsAdoptedOnlyWhenItIsStillTheFileItself) {
    // A stop between making the backup and writing the pending mark leaves a
    // backup that is the file (a hard link) or a copy of it; anything else
    // may be somebody else's file and must never be put over the pilot's.
    const std::string original = aptDatText(litAirport("KAAA", 47.0));
    const std::string foreign = aptDatText(litAirport("KAAA", 47.0) + litAirport("KOLD", 46.0));
    struct Case {
        const char* what;
        std::function<void()> makeBackup;
        bool adopted;
    };
    // The hard link and the copy match the file byte for byte; the two foreign backups differ in
    // content, one even at the same size, so size alone cannot decide.
    const Case cases[] = {
        {"hard link", [&] { ASSERT_TRUE(makeHardLink(apt, backup)); }, true},
        {"identical copy", [&] { dir.write("apt.dat.varonel-orig", original); }, true},
        {"foreign file", [&] { dir.write("apt.dat.varonel-orig", foreign); }, false},
        {"foreign file of the same size", [&] { dir.write("apt.dat.varonel-orig", std::string(original.size(), 'x')); },
         false},
    };
    for (const Case& c : cases) {
        dir.write("apt.dat", original);
        c.makeBackup();
        const std::string backupBefore = slurp(backup);
        claimed.clear();
        CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
        // In every case the backup keeps its bytes: adopted or refused, it is never rewritten.
        EXPECT_EQ(slurp(backup), backupBefore) << c.what;
        if (c.adopted) {
            EXPECT_TRUE(outcome.ok) << c.what << ": " << outcome.message;
            EXPECT_TRUE(outcome.rewritten) << c.what;
            EXPECT_EQ(slurp(backup), original) << c.what;
            EXPECT_TRUE(cutRecordHolds(readCutMark(apt), apt)) << c.what;
        } else {
            EXPECT_FALSE(outcome.ok) << c.what;
            EXPECT_EQ(outcome.message, apt + " has a backup Varonel has no record of (" + backup +
                                           ") - it may not be this file's original. Move it away (or put it back by "
                                           "hand) before suppressing again.")
                << c.what;
            EXPECT_EQ(slurp(apt), original) << c.what;
            EXPECT_FALSE(exists(cutMarkPathOf(apt))) << c.what;
            EXPECT_TRUE(claimed.empty()) << c.what;
            // A refusal must come before any temporary file is made.
            EXPECT_TRUE(temporaryFilesUnder(dir.path()).empty()) << c.what;
        }
        // Clearing backup and mark lets the next case start from a plain file.
        removeFile(backup);
        removeCutMark(apt);
    }
}

TEST_F(RewriteTest, AnUnreadableBackupWithoutARecordIsRefused) {
    const std::string original = aptDatText(litAirport("KAAA", 47.0));
    dir.write("apt.dat", original);
    dir.write("apt.dat.varonel-orig", original);
    // Only opening the backup fails, so its bytes cannot be compared with the file and it is
    // refused as unknown.
    setFaultHook([&](FileOp op, const std::string& path) { return op == FileOp::OPEN && path == backup; });
    CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
    setFaultHook(nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("has a backup Varonel has no record of"), std::string::npos) << outcome.message;
    EXPECT_EQ(slurp(apt), original);
    EXPECT_EQ(slurp(backup), original);
    EXPECT_FALSE(exists(cutMarkPathOf(apt)));
}

TEST_F(RewriteTest, ABackupThatCannotBeMadeStopsTheCut) {
    const std::string original = aptDatText(litAirport("KAAA", 47.0));
    dir.write("apt.dat", original);
    // Both ways to make a backup are failed: every link, and every open of a path containing
    // .varonel-orig.
    setFaultHook([](FileOp op, const std::string& path) {
        return op == FileOp::LINK || (op == FileOp::OPEN && path.find(".varonel-orig") != std::string::npos);
    });
    CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
    setFaultHook(nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "backup copy failed for " + apt);
    EXPECT_EQ(slurp(apt), original);
    EXPECT_FALSE(exists(backup));
    EXPECT_FALSE(exists(cutMarkPathOf(apt)));
    // Nothing is claimed when the backup cannot be made.
    EXPECT_TRUE(claimed.empty());
}

TEST_F(RewriteTest, ARefusedRenameLeavesTheOriginalAndItsBackup) {
    const std::string original = aptDatText(litAirport("KAAA", 47.0));
    for (bool fileVanishes : {false, true}) {
        dir.write("apt.dat", original);
        setFaultHook([&](FileOp op, const std::string& path) {
            if (op != FileOp::RENAME || path != apt) return false;
            // With fileVanishes the hook deletes apt.dat just before refusing the rename, so the
            // cut finds no file to fall back on.
            if (fileVanishes) std::filesystem::remove(apt);
            return true;
        });
        CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
        setFaultHook(nullptr);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.rewritten);
        EXPECT_EQ(outcome.message, "rewrite failed for " + apt + " - the original is at " + backup);
        // Even when the file was deleted during the refused rename, apt.dat afterwards holds the
        // original bytes again.
        EXPECT_EQ(slurp(apt), original) << "vanished: " << fileVanishes;
        EXPECT_EQ(slurp(backup), original);
        // The mark written before the rewrite stays pending, so a later run knows the cut never
        // finished.
        EXPECT_EQ(readCutMark(apt).size, PENDING_MARK_SIZE);
        EXPECT_TRUE(claimed.empty());
        EXPECT_TRUE(temporaryFilesUnder(dir.path()).empty());
        removeFile(backup);
        removeCutMark(apt);
    }
}

TEST_F(RewriteTest, AReadErrorInTheMiddleFailsTheRewrite) {
    // 3 << 20 is 3,145,728 newlines before the airport, so reading the file takes more than one
    // read call and the second can be failed.
    const std::string original = aptDatText(std::string(3 << 20, '\n') + litAirport("KAAA", 47.0));
    dir.write("apt.dat", original);
    int reads = 0;
    // Only the second read fails; the first succeeds, so the failure comes in the middle of the
    // file.
    setFaultHook([&](FileOp op, const std::string&) { return op == FileOp::READ && ++reads == 2; });
    CutOutcome outcome = cut({{"KAAA", leadAlong(47.0)}});
    setFaultHook(nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(slurp(apt), original);
    // A failed read leaves the file as it was and no temporary file behind.
    EXPECT_TRUE(temporaryFilesUnder(dir.path()).empty());
}

}  // namespace

}  // namespace varonel
