/*
 * Tests the restore side of a cut. Each test builds packs under a temporary X-Plane folder and
 * cuts their apt.dat with cutAptDat and recordCut, as a pass would. It then calls restoreAptDat
 * for one file or restoreAll for every pack. Checks cover the apt.dat bytes, the .varonel-orig
 * backup, the cut mark, the manifest rows, the trash and the exact log lines in order.
 * setFaultHook makes chosen file operations (open, rename, link) fail or be counted, to stop a
 * restore or a save part way, and every hook set is cleared again with setFaultHook(nullptr).
 */
#include "scenery/restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/platform.h"
#include "scenery/backups.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/taken_record.h"
#include "tests/scenery/file_checks.h"
#include "tests/scenery/scenery_fixture.h"
#include "tests/support/folder_link.h"
#include "tests/support/manifest_file.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

namespace {

// The uncut apt.dat text every pack starts from; a restore counts as done only when these exact
// bytes are back.
const std::string ORIGINAL = aptDatText(litAirport("KAAA", 47.0));

// One fresh X-Plane folder per test; plugin is the folder that holds the manifest, the taken
// record and the trash, and log gathers every line handed to sink.
struct RestoreTest : ::testing::Test {
    XPlaneFolder xp;
    // Initialised from xp, so xp must stay declared before it: members are built in declaration
    // order.
    std::string plugin = xp.pluginFolder();
    std::vector<std::string> log;
    // Captures this, so the sink may only be handed to calls made while the fixture is alive.
    LogSink sink = [this](const std::string& line) { log.push_back(line); };

    // A pack whose apt.dat was cut and recorded as the pass does it.
    std::string cutPack(const std::string& name, bool recorded = true) {
        // The pack is made with the original text, and its time is set before the cut so a restore
        // can be checked for bringing that time back.
        std::string apt = xp.addPack(name, ORIGINAL);
        setModifiedTime(apt, 1600000000);
        std::vector<std::string> claimed;
        // A null taken-runs pointer is passed, and plugin is given as the manifest folder; the cut
        // leaves the backup and the cut mark beside the file.
        CutOutcome outcome = cutAptDat(apt, {{"KAAA", leadAlong(47.0)}}, claimed, nullptr, plugin);
        EXPECT_TRUE(outcome.ok && outcome.rewritten) << outcome.message;
        // With recorded false the backup and mark exist but the manifest has no row, which is how
        // the orphan and audit cases are built.
        if (recorded) recordCut(plugin, apt, claimed, "r1", "launcher", true);
        return apt;
    }
    // An empty JSON object is enough: the tests only look at whether restore removes this file or
    // leaves it.
    void writeTakenRecordFile() const { writeWholeFile(plugin + "/vrn_taken.json", "{}"); }
    bool takenRecordExists() const { return exists(plugin + "/vrn_taken.json"); }
};

TEST_F(RestoreTest, ACutFileGetsItsOriginalBackWithItsOwnTime) {
    std::string apt = cutPack("P");
    CutOutcome outcome = restoreAptDat(apt, plugin);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.message, "restored original apt.dat");
    EXPECT_EQ(slurp(apt), ORIGINAL);
    // The restored file carries the time set in cutPack before the cut, not the time of the
    // restore.
    EXPECT_EQ(fileStatus(apt).mtime, 1600000000);
    EXPECT_FALSE(exists(apt + ".varonel-orig"));
    EXPECT_FALSE(exists(cutMarkPathOf(apt)));
    EXPECT_TRUE(Manifest::read(plugin).files().empty());
    EXPECT_EQ(slurp(plugin + "/ftg_manifest.json"), "[]");

    // Once backup, mark and row are all gone there is nothing to restore, so a second call fails
    // and names the missing backup path.
    CutOutcome again = restoreAptDat(apt, plugin);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, "no backup found (" + apt + ".varonel-orig)");
}

