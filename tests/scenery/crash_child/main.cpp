// Cuts one apt.dat the way the suppression pass does, or restores every cut
// file, so that the crash test can kill it part way. Prints "ready" just
// before the work starts and "done <message>" after it. Given N, the restore
// stops dead just before its N-th rename, as a kill at that moment would;
// given flush:N or remove:N, before its N-th folder flush or removal.
// usage: varonel-scenery-crash-child <apt.dat> <geometry.json> <plugin folder>
//        varonel-scenery-crash-child --restore <X-Plane folder/> <plugin folder> [N|flush:N|remove:N]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform.h"
#include "scenery/manifest.h"
#include "scenery/restore.h"
#include "scenery/rewrite.h"
#include "tests/support/geometry_file.h"
#include "tests/support/manifest_file.h"

using namespace varonel;

namespace {

// `stop` is N (the N-th rename), "flush:N" (the N-th folder flush) or "remove:N".
int restore(const std::string& root, const std::string& plugin, const std::string& stop) {
    FileOp kind = FileOp::RENAME;
    std::string count = stop;
    for (auto [name, op] : {std::pair{"flush:", FileOp::FLUSH_FOLDER}, std::pair{"remove:", FileOp::REMOVE}}) {
        const std::string prefix = name;
        if (stop.rfind(prefix, 0) == 0) {
            kind = op;
            count = stop.substr(prefix.size());
        }
    }
    const int stopBefore = std::atoi(count.c_str());
    std::atomic<int> seen{0};  // files are put back on several threads
    if (stopBefore > 0)
        setFaultHook([&](FileOp op, const std::string&) {
            if (op == kind && ++seen == stopBefore) std::_Exit(9);
            return false;
        });
    std::puts("ready");
    std::fflush(stdout);
    const RestoreReport report = restoreAll({root, plugin});
    std::printf("done %d of %d restored\n", report.tried - report.failures, report.tried);
    std::fflush(stdout);
    return report.failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--restore")
        return restore(argv[2], argv[3], argc == 5 ? argv[4] : "");
    if (argc != 4) {
        std::fputs(
            "usage: varonel-scenery-crash-child <apt.dat> <geometry.json> <plugin folder>\n"
            "       varonel-scenery-crash-child --restore <X-Plane folder/> <plugin folder> [N]\n",
            stderr);
        return 2;
    }
    const std::string apt = argv[1];
    const std::string plugin = argv[3];
    GeometryDb database;
    if (!loadGeometryFile(argv[2], database)) {
        std::fputs("cannot read the geometry\n", stderr);
        return 1;
    }
    const FileAirports airports(database.airports.begin(), database.airports.end());
    std::vector<std::string> claimed;
    TakenRuns taken;
    std::puts("ready");
    std::fflush(stdout);
    CutOutcome outcome = cutAptDat(apt, airports, claimed, &taken, plugin);
    if (outcome.ok && outcome.rewritten) recordCut(plugin, apt, claimed, database.revision, "launcher", true);
    std::printf("done %s\n", outcome.message.c_str());
    std::fflush(stdout);
    return outcome.ok ? 0 : 1;
}
