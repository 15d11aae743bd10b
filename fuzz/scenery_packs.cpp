// X-Plane's scenery_packs.ini, whatever it holds: the apt.dat list, the
// orphaned backups and the pack names.
#include "fuzz/fuzz_support.h"
#include "packs/inventory.h"
#include "scenery/backups.h"

using namespace varonel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string root = scratchFolder() + "xp/";
    // Made once per process: the global apt.dat, one in a custom pack, and a backup in a pack with
    // no apt.dat beside it, so each list has a file to find.
    static const bool made = [&] {
        putFile(root + GLOBAL_AIRPORTS_APTDAT, "I\n");
        putFile(root + "Custom Scenery/KSEA Demo Area/Earth nav data/apt.dat", "I\n");
        putFile(root + "Custom Scenery/Gone/Earth nav data/apt.dat" + BACKUP_SUFFIX, "I\n");
        return true;
    }();
    (void)made;
    putFile(root + "Custom Scenery/scenery_packs.ini", std::string(reinterpret_cast<const char*>(data), size));
    // Every path either list returns goes through packNameOf.
    for (const std::string& path : listAptDats(root)) packNameOf(path);
    for (const std::string& path : listOrphanedBackups(root)) packNameOf(path);
    return 0;
}
