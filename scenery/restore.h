#pragma once
// Putting cut apt.dat files back from their backups, and accounting for every
// backup on disk, including those the manifest no longer names. A backup goes
// back only over a file that still carries our cut (or over no file at all);
// a file somebody changed since is left alone and its backup kept.
#include <string>
#include <vector>

#include "core/shared_types.h"
#include "scenery/manifest.h"
#include "scenery/rewrite.h"

namespace varonel {

// Puts the backup of `path` back. The backup is renamed over the file (which
// keeps the original's time), or copied where the rename is refused; then the
// file's rows are dropped from the manifest.
CutOutcome restoreAptDat(const std::string& path, const std::string& manifestFolder);

// A file a pass backed up or cut, as the pass left it (CutOutcome::changed).
struct ChangedFile {
    std::string path;
    CutRecord left;
};

// What a restore tells as it goes, and what a pass rolling itself back knows.
struct RestoreHooks {
    LogSink log;  // empty: no lines are written, the work is the same
    // Hears "restoring", file i of N, before each file.
    ProgressSink progress;
    // A pass rolling itself back names the files it changed: each is put back
    // from what the pass knows of it, also when no mark or saved row describes
    // it (a mark that could not be written, rows a batch had not saved yet).
    std::vector<ChangedFile> passChanged;
};

struct RestoreReport {
    int tried = 0;     // files it tried to put back
    int failures = 0;  // of those, the ones that did not come back
};

// Restores every file the manifest names plus what the audit adds, after
// sweeping the temporary files a killed run left beside them and in the
// manifest folder; saves the manifest once after them all (a failed save is
// logged with "!! "; the next restore drops the rows it leaves). Only files
// of the installation, of the packs its scenery_packs.ini names, or beside a
// valid mark of ours are acted on: a row naming any other file is logged
// with "!! ", the file left alone and the row dropped. Deletes the
// taken-lights record unless a failed file still carries our cut.
RestoreReport restoreAll(const Installation& installation, const RestoreHooks& hooks = {});

// Logs the backups under the installation that the recorded files do not
// cover, and appends those to be restored as well; sweeps the temporary files
// a killed run left beside every apt.dat it visits, and names ("!! ") a pipe
// or device found where an apt.dat or scenery_packs.ini belongs. Nothing when
// root is empty.
void auditBackups(const std::string& root, std::vector<std::string>& recordedFiles, const LogSink& log);
// The same with the installation's apt.dats (listAptDats) already listed.
void auditBackups(const std::string& root, const std::vector<std::string>& aptDats,
                  std::vector<std::string>& recordedFiles, const LogSink& log);

// apt.dat paths whose backup is outdated: the file changed since the cut.
// Manifest rows naming a file outside the installation and its packs are
// named in `log` and left alone, as by restoreAll.
std::vector<std::string> outdatedCopies(const Installation& installation, const LogSink& log = {});
// The same with the manifest already read.
std::vector<std::string> outdatedCopies(const std::string& root, const Manifest& manifest, const LogSink& log = {});

}  // namespace varonel
