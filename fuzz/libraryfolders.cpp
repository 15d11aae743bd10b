// Steam's steamapps/libraryfolders.vdf, whatever it holds.
#include "fuzz/fuzz_support.h"
#include "xplane/xplane_folder.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string steam = scratchFolder() + "steam";
    putFile(steam + "/steamapps/libraryfolders.vdf", std::string(reinterpret_cast<const char*>(data), size));
    // Each library returned, whatever the file held, must be a non-empty path; reading without a
    // crash is not enough.
    for (const std::string& library : steamLibraries(steam))
        if (library.empty()) fail("an empty library folder");
    return 0;
}
