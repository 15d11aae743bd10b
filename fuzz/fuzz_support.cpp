#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "core/platform.h"

namespace {

std::string makeScratch() {
    // In memory where there is such a folder: the readers flush what they
    // write, and on a disk that would cost more than the fuzzing itself.
    const std::string base = fileStatus("/dev/shm").isFolder ? std::string("/dev/shm/") : temporaryFolder();
    std::string folder = base + "varonel-fuzz-" + std::to_string(::getpid()) + "/";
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
