#include "scenery/backups.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "core/durable_file.h"
#include "core/platform.h"
#include "packs/inventory.h"

namespace {

bool endsWith(const std::string& name, const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::vector<std::string> listOrphanedBackups(const std::string& root) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& path : listAptDatCandidates(root)) {
        if (std::find(out.begin(), out.end(), path) != out.end()) continue;
        if (fileStatus(backupPathOf(path)).exists && !fileStatus(path).exists &&
            !fileSeenBefore(seen, backupPathOf(path)))
            out.push_back(path);
    }
    return out;
}

void sweepLeftovers(const std::string& folder) {
    for (const std::string& name : listFolder(folder)) {
        if (!endsWith(name, REWRITE_SUFFIX) && !endsWith(name, PART_SUFFIX)) continue;
        const std::string path = folder + "/" + name;
        if (!fileStatus(path).isFolder) removeFile(path);
    }
}

std::string trashFolderOf(const std::string& pluginFolder) { return pluginFolder + "/trash"; }

std::string trashPathOf(const std::string& pluginFolder, const std::string& path) {
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx.", static_cast<unsigned long long>(std::hash<std::string>{}(path)));
    return trashFolderOf(pluginFolder) + "/" + hash + path.substr(path.find_last_of('/') + 1);
}

bool linkIntoTrash(const std::string& pluginFolder, const std::string& path) {
    if (pluginFolder.empty() || !fileStatus(path).exists || !createFolders(trashFolderOf(pluginFolder))) return false;
    return makeHardLink(path, trashPathOf(pluginFolder, path), false);
}

std::vector<std::string> earlierCutsOf(const std::string& pluginFolder, const std::string& root) {
    if (pluginFolder.empty() || root.empty()) return {};
    return earlierCutsOf(pluginFolder, listAptDats(root));
}

std::vector<std::string> earlierCutsOf(const std::string& pluginFolder, const std::vector<std::string>& aptDats) {
    std::vector<std::string> paths;
    if (pluginFolder.empty()) return paths;
    for (const std::string& aptDat : aptDats) paths.push_back(trashPathOf(pluginFolder, aptDat));
    return paths;
}

void emptyTrash(const std::string& pluginFolder, const std::vector<std::string>& keep) {
    if (pluginFolder.empty()) return;
    const std::string trash = trashFolderOf(pluginFolder);
    for (const std::string& name : listFolder(trash)) {
        const std::string path = trash + "/" + name;
        if (std::find(keep.begin(), keep.end(), path) != keep.end()) continue;
        if (!fileStatus(path).isFolder) removeFile(path);
    }
}

std::string folderOfFile(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}
