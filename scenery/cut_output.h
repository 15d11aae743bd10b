#pragma once
// Where the bytes of an apt.dat's rewrite go.
//
// A restore leaves the cut file it replaced in the launcher's trash, and the
// next cut of the same file with the same maps gives the same bytes again. So
// the bytes are first compared with that earlier cut, and while they match
// nothing is written; when all of them matched, the earlier cut itself is
// renamed into place (its data went to the disk when it was made, and it is
// flushed once more first). It is reached only through its folder held open
// (HeldFolder), so a folder that is a link is never read or emptied through. From the first byte that differs the bytes go to
// the temporary file of a DurableFile as usual, the part that matched copied
// from the earlier cut ahead of them. The earlier cut is only ever read and
// renamed, never written, so any other name it may have keeps its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/durable_file.h"
#include "core/platform.h"

namespace varonel {

struct CutOutput {
    CutOutput() = default;
    ~CutOutput();
    CutOutput(const CutOutput&) = delete;
    CutOutput& operator=(const CutOutput&) = delete;

    // Starts the rewrite of `target`; `earlierCut` (may be empty or missing)
    // is the file to compare with. False when the temporary file could not be
    // made (nothing is left on disk then).
    bool open(const std::string& target, const std::string& earlierCut);
    // Appends bytes; false once anything failed.
    bool write(const char* data, size_t size);
    // Notes a failure of the caller's; commit() then fails.
    void fail() { failed = true; }
    // Puts the new bytes in place: the earlier cut when every byte matched
    // it, else the temporary file. True when `target` holds them; on false it
    // is as it was and no temporary file is left.
    bool commit();
    // After a true commit(): the earlier cut was put in place.
    bool reusedEarlierCut() const { return reused; }

private:
    bool startWriting();  // leaves comparing: the temporary file gets the matched part

    std::string target;
    std::string earlier;
    HeldFolder earlierFolder;
    std::string earlierName;
    FileHandle earlierFile;
    bool comparing = false;
    bool failed = false;
    bool reused = false;
    int64_t matched = 0;         // bytes of the earlier cut equal to the ones written
    std::vector<char> ahead;     // the earlier cut's next bytes, read ahead
    size_t aheadAt = 0;
    size_t aheadEnd = 0;
    DurableFile out;
};

}  // namespace varonel
