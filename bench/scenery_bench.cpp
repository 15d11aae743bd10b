// Time of cutting one large apt.dat (backup, streaming rewrite, flush,
// replacing rename, marks) and of restoring it, as ratios to copying the same
// file with cp and flushing it with sync in the same run. Also the figures
// where no hard link can be made and the restore's rename is refused, so both
// fall back to copies. Run by scripts/bench_scenery.sh on a generated
// global-sized file.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "scenery/restore.h"
#include "scenery/rewrite.h"
#include "tests/support/geometry_file.h"

namespace {

double secondsOf(const std::function<bool()>& work, bool& ok) {
    auto start = std::chrono::steady_clock::now();
    ok = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool runTool(const std::vector<std::string>& arguments) {
    StartResult result = startProgram(arguments, "", true, 10 * 60 * 1000);
    return result.started && result.exitCode == 0;
}

// A fresh untouched apt.dat at `path`, its bytes already on the disk, so the
// timed work does not pay for flushing the set-up.
bool freshCopy(const std::string& source, const std::string& path) {
    for (const char* suffix : {"", ".varonel-orig", ".varonel-cut", ".varonel-tmp", ".varonel-part"})
        removeFile(path + suffix);
    return runTool({"/bin/cp", source, path}) && runTool({"/bin/sync", path});
}

struct Figures {
    double cut = 0;
    double restore = 0;
};

// With `copiesOnly`, no hard link can be made and the restore's rename of the
// backup is refused, so both fall back to copies.
bool measure(const std::string& source, const std::string& path, const FileAirports& airports, bool copiesOnly,
             Figures& out) {
    if (!freshCopy(source, path)) return false;
    if (copiesOnly) setFaultHook([](FileOp op, const std::string&) { return op == FileOp::LINK; });
    bool ok = false;
    std::vector<std::string> claimed;
    CutOutcome outcome;
    out.cut = secondsOf(
        [&] {
            outcome = cutAptDat(path, airports, claimed, nullptr, "");
            return outcome.ok && outcome.rewritten;
        },
        ok);
    if (!ok) {
        setFaultHook(nullptr);
        std::fprintf(stderr, "cut failed: %s\n", outcome.message.c_str());
        return false;
    }
    bool refused = false;
    if (copiesOnly)
        setFaultHook([&](FileOp op, const std::string&) { return op == FileOp::RENAME && !refused && (refused = true); });
    out.restore = secondsOf([&] { return restoreAptDat(path, "").ok; }, ok);
    setFaultHook(nullptr);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: varonel-scenery-bench <apt.dat> <geometry.json> <scratch folder>\n", stderr);
        return 2;
    }
    const std::string source = argv[1];
    const std::string scratch = argv[3];
    GeometryDb database;
    if (!loadGeometryFile(argv[2], database)) {
        std::fputs("cannot read the geometry\n", stderr);
        return 1;
    }
    const FileAirports airports(database.airports.begin(), database.airports.end());
    const std::string copy = scratch + "/copy.dat";
    const std::string path = scratch + "/apt.dat";
    const double megabytes = static_cast<double>(fileStatus(source).size) / 1e6;

    bool ok = false;
    removeFile(copy);
    runTool({"/bin/sync"});
    double copySeconds =
        secondsOf([&] { return runTool({"/bin/cp", source, copy}) && runTool({"/bin/sync", copy}); }, ok);
    removeFile(copy);
    if (!ok) return 1;

    Figures linked;
    Figures copied;
    ok = measure(source, path, airports, false, linked) && measure(source, path, airports, true, copied);
    for (const char* suffix : {"", ".varonel-orig", ".varonel-cut"}) removeFile(path + suffix);
    if (!ok) return 1;

    std::printf("file: %.1f MB, %zu airports with geometry\n", megabytes, airports.size());
    std::printf("cp + sync:                %7.3f s\n", copySeconds);
    std::printf("cut (hard-linked backup): %7.3f s  = %.2fx the copy (target <= 1.3x)\n", linked.cut,
                linked.cut / copySeconds);
    std::printf("restore (rename):         %7.3f s  = %.3fx the copy (target <= 0.1x)\n", linked.restore,
                linked.restore / copySeconds);
    std::printf("cut (copied backup):      %7.3f s  = %.2fx the copy\n", copied.cut, copied.cut / copySeconds);
    std::printf("restore (copied back):    %7.3f s  = %.3fx the copy\n", copied.restore,
                copied.restore / copySeconds);
    return 0;
}
