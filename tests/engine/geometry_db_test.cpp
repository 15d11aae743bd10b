/*
 * Tests readGeometryDb on JSON documents: which documents are refused whole, that a refusal leaves
 * the database unchanged, and how malformed bars, boxes and points are dropped inside an accepted
 * document. It also covers how variants are kept and counted, and that integer and unsigned
 * coordinates are accepted. read() wraps each call and prints the document when the result differs
 * from the one expected.
 */
#include "engine/geometry_db.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace varonel {

namespace {

using nlohmann::json;

const json BAR = json::parse("[[47.1, 8.5], [47.2, 8.6]]");

// EXPECT, not ASSERT, so the caller still gets the database to inspect.
GeometryDb read(const json& document, bool expectOk = true) {
    GeometryDb db;
    EXPECT_EQ(readGeometryDb(document, db), expectOk) << document.dump();
    return db;
}

}  // namespace

TEST(GeometryDb, DocumentsWithoutAKeptAirportOrWithAWrongTypedPartAreRefused) {
    // A document is refused when it is not an object, when airports is not an object, or when no
    // airport is left with lines, even through variants. It is also refused for a non-object
    // airport or variant, for any coordinate of the wrong type, and for a rev that is not a
    // string. One bad airport, such as "KBFI": 3, refuses the whole document.
    const char* refused[] = {
        R"([])",
        R"({})",
        R"({"airports": []})",
        R"({"airports": {}})",
        R"({"airports": {"KSEA": {"bars": [], "lead": []}}})",
        R"({"airports": {"KSEA": {"bars": [[[47.1, 8.5]]], "variants": {"P": {"bars": []}}}}})",
        R"({"airports": {"KSEA": [1]}})",
        R"({"airports": {"KSEA": {"lead": [[[47.1, 8.5], [47.2, 8.6]]]}, "KBFI": 3}})",
        R"({"airports": {"KSEA": {"lead": [[[47.1, "8.5"], [47.2, 8.6]]]}}})",
        R"({"airports": {"KSEA": {"bars": [[[47.1, true], [47.2, 8.6]]]}}})",
        R"({"airports": {"KSEA": {"lead": [[[47.1, 8.5], [47.2, 8.6]]], "variants": {"P": []}}}})",
        R"({"airports": {"KSEA": {"lead": [[[47.1, 8.5], [47.2, 8.6]]], "variants": {"P": {"bars": [[[1, null], [2, 3]]]}}}}})",
        R"({"rev": 17, "airports": {"KSEA": {"lead": [[[47.1, 8.5], [47.2, 8.6]]]}}})",
        R"({"rev": null, "airports": {"KSEA": {"lead": [[[47.1, 8.5], [47.2, 8.6]]]}}})",
    };
    for (const char* text : refused) read(json::parse(text), false);
}

TEST(GeometryDb, ARefusedDocumentLeavesTheDatabaseAsItWas) {
    GeometryDb db;
    ASSERT_TRUE(readGeometryDb(json{{"rev", "r1"}, {"airports", {{"KSEA", {{"lead", {BAR}}}}}}}, db));
    // The second document fails on a string coordinate, so revision, airports and counts all stay
    // as the first one set them.
    EXPECT_FALSE(readGeometryDb(json{{"rev", "r2"}, {"airports", {{"KBFI", {{"lead", {{{47.1, "x"}, {1, 2}}}}}}}}}, db));
    EXPECT_EQ(db.revision, "r1");
    EXPECT_EQ(db.airports.count("KSEA"), 1u);
    EXPECT_EQ(db.leadCount, 1);
}

