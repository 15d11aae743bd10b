// The bounding rectangles of the geometry index and the point tests shared
// between the cut and the run record only speed things up: on large random
// input, a cut and its runs must come out identical with and without them,
// and identical to the plain way of testing every segment.
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "engine/airport_blocks.h"
#include "engine/airport_cutter.h"
#include "engine/light_cut.h"
#include "tests/engine/reference_cut.h"
#include "tools/gen_aptdat/synthetic_aptdat.h"

namespace varonel {

namespace {

// Clears the valid flag of every per-line rectangle and of the three overall ones, giving the slow
// variant the comparison needs. The index is taken by value, so the caller's copy keeps its
// rectangles.
GeometryIndex withoutRectangles(GeometryIndex index) {
    for (auto* rects : {&index.barRects, &index.leadRects, &index.networkRects})
        for (LatLonRect& rect : *rects) rect.valid = false;
    index.barsOverall.valid = false;
    index.leadOverall.valid = false;
    index.networkOverall.valid = false;
    return index;
}

// Runs match only when count, light code, network flag and every point agree exactly.
bool sameRuns(const std::vector<LightRun>& a, const std::vector<LightRun>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].lightCode != b[i].lightCode || a[i].networkOnly != b[i].networkOnly) return false;
        if (a[i].points.size() != b[i].points.size()) return false;
        for (size_t k = 0; k < a[i].points.size(); ++k)
            if (a[i].points[k].lat != b[i].points[k].lat || a[i].points[k].lon != b[i].points[k].lon) return false;
    }
    return true;
}

// Generated airport text split into rows, with each airport's geometry keyed by identifier.
struct Synthetic {
    std::vector<std::string> lines;
    FileAirports airports;
};