// A restore stopped between removing the backup it put back and dropping
// the mark and rows; a backup lost while the file is still the cut stays an error.
TEST_F(RestoreTest, ARecordOfACutTheFileNoLongerIsIsDroppedOnlyWhenTheFileChanged) {
    std::string apt = cutPack("P");
    // Moving the backup over the file leaves the original in place with the backup gone, while the
    // mark and row still describe the cut.
    ASSERT_TRUE(renameFile(apt + ".varonel-orig", apt));
    CutOutcome outcome = restoreAptDat(apt, plugin);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(slurp(apt), ORIGINAL);
    EXPECT_FALSE(exists(cutMarkPathOf(apt)));
    EXPECT_TRUE(Manifest::read(plugin).files().empty());

    std::string lost = cutPack("Q");
    const std::string cutBytes = slurp(lost);
    // Here the file still holds the cut bytes, so a missing backup cannot be explained by an
    // earlier restore and nothing is dropped.
    ASSERT_TRUE(removeFile(lost + ".varonel-orig"));
    CutOutcome refused = restoreAptDat(lost, plugin);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "no backup found (" + lost + ".varonel-orig)");
    EXPECT_EQ(slurp(lost), cutBytes);
    EXPECT_TRUE(exists(cutMarkPathOf(lost)));
    // Only Q's row is left, because P's row was dropped by the restore above.
    EXPECT_EQ(Manifest::read(plugin).files(), std::vector<std::string>{lost});
}

TEST_F(RestoreTest, WhereTheRenameIsRefusedTheBackupIsCopiedBack) {
    std::string apt = cutPack("P");
    bool refused = false;
    // Only the first rename is refused: the first call sets refused and returns true, and every
    // later call returns false, so the fallback copy can finish.
    setFaultHook([&](FileOp op, const std::string&) { return op == FileOp::RENAME && !refused && (refused = true); });
    CutOutcome outcome = restoreAptDat(apt, plugin);
    setFaultHook(nullptr);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(slurp(apt), ORIGINAL);
    EXPECT_FALSE(exists(apt + ".varonel-orig"));
    // The fallback copy leaves no temporary file behind anywhere under the X-Plane folder.
    EXPECT_TRUE(temporaryFilesUnder(xp.temp.path()).empty());
}

TEST_F(RestoreTest, ABackupStillLinkedToTheUntouchedFileIsSimplyRemoved) {
    // A cut that stopped after its backup, with or without its pending mark:
    // both names are one file, so the file is the original.
    for (bool marked : {true, false}) {
        std::string apt = xp.addPack(marked ? "Marked" : "Unmarked", ORIGINAL);
        // A hard link makes the backup and apt.dat two names of one file, the state left by a cut
        // that stopped right after its backup.
        ASSERT_TRUE(makeHardLink(apt, apt + ".varonel-orig"));
        // A mark of PENDING_MARK_SIZE stands for a cut that was begun but not written.
        if (marked) writeCutMark(apt, PENDING_MARK_SIZE, 0);
        // The loop runs twice, so the first log line read must be this pass's own.
        log.clear();
        EXPECT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
        // rfind with position 0 tests a prefix: the orphan line starts with the path, and its
        // wording after that is not checked here.
        EXPECT_EQ(log.at(0).rfind("   orphan    " + apt, 0), 0u) << log.at(0);
        EXPECT_EQ(log.at(1), "   restored  " + apt + "  - restored original apt.dat");
        EXPECT_EQ(slurp(apt), ORIGINAL);
        EXPECT_FALSE(exists(apt + ".varonel-orig"));
        EXPECT_FALSE(exists(cutMarkPathOf(apt)));
    }
}

// Each case makes its own pack, named by the situation, so one case's leftovers cannot reach the
// next.
TEST_F(RestoreTest, RefusalsLeaveTheFileAndItsBackup) {
    struct Case {
        const char* situation;
        std::function<void(const std::string& apt)> arrange;
        std::string message;  // after the path of the backup is put in
    };
    const Case cases[] = {
        {"changed since the cut", [](const std::string& apt) { writeWholeFile(apt, "updated by the sim\n"); },
         "the scenery changed since Varonel cut it (updated or verified?) - our copy is kept at @; restore it by "
         "hand if that is what you want"},
        {"no record of the cut",
         [&](const std::string& apt) {
             // With both the mark and the manifest row gone, nothing records that this file was
             // ever cut.
             removeCutMark(apt);
             dropRows(plugin, apt);
         },
         "a backup with no record of the cut - the apt.dat beside it may not be ours; restore it by hand if it is (@)"},
    };
    for (const Case& c : cases) {
        std::string apt = cutPack(c.situation);
        c.arrange(apt);
        std::string before = slurp(apt);
        std::string message = c.message;
        // Each message holds exactly one '@', replaced by the backup path; find would return npos
        // and replace would throw if it were missing.
        message.replace(message.find('@'), 1, apt + ".varonel-orig");
        CutOutcome outcome = restoreAptDat(apt, plugin);
        EXPECT_FALSE(outcome.ok) << c.situation;
        EXPECT_EQ(outcome.message, message) << c.situation;
        EXPECT_EQ(slurp(apt), before) << c.situation;
        // The backup still holds the original, so the pilot can put it back by hand as the message
        // says.
        EXPECT_EQ(slurp(apt + ".varonel-orig"), ORIGINAL) << c.situation;
    }
}

