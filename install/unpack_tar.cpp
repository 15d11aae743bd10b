// The Windows unpacker: the tar.exe that ships with Windows (bsdtar). The
// archive is listed first and checked entry by entry; only a sound archive is
// then unpacked, with the destination as tar's working folder.
#include <string>
#include <vector>

#include "core/platform.h"
#include "install/tar_listing.h"
#include "install/unpack.h"

namespace varonel {

namespace {

constexpr int UNPACK_WAIT_MS = 120000;
constexpr size_t MAX_LISTING_BYTES = 64u << 20;

bool fail(std::string& message, const std::string& why) {
    message = "the download could not be unpacked (" + why + ")";
    return false;
}

// What tar prints for `flags` on the archive; false when it cannot run or fails.
bool listArchive(const std::string& tar, const std::string& zip, const char* flags, std::string& listing,
                 std::string& message) {
    AnsweringProgram program;
    int error = 0;
    if (!startAnsweringProgram({tar, flags, zip}, program, error)) {
        message = "could not run tar (" + systemErrorText(error) + ")";
        return false;
    }
    int exitCode = 1;
    listing = readProgramAnswer(program, MAX_LISTING_BYTES, &exitCode);
    if (exitCode != 0) return fail(message, "tar exit " + std::to_string(exitCode));
    return true;
}

}  // namespace

bool unpackZip(const std::string& zip, const std::string& destination, std::string& message,
               const UnpackLimits& limits) {
    const std::string tar = systemFolder() + "/tar.exe";
    if (systemFolder().empty() || !fileStatus(tar).exists) {
        message = "this Windows has no tar.exe to unpack the download";
        return false;
    }
    std::string verbose, names;
    if (!listArchive(tar, zip, "-tvf", verbose, message) || !listArchive(tar, zip, "-tf", names, message))
        return false;
    std::vector<TarEntry> entries;
    if (!parseTarListing(verbose, names, entries)) return fail(message, "tar's listing could not be read");
    const std::string why = tarRefusal(entries, limits);
    if (!why.empty()) return fail(message, why);

    const StartResult run = startProgram({tar, "-xf", zip}, destination, true, UNPACK_WAIT_MS);
    if (!run.started) {
        message = "could not run tar (" + systemErrorText(run.errorCode) + ")";
        return false;
    }
    // Still running after the wait counts as failed: its code is the system's
    // "still active".
    if (run.exitCode != 0) {
        message = "the download could not be unpacked (tar exit " + std::to_string(run.exitCode) + ")";
        return false;
    }
    return true;
}

}  // namespace varonel
