#include "apps/cli_run.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "actions/closing.h"
#include "core/app_state.h"
#include "core/platform.h"
#include "core/single_instance.h"

namespace varonel {

namespace {

// Whether the progress line is on the terminal now (it is wiped before log
// lines are printed, so the two never run into each other).
bool progressShown = false;

void wipeProgress() {
    if (!progressShown) return;
    std::fputs("\r\033[K", stderr);
    progressShown = false;
}

void showProgress() {
    std::string label;
    TaskProgress progress;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        label = appState.taskLabel;
        progress = appState.progress;
    }
    if (label.empty()) return;
    std::fprintf(stderr, "\r\033[K%s", progressText(label, progress).c_str());
    std::fflush(stderr);
    progressShown = true;
}

std::string megabytes(int64_t bytes) { return std::to_string((bytes + (1 << 19)) >> 20); }

// Ctrl-C, SIGTERM or a closed terminal while a task runs: a task that changes files is asked to
// stop at its next safe point and the tool ends when it has (a second one
// ends it a few seconds later at the latest); any other task ends with the
// tool at once, as Ctrl-C always did.
volatile std::sig_atomic_t interrupts = 0;
std::sig_atomic_t interruptsSeen = 0;
volatile std::sig_atomic_t lastSignal = 0;

void onInterrupt(int signal) {
    lastSignal = signal;
    interrupts = interrupts + 1;
}

// The terminal or console window closed: taken as a SIGTERM.
void onConsoleGone() { onInterrupt(SIGTERM); }

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The interrupts seen since the last look. True when the tool must end now.
bool passOnInterrupt() {
    while (interruptsSeen < interrupts) {
        ++interruptsSeen;
        if (closeRequested(programClosing, secondsNow())) return true;
        std::string label;
        {
            std::lock_guard<std::mutex> lock(stateMutex);
            label = appState.taskLabel;
        }
        wipeProgress();
        std::fprintf(stderr, "%s\n", closingText(label, programClosing).c_str());
    }
    return mayEndNow(programClosing, secondsNow());
}

}  // namespace

std::string progressText(const std::string& label, const TaskProgress& progress) {
    std::string text = label + "...";
    if (!progress.step.empty()) text += " " + progress.step;
    if (progress.fileCount > 0)
        text += " file " + std::to_string(progress.fileIndex) + " of " + std::to_string(progress.fileCount);
    if (progress.bytesTotal > 0)
        text += ", " + megabytes(progress.bytesDone) + " of " + megabytes(progress.bytesTotal) + " MB";
    return text;
}

void drainLog(std::vector<std::string>& seen) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        lines.swap(appState.logLines);
    }
    if (!lines.empty()) wipeProgress();
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    seen.insert(seen.end(), lines.begin(), lines.end());
}

TaskResult runTaskToEnd(const std::function<void()>& start, std::vector<std::string>& seen) {
    const bool terminal = standardErrorIsTerminal();
    waitUntilIdle(24 * 3600 * 1000);
    interrupts = 0;
    interruptsSeen = 0;
    programClosing = Closing{};
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    onConsoleClose(onConsoleGone);
    start();
    while (!waitUntilIdle(100)) {
        if (passOnInterrupt()) {
            wipeProgress();
            drainLog(seen);
            std::signal(lastSignal, SIG_DFL);
            std::raise(lastSignal);
        }
        drainLog(seen);
        if (terminal) showProgress();
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    onConsoleClose(nullptr);
    wipeProgress();
    drainLog(seen);
    std::lock_guard<std::mutex> lock(stateMutex);
    return appState.lastResult;
}

int fail(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
}

int exitStatus(const TaskResult& outcome) { return outcome.ok ? 0 : fail("!! " + outcome.message); }

bool holdSingleInstance() {
    if (takeSingleInstance(1, 0)) return true;
    fail(std::string("!! ") + ALREADY_RUNNING_TEXT);
    return false;
}

}  // namespace varonel
