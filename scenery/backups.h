#pragma once
// The backup kept beside a cut apt.dat, the backups whose apt.dat is gone,
// and the temporary files a killed run can leave beside them.
#include <string>
#include <vector>

// Suffix of the untouched copy kept beside a cut apt.dat.
inline constexpr const char* BACKUP_SUFFIX = ".varonel-orig";

inline std::string backupPathOf(const std::string& aptDat) { return aptDat + BACKUP_SUFFIX; }

// Suffix of the second name a restore gives the cut file it replaces: freeing
// a file as large as the global apt.dat keeps the system busy for tens of ms,
// so the rename that puts the backup back must not be its last name. The
// sweep below removes it, at the start of the next restore.
inline constexpr const char* TRASH_SUFFIX = ".varonel-trash";

inline std::string trashPathOf(const std::string& aptDat) { return aptDat + TRASH_SUFFIX; }

// Every candidate path of listAptDats (the global airports file also once
// more at the end) whose backup exists while the apt.dat itself does not;
// each path at most once. `root` ends with "/".
std::vector<std::string> listOrphanedBackups(const std::string& root);

// Deletes the launcher's temporary files (".varonel-tmp", ".varonel-part")
// and its trash (".varonel-trash") in `folder`: what a cut or a save killed
// half-way leaves (a rewrite can be as large as the global apt.dat), and the
// cut files earlier restores replaced. Only call it while nothing of ours writes
// there. A missing folder is fine.
void sweepLeftovers(const std::string& folder);

// The folder holding a file (the path up to its last "/").
std::string folderOfFile(const std::string& path);
