#include "engine/text_scan.h"

#include "engine/apt_dat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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
    const __m128i newline = _mm_set1_epi8('\n');
    for (; at + 16 <= n; at += 16) {
        const int found = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at)), newline));
        if (found != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    while (at < n && text[at] != '\n') ++at;
    return at;
}

}  // namespace

FeatureSpan featureSpan(std::string_view text, size_t header) {
    const size_t n = text.size();
    const size_t headerEnd = lineEnd(text, header);
    FeatureSpan span;
    span.rows = headerEnd < n ? headerEnd + 1 : n;
    size_t at = span.rows;
#if defined(__SSE2__)
    // Line starts that do not begin with "111" to "116" and white space, sixteen positions at a time.
    const char* p = text.data();
    const __m128i newline = _mm_set1_epi8('\n');
    for (; at + 19 <= n; at += 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at - 1));
        int starts = _mm_movemask_epi8(_mm_cmpeq_epi8(before, newline));
        if (starts == 0) continue;
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 2));
        const __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 3));
        const __m128i node = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(c0, _mm_set1_epi8('1')), _mm_cmpeq_epi8(c1, _mm_set1_epi8('1'))),
            _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi8(c2, _mm_set1_epi8('0')), _mm_cmplt_epi8(c2, _mm_set1_epi8('7'))),
                          _mm_or_si128(_mm_cmpeq_epi8(c3, _mm_set1_epi8(' ')),
                                       _mm_and_si128(_mm_cmpgt_epi8(c3, _mm_set1_epi8(8)),
                                                     _mm_cmplt_epi8(c3, _mm_set1_epi8(14))))));
        starts &= ~_mm_movemask_epi8(node);
        while (starts != 0) {
            const size_t hit = at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(starts)));
            if (!isNodeRowAt(text, hit)) {
                span.end = hit;
                return span;
            }
            starts &= starts - 1;
        }
    }
#endif
    for (; at < n; ++at) {
        if (text[at - 1] == '\n' && !isNodeRowAt(text, at)) {
            span.end = at;
            return span;
        }
    }
    span.end = n;
    return span;
}

void splitLines(std::string_view text, size_t from, size_t to, std::vector<std::string_view>& lines) {
    lines.clear();
    while (from < to) {
        const size_t end = lineEnd(text, from);
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
}

size_t findFeatureHeader(std::string_view text, size_t from) {
    const size_t n = text.size();
    if (from >= n) return std::string_view::npos;
    if (isFeatureHeaderAt(text, from)) return from;
    size_t at = from + 1;
#if defined(__SSE2__)
    // Line starts (after "\n") with "120" or white space, sixteen positions at a time.
    const char* p = text.data();
    const __m128i newline = _mm_set1_epi8('\n');
    for (; at + 18 <= n; at += 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at - 1));
        int starts = _mm_movemask_epi8(_mm_cmpeq_epi8(before, newline));
        if (starts == 0) continue;
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 2));
        const __m128i code = _mm_and_si128(_mm_cmpeq_epi8(c0, _mm_set1_epi8('1')),
                                           _mm_and_si128(_mm_cmpeq_epi8(c1, _mm_set1_epi8('2')),
                                                         _mm_cmpeq_epi8(c2, _mm_set1_epi8('0'))));
        // Tab to carriage return (9..13) or space; bytes from 0x80 compare as negative.
        const __m128i space =
            _mm_or_si128(_mm_cmpeq_epi8(c0, _mm_set1_epi8(' ')),
                         _mm_and_si128(_mm_cmpgt_epi8(c0, _mm_set1_epi8(8)), _mm_cmplt_epi8(c0, _mm_set1_epi8(14))));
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

bool mayHoldTakenLight(std::string_view text) {
    const size_t n = text.size();
    size_t at = 0;
#if defined(__SSE2__)
    // "10" and 1, 3, 4 or 5 with no digit after them, sixteen positions at a time.
    const char* p = text.data();
    for (; at + 19 <= n; at += 16) {
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
        int hits = _mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(c0, _mm_set1_epi8('1')), _mm_cmpeq_epi8(c1, _mm_set1_epi8('0'))));
        if (hits == 0) continue;
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 2));
        const __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 3));
        const __m128i kind = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(c2, _mm_set1_epi8('1')), _mm_cmpeq_epi8(c2, _mm_set1_epi8('3'))),
            _mm_or_si128(_mm_cmpeq_epi8(c2, _mm_set1_epi8('4')), _mm_cmpeq_epi8(c2, _mm_set1_epi8('5'))));
        const __m128i digit =
            _mm_and_si128(_mm_cmpgt_epi8(c3, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c3, _mm_set1_epi8('9' + 1)));
        hits &= _mm_movemask_epi8(_mm_andnot_si128(digit, kind));
        while (hits != 0) {
            const size_t hit = at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
            if (takenLightAt(text, hit)) return true;
            hits &= hits - 1;
        }
    }
#endif
    for (; at + 3 <= n; ++at) {
        if (takenDigitsAt(text, at) && takenLightAt(text, at)) return true;
    }
    return false;
}
