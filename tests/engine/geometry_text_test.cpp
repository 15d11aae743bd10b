/*
 * Checks that readGeometryText, which turns raw JSON text into a GeometryDb, agrees with the
 * reference route of parsing into an nlohmann::json document and passing that to readGeometryDb.
 * Agreement covers the GeometryTextResult code and the whole database afterwards, compared field
 * by field with exact equality. The tested reader reads each input twice. Once is from a plain
 * string. The other is from a string whose spare capacity holds misleading bytes past its end, so
 * a reader that looks beyond the text's length shows a difference.
 */
#include "engine/geometry_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace varonel {

namespace {

// The outcome through a general JSON document: the reference.
GeometryTextResult readThroughDocument(const std::string& text, GeometryDb& out) {
    // With no callback and exceptions off, any syntax error gives a discarded value instead of a
    // throw, and this maps to NOT_JSON. A well-formed document that readGeometryDb rejects maps to
    // NO_AIRPORTS.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return GeometryTextResult::NOT_JSON;
    return readGeometryDb(document, out) ? GeometryTextResult::READ : GeometryTextResult::NO_AIRPORTS;
}

// Lines match only when the counts agree at both levels and every latitude and longitude compares
// equal as doubles. Since 0.0 == -0.0, the sign of a zero is not told apart.
bool sameLines(const std::vector<Polyline>& a, const std::vector<Polyline>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (size_t j = 0; j < a[i].size(); ++j)
            if (a[i][j].lat != b[i][j].lat || a[i][j].lon != b[i][j].lon) return false;
    }
    return true;
}

// Compares bars, lead-on lines, and the per-bar box lists with all four reaches of each box, then
// recurses into variants.
bool sameGeometry(const AirportGeometry& a, const AirportGeometry& b) {
    if (!sameLines(a.bars, b.bars) || !sameLines(a.leadLines, b.leadLines) || a.barBoxes.size() != b.barBoxes.size())
        return false;
    for (size_t i = 0; i < a.barBoxes.size(); ++i) {
        if (a.barBoxes[i].size() != b.barBoxes[i].size()) return false;
        for (size_t j = 0; j < a.barBoxes[i].size(); ++j) {
            const BarSegmentBox& x = a.barBoxes[i][j];
            const BarSegmentBox& y = b.barBoxes[i][j];
            if (x.before != y.before || x.after != y.after || x.left != y.left || x.right != y.right) return false;
        }
    }
    if (a.variants.size() != b.variants.size()) return false;
    // Walks both maps in step after the size check. Keys and nested geometry must match at each
    // position.
    for (auto x = a.variants.begin(), y = b.variants.begin(); x != a.variants.end(); ++x, ++y)
        if (x->first != y->first || !sameGeometry(x->second, y->second)) return false;
    return true;
}

// The revision and the three counters must match as well as every airport, so a reader that fills
// airports but counts them differently still fails.
bool sameDb(const GeometryDb& a, const GeometryDb& b) {
    if (a.revision != b.revision || a.barCount != b.barCount || a.leadCount != b.leadCount ||
        a.variantCount != b.variantCount || a.airports.size() != b.airports.size())
        return false;
    for (auto x = a.airports.begin(), y = b.airports.begin(); x != a.airports.end(); ++x, ++y)
        if (x->first != y->first || !sameGeometry(x->second, y->second)) return false;
    return true;
}

// One lead-on line of two points, spliced into many cases.
const char* const LEAD = R"("lead": [[[47.1, 8.5], [47.2, 8.6]]])";

// Wraps object members into a document with revision r1 and the single airport KSEA. An empty
// argument gives an airport with no members.
std::string airport(const std::string& members) { return R"({"rev": "r1", "airports": {"KSEA": {)" + members + "}}}"; }

}  // namespace