TEST_F(RestoreTest, AnEmptyOrMissingFileIsReplacedWhateverItsRecordSays) {
    std::string emptied = cutPack("Emptied");
    // An empty file holds nothing to lose, so even with its mark removed restore puts the backup
    // over it.
    writeWholeFile(emptied, "");
    removeCutMark(emptied);
    std::string deleted = cutPack("Deleted");
    // The deleted file keeps its mark and row; a missing file is replaced all the same.
    removeFile(deleted);
    for (const std::string& apt : {emptied, deleted}) {
        EXPECT_TRUE(restoreAptDat(apt, plugin).ok) << apt;
        EXPECT_EQ(slurp(apt), ORIGINAL) << apt;
    }
}

TEST_F(RestoreTest, ARemovedPackOnlyLosesItsRecord) {
    std::string apt = cutPack("P");
    // The whole pack folder goes, backup included, as an uninstall would leave it.
    removeFolderTree(xp.temp / "Custom Scenery/P");
    CutOutcome outcome = restoreAptDat(apt, plugin);
    EXPECT_TRUE(outcome.ok);
    // Nothing is written back: the call succeeds and only the manifest row is dropped.
    EXPECT_EQ(outcome.message, "the pack is gone (uninstalled?) - dropped its record");
    EXPECT_TRUE(Manifest::read(plugin).files().empty());
}

TEST_F(RestoreTest, RestoringManyFilesReadsAndSavesTheManifestOnce) {
    std::vector<std::string> apts;
    for (const char* name : {"A", "B", "C"}) apts.push_back(cutPack(name));
    const std::string manifest = plugin + "/ftg_manifest.json";
    int reads = 0;
    int saves = 0;
    // The hook never fails anything (it returns false); it only counts manifest opens and renames,
    // a rename being how the manifest is saved.
    setFaultHook([&](FileOp op, const std::string& path) {
        if (path == manifest && op == FileOp::OPEN) ++reads;
        if (path == manifest && op == FileOp::RENAME) ++saves;
        return false;
    });
    RestoreReport report = restoreAll({xp.root(), plugin}, {sink, {}, {}});
    EXPECT_EQ(report.tried, 3);
    setFaultHook(nullptr);
    EXPECT_EQ(report.failures, 0);
    // Three files restored, yet the manifest is opened once and saved once.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(saves, 1);
    for (const std::string& apt : apts) {
        EXPECT_EQ(slurp(apt), ORIGINAL);
        EXPECT_FALSE(exists(apt + ".varonel-orig"));
    }
    EXPECT_EQ(slurp(manifest), "[]");
}

