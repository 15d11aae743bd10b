// Child programs with a piped output (Windows).
#ifdef _WIN32
#include "tests/support/child_program.h"

#include "core/platform_win32.h"

#include <chrono>
#include <thread>

#include <windows.h>

namespace varonel {

namespace {

constexpr int STOP_GRACE_MS = 2000;
constexpr int POLL_MS = 5;

HANDLE outputOf(const ChildProgram& child) { return reinterpret_cast<HANDLE>(child.output); }

void forgetChild(ChildProgram& child) {
    if (child.output >= 0) ::CloseHandle(outputOf(child));
    child.id = -1;
    child.output = -1;
    child.process = -1;
    child.pending.clear();
}

// Windows has no polite "please end" for a console program that has no
// window; both ways of ending it are immediate. The held handle ends exactly
// our child: once a child has ended, Wine soon hands its id to the next
// program started, which may be another test program's child.
void endChild(ChildProgram& child) {
    HANDLE process = child.process != -1 ? reinterpret_cast<HANDLE>(child.process) : nullptr;
    if (!process && child.id > 0)
        process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(child.id));
    if (process) {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, STOP_GRACE_MS);
        ::CloseHandle(process);
    }
    forgetChild(child);
}

}  // namespace

bool startProgramWithOutput(const std::vector<std::string>& arguments, ChildProgram& child, int& errorCode) {
    errorCode = 0;
    if (arguments.empty()) {
        errorCode = ERROR_INVALID_PARAMETER;
        return false;
    }
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        errorCode = static_cast<int>(::GetLastError());
        return false;
    }
    // Only the child's end is handed down.
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::wstring line = wideText(commandLineOf(arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    BOOL started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                    &startup, &info);
    DWORD error = ::GetLastError();
    ::CloseHandle(writeEnd);
    if (!started) {
        ::CloseHandle(readEnd);
        errorCode = static_cast<int>(error);
        return false;
    }
    child.id = info.dwProcessId;
    child.output = reinterpret_cast<intptr_t>(readEnd);
    child.process = -1;
    child.pending.clear();
    // Wine starts host programs (the stand-in server) without handles and
    // leaves whatever values were there: only handles naming the new process
    // are ours to keep or close. Such a child is ended by its id.
    if (info.hProcess && info.dwProcessId != 0 && ::GetProcessId(info.hProcess) == info.dwProcessId &&
        ::GetThreadId(info.hThread) == info.dwThreadId) {
        ::CloseHandle(info.hThread);
        child.process = reinterpret_cast<intptr_t>(info.hProcess);
    }
    return true;
}

bool readProgramLine(ChildProgram& child, std::string& line, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto end = child.pending.find('\n');
        if (end != std::string::npos) {
            line = child.pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            child.pending.erase(0, end + 1);
            return true;
        }
        if (child.output < 0) return false;
        // Anonymous pipes cannot wait with a time-out; look, then nap.
        DWORD available = 0;
        if (!::PeekNamedPipe(outputOf(child), nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
            continue;
        }
        char buffer[4096];
        DWORD n = 0;
        DWORD want = available < sizeof buffer ? available : sizeof buffer;
        if (!::ReadFile(outputOf(child), buffer, want, &n, nullptr) || n == 0) return false;
        child.pending.append(buffer, n);
    }
}

void stopProgram(ChildProgram& child) { endChild(child); }

void killProgram(ChildProgram& child) { endChild(child); }
bool openInheritablePipe(InheritablePipe& pipe) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return false;
    pipe.readEnd = reinterpret_cast<intptr_t>(readEnd);
    pipe.writeEnd = reinterpret_cast<intptr_t>(writeEnd);
    return true;
}

bool pipeEndsWithin(InheritablePipe& pipe, int timeoutMs) {
    ::CloseHandle(reinterpret_cast<HANDLE>(pipe.writeEnd));
    pipe.writeEnd = -1;
    HANDLE readEnd = reinterpret_cast<HANDLE>(pipe.readEnd);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    for (;;) {
        // Nothing is ever written: the pipe either ends or stays open.
        if (!::PeekNamedPipe(readEnd, nullptr, 0, nullptr, nullptr, nullptr)) {
            ended = ::GetLastError() == ERROR_BROKEN_PIPE;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    ::CloseHandle(readEnd);
    pipe.readEnd = -1;
    return ended;
}

}  // namespace varonel
#endif
