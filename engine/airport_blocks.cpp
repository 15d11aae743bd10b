#include "engine/airport_blocks.h"

#include <cstring>

#include "engine/apt_dat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varonel {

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

// Whether the line at `line` (which ends in "\n") can be a row that opens,
// closes or names a block: "1", "16", "17", "99" or "1302". Most rows of a
// block begin with "10", "11" or "12" and are passed over at this test.
bool mayBeBlockRow(const char* line) {
    return line[0] == '9' || (line[0] == '1' && (line[1] < '0' || line[1] > '2'));
}

#if defined(__SSE2__)
// From `at` on, sixteen positions at a time while two bytes follow them: the
// first group in which a "\n" comes before a line that may be a block row
// (as mayBeBlockRow), as bits of the positions of those "\n"; `at` is left
// at the group. 0 when no group is left. Adds the groups' "\r" to `crs`.
// Kept free of calls so the constants stay in registers.
int nextRowGroup(const char* p, size_t size, size_t& at, int& crs) {
    for (; at + 18 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 2));
        crs |= _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
        // Signed compares: bytes from 0x80 are never between "0" and "2", as in mayBeBlockRow.
        const __m128i filler = _mm_and_si128(_mm_cmpgt_epi8(second, _mm_set1_epi8('0' - 1)),
                                             _mm_cmplt_epi8(second, _mm_set1_epi8('2' + 1)));
        const __m128i row = _mm_or_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8('9')),
                                         _mm_andnot_si128(filler, _mm_cmpeq_epi8(first, _mm_set1_epi8('1'))));
        const int hits = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), row));
        if (hits != 0) return hits;
    }
    return 0;
}
#endif

// The line as LineReader hands it out: without one trailing "\r".
std::string_view withoutCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Whole lines added to `out` with the line ends LineReader leaves: each
// "\r\n" becomes "\n"; any other "\r" stays.
void appendPlainLines(std::string& out, std::string_view lines) {
    while (!lines.empty()) {
        const void* cr = std::memchr(lines.data(), '\r', lines.size());
        if (!cr) {
            out.append(lines);
            return;
        }
        const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - lines.data());
        const bool lineEnd = at + 1 < lines.size() && lines[at + 1] == '\n';
        out.append(lines.data(), lineEnd ? at : at + 1);
        lines.remove_prefix(at + 1);
    }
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

AirportBlockStream::LinePlace AirportBlockStream::placeLine(std::string_view line, size_t at) {
    if (isAirportHeader(line)) {
        closeBlock(at);
        inBlock = true;
        icaoFound = false;
        return LinePlace::OPENS_BLOCK;
    }
    if (!inBlock) return LinePlace::OUTSIDE;
    if (hasCode(line, "99")) {
        closeBlock(at);
        return LinePlace::OUTSIDE;
    }
    if (!icaoFound && line.size() >= 4 && line[0] == '1' && line[1] == '3' && line[2] == '0' && line[3] == '2') {
        std::string_view value;
        if (icaoCodeRow(line, fields, value)) {
            icaoCode.assign(value);
            icaoFound = true;
        }
    }
    return LinePlace::IN_BLOCK;
}

void AirportBlockStream::feed(std::string_view line) {
    switch (placeLine(line, 0)) {
        case LinePlace::OPENS_BLOCK:
            blockStart = text.size();
            append(line);
            return;
        case LinePlace::IN_BLOCK:
            append(line);
            return;
        case LinePlace::OUTSIDE:
            append(line);
            handOutWhenFull();
            return;
    }
}

void AirportBlockStream::feedBytes(std::string_view bytes) {
    if (bytes.empty()) return;
    if (!partialLine.empty()) {
        const void* nl = std::memchr(bytes.data(), '\n', bytes.size());
        if (!nl) {
            partialLine.append(bytes);
            return;
        }
        const size_t length = static_cast<size_t>(static_cast<const char*>(nl) - bytes.data());
        partialLine.append(bytes.data(), length);
        feed(withoutCr(partialLine));
        partialLine.clear();
        bytes.remove_prefix(length + 1);
    }
    const size_t whole = bytes.rfind('\n') + 1;  // 0 when there is none
    if (whole > 0) scanLines(bytes.substr(0, whole));
    partialLine.assign(bytes.substr(whole));
}