TEST(GeometryDb, MalformedPointsBarsAndBoxesAreSkippedWithoutLeavingGaps) {
    // Traced: the one-point bar and "not a bar" are dropped. The last bar keeps [47.0, 8.0],
    // [47.3, 8.3, 99] and [47.4, 8.4], ignoring the extra 99. The box lists pair with bars by
    // their index in the source, so [[0, 0, 6, 6]] goes with the first kept bar. The one-point
    // lead line is dropped.
    GeometryDb db = read(json::parse(R"({
        "comment": "ignored",
        "airports": {"LSZH": {
            "comment": 1,
            "bars": [[[47.1, 8.5]], "not a bar", [[47.1, 8.5], [47.2, 8.6]], [[47.0, 8.0], [47.0], 5, [47.3, 8.3, 99], [47.4, 8.4]]],
            "barx": [[[1, 2, 3, 4]], [], [[0, 0, 6, 6]], [[1, 2, 3], "x", [5, 5, 10, 10, "extra"], [1, 2, "3", 4]]],
            "lead": [[[47.5, 8.5]], [[47.5, 8.5], [47.6, 8.6]]]
        }}})"));
    const AirportGeometry& g = db.airports.at("LSZH");
    ASSERT_EQ(g.bars.size(), 2u);
    ASSERT_EQ(g.barBoxes.size(), 2u);
    EXPECT_EQ(g.bars[0].size(), 2u);
    ASSERT_EQ(g.barBoxes[0].size(), 1u);
    EXPECT_EQ(g.barBoxes[0][0].left, 6);
    EXPECT_EQ(g.barBoxes[0][0].before, 0);
    ASSERT_EQ(g.bars[1].size(), 3u);
    EXPECT_EQ(g.bars[1][1].lat, 47.3);
    // The first valid box describes segment 0; segment 1 falls back to the default.
    ASSERT_EQ(g.barBoxes[1].size(), 1u);
    EXPECT_EQ(g.barBoxes[1][0].right, 10);
    EXPECT_EQ(g.leadLines.size(), 1u);
    EXPECT_TRUE(g.networkLines.empty());
    EXPECT_EQ(db.barCount, 2u);
    EXPECT_EQ(db.leadCount, 1);
    EXPECT_EQ(db.revision, "");
}

TEST(GeometryDb, EveryKeptBarGetsABoxListEvenWhenBoxesAreMissingOrMistyped) {
    // Whatever barx holds, each kept bar gets its own box list. None of these values gives the
    // second bar a box, so that list stays empty.
    for (const char* barx : {"null", "{}", "[]", "[5]", "[[[1, 2, 3, 4]]]"}) {
        json doc = json::parse(R"({"airports": {"K": {"bars": [[[47.1, 8.5], [47.2, 8.6]], [[1, 1], [2, 2]]]}}})");
        doc["airports"]["K"]["barx"] = json::parse(barx);
        GeometryDb db = read(doc);
        const AirportGeometry& g = db.airports.at("K");
        ASSERT_EQ(g.barBoxes.size(), 2u) << barx;
        EXPECT_TRUE(g.barBoxes[1].empty()) << barx;
    }
}

TEST(GeometryDb, VariantsAreKeptOnlyWithLinesAndCountedApart) {
    // KSEA has no lines of its own but is kept through its Pub A variant. The empty Pub B and the
    // nested variants are dropped. KPAE's wrongly typed bars and lead drop only that airport.
    // barCount is 1 although KBFI and Pub A each hold a bar.
    GeometryDb db = read(json::parse(R"({"rev": "2024-05", "airports": {
        "KSEA": {"variants": {"Pub A": {"bars": [[[47.1, 8.5], [47.2, 8.6]]], "variants": {"ignored": 1}},
                              "Pub B": {"bars": []}}},
        "KBFI": {"bars": [[[1, 1], [2, 2]]], "lead": [[[1, 1], [2, 2]], [[3, 3], [4, 4]]], "variants": []},
        "KPAE": {"bars": "wrong", "lead": {}, "variants": {}}
    }})"));
    EXPECT_EQ(db.revision, "2024-05");
    ASSERT_EQ(db.airports.size(), 2u);
    const AirportGeometry& sea = db.airports.at("KSEA");
    EXPECT_TRUE(sea.bars.empty());
    ASSERT_EQ(sea.variants.size(), 1u);
    EXPECT_EQ(sea.variants.at("Pub A").bars.size(), 1u);
    EXPECT_TRUE(sea.variants.at("Pub A").variants.empty());
    EXPECT_EQ(db.barCount, 1u);
    EXPECT_EQ(db.leadCount, 2);
    EXPECT_EQ(db.variantCount, 1);
}

TEST(GeometryDb, IntegerAndUnsignedCoordinatesAreNumbersToo) {
    // 47 is stored as a JSON integer and 8u as unsigned, and both must read as coordinates.
    GeometryDb db = read(json{{"airports", {{"K", {{"lead", {{{47, 8u}, {-47.5, 9}}}}}}}}});
    const Polyline& lead = db.airports.at("K").leadLines.at(0);
    EXPECT_EQ(lead[0].lat, 47);
    EXPECT_EQ(lead[0].lon, 8);
    EXPECT_EQ(lead[1].lat, -47.5);
}

}  // namespace varonel
