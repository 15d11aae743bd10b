/*
 * Tests the apt.dat reading helpers: field splitting, tolerant number parsing, node rows parsed
 * into LineNode, per-segment light codes, Bezier sampling, naming an airport block and scanning a
 * whole file for airport codes. A row goes through splitFields and then parseNode, and chains of
 * parsed nodes feed segmentLightCodes and sampleSegment. Randomized tests with fixed seeds compare
 * readNumber bit for bit against std::from_chars and strtod, and compare scanNodeRow against
 * splitFields plus parseNodeKind. The scan tests write real files into a TempFolder and use
 * FaultInjector to make opening the file fail.
 */
#include "engine/apt_dat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "tests/support/fault_injector.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// Parses a row the same way the reader does: split it into fields, then run parseNode on them.
LineNode node(const std::string& row) { return parseNode(splitFields(row)); }

// Light code for each segment of a chain given as rows; n rows give n - 1 codes, and a single row
// gives none.
std::vector<int> codesOf(const std::vector<std::string>& rows) {
    std::vector<LineNode> nodes;
    for (const std::string& row : rows) nodes.push_back(node(row));
    return segmentLightCodes(nodes);
}

}  // namespace

// Space, tab, carriage return, vertical tab, form feed and newline all separate fields, and bytes
// above 0x7F stay inside their field. A line that is blank or empty gives no field at all.
TEST(AptDatFields, RunsOfAnyWhiteSpaceSeparateFieldsAndNeverMakeEmptyOnes) {
    struct Case {
        std::string line;
        std::vector<std::string_view> fields;
    } cases[] = {
        {"111 47.5 -122.3", {"111", "47.5", "-122.3"}},
        {"  111\t\t47.5   -122.3\r", {"111", "47.5", "-122.3"}},
        {"\v1302\ficao_code  KSEA \n", {"1302", "icao_code", "KSEA"}},
        {"1 0 0 0 EDDM M\xFCnchen \xE2\x9C\x88", {"1", "0", "0", "0", "EDDM", "M\xFCnchen", "\xE2\x9C\x88"}},
        {" \t \r", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitFields(c.line), c.fields) << c.line;
}

// readNumber reads the longest leading decimal prefix: "47.5abc" gives 47.5 and "3.5.6" stops at
// the second dot. An exponent with no digits, as in "1e" or "1e+", is dropped, so those give 1.
// Text with no leading digits, including nan, inf and hex, gives 0.
TEST(AptDatNumbers, TheLongestLeadingDecimalNumberCountsAndTheRestIsIgnored) {
    struct Case {
        std::string field;
        double value;
    } cases[] = {
        {"47.5", 47.5},   {"-122.30000001", -122.30000001}, {"+5", 5}, {".5", 0.5}, {"5.", 5},
        {"47.5abc", 47.5}, {"1e3", 1000}, {"2E-2x", 0.02}, {"1e", 1}, {"1e+", 1}, {"3.5.6", 3.5},
        {"abc", 0},        {"-", 0},      {".", 0},       {"", 0},  {"nan", 0}, {"inf", 0}, {"0x10", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.field), c.value) << c.field;
    // An exponent too large for a double gives HUGE_VAL rather than 0.
    EXPECT_EQ(readNumber("1e999"), HUGE_VAL);

    // readInteger stops at the first non-digit, so "101.9" gives 101, and it clamps at LLONG_MAX.
    // "9223372036854775808" is one past the limit and still clamps. Leading zeros after a sign do
    // not count towards overflow.
    struct IntCase {
        std::string field;
        long long value;
    } ints[] = {{"101", 101}, {"101.9", 101}, {"102abc", 102}, {"-5", -5}, {"x101", 0}, {"", 0},
                {"99999999999999999999999", LLONG_MAX}, {"-999999999999999999", -999999999999999999},
                {"9223372036854775807", LLONG_MAX}, {"9223372036854775808", LLONG_MAX},
                {"9223372036854775806x", 9223372036854775806}, {"+0000000000000000000101", 101}};
    for (const IntCase& c : ints) EXPECT_EQ(readInteger(c.field), c.value) << c.field;
}

TEST(AptDatNumbers, CoordinatesReadToTheSameDoubleAsAFullConversion) {
    // Short decimals take a quicker road; it must land on the very same double.
    std::mt19937_64 random(7);
    // The fixed seed makes the same 200000 fields on every run.
    for (int i = 0; i < 200000; ++i) {
        // Each field has an optional minus, one to four integer digits and up to 13 fraction
        // digits. When there is no fraction, a bare trailing dot is added one time in four, so
        // "-12." must also read as -12.
        std::string text = random() % 2 ? "-" : "";
        const int whole = 1 + static_cast<int>(random() % 4);
        const int fraction = static_cast<int>(random() % 14);
        for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + random() % 10);
        if (fraction > 0 || random() % 4 == 0) text += '.';
        for (int k = 0; k < fraction; ++k) text += static_cast<char>('0' + random() % 10);
        double expected = 0;
        // from_chars in its default general format serves as the reference conversion.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // ASSERT stops at the first mismatch, so one bad reading does not flood the output with
        // 200000 failures.
        ASSERT_EQ(readNumber(text), expected) << text;
    }
}

