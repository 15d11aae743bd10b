// A downloaded plugin package as a hostile server could shape it: whatever
// the zip holds, nothing may land outside the folder it is unpacked into.
// (A write that fails half-way may leave part of the archive inside it: the
// plugin install unpacks into a stage folder it removes.)
#include "core/platform.h"
#include "fuzz/fuzz_support.h"
#include "install/unpack.h"

using namespace varonel;

namespace {

// Small bounds keep every run quick; the checks are the same at any size.
const UnpackLimits LIMITS{int64_t(8) << 20, 200};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string zip = scratchFolder() + "package.zip";
    const std::string destination = scratchFolder() + "unpacked";
    putFile(zip, std::string(reinterpret_cast<const char*>(data), size));
    // A folder of its own for each run, so no run sees what the last one wrote.
    if (!removeFolderTree(destination) || !createFolders(destination)) fail("cannot renew the unpack folder");
    std::string message;
    const bool unpacked = unpackZip(zip, destination, message, LIMITS);
    if (!unpacked && message.rfind("the download could not be unpacked (", 0) != 0) fail("a failure without its message");
    const std::vector<std::string> scratch = listFolder(scratchFolder());
    for (const std::string& name : scratch)
        if (name != "package.zip" && name != "unpacked") fail("something was written outside the unpack folder");
    removeFolderTree(destination);
    return 0;
}