TEST(GeometryText, ReadsOddDocumentsExactlyAsTheGeneralJsonReaderDoes) {
    const std::string lead = LEAD;
    // No case states its own outcome; the reference decides. The list therefore holds inputs only,
    // from plain documents through wrong types, odd numbers, repeated keys and encodings to broken
    // text and nesting 3000 levels deep.
    const std::string cases[] = {
        // Plain, and the documented edge cases.
        airport(lead),
        airport(R"("bars": [[[47.1, 8.5]], [[47.1, 8.5], [47.2, 8.6]]], "barx": [[[1, 2, 3, 4]], [[0, 0, 6, 6]]])"),
        airport(R"("bars": [[[47.1, 8.5], [47.2, 8.6], [47.3, 8.7]]], "barx": [[[1, 2, 3], [5, 5, 10, 10]]])"),
        R"({"airports": {"KSEA": {"variants": {"Pub": {"bars": [[[1, 2], [3, 4]]]}, "Empty": {}}}}})",
        R"({"airports": {}})",
        R"({"airports": []})",
        R"([1, 2])",
        R"("text")",
        R"({"rev": 17, "airports": {"KSEA": {)" + lead + "}}}",
        R"({"rev": null, "airports": {"KSEA": {)" + lead + "}}}",
        R"({"airports": {"KSEA": {)" + lead + "}}}",
        // Wrong types: skipped where they are elements, fatal where they are coordinates.
        airport(R"("bars": 3, "barx": {}, "lead": "x", "variants": [])"),
        airport(R"("bars": [7, null, [[1, 2], [3, 4]]], "barx": [[], "no"])"),
        airport(R"("bars": [[[1, 2], [3, 4]]], "barx": [[[1, 2, 3, "4"], null, [9, 9, 9, 9, 9], {}]])"),
        airport(R"("lead": [[[47.1, "8.5"], [47.2, 8.6]]])"),
        airport(R"("lead": [[[47.1, null], [47.2, 8.6]]])"),
        airport(R"("lead": [[[47.1], [47.2, 8.6, "extra"], [true], {}, [47.3, 8.7]]])"),
        airport(lead + R"(, "variants": {"P": [1]})"),
        airport(lead + R"(, "variants": {"P": {"variants": {"Q": {"bars": [[[1, 2], [3, 4]]]}}}})"),
        R"({"airports": {"KSEA": {)" + lead + R"(}, "KBFI": 3}})",
        // Empty arrays and members of nothing.
        airport(R"("bars": [], "barx": [], "lead": [])"),
        airport(R"("bars": [[]], "lead": [[], [[]]])"),
        airport(""),
        // Numbers of every form and size.
        airport(R"("lead": [[[-0, 0.0], [1e2, -1E-2]], [[18446744073709551615, -9223372036854775808], [1, 2]]])"),
        airport(R"("lead": [[[123456789012345678901234567890, 1], [2, 3]]])"),
        airport(R"("lead": [[[1e400, 1], [2, 3]]])"),
        airport(R"("lead": [[[1e-400, 4.9e-324], [2, 2.2250738585072014e-308]]])"),
        airport(R"("lead": [[[47.12345678901234567890123, 8.999999999999999999], [0.1, 0.2]]])"),
        // Repeated keys: the last one counts, at every level.
        R"({"rev": "a", "rev": "b", "airports": {"KSEA": {"lead": [[["x", 1], [2, 3]]]}, "KSEA": {)" + lead + "}}}",
        R"({"airports": {"KSEA": {)" + lead + R"(}}, "airports": {"KBFI": {"bars": []}}})",
        airport(R"("lead": 1, )" + lead + R"(, "bars": [[[1, 2], [3, 4]]], "bars": "no")"),
        airport(lead + R"(, "variants": {"P": {"bars": [[[1, 2], [3, 4]]]}, "P": {"lead": [[[5, 6], [7, 8]]]}})"),
        // Names and text.
        R"({"rev": "\u00e9\n\"", "airports": {"K\u0000A": {)" + lead + R"(}, "": {)" + lead + "}}}",
        "\xEF\xBB\xBF" + airport(lead),
        " \n\t" + airport(lead) + " \r\n",
        // Not JSON at all.
        airport(lead) + " x",
        airport(lead) + "{}",
        R"({"airports": {"KSEA": {"lead": [[[1, 2], [3, 4]]]}})",
        R"({"rev": "\ud800", "airports": {"KSEA": {)" + lead + "}}}",
        "{\"rev\": \"\xC3\x28\", \"airports\": {}}",
        R"({"airports": {"KSEA": {"lead": [[[01, 2], [3, 4]]]}}})",
        R"({"airports": {"KSEA": {"lead": [[[NaN, 2], [3, 4]]]}}})",
        "",
        std::string(3000, '[') + std::string(3000, ']'),
    };
    for (const std::string& text : cases) {
        GeometryDb expected;
        // A revision no input sets shows whether a failed read leaves the database alone or writes
        // to it, and both readers must behave alike.
        expected.revision = "untouched";
        // Copied before the reference reads, so both readers start from the same state.
        GeometryDb actual = expected;
        const GeometryTextResult expectedResult = readThroughDocument(text, expected);
        // Messages show only the first 200 characters, since one case is 6000 characters of
        // brackets.
        EXPECT_EQ(readGeometryText(text, actual), expectedResult) << text.substr(0, 200);
        EXPECT_TRUE(sameDb(actual, expected)) << text.substr(0, 200);

        // Read in place: the spare room behind the text holds leftovers that
        // would change the document if the parser took them for text.
        std::string roomy = text + std::string(256, '"') + "]}";
        roomy.resize(text.size());
        // A fresh database with the same marker revision, held to the same reference result.
        GeometryDb inPlace;
        inPlace.revision = "untouched";
        EXPECT_EQ(readGeometryText(roomy, inPlace), expectedResult) << text.substr(0, 200);
        EXPECT_TRUE(sameDb(inPlace, expected)) << text.substr(0, 200);
    }
}

}  // namespace varonel
