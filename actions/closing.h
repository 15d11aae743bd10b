#pragma once
// What closing the window (or a signal to the command-line tool) does while
// a task may be changing files. Ending the process mid-pass would leave cut
// files without their record; instead the task is asked to stop at its next
// safe point (it then rolls back as after any failure) and the program ends
// once it has. A second close asks once more and ends the program a few
// seconds later at the latest: the pass's journal tells the next start.
#include <string>

namespace varonel {

// How long after the second close the program ends whatever the task does.
inline constexpr double CLOSE_GRACE_SECONDS = 3.0;

struct Closing {
    int closes = 0;     // closes seen while files were changing
    double endBy = -1;  // after the second close: the latest end, in seconds
};

// The program's own, touched only by the thread that takes the closes (the
// window's, or the command-line tool's main thread).
extern Closing programClosing;

// A close at `now` (seconds on any steady clock): true when the program may
// end at once (no task changes files). Otherwise asks the task to stop.
bool closeRequested(Closing& closing, double now);

// Whether a program that was asked to close may end now: the task has ended,
// or the second close's grace has passed.
bool mayEndNow(const Closing& closing, double now);

// The line shown while the program waits: what it is finishing.
std::string closingText(const std::string& taskLabel, const Closing& closing);

}  // namespace varonel
