// The lock in the X-Plane folder that every file-changing action holds.
#include "actions/folder_lock.h"
#include "actions/plugin_action.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "actions/restore_actions.h"
#include "actions/suppress_action.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "scenery/manifest.h"
#include "scenery/rewrite.h"
#include "tests/scenery/scenery_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/fault_injector.h"
#include "tests/support/manifest_file.h"
#include "tests/support/programs.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

namespace {

const std::string ORIGINAL = aptDatText(litAirport("KAAA", 47.0));

// Another launcher: a separate process that holds the lock until it is ended.
struct OtherLauncher {
    ChildProgram child;
    explicit OtherLauncher(const std::string& lockFile) {
        int error = 0;
        // One process holds it from start to end, so ending that process ends the lock.
#ifdef _WIN32
        EXPECT_TRUE(startProgramWithOutput({VARONEL_LOCK_HOLDER_PROGRAM, lockFile}, child, error)) << error;
#else
        EXPECT_TRUE(startProgramWithOutput(
            {"/bin/sh", "-c", "exec 9>>\"$0\" && flock --nonblock 9 && echo held && exec sleep 60", lockFile}, child,
            error));
#endif
        std::string line;
        EXPECT_TRUE(readProgramLine(child, line, 10000));
        EXPECT_EQ(line, "held");
    }
    ~OtherLauncher() { stopProgram(child); }
};

// Another user's launcher taking the lock file: the lock holder under
// another user id where we may switch (as root), else under ours. What it
// printed: "held", or why not.
std::string anotherUserTakes(const std::string& lockFile) {
    std::string status;
    readWholeFile("/proc/self/status", status);
    std::vector<std::string> command = {VARONEL_LOCK_HOLDER_PROGRAM, lockFile};
    if (status.find("\nUid:\t0\t") != std::string::npos)
        command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    ChildProgram child;
    int error = 0;
    if (!startProgramWithOutput(command, child, error)) return "not started: " + systemErrorText(error);
    std::string line;
    if (!readProgramLine(child, line, 10000)) line = "no answer";
    stopProgram(child);
    return line;
}

struct FolderLockTest : ::testing::Test {
    XPlaneFolder xp;
    std::string plugin = xp.pluginFolder();
    std::string apt;

    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            appState.installation.xplaneRoot = xp.root();
            appState.installation.pluginFolder = plugin;
            appState.logLines.clear();
        }
        apt = xp.addPack("P", ORIGINAL);
        std::vector<std::string> claimed;
        EXPECT_TRUE(cutAptDat(apt, {{"KAAA", leadAlong(47.0)}}, claimed, nullptr, plugin).rewritten);
        recordCut(plugin, apt, claimed, "r1", "launcher", true);
        // An outdated copy for "Delete the old copies" to remove.
        std::string updated = xp.addPack("Q", ORIGINAL);
        claimed.clear();
        EXPECT_TRUE(cutAptDat(updated, {{"KAAA", leadAlong(47.0)}}, claimed, nullptr, plugin).rewritten);
        recordCut(plugin, updated, claimed, "r1", "launcher", true);
        writeWholeFile(updated, "updated by the pack's installer\n");
    }
};

struct Action {
    const char* name;
    Task run;
};
const Action ACTIONS[] = {
    {"Update & Suppress", [](const Installation& installation) { return updateAndSuppress(installation); }},
    {"Restore originals", restoreOriginals},
    {"Delete the old copies", forgetOutdatedCopies},
    {"Install the plugin", installPluginTask},
};

}  // namespace

TEST_F(FolderLockTest, EveryActionThatChangesFilesIsRefusedWhileAnotherLauncherHoldsTheFolder) {
    OtherLauncher other(folderLockPath(plugin));
    const auto before = filesUnder(xp.root());
    for (const Action& action : ACTIONS) {
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            appState.logLines.clear();
        }
        const TaskResult result = action.run(appState.installation);
        EXPECT_FALSE(result.ok) << action.name;
        EXPECT_EQ(result.message, FOLDER_BUSY_TEXT) << action.name;
        EXPECT_EQ(logSnapshot(), std::vector<std::string>{std::string("!! ") + FOLDER_BUSY_TEXT}) << action.name;
        EXPECT_EQ(filesUnder(xp.root()), before) << action.name;
    }
}

