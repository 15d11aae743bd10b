// The fast searches over block text must find exactly what reading the
// text line by line and field by field finds, wherever a hit falls against
// the steps of the vector search and the end of the text.
#include <gtest/gtest.h>

#include <random>

#include "engine/apt_dat.h"
#include "engine/text_scan.h"

namespace varonel {

namespace {

size_t plainFeatureHeader(std::string_view text, size_t from) {
    for (size_t at = from; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        if (firstField(text.substr(at, end - at)) == "120") return at;
        at = end + 1;
    }
    return std::string_view::npos;
}

bool plainTakenLight(std::string_view text) {
    for (std::string_view field : splitFields(text))
        if (isTakenLight(static_cast<int>(readInteger(field)))) return true;
    return false;
}

// Text built from pieces that sit on either side of every test.
std::string randomText(std::mt19937_64& random, size_t pieces) {
    static const char* const PIECES[] = {"120", "1201", " 120", "\t120 x", "\v120", "x120", "0120", "120\r",
                                         "111", "112 ", "101", "+101", "+0104", "00105", "-101", "1010",
                                         "103.5", "0+101", "++103", "e105", "10", "1", "0", " ", "\t",
                                         "\n", "\n", "\n", "59.81210123", "94.10345", "\xc3\xa9", "\r"};
    std::string text;
    std::uniform_int_distribution<size_t> pick(0, std::size(PIECES) - 1);
    for (size_t i = 0; i < pieces; ++i) text += PIECES[pick(random)];
    return text;
}

TEST(TextScan, FindsTheSameFeatureHeadersAsReadingLineByLine) {
    std::mt19937_64 random(12);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = randomText(random, 1 + round % 150);
        // Every line start, so the searches begin at every offset from the steps.
        for (size_t from = 0; from <= text.size(); from = text.find('\n', from) + 1) {
            ASSERT_EQ(findFeatureHeader(text, from), plainFeatureHeader(text, from)) << "from " << from << " in "
                                                                                     << text;
            if (text.find('\n', from) == std::string::npos) break;
        }
    }
}

TEST(TextScan, TakesTheSameFeatureRowsAsReadingLineByLine) {
    std::mt19937_64 random(56);
    std::vector<std::string_view> lines;
    for (int round = 0; round < 3000; ++round) {
        std::string text = randomText(random, 1 + round % 150);
        text.insert(0, round % 2 ? "120\n" : "120 x\n112 1 2 3 4 101\n");
        std::vector<std::string_view> all;
        std::vector<size_t> starts;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            starts.push_back(at);
            all.push_back(std::string_view(text).substr(at, end - at));
            at = end + 1;
        }
        forEachFeature(all, [&](size_t header, size_t end) {
            const FeatureSpan span = featureSpan(text, starts[header], lines);
            ASSERT_EQ(span.rows, header + 1 < all.size() ? starts[header + 1] : text.size()) << text;
            ASSERT_EQ(span.end, end < all.size() ? starts[end] : text.size()) << text;
            ASSERT_EQ(lines, std::vector<std::string_view>(all.begin() + header, all.begin() + end)) << text;
        });
    }
}

TEST(TextScan, SeesATakenLightTypeExactlyWhenAFieldOfTheNodeRowsReadsAsOne) {
    std::mt19937_64 random(34);
    std::vector<std::string_view> lines;
    size_t taken = 0;
    for (int round = 0; round < 20000; ++round) {
        // Every line a node row, so the random text is all the feature's rows;
        // a light type in the header or in the line after the rows does not count.
        std::string rows = "111 " + randomText(random, 1 + round % 120);
        for (size_t at = rows.find('\n'); at != std::string::npos; at = rows.find('\n', at + 1))
            rows.insert(at + 1, "112 ");
        const std::string header = round % 2 ? "120 101\n" : "120\n";
        const std::string after = round % 3 ? "\n101 105" : "";
        const std::string text = header + rows + after;
        const bool expected = plainTakenLight(rows);
        taken += expected;
        const FeatureSpan span = featureSpan(text, 0, lines);
        ASSERT_EQ(span.end, header.size() + rows.size() + (after.empty() ? 0 : 1)) << text;
        ASSERT_EQ(span.takenLight, expected) << text;
    }
    // Both answers must have come up often.
    EXPECT_GT(taken, 2000u);
    EXPECT_LT(taken, 18000u);
}

}  // namespace

}  // namespace varonel
