#include "scenery/restore.h"

#include <algorithm>
#include <exception>
#include <set>

#include "core/path_text.h"
#include "core/platform.h"
#include "core/side_by_side.h"
#include "packs/inventory.h"
#include "scenery/backups.h"
#include "scenery/cut_mark.h"
#include "scenery/manifest.h"
#include "scenery/restore_scope.h"
#include "scenery/safe_copy.h"
#include "scenery/taken_record.h"

namespace varonel {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}

// The record of the cut: the mark, or the manifest when the mark is unreadable.
CutRecord cutRecordOf(const std::string& path, const Manifest& manifest) {
    CutRecord record = readCutMark(path);
    return record.valid ? record : manifest.cutOf(path);
}

// A backup that is still a hard link to the file: the cut never replaced the
// file, so the file is the original itself, whatever its mark says (a cut
// stopped before it wrote its mark leaves just this).
bool backupIsTheFileItself(const std::string& path) { return sameFileOnDisk(backupPathOf(path), path); }

// Makes `path` hold the backup's bytes. Where both names are one file there
// is nothing to copy (and a rename of one over the other would do nothing).
// The file it replaces first gets a second name in the trash, so the rename
// does not wait for the system to free it.
bool putBackupBack(const std::string& backup, const std::string& path, const Trash& trash) {
    if (backupIsTheFileItself(path)) return true;
    const bool trashed = linkIntoTrash(trash, path);
    if (replaceFileDurably(backup, path) || copyFileSafely(backup, path)) return true;
    if (trashed) removeFromTrash(trash, path);
    return false;
}

void write(const LogSink& log, const std::string& line) {
    if (log) log(line);
}

// Sweeps the temporary files a killed run left in `folder`, and names the
// folders of such a name that stay: each fails every save of its file.
void sweepFolder(const std::string& folder, const LogSink& log) {
    for (const std::string& path : sweepLeftovers(folder)) {
        const std::string target = path.substr(0, path.find_last_of('.'));
        write(log, "!! " + shownPath(path) + " is a folder named like a temporary file of Varonel's - " +
                       shownPath(target) + " cannot be saved while it is there; move it away");
    }
}

// Sweeps beside each file, each folder once: `swept` lists the folders done.
void sweepBeside(const std::vector<std::string>& files, const LogSink& log, std::vector<std::string>& swept) {
    for (const std::string& path : files) {
        std::string folder = folderOfFile(path);
        if (contains(swept, folder)) continue;
        swept.push_back(folder);
        sweepFolder(folder, log);
    }
}

// A pipe or device where a file belongs would make a reader wait forever; it
// is skipped by every reader, and named here so the user can see why.
void reportIfNotAFile(const std::string& path, const LogSink& log) {
    FileStatus status = fileStatus(path);
    if (status.exists && !status.isRegular && !status.isFolder)
        write(log, "!! " + path + " is not a regular file (a pipe or a device?) - it was left alone");
}

// A manifest that could not be saved after files were put back still names
// them; the next restore finds them back already and drops their rows.
std::string unsavedManifestText(const std::string& manifestFolder) {
    return "could not save " + manifestFolder + "/" + MANIFEST_FILE_NAME +
           " - it still names the files put back; the next restore clears that";
}

}  // namespace

