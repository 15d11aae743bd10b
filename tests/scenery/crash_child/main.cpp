// Cuts one apt.dat the way the suppression pass does, so that the crash test
// can kill it part way. Prints "ready" just before the cut starts and
// "done <message>" after it.
// usage: varonel-scenery-crash-child <apt.dat> <geometry.json> <plugin folder>
#include <cstdio>
#include <string>
#include <vector>

#include "core/platform.h"
#include "scenery/manifest.h"
#include "scenery/rewrite.h"
#include "tests/support/geometry_file.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: varonel-scenery-crash-child <apt.dat> <geometry.json> <plugin folder>\n", stderr);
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
