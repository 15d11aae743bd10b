/*
 * Decides what a close does while a task runs. It counts the closes in one Closing record, which
 * closeRequested updates and mayEndNow and closingText read.
 */
#include "actions/closing.h"

#include "core/app_state.h"

namespace varonel {

Closing programClosing;

bool closeRequested(Closing& closing, double now) {
    // Ends at once when no task runs. It also ends at once when the task changes no files and this
    // is the first close. Example: closes 0, changingFiles false returns true, while a second
    // close still asks the task to stop.
    if (!appState.taskBusy || (!appState.changingFiles && closing.closes == 0)) return true;
    ++closing.closes;
    requestCancel();
    // Only the second close sets the deadline, and only once, so later closes keep the first
    // endBy.
    if (closing.closes >= 2 && closing.endBy < 0) closing.endBy = now + CLOSE_GRACE_SECONDS;
    return false;
}

bool mayEndNow(const Closing& closing, double now) {
    if (closing.closes == 0) return false;
    return !appState.taskBusy || (closing.endBy >= 0 && now >= closing.endBy);
}

std::string closingText(const std::string& taskLabel, const Closing& closing) {
    if (closing.closes >= 2) return "Closing in a few seconds, whether or not " + taskLabel + " has stopped.";
    return "Closing once " + taskLabel + " has stopped at a safe point - close again to leave it to the next start.";
}

}  // namespace varonel