void AirportBlockStream::scanLines(std::string_view lines) {
    span = lines;
    spanFrom = 0;
    spanBlock = NOT_IN_SPAN;
    // spanHasCr tells whether the bytes scanned so far hold a "\r": enough
    // for every part handed out, since none reaches past them.
    spanHasCr = false;
    const char* p = lines.data();
    const size_t size = lines.size();
    // The first line, then each line after a "\n" that may be a block row.
    if (mayBeBlockRow(p)) placeLineAt(0);
    size_t at = 0;
#if defined(__SSE2__)
    int crs = 0;
    for (int hits; (hits = nextRowGroup(p, size, at, crs)) != 0; at += 16) {
        spanHasCr = spanHasCr || crs != 0;
        for (; hits != 0; hits &= hits - 1)
            placeLineAt(at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits))) + 1);
    }
    spanHasCr = spanHasCr || crs != 0;
#endif
    for (; at + 1 < size; ++at) {
        spanHasCr = spanHasCr || p[at] == '\r';
        if (p[at] == '\n' && mayBeBlockRow(p + at + 1)) placeLineAt(at + 1);
    }
    // What no open block holds goes out now; an open block waits whole in `text`.
    if (!inBlock) {
        handOutSpan(spanFrom, size);
    } else if (spanBlock == NOT_IN_SPAN) {
        appendPlainLines(text, lines.substr(spanFrom));
    } else {
        handOutSpan(spanFrom, spanBlock);
        appendPlainLines(text, lines.substr(spanBlock));
        blockStart = 0;
    }
    span = {};
    spanFrom = 0;
    spanBlock = NOT_IN_SPAN;
}

void AirportBlockStream::placeLineAt(size_t at) {
    const char* p = span.data();
    const size_t end = static_cast<size_t>(static_cast<const char*>(std::memchr(p + at, '\n', span.size() - at)) - p);
    if (placeLine(withoutCr(std::string_view(p + at, end - at)), at) == LinePlace::OPENS_BLOCK) spanBlock = at;
}

std::string_view AirportBlockStream::spanText(size_t from, size_t to, std::string& scratch) const {
    if (!spanHasCr) return span.substr(from, to - from);
    scratch.clear();
    appendPlainLines(scratch, span.substr(from, to - from));
    return scratch;
}

void AirportBlockStream::handOutSpan(size_t from, size_t to) {
    if (spanHasCr) appendPlainLines(text, span.substr(from, to - from));
    if (!text.empty()) output(text);
    text.clear();
    if (!spanHasCr && to > from) output(span.substr(from, to - from));
}

void AirportBlockStream::finish() {
    if (!partialLine.empty()) feed(withoutCr(partialLine));
    partialLine.clear();
    closeBlock(0);
    if (!text.empty()) output(text);
    text.clear();
}

void AirportBlockStream::closeBlock(size_t at) {
    if (!inBlock) return;
    inBlock = false;
    const size_t blockInSpan = spanBlock;
    spanBlock = NOT_IN_SPAN;
    if (blockInSpan == NOT_IN_SPAN && at > spanFrom) {
        // Opened before the lines being scanned: the block goes on in `text`.
        appendPlainLines(text, span.substr(spanFrom, at - spanFrom));
        spanFrom = at;
    }
    std::string identifier;
    if (icaoFound) {
        identifier = icaoCode;
    } else {
        // Read before any "\r" is dropped: it splits fields like a space.
        std::string_view header = blockInSpan == NOT_IN_SPAN ? std::string_view(text).substr(blockStart)
                                                             : span.substr(blockInSpan);
        splitFields(header.substr(0, header.find('\n')), fields);
        if (fields.size() >= 5) identifier.assign(fields[4]);
    }
    if (claims && !claims(identifier)) {
        if (blockInSpan == NOT_IN_SPAN) handOutWhenFull();
        return;
    }
    if (blockInSpan == NOT_IN_SPAN) {
        if (blockStart > 0) output(std::string_view(text).substr(0, blockStart));
        handler(identifier, std::string_view(text).substr(blockStart));
        text.clear();
    } else {
        const std::string_view block = spanText(blockInSpan, at, blockCopy);
        handOutSpan(spanFrom, blockInSpan);
        handler(identifier, block);
        spanFrom = at;
    }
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

}  // namespace varonel
