/*
 * Tests two ways of splitting airport data text into blocks. A block runs from a header row to the
 * next header, a 99 row or the end. AirportBlockSplitter is fed lines; it hands each block with
 * its identifier to a handler that may edit it, then writes every line. AirportBlockStream first
 * asks whether a block's identifier is claimed. It gives claimed blocks to a handler as one text
 * and passes all other text through in pieces. The later tests feed the same bytes to a stream
 * line by line through LineReader and also through feedBytes in many piece sizes, and require
 * identical results.
 */
#include "engine/airport_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "core/line_io.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

using Lines = std::vector<std::string>;

// Each block as the handler received it, in order, together with every line written out.
struct Split {
    std::vector<std::pair<std::string, Lines>> blocks;
    Lines written;
};

// The handler records its copy before the optional edit runs. So blocks always shows the input,
// while written shows what the edit left.
Split split(const Lines& input, const std::function<void(Lines&)>& edit = nullptr) {
    Split out;
    AirportBlockSplitter splitter(
        [&](const std::string& identifier, Lines& lines) {
            out.blocks.emplace_back(identifier, lines);
            if (edit) edit(lines);
        },
        [&](std::string_view line) { out.written.emplace_back(line); });
    for (const std::string& line : input) splitter.feed(line);
    // finish() closes the block still open at the end; the AGAIN block in the first test is closed
    // only here.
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
    // S43's block takes KSEA from its first icao_code row and ignores the later KBFI. SEA1 is the
    // fifth field of a 16 header, and a 17 header without that field gives an empty identifier. A
    // 1 followed by a tab, or preceded by a space, is not a header. 99 closes LAST, and nothing
    // after it is a block until AGAIN.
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
    // The edit grows the BBBB block from two lines to three and drops c1 from CCCC. The written
    // lines follow the edits.
    Split s = split(input, [](Lines& lines) {
        if (lines[0] == "1 0 0 0 BBBB") lines = {"1 0 0 0 BBBB", "b1 cut", "b1 split"};
        if (lines[0] == "1 0 0 0 CCCC") lines.erase(lines.begin() + 1);
    });
    EXPECT_EQ(s.written, (Lines{"I", "1 0 0 0 AAAA", "a1", "a2", "a3", "a4", "1 0 0 0 BBBB", "b1 cut", "b1 split",
                                "1 0 0 0 CCCC", "c2", "99"}));
    ASSERT_EQ(s.blocks.size(), 3u);
    // The recorded CCCC block has exactly its three input lines and none of AAAA's four.
    EXPECT_EQ(s.blocks[2].second, (Lines{"1 0 0 0 CCCC", "c1", "c2"}));
}

TEST(AirportBlocks, AFileWithCrLfEndingsComesOutWithLfEndings) {
    TempFolder folder;
    // CRLF endings, a high byte, inner tabs and double spaces, and a last line with no newline.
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
    // Every line now ends in LF, including "end", which had no line end; the other bytes are kept
    // as they were.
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
            // Only KBBB is claimed; every other block must arrive through the pass-through
            // callback unchanged.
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
    // The stream asks once per block, in file order. The first block is asked about by its
    // icao_code row's KBBB, not by the header's AAAA, and the 17 header gives the empty
    // identifier.
    EXPECT_EQ(asked, (std::vector<std::string>{"KBBB", "CCCC", ""}));
    EXPECT_EQ(handled, (std::vector<std::string>{"KBBB"}));
    // The claimed block's text reaches the handler with its line ends, and "added" follows it.
    // Each fed line comes out with a newline, so the text ends in "tail\n".
    EXPECT_EQ(text, "I\n1 0 0 0 AAAA\na1\n1302 icao_code KBBB\nadded\n1 0 0 0 CCCC\nc1\n17 0 0 0\nx\n99\ntail\n");
}

