#include "engine/text_scan.h"

#include "engine/apt_dat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varonel {

namespace {

#if defined(__SSE2__)
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i bytesEqual(__m128i c, char value) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(value)); }
// Which of the positions at .. at + 15 start a line (follow a "\n"); at > 0.
int lineStarts(const char* p, size_t at) { return _mm_movemask_epi8(bytesEqual(load16(p + at - 1), '\n')); }
// Which of them begin "10", as the digits of a taken light type do.
int tenPairs(const char* p, size_t at) {
    return _mm_movemask_epi8(_mm_and_si128(bytesEqual(load16(p + at), '1'), bytesEqual(load16(p + at + 1), '0')));
}
// A mask of sixteen positions moved to its place among 64.
uint64_t placed(int mask, size_t k) { return static_cast<uint64_t>(static_cast<unsigned>(mask)) << k; }
#endif

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the line starting at `at` has "120" as its first field.
bool isFeatureHeaderAt(std::string_view text, size_t at) {
    const size_t n = text.size();
    while (at < n && text[at] != '\n' && isFieldSpace(text[at])) ++at;
    return n - at >= 3 && text[at] == '1' && text[at + 1] == '2' && text[at + 2] == '0' &&
           (at + 3 == n || isFieldSpace(text[at + 3]));
}

// Whether the line starting at `at` has a node row's code as its first field.
bool isNodeRowAt(std::string_view text, size_t at) {
    const size_t n = text.size();
    while (at < n && text[at] != '\n' && isFieldSpace(text[at])) ++at;
    return n - at >= 3 && text[at] == '1' && text[at + 1] == '1' && text[at + 2] >= '1' && text[at + 2] <= '6' &&
           (at + 3 == n || isFieldSpace(text[at + 3]));
}

// A line start can begin a header: "120" there, or white space before the first field.
bool mayStartHeader(std::string_view text, size_t at) {
    const char c = text[at];
    if (c == '1') return text.size() - at >= 3 && text[at + 1] == '2' && text[at + 2] == '0';
    return isFieldSpace(c);
}

// The digits of a taken light type end at `at` ("10" and 1, 3, 4 or 5 before
// it, no digit after it), preceded only by zeros and one "+" from the start
// of the field: readInteger then reads 101, 103, 104 or 105.
bool takenLightAt(std::string_view text, size_t at) {
    size_t start = at;
    while (start > 0 && text[start - 1] == '0') --start;
    if (start > 0 && text[start - 1] == '+') --start;
    return start == 0 || isFieldSpace(text[start - 1]);
}

bool takenDigitsAt(std::string_view text, size_t at) {
    const char c = text[at + 2];
    return text[at] == '1' && text[at + 1] == '0' && (c == '1' || c == '3' || c == '4' || c == '5') &&
           (at + 3 == text.size() || !isDigit(text[at + 3]));
}

// Where the line starting at `at` ends: at its "\n", or at the end of the
// text. Inline rather than memchr: the lines are short.
size_t lineEnd(std::string_view text, size_t at) {
    const size_t n = text.size();
#if defined(__SSE2__)
    for (; at + 16 <= n; at += 16) {
        const int found = _mm_movemask_epi8(bytesEqual(load16(text.data() + at), '\n'));
        if (found != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    while (at < n && text[at] != '\n') ++at;
    return at;
}

}  // namespace

size_t findFeatureHeader(std::string_view text, size_t from) {
    const size_t n = text.size();
    if (from >= n) return std::string_view::npos;
    if (isFeatureHeaderAt(text, from)) return from;
    size_t at = from + 1;
#if defined(__SSE2__)
    // Line starts (after "\n"), 64 positions at a time: lines are longer
    // than sixteen bytes, so each is then looked at on its own.
    const char* p = text.data();
    for (; at + 64 <= n; at += 64) {
        uint64_t starts = 0;
        for (size_t k = 0; k < 64; k += 16) starts |= placed(lineStarts(p, at + k), k);
        for (; starts != 0; starts &= starts - 1) {
            const size_t hit = at + static_cast<size_t>(__builtin_ctzll(starts));
            if (mayStartHeader(text, hit) && isFeatureHeaderAt(text, hit)) return hit;
        }
    }
#endif
    for (; at < n; ++at) {
        if (text[at - 1] == '\n' && mayStartHeader(text, at) && isFeatureHeaderAt(text, at)) return at;
    }
    return std::string_view::npos;
}

namespace {

// What featureSpan gathers as it goes.
struct SpanScan {
    std::string_view text;
    std::vector<std::string_view>& lines;
    FeatureSpan span;
    size_t rowStart = std::string_view::npos;  // of the row being read

    // A line starts at `at`: true when it ends the feature, else the row before it is complete.
    bool endsAt(size_t at) {
        // Nearly every line is a node row written plainly, which its first four bytes show.
        const bool plainNodeRow = text.size() - at > 3 && text[at] == '1' && text[at + 1] == '1' &&
                                  text[at + 2] >= '1' && text[at + 2] <= '6' && isFieldSpace(text[at + 3]);
        if (!plainNodeRow && !isNodeRowAt(text, at)) return true;
        if (rowStart < at) lines.push_back(text.substr(rowStart, at - 1 - rowStart));
        rowStart = at;
        return false;
    }

    // Whether "10" at `at` begins a taken light type's digits that make a field of their own.
    void pairAt(size_t at) {
        span.takenLight =
            span.takenLight || (text.size() - at >= 3 && takenDigitsAt(text, at) && takenLightAt(text, at));
    }

    FeatureSpan finish(size_t end) {
        span.end = end;
        if (rowStart < end) lines.push_back(text.substr(rowStart, end - (text[end - 1] == '\n') - rowStart));
        return span;
    }
};

}  // namespace

FeatureSpan featureSpan(std::string_view text, size_t header, std::vector<std::string_view>& lines) {
    const size_t n = text.size();
    const size_t headerEnd = lineEnd(text, header);
    lines.clear();
    lines.push_back(text.substr(header, headerEnd - header));
    SpanScan scan{text, lines, {}};
    scan.span.rows = headerEnd < n ? headerEnd + 1 : n;
    size_t at = scan.span.rows;
#if defined(__SSE2__)
    // Line starts and the "10" that begin the digits of taken light types, 64
    // positions at a time; each is then looked at on its own.
    const char* p = text.data();
    for (; at + 65 <= n; at += 64) {
        uint64_t starts = 0;
        uint64_t pairs = 0;
        const bool seeking = !scan.span.takenLight;
        for (size_t k = 0; k < 64; k += 16) {
            starts |= placed(lineStarts(p, at + k), k);
            if (seeking) pairs |= placed(tenPairs(p, at + k), k);
        }
        for (; starts != 0; starts &= starts - 1) {
            const int bit = __builtin_ctzll(starts);
            if (scan.endsAt(at + static_cast<size_t>(bit))) {
                // Only the digits before the end belong to the feature.
                for (pairs &= (uint64_t{1} << bit) - 1; pairs != 0; pairs &= pairs - 1)
                    scan.pairAt(at + static_cast<size_t>(__builtin_ctzll(pairs)));
                return scan.finish(at + static_cast<size_t>(bit));
            }
        }
        for (; pairs != 0 && !scan.span.takenLight; pairs &= pairs - 1)
            scan.pairAt(at + static_cast<size_t>(__builtin_ctzll(pairs)));
    }
#endif
    for (; at < n; ++at) {
        if (text[at - 1] == '\n' && scan.endsAt(at)) return scan.finish(at);
        if (!scan.span.takenLight) scan.pairAt(at);
    }
    return scan.finish(n);
}

}  // namespace varonel
