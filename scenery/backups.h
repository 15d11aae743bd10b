#pragma once
// The backup kept beside a cut apt.dat, the backups whose apt.dat is gone,
// and the temporary files a killed run can leave beside them.
#include <string>
#include <vector>

#include "core/platform.h"
#include "core/shared_types.h"

namespace varonel {

// Suffix of the untouched copy kept beside a cut apt.dat.
inline constexpr const char* BACKUP_SUFFIX = ".varonel-orig";

inline std::string backupPathOf(const std::string& aptDat) { return aptDat + BACKUP_SUFFIX; }

// Every candidate path of listAptDats (the global airports file also once
// more at the end) whose backup exists while the apt.dat itself does not;
// each path at most once. `root` ends with "/".
std::vector<std::string> listOrphanedBackups(const std::string& root);

// Deletes the launcher's temporary files (".varonel-tmp", ".varonel-part")
// in `folder`: what a cut or a save killed half-way leaves (a rewrite can be
// as large as the global apt.dat). Only call it while nothing of ours writes
// there. A missing folder is fine. A folder of such a name would fail every
// save of its file (a temporary file is made only where nothing has its
// name): an empty one is removed, one that holds anything is left alone and
// returned, for the user to move away.
std::vector<std::string> sweepLeftovers(const std::string& folder);

// The launcher's trash in the plugin folder: a restore gives the files it
// replaces or drops a second name here first (the cut file, the manifest it
// saves over, the record of darkened lights), so it does not wait for the
// system to free them (tens of ms for a file as large as the global apt.dat).
// The next pass or restore empties it, keeping the cut files for the pass,
// which puts a cut file back in place when its new cut is the same. Where no
// link can be made (the file on another drive, no hard links) the file is
// freed at once as before.
//
// It is used only while it is a real folder of this user's (HeldFolder): a
// link put in its place, which would aim the emptying at the folder it points
// to, or a file of that name is left alone, and the files are freed at once.
std::string trashFolderOf(const std::string& pluginFolder);
// Where `path` goes in the trash: a name made from its whole path, ending in
// its own file name.
std::string trashPathOf(const std::string& pluginFolder, const std::string& path);

// The trash held open for one restore or pass.
struct Trash {
    Trash() = default;
    ~Trash() { releaseHeldFolder(folder); }
    Trash(const Trash&) = delete;
    Trash& operator=(const Trash&) = delete;

    HeldFolder folder;
    std::string problem;  // why a trash found there was left alone; empty when none was
};
// Opens the plugin folder's trash, made first when missing and `create` is set.
void openTrash(const std::string& pluginFolder, bool create, Trash& trash);
// Gives an existing `path` its second name in the trash. Not flushed: a crash
// frees the file anyway. False when the trash is not open or no link could
// be made.
bool linkIntoTrash(const Trash& trash, const std::string& path);
// Removes the second name linkIntoTrash gave `path`.
void removeFromTrash(const Trash& trash, const std::string& path);
// Where the trash may hold an earlier cut of each apt.dat of the
// installation: the next cut of a file compares its bytes with it (see
// CutOutput).
std::vector<std::string> earlierCutsOf(const Installation& installation);
// The same for apt.dats already listed.
std::vector<std::string> earlierCutsOf(const std::string& pluginFolder, const std::vector<std::string>& aptDats);
// Deletes every file in the trash but those named in `keep` (trashPathOf).
void emptyTrash(const Trash& trash, const std::vector<std::string>& keep = {});
// The same with the trash opened here; a missing trash is fine.
void emptyTrash(const std::string& pluginFolder, const std::vector<std::string>& keep = {});

// The folder holding a file (the path up to its last "/").
std::string folderOfFile(const std::string& path);

}  // namespace varonel
