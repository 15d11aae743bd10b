// Time of cutting one large apt.dat (backup, streaming rewrite, flush,
// replacing rename, marks) and of restoring it, as ratios to copying the same
// file with cp and flushing it with sync in the same round; the median and
// spread of several rounds. Also the figures where no hard link can be made
// and the restore's rename is refused, so both fall back to copies. Run by
// scripts/bench_scenery.sh on a generated global-sized file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "scenery/restore.h"
#include "scenery/rewrite.h"
#include "tests/support/geometry_file.h"

using namespace varonel;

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

// Median, lowest and highest.
std::string spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    char text[96];
    std::snprintf(text, sizeof text, "median %.3f (%.3f - %.3f)", median, values.front(), values.back());
    return text;
}

double copySeconds(const std::string& source, const std::string& copy, bool& ok) {
    removeFile(copy);
    runTool({"/bin/sync"});
    const double seconds =
        secondsOf([&] { return runTool({"/bin/cp", source, copy}) && runTool({"/bin/sync", copy}); }, ok);
    removeFile(copy);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: varonel-scenery-bench <apt.dat> <geometry.json> <scratch folder> [rounds]\n", stderr);
        return 2;
    }
    const int rounds = argc == 5 ? std::max(1, std::atoi(argv[4])) : 5;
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

    // Each round times the copy, then the cut and the restore of the same bytes.
    std::vector<double> copies, cuts, restores, copiedCuts, copiedRestores;
    for (int round = 0; round < rounds; ++round) {
        bool ok = false;
        const double copied = copySeconds(source, copy, ok);
        Figures linked;
        Figures fallback;
        ok = ok && measure(source, path, airports, false, linked) && measure(source, path, airports, true, fallback);
        if (!ok) return 1;
        copies.push_back(copied);
        cuts.push_back(linked.cut / copied);
        restores.push_back(linked.restore / copied);
        copiedCuts.push_back(fallback.cut / copied);
        copiedRestores.push_back(fallback.restore / copied);
        std::printf("round %d: cp + sync %.3f s, cut %.3f s, restore %.3f s\n", round + 1, copied, linked.cut,
                    linked.restore);
    }
    for (const char* suffix : {"", ".varonel-orig", ".varonel-cut"}) removeFile(path + suffix);

    std::printf("file: %.1f MB, %zu airports with geometry, %d rounds\n", megabytes, airports.size(), rounds);
    std::printf("cp + sync (s):                   %s\n", spread(copies).c_str());
    std::printf("cut (hard-linked backup) / copy: %s (target <= 1.5x)\n", spread(cuts).c_str());
    std::printf("restore (rename) / copy:         %s (target <= 0.1x)\n", spread(restores).c_str());
    std::printf("cut (copied backup) / copy:      %s\n", spread(copiedCuts).c_str());
    std::printf("restore (copied back) / copy:    %s\n", spread(copiedRestores).c_str());
    return 0;
}