TEST(AptDatNumbers, AwkwardFieldsReadToTheDoubleOfTheirLongestLeadingDecimal) {
    // The digits are taken eight at a time where they can be: every length,
    // stray character and exponent around those steps must still read as the
    // full conversion of the longest leading decimal reads.
    auto expected = [](const std::string& field) {
        // The reference reader takes an optional sign, counts the digits on both sides of one dot,
        // and converts only that prefix with strtod.
        size_t at = field[0] == '+' || field[0] == '-' ? 1 : 0;
        size_t digits = 0;
        auto skip = [&] {
            while (at < field.size() && field[at] >= '0' && field[at] <= '9') ++at, ++digits;
        };
        skip();
        if (at < field.size() && field[at] == '.') ++at, skip();
        // No digit on either side of the dot means no number, so "-." and "+" give 0.
        if (digits == 0) return 0.0;
        // The exponent counts only when a digit follows the e and its optional sign, so the prefix
        // of "1e+x" ends before the e.
        if (at < field.size() && (field[at] == 'e' || field[at] == 'E')) {
            size_t exponent = at + 1;
            if (exponent < field.size() && (field[exponent] == '+' || field[exponent] == '-')) ++exponent;
            size_t end = exponent;
            while (end < field.size() && field[end] >= '0' && field[end] <= '9') ++end;
            if (end > exponent) at = end;
        }
        return std::strtod(field.substr(0, at).c_str(), nullptr);
    };
    // The alphabet repeats the zero and mixes in signs, exponent letters, separators, a space and
    // one high byte. sizeof minus 1 leaves out the terminating NUL.
    const char alphabet[] = "0123456789000000000.-+eE/:x \xB0";
    std::mt19937_64 random(11);
    for (int i = 0; i < 300000; ++i) {
        std::string field;
        // Pick 0 gives random junk. Pick 1 gives a plain decimal, pick 2 adds an exponent of
        // either sign up to 399, and pick 3 adds one stray character from the alphabet.
        const int pick = static_cast<int>(random() % 4);
        if (pick == 0) {
            // Anything from the alphabet, up to 30 characters.
            const size_t length = 1 + random() % 30;
            for (size_t k = 0; k < length; ++k) field += alphabet[random() % (sizeof alphabet - 1)];
        } else {
            // A decimal with runs of digits around eight and sixteen long and something after it.
            if (random() % 2) field += "+-"[random() % 2];
            // Up to 19 leading zeros, then up to 19 digits on each side of an optional dot, so the
            // digit runs cross the eight- and sixteen-digit steps.
            field += std::string(random() % 20, '0');
            for (size_t k = random() % 20; k > 0; --k) field += static_cast<char>('0' + random() % 10);
            if (random() % 4) field += '.';
            for (size_t k = random() % 20; k > 0; --k) field += static_cast<char>('0' + random() % 10);
            if (pick == 2) field += std::string("e") + "+-"[random() % 2] + std::to_string(random() % 400);
            if (pick == 3) field += alphabet[random() % (sizeof alphabet - 1)];
        }
        const double want = expected(field);
        const double got = readNumber(field);
        // memcmp compares the bit patterns, so "-0" must give -0.0 and not 0.0, which EXPECT_EQ on
        // doubles would treat as equal.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << field << " " << got << " " << want;
    }
}

