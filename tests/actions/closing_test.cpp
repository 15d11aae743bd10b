// Closing the window (or a signal to the tool) while a task may be changing
// files: the program never ends mid-pass, and a second close does not leave
// the pilot waiting for long.
#include <gtest/gtest.h>

#include "actions/closing.h"
#include "core/app_state.h"

namespace varonel {

namespace {

// A running task in the state the test names; all cleared when it goes.
struct RunningTask {
    RunningTask(bool changingFiles) {
        appState.taskBusy = true;
        appState.changingFiles = changingFiles;
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.taskCancellable = true;
    }
    ~RunningTask() {
        appState.taskBusy = false;
        appState.changingFiles = false;
        appState.cancelRequested = false;
        std::lock_guard<std::mutex> lock(stateMutex);
        appState.taskCancellable = false;
    }
};

}  // namespace

TEST(Closing, WithNoTaskOrOneThatChangesNoFilesTheProgramEndsAtOnce) {
    Closing idle;
    EXPECT_TRUE(closeRequested(idle, 0));
    RunningTask checking(false);
    Closing closing;
    EXPECT_TRUE(closeRequested(closing, 0));
    EXPECT_FALSE(appState.cancelRequested);
}

TEST(Closing, APassIsAskedToStopAndTheProgramEndsWhenItHas) {
    Closing closing;
    {
        RunningTask pass(true);
        EXPECT_FALSE(closeRequested(closing, 10));
        EXPECT_TRUE(appState.cancelRequested);
        EXPECT_FALSE(mayEndNow(closing, 10));
        EXPECT_FALSE(mayEndNow(closing, 100)) << "one close waits as long as the pass needs";
        EXPECT_EQ(closingText("suppressing", closing),
                  "Closing once suppressing has stopped at a safe point - close again to leave it to the next start.");
    }
    EXPECT_TRUE(mayEndNow(closing, 100));
}

TEST(Closing, ASecondCloseAsksOnceMoreThenEndsAFewSecondsLaterAtTheLatest) {
    RunningTask pass(true);
    Closing closing;
    EXPECT_FALSE(closeRequested(closing, 10));
    appState.cancelRequested = false;  // as if the task had not heard it yet
    EXPECT_FALSE(closeRequested(closing, 11));
    EXPECT_TRUE(appState.cancelRequested);
    EXPECT_FALSE(mayEndNow(closing, 11 + CLOSE_GRACE_SECONDS - 0.1));
    EXPECT_TRUE(mayEndNow(closing, 11 + CLOSE_GRACE_SECONDS));
    EXPECT_EQ(closingText("suppressing", closing), "Closing in a few seconds, whether or not suppressing has stopped.");
}

}  // namespace varonel