// The one save after all files fails (a full disk, say): the files are back,
// the restore says it failed, and the rows left behind name files that are
// no longer cut, which the next restore drops.
TEST_F(RestoreTest, AFailedSaveAtTheEndIsLoggedAndTheNextRestoreDropsTheRowsLeft) {
    std::vector<std::string> apts;
    for (const char* name : {"A", "B", "C"}) apts.push_back(cutPack(name));
    const std::string manifest = plugin + "/ftg_manifest.json";
    const std::string rowsBefore = slurp(manifest);
    // Only the manifest's rename fails, so the apt.dat renames, and with them the restores, still
    // go through.
    auto failSaves = [&](FileOp op, const std::string& path) { return op == FileOp::RENAME && path == manifest; };
    // Written so the check further on can show the taken record is removed even though the save
    // failed.
    writeTakenRecordFile();

    setFaultHook(failSaves);
    RestoreReport report = restoreAll({xp.root(), plugin}, {sink, {}, {}});
    EXPECT_EQ(report.tried, 3);
    setFaultHook(nullptr);
    EXPECT_EQ(report.failures, 0) << "every file came back";
    EXPECT_EQ(log.back(),
              "!! could not save " + manifest + " - it still names the files put back; the next restore clears that");
    // The manifest keeps its old rows, still naming all three files.
    EXPECT_EQ(slurp(manifest), rowsBefore);
    EXPECT_FALSE(takenRecordExists()) << "no file carries the cut any more";
    for (const std::string& apt : apts) {
        EXPECT_EQ(slurp(apt), ORIGINAL);
        EXPECT_FALSE(exists(apt + ".varonel-orig"));
        EXPECT_FALSE(exists(cutMarkPathOf(apt)));
    }
    EXPECT_TRUE(temporaryFilesUnder(xp.temp.path()).empty());

    log.clear();
    // The stale rows make this run try the three files again; each is found restored with no
    // backup, and its row is dropped.
    report = restoreAll({xp.root(), plugin}, {sink, {}, {}});
    EXPECT_EQ(report.tried, 3);
    EXPECT_EQ(report.failures, 0);
    // The log lines follow the order the packs were made, A, B, C.
    for (size_t i = 0; i < apts.size(); ++i)
        EXPECT_EQ(log.at(i), "   restored  " + apts[i] +
                                 "  - its backup is gone and it is no longer the cut file (put back already?) - "
                                 "dropped the record of its cut");
    EXPECT_EQ(slurp(manifest), "[]");
    for (const std::string& apt : apts) EXPECT_EQ(slurp(apt), ORIGINAL);

    // One file on its own is back as well; its stale row goes the same way.
    std::string single = cutPack("D");
    setFaultHook(failSaves);
    // The single-file restore also fails its save, so D's row stays behind although the file is
    // back.
    CutOutcome outcome = restoreAptDat(single, plugin);
    setFaultHook(nullptr);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(slurp(single), ORIGINAL);
    report = restoreAll({xp.root(), plugin}, {sink, {}, {}});
    // Only D's stale row is left to try, and dropping it leaves the manifest empty.
    EXPECT_EQ(report.tried, 1);
    EXPECT_EQ(report.failures, 0);
    EXPECT_EQ(slurp(manifest), "[]");
}

TEST_F(RestoreTest, TheReplacedCutFileAndManifestWaitInTheTrashUntilTheNextRestore) {
    std::string apt = cutPack("P");
    const std::string cutText = slurp(apt);
    const std::string manifest = plugin + "/ftg_manifest.json";
    const std::string rows = slurp(manifest);
    const std::string trash = plugin + "/trash";
    // The restore renames the backup over the cut file and then saves the manifest, and each of
    // the two replaced files goes to the trash.
    EXPECT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    EXPECT_EQ(slurp(apt), ORIGINAL);
    EXPECT_EQ(slurp(manifest), "[]");
    // Neither the rename of the backup nor the save freed what it replaced.
    EXPECT_EQ(listFolder(trash).size(), 2u);
    // trashPathOf gives the place in the trash for a given path; the cut text kept there is what
    // the later cut test puts back.
    EXPECT_EQ(slurp(trashPathOf(plugin, apt)), cutText);
    EXPECT_EQ(slurp(trashPathOf(plugin, manifest)), rows);

    // Where no second name can be made, the restore goes on as before. The
    // next restore empties the trash first, all but the earlier cuts of the
    // apt.dats a pass may put back in place.
    std::string unlinked = cutPack("Q");
    // Every link fails, so nothing gets a second name this time; the restore must not depend on
    // making links.
    setFaultHook([](FileOp op, const std::string&) { return op == FileOp::LINK; });
    EXPECT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    setFaultHook(nullptr);
    EXPECT_EQ(slurp(unlinked), ORIGINAL);
    EXPECT_EQ(slurp(apt), ORIGINAL);
    // P's earlier cut is the one entry kept: it is an apt.dat a pass may put back, while the old
    // manifest and Q's cut go.
    ASSERT_EQ(listFolder(trash).size(), 1u);
    EXPECT_EQ(trash + "/" + listFolder(trash).front(), trashPathOf(plugin, apt));
    EXPECT_EQ(slurp(trashPathOf(plugin, apt)), cutText);
}

