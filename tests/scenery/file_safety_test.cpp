// Whatever single file operation fails during a cut or a restore, the user's
// apt.dat is afterwards either its original or its complete cut version, the
// backup (when there is one) holds the original, and a following restore
// brings the original back - or, where the user must decide, the backup still
// holds it and the log says so.
#include <gtest/gtest.h>

#include <functional>

#include "core/platform.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"
#include "scenery/rewrite.h"
#include "scenery/safe_copy.h"
#include "tests/scenery/file_checks.h"
#include "tests/scenery/scenery_fixture.h"
#include "tests/support/fault_injector.h"
#include "tests/support/manifest_file.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

namespace {

const std::string ORIGINAL = aptDatText(litAirport("KAAA", 47.0, "\r\n") + litAirport("KBBB", 48.0, "\r\n"), "\r\n");
const FileAirports FIRST_CUT = {{"KAAA", leadAlong(47.0)}};
const FileAirports SECOND_CUT = {{"KAAA", leadAlong(47.0)}, {"KBBB", leadAlong(48.0)}};

// With and without hard links (file systems such as FAT and exFAT have none).
struct FileSafetyTest : ::testing::TestWithParam<bool> {
    XPlaneFolder xp;
    std::string plugin = xp.pluginFolder();
    std::string apt = xp.addPack("Pack", ORIGINAL);
    std::string backup = apt + ".varonel-orig";

    void SetUp() override {
        if (!GetParam()) unsupportedFileOps = {FileOp::LINK};
    }
    void TearDown() override { unsupportedFileOps.clear(); }

    // The pass's work on one file: cut it, record it when it was rewritten.
    void cutAsThePassDoes(const FileAirports& airports) {
        std::vector<std::string> claimed;
        CutOutcome outcome = cutAptDat(apt, airports, claimed, nullptr, plugin);
        if (outcome.ok && outcome.rewritten) recordCut(plugin, apt, claimed, "r1", "launcher", true);
    }

    // Back to the untouched installation, then the given cuts without faults.
    void startFrom(std::initializer_list<const FileAirports*> cuts) {
        for (const std::string& path : {backup, cutMarkPathOf(apt), plugin + "/ftg_manifest.json"}) removeFile(path);
        xp.addIniLine("");  // rewrites scenery_packs.ini
        xp.temp.write("Custom Scenery/Pack/Earth nav data/apt.dat", ORIGINAL);
        for (const FileAirports* airports : cuts) cutAsThePassDoes(*airports);
    }

    std::string cutVersion(std::initializer_list<const FileAirports*> cuts) {
        startFrom(cuts);
        return slurp(apt);
    }

    // The state after a faulted run, then the recovery a later restore gives.
    void checkAfter(const FaultInjector& fault, const std::vector<std::string>& allowed) {
        const std::string why = fault.describe();
        std::string now = slurp(apt);
        EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), now) != allowed.end()) << why;
        if (exists(backup)) {
            EXPECT_TRUE(slurp(backup) == ORIGINAL) << why;
        }
        EXPECT_TRUE(leftoverExplained(temporaryFilesUnder(xp.temp.path()), fault)) << why;

        std::vector<std::string> log;
        restoreAll({xp.root(), plugin}, {[&](const std::string& line) { log.push_back(line); }, {}, {}});
        EXPECT_TRUE(temporaryFilesUnder(xp.temp.path()).empty()) << why << ": the restore sweeps what a run left";
        if (slurp(apt) == ORIGINAL) return;
        // Left to the user: the backup still holds the original and the log names the file.
        EXPECT_TRUE(slurp(backup) == ORIGINAL) << why;
        bool named = std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(apt) != std::string::npos &&
                   (line.rfind("   FAILED", 0) == 0 || line.rfind("   left", 0) == 0 ||
                    line.rfind("   unknown", 0) == 0);
        });
        EXPECT_TRUE(named) << why;
    }
};

TEST_P(FileSafetyTest, AFirstCutInterruptedAtAnyStepLosesNothing) {
    const std::string cut = cutVersion({&FIRST_CUT});
    startFrom({});
    int runs = forEachFault([&] { cutAsThePassDoes(FIRST_CUT); },
                            [&](const FaultInjector& fault) {
                                checkAfter(fault, {ORIGINAL, cut});
                                startFrom({});
                            });
    EXPECT_GT(runs, 10);
}

TEST_P(FileSafetyTest, ASecondCutInterruptedAtAnyStepLosesNothing) {
    const std::string once = cutVersion({&FIRST_CUT});
    const std::string twice = cutVersion({&FIRST_CUT, &SECOND_CUT});
    startFrom({&FIRST_CUT});
    forEachFault([&] { cutAsThePassDoes(SECOND_CUT); },
                 [&](const FaultInjector& fault) {
                     checkAfter(fault, {once, twice});
                     startFrom({&FIRST_CUT});
                 });
}

