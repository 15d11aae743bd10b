#include "engine/airport_blocks.h"

#include <algorithm>

#include "engine/apt_dat.h"

namespace {

// The text before the first space: how the rewrite tells block boundaries.
std::string_view rowCode(std::string_view line) {
    size_t space = line.find(' ');
    return space == std::string_view::npos ? line : line.substr(0, space);
}

bool isAirportHeader(std::string_view code) { return code == "1" || code == "16" || code == "17"; }

}  // namespace

AirportBlockSplitter::AirportBlockSplitter(BlockHandler onBlock, LineOutput onLine)
    : handler(std::move(onBlock)), output(std::move(onLine)) {}

void AirportBlockSplitter::addLine(std::string_view line) {
    // Reuse the buffers of earlier blocks' strings: this runs for every line of the file.
    if (spare.empty()) {
        block.emplace_back(line);
        return;
    }
    block.push_back(std::move(spare.back()));
    spare.pop_back();
    block.back().assign(line.data(), line.size());
}

void AirportBlockSplitter::feed(std::string_view line) {
    std::string_view code = rowCode(line);
    if (isAirportHeader(code)) {
        closeBlock();
        inBlock = true;
        addLine(line);
        return;
    }
    if (!inBlock) {
        output(line);
        return;
    }
    if (code == "99") {
        closeBlock();
        output(line);
        return;
    }
    addLine(line);
}

void AirportBlockSplitter::finish() { closeBlock(); }

void AirportBlockSplitter::closeBlock() {
    if (!inBlock) return;
    inBlock = false;
    largestBlock = std::max(largestBlock, block.size());
    splitFields(block.front(), headerFields);
    const std::string identifier = airportIdentifier(block, headerFields);
    handler(identifier, block);
    for (std::string& line : block) output(line);
    for (std::string& line : block) spare.push_back(std::move(line));
    block.clear();
    // Cut blocks come back longer; keep no more than one block's worth so memory stays flat.
    if (spare.size() > largestBlock) spare.resize(largestBlock);
}