// The trailing attribute fields decide the light, and -1 means no light. For a 112 row, the two
// fields after the position are the control point: "101 102" is read as a control point and leaves
// no light, while a single extra field leaves the control at 0,0. A 113 or 114 row ends a chain
// and closes a loop; a 115 or 116 row only ends a chain. Non-numeric coordinates read 0, and
// "101x" still gives 101.
TEST(AptDatNodes, NodeRowsParseIntoPositionControlPointAndLight) {
    struct Case {
        std::string row;
        LatLon position;
        bool bezier;
        LatLon control;
        int light;
        bool endsChain;
        bool closesLoop;
    } cases[] = {
        {"111 47.5 -122.3 1 102", {47.5, -122.3}, false, {0, 0}, 102, false, false},
        {"111 47.5 -122.3 51 101", {47.5, -122.3}, false, {0, 0}, 101, false, false},
        {"111 47.5 -122.3", {47.5, -122.3}, false, {0, 0}, -1, false, false},
        {"111 47.5 -122.3 101 1 105 200 99", {47.5, -122.3}, false, {0, 0}, 105, false, false},
        {"112 47.5 -122.3 47.6 -122.2 3 101", {47.5, -122.3}, true, {47.6, -122.2}, 101, false, false},
        {"112 47.5 -122.3", {47.5, -122.3}, true, {0, 0}, -1, false, false},
        {"112 47.5 -122.3 101 102", {47.5, -122.3}, true, {101, 102}, -1, false, false},
        {"112 47.5 -122.3 101", {47.5, -122.3}, true, {0, 0}, -1, false, false},
        {"112 47.5 -122.3 47.6 -122.2", {47.5, -122.3}, true, {47.6, -122.2}, -1, false, false},
        {"113 1 2 1 103", {1, 2}, false, {0, 0}, 103, true, true},
        {"114 1 2 3 4 104", {1, 2}, true, {3, 4}, 104, true, true},
        {"115 1 2 105", {1, 2}, false, {0, 0}, 105, true, false},
        {"116 1 2 3 4 101", {1, 2}, true, {3, 4}, 101, true, false},
        {"111 north east 101x", {0, 0}, false, {0, 0}, 101, false, false},
    };
    for (const Case& c : cases) {
        LineNode n = node(c.row);
        EXPECT_EQ(n.position.lat, c.position.lat) << c.row;
        EXPECT_EQ(n.position.lon, c.position.lon) << c.row;
        EXPECT_EQ(n.bezier, c.bezier) << c.row;
        EXPECT_EQ(n.control.lat, c.control.lat) << c.row;
        EXPECT_EQ(n.control.lon, c.control.lon) << c.row;
        EXPECT_EQ(n.lightCode, c.light) << c.row;
        EXPECT_EQ(n.endsChain, c.endsChain) << c.row;
        EXPECT_EQ(n.closesLoop, c.closesLoop) << c.row;
    }
}

