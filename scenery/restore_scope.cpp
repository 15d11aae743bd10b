#include "scenery/restore_scope.h"

#include <algorithm>
#include <string_view>

#include "core/path_text.h"
#include "scenery/cut_mark.h"

namespace varonel {

namespace {

bool isAbsolute(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

// A "." or ".." segment: the path may lead out of wherever it seems to lie.
bool hasDotSegment(const std::string& path) {
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        const std::string_view segment(path.data() + start, end - start);
        if (segment == "." || segment == "..") return true;
        start = end + 1;
    }
    return false;
}

// The installation whose files a restore may act on: `root`, or where the
// caller knows none, the one the plugin folder lies in.
std::string installationOf(const std::string& root, const std::string& manifestFolder) {
    if (!root.empty()) return root;
    const std::string tail = std::string("/") + PLUGIN_FOLDER_IN_ROOT;
    const bool inside = manifestFolder.size() > tail.size() &&
                        manifestFolder.compare(manifestFolder.size() - tail.size(), tail.size(), tail) == 0;
    return inside ? manifestFolder.substr(0, manifestFolder.size() - tail.size() + 1) : std::string();
}

// One of the installation's apt.dats (scenery_packs.ini names its pack), a
// file inside the installation, or a file beside a valid mark of ours.
bool restoreMayTouch(const std::string& path, const std::string& root, const std::vector<std::string>& aptDats) {
    if (holdsNulByte(path)) return false;
    if (std::find(aptDats.begin(), aptDats.end(), path) != aptDats.end()) return true;
    if (!isAbsolute(path) || hasDotSegment(path)) return false;
    if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0) return true;
    return readCutMark(path).valid;
}

}  // namespace

std::vector<std::string> filesInScope(const Manifest& manifest, const std::string& root,
                                      const std::vector<std::string>& aptDats, const LogSink& log,
                                      std::set<std::string>* outOfScope) {
    const auto say = [&](const std::string& path, const char* why) {
        if (log) log("!! " + std::string(MANIFEST_FILE_NAME) + " names " + shownPath(path) + " - " + why);
    };
    for (const std::string& path : manifest.refusedFiles())
        say(path, "a path with a NUL byte names no file; it was left alone");
    const std::string installation = installationOf(root, manifest.folder());
    std::vector<std::string> files;
    for (const std::string& path : manifest.files()) {
        if (restoreMayTouch(path, installation, aptDats)) {
            files.push_back(path);
            continue;
        }
        say(path, "not a file of this X-Plane installation or its scenery packs; it was left alone");
        if (outOfScope) outOfScope->insert(path);
    }
    return files;
}

}  // namespace varonel
