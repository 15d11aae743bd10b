// Child programs with a piped output (POSIX).
#ifndef _WIN32
#include "tests/support/child_program.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The spawned child gets our environment, including any variable set in this process before the
// spawn.
extern char** environ;

namespace varonel {

namespace {

constexpr int STOP_GRACE_MS = 2000;

// True when the child ended within waitMs (and has been reaped).
bool waitForExit(pid_t pid, int waitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        // WNOHANG lets the loop check every 5 ms until the deadline. ECHILD means there is no such
        // child left to reap, which counts as ended.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

bool startProgramWithOutput(const std::vector<std::string>& arguments, ChildProgram& child,
                            int& errorCode) {
    errorCode = 0;
    if (arguments.empty()) {
        errorCode = EINVAL;
        return false;
    }
    int fds[2];
    // O_CLOEXEC keeps both ends out of other programs; the dup2 onto standard output in the child
    // gives a descriptor without that flag, so the child still writes there.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        errorCode = errno;
        return false;
    }
    std::vector<char*> argv;
    // posix_spawn takes non-const strings; the arguments outlive the call, so pointing at them is
    // enough.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    // posix_spawn (not posix_spawnp) does no PATH search, so arguments[0] must be a usable path.
    int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Our write end is closed right after the spawn, so the read end reports end of output once
    // the child's copies close.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0) {
        ::close(fds[0]);
        errorCode = rc;
        return false;
    }
    child.id = pid;
    child.output = fds[0];
    child.pending.clear();
    return true;
}

// Buffered whole lines are handed out before anything is read. For example, with pending "a\nb",
// the call returns "a" and keeps "b". All reads in one call share a single deadline.
bool readProgramLine(ChildProgram& child, std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto end = child.pending.find('\n');
        if (end != std::string::npos) {
            line = child.pending.substr(0, end);
            child.pending.erase(0, end + 1);
            return true;
        }
        if (child.output < 0) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{static_cast<int>(child.output), POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // An interrupted poll or read retries with the time left until the same deadline.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t n = ::read(static_cast<int>(child.output), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // At end of output any trailing text without a line feed stays in pending and is never
        // returned.
        if (n <= 0) return false;
        child.pending.append(buffer, static_cast<size_t>(n));
    }
}

namespace {

// Resetting id and output to -1 makes a second stop or kill do nothing.
void forgetChild(ChildProgram& child) {
    if (child.output >= 0) ::close(static_cast<int>(child.output));
    child.id = -1;
    child.output = -1;
    child.pending.clear();
}

}  // namespace

void stopProgram(ChildProgram& child) {
    if (child.id > 0) {
        pid_t pid = static_cast<pid_t>(child.id);
        ::kill(pid, SIGTERM);
        // SIGTERM gets STOP_GRACE_MS (2000 ms); only then SIGKILL, with another wait of the same
        // length for the reap.
        if (!waitForExit(pid, STOP_GRACE_MS)) {
            ::kill(pid, SIGKILL);
            waitForExit(pid, STOP_GRACE_MS);
        }
    }
    forgetChild(child);
}

void killProgram(ChildProgram& child) {
    if (child.id > 0) {
        pid_t pid = static_cast<pid_t>(child.id);
        ::kill(pid, SIGKILL);
        waitForExit(pid, STOP_GRACE_MS);
    }
    forgetChild(child);
}
// pipe() without O_CLOEXEC, so any program spawned while it is open inherits both ends.
bool openInheritablePipe(InheritablePipe& pipe) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pipe.readEnd = fds[0];
    pipe.writeEnd = fds[1];
    return true;
}

bool pipeEndsWithin(InheritablePipe& pipe, int timeoutMs) {
    ::close(static_cast<int>(pipe.writeEnd));
    pipe.writeEnd = -1;
    pollfd watch{static_cast<int>(pipe.readEnd), POLLIN, 0};
    int ready = 0;
    // An interrupted poll restarts with the full timeoutMs.
    while ((ready = ::poll(&watch, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    char byte = 0;
    // With every write end closed, poll reports the pipe ready and read returns 0; a time-out or a
    // byte to read gives false.
    const bool ended = ready == 1 && ::read(static_cast<int>(pipe.readEnd), &byte, 1) == 0;
    ::close(static_cast<int>(pipe.readEnd));
    pipe.readEnd = -1;
    return ended;
}

}  // namespace varonel
#endif