namespace {

// What a stream did, in order: the text handed out (pieces joined, as they
// are written one after the other), each claimed block between "<<identifier|"
// and ">>", and every identifier it asked about.
struct Handed {
    std::string log;
    std::vector<std::string> asked;
    // Both fields are compared, so a difference in the questions asked fails a comparison even
    // when the text matches.
    bool operator==(const Handed& other) const { return log == other.log && asked == other.asked; }
};

// Captures out and claimed by reference, so both must outlive the returned stream, as they do in
// byLines and byPieces. With std::less<>, count() can look up a string_view without building a
// string.
AirportBlockStream recordingStream(Handed& out, const std::set<std::string, std::less<>>& claimed) {
    return AirportBlockStream(
        [&out, &claimed](std::string_view identifier) {
            out.asked.emplace_back(identifier);
            return claimed.count(identifier) != 0;
        },
        [&out](const std::string& identifier, std::string_view block) { out.log += "<<" + identifier + "|" + std::string(block) + ">>"; },
        [&out](std::string_view text) { out.log += text; });
}

// The file read line by line as the rewrite read it before: LineReader (with
// a tiny buffer, so long lines make it grow) and feed().
Handed byLines(const std::string& bytes, const std::set<std::string, std::less<>>& claimed) {
    TempFolder folder;
    Handed out;
    FileHandle file;
    EXPECT_TRUE(openForRead(folder.write("apt.dat", bytes), file));
    {
        LineReader reader(file, 16);
        AirportBlockStream stream = recordingStream(out, claimed);
        std::string_view line;
        while (reader.next(line)) stream.feed(line);
        // finish() runs while the reader is alive and before the file is closed.
        stream.finish();
    }
    closeFile(file);
    return out;
}

// The same bytes through feedBytes() in pieces of the given sizes (the last repeated).
Handed byPieces(std::string_view bytes, const std::vector<size_t>& sizes,
                const std::set<std::string, std::less<>>& claimed) {
    Handed out;
    AirportBlockStream stream = recordingStream(out, claimed);
    // Piece i has size sizes[i], or the last size once i runs past the list, capped at the bytes
    // left. For example, {40, 1, 7} on 100 bytes gives 40, 1, eight pieces of 7 and a final piece
    // of 3.
    for (size_t i = 0, at = 0; at < bytes.size(); ++i) {
        const size_t size = std::min(sizes[std::min(i, sizes.size() - 1)], bytes.size() - at);
        const std::string piece(bytes.substr(at, size));  // its own buffer, so a view kept too long shows
        stream.feedBytes(piece);
        at += size;
    }
    stream.finish();
    return out;
}

}  // namespace

