#include "packs/inventory.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/line_io.h"
#include "core/platform.h"

namespace varonel {

namespace {

constexpr std::string_view PACK_KEYWORD = "SCENERY_PACK ";
constexpr std::string_view GLOBAL_ENTRY = "*GLOBAL_AIRPORTS*";
constexpr std::string_view APT_DAT_TAIL = "/Earth nav data/apt.dat";

bool isPackLine(std::string_view line) { return line.substr(0, PACK_KEYWORD.size()) == PACK_KEYWORD; }

// The system reads a path only up to a NUL byte, so a line holding one names
// no folder: the part before the NUL may even be an apt.dat's own path,
// which the name of its backup would then name too.
bool holdsNul(std::string_view line) { return line.find('\0') != std::string_view::npos; }

// The apt.dat a "SCENERY_PACK " line points at, or empty for a line that
// names no pack (or no folder at all). The global airports entry yields `global`.
std::string candidateOf(std::string_view line, const std::string& root, const std::string& global) {
    if (!isPackLine(line) || holdsNul(line)) return {};
    std::string value(line.substr(PACK_KEYWORD.size()));
    // Backslashes first, so a Windows entry's trailing "\\" is trimmed like "/".
    std::replace(value.begin(), value.end(), '\\', '/');
    while (!value.empty() && (value.back() == ' ' || value.back() == '/')) value.pop_back();
    if (value.empty()) return {};
    if (value == GLOBAL_ENTRY) return global;
    bool absolute = value.find(':') != std::string::npos || value.front() == '/';
    return (absolute ? value : root + value) + std::string(APT_DAT_TAIL);
}

bool listed(const std::vector<std::string>& list, const std::string& path) {
    return std::find(list.begin(), list.end(), path) != list.end();
}

}  // namespace

bool fileSeenBefore(std::set<std::string>& seen, const std::string& path) {
    std::string identity = resolvedPath(path);
    if (identity.empty()) identity = path;
    return !seen.insert(identity).second;
}

namespace {

// Calls `take` with every line of scenery_packs.ini and its number (from 1).
template <typename Take>
void forEachIniLine(const std::string& root, Take take) {
    FileHandle file;
    if (!openForRead(root + SCENERY_PACKS_INI, file)) return;
    LineReader reader(file, 1 << 16);
    std::string_view line;
    for (int number = 1; reader.next(line); ++number) take(line, number);
    closeFile(file);
}

}  // namespace

std::vector<std::string> listAptDatCandidates(const std::string& root) {
    const std::string global = root + GLOBAL_AIRPORTS_APTDAT;
    std::vector<std::string> out;
    forEachIniLine(root, [&](std::string_view line, int) {
        std::string path = candidateOf(line, root, global);
        if (!path.empty()) out.push_back(std::move(path));
    });
    out.push_back(global);
    return out;
}

std::vector<int> packLinesWithNul(const std::string& root) {
    std::vector<int> numbers;
    forEachIniLine(root, [&](std::string_view line, int number) {
        if (isPackLine(line) && holdsNul(line)) numbers.push_back(number);
    });
    return numbers;
}

std::vector<std::string> listAptDats(const std::string& root) {
    const std::string global = root + GLOBAL_AIRPORTS_APTDAT;
    std::vector<std::string> all = listAptDatCandidates(root);
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (size_t i = 0; i < all.size(); ++i) {
        bool last = i + 1 == all.size();
        if (last && listed(out, global)) break;
        if (fileStatus(all[i]).exists && !fileSeenBefore(seen, all[i])) out.push_back(all[i]);
    }
    return out;
}

std::string packNameOf(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.find("/Global Scenery/") != std::string::npos) return {};
    if (p.size() <= APT_DAT_TAIL.size() || p.compare(p.size() - APT_DAT_TAIL.size(), APT_DAT_TAIL.size(), APT_DAT_TAIL) != 0)
        return {};
    p.resize(p.size() - APT_DAT_TAIL.size());
    auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace varonel
