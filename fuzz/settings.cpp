// The launcher's settings files in the user data folder, xproot.txt and
// restore-on-quit.txt (separated by a NUL byte), as any editor may leave them.
#include <cstdlib>

#include "core/platform.h"
#include "fuzz/fuzz_support.h"
#include "xplane/user_settings.h"
#include "xplane/xplane_folder.h"

using namespace varonel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The user data folder is this process's own scratch folder.
    ::setenv("LOCALAPPDATA", scratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = splitInput(data, size, 2);
    putFile(rememberedRootFile(), parts[0]);
    putFile(userDataFolder() + "/restore-on-quit.txt", parts[1]);
    std::string line;
    if (readFirstLine(rememberedRootFile(), line)) {
        isXPlaneFolder(line);
        canonicalFolder(line);
    }
    readRestoreOnQuit();
    return 0;
}
