#pragma once
// Cutting one apt.dat: keep the untouched file as a backup, stream it through
// the airport cutter into a temporary file, and rename that over the original.
//
// The backup is a hard link to the original where the file system allows it:
// the original is never written in place (only ever replaced by a rename), so
// the link keeps its bytes for as long as the backup exists. Elsewhere the
// backup is a full copy.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/durable_file.h"
#include "engine/airport_cutter.h"
#include "scenery/cut_mark.h"

namespace varonel {

// Hears how many bytes of the file have been read so far, every few MB.
using ByteProgress = std::function<void(int64_t bytesDone)>;
inline constexpr int64_t BYTE_PROGRESS_STEP = 4 << 20;

struct CutOutcome {
    bool ok = false;         // the file is consistent and the pass may go on
    std::string message;     // one line for the log
    std::string file;
    int exclusions = 0;
    bool rewritten = false;  // the file was replaced by a cut version in this call
    // The file as this call left it, when the call made its backup or cut it
    // (else not valid): a roll-back puts such a file back from this, whatever
    // its mark and the manifest say.
    CutRecord changed;
};

// Streams `path` through the cutter into path + REWRITE_SUFFIX and renames it
// over `path` when something was taken; when `earlierCut` (may be empty)
// holds exactly the cut bytes, it is renamed over `path` instead (see
// CutOutput). True when `path` is consistent: untouched (rewritten false) or
// replaced by its cut version (rewritten true).
bool rewriteAptDat(const std::string& path, CutContext& context, bool& rewritten, const ByteProgress& onBytes = {},
                   const std::string& earlierCut = {});

// Backs the file up (once), marks it, rewrites it and marks the result. No
// cut is made that its mark does not describe: when the pending mark cannot
// be written the file is left as it was (a backup made for it removed), and
// when the final one cannot, the outcome fails with the pending mark still in
// place. On success the identifiers claimed in the file are appended to
// claimedOut.
// manifestFolder (the plugin folder, may be empty) is asked when the file's
// mark is unreadable, and its trash may hold an earlier cut of the file.
CutOutcome cutAptDat(const std::string& path, const FileAirports& fileAirports, std::vector<std::string>& claimedOut,
                     TakenRuns* takenRuns, const std::string& manifestFolder, const ByteProgress& onBytes = {});

// Where the original of an apt.dat is to be read: its backup when the file
// is cut today (its mark or the manifest's row holds and the backup exists),
// else the file itself.
std::string originalOfAptDat(const std::string& path, const std::string& manifestFolder);

// What cutAptDat would make of the file's original (originalOfAptDat), in
// memory: the same claims, runs, exclusions and message, with `rewritten`
// saying whether the file would be replaced. Nothing on disk is written.
CutOutcome previewCutAptDat(const std::string& path, const FileAirports& fileAirports,
                            std::vector<std::string>& claimedOut, TakenRuns* takenRuns,
                            const std::string& manifestFolder, const ByteProgress& onBytes = {});

}  // namespace varonel
