/*
 * Installs a callback on the platform's fault seam that decides, for each file operation, whether
 * it fails with the stored error. Both injectors arm it in their constructor and clear it in
 * disarm() and their destructor. FaultInjector counts the operations of its kinds under its mutex,
 * fails only the target-th and records which one it was. LastingFault asks its choice function and
 * fails every operation that the function accepts.
 */
#include "tests/support/fault_injector.h"

namespace varonel {

std::set<FileOp> unsupportedFileOps;

FaultInjector::FaultInjector(int failAt, std::set<FileOp> kindsToCount, FaultError errorToReport)
    : target(failAt), kinds(std::move(kindsToCount)), error(errorToReport) {
    setFaultHook([this](FileOp op, const std::string& path) {
        // Unsupported kinds fail before any counting, so they never move the count toward the
        // target.
        if (unsupportedFileOps.count(op)) return true;
        if (!kinds.empty() && !kinds.count(op)) return false;
        std::lock_guard<std::mutex> lock(mutex);
        // The count is 1-based. With target 3 the third counted operation fails, and every later
        // one passes because the count has gone past 3.
        if (++count != target) return false;
        hit = true;
        hitOp = op;
        hitPath = path;
        return true;
    }, error);
}

FaultInjector::~FaultInjector() { disarm(); }

void FaultInjector::disarm() { setFaultHook(nullptr); }

std::string FaultInjector::describe() const {
    if (!hit) return "no fault (" + std::to_string(count) + " operations)";
    return std::string(fileOpName(hitOp)) + " #" + std::to_string(target) + " on '" + hitPath + "' (" +
           systemErrorText(systemCodeOf(error)) + ")";
}

LastingFault::LastingFault(Choice choice, FaultError error) : fails(std::move(choice)) {
    setFaultHook([this](FileOp op, const std::string& path) {
        if (unsupportedFileOps.count(op)) return true;
        if (!fails(op, path)) return false;
        ++count;
        return true;
    }, error);
}

LastingFault::~LastingFault() { disarm(); }

void LastingFault::disarm() { setFaultHook(nullptr); }

}  // namespace varonel
