/*
 * Finds backups whose apt.dat is gone and deletes the temporary files that killed writes leave. It
 * also manages the trash in the plugin folder, where files get a second hard-link name before
 * being replaced. A Trash must be opened with openTrash before linkIntoTrash, removeFromTrash or
 * emptyTrash. These do nothing while its folder is not held open. Each trash name is made from a
 * hash of the full path plus its file name, so an apt.dat always maps to the same entry, and
 * earlierCutsOf lists those entries so emptying can keep them.
 */
#include "scenery/backups.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "core/durable_file.h"
#include "core/platform.h"
#include "packs/inventory.h"

namespace varonel {

namespace {

bool endsWith(const std::string& name, const std::string& suffix) {
    // Strictly longer, so a name that is only the suffix itself does not match.
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::vector<std::string> listOrphanedBackups(const std::string& root) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& path : listAptDatCandidates(root)) {
        // The global airports file appears twice in the candidates; the second occurrence is
        // skipped here.
        if (std::find(out.begin(), out.end(), path) != out.end()) continue;
        if (fileStatus(backupPathOf(path)).exists && !fileStatus(path).exists &&
            !fileSeenBefore(seen, backupPathOf(path)))
            out.push_back(path);
    }
    return out;
}

std::vector<std::string> sweepLeftovers(const std::string& folder) {
    std::vector<std::string> blocking;
    for (const std::string& name : listFolder(folder)) {
        if (!endsWith(name, REWRITE_SUFFIX) && !endsWith(name, PART_SUFFIX)) continue;
        const std::string path = folder + "/" + name;
        // Files are deleted outright; a folder goes only when empty, otherwise its path is
        // returned as blocking.
        if (!fileStatus(path).isFolder)
            removeFile(path);
        else if (!removeEmptyFolder(path))
            blocking.push_back(path);
    }
    return blocking;
}

std::string trashFolderOf(const std::string& pluginFolder) { return pluginFolder + "/trash"; }

namespace {

std::string trashNameOf(const std::string& path) {
    char hash[32];
    // Sixteen hex digits of the path's hash and a dot fit the 32-byte buffer. Two apt.dat files in
    // different folders therefore get different trash names unless their hashes collide.
    std::snprintf(hash, sizeof hash, "%016llx.", static_cast<unsigned long long>(std::hash<std::string>{}(path)));
    // With no slash, npos + 1 wraps to 0 and the whole path is used as the file name.
    return hash + path.substr(path.find_last_of('/') + 1);
}

// HELD and MISSING give an empty text, which openTrash stores as no problem.
std::string refusalText(HoldOutcome outcome, const std::string& trash) {
    switch (outcome) {
        case HoldOutcome::LINK:
            return trash +
                   " is a link, not a folder Varonel made - it and what it points to were left alone "
                   "(remove the link)";
        case HoldOutcome::NOT_A_FOLDER: return trash + " is not a folder - it was left alone (move it away)";
        case HoldOutcome::NOT_OURS: return trash + " belongs to another user - it was left alone";
        case HoldOutcome::FAILED: return trash + " could not be opened (" + systemErrorText(lastFileError()) + ")";
        case HoldOutcome::HELD:
        case HoldOutcome::MISSING: break;
    }
    return {};
}

}  // namespace

std::string trashPathOf(const std::string& pluginFolder, const std::string& path) {
    return trashFolderOf(pluginFolder) + "/" + trashNameOf(path);
}

void openTrash(const std::string& pluginFolder, bool create, Trash& trash) {
    // Releasing first lets one Trash be reopened without leaking the earlier hold. An empty plugin
    // folder then leaves it closed with no problem.
    releaseHeldFolder(trash.folder);
    trash.problem.clear();
    if (pluginFolder.empty()) return;
    // A restore may find backups to put back with the plugin folder gone.
    if (create) createFolders(pluginFolder);
    const std::string folder = trashFolderOf(pluginFolder);
    trash.problem = refusalText(holdOwnFolder(folder, create, trash.folder), folder);
}

bool linkIntoTrash(const Trash& trash, const std::string& path) {
    // Checking existence first makes a missing path return false without a link attempt.
    return trash.folder.isOpen() && fileStatus(path).exists &&
           linkIntoHeldFolder(path, trash.folder, trashNameOf(path));
}

void removeFromTrash(const Trash& trash, const std::string& path) {
    if (trash.folder.isOpen()) removeHeldEntry(trash.folder, trashNameOf(path));
}

std::vector<std::string> earlierCutsOf(const Installation& installation) {
    // Without both folders there is no trash to compare against, so no earlier cuts are listed.
    if (installation.pluginFolder.empty() || installation.xplaneRoot.empty()) return {};
    return earlierCutsOf(installation.pluginFolder, listAptDats(installation.xplaneRoot));
}

std::vector<std::string> earlierCutsOf(const std::string& pluginFolder, const std::vector<std::string>& aptDats) {
    std::vector<std::string> paths;
    if (pluginFolder.empty()) return paths;
    for (const std::string& aptDat : aptDats) paths.push_back(trashPathOf(pluginFolder, aptDat));
    return paths;
}

void emptyTrash(const Trash& trash, const std::vector<std::string>& keep) {
    // The trash folder's path is joined with each name, so the keep entries must take the form
    // trashPathOf returns. Entries that are folders are never removed.
    for (const std::string& name : listHeldFolder(trash.folder)) {
        const std::string path = trash.folder.path + "/" + name;
        if (std::find(keep.begin(), keep.end(), path) != keep.end()) continue;
        if (!heldEntryStatus(trash.folder, name).isFolder) removeHeldEntry(trash.folder, name);
    }
}

void emptyTrash(const std::string& pluginFolder, const std::vector<std::string>& keep) {
    Trash trash;
    // Opened without create, so emptying never makes a trash that was missing.
    openTrash(pluginFolder, false, trash);
    emptyTrash(trash, keep);
}

std::string folderOfFile(const std::string& path) {
    auto slash = path.find_last_of('/');
    // A bare file name with no slash lies in the current folder, ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace varonel
