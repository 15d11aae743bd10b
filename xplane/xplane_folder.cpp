/*
 * Finds the X-Plane installation by trying three sources in order: the folders above the launcher,
 * the folder remembered in the user data folder, then the X-Plane 12 folder inside each Steam
 * library. The search stops at the first folder that isXPlaneFolder accepts. Each helper appends a
 * description of every place it examines to one shared list, and locateXPlane stores that list in
 * appState.searchedPlaces under stateMutex. The Steam libraries are the Steam folder itself plus
 * the path lines of its libraryfolders.vdf.
 */
#include "xplane/xplane_folder.h"

#include <algorithm>
#include <mutex>

#include "core/app_state.h"
#include "core/line_io.h"
#include "core/path_text.h"
#include "core/platform.h"
#include "xplane/user_settings.h"

namespace varonel {

namespace {

// Any one of these beneath a folder makes it an installation.
constexpr const char* INSTALLATION_MARKERS[] = {"Resources/version.txt", "X-Plane.exe", "X-Plane.app",
                                                "X-Plane-x86_64"};
// A launcher may sit this many folders deep inside the installation, counting its own.
constexpr int CLIMB_LIMIT = 5;
constexpr const char* STEAM_INSTALL_FOLDER = "steamapps/common/X-Plane 12/";
constexpr const char* NOTHING_LOOKED_AT =
    "no install record, no Steam library and no X-Plane folder above the launcher";

// A path with no slash yields ".", the current folder. "/x/launcher" yields "/x", but "/launcher"
// yields an empty string, because its only slash is at index 0.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The value of a `"path"  "..."` line of libraryfolders.vdf, with Steam's
// doubled backslashes undone; false when the line holds no such value.
bool libraryPathOf(std::string_view line, std::string& value) {
    size_t key = line.find("\"path\"");
    if (key == std::string_view::npos) return false;
    // 6 is the length of the quoted key "path", so the search for the value's opening quote starts
    // just past the key.
    size_t open = line.find('"', key + 6);
    if (open == std::string_view::npos) return false;
    size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return false;
    std::string raw(line.substr(open + 1, close - open - 1));
    value.clear();
    // Each doubled backslash becomes one, and a lone backslash is kept: a raw D:\\Games becomes
    // D:\Games, which forwardSlashes then turns into D:/Games.
    for (size_t i = 0; i < raw.size(); ++i) {
        value += raw[i];
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '\\') ++i;
    }
    value = forwardSlashes(value);
    return true;
}

std::string climbFromLauncher(const std::string& launcherPath, std::vector<std::string>& places) {
    std::string folder = folderOf(launcherPath);
    // Each folder is recorded before it is tested, so the list shows every folder tried. The loop
    // stops after CLIMB_LIMIT folders, or when no parent is left: either there is no slash, or
    // only the leading slash of an absolute path remains, so "/" itself is never tested.
    for (int visited = 0; visited < CLIMB_LIMIT; ++visited) {
        places.push_back("beside the launcher: " + folder);
        if (isXPlaneFolder(folder)) return folder + "/";
        size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos || slash == 0) break;
        folder = folder.substr(0, slash);
    }
    return {};
}

// The file is listed among the places even when it is missing. A remembered folder that no longer
// holds an installation gives an empty result rather than being returned.
std::string rememberedFolder(std::vector<std::string>& places) {
    std::string file = rememberedRootFile();
    if (file.empty()) return {};
    places.push_back("remembered (" + file + ")");
    std::string line;
    if (!readFirstLine(file, line) || line.empty()) return {};
    std::string folder = withTrailingSlash(line);
    return isXPlaneFolder(folder) ? folder : std::string();
}

// Libraries are tried in the order steamLibraries gives them, so the Steam folder itself comes
// first. A found candidate already ends with "/".
std::string steamInstallation(std::vector<std::string>& places) {
    for (const std::string& library : steamLibraries(steamFolder())) {
        std::string candidate = withTrailingSlash(library) + STEAM_INSTALL_FOLDER;
        places.push_back("Steam library: " + candidate);
        if (isXPlaneFolder(candidate)) return candidate;
    }
    return {};
}

}  // namespace

// A missing trailing slash is added before the markers are appended, so "C:/XP" and "C:/XP/" test
// the same files. An empty folder becomes "/".
bool isXPlaneFolder(const std::string& folder) {
    std::string base = folder;
    if (base.empty() || base.back() != '/') base += '/';
    for (const char* marker : INSTALLATION_MARKERS)
        if (fileStatus(base + marker).exists) return true;
    return false;
}

// When resolvedPath gives nothing, the input comes back exactly as given, with no slash added.
std::string canonicalFolder(const std::string& folder) {
    if (folder.empty()) return folder;
    std::string resolved = resolvedPath(folder);
    if (resolved.empty()) return folder;
    return withTrailingSlash(resolved);
}

std::vector<std::string> steamLibraries(const std::string& steamFolder) {
    std::vector<std::string> libraries;
    if (steamFolder.empty()) return libraries;
    // Duplicates are found by exact text. Both this folder and each value read from the file are
    // converted to forward slashes before they are compared.
    std::string folder = withoutTrailingSlashes(forwardSlashes(steamFolder));
    if (!fileStatus(folder).exists) return libraries;
    libraries.push_back(folder);

    FileHandle file;
    if (!openForRead(folder + "/steamapps/libraryfolders.vdf", file)) return libraries;
    LineReader reader(file, 1 << 16);
    std::string_view line;
    std::string value;
    // Any line holding a quoted "path" key counts, wherever it sits in the file.
    while (reader.next(line)) {
        // An empty value names no library (it would read as the root of the disk).
        if (!libraryPathOf(line, value) || value.empty()) continue;
        if (std::find(libraries.begin(), libraries.end(), value) == libraries.end()) libraries.push_back(value);
    }
    closeFile(file);
    return libraries;
}

// Each later source runs only when the earlier ones found nothing, and the places from every
// source that ran are kept together.
std::string locateXPlane(const std::string& launcherPath) {
    std::vector<std::string> places;
    std::string found = climbFromLauncher(launcherPath, places);
    if (found.empty()) found = rememberedFolder(places);
    if (found.empty()) found = steamInstallation(places);
    if (found.empty() && places.empty()) places.push_back(NOTHING_LOOKED_AT);
    // The lock covers only the store into shared state, not the file-system search, so other
    // threads wait only for the move.
    std::lock_guard<std::mutex> lock(stateMutex);
    appState.searchedPlaces = std::move(places);
    return found;
}

std::string locateXPlane() { return locateXPlane(ownExecutablePath()); }

}  // namespace varonel
