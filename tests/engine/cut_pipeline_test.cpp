/*
 * Checks that CutPipeline, fed by AirportBlockStream, writes the same result as cutting each block
 * in turn with AirportBlockSplitter and cutAirport, with zero, one and three workers. A synthetic
 * apt.dat of 400 airports, 200 of them with geometry, is split into lines. It is then repeated
 * once with some node rows left out. The text, changed flag, claimed list, exclusion count and
 * recorded runs must all match.
 */
#include "engine/cut_pipeline.h"

#include <gtest/gtest.h>

#include "engine/geometry_db.h"
#include "tools/gen_aptdat/synthetic_aptdat.h"

namespace varonel {

namespace {

// Everything one pass produces; ok stays false unless the pass reaches its finish.
struct Outcome {
    std::string text;
    std::vector<std::string> claimed;
    TakenRuns taken;
    int exclusions = 0;
    bool changed = false;
    bool ok = false;
};

// The file through the lean split and the pipeline, as the rewrite runs it.
Outcome throughPipeline(const std::vector<std::string>& lines, const FileAirports& airports, unsigned workers) {
    Outcome out;
    // The context points into airports and out.taken, so both must outlive the pass.
    CutContext context{&airports, {}, &out.taken, 0};
    {
        CutPipeline pipeline(context, [&](std::string_view piece) { out.text += piece; }, workers);
        // The stream asks the pipeline which airports it claims, hands claimed blocks over whole,
        // and passes all other text straight through.
        AirportBlockStream stream(
            [&](std::string_view identifier) { return pipeline.claims(identifier); },
            [&](const std::string& identifier, std::string_view block) { pipeline.block(identifier, block); },
            [&](std::string_view piece) { pipeline.text(piece); });
        for (const std::string& line : lines) stream.feed(line);
        stream.finish();
        out.ok = pipeline.finish();
        out.changed = pipeline.changed();
    }
    out.claimed = context.claimed;
    out.exclusions = context.exclusions;
    return out;
}

// Every block through cutAirport, one after the other: the reference.
Outcome oneByOne(const std::vector<std::string>& lines, const FileAirports& airports) {
    Outcome out;
    CutContext context{&airports, {}, &out.taken, 0};
    AirportBlockSplitter splitter(
        [&](const std::string& identifier, std::vector<std::string>& block) {
            // cutAirport comes before the ||, so it runs for every block even after an earlier
            // block has set changed.
            out.changed = cutAirport(identifier, block, context) || out.changed;
        },
        [&](std::string_view line) {
            // The splitter gives lines without their newline, so it is added back to match the
            // pipeline's text.
            out.text += line;
            out.text += '\n';
        });
    for (const std::string& line : lines) splitter.feed(line);
    splitter.finish();
    out.ok = true;
    out.claimed = context.claimed;
    out.exclusions = context.exclusions;
    return out;
}

std::string runsText(const TakenRuns& taken) {
    std::string text;
    for (const auto& [identifier, runs] : taken) {
        text += identifier + ":";
        for (const LightRun& run : runs) {
            // "n" marks a network-only run. std::to_string prints six decimals, so coordinates are
            // compared only to that precision.
            text += " " + std::to_string(run.lightCode) + (run.networkOnly ? "n" : "");
            for (const LatLon& p : run.points) text += " " + std::to_string(p.lat) + "," + std::to_string(p.lon);
        }
        text += "\n";
    }
    return text;
}

}  // namespace

TEST(CutPipeline, WorkerThreadsWriteTheSameTextAndRecordsAsCuttingOneBlockAfterTheOther) {
    for (uint64_t seed : {4u, 5u}) {
        std::string text;
        SyntheticOptions options;
        options.airports = 400;
        options.geometryAirports = 200;
        options.seed = seed;
        SyntheticOutput generated = generateSynthetic(options, [&](std::string_view piece) { text += piece; });
        GeometryDb db;
        ASSERT_TRUE(readGeometryDb(generated.geometry, db));
        // The geometry passes through readGeometryDb as a real database would, and the generated
        // network lines are then added to each airport.
        FileAirports airports = db.airports;
        for (auto& [id, network] : generated.networks) airports[id].networkLines = network;
        std::vector<std::string> lines;
        // The text is split on '\n' without keeping it. A final piece with no newline is kept, and
        // a trailing newline adds no empty line.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        // Every airport a second time, the second copy missing some node rows:
        // the later block's runs are the ones kept.
        const size_t half = lines.size();
        for (size_t i = 0; i < half; ++i)
            if (i % 7 != 3 || lines[i].rfind("111 ", 0) != 0) lines.push_back(lines[i]);

        const Outcome reference = oneByOne(lines, airports);
        // This makes sure something was cut, so that equal outputs prove more than two untouched
        // copies.
        ASSERT_TRUE(reference.changed);
        for (unsigned workers : {0u, 1u, 3u}) {
            const Outcome got = throughPipeline(lines, airports, workers);
            EXPECT_TRUE(got.ok);
            EXPECT_EQ(got.changed, reference.changed) << workers;
            // EXPECT_TRUE on == is used so that a mismatch does not print the whole file text
            // twice.
            EXPECT_TRUE(got.text == reference.text) << "seed " << seed << ", " << workers << " worker(s)";
            EXPECT_EQ(got.claimed, reference.claimed) << workers;
            EXPECT_EQ(got.exclusions, reference.exclusions) << workers;
            EXPECT_EQ(runsText(got.taken), runsText(reference.taken)) << workers;
        }
    }
}

}  // namespace varonel
