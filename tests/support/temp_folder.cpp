/*
 * Gives each TempFolder its own scratch folder and removes it, with everything in it, on
 * destruction. Small helpers for the files tests put inside it sit alongside. A folder's name
 * joins a random salt with a counter, so successive folders in one process never share a name and
 * separate processes are unlikely to. Destruction clears the fault hook before removing the tree,
 * so an injector left armed cannot fail the cleanup.
 */
#include "tests/support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "core/platform.h"
#ifdef _WIN32
#include "core/platform_win32.h"
#endif

namespace varonel {

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    // Drawn once per process because it is static, while the counter goes up with each folder.
    static const unsigned long long salt = std::random_device{}();
    // For example salt 123 gives "varonel-test-123-0", then "varonel-test-123-1". Nothing is added
    // between the temporary folder and the name.
    root = temporaryFolder() + "varonel-test-" + std::to_string(salt) + "-" + std::to_string(counter++);
    // A leftover tree of the same name is removed first, so the folder starts empty.
    removeFolderTree(root);
    if (!createFolders(root)) throw std::runtime_error("cannot create " + root);
}

TempFolder::~TempFolder() {
    setFaultHook(nullptr);
    removeFolderTree(root);
}

std::string TempFolder::write(const std::string& relative, const std::string& content) const {
    std::string full = root + "/" + relative;
    auto slash = full.find_last_of('/');
    // Since full is root + "/" + relative, a slash is always found. The result of createFolders is
    // not checked, so a failure shows up as the write throwing.
    createFolders(full.substr(0, slash));
    if (!writeWholeFile(full, content)) throw std::runtime_error("cannot write " + full);
    return full;
}

std::string slurp(const std::string& path) {
    std::string out;
    // An unreadable file reads as "<missing>", so comparing contents tells it apart from an empty
    // file.
    if (!readWholeFile(path, out)) return "<missing>";
    return out;
}

bool exists(const std::string& path) { return fileStatus(path).exists; }

void setModifiedTime(const std::string& path, int64_t seconds) {
    // Seconds since the epoch become sys_seconds, and from_sys turns them into the file clock that
    // last_write_time takes.
    auto when = std::chrono::sys_seconds(std::chrono::seconds(seconds));
#ifdef _WIN32
    // Handed over as the platform layer hands paths to the system.
    const std::filesystem::path file(wideText(path));
#else
    const std::filesystem::path file(path);
#endif
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(when));
}

std::map<std::string, std::string> filesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : listFolder(folder)) {
        const std::string path = folder + "/" + name;
        // Subfolders are walked recursively and their maps merged in. Keys are full paths, so no
        // two entries share a key.
        if (fileStatus(path).isFolder)
            files.merge(filesUnder(path));
        else
            files[path] = slurp(path);
    }
    return files;
}

}  // namespace varonel
