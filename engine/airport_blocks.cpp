#include "engine/airport_blocks.h"

#include "engine/apt_dat.h"

namespace {

// Text is handed out in pieces of about this size, always at a line's end.
constexpr size_t HAND_OUT_SIZE = 1 << 20;

// Whether the row code (the text before the first space: how the rewrite
// tells block boundaries) is `code`. Asked of every line, so it looks only
// as far as the code reaches instead of searching the line for its space.
bool hasCode(std::string_view line, std::string_view code) {
    const size_t n = code.size();
    if (line.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (line[i] != code[i]) return false;
    return line.size() == n || line[n] == ' ';
}

bool isAirportHeader(std::string_view line) {
    if (line.empty() || line[0] != '1') return false;
    return hasCode(line, "1") || hasCode(line, "16") || hasCode(line, "17");
}

}  // namespace

AirportBlockStream::AirportBlockStream(BlockClaim claimsBlock, BlockTextHandler onBlock, TextOutput onText)
    : claims(std::move(claimsBlock)), handler(std::move(onBlock)), output(std::move(onText)) {}

void AirportBlockStream::append(std::string_view line) {
    text.append(line);
    text.push_back('\n');
}

void AirportBlockStream::handOutWhenFull() {
    if (text.size() < HAND_OUT_SIZE) return;
    output(text);
    text.clear();
}

void AirportBlockStream::feed(std::string_view line) {
    if (isAirportHeader(line)) {
        closeBlock();
        inBlock = true;
        blockStart = text.size();
        icaoFound = false;
        append(line);
        return;
    }
    if (!inBlock) {
        append(line);
        handOutWhenFull();
        return;
    }
    if (hasCode(line, "99")) {
        closeBlock();
        append(line);
        handOutWhenFull();
        return;
    }
    if (!icaoFound && line.compare(0, 4, "1302") == 0) {
        std::string_view value;
        if (icaoCodeRow(line, fields, value)) {
            icaoCode.assign(value);
            icaoFound = true;
        }
    }
    append(line);
}

void AirportBlockStream::finish() {
    closeBlock();
    if (!text.empty()) output(text);
    text.clear();
}

void AirportBlockStream::closeBlock() {
    if (!inBlock) return;
    inBlock = false;
    std::string identifier;
    if (icaoFound) {
        identifier = icaoCode;
    } else {
        const size_t headerEnd = text.find('\n', blockStart);
        splitFields(std::string_view(text).substr(blockStart, headerEnd - blockStart), fields);
        if (fields.size() >= 5) identifier.assign(fields[4]);
    }
    if (claims && !claims(identifier)) {
        handOutWhenFull();
        return;
    }
    if (blockStart > 0) output(std::string_view(text).substr(0, blockStart));
    handler(identifier, std::string_view(text).substr(blockStart));
    text.clear();
}

void blockLines(std::string_view blockText, std::vector<std::string>& lines) {
    size_t count = 0;
    for (size_t at = 0; at < blockText.size(); ++count) {
        const size_t end = blockText.find('\n', at);
        const std::string_view line = blockText.substr(at, end - at);
        if (count < lines.size())
            lines[count].assign(line);
        else
            lines.emplace_back(line);
        at = end + 1;
    }
    // Strings beyond the block keep their buffers only up to a point, so memory stays flat.
    lines.resize(count);
}

void appendLines(const std::vector<std::string>& lines, std::string& text) {
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
}

AirportBlockSplitter::AirportBlockSplitter(BlockHandler onBlock, LineOutput onLine)
    : handler(std::move(onBlock)),
      output(std::move(onLine)),
      stream(
          nullptr,
          [this](const std::string& identifier, std::string_view blockText) {
              blockLines(blockText, block);
              handler(identifier, block);
              for (const std::string& line : block) output(line);
          },
          [this](std::string_view text) { writeLines(text); }) {}

void AirportBlockSplitter::writeLines(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        output(text.substr(at, end - at));
        at = end + 1;
    }
}
