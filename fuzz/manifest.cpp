// The cut manifest as a hand-edited or broken file leaves it: every reader,
// then a recorded cut and a dropped row on top of it.
#include "fuzz/fuzz_support.h"
#include "scenery/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = scratchFolder() + "plugin";
    putFile(folder + "/" + MANIFEST_FILE_NAME, std::string(reinterpret_cast<const char*>(data), size));
    const nlohmann::json rows = loadManifest(folder);
    if (!rows.is_array()) fail("the manifest did not read as an array");
    if (readManifestRows(folder).size() != rows.size()) fail("the typed rows are not the stored rows");
    if (readManifestCopy(folder).rows.size() != rows.size()) fail("the quick reader disagrees with the JSON reader");
    readSuppressionStatus(folder);
    const std::vector<std::string> files = manifestFiles(folder);
    for (const std::string& file : files) lookupCut(folder, file);
    if (!files.empty()) dropRows(folder, files.front());
    recordCut(folder, scratchFolder() + "apt.dat", {"KSEA"}, "r1", "launcher", true);
    loadManifest(folder);
    return 0;
}
