// Runs the suppression pass over an X-Plane folder, each pack's airports on
// the base map, so that the pass crash test can stop it dead part way: given
// N, just before its N-th rename; given flush:N, before its N-th flush of a
// file or folder. Prints "ready" before the pass and "done" after it, with
// the number of renames and flushes the pass made.
// usage: varonel-pass-crash-child <X-Plane folder/> <plugin folder> <geometry.json> <N|flush:N>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform.h"
#include "pass/suppression_pass.h"
#include "tests/pass/base_map_packs.h"
#include "tests/support/geometry_file.h"

using namespace varonel;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: varonel-pass-crash-child <X-Plane folder/> <plugin folder> <geometry.json> <N|flush:N>\n",
                   stderr);
        return 2;
    }
    const std::string root = argv[1];
    const std::string plugin = argv[2];
    GeometryDb database;
    if (!loadGeometryFile(argv[3], database)) {
        std::fputs("cannot read the geometry\n", stderr);
        return 1;
    }
    const std::vector<PackAirport> packs = baseMapPacks(root);
    std::string stop = argv[4];
    FileOp kind = FileOp::RENAME;
    if (stop.rfind("flush:", 0) == 0) {
        kind = FileOp::FLUSH;
        stop = stop.substr(6);
    }
    const int stopBefore = std::atoi(stop.c_str());
    // Pack files are cut on several threads.
    std::atomic<int> renames{0};
    std::atomic<int> flushes{0};
    setFaultHook([&](FileOp op, const std::string&) {
        int seen = 0;
        if (op == FileOp::RENAME) seen = ++renames;
        if (op == FileOp::FLUSH || op == FileOp::FLUSH_FOLDER) seen = ++flushes;
        const bool counted = op == kind || (kind == FileOp::FLUSH && op == FileOp::FLUSH_FOLDER);
        if (counted && seen == stopBefore) std::_Exit(9);
        return false;
    });
    std::puts("ready");
    std::fflush(stdout);
    const PassResult result = runSuppressionPass({root, plugin}, database, packs, {true, ServerEndpoint{"", 0}});
    // With the renames and flushes it made, for a caller choosing where to stop it.
    std::printf("done %s %d %d\n", result.ok ? "ok" : result.message.c_str(), renames.load(), flushes.load());
    std::fflush(stdout);
    return result.ok ? 0 : 1;
}