namespace {

// One file put back, apart from its manifest rows: what happened, whether
// its rows go, and whether the manifest is saved even when it named none.
struct PutBack {
    CutOutcome outcome;
    bool dropRows = false;
    bool dropEvenIfUnchanged = false;
};

// `record` is the file's cut as its mark or the manifest knows it.
PutBack putFileBack(const std::string& path, const CutRecord& record, const Trash& trash) {
    const std::string backup = backupPathOf(path);
    PutBack result;
    CutOutcome& outcome = result.outcome;
    outcome.file = path;
    if (!fileStatus(backup).exists) {
        if (fileStatus(path).exists) {
            // A restore stopped after it put the backup back and removed it,
            // but before it dropped the mark and the rows, leaves a record of
            // a cut the file no longer is. Nothing is left to put back, and
            // keeping the record would fail every later restore.
            if (!record.valid || cutRecordHolds(record, path)) {
                outcome.message = "no backup found (" + backup + ")";
                return result;
            }
            removeCutMark(path);
            result.dropRows = true;
            outcome.ok = true;
            outcome.message =
                "its backup is gone and it is no longer the cut file (put back already?) - dropped the record of its "
                "cut";
            return result;
        }
        removeCutMark(path);
        result.dropRows = true;
        outcome.ok = true;
        outcome.message = "the pack is gone (uninstalled?) - dropped its record";
        return result;
    }
    FileStatus current = fileStatus(path);
    // A missing or empty file is always replaced.
    if (current.exists && current.size > 0 && !backupIsTheFileItself(path)) {
        if (!record.valid) {
            outcome.message =
                "a backup with no record of the cut - the apt.dat beside it may not be ours; "
                "restore it by hand if it is (" +
                backup + ")";
            return result;
        }
        if (!cutRecordHolds(record, path)) {
            outcome.message = "the scenery changed since Varonel cut it (updated or verified?) - our copy is kept at " +
                              backup + "; restore it by hand if that is what you want";
            return result;
        }
    }
    if (!putBackupBack(backup, path, trash)) {
        outcome.message = "restore copy failed";
        return result;
    }
    // The backup goes before the mark and the rows that describe it.
    removeFile(backup);
    removeCutMark(path);
    result.dropRows = true;
    result.dropEvenIfUnchanged = true;
    outcome.ok = true;
    outcome.message = "restored original apt.dat";
    return result;
}

// Files put back at once: each is mostly waiting for its folder's flush.
constexpr size_t FILES_PUT_BACK_AT_ONCE = 4;

// Puts the files back side by side; a file that throws failed to come back.
std::vector<PutBack> putFilesBack(const std::vector<std::string>& files, const std::vector<CutRecord>& records,
                                  const Trash& trash, const ProgressSink& progress) {
    std::vector<PutBack> results(files.size());
    FileOrderProgress ordered(progress);
    runSideBySide(files.size(), FILES_PUT_BACK_AT_ONCE, [&](size_t i) {
        ordered({"restoring", static_cast<int>(i) + 1, static_cast<int>(files.size()), 0, 0});
        try {
            results[i] = putFileBack(files[i], records[i], trash);
        } catch (const std::exception& e) {
            results[i].outcome.file = files[i];
            results[i].outcome.message = std::string("unexpected error: ") + e.what();
        }
    });
    return results;
}

}  // namespace

CutOutcome restoreAptDat(const std::string& path, const std::string& manifestFolder) {
    Manifest manifest = Manifest::read(manifestFolder);
    Trash trash;
    openTrash(manifestFolder, true, trash);
    PutBack result = putFileBack(path, cutRecordOf(path, manifest), trash);
    if (result.dropRows) manifest.drop({path});
    // The file is back either way; rows a failed save leaves are dropped by the next restore.
    manifest.save(result.dropEvenIfUnchanged);
    return result.outcome;
}

namespace {

// auditBackups, sweeping only the folders not in `swept` yet.
void auditInto(const std::string& root, const std::vector<std::string>& aptDats,
               std::vector<std::string>& recordedFiles, const LogSink& log, std::vector<std::string>& swept) {
    if (root.empty()) return;
    reportIfNotAFile(root + SCENERY_PACKS_INI, log);
    for (int line : packLinesWithNul(root))
        write(log, "!! " + std::string(SCENERY_PACKS_INI) + " line " + std::to_string(line) +
                       " holds a NUL byte - no folder has such a name; the line was skipped");
    sweepBeside(aptDats, log, swept);
    for (const std::string& path : aptDats) {
        reportIfNotAFile(path, log);
        if (contains(recordedFiles, path) || !fileStatus(backupPathOf(path)).exists) continue;
        CutRecord mark = readCutMark(path);
        if (backupIsTheFileItself(path) || (mark.valid && cutRecordHolds(mark, path))) {
            write(log, "   orphan    " + path + " - a backup with no manifest row; putting it back");
            recordedFiles.push_back(path);
        } else if (!mark.valid) {
            write(log,
                  "   unknown   " + path + " - a backup with no suppression mark; restore it by hand if it is ours");
        } else {
            write(log, "   left      " + path + " - changed since we suppressed it; our copy stays at .varonel-orig");
        }
    }
    const std::vector<std::string> orphans = listOrphanedBackups(root);
    sweepBeside(orphans, log, swept);
    for (const std::string& path : orphans) {
        if (contains(recordedFiles, path)) continue;
        write(log, "   MISSING   " + path + " - no apt.dat, only our backup; putting it back");
        recordedFiles.push_back(path);
    }
}

}  // namespace

