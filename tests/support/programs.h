#pragma once
// Small programs the process tests start, for the flavour under test.
#include <string>
#include <vector>

namespace varonel {

// A program that takes a number of seconds, waits that long and ends.
inline std::string sleepProgram() {
#ifdef _WIN32
    return VARONEL_SLEEP_PROGRAM;
#else
    return "/bin/sleep";
#endif
}

// The system shell running one line of script.
inline std::vector<std::string> shellCommand(const std::string& script) {
#ifdef _WIN32
    return {"cmd", "/c", script};
#else
    return {"/bin/sh", "-c", script};
#endif
}

}  // namespace varonel
