// The cut manifest as a hand-edited or broken file leaves it: both readers,
// every query, then a dropped row and a recorded cut on top of it.
#include "scenery/manifest.h"
#include "fuzz/fuzz_support.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = scratchFolder() + "plugin";
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A trailing line break is no layout of the launcher's: the JSON reader
    // takes that text, the quick reader may take the other.
    putFile(folder + "/" + MANIFEST_FILE_NAME, text + "\n");
    const size_t general = Manifest::read(folder).rows().size();
    putFile(folder + "/" + MANIFEST_FILE_NAME, text);
    Manifest manifest = Manifest::read(folder);
    if (manifest.rows().size() != general) fail("the quick reader disagrees with the JSON reader");
    manifest.status();
    const std::vector<std::string> files = manifest.files();
    for (const std::string& file : files) manifest.cutOf(file);
    if (!files.empty() && manifest.drop({files.front()})) manifest.save();
    manifest.record(scratchFolder() + "apt.dat", {"KSEA"}, "r1", "launcher", true);
    manifest.save();
    Manifest::read(folder);
    return 0;
}