TEST_F(FolderLockTest, ALockLeftByALauncherThatEndedNeverRefuses) {
    {
        OtherLauncher other(folderLockPath(plugin));
        killProgram(other.child);  // as a crash would: the lock file stays behind
    }
    ASSERT_TRUE(exists(folderLockPath(plugin)));
    EXPECT_TRUE(forgetOutdatedCopies(appState.installation).ok);
    EXPECT_TRUE(restoreOriginals(appState.installation).ok);
    EXPECT_EQ(slurp(apt), ORIGINAL);
    // Released after each run: the next action of this same launcher goes on.
    EXPECT_TRUE(restoreOriginals(appState.installation).ok);
}

TEST_F(FolderLockTest, ALockThatCannotBeTakenRefusesWithTheReason) {
    const auto before = filesUnder(xp.root());
    const std::string lockFile = folderLockPath(plugin);
    setFaultHook([&](FileOp op, const std::string& path) { return op == FileOp::OPEN && path == lockFile; },
                 FaultError::ACCESS_DENIED);
    const TaskResult result = restoreOriginals(appState.installation);
    setFaultHook(nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "could not take the lock " + lockFile + " (" +
                                  systemErrorText(systemCodeOf(FaultError::ACCESS_DENIED)) + ") - nothing was changed");
    EXPECT_EQ(filesUnder(xp.root()), before);
}

TEST_F(FolderLockTest, AProgramStartedWhileTheLockIsHeldDoesNotKeepItAfterwards) {
    // The plugin install runs an unpacker while it holds the lock; a copy of
    // the lock left in such a program would refuse every later action.
    const std::string lockFile = folderLockPath(plugin);
    FolderLock lock;
    ASSERT_TRUE(acquireFolderLock(lockFile, lock)) << lock.errorCode;
    AnsweringProgram program;
    int error = 0;
    ASSERT_TRUE(startAnsweringProgram({sleepProgram(), "30"}, program, error)) << error;
    releaseFolderLock(lock);
    { OtherLauncher other(lockFile); }
    askProgramToEnd(program.id);
    readProgramAnswer(program, 1 << 16);
}

// On a shared installation every user who may change the scenery must be
// able to take the lock, whoever made its file, and whatever their umask.
TEST_F(FolderLockTest, ASecondUserTakesTheLockWhateverTheFirstMadeOfItsFile) {
#ifdef _WIN32
    GTEST_SKIP() << "user ids and file modes are POSIX's; the read-only open is tested through the fault seam";
#endif
    namespace fs = std::filesystem;
    const std::string lockFile = folderLockPath(plugin);
    struct Case {
        const char* file;
        fs::perms mode;  // given to the file after it was made; none: as made
    } cases[] = {
        {"made by this launcher", fs::perms::none},
        {"made by an earlier launcher, which only others could read", fs::perms(0644)},
        {"made read-only", fs::perms(0444)},
    };
    for (const Case& c : cases) {
        removeFile(lockFile);
        FolderLock first;
        ASSERT_TRUE(acquireFolderLock(lockFile, first)) << first.errorCode;
        releaseFolderLock(first);
        if (c.mode == fs::perms::none)
            EXPECT_EQ(static_cast<int>(fs::status(lockFile).permissions()), 0666) << "whatever our umask";
        else
            fs::permissions(lockFile, c.mode);
        EXPECT_EQ(anotherUserTakes(lockFile), "held") << c.file;
    }
}

TEST_F(FolderLockTest, ARestoreTakesTheLockInAReadOnlyPluginFolderWhoseLockFileExists) {
    const std::string lockFile = folderLockPath(plugin);
    FolderLock made;
    ASSERT_TRUE(acquireFolderLock(lockFile, made));
    releaseFolderLock(made);
    int lockOpens = 0;
    const auto endsWith = [](const std::string& path, const std::string& tail) {
        return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Nothing can be made, renamed or removed in the folder, and the lock
    // file, another user's, is not ours to write.
    LastingFault readOnly(
        [&](FileOp op, const std::string& path) {
            if (op == FileOp::OPEN && path == lockFile) return ++lockOpens == 1;
            if (path.rfind(plugin, 0) != 0) return false;
            if (op == FileOp::OPEN) return endsWith(path, ".varonel-part") || endsWith(path, ".varonel-tmp");
            return op == FileOp::RENAME || op == FileOp::LINK || op == FileOp::REMOVE || op == FileOp::CREATE_FOLDER;
        },
        FaultError::ACCESS_DENIED);
    restoreOriginals(appState.installation);
    readOnly.disarm();
    EXPECT_EQ(slurp(apt), ORIGINAL);
    for (const std::string& line : logSnapshot()) EXPECT_EQ(line.find("could not take the lock"), std::string::npos);
}

}  // namespace varonel
