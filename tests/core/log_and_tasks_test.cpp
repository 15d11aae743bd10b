// The shared log and the one background task.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/app_state.h"

namespace {

struct LogAndTasks : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(waitUntilIdle(5000));
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.logLines.clear();
        setTaskRefresh(nullptr);
    }
    void TearDown() override {
        waitUntilIdle(5000);
        setTaskRefresh(nullptr);
    }
};

}  // namespace

TEST_F(LogAndTasks, theLogKeepsTheNewest400Lines) {
    for (int i = 1; i <= 401; ++i) LOG("line " + std::to_string(i));
    auto lines = logSnapshot();
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 401");
}

TEST_F(LogAndTasks, aLockedAppendOverTheLimitIsTrimmedOnlyOneLineAtATime) {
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

TEST_F(LogAndTasks, linesAreStoredExactlyAsGiven) {
    LOG("two\nlines");
    LOG("");
    auto lines = logSnapshot();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "two\nlines");
    EXPECT_EQ(lines[1], "");
}

TEST_F(LogAndTasks, aSecondRequestWhileATaskRunsIsDroppedSilently) {
    std::atomic<bool> release{false};
    std::atomic<int> secondRan{0};
    run("first", [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    run("second", [&] { ++secondRan; });
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        EXPECT_EQ(appState.taskLabel, "first");
    }
    release = true;
    ASSERT_TRUE(waitUntilIdle(5000));
    EXPECT_EQ(secondRan, 0);
    EXPECT_TRUE(logSnapshot().empty());
}

TEST_F(LogAndTasks, theFullRefreshRunsAfterTheTaskAndBeforeTheBusyFlagDrops) {
    std::atomic<bool> busyDuringRefresh{false};
    std::string labelDuringRefresh;
    std::atomic<int> refreshes{0};
    setTaskRefresh([&] {
        busyDuringRefresh = appState.taskBusy.load();
        std::lock_guard<std::mutex> lock(stateMutex);
        labelDuringRefresh = appState.taskLabel;
        ++refreshes;
    });
    run("quiet", [] {});
    ASSERT_TRUE(waitUntilIdle(5000));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(busyDuringRefresh);
    EXPECT_EQ(labelDuringRefresh, "quiet");
    std::lock_guard<std::mutex> lock(stateMutex);
    EXPECT_EQ(appState.taskLabel, "");
}

TEST_F(LogAndTasks, anExceptionInATaskIsLoggedAndTheLauncherGoesOn) {
    run("throws", [] { throw std::runtime_error("boom"); });
    ASSERT_TRUE(waitUntilIdle(5000));
    auto lines = logSnapshot();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "!! unexpected error: boom");
    EXPECT_FALSE(appState.taskBusy.load());
}
