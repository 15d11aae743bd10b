/*
 * Keeps the launcher current. checkLauncherUpdate drives the flow: it asks for the version answer,
 * leaves package-managed copies alone, checks the url and that a signature exists, and downloads
 * to ownPath + ".new". It then checks size, program header and signature, and calls
 * replaceRunningLauncher. That call renames the running file to ".old" and moves ".new" into its
 * place. On a later start, removeOldBuildsAtStart deletes those ".old" files, retrying from a
 * detached thread while the replaced process may still hold one.
 */
#include "install/self_update.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/platform.h"
#include "install/plugin_platform.h"
#include "install/release_url.h"
#include "install/signature.h"
#include "net/http.h"
#include "net/server_api.h"

namespace varonel {

namespace {

constexpr const char* WHAT = "launcher build";
// 30 retries of 500 ms each give up after about 15 seconds.
constexpr int OLD_BUILD_RETRIES = 30;
constexpr int OLD_BUILD_RETRY_MS = 500;

// Lets each refusal set the message and return false in a single return statement.
bool refuse(std::string& message, const std::string& why) {
    message = why;
    return false;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool fileStartsWith(const std::string& path, const std::string& prefix) {
    FileHandle file;
    if (!openForRead(path, file)) return false;
    std::string head(prefix.size(), '\0');
    const int64_t n = readSome(file, head.data(), head.size());
    closeFile(file);
    // A short read, from a shorter file or a read error, counts as no match.
    return n == static_cast<int64_t>(prefix.size()) && head == prefix;
}

// Whether this user may create files beside the program: the only sure way to
// know is to try.
bool folderIsWritable(const std::string& folder) {
    // The probe file is deleted right after it is created; only whether creation succeeded
    // matters.
    const std::string probe = folder + "/.varonel-write-probe";
    FileHandle file;
    if (!createForWrite(probe, file)) return false;
    closeFile(file);
    removeFile(probe);
    return true;
}

}  // namespace

bool isPackageManaged(const std::string& ownPath) {
    // Any path below /usr/ counts as managed without probing the folder.
    if (startsWith(ownPath, "/usr/")) return true;
    const size_t slash = ownPath.rfind('/');
    // A path with no slash is never managed; otherwise the folder is everything before the last
    // slash.
    return slash != std::string::npos && !folderIsWritable(ownPath.substr(0, slash));
}

bool checkLauncherUpdate(const ServerEndpoint& server, const std::string& ownPath, const std::string& releaseKey,
                         const LogSink& progress, bool& updated, std::string& message,
                         const DownloadProgress& download) {
    updated = false;
    // The same name serves the version request, the path check and the signed statement, so a
    // build signed for the other system fails verification.
    const std::string platform = thisPlatform().launcherPlatform;
    VersionInfo published;
    if (!fetchVersionInfo(server, platform, published, message)) return false;
    if (!isVersionNumber(published.version))
        return refuse(message, "the published launcher version \"" + published.version + "\" is not a version number");
    // An equal or older published version is success with nothing done.
    if (!isNewerVersion(published.version, launcherVersion)) return true;
    if (isPackageManaged(ownPath)) {
        if (progress)
            progress("Launcher " + published.version + " is out - " + thisPlatform().lockedCopyText);
        return true;
    }
    // An empty path cannot be package-managed (no slash), so it reaches this refusal.
    if (ownPath.empty()) return refuse(message, "could not find my own path");
    if (published.url.empty()) return refuse(message, "the published launcher has no download");
    std::string path;
    if (!downloadPathOnServer(published.url, path))
        return refuse(message, std::string("the published launcher is not on ") + defaultServerHost);
    // The path must name this platform, so on Windows a path holding only the Linux launcher name
    // is refused before downloading.
    if (path.find(platform) == std::string::npos)
        return refuse(message, "the server answered with " + path + ", which is not a " + platform +
                                   " build - skipping the launcher update");
    // This checks only that a signature is present; verifyRelease checks it after the download.
    if (!isSigned(published.sig, WHAT, message)) return false;

    if (progress) progress("Launcher " + published.version + " is out - updating...");
    // The download becomes the new build beside the program, and goes again
    // unless every check passes.
    const std::string newBuild = newBuildPath(ownPath);
    std::string failure;
    const bool downloaded = httpDownload(server, path, newBuild, DOWNLOAD_TIMEOUT_SECONDS, true, failure, download);
    std::string why;
    // A failed download or one under 100000 bytes is rejected, preferring the transfer's own error
    // text when there is one.
    if (!downloaded || fileStatus(newBuild).size < SMALLEST_LAUNCHER_BUILD)
        why = failure.empty() ? "the launcher download failed or was not a launcher" : failure;
    else if (!fileStartsWith(newBuild, thisPlatform().programMagic))
        why = "that download was not a program for this system";
    // verifyRelease runs only when the earlier checks passed; its own refusal is already in
    // message, so it is not overwritten.
    if (!why.empty() || !verifyRelease(newBuild, platform, published.version, published.sig, releaseKey, WHAT, message)) {
        removeFile(newBuild);
        return why.empty() ? false : refuse(message, why);
    }
    // On failure, replaceRunningLauncher has already removed the new build and set the message.
    if (!replaceRunningLauncher(ownPath, message)) return false;

    updated = true;
    if (progress) progress("Launcher updated to " + published.version + " - restart it to pick it up.");
    return true;
}

std::string newBuildPath(const std::string& ownPath) { return ownPath + ".new"; }

bool replaceRunningLauncher(const std::string& ownPath, std::string& message) {
    if (ownPath.empty()) return refuse(message, "could not find my own path");
    const std::string newBuild = newBuildPath(ownPath);
    const std::string oldBuild = ownPath + ".old";
    // Clears any earlier ".old" so the name is free for the running file.
    removeFile(oldBuild);
    std::error_code ignored;
    // Adds execute bits for owner, group and others; errors are ignored, so a filesystem without
    // these bits does not stop the swap.
    std::filesystem::permissions(newBuild,
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ignored);
    // The running file moves aside first; if that fails, ownPath is untouched and only the new
    // build is discarded.
    if (!renameFile(ownPath, oldBuild)) {
        const std::string why = systemErrorText(lastFileError());
        removeFile(newBuild);
        return refuse(message, "could not move the running launcher aside: " + why);
    }
    // If the new build cannot take the name, the old file is renamed back to ownPath.
    if (!replaceFileDurably(newBuild, ownPath)) {
        const std::string why = systemErrorText(lastFileError());
        renameFile(oldBuild, ownPath);
        removeFile(newBuild);
        return refuse(message, "could not put the new launcher in place: " + why);
    }
    return true;
}

void removeOldBuilds(const std::string& ownPath) {
    std::string name = ownPath + ".old";
    while (fileStatus(name).exists && removeFile(name)) name += ".old";
}

void removeOldBuildsAtStart(const std::string& ownPath) {
    removeOldBuilds(ownPath);
    // When the first pass removed everything, no thread is started.
    if (!fileStatus(ownPath + ".old").exists) return;
    // The process that was replaced may still hold its file for a moment.
    std::thread([ownPath] {
        // The loop ends early once ".old" is gone, so it sleeps at most 30 times.
        for (int i = 0; i < OLD_BUILD_RETRIES && fileStatus(ownPath + ".old").exists; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(OLD_BUILD_RETRY_MS));
            removeOldBuilds(ownPath);
        }
    }).detach();
}

bool restartLauncher(const std::string& ownPath, const std::vector<std::string>& arguments) {
    if (ownPath.empty()) return false;
    std::vector<std::string> command{ownPath};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The command is the program path followed by the arguments; NO_WAIT returns once the program
    // has started.
    return startProgram(command, "", false, NO_WAIT).started;
}

}  // namespace varonel