// Every generated airport gets geometry. Odd seeds write CRLF line ends, which the row splitter
// strips, so both endings pass through the generator.
Synthetic synthetic(uint64_t seed, int airports) {
    Synthetic out;
    std::string text;
    SyntheticOptions options;
    options.airports = airports;
    options.geometryAirports = airports;
    options.seed = seed;
    options.crlf = seed % 2 == 1;
    SyntheticOutput generated = generateSynthetic(options, [&](std::string_view piece) { text += piece; });
    GeometryDb db;
    // The geometry goes through the same JSON reader the engine uses. Network lines come
    // separately and are added per airport, creating an entry if the identifier has none.
    EXPECT_TRUE(readGeometryDb(generated.geometry, db));
    out.airports = db.airports;
    for (auto& [id, network] : generated.networks) out.airports[id].networkLines = network;
    size_t start = 0;
    // Splits at each newline; a final newline adds no empty row, since start then equals the
    // text's length.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.lines.push_back(line);
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST(RandomizedCut, CutsAndRunsAreTheSameWithAndWithoutTheSpeedUps) {
    // Three seeds of 150 airports each, and the seed also picks the line ending.
    for (uint64_t seed : {1u, 2u, 3u}) {
        Synthetic input = synthetic(seed, 150);
        int blocks = 0;
        int changedBlocks = 0;
        int runCount = 0;
        // The splitter hands over each airport block with its identifier. Blocks with no geometry
        // are skipped and not counted.
        AirportBlockSplitter splitter(
            [&](const std::string& identifier, std::vector<std::string>& lines) {
                auto found = input.airports.find(identifier);
                if (found == input.airports.end()) return;
                ++blocks;
                const GeometryIndex fast = buildGeometryIndex(found->second);
                // The same index with its rectangles switched off, so any difference comes from
                // the rectangles alone.
                const GeometryIndex plain = withoutRectangles(fast);
                std::vector<LightRun> fastRuns;
                std::vector<LightRun> plainRuns;
                collectRuns(lines, fast, fastRuns);
                collectRuns(lines, plain, plainRuns);
                EXPECT_TRUE(sameRuns(fastRuns, plainRuns)) << identifier << " seed " << seed;
                // Each cut gets its own copy, since cutAirportLines rewrites rows in place and
                // every variant must start from the same block.
                std::vector<std::string> fastLines = lines;
                std::vector<std::string> plainLines = lines;
                int fastExclusions = 0;
                int plainExclusions = 0;
                std::vector<LightRun> runsWhileCutting;
                // Runs gathered during the cut must equal those from the separate collectRuns
                // pass.
                bool fastChanged = cutAirportLines(fastLines, fast, fastExclusions, &runsWhileCutting);
                EXPECT_TRUE(sameRuns(runsWhileCutting, fastRuns)) << identifier;
                bool plainChanged = cutAirportLines(plainLines, plain, plainExclusions);
                EXPECT_EQ(fastChanged, plainChanged) << identifier;
                EXPECT_EQ(fastLines, plainLines) << identifier;
                EXPECT_EQ(fastExclusions, plainExclusions) << identifier;
                std::vector<std::string> referenceLines = lines;
                std::vector<LightRun> referenceRuns;
                int referenceExclusions = 0;
                // The reference cut must agree with the fast one on the change flag, the rows, the
                // exclusion count and the runs.
                EXPECT_EQ(reference::cutBlock(referenceLines, fast, referenceExclusions, referenceRuns), fastChanged);
                EXPECT_EQ(fastLines, referenceLines) << identifier;
                EXPECT_EQ(fastExclusions, referenceExclusions) << identifier;
                EXPECT_TRUE(sameRuns(fastRuns, referenceRuns)) << identifier;
                changedBlocks += fastChanged;
                runCount += static_cast<int>(fastRuns.size());
            },
            [](std::string_view) {});
        for (const std::string& line : input.lines) splitter.feed(line);
        splitter.finish();
        // The input must exercise the cut, or the comparison proves nothing.
        EXPECT_GT(blocks, 50) << seed;
        // More than a quarter of the blocks must change and there must be more runs than blocks,
        // so both the cut and the run paths get real work.
        EXPECT_GT(changedBlocks, blocks / 4) << seed;
        EXPECT_GT(runCount, blocks) << seed;
    }
}

TEST(RandomizedCut, PointTestsAreTheSameWithAndWithoutTheRectanglesNearTheirEdges) {
    // A fixed seed, so a failure repeats with the same airport and probe numbers.
    std::mt19937_64 random(42);
    // Line points fall within 0.002 degrees of each centre, and box reaches run from 0 to 40 m.
    std::uniform_real_distribution<double> spread(-0.002, 0.002);
    std::uniform_real_distribution<double> metres(0, 40);
    for (int airport = 0; airport < 200; ++airport) {
        const LatLon centre{std::uniform_real_distribution<double>(-85, 85)(random),
                            std::uniform_real_distribution<double>(-180, 180)(random)};
        auto randomLine = [&] {
            Polyline line;
            // Two to four points per line.
            int points = 2 + static_cast<int>(random() % 3);
            for (int i = 0; i < points; ++i) line.push_back({centre.lat + spread(random), centre.lon + spread(random)});
            return line;
        };
        AirportGeometry g;
        for (int i = 0; i < 3; ++i) {
            g.bars.push_back(randomLine());
            std::vector<BarSegmentBox> boxes;
            // Adds one box per segment until the first failed coin flip, so a bar's list can be
            // empty, partial or full. Every bar gets a list, which puts the boxes in force.
            for (size_t k = 0; k + 1 < g.bars.back().size() && random() % 2; ++k)
                boxes.push_back({metres(random), metres(random), metres(random), metres(random)});
            g.barBoxes.push_back(boxes);
            g.leadLines.push_back(randomLine());
            g.networkLines.push_back(randomLine());
        }
        const GeometryIndex fast = buildGeometryIndex(g);
        const GeometryIndex plain = withoutRectangles(fast);
        for (int i = 0; i < 500; ++i) {
            // Probes spread 1.3 times as wide as the lines, so some fall beyond every rectangle
            // and many land near their edges.
            const LatLon p{centre.lat + spread(random) * 1.3, centre.lon + spread(random) * 1.3};
            // ASSERT stops the test at the first disagreement, naming the airport and the probe.
            ASSERT_EQ(inBarBox(fast, p), inBarBox(plain, p)) << airport << " " << i;
            ASSERT_EQ(nearLeadLine(fast, p), nearLeadLine(plain, p)) << airport << " " << i;
            ASSERT_EQ(nearNetworkLine(fast, p), nearNetworkLine(plain, p)) << airport << " " << i;
        }
    }
}

}  // namespace varonel
