/*
 * Runs indexed jobs on this thread and on helper threads, all claiming indices from one shared
 * atomic counter, and hands on progress under a lock, in non-decreasing file order.
 */
#include "core/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace varonel {

void runSideBySide(size_t count, size_t atOnce, const std::function<void(size_t)>& job) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) job(i);
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < std::min(atOnce, count); ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // A thread that cannot start is skipped; the started ones and this thread still claim
            // every index.
            break;  // fewer at once
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
}

void FileOrderProgress::operator()(const TaskProgress& report) {
    if (!sink) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (report.fileIndex < fileShown) return;
    fileShown = report.fileIndex;
    sink(report);
}

}  // namespace varonel
