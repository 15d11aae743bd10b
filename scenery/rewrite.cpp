#include "scenery/rewrite.h"

#include <functional>

#include "core/durable_file.h"
#include "core/line_io.h"
#include "core/platform.h"
#include "engine/airport_blocks.h"
#include "engine/cut_pipeline.h"
#include "scenery/backups.h"
#include "scenery/cut_mark.h"
#include "scenery/cut_output.h"
#include "scenery/manifest.h"
#include "scenery/safe_copy.h"

namespace varonel {

namespace {

// Streams `path` into the open `out`, each airport block of the table
// through the cutter (on worker threads, written in order); the other blocks
// pass through as bytes. False when reading or writing failed; a read error
// is a failure too, or a truncated file could take the original's place.
// `out` hears every byte of the cut file in order; false stops the writing.
bool streamCut(FileHandle& in, const std::function<bool(std::string_view)>& out, CutContext& context, bool& taken,
               const ByteProgress& onBytes) {
    bool written = true;
    CutPipeline pipeline(
        context, [&](std::string_view text) { written = written && out(text); }, defaultCutWorkers());
    AirportBlockStream splitter(
        [&](std::string_view identifier) { return pipeline.claims(identifier); },
        [&](const std::string& identifier, std::string_view blockText) { pipeline.block(identifier, blockText); },
        [&](std::string_view text) { pipeline.text(text); });
    int64_t done = 0;
    int64_t reported = 0;
    const bool read = readPieces(in, [&](std::string_view bytes) {
        splitter.feedBytes(bytes);
        done += static_cast<int64_t>(bytes.size());
        if (onBytes && done - reported >= BYTE_PROGRESS_STEP) onBytes(reported = done);
    });
    splitter.finish();
    const bool cut = pipeline.finish();
    taken = pipeline.changed();
    return read && written && cut;
}

// A backup that no mark or manifest row describes is ours only when a stop
// came between making it and marking it: then it is still the file itself (a
// hard link) or a byte-for-byte copy. Anything else may be somebody else's
// file, and a later restore would put it over the pilot's apt.dat.
bool backupIsOurs(const std::string& path, const std::string& backup) {
    return sameFileOnDisk(backup, path) || sameFileContent(backup, path);
}

CutRecord recordOf(const FileStatus& file) { return {file.size, file.mtime, file.exists}; }

// What the cut of a file tells the log once it holds.
std::string claimedText(const CutContext& context, bool rewritten) {
    const std::string claimed = std::to_string(context.claimed.size());
    if (rewritten) return claimed + " airport(s), " + std::to_string(context.exclusions) + " exclusion(s)";
    return context.claimed.empty() ? "defines none of them" : "defines " + claimed + ", nothing lit to take";
}

// The cut record of `path`: its mark, else the manifest's row.
CutRecord cutRecordOf(const CutRecord& mark, const std::string& path, const std::string& manifestFolder) {
    if (mark.valid || manifestFolder.empty()) return mark;
    return Manifest::read(manifestFolder).cutOf(path);
}

// Every airport of the file went to a pack earlier in the order.
CutOutcome nothingLeftToClaim(const std::string& path) {
    CutOutcome outcome;
    outcome.file = path;
    outcome.ok = true;
    outcome.message = "nothing left to claim";
    return outcome;
}

}  // namespace

bool rewriteAptDat(const std::string& path, CutContext& context, bool& rewritten, const ByteProgress& onBytes,
                   const std::string& earlierCut) {
    rewritten = false;
    FileHandle in;
    if (!openForRead(path, in)) return false;
    CutOutput out;
    if (!out.open(path, earlierCut)) {
        closeFile(in);
        return false;
    }
    bool taken = false;
    bool streamed = streamCut(
        in, [&out](std::string_view text) { return out.write(text.data(), text.size()); }, context, taken, onBytes);
    closeFile(in);
    if (!streamed) {
        out.fail();
        return false;  // the temporary file goes with `out`
    }
    if (!taken) return true;  // the original stays byte for byte; `out` removes the temporary file
    if (out.commit()) {
        rewritten = true;
        return true;
    }
    const std::string backup = backupPathOf(path);
    if (!fileStatus(path).exists && fileStatus(backup).exists) linkOrCopy(backup, path);
    return false;
}

CutOutcome cutAptDat(const std::string& path, const FileAirports& fileAirports, std::vector<std::string>& claimedOut,
                     TakenRuns* takenRuns, const std::string& manifestFolder, const ByteProgress& onBytes) {
    if (fileAirports.empty()) return nothingLeftToClaim(path);
    const std::string backup = backupPathOf(path);
    CutOutcome outcome;
    outcome.file = path;
    const CutRecord earlierMark = readCutMark(path);
    const CutRecord record = cutRecordOf(earlierMark, path, manifestFolder);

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
        outcome.changed = recordOf(fileStatus(path));
    } else if (record.valid && !cutRecordHolds(record, path)) {
        outcome.message = path + " changed since Varonel cut it (a sim or scenery update?) - the copy at " + path +
                          ".varonel-orig is from BEFORE that change. Delete it (or put it back by hand) before "
                          "suppressing again.";
        return outcome;
    } else if (!record.valid && !backupIsOurs(path, backup)) {
        outcome.message = path + " has a backup Varonel has no record of (" + backup +
                          ") - it may not be this file's original. Move it away (or put it back by hand) before "
                          "suppressing again.";
        return outcome;
    }
    // A cut that no mark describes passes for the original, and its backup
    // for one of somebody else's: a later restore would leave both. So the
    // pending mark comes first, also over an earlier cut's mark (which would
    // no longer hold once the file is cut again), or nothing is cut.
    int error = 0;
    if (!writeCutMark(path, PENDING_MARK_SIZE, 0, &error)) {
        if (!backupExisted && removeFile(backup)) outcome.changed = {};
        outcome.message =
            "could not write the cut mark of " + path + " (" + systemErrorText(error) + ") - it was not cut";
        return outcome;
    }

