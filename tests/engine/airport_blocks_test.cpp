#include "engine/airport_blocks.h"

#include <gtest/gtest.h>

#include "core/line_io.h"
#include "tests/support/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

struct Split {
    std::vector<std::pair<std::string, Lines>> blocks;
    Lines written;
};

Split split(const Lines& input, const std::function<void(Lines&)>& edit = nullptr) {
    Split out;
    AirportBlockSplitter splitter(
        [&](const std::string& identifier, Lines& lines) {
            out.blocks.emplace_back(identifier, lines);
            if (edit) edit(lines);
        },
        [&](std::string_view line) { out.written.emplace_back(line); });
    for (const std::string& line : input) splitter.feed(line);
    splitter.finish();
    return out;
}

}  // namespace

TEST(AirportBlocks, BlocksOpenAtAirportHeadersAndCloseAtTheNextHeaderOrTheEnd) {
    const Lines input{"I",
                      "1200 header",
                      "",
                      "1 10 0 0 S43 Harvey",
                      "1302 icao_code KSEA",
                      "1302 icao_code KBFI",
                      "",
                      "16 0 0 0 SEA1 Float",
                      "1\t0 0 0 TAB not a header",
                      " 1 0 0 0 LEAD not a header",
                      "17 0 0 0",
                      "120",
                      "1 0 0 0 LAST Final",
                      "99",
                      "after the end",
                      "1 0 0 0 AGAIN",
                      "100 runway"};
    Split s = split(input);
    // Nothing is lost or reordered when the handler changes nothing.
    EXPECT_EQ(s.written, input);
    std::vector<std::pair<std::string, Lines>> expected{
        {"KSEA", {input[3], input[4], input[5], input[6]}},
        {"SEA1", {input[7], input[8], input[9]}},
        {"", {input[10], input[11]}},
        {"LAST", {input[12]}},
        {"AGAIN", {input[15], input[16]}},
    };
    EXPECT_EQ(s.blocks, expected);
}

TEST(AirportBlocks, WhatTheHandlerLeavesInTheBlockIsWhatIsWritten) {
    // Blocks of changing sizes: the reused lines of a longer block must not leak into a shorter one.
    const Lines input{"I", "1 0 0 0 AAAA", "a1", "a2", "a3", "a4", "1 0 0 0 BBBB", "b1", "1 0 0 0 CCCC", "c1", "c2",
                      "99"};
    Split s = split(input, [](Lines& lines) {
        if (lines[0] == "1 0 0 0 BBBB") lines = {"1 0 0 0 BBBB", "b1 cut", "b1 split"};
        if (lines[0] == "1 0 0 0 CCCC") lines.erase(lines.begin() + 1);
    });
    EXPECT_EQ(s.written, (Lines{"I", "1 0 0 0 AAAA", "a1", "a2", "a3", "a4", "1 0 0 0 BBBB", "b1 cut", "b1 split",
                                "1 0 0 0 CCCC", "c2", "99"}));
    ASSERT_EQ(s.blocks.size(), 3u);
    EXPECT_EQ(s.blocks[2].second, (Lines{"1 0 0 0 CCCC", "c1", "c2"}));
}

TEST(AirportBlocks, AFileWithCrLfEndingsComesOutWithLfEndings) {
    TempFolder folder;
    std::string source = folder.write("apt.dat", "I\r\n1 0 0 0 KSEA Caf\xE9\r\n100  runway\t x\r\n\r\n99\r\nend");
    std::string target = folder / "out.dat";
    FileHandle in;
    FileHandle out;
    ASSERT_TRUE(openForRead(source, in));
    ASSERT_TRUE(createForWrite(target, out));
    {
        LineReader reader(in);
        LineWriter writer(out);
        AirportBlockSplitter splitter([](const std::string&, Lines&) {},
                                      [&](std::string_view line) { writer.writeLine(line); });
        std::string_view line;
        while (reader.next(line)) splitter.feed(line);
        splitter.finish();
        EXPECT_TRUE(writer.flush());
    }
    closeFile(in);
    closeFile(out);
    EXPECT_EQ(slurp(target), "I\n1 0 0 0 KSEA Caf\xE9\n100  runway\t x\n\n99\nend\n");
}

TEST(AirportBlocks, BlocksNotClaimedSkipTheHandlerAndPassThroughAsTheyAre) {
    const Lines input{"I", "1 0 0 0 AAAA", "a1", "1302 icao_code KBBB", "1 0 0 0 CCCC", "c1", "17 0 0 0",
                      "x", "99", "tail"};
    std::vector<std::string> asked;
    std::vector<std::string> handled;
    std::string text;
    AirportBlockStream stream(
        [&](std::string_view identifier) {
            asked.emplace_back(identifier);
            return identifier == "KBBB";
        },
        [&](const std::string& identifier, std::string_view block) {
            handled.push_back(identifier);
            text += block;
            text += "added\n";
        },
        [&](std::string_view piece) { text += piece; });
    for (const std::string& line : input) stream.feed(line);
    stream.finish();
    EXPECT_EQ(asked, (std::vector<std::string>{"KBBB", "CCCC", ""}));
    EXPECT_EQ(handled, (std::vector<std::string>{"KBBB"}));
    EXPECT_EQ(text, "I\n1 0 0 0 AAAA\na1\n1302 icao_code KBBB\nadded\n1 0 0 0 CCCC\nc1\n17 0 0 0\nx\n99\ntail\n");
}