TEST(AirportBlocks, BytesInAnyPiecesSplitExactlyAsTheLinesTheLineReaderMakesOfThem) {
    const std::string longLine = "1 0 0 0 LONG " + std::string(300, 'x');
    // The line-by-line result is the reference, so each case only needs to agree with it; none of
    // the outputs is written out here.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain", "I\n1000 Version\n\n1 0 0 0 KSEA Seattle\n100 runway\n99\ntail\n"},
        {"CRLF", "I\r\n1 0 0 0 KSEA Caf\xE9\r\n100  runway\r\n\r\n1 0 0 0 KBFI\r\n110 x\r\n99\r\n"},
        {"a lone CR stays", "I\r\n1 0 0 0 KSEA a\rb\r\n\r\r\n100\r\r\n1\r\r\n99\r\n\r"},
        {"no final newline", "I\n1 0 0 0 KSEA\n100 runway"},
        {"a final CR without newline", "I\n1 0 0 0 KSEA\n100 runway\r"},
        {"a header as the last line, no newline", "I\n1 0 0 0 KBFI\n1 0 0 0 KSEA"},
        {"a header as the last line, CR", "I\r\n1 0 0 0 KBFI\r\n16 0 0 0 KSEA\r"},
        {"only line ends", "\n\r\n\r\r\n\n"},
        {"a single CR", "\r"},
        {"lines longer than the pieces", "I\n" + longLine + "\n1302 icao_code KSEA\n" + longLine + "\r\n99\n" +
                                             longLine + "\n" + longLine},
        {"row codes need a space after them",
         "1\tTAB 0 0 KTAB\n 1 0 0 0 LEAD\n1 0 0 0 KSEA\n10 0 0 0 X\n160 x\n170\n990\n99\t\n1x\n17\n16\r\n1\n99 x\n"},
        {"99 without a block", "99\n99\r\nI\n99\n1 0 0 0 KSEA\n99\n99\n"},
        {"icao code rows in odd places",
         "1302 icao_code KOUT\n1 0 0 0 HDR1\n1302 icao_code\n1302 city KXXX\n1302\ticao_code\tKSEA\r\n"
         "1302 icao_code KBFI\n1 0 0 0 HDR2\n13020 icao_code KSEA\n17 0 0 0\n1302  icao_code   KSEA  \r\n"
         "99\n1302 icao_code KLATE\n16 0 0 0 HDR3\n1302 icao_code"},
        {"bytes from 0x80 after a 1 or a 9", "1\x80\n9\xff\n1 0 0 0 KSEA\n1\x90 x\n9\x80\n99\n\xff\n"},
        {"a file of blocks only", "1 0 0 0 KSEA\n1 0 0 0 KBFI\n1 0 0 0 KSEA\n"},
        {"empty", ""},
    };
    // One piece of 1 << 20 bytes takes any case whole, pieces of 1 split every CR from its LF, and
    // {40, 1, 7} mixes piece sizes.
    const std::vector<std::vector<size_t>> pieces{{1 << 20}, {1}, {2}, {3}, {5}, {16}, {17}, {40, 1, 7}};
    for (const auto& claimed : std::vector<std::set<std::string, std::less<>>>{
             {}, {"KSEA"}, {"KSEA", "KBFI", "", "LONG", "HDR1", "HDR3", "KTAB"}}) {
        for (const auto& [name, bytes] : cases) {
            const Handed expected = byLines(bytes, claimed);
            for (const auto& sizes : pieces)
                EXPECT_TRUE(byPieces(bytes, sizes, claimed) == expected)
                    << name << ", pieces of " << sizes[0] << ", " << claimed.size() << " claimed\n"
                    << byPieces(bytes, sizes, claimed).log << "\n---\n" << expected.log;
        }
    }
}

TEST(AirportBlocks, RandomFilesInRandomPiecesSplitExactlyAsLineByLine) {
    const std::vector<std::string> rows{"1 0 0 0 KSEA Seattle", "16 0 0 0 KBFI", "17 0 0 0", "1 0 0 0", "99", "99 x",
                                        "1302 icao_code KSEA", "1302 icao_code KBFI", "1302 icao_code", "100 rwy",
                                        "111 47.1 -122.3", "112 1 2 3 4 101", "120 line", "", "1", "16", "9",
                                        "1302 icao_code KORD extra", "13 x", "I", std::string(70, '1')};
    const std::vector<std::string> ends{"\n", "\n", "\n", "\r\n", "\r", "\r\r\n"};
    // A fixed seed gives the same 300 files and piece sizes on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // Up to 59 rows, each ending in a random choice among LF, CRLF, a lone CR or CR CR LF.
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) bytes += rows[random() % rows.size()] + ends[random() % ends.size()];
        // In one round of three the last byte is removed, which leaves the final line without its
        // line end or cut short.
        if (random() % 3 == 0 && !bytes.empty()) bytes.pop_back();
        std::vector<size_t> sizes;
        // Twenty sizes, mostly 1 to 24 bytes and one in four up to 400; past the twentieth piece
        // the last size repeats.
        for (int i = 0; i < 20; ++i) sizes.push_back(random() % 4 == 0 ? 1 + random() % 400 : 1 + random() % 24);
        const std::set<std::string, std::less<>> claimed{round % 2 ? "KSEA" : "KBFI", "KORD", ""};
        EXPECT_TRUE(byPieces(bytes, sizes, claimed) == byLines(bytes, claimed)) << "round " << round;
    }
}

}  // namespace varonel
