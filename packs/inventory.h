#pragma once
// The apt.dat files X-Plane loads, in its priority order, read from
// Custom Scenery/scenery_packs.ini.
#include <set>
#include <string>
#include <vector>

namespace varonel {

// Relative to the X-Plane root.
inline constexpr const char* GLOBAL_AIRPORTS_APTDAT = "Global Scenery/Global Airports/Earth nav data/apt.dat";
inline constexpr const char* SCENERY_PACKS_INI = "Custom Scenery/scenery_packs.ini";

// Existing apt.dat paths: one per "SCENERY_PACK " line in file order, the
// global airports file at its "*GLOBAL_AIRPORTS*" line or else at the end.
// A file listed under two spellings (a symlinked folder, a repeated line) is
// listed once, under the first. `root` ends with "/".
std::vector<std::string> listAptDats(const std::string& root);

// Every apt.dat path the ini names, in ini order, whether it exists or not,
// then the global airports file once more. `root` ends with "/". A
// "SCENERY_PACK " line holding a NUL byte names no folder and is skipped.
std::vector<std::string> listAptDatCandidates(const std::string& root);
// The numbers (from 1) of the "SCENERY_PACK " lines skipped for a NUL byte.
std::vector<int> packLinesWithNul(const std::string& root);

// Whether a file was seen already under another spelling (a symlinked
// folder, a line written twice): the resolved path names the file itself; a
// path that cannot be resolved counts by its own text. Remembers it in `seen`.
bool fileSeenBefore(std::set<std::string>& seen, const std::string& path);

// Folder name of the pack holding an apt.dat; empty for the global airports
// file or a path that does not end in "/Earth nav data/apt.dat".
std::string packNameOf(const std::string& path);

}  // namespace varonel
