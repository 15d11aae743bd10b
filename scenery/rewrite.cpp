#include "scenery/rewrite.h"

#include "core/line_io.h"
#include "core/platform.h"
#include "engine/airport_blocks.h"
#include "packs/inventory.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/safe_copy.h"

namespace {

// Streams `path` into the open `out`, each airport block through the cutter.
// False when reading or writing failed; a read error is a failure too, or a
// truncated file could take the original's place.
bool streamCut(FileHandle& in, FileHandle& out, CutContext& context, bool& taken, const ByteProgress& onBytes) {
    LineReader reader(in);
    LineWriter writer(out);
    AirportBlockSplitter splitter(
        [&](const std::string& identifier, std::vector<std::string>& lines) {
            if (cutAirport(identifier, lines, context)) taken = true;
        },
        [&](std::string_view line) { writer.writeLine(line); });
    std::string_view line;
    int64_t done = 0;
    int64_t reported = 0;
    while (reader.next(line)) {
        splitter.feed(line);
        // Counted without the line ends the reader drops: near enough for a
        // progress bar, and free.
        done += static_cast<int64_t>(line.size()) + 1;
        if (onBytes && done - reported >= BYTE_PROGRESS_STEP) onBytes(reported = done);
    }
    splitter.finish();
    bool written = writer.flush();
    return !reader.failed() && written;
}

}  // namespace

bool rewriteAptDat(const std::string& path, CutContext& context, bool& rewritten, const ByteProgress& onBytes) {
    const std::string temporary = path + REWRITE_SUFFIX;
    rewritten = false;
    FileHandle in;
    if (!openForRead(path, in)) return false;
    FileHandle out;
    if (!createForWrite(temporary, out)) {
        closeFile(in);
        return false;
    }
    bool taken = false;
    bool streamed = streamCut(in, out, context, taken, onBytes);
    closeFile(in);
    bool closed = closeFile(out);
    if (!streamed || !closed) {
        removeFile(temporary);
        return false;
    }
    if (!taken) {
        removeFile(temporary);  // the original stays byte for byte
        return true;
    }
    if (!flushToDisk(temporary)) {
        removeFile(temporary);
        return false;
    }
    if (replaceFileDurably(temporary, path)) {
        rewritten = true;
        return true;
    }
    const std::string backup = backupPathOf(path);
    if (!fileStatus(path).exists && fileStatus(backup).exists) linkOrCopy(backup, path);
    removeFile(temporary);
    return false;
}

CutOutcome cutAptDat(const std::string& path, const FileAirports& fileAirports, std::vector<std::string>& claimedOut,
                     TakenRuns* takenRuns, const std::string& manifestFolder, const ByteProgress& onBytes) {
    const std::string backup = backupPathOf(path);
    CutOutcome outcome;
    outcome.file = path;
    if (fileAirports.empty()) {
        outcome.ok = true;
        outcome.message = "nothing left to claim";
        return outcome;
    }
    CutRecord record = readCutMark(path);
    if (!record.valid && !manifestFolder.empty()) record = lookupCut(manifestFolder, path);

    const bool backupExisted = fileStatus(backup).exists;
    if (!backupExisted) {
        if (record.valid && cutRecordHolds(record, path)) {
            outcome.message = "Varonel already suppressed " + path + " and its backup (" + backup +
                              ") is gone - restore the scenery (or reinstall the pack) before suppressing again";
            return outcome;
        }
        if (record.valid) removeCutMark(path);  // stale
        if (!linkOrCopy(path, backup)) {
            outcome.message = "backup copy failed for " + path;
            return outcome;
        }
        writeCutMark(path, PENDING_MARK_SIZE, 0);
    } else if (record.valid && !cutRecordHolds(record, path)) {
        outcome.message = path + " changed since Varonel cut it (a sim or scenery update?) - the copy at " + path +
                          ".varonel-orig is from BEFORE that change. Delete it (or put it back by hand) before "
                          "suppressing again.";
        return outcome;
    }

    CutContext context;
    context.fileAirports = &fileAirports;
    context.takenRuns = takenRuns;
    bool rewritten = false;
    bool consistent = rewriteAptDat(path, context, rewritten, onBytes);
    outcome.exclusions = context.exclusions;
    outcome.rewritten = rewritten;
    if (!consistent) {
        outcome.message = "rewrite failed for " + path + " - the original is at " + backup;
        return outcome;
    }
    claimedOut.insert(claimedOut.end(), context.claimed.begin(), context.claimed.end());
    const std::string claimed = std::to_string(context.claimed.size());
    outcome.ok = true;
    if (!rewritten) {
        // The mark goes only with the backup, so a backup left behind stays ours.
        if (!backupExisted && removeFile(backup)) removeCutMark(path);
        outcome.message = context.claimed.empty() ? "defines none of them" : "defines " + claimed + ", nothing lit to take";
        return outcome;
    }
    FileStatus cut = fileStatus(path);
    if (cut.exists) writeCutMark(path, cut.size, cut.mtime);
    outcome.message = claimed + " airport(s), " + std::to_string(context.exclusions) + " exclusion(s)";
    return outcome;
}
