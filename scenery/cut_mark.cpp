/*
 * Reads, writes and checks the mark beside an apt.dat, whose text is its size and modification
 * time as two decimal integers. cutRecordHolds compares a record with the file's current status,
 * and judges a pending record (negative size) by the mark file's own time.
 */
#include "scenery/cut_mark.h"

#include <cerrno>
#include <cstdlib>

#include "core/durable_file.h"
#include "core/platform.h"

namespace varonel {

namespace {

// One decimal integer after optional white space; advances `at`.
bool parseInteger(const char*& at, int64_t& out) {
    char* end = nullptr;
    // strtoll sets ERANGE on overflow but never clears it, so a stale value would refuse a good
    // number.
    errno = 0;
    long long value = std::strtoll(at, &end, 10);
    if (end == at || errno == ERANGE) return false;
    out = value;
    at = end;
    return true;
}

}  // namespace

std::string cutMarkPathOf(const std::string& aptDat) { return aptDat + ".varonel-cut"; }

CutRecord readCutMark(const std::string& aptDat) {
    CutRecord record;
    std::string text;
    if (!readWholeFile(cutMarkPathOf(aptDat), text)) return record;
    const char* at = text.c_str();
    // The second parse starts where the first stopped: "120 1700" gives size 120, mtime 1700.
    // Anything after it is ignored.
    if (parseInteger(at, record.size) && parseInteger(at, record.mtime)) return {record.size, record.mtime, true};
    return {};
}

bool writeCutMark(const std::string& aptDat, int64_t size, int64_t mtime, int* error) {
    // Replaced whole, so a crash never leaves an empty mark that would turn
    // our own backup into an unknown one.
    return replaceFileWithText(cutMarkPathOf(aptDat), PART_SUFFIX,
                               std::to_string(size) + " " + std::to_string(mtime) + "\n", error);
}

void removeCutMark(const std::string& aptDat) { removeFile(cutMarkPathOf(aptDat)); }

bool cutRecordHolds(const CutRecord& record, const std::string& aptDat) {
    if (!record.valid) return false;
    FileStatus file = fileStatus(aptDat);
    if (!file.exists) return false;
    if (record.size >= 0) return record.size == file.size && record.mtime == file.mtime;
    FileStatus mark = fileStatus(cutMarkPathOf(aptDat));
    // A pending record whose mark is gone holds.
    if (!mark.exists) return true;
    // A mark timed 1000 holds while the apt.dat's mtime is at most 4600.
    return mark.mtime + PENDING_MARK_WINDOW_SECONDS >= file.mtime;
}

}  // namespace varonel
