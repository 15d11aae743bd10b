#include "engine/text_scan.h"

#include "engine/apt_dat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
__m128i load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
__m128i bytesEqual(__m128i c, char value) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(value)); }
// Compared as signed bytes: those from 0x80 are never inside a range of ASCII characters.
__m128i bytesBetween(__m128i c, char low, char high) {
    return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(low - 1))),
                         _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(high + 1))));
}
// As isFieldSpace: space, or tab to carriage return.
__m128i fieldSpaces(__m128i c) { return _mm_or_si128(bytesEqual(c, ' '), bytesBetween(c, '\t', '\r')); }
// Which of the positions at .. at + 15 start a line (follow a "\n"); at > 0.
int lineStarts(const char* p, size_t at) { return _mm_movemask_epi8(bytesEqual(load16(p + at - 1), '\n')); }
// Which of the positions at .. at + 15 begin "111" to "116" and white space (at + 19 <= the text's size).
int nodeCodes(const char* p, size_t at) {
    const __m128i ones = _mm_and_si128(bytesEqual(load16(p + at), '1'), bytesEqual(load16(p + at + 1), '1'));
    const __m128i code = _mm_and_si128(ones, bytesBetween(load16(p + at + 2), '1', '6'));
    return _mm_movemask_epi8(_mm_and_si128(code, fieldSpaces(load16(p + at + 3))));
}
// Which of them begin "10" and 1, 3, 4 or 5 with no digit after (likewise).
int takenDigits(const char* p, size_t at) {
    const int hits =
        _mm_movemask_epi8(_mm_and_si128(bytesEqual(load16(p + at), '1'), bytesEqual(load16(p + at + 1), '0')));
    if (hits == 0) return 0;
    const __m128i c2 = load16(p + at + 2);
    const __m128i kind =
        _mm_or_si128(_mm_or_si128(bytesEqual(c2, '1'), bytesEqual(c2, '3')), bytesBetween(c2, '4', '5'));
    const __m128i digit = bytesBetween(load16(p + at + 3), '0', '9');
    return hits & _mm_movemask_epi8(_mm_andnot_si128(digit, kind));
}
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
    // Line starts (after "\n") with "120" or white space, sixteen positions at a time.
    const char* p = text.data();
    for (; at + 18 <= n; at += 16) {
        int starts = lineStarts(p, at);
        if (starts == 0) continue;
        const __m128i c0 = load16(p + at);
        const __m128i code = _mm_and_si128(bytesEqual(c0, '1'), _mm_and_si128(bytesEqual(load16(p + at + 1), '2'),
                                                                                bytesEqual(load16(p + at + 2), '0')));
        const __m128i space = fieldSpaces(c0);
        starts &= _mm_movemask_epi8(_mm_or_si128(code, space));
        while (starts != 0) {
            const size_t hit = at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(starts)));
            if (isFeatureHeaderAt(text, hit)) return hit;
            starts &= starts - 1;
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
    bool endsAt(size_t at, bool nodeCode) {
        if (!nodeCode && !isNodeRowAt(text, at)) return true;
        if (rowStart < at) lines.push_back(text.substr(rowStart, at - 1 - rowStart));
        rowStart = at;
        return false;
    }

    // Whether the taken light digits at `at` (takenDigitsAt) make a field of their own.
    void takenDigitsFoundAt(size_t at) { span.takenLight = span.takenLight || takenLightAt(text, at); }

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
    // Line starts and the digits of taken light types, sixteen positions at a time.
    const char* p = text.data();
    for (; at + 19 <= n; at += 16) {
        int taken = scan.span.takenLight ? 0 : takenDigits(p, at);
        int starts = lineStarts(p, at);
        if (starts != 0) {
            const int node = nodeCodes(p, at);
            for (; starts != 0; starts &= starts - 1) {
                const int bit = __builtin_ctz(static_cast<unsigned>(starts));
                if (scan.endsAt(at + static_cast<size_t>(bit), (node >> bit) & 1)) {
                    // Only the digits before the end belong to the feature.
                    for (taken &= (1 << bit) - 1; taken != 0; taken &= taken - 1)
                        scan.takenDigitsFoundAt(at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(taken))));
                    return scan.finish(at + static_cast<size_t>(bit));
                }
            }
        }
        for (; taken != 0 && !scan.span.takenLight; taken &= taken - 1)
            scan.takenDigitsFoundAt(at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(taken))));
    }
#endif
    for (; at < n; ++at) {
        if (text[at - 1] == '\n' && scan.endsAt(at, false)) return scan.finish(at);
        if (!scan.span.takenLight && n - at >= 3 && takenDigitsAt(text, at)) scan.takenDigitsFoundAt(at);
    }
    return scan.finish(n);
}
