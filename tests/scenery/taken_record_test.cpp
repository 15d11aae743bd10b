/*
 * Tests writeTakenRecord, which stores a revision and each airport's light runs in vrn_taken.json
 * inside the plugin folder. The expected bytes come from a literal string or from libraryDump,
 * which builds the same record with nlohmann::json. Coordinates pass through roundCoordinate
 * first. The fault test checks that a failed write leaves the old record whole.
 */
#include "scenery/taken_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/json_text.h"
#include "tests/scenery/file_checks.h"
#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// Holds two airports; KSEA has two runs, one marked networkOnly, and several coordinates carry
// more than seven decimals.
TakenRuns someRuns() {
    TakenRuns runs;
    runs["KSEA"] = {LightRun{101, {{47.123456789, 8.0}, {47.0, -122.30000004}}, false},
                    LightRun{105, {{-33.9, 151.17777777}, {-33.95, 151.2}}, true}};
    runs["EGLL"] = {LightRun{104, {{51.47, -0.4543}, {51.471, -0.4544}}, false}};
    return runs;
}

TEST(TakenRecord, TheRecordIsCompactSortedAndRounded) {
    TempFolder plugin;
    ASSERT_TRUE(writeTakenRecord(plugin.path(), "r42", someRuns()));
    // Keys come out sorted (EGLL before KSEA; c, f, p; airports before rev) with no spaces. For
    // example 47.123456789 is written as 47.1234568 and -122.30000004 as -122.3. "f":1 appears
    // only on the networkOnly run.
    EXPECT_EQ(slurp(plugin / "vrn_taken.json"),
              "{\"airports\":{\"EGLL\":[{\"c\":104,\"p\":[[51.47,-0.4543],[51.471,-0.4544]]}],"
              "\"KSEA\":[{\"c\":101,\"p\":[[47.1234568,8.0],[47.0,-122.3]]},"
              "{\"c\":105,\"f\":1,\"p\":[[-33.9,151.1777778],[-33.95,151.2]]}]},\"rev\":\"r42\"}");

    // An empty TakenRuns still writes an empty airports object.
    ASSERT_TRUE(writeTakenRecord(plugin.path(), "r43", {}));
    EXPECT_EQ(slurp(plugin / "vrn_taken.json"), "{\"airports\":{},\"rev\":\"r43\"}");
}

// The record as the JSON library itself dumps it: the reference for the bytes.
std::string libraryDump(const std::string& revision, const TakenRuns& taken) {
    // nlohmann::json objects keep their keys sorted, so this dump also lists airports and keys in
    // sorted order.
    nlohmann::json airports = nlohmann::json::object();
    for (const auto& [identifier, runs] : taken) {
        nlohmann::json list = nlohmann::json::array();
        for (const LightRun& run : runs) {
            nlohmann::json points = nlohmann::json::array();
            for (const LatLon& point : run.points)
                points.push_back(nlohmann::json::array({roundCoordinate(point.lat), roundCoordinate(point.lon)}));
            nlohmann::json entry = {{"c", run.lightCode}, {"p", std::move(points)}};
            // Like the record, the reference has an f key only for network-only runs.
            if (run.networkOnly) entry["f"] = 1;
            list.push_back(std::move(entry));
        }
        airports[toJsonText(identifier)] = std::move(list);
    }
    // dump() with no indent gives the compact form the record must match byte for byte.
    return nlohmann::json{{"airports", std::move(airports)}, {"rev", toJsonText(revision)}}.dump();
}

TEST(TakenRecord, SpellsOddNumbersAndNamesExactlyAsTheJsonLibraryDumpsThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TakenRuns runs;
    // Identifiers with escapes and non-ASCII bytes, infinities, NaN, huge and tiny values and an
    // airport with no runs all have to be spelled exactly as the library spells them.
    runs["\xE9\"q\\\x01\t"] = {LightRun{103, {{1e-7, -1e-7}, {-0.00000004, 0.0}}, false}};
    runs["KAAA"] = {LightRun{101, {{1e300, -1e300}, {inf, nan}}, true},
                    LightRun{105, {{123456.7654321, 5e-5}, {0.0001, 1e-4 / 3}}, false}};
    runs["\xF4\x8F\xBF\xBF"] = {LightRun{104, {{89.99999995, -179.99999995}, {12, 1e15 / 3}}, true}};
    runs["A\x1F\x7F"] = {};
    // The same runs are checked under three revision strings, each in a fresh plugin folder.
    for (const char* revision : {"r1", "", "rev\xFF\"/"}) {
        TempFolder plugin;
        ASSERT_TRUE(writeTakenRecord(plugin.path(), revision, runs));
        EXPECT_EQ(slurp(plugin / "vrn_taken.json"), libraryDump(revision, runs)) << revision;
    }
}

TEST(TakenRecord, ManyAirportsSpelledInPiecesJoinIntoTheLibrarysOneDump) {
    TakenRuns runs;
    for (int i = 0; i < 41; ++i)
        runs["A" + std::to_string(i)] = {LightRun{101 + i % 7, {{i * 0.1234567891, -i * 1.5}, {i / 3.0, 2.0}}, i % 2 == 0}};
    TempFolder plugin;
    ASSERT_TRUE(writeTakenRecord(plugin.path(), "r9", runs));
    EXPECT_EQ(slurp(plugin / "vrn_taken.json"), libraryDump("r9", runs));
}

TEST(TakenRecord, CoordinatesRoundToSevenDecimalsAwayFromZero) {
    struct Case {
        double in;
        double out;
    };
    // Halves round away from zero at the seventh decimal: -0.00000006 becomes -0.0000001,
    // 0.00000004 becomes 0.0 and 179.99999999 becomes 180.0.
    const Case cases[] = {{47.123456789, 47.1234568}, {-47.123456789, -47.1234568}, {8.0, 8.0},
                          {0.00000004, 0.0},          {-0.00000006, -0.0000001},    {179.99999999, 180.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(roundCoordinate(c.in), c.out) << c.in;
}

TEST(TakenRecord, AFailedWriteNeverLeavesHalfARecord) {
    TempFolder plugin;
    const std::string path = plugin / "vrn_taken.json";
    plugin.write("vrn_taken.json", "old record");
    bool ok = false;
    forEachFault([&] { ok = writeTakenRecord(plugin.path(), "r1", someRuns()); },
                 [&](const FaultInjector& fault) {
                     std::string now = slurp(path);
                     // rfind with position 0 is a prefix test: success only needs a record that
                     // starts like a new one.
                     EXPECT_TRUE(ok ? now.rfind("{\"airports\"", 0) == 0 : now == "old record") << fault.describe();
                     EXPECT_TRUE(leftoverExplained(temporaryFilesUnder(plugin.path()), fault)) << fault.describe();
                     plugin.write("vrn_taken.json", "old record");
                 });
}

}  // namespace

}  // namespace varonel