// A link in place of the trash (to another user's folder, say) had every
// restore and pass empty the folder it points to.
TEST_F(RestoreTest, ATrashThatIsALinkIsLeftAloneAndSoIsTheFolderItPointsTo) {
    TempFolder elsewhere;
    elsewhere.write("notes.txt", "precious");
    elsewhere.write("photo.jpg", "precious too");
    const std::map<std::string, std::string> before = filesUnder(elsewhere.path());
    // Without folder links this case cannot be built, so the test is skipped instead of failed.
    if (!makeFolderLink(elsewhere.path(), plugin + "/trash")) GTEST_SKIP() << "this system makes no folder links";
    std::string apt = cutPack("P");
    EXPECT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    EXPECT_EQ(slurp(apt), ORIGINAL);
    // The warning is the first log line, written before any file is restored.
    EXPECT_EQ(log.front(), "!! " + plugin +
                               "/trash is a link, not a folder Varonel made - it and what it points to "
                               "were left alone (remove the link)");
    // A second path that empties the trash is checked too: it must leave the link's target
    // untouched as well.
    emptyTrash(plugin, {});  // as Update & Suppress does before its pass
    EXPECT_EQ(filesUnder(elsewhere.path()), before);
}

// A folder takes the name a temporary file is made under only where nothing
// has that name; one left there failed every save of its file.
TEST_F(RestoreTest, AFolderNamedLikeATemporaryFileIsSweptWhenEmptyAndNamedWhenNot) {
    std::string apt = cutPack("P");
    // An empty folder named like the manifest's temporary file, which the restore must clear
    // before it can save.
    ASSERT_TRUE(createFolders(plugin + "/ftg_manifest.json.varonel-part"));
    // An empty folder at apt.dat's temporary name is swept in the same way.
    ASSERT_TRUE(createFolders(apt + ".varonel-tmp"));
    // A folder that holds a file is never swept; it stays and is named in the log instead.
    const std::string notes = xp.temp.write("Custom Scenery/P/Earth nav data/apt.dat.varonel-part/notes.txt", "kept");
    EXPECT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    EXPECT_EQ(slurp(apt), ORIGINAL);
    EXPECT_EQ(slurp(plugin + "/ftg_manifest.json"), "[]");
    EXPECT_FALSE(exists(plugin + "/ftg_manifest.json.varonel-part"));
    EXPECT_FALSE(exists(apt + ".varonel-tmp"));
    EXPECT_EQ(slurp(notes), "kept");
    // The warning must appear exactly once, not once for each place the name is checked.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "!! " + apt + ".varonel-part is a folder named like a temporary file of Varonel's - " + apt +
                             " cannot be saved while it is there; move it away"),
              1);
}

TEST_F(RestoreTest, ABackupIsPutBackWithoutAWarningWhenThePluginFolderIsGone) {
    // Unrecorded, so the manifest holds no row for it, and then the whole plugin folder is
    // removed.
    std::string apt = cutPack("P", false);
    ASSERT_TRUE(removeFolderTree(plugin));
    EXPECT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    EXPECT_EQ(slurp(apt), ORIGINAL);
    // Finding the backup through the packs alone is normal here, so no line may start with the "!!
    // " warning prefix.
    for (const std::string& line : log) EXPECT_NE(line.rfind("!! ", 0), 0u) << line;
}

TEST_F(RestoreTest, TheSameCutAfterARestorePutsTheEarlierCutBackAndADifferentOneLeavesIt) {
    std::string apt = cutPack("P");
    const std::string cutText = slurp(apt);
    ASSERT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    const std::string earlier = trashPathOf(plugin, apt);
    // After the restore the replaced cut text waits in the trash under earlier.
    ASSERT_TRUE(slurp(earlier) == cutText);

    // Another map (a lead-on line along the first segment only): a cut of its
    // own, the earlier one stays as it was.
    const AirportGeometry shorterLead{{}, {}, {{{47.0, 7.9995}, {47.0, 8.0005}}}, {}, {}};
    std::vector<std::string> claimed;
    CutOutcome outcome = cutAptDat(apt, {{"KAAA", shorterLead}}, claimed, nullptr, plugin);
    ASSERT_TRUE(outcome.ok && outcome.rewritten) << outcome.message;
    EXPECT_NE(slurp(apt), cutText);
    // A cut with different bytes leaves the earlier trash file as it was.
    EXPECT_TRUE(slurp(earlier) == cutText);
    recordCut(plugin, apt, claimed, "r2", "launcher", true);
    ASSERT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    ASSERT_EQ(slurp(apt), ORIGINAL);

    // The first map again gives the earlier cut's bytes: that file is put in place.
    outcome = cutAptDat(apt, {{"KAAA", leadAlong(47.0)}}, claimed, nullptr, plugin);
    ASSERT_TRUE(outcome.ok && outcome.rewritten) << outcome.message;
    EXPECT_TRUE(slurp(apt) == cutText);
    EXPECT_FALSE(exists(earlier));
    recordCut(plugin, apt, claimed, "r1", "launcher", true);
    ASSERT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    EXPECT_EQ(slurp(apt), ORIGINAL);
    // The restore sends the cut text to the trash again, under the same path.
    EXPECT_TRUE(slurp(earlier) == cutText);
}

