// The frame loop's rests, as both windows follow them: how long a turn waits
// for events and whether it draws. An idle launcher must not spin a core, and
// a busy one must keep its progress live.
#include <gtest/gtest.h>

#include "ui/frame_pacing.h"

namespace varonel {

namespace {

bool news = false;
int refreshes = 0;
bool fakeRefresh() {
    ++refreshes;
    return news;
}

// Runs turns a millisecond apart from `start`, as a loop with no news would, and
// counts the frames drawn.
int framesDrawn(FramePacing& pacing, int turns, bool busy, double start) {
    int drawn = 0;
    for (int i = 0; i < turns; ++i) drawn += pacing.drawsThisTurn(busy, false, false, start + i * 0.001, fakeRefresh);
    return drawn;
}

struct FramePacingTest : ::testing::Test {
    void SetUp() override {
        news = false;
        refreshes = 0;
    }
};

TEST_F(FramePacingTest, AnIdleWindowDrawsAFewFramesThenWaitsForTheNextRefresh) {
    FramePacing pacing(false, 10.0);
    EXPECT_EQ(framesDrawn(pacing, 10, false, 10.0), FRAMES_AFTER_INPUT);
    EXPECT_EQ(refreshes, 1) << "the first turn refreshes";
    EXPECT_NEAR(pacing.waitSeconds(false, false, 10.5), REFRESH_SECONDS - 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(pacing.waitSeconds(false, true, 10.5), TICK_SECONDS) << "an open dialog is polled";
    EXPECT_DOUBLE_EQ(pacing.waitSeconds(false, false, 15.0), 0.01) << "an overdue refresh still waits a little";
}

TEST_F(FramePacingTest, InputAndTheEndOfATaskEachEarnAFewFrames) {
    FramePacing pacing(false, 10.0);
    framesDrawn(pacing, 10, false, 10.0);
    EXPECT_TRUE(pacing.drawsThisTurn(false, false, true, 10.1, fakeRefresh));
    EXPECT_DOUBLE_EQ(pacing.waitSeconds(false, false, 10.1), 0.0) << "the frames after input do not wait";
    EXPECT_EQ(framesDrawn(pacing, 10, false, 10.1), FRAMES_AFTER_INPUT - 1);

    EXPECT_EQ(framesDrawn(pacing, 5, true, 10.2), 5) << "a running task draws every turn";
    EXPECT_DOUBLE_EQ(pacing.waitSeconds(true, false, 10.2), BUSY_FRAME_SECONDS);
    EXPECT_EQ(framesDrawn(pacing, 10, false, 10.3), FRAMES_AFTER_INPUT) << "the finished task's result is shown";
}

TEST_F(FramePacingTest, TheQuickRefreshRedrawsOnlyForNewsAndWaitsForATask) {
    FramePacing pacing(false, 10.0);
    framesDrawn(pacing, 10, false, 10.0);
    EXPECT_FALSE(pacing.drawsThisTurn(false, false, false, 12.5, fakeRefresh));
    EXPECT_EQ(refreshes, 2);
    news = true;
    EXPECT_TRUE(pacing.drawsThisTurn(false, false, false, 15.0, fakeRefresh));
    EXPECT_EQ(refreshes, 3);
    pacing.drawsThisTurn(true, false, false, 17.5, fakeRefresh);
    EXPECT_EQ(refreshes, 3) << "no refresh while a task runs";
}

TEST_F(FramePacingTest, TheBusyScreenshotWaitsASecondIntoTheTask) {
    FramePacing pacing(false, 10.0);
    pacing.shot.path = "unused.png";
    pacing.shot.when = "busy";
    int written = 0;
    const auto write = [](const std::string&) { return true; };
    pacing.drawsThisTurn(true, false, false, 10.0, fakeRefresh);
    written += pacing.screenshotTaken(true, 10.5, write);
    EXPECT_EQ(written, 0);
    written += pacing.screenshotTaken(true, 11.5, write);
    EXPECT_EQ(written, 1);
}

}  // namespace

}  // namespace varonel
