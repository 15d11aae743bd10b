#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "core/platform.h"

namespace varonel {

namespace {

constexpr const char* SCRATCH_PREFIX = "varonel-fuzz-";

// A target that crashed never reached its exit handler: its scratch folder is
// removed by the next run instead, once no process of that id is alive.
void removeFoldersOfEndedRuns(const std::string& base) {
    const std::string prefix = SCRATCH_PREFIX;
    for (const std::string& name : listFolder(base)) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string pid = name.substr(prefix.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (!fileStatus("/proc/" + pid).exists) removeFolderTree(base + name);
    }
}

std::string makeScratch() {
    // In memory where there is such a folder: the readers flush what they
    // write, and on a disk that would cost more than the fuzzing itself.
    const std::string base = fileStatus("/dev/shm").isFolder ? std::string("/dev/shm/") : temporaryFolder();
    if (fileStatus("/proc/self").exists) removeFoldersOfEndedRuns(base);
    std::string folder = base + SCRATCH_PREFIX + std::to_string(::getpid()) + "/";
    removeFolderTree(folder);
    if (!createFolders(folder)) fail("cannot create the scratch folder");
    return folder;
}

}  // namespace

const std::string& scratchFolder() {
    static const std::string folder = makeScratch();
    static const bool cleanup = [] { return std::atexit([] { removeFolderTree(folder); }) == 0; }();
    (void)cleanup;
    return folder;
}

void putFile(const std::string& path, const std::string& text) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) createFolders(path.substr(0, slash));
    if (!writeWholeFile(path, text)) fail("cannot write a scratch file");
}

std::vector<std::string> splitInput(const uint8_t* data, size_t size, size_t parts) {
    std::vector<std::string> out;
    const std::string all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (out.size() + 1 < parts) {
        const size_t end = all.find('\0', start);
        if (end == std::string::npos) break;
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    out.push_back(all.substr(std::min(start, all.size())));
    out.resize(parts);
    return out;
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace varonel
