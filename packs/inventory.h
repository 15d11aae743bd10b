#pragma once
// The apt.dat files X-Plane loads, in its priority order, read from
// Custom Scenery/scenery_packs.ini, and the packs whose apt.dat vanished while
// our backup of it is still there.
#include <string>
#include <vector>

// Relative to the X-Plane root.
inline constexpr const char* GLOBAL_AIRPORTS_APTDAT = "Global Scenery/Global Airports/Earth nav data/apt.dat";

// Suffix of the untouched copy kept beside a cut apt.dat.
inline constexpr const char* BACKUP_SUFFIX = ".varonel-orig";

inline std::string backupPathOf(const std::string& aptDat) { return aptDat + BACKUP_SUFFIX; }

// Existing apt.dat paths: one per "SCENERY_PACK " line in file order, the
// global airports file at its "*GLOBAL_AIRPORTS*" line or else at the end.
// A file listed under two spellings (a symlinked folder, a repeated line) is
// listed once, under the first. `root` ends with "/".
std::vector<std::string> listAptDats(const std::string& root);

// Every candidate path of listAptDats (the global airports file also once
// more at the end) whose backup exists while the apt.dat itself does not;
// each backup at most once, under its first spelling.
std::vector<std::string> listOrphanedBackups(const std::string& root);

// Folder name of the pack holding an apt.dat; empty for the global airports
// file or a path that does not end in "/Earth nav data/apt.dat".
std::string packNameOf(const std::string& path);
