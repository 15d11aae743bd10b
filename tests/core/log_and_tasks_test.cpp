// The shared log and the one background task.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/app_state.h"

namespace varonel {

namespace {

struct LogAndTasks : ::testing::Test {
    void SetUp() override {
        // Any task left from an earlier test gets up to 5000 ms to finish before the log is
        // cleared, so it cannot add lines after the clear. The clear itself takes stateMutex
        // because the log is shared with tasks.
        ASSERT_TRUE(waitUntilIdle(5000));
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.logLines.clear();
    }
    // Waiting again at the end keeps a task started in this test from running into the next one.
    void TearDown() override { waitUntilIdle(5000); }
};

TaskResult succeed() { return {}; }

}  // namespace

TEST_F(LogAndTasks, TheLogKeepsTheNewest400Lines) {
    for (int i = 1; i <= 401; ++i) LOG("line " + std::to_string(i));
    auto lines = logSnapshot();
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 401");
}

// appendLogLocked is called with stateMutex already held. It may leave 401 lines, and the next LOG
// trims only one line, so the count stays 401 rather than falling back to 400.
TEST_F(LogAndTasks, ALockedAppendOverTheLimitIsTrimmedOnlyOneLineAtATime) {
    for (int i = 1; i <= 400; ++i) LOG("line " + std::to_string(i));
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appendLogLocked("locked");
    }
    EXPECT_EQ(logSnapshot().size(), 401u);
    LOG("next");
    auto lines = logSnapshot();
    EXPECT_EQ(lines.size(), 401u);
    EXPECT_EQ(lines.back(), "next");
}

// A line with a newline is not split, and an empty line is kept as one entry.
TEST_F(LogAndTasks, LinesAreStoredExactlyAsGiven) {
    LOG("two\nlines");
    LOG("");
    auto lines = logSnapshot();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "two\nlines");
    EXPECT_EQ(lines[1], "");
}

TEST_F(LogAndTasks, ASecondRequestWhileATaskRunsIsDroppedSilently) {
    std::atomic<bool> release{false};
    std::atomic<int> secondRan{0};
    // The first task spins until release is set, so it is still running when the second is
    // requested.
    run("first",
        [&](const Installation&) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return TaskResult{};
        },
        {});
    // This call comes while "first" is busy, so it is dropped: its body never runs and no log line
    // records it.
    run("second",
        [&](const Installation&) {
            ++secondRan;
            return TaskResult{};
        },
        {});
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_EQ(appState.taskLabel, "first");
    }
    release = true;
    ASSERT_TRUE(waitUntilIdle(5000));
    EXPECT_EQ(secondRan, 0);
    EXPECT_TRUE(logSnapshot().empty());
}

// run gives the task the installation as it was when the task started. A later change to
// appState.installation does not reach the task.
TEST_F(LogAndTasks, ATaskWorksOnTheInstallationItStartedWithWhateverBrowseDoesMeanwhile) {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation = installationAt("/first/X-Plane 12/");
    }
    std::atomic<bool> release{false};
    Installation seen;
    run("restoring",
        [&](const Installation& installation) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            seen = installation;
            return TaskResult{};
        },
        {});
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.installation = installationAt("/second/X-Plane 12/");
    }
    release = true;
    ASSERT_TRUE(waitUntilIdle(5000));
    EXPECT_EQ(seen.xplaneRoot, "/first/X-Plane 12/");
    // The plugin folder is derived from the root as root + "Resources/plugins/Varonel", with no
    // trailing slash.
    EXPECT_EQ(seen.pluginFolder, "/first/X-Plane 12/Resources/plugins/Varonel");
    std::lock_guard<std::mutex> lock(stateMutex);
    // Resetting the shared installation keeps later tests from starting with this one's folder.
    appState.installation = Installation{};
}

TEST_F(LogAndTasks, TheRefreshRunsAfterTheTaskAndTheOutcomeIsKeptBeforeTheBusyFlagDrops) {
    struct Seen {
        bool busy = false;
        std::string label;
        bool outcomeYet = true;
    };
    const TaskResult outcomes[] = {{true, ""}, {false, "no answer from 127.0.0.1"}};
    for (const TaskResult& outcome : outcomes) {
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            // The "stale" marker shows whether the outcome had been stored by the time the refresh
            // ran.
            appState.lastResult = {true, "stale"};
        }
        Seen seen;
        std::atomic<int> refreshes{0};
        run(
            "quiet", [&](const Installation&) { return outcome; },
            [&] {
                // taskBusy is atomic and is read without the mutex; the label and result need
                // stateMutex.
                seen.busy = appState.taskBusy.load();
                std::lock_guard<std::mutex> lock(stateMutex);
                seen.label = appState.taskLabel;
                seen.outcomeYet = appState.lastResult.message != "stale";
                ++refreshes;
            });
        ASSERT_TRUE(waitUntilIdle(5000));
        EXPECT_EQ(refreshes, 1);
        // At refresh time the task is still marked busy under its label and lastResult is still
        // "stale". Only after the refresh are the outcome stored and the label cleared, and then
        // busy drops, which is when waitUntilIdle returns.
        EXPECT_TRUE(seen.busy);
        EXPECT_EQ(seen.label, "quiet");
        EXPECT_FALSE(seen.outcomeYet) << "the panel must not see the outcome with a stale status";
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_EQ(appState.taskLabel, "");
        EXPECT_EQ(appState.lastResult.ok, outcome.ok);
        EXPECT_EQ(appState.lastResult.message, outcome.message);
    }
}

TEST_F(LogAndTasks, AnExceptionInATaskIsLoggedBecomesAFailedOutcomeAndTheLauncherGoesOn) {
    std::atomic<int> refreshes{0};
    // The exception message appears in the log with a "!! " prefix and as the failed outcome's
    // message without it. The refresh still runs once and busy still drops.
    run(
        "throws", [](const Installation&) -> TaskResult { throw std::runtime_error("boom"); }, [&] { ++refreshes; });
    ASSERT_TRUE(waitUntilIdle(5000));
    auto lines = logSnapshot();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "!! unexpected error: boom");
    EXPECT_FALSE(appState.taskBusy.load());
    EXPECT_EQ(refreshes, 1);
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_FALSE(appState.lastResult.ok);
    EXPECT_EQ(appState.lastResult.message, "unexpected error: boom");
}

TEST_F(LogAndTasks, ProgressStartsEmptyAndIsClearedWhenTheTaskEnds) {
    // Progress published outside any task stays in appState until the next run clears it at start.
    publishProgress({"cutting", 9, 9, 1, 2});  // left over from a task that never cleared it
    TaskProgress atStart;
    run("cutting",
        [&](const Installation&) {
            {
                std::lock_guard<std::mutex> lock(stateMutex);
                atStart = appState.progress;
            }
            // Progress set during the task is cleared again when the task ends, as the checks
            // below show.
            publishProgress({"cutting", 2, 5, 4 << 20, 100 << 20});
            return succeed();
        },
        {});
    ASSERT_TRUE(waitUntilIdle(5000));
    EXPECT_EQ(atStart.step, "");
    EXPECT_EQ(atStart.fileCount, 0);
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(appState.progress.step, "");
    EXPECT_EQ(appState.progress.fileIndex, 0);
    EXPECT_EQ(appState.progress.bytesTotal, 0);
}

}  // namespace varonel