RestoreReport restoreAll(const Installation& installation, const RestoreHooks& hooks) {
    const LogSink& log = hooks.log;
    const std::vector<ChangedFile>& passChanged = hooks.passChanged;
    // Read once and saved once for all files. A stop in between leaves rows
    // of files already put back, without backup or mark: the next restore
    // finds each no longer the cut file and drops its rows.
    Manifest manifest = Manifest::read(installation.pluginFolder);
    const std::vector<std::string> aptDats =
        installation.xplaneRoot.empty() ? std::vector<std::string>() : listAptDats(installation.xplaneRoot);
    // Rows naming a file the restore may not touch are dropped with the
    // others, after the files are back: they describe no cut of ours.
    std::set<std::string> dropped;
    std::vector<std::string> files = filesInScope(manifest, installation.xplaneRoot, aptDats, log, &dropped);
    // Ahead of the audit, which would take one without a mark for somebody else's.
    for (const ChangedFile& changed : passChanged)
        if (changed.left.valid && !contains(files, changed.path)) files.push_back(changed.path);
    std::vector<std::string> swept;
    auditInto(installation.xplaneRoot, aptDats, files, log, swept);
    sweepBeside(files, log, swept);
    if (!installation.pluginFolder.empty()) sweepFolder(installation.pluginFolder, log);
    Trash trash;
    openTrash(installation.pluginFolder, !files.empty(), trash);
    if (!trash.problem.empty()) write(log, "!! " + trash.problem);
    emptyTrash(trash, earlierCutsOf(installation.pluginFolder, aptDats));
    std::vector<CutRecord> records;
    for (const std::string& path : files) {
        CutRecord record = cutRecordOf(path, manifest);
        // What the pass saw of the file itself is taken where it still holds
        // (it was there), or where nothing else describes the file.
        auto known = std::find_if(passChanged.begin(), passChanged.end(), [&](const ChangedFile& changed) {
            return changed.left.valid && changed.path == path;
        });
        if (known != passChanged.end() && (!record.valid || cutRecordHolds(known->left, path))) record = known->left;
        records.push_back(record);
    }
    const std::vector<PutBack> results = putFilesBack(files, records, trash, hooks.progress);
    RestoreReport report;
    report.tried = static_cast<int>(files.size());
    bool cutStillInPlace = false;
    bool saveEvenIfUnchanged = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& path = files[i];
        const CutOutcome& outcome = results[i].outcome;
        if (results[i].dropRows) {
            dropped.insert(path);
            saveEvenIfUnchanged = saveEvenIfUnchanged || results[i].dropEvenIfUnchanged;
        }
        write(log, (outcome.ok ? "   restored  " : "   FAILED    ") + path + "  - " + outcome.message);
        if (outcome.ok) continue;
        ++report.failures;
        CutRecord mark = readCutMark(path);
        if (mark.valid && cutRecordHolds(mark, path)) cutStillInPlace = true;
    }
    manifest.drop(dropped);
    // Not a file that failed to come back: the files are back, only their
    // record is stale until the next restore drops it.
    if (!files.empty()) linkIntoTrash(trash, installation.pluginFolder + "/" + MANIFEST_FILE_NAME);
    if (!manifest.save(saveEvenIfUnchanged)) write(log, "!! " + unsavedManifestText(installation.pluginFolder));
    // With nothing to restore the record is left as it is.
    if (!files.empty() && !cutStillInPlace && !installation.pluginFolder.empty()) {
        const std::string record = installation.pluginFolder + "/" + TAKEN_RECORD_FILE_NAME;
        linkIntoTrash(trash, record);
        removeFile(record);
    }
    return report;
}

void auditBackups(const std::string& root, std::vector<std::string>& recordedFiles, const LogSink& log) {
    if (!root.empty()) auditBackups(root, listAptDats(root), recordedFiles, log);
}

void auditBackups(const std::string& root, const std::vector<std::string>& aptDats,
                  std::vector<std::string>& recordedFiles, const LogSink& log) {
    std::vector<std::string> swept;
    auditInto(root, aptDats, recordedFiles, log, swept);
}

std::vector<std::string> outdatedCopies(const Installation& installation, const LogSink& log) {
    return outdatedCopies(installation.xplaneRoot, Manifest::read(installation.pluginFolder), log);
}

std::vector<std::string> outdatedCopies(const std::string& root, const Manifest& manifest, const LogSink& log) {
    std::vector<std::string> outdated;
    auto add = [&](const std::string& path) {
        if (!contains(outdated, path)) outdated.push_back(path);
    };
    const std::vector<std::string> aptDats = root.empty() ? std::vector<std::string>() : listAptDats(root);
    if (!root.empty()) {
        for (const std::string& path : aptDats) {
            if (!fileStatus(backupPathOf(path)).exists) continue;
            CutRecord mark = readCutMark(path);
            if (mark.valid && !cutRecordHolds(mark, path)) add(path);
        }
    }
    // Each file once: the global file alone has a row for every airport it gave up.
    for (const std::string& path : filesInScope(manifest, root, aptDats, log)) {
        if (!fileStatus(backupPathOf(path)).exists || !fileStatus(path).exists) continue;
        CutRecord record = cutRecordOf(path, manifest);
        if (record.valid && !cutRecordHolds(record, path)) add(path);
    }
    return outdated;
}

}  // namespace varonel
