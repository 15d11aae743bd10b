// publishers.json and launcher_packs.json as the plugin or a user may leave
// them (the two files separated by a NUL byte): what is read must be written
// back and read again unchanged.
#include "fuzz/fuzz_support.h"
#include "packs/picks.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = splitInput(data, size, 2);
    const std::string folder = scratchFolder() + "plugin";
    putFile(folder + "/resources/publishers.json", parts[0]);
    putFile(folder + "/resources/launcher_packs.json", parts[1]);
    const Picks picks = loadPicks(folder);
    const Dismissed dismissed = loadDismissed(folder);
    if (!savePicks(folder, picks)) fail("the picks read could not be written back");
    if (!saveDismissed(folder, dismissed)) fail("the dismissed packs read could not be written back");
    if (loadPicks(folder) != picks) fail("the picks changed on the way back");
    if (loadDismissed(folder) != dismissed) fail("the dismissed packs changed on the way back");
    return 0;
}
