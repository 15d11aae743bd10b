#pragma once
// The streaming split of an apt.dat into airport blocks, shared by the file
// rewrite and the benchmark. Lines are fed one at a time; only the current
// block is held. A row code is the text before the first space: "1", "16" or
// "17" closes the current block and opens a new one; inside a block "99"
// closes it and is then written; lines outside blocks pass straight through.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Gets each block (header first) with its identifier; may edit the lines.
using BlockHandler = std::function<void(const std::string& identifier, std::vector<std::string>& lines)>;
// Gets every line to write, in order, without its line ending.
using LineOutput = std::function<void(std::string_view line)>;

struct AirportBlockSplitter {
    AirportBlockSplitter(BlockHandler handler, LineOutput output);

    // One line without its "\n" and without one trailing "\r" (as LineReader gives it).
    void feed(std::string_view line);
    // Closes the last block; call once at the end of the file.
    void finish();

private:
    void closeBlock();
    void addLine(std::string_view line);

    BlockHandler handler;
    LineOutput output;
    bool inBlock = false;
    std::vector<std::string> block;
    std::vector<std::string> spare;  // strings of earlier blocks, kept for their buffers
    size_t largestBlock = 0;
    std::vector<std::string_view> headerFields;
};
