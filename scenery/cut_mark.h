#pragma once
// The small mark beside a cut apt.dat: the size and modification time of the
// file as the launcher left it, or the pending mark (-1 0) while a cut runs.
// It tells a file that still carries our cut from one somebody changed since.
#include <cstdint>
#include <string>

namespace varonel {

// What is known of the last cut of one file (from its mark or a manifest row).
struct CutRecord {
    int64_t size = 0;   // -1: pending mark, judged by the mark file's own time
    int64_t mtime = 0;
    bool valid = false;
};

inline constexpr int64_t PENDING_MARK_SIZE = -1;
// How long after a pending mark a file may still be touched by our own cut.
inline constexpr int64_t PENDING_MARK_WINDOW_SECONDS = 3600;

std::string cutMarkPathOf(const std::string& aptDat);

// Valid only when the mark exists and begins with two integers.
CutRecord readCutMark(const std::string& aptDat);
// Replaces the mark with "size mtime\n". False (*error, when given, set to the
// system's code) when it could not be written: the mark left is the one before.
bool writeCutMark(const std::string& aptDat, int64_t size, int64_t mtime, int* error = nullptr);
// A missing mark is no error.
void removeCutMark(const std::string& aptDat);

// True when the record still describes the apt.dat on disk.
bool cutRecordHolds(const CutRecord& record, const std::string& aptDat);

}  // namespace varonel
