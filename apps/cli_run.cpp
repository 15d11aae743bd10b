#include "apps/cli_run.h"

#include <cstdio>

#include "core/app_state.h"
#include "core/single_instance.h"

namespace {

bool startsWithWarning(const std::string& line) { return line.rfind("!! ", 0) == 0; }

}  // namespace

void drainLog(std::vector<std::string>& seen) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        lines.swap(appState.logLines);
    }
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    seen.insert(seen.end(), lines.begin(), lines.end());
}

void runTaskToEnd(const std::function<void()>& start, std::vector<std::string>& seen) {
    waitUntilIdle(24 * 3600 * 1000);
    start();
    while (!waitUntilIdle(100)) drainLog(seen);
    drainLog(seen);
}

int fail(const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
}

int finish(bool ok, const std::vector<std::string>& lines, const std::string& otherwise) {
    if (ok) return 0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (startsWithWarning(*it)) return fail(*it);
    return fail("!! " + otherwise);
}

bool noWarning(const std::vector<std::string>& lines, size_t from) {
    for (size_t i = from; i < lines.size(); ++i)
        if (startsWithWarning(lines[i])) return false;
    return true;
}

bool holdSingleInstance() {
    if (takeSingleInstance(1, 0)) return true;
    fail(std::string("!! ") + ALREADY_RUNNING_TEXT);
    return false;
}
