#pragma once
// Child programs with a readable output, for tests that start a stand-in
// server or a helper program and read what it prints.
#include <cstdint>
#include <string>
#include <vector>

namespace varonel {

struct ChildProgram {
    int64_t id = -1;        // process id; -1 when none runs
    intptr_t output = -1;   // read end of the child's standard output
    intptr_t process = -1;  // Windows: its handle, held so the id cannot pass to a newer program
    std::string pending;    // output read past the last line handed out
};

// Starts arguments[0] (no shell) with its standard output piped to us; its
// standard error stays ours. False (and errorCode set) when it cannot start.
bool startProgramWithOutput(const std::vector<std::string>& arguments, ChildProgram& child, int& errorCode);

// Reads the next output line (without its line feed), waiting at most
// timeoutMs. False at the end of the output or when the wait ran out.
bool readProgramLine(ChildProgram& child, std::string& line, int timeoutMs);

// Ends the child (asks first, forces after a grace period), waits for it and
// closes the pipe. Does nothing when no child runs.
void stopProgram(ChildProgram& child);

// Ends the child at once, with no chance to clean up (as a crash would), waits
// for it and closes the pipe. Does nothing when no child runs.
void killProgram(ChildProgram& child);

// A pipe whose write end any program started meanwhile could inherit (not
// closed on exec; inheritable on Windows), to see whether one kept it.
struct InheritablePipe {
    intptr_t readEnd = -1;
    intptr_t writeEnd = -1;
};
bool openInheritablePipe(InheritablePipe& pipe);

// Closes our write end, then waits at most timeoutMs for the pipe to end:
// true when no other process holds its write end. Closes the read end too.
bool pipeEndsWithin(InheritablePipe& pipe, int timeoutMs);

}  // namespace varonel
