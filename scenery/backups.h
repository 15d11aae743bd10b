#pragma once
// The backup kept beside a cut apt.dat, the backups whose apt.dat is gone,
// and the temporary files a killed run can leave beside them.
#include <string>
#include <vector>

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
// there. A missing folder is fine.
void sweepLeftovers(const std::string& folder);

// The folder holding a file (the path up to its last "/").
std::string folderOfFile(const std::string& path);