TEST_F(RestoreTest, AFailedCopyBackKeepsBackupMarkAndRows) {
    std::string apt = cutPack("P");
    std::string cutText = slurp(apt);
    // With every rename refused, neither the rename of the backup nor the copy back can finish.
    setFaultHook([](FileOp op, const std::string&) { return op == FileOp::RENAME; });
    CutOutcome outcome = restoreAptDat(apt, plugin);
    setFaultHook(nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.message, "restore copy failed");
    EXPECT_EQ(slurp(apt), cutText);
    EXPECT_EQ(slurp(apt + ".varonel-orig"), ORIGINAL);
    EXPECT_TRUE(readCutMark(apt).valid);
    // The cut text, the backup, a valid mark and the row all stay, so a later restore finds
    // everything as before.
    EXPECT_EQ(Manifest::read(plugin).files(), std::vector<std::string>{apt});
}

TEST_F(RestoreTest, TheAuditAccountsForEveryBackupTheManifestMisses) {
    std::string recorded = cutPack("Recorded");
    // The four unrecorded packs each show one audit case: orphan keeps its mark, left is then
    // changed, unknown loses its mark, missing loses its file.
    std::string orphan = cutPack("Orphan", false);
    std::string left = cutPack("Left", false);
    writeWholeFile(left, "updated\n");
    std::string unknown = cutPack("Unknown", false);
    removeCutMark(unknown);
    std::string missing = cutPack("Missing", false);
    removeFile(missing);

    RestoreReport report = restoreAll({xp.root(), plugin}, {sink, {}, {}});
    int tried = report.tried;
    // Audit lines come first in the order the packs were made, then one restored line for each
    // file put back.
    EXPECT_EQ(log,
              (std::vector<std::string>{
                  "   orphan    " + orphan + " - a backup with no manifest row; putting it back",
                  "   left      " + left + " - changed since we suppressed it; our copy stays at .varonel-orig",
                  "   unknown   " + unknown + " - a backup with no suppression mark; restore it by hand if it is ours",
                  "   MISSING   " + missing + " - no apt.dat, only our backup; putting it back",
                  "   restored  " + recorded + "  - restored original apt.dat",
                  "   restored  " + orphan + "  - restored original apt.dat",
                  "   restored  " + missing + "  - restored original apt.dat",
              }));
    // Left and unknown are named but not tried, so three files are tried.
    EXPECT_EQ(tried, 3);
    EXPECT_EQ(report.failures, 0);
    for (const std::string& apt : {recorded, orphan, missing}) EXPECT_EQ(slurp(apt), ORIGINAL) << apt;
    for (const std::string& apt : {left, unknown}) EXPECT_EQ(slurp(apt + ".varonel-orig"), ORIGINAL) << apt;

    // The same work without a log.
    EXPECT_EQ(restoreAll({xp.root(), plugin}).tried, 0);
}

TEST_F(RestoreTest, TheTakenRecordStaysOnlyWhileAFailedFileStillCarriesTheCut) {
    struct Case {
        const char* situation;
        // Every rename is refused, so the copy back fails and the cut text stays in place.
        bool failRenames;    // the copy back fails: the cut stays in place
        bool changeTheFile;  // refused: the file is somebody else's now
        bool recordKept;
    };
    const Case cases[] = {
        {"all restored", false, false, false},
        {"refused, cut no longer there", false, true, false},
        {"copy back failed, cut still there", true, false, true},
    };
    for (const Case& c : cases) {
        std::string apt = cutPack(c.situation);
        // Writing other text makes the file differ from its mark, so the restore refuses it.
        if (c.changeTheFile) writeWholeFile(apt, "updated\n");
        // Written fresh each case, because an earlier case may have removed it.
        writeTakenRecordFile();
        if (c.failRenames) setFaultHook([](FileOp op, const std::string&) { return op == FileOp::RENAME; });
        RestoreReport report = restoreAll({xp.root(), plugin});
        setFaultHook(nullptr);
        // Both the refusal and the failed copy count as one failure.
        EXPECT_EQ(report.failures, c.failRenames || c.changeTheFile ? 1 : 0) << c.situation;
        // The record survives only while a file still holds cut text; a refused file no longer
        // does.
        EXPECT_EQ(takenRecordExists(), c.recordKept) << c.situation;
        // What failed is cleared away, so the next case starts clean.
        removeFile(apt + ".varonel-orig");
        removeCutMark(apt);
        dropRows(plugin, apt);
    }
}

