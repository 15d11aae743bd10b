// Linked only into the lock-timing build of varonel-cli: the linker routes
// every pthread_mutex_lock/unlock through here (--wrap), and the holds of
// stateMutex are timed. The production programs are built without it and pay
// nothing. At exit the longest hold is appended to the file named by
// VARONEL_LOCK_REPORT (or printed on stderr).
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app_state.h"

namespace varonel {

extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __real_pthread_mutex_unlock(pthread_mutex_t* mutex);

namespace {

using Clock = std::chrono::steady_clock;

// Touched only while stateMutex is held, so the lock itself guards them.
Clock::time_point lockedAt;
int64_t longestNs = 0;
int64_t holds = 0;

bool isStateMutex(pthread_mutex_t* mutex) { return mutex == stateMutex.native_handle(); }

// The command word of this run's command line, skipping the options' values.
std::string commandWord() {
    FILE* in = std::fopen("/proc/self/cmdline", "rb");
    if (!in) return {};
    std::string all;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) all.append(buffer, n);
    std::fclose(in);
    bool skipNext = true;  // the program name
    for (size_t at = 0; at < all.size();) {
        std::string arg = all.c_str() + at;
        at += arg.size() + 1;
        if (skipNext) {
            skipNext = false;
        } else if (arg == "--host" || arg == "--xplane") {
            skipNext = true;
        } else if (arg.rfind("--", 0) != 0) {
            return arg;
        }
    }
    return {};
}

struct Report {
    ~Report() {
        const char* path = std::getenv("VARONEL_LOCK_REPORT");
        FILE* out = path ? std::fopen(path, "a") : nullptr;
        std::fprintf(out ? out : stderr, "%-10s longest stateMutex hold %.3f ms over %lld holds\n", commandWord().c_str(),
                     static_cast<double>(longestNs) / 1e6, static_cast<long long>(holds));
        if (out) std::fclose(out);
    }
};
Report report;

}  // namespace

extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
    const int result = __real_pthread_mutex_lock(mutex);
    if (result == 0 && isStateMutex(mutex)) lockedAt = Clock::now();
    return result;
}

extern "C" int __wrap_pthread_mutex_unlock(pthread_mutex_t* mutex) {
    if (isStateMutex(mutex)) {
        const int64_t held = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - lockedAt).count();
        if (held > longestNs) longestNs = held;
        ++holds;
    }
    return __real_pthread_mutex_unlock(mutex);
}

}  // namespace varonel