TEST_P(FileSafetyTest, ARestoreInterruptedAtAnyStepLosesNothing) {
    const std::string cut = cutVersion({&FIRST_CUT});
    startFrom({&FIRST_CUT});
    int runs = forEachFault(
        [&] {
            restoreAll({xp.root(), plugin});
        },
        [&](const FaultInjector& fault) {
            checkAfter(fault, {ORIGINAL, cut});
            startFrom({&FIRST_CUT});
        });
    EXPECT_GT(runs, 5);
}

TEST_P(FileSafetyTest, ARestoreOfACutThatStoppedHalfWayLosesNothing) {
    // The launcher stopped after the backup and its pending mark.
    startFrom({});
    auto arrange = [&] {
        ASSERT_TRUE(linkOrCopy(apt, backup));
        writeCutMark(apt, PENDING_MARK_SIZE, 0);
    };
    arrange();
    forEachFault(
        [&] {
            restoreAll({xp.root(), plugin});
        },
        [&](const FaultInjector& fault) {
            checkAfter(fault, {ORIGINAL});
            startFrom({});
            arrange();
        });
}

// A restore of several files saves the manifest once, after them all: a
// fault at any step, that save included, leaves every file its original or
// its cut version, and a restore afterwards gives every original back.
TEST_P(FileSafetyTest, ARestoreOfManyFilesInterruptedAtAnyStepLosesNothing) {
    const std::string cut = cutVersion({&FIRST_CUT});
    std::vector<std::string> apts = {apt};
    for (const char* name : {"Second", "Third"}) apts.push_back(xp.addPack(name, ORIGINAL));
    auto cutAll = [&] {
        startFrom({});
        for (const std::string& path : apts) {
            removeFile(path + ".varonel-orig");
            removeCutMark(path);
            ASSERT_TRUE(writeWholeFile(path, ORIGINAL));
            std::vector<std::string> claimed;
            CutOutcome outcome = cutAptDat(path, FIRST_CUT, claimed, nullptr, plugin);
            ASSERT_TRUE(outcome.ok && outcome.rewritten) << outcome.message;
            recordCut(plugin, path, claimed, "r1", "launcher", true);
        }
    };
    cutAll();
    int runs = forEachFault(
        [&] {
            restoreAll({xp.root(), plugin});
        },
        [&](const FaultInjector& fault) {
            const std::string why = fault.describe();
            for (const std::string& path : apts) {
                const std::string now = slurp(path);
                EXPECT_TRUE(now == ORIGINAL || now == cut) << why << " " << path;
                if (exists(path + ".varonel-orig")) {
                    EXPECT_TRUE(slurp(path + ".varonel-orig") == ORIGINAL) << why;
                }
            }
            std::vector<std::string> log;
            restoreAll({xp.root(), plugin}, {[&](const std::string& line) { log.push_back(line); }, {}, {}});
            EXPECT_TRUE(temporaryFilesUnder(xp.temp.path()).empty()) << why;
            for (const std::string& path : apts) {
                if (slurp(path) == ORIGINAL) continue;
                // Left to the user: the backup still holds the original and the log names the file.
                EXPECT_TRUE(slurp(path + ".varonel-orig") == ORIGINAL) << why << " " << path;
                EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                        [&](const std::string& line) {
                                            return line.find(path) != std::string::npos &&
                                                   line.rfind("   FAILED", 0) == 0;
                                        }))
                    << why << " " << path;
            }
            cutAll();
        });
    EXPECT_GT(runs, 15);
}

// Where a full disk shows: creating, writing, flushing or closing a file,
// making a link or a folder entry.
const std::set<FileOp> FULL_DISK_OPS = {FileOp::OPEN, FileOp::WRITE,  FileOp::FLUSH,        FileOp::CLOSE,
                                        FileOp::LINK, FileOp::RENAME, FileOp::CREATE_FOLDER};

TEST_P(FileSafetyTest, AFullDiskDuringACutOrARestoreLeavesNoTemporaryFileAndACleanRestoreGivesTheOriginal) {
    const std::string cut = cutVersion({&FIRST_CUT});
    struct Case {
        const char* name;
        std::function<void()> run;
        std::initializer_list<const FileAirports*> from;
    } cases[] = {
        {"cut", [&] { cutAsThePassDoes(FIRST_CUT); }, {}},
        {"restore",
         [&] {
             restoreAll({xp.root(), plugin});
         },
         {&FIRST_CUT}},
    };
    for (const Case& c : cases) {
        startFrom(c.from);
        int runs = forEachFault(
            c.run,
            [&](const FaultInjector& fault) {
                const std::string why = std::string(c.name) + ": " + fault.describe();
                const std::string now = slurp(apt);
                EXPECT_TRUE(now == ORIGINAL || now == cut) << why;
                EXPECT_TRUE(temporaryFilesUnder(xp.temp.path()).empty()) << why;
                restoreAll({xp.root(), plugin});
                EXPECT_TRUE(slurp(apt) == ORIGINAL) << why << ": a clean restore gives the original back";
                EXPECT_FALSE(exists(backup)) << why;
                startFrom(c.from);
            },
            FULL_DISK_OPS, FaultError::NO_SPACE);
        EXPECT_GT(runs, 2) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, FileSafetyTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "withHardLinks" : "copyingWithoutLinks";
                         });

}  // namespace

}  // namespace varonel