TEST(AptDatNodes, ScanningARowReadsTheSameAsSplittingItIntoFields) {
    // Rows around 64 bytes, where the scan changes its way of finding fields.
    static const char* const PIECES[] = {"111", "112", "113", "114", "116", " ", "  ", "\t", "\r", "\v",
                                         "59.8177134", "-94.85", "101", "+103", "0105", "199", "1e5", "\xc3\xa9"};
    std::mt19937_64 random(78);
    std::uniform_int_distribution<size_t> pick(0, std::size(PIECES) - 1);
    // Rows grow from 1 to 100 bytes. Pieces are joined with no separator between them, so
    // neighbours often merge into one field such as "111101".
    for (int round = 0; round < 20000; ++round) {
        std::string row;
        const size_t target = 1 + static_cast<size_t>(round % 100);
        while (row.size() < target) row += PIECES[pick(random)];
        const std::vector<std::string_view> fields = splitFields(row);
        // A row made only of white space has no fields and nothing to compare.
        if (fields.empty()) continue;
        LineNode expected;
        parseNodeKind(fields, expected);
        LineNode scanned;
        NodeRowHead head;
        scanNodeRow(row, scanned, head);
        // head must count every field that splitFields finds, and each field it exposes must match
        // the split field at the same index.
        ASSERT_EQ(head.count, fields.size()) << row;
        for (size_t i = 0; i < head.view().size(); ++i) ASSERT_EQ(head.fields[i], fields[i]) << row;
        ASSERT_EQ(scanned.lightCode, expected.lightCode) << row;
        ASSERT_EQ(scanned.bezier, expected.bezier) << row;
        ASSERT_EQ(scanned.endsChain, expected.endsChain) << row;
        ASSERT_EQ(scanned.closesLoop, expected.closesLoop) << row;
    }
}