TEST_F(RestoreTest, WithNothingSuppressedTheTakenRecordIsLeftAlone) {
    writeTakenRecordFile();
    RestoreReport report = restoreAll({xp.root(), plugin}, {sink, {}, {}});
    EXPECT_EQ(report.tried, 0);
    EXPECT_EQ(report.failures, 0);
    // With nothing tried, the restore leaves the taken record and logs nothing.
    EXPECT_TRUE(takenRecordExists());
    EXPECT_TRUE(log.empty());
}

TEST_F(RestoreTest, OutdatedCopiesAreTheBackupsWhoseFileChangedSinceTheCut) {
    std::string current = cutPack("Current");
    // Has its mark and row, and its text no longer matches the mark.
    std::string changed = cutPack("Changed");
    writeWholeFile(changed, "updated\n");
    std::string unlisted = cutPack("Unlisted");  // found only through the manifest
    writeWholeFile(unlisted, "updated\n");
    removeCutMark(unlisted);
    // Drops Unlisted's ini line (the last one added) and puts a comment line in its place, so the
    // packs no longer lead to it.
    xp.iniLines.pop_back();
    xp.addIniLine("# no longer listed");
    // Changed but with no mark and no row, so nothing ties its backup to a cut and it is not
    // listed.
    std::string noRecord = cutPack("NoRecord", false);
    removeCutMark(noRecord);
    writeWholeFile(noRecord, "updated\n");
    EXPECT_EQ(outdatedCopies({xp.root(), plugin}), (std::vector<std::string>{changed, unlisted}));
    // With an empty X-Plane root both changed copies are still found, so the manifest rows alone
    // are enough to find them.
    EXPECT_EQ(outdatedCopies({"", plugin}), (std::vector<std::string>{changed, unlisted}));
    (void)current;
}

TEST_F(RestoreTest, APipeInPlaceOfAnAptDatOrOfTheIniNeverHangsAndIsNamed) {
#ifdef _WIN32
    GTEST_SKIP() << "mkfifo makes a POSIX pipe; Windows puts no pipes in folders";
#endif
    std::string cut = cutPack("Cut");
    std::string pipe = xp.temp / "Custom Scenery/Pipe/Earth nav data/apt.dat";
    xp.addIniLine("SCENERY_PACK Custom Scenery/Pipe/");
    createFolders(xp.temp / "Custom Scenery/Pipe/Earth nav data");
    // The exit code must be 0, so the pipe exists before any restore runs.
    ASSERT_EQ(startProgram({"/usr/bin/mkfifo", pipe}, "", true, 10000).exitCode, 0);

    // Nobody ever writes into the pipe: a reader that opened it would wait for ever.
    EXPECT_EQ(restoreAll({xp.root(), plugin}, {sink, {}, {}}).tried, 1);
    // The pipe does not stop the cut pack from being restored.
    EXPECT_EQ(slurp(cut), ORIGINAL);
    EXPECT_TRUE(std::find(log.begin(), log.end(),
                          "!! " + pipe + " is not a regular file (a pipe or a device?) - it was left alone") !=
                log.end());

    const std::string ini = xp.temp / "Custom Scenery/scenery_packs.ini";
    // The ini file is replaced by a pipe to show the same check applies where the packs are
    // listed.
    removeFile(ini);
    ASSERT_EQ(startProgram({"/usr/bin/mkfifo", ini}, "", true, 10000).exitCode, 0);
    log.clear();
    restoreAll({xp.root(), plugin}, {sink, {}, {}});
    // The warning about the ini comes first, before anything else is logged.
    EXPECT_EQ(log.front(), "!! " + ini + " is not a regular file (a pipe or a device?) - it was left alone");
}

}  // namespace

}  // namespace varonel
