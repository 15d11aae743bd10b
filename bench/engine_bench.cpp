// Throughput of the streaming block split alone and with the airport cutter
// on every block that has geometry, over one apt.dat. Run by
// scripts/bench_engine.sh on a generated global-sized file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "core/line_io.h"
#include "core/platform.h"
#include "engine/airport_blocks.h"
#include "engine/airport_cutter.h"
#include "engine/cut_pipeline.h"
#include "engine/geometry_text.h"

using namespace varonel;

namespace {

struct PassFigures {
    bool ok = false;
    double seconds = 0;     // wall clock
    double cpuSeconds = 0;  // this process only: other work on a shared machine does not count
    uint64_t bytesOut = 0;
    size_t claimedBlocks = 0;
    int exclusions = 0;
    size_t takenAirports = 0;
};

// Reads the file as the rewrite does and hands the text to be written to a
// counter; with `airports`, the blocks they name go through the cutter, on
// `workers` threads besides this one.
PassFigures runPass(const std::string& path, const FileAirports* airports, unsigned workers) {
    PassFigures figures;
    FileHandle file;
    if (!openForRead(path, file)) return figures;
    TakenRuns taken;
    CutContext context{airports, {}, &taken, 0};
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    {
        CutPipeline pipeline(context, [&](std::string_view text) { figures.bytesOut += text.size(); }, workers);
        AirportBlockStream splitter(
            [&](std::string_view identifier) { return pipeline.claims(identifier); },
            [&](const std::string& identifier, std::string_view blockText) { pipeline.block(identifier, blockText); },
            [&](std::string_view text) { pipeline.text(text); });
        const bool read = readPieces(file, [&](std::string_view bytes) { splitter.feedBytes(bytes); });
        splitter.finish();
        figures.ok = pipeline.finish() && read;
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    closeFile(file);
    figures.exclusions = context.exclusions;
    figures.claimedBlocks = context.claimed.size();
    figures.takenAirports = taken.size();
    return figures;
}

// CPU seconds of reading the file in the rewrite's pieces with nothing done
// to the bytes: what the split would cost if it were free.
double readAloneSeconds(const std::string& path) {
    FileHandle file;
    if (!openForRead(path, file)) return -1;
    const std::clock_t cpuStart = std::clock();
    uint64_t bytes = 0;
    const bool read = readPieces(file, [&](std::string_view piece) { bytes += piece.size(); });
    const double seconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    closeFile(file);
    return read && bytes > 0 ? seconds : -1;
}

// Peak resident memory of this process in kB, from the kernel's own account.
long peakRssKb() {
    std::string status;
    if (!readWholeFile("/proc/self/status", status)) return -1;
    size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

bool loadAirports(const std::string& geometryPath, const std::string& networkPath, FileAirports& airports) {
    std::string text;
    if (!readWholeFile(geometryPath, text)) return false;
    GeometryDb db;
    if (readGeometryText(text, db) != GeometryTextResult::READ) return false;
    airports = std::move(db.airports);
    if (networkPath.empty()) return true;
    if (!readWholeFile(networkPath, text)) return false;
    nlohmann::json networks = nlohmann::json::parse(text, nullptr, false);
    if (!networks.is_object()) return false;
    for (auto it = networks.begin(); it != networks.end(); ++it) {
        auto found = airports.find(it.key());
        if (found == airports.end()) continue;
        for (const auto& points : it.value()) {
            Polyline line;
            for (const auto& p : points) line.push_back({p[0].get<double>(), p[1].get<double>()});
            found->second.networkLines.push_back(std::move(line));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();  // as the launcher runs
    if (argc < 3) {
        std::fprintf(stderr, "usage: varonel-engine-bench APT_DAT GEOMETRY_JSON [NETWORK_JSON] [REPEATS]\n");
        return 2;
    }
    const std::string aptPath = argv[1];
    const std::string networkPath = argc > 3 ? argv[3] : "";
    const int repeats = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    FileAirports airports;
    if (!loadAirports(argv[2], networkPath, airports)) {
        std::fprintf(stderr, "cannot read the geometry\n");
        return 1;
    }
    const long rssAfterGeometry = peakRssKb();
    // Start the peak afresh so it shows what the passes themselves hold.
    const bool peakReset = writeWholeFile("/proc/self/clear_refs", "5");
    const double megabytes = static_cast<double>(fileStatus(aptPath).size) / 1e6;

    // (a) read + split; (b) + the cut on this thread; (c) + the cut on worker threads, as the rewrite runs it.
    const unsigned workers = defaultCutWorkers();
    PassFigures bestSplit, bestCut, bestThreaded;
    double bestRead = -1;
    for (int i = 0; i < repeats; ++i) {
        const double read = readAloneSeconds(aptPath);
        if (read < 0) {
            std::fprintf(stderr, "cannot read %s\n", aptPath.c_str());
            return 1;
        }
        if (i == 0 || read < bestRead) bestRead = read;
        PassFigures split = runPass(aptPath, nullptr, 0);
        PassFigures cut = runPass(aptPath, &airports, 0);
        PassFigures threaded = runPass(aptPath, &airports, workers);
        if (!split.ok || !cut.ok || !threaded.ok) {
            std::fprintf(stderr, "cannot read %s\n", aptPath.c_str());
            return 1;
        }
        if (i == 0 || split.cpuSeconds < bestSplit.cpuSeconds) bestSplit = split;
        if (i == 0 || cut.cpuSeconds < bestCut.cpuSeconds) bestCut = cut;
        if (i == 0 || threaded.seconds < bestThreaded.seconds) bestThreaded = threaded;
    }
    const double splitRate = megabytes / bestSplit.cpuSeconds;
    const double cutRate = megabytes / bestCut.cpuSeconds;
    std::printf("file                 %.1f MB, %zu airports with geometry\n", megabytes, airports.size());
    std::printf("    read alone       %.0f MB/s by CPU time (%.3f s), best of %d\n", megabytes / bestRead, bestRead,
                repeats);
    std::printf("(a) read + split     %.0f MB/s by CPU time (%.3f s; wall %.3f s), best of %d\n", splitRate,
                bestSplit.cpuSeconds, bestSplit.seconds, repeats);
    std::printf("(b) + cut, 1 thread  %.0f MB/s by CPU time (%.3f s; wall %.3f s)\n", cutRate, bestCut.cpuSeconds,
                bestCut.seconds);
    std::printf("(c) + cut, %u worker(s) %.0f MB/s by wall time (%.3f s)\n", workers,
                megabytes / bestThreaded.seconds, bestThreaded.seconds);
    std::printf("                     %zu blocks claimed, %d splits, %zu airports with runs\n",
                bestCut.claimedBlocks, bestCut.exclusions, bestCut.takenAirports);
    std::printf("ratio b/a            %.2f (CPU time)\n", cutRate / splitRate);
    std::printf("ratio c/a            %.2f (wall time; other work on the machine counts against it)\n",
                bestSplit.seconds / bestThreaded.seconds);
    std::printf("peak RSS             %ld kB while loading the geometry; %ld kB during the passes%s\n",
                rssAfterGeometry, peakRssKb(), peakReset ? "" : " (could not reset the peak: includes loading)");
    return 0;
}