    CutContext context;
    context.fileAirports = &fileAirports;
    context.takenRuns = takenRuns;
    bool rewritten = false;
    const std::string earlierCut = manifestFolder.empty() ? std::string() : trashPathOf(manifestFolder, path);
    bool consistent = rewriteAptDat(path, context, rewritten, onBytes, earlierCut);
    outcome.exclusions = context.exclusions;
    outcome.rewritten = rewritten;
    if (!consistent) {
        outcome.message = "rewrite failed for " + path + " - the original is at " + backup;
        return outcome;
    }
    if (!rewritten) {
        // The mark goes only with the backup, so a backup left behind stays ours.
        if (!backupExisted && removeFile(backup)) {
            removeCutMark(path);
            outcome.changed = {};
        } else if (backupExisted && earlierMark.valid) {
            writeCutMark(path, earlierMark.size, earlierMark.mtime);  // the pending one holds as well
        }
        claimedOut.insert(claimedOut.end(), context.claimed.begin(), context.claimed.end());
        outcome.ok = true;
        outcome.message = claimedText(context, false);
        return outcome;
    }
    FileStatus cut = fileStatus(path);
    outcome.changed = recordOf(cut);
    if (!cut.exists) error = lastFileError();
    if (!cut.exists || !writeCutMark(path, cut.size, cut.mtime, &error)) {
        // Still described by the pending mark, and by `changed` to the pass.
        outcome.message = "could not write the cut mark of " + path + " (" + systemErrorText(error) +
                          ") - the original is at " + backup;
        return outcome;
    }
    claimedOut.insert(claimedOut.end(), context.claimed.begin(), context.claimed.end());
    outcome.ok = true;
    outcome.message = claimedText(context, true);
    return outcome;
}

std::string originalOfAptDat(const std::string& path, const std::string& manifestFolder) {
    // A file cut today is put back before a pass cuts it again.
    const std::string backup = backupPathOf(path);
    const CutRecord record = cutRecordOf(readCutMark(path), path, manifestFolder);
    return record.valid && cutRecordHolds(record, path) && fileStatus(backup).exists ? backup : path;
}

CutOutcome previewCutAptDat(const std::string& path, const FileAirports& fileAirports,
                            std::vector<std::string>& claimedOut, TakenRuns* takenRuns,
                            const std::string& manifestFolder, const ByteProgress& onBytes) {
    if (fileAirports.empty()) return nothingLeftToClaim(path);
    CutOutcome outcome;
    outcome.file = path;
    const std::string original = originalOfAptDat(path, manifestFolder);
    FileHandle in;
    if (!openForRead(original, in)) {
        outcome.message = "could not read " + original;
        return outcome;
    }
    CutContext context;
    context.fileAirports = &fileAirports;
    context.takenRuns = takenRuns;
    bool taken = false;
    const bool read = streamCut(
        in, [](std::string_view) { return true; }, context, taken, onBytes);
    closeFile(in);
    if (!read) {
        outcome.message = "could not read " + original;
        return outcome;
    }
    claimedOut.insert(claimedOut.end(), context.claimed.begin(), context.claimed.end());
    outcome.ok = true;
    outcome.exclusions = context.exclusions;
    outcome.rewritten = taken;
    outcome.message = claimedText(context, taken);
    return outcome;
}

}  // namespace varonel
