// Only one launcher at a time, per user.
#include <gtest/gtest.h>

#include "core/platform.h"
#include "core/single_instance.h"
#include "tests/support/child_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// Each case its own runtime folder: this process keeps every lock it takes.
struct SingleInstanceTest : ::testing::Test {
    TempFolder tmp;
    ScopedEnv env;
    // The lock file sits in tmp because SetUp points XDG_RUNTIME_DIR there; the flock tests lock
    // this same path.
    std::string lockFile = tmp / (std::string(SINGLE_INSTANCE_NAME) + ".lock");

    void SetUp() override { env.set("XDG_RUNTIME_DIR", tmp.path()); }
};

// The first call's lock is kept for the rest of the process, so the second call finds it held and
// fails even with three attempts.
TEST_F(SingleInstanceTest, ASecondLauncherGivesUpAfterItsAttempts) {
    EXPECT_TRUE(takeSingleInstance(1, 1));
    EXPECT_FALSE(takeSingleInstance(3, 1));
}

TEST_F(SingleInstanceTest, ALockFileLeftByALauncherThatEndedNeverRefuses) {
#ifdef _WIN32
    GTEST_SKIP() << "the lock is a file held with flock here; on Windows it is a named mutex, which ends with its holder";
#endif
    // A launcher that took the lock and ended (as a crash would) leaves the file.
    StartResult ended = startProgram({"/usr/bin/flock", lockFile, "/bin/true"}, "", true, 10000);
    ASSERT_EQ(ended.exitCode, 0);
    ASSERT_TRUE(exists(lockFile));
    EXPECT_TRUE(takeSingleInstance(1, 1));
}

TEST_F(SingleInstanceTest, ALockHeldByARunningLauncherRefuses) {
#ifdef _WIN32
    GTEST_SKIP() << "the lock is a file held with flock here; on Windows it is a named mutex, which ends with its holder";
#endif
    ChildProgram holder;
    int error = 0;
    // The child prints "held" only after flock has the lock. Reading that line first ensures the
    // take below does not run before the lock exists.
    ASSERT_TRUE(startProgramWithOutput({"/usr/bin/flock", lockFile, "/bin/sh", "-c", "echo held; sleep 30"}, holder,
                                       error))
        << error;
    std::string line;
    ASSERT_TRUE(readProgramLine(holder, line, 10000));
    ASSERT_EQ(line, "held");
    EXPECT_FALSE(takeSingleInstance(2, 1));
    // Ends the child so its 30-second sleep does not outlive the test.
    stopProgram(holder);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheLockIsTheUsersOwnNotOneSharedByAllUsers) {
#ifdef _WIN32
    GTEST_SKIP() << "the lock is a file held with flock here; on Windows it is a named mutex, which ends with its holder";
#endif
    // With both runtime variables unset, runtimeFolder() falls back to XDG_DATA_HOME plus
    // "Varonel". The second take fails because this process still holds the first lock.
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("LOCALAPPDATA", std::nullopt);
    env.set("XDG_DATA_HOME", tmp / "data");
    ASSERT_EQ(runtimeFolder(), tmp / "data/Varonel");
    EXPECT_TRUE(takeSingleInstance(1, 1));
    EXPECT_TRUE(exists(tmp / ("data/Varonel/" + std::string(SINGLE_INSTANCE_NAME) + ".lock")));
    EXPECT_FALSE(takeSingleInstance(1, 1));
}

}  // namespace

}  // namespace varonel