// Segment i runs from node i to node i + 1. It takes the light code of node i, or the code carried
// forward from an earlier node, and -1 until some node gives one. In the third case, segment 0 has
// no light yet, and the 113 row's 103 then governs both segments after it.
TEST(AptDatNodes, EachSegmentTakesTheLightOfItsStartNodeOrTheOneBefore) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<int> codes;
    } cases[] = {
        {"a node without light continues; an open end's light is never used",
         {"111 0 0 1 101", "111 0 1", "111 0 2 1 102", "115 0 3 1 105"},
         {101, 101, 102}},
        {"a loop's closing node governs no segment of the list",
         {"111 0 0 1 101", "111 0 1", "113 0 2 1 103"},
         {101, 101}},
        {"a closing node's own light counts for what follows it",
         {"111 0 0", "113 0 1 1 103", "111 0 2", "111 0 3"},
         {-1, 103, 103}},
        {"an end row in the middle keeps the light running",
         {"111 0 0 1 104", "115 0 1 1 101", "111 0 2", "111 0 3"},
         {104, 104, 104}},
        {"no light anywhere", {"111 0 0", "111 0 1"}, {-1}},
        {"a single node has no segment", {"111 0 0 1 101"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(codesOf(c.rows), c.codes) << c.what;
}

// A straight segment appends only its end point, because the caller already holds the start. A
// curve appends eight points here, and the last one is exactly the end node.
TEST(AptDatCurves, AStraightSegmentAddsItsEndAndACurveAddsEightPointsEndingAtTheEndNode) {
    std::vector<LatLon> out;
    sampleSegment(node("111 1 2"), node("111 3 4"), SAMPLE_STEPS, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].lat, 3);
    EXPECT_EQ(out[0].lon, 4);

    // A curve is drawn when only the end node is Bezier, whether the start node is curved or
    // straight.
    for (const char* start : {"112 1 2 1.5 2.5", "111 1 2"}) {
        out.clear();
        sampleSegment(node(start), node("116 3 4 3.2 4.4"), SAMPLE_STEPS, out);
        ASSERT_EQ(out.size(), 8u) << start;
        EXPECT_EQ(out.back().lat, 3) << start;
        EXPECT_EQ(out.back().lon, 4) << start;
    }
}

// Worked example: mirroring control (2, 0) through (1, 1) gives 2·(1, 1) − (2, 0) = (0, 2) as P2,
// with P3 = (1, 1). At t = 0.5 the cubic weights are 0.125, 0.375, 0.375 and 0.125, and P0 and P1
// are zero, so the point is 0.375·(0, 2) + 0.125·(1, 1) = (0.125, 0.875).
TEST(AptDatCurves, TheEndNodesControlPointIsMirroredThroughIt) {
    // P0 = P1 = (0, 0); b at (1, 1) with control (2, 0) pulls the curve from (0, 2).
    std::vector<LatLon> out;
    sampleSegment(node("111 0 0"), node("112 1 1 2 0"), 8, out);
    ASSERT_EQ(out.size(), 8u);
    // t = 0.5: 0.375 * P2 + 0.125 * P3.
    EXPECT_DOUBLE_EQ(out[3].lat, 0.125);
    EXPECT_DOUBLE_EQ(out[3].lon, 0.875);
}

// The header code is the fifth field of the first line, and a 17 header is read the same way. An
// icao_code row needs a value to count. A four-field header with no icao row gives an empty
// identifier.
TEST(AptDatAirports, ABlockIsNamedByItsFirstIcaoRowElseByTheHeaderCode) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string identifier;
    } cases[] = {
        {"icao row wins over the header", {"1 433 0 0 S43 Harvey", "1302 icao_code KSEA"}, "KSEA"},
        {"the first icao row counts", {"1 433 0 0 S43 Harvey", "1302 icao_code KAAA", "1302 icao_code KBBB"}, "KAAA"},
        {"other 1302 keys are ignored", {"1 433 0 0 S43 Harvey", "1302 city Seattle"}, "S43"},
        {"an icao row without a value is ignored", {"1 433 0 0 S43 Harvey", "1302 icao_code"}, "S43"},
        {"tabs between the fields still count", {"17 0 0 0 H1", "1302\ticao_code\tKHEL"}, "KHEL"},
        {"a short header and no icao row", {"1 433 0 0"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(airportIdentifier(c.lines, splitFields(c.lines[0])), c.identifier) << c.what;
}

TEST(AptDatScan, ScanningListsEachAirportOnceInOrderOfFirstAppearance) {
    TempFolder folder;
    // The file has CRLF line ends, a blank line and a last line with no line end.
    std::string path = folder.write("apt.dat",
                                    "I\r\n1200 header\r\n\r\n"
                                    "1 10 0 0 S43 Harvey\r\n1302 icao_code KAAA\r\n1302 icao_code KBBB\r\n"
                                    "16 0 0 0 SEA1 Float \xE9t\xE9\r\n"
                                    "100 runway\r\n"
                                    "17 0 0 0\r\n"
                                    "1 10 0 0 SEA1 Again\r\n"
                                    "1\t10 0 0 TABS\r\n"
                                    "99\r\n"
                                    "1 10 0 0 LAST");
    // In the expected list, the 17 header without a code adds nothing, SEA1 appears once although
    // it heads two blocks, the tab-separated header counts, and the block after the 99 row is
    // still listed.
    EXPECT_EQ(scanAirportIdents(path), (std::vector<std::string>{"KBBB", "SEA1", "TABS", "LAST"}));
    // A path that does not exist gives an empty list, not an error.
    EXPECT_TRUE(scanAirportIdents(folder / "missing.dat").empty());
}

// The file exists and is valid, so an empty result can only come from the injected open failure;
// fired() confirms that the injector actually struck.
TEST(AptDatScan, AFileThatCannotBeOpenedScansAsHavingNoAirports) {
    TempFolder folder;
    std::string path = folder.write("apt.dat", "I\n1 10 0 0 KSEA\n99\n");
    FaultInjector fault(1, {FileOp::OPEN});
    EXPECT_TRUE(scanAirportIdents(path).empty());
    EXPECT_TRUE(fault.fired());
}

}  // namespace varonel
