#include "engine/apt_dat.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/line_io.h"
#include "core/platform.h"

namespace varonel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void splitFields(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    appendFields(line, out);
}

void appendFields(std::string_view line, std::vector<std::string_view>& out) {
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && isFieldSpace(line[i])) ++i;
        if (i == n) return;
        size_t start = i;
        while (i < n && !isFieldSpace(line[i])) ++i;
        out.emplace_back(line.data() + start, i - start);
    }
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    splitFields(line, fields);
    return fields;
}


namespace {

// Whether the eight bytes (in memory order) are all ASCII digits.
bool eightDigits(uint64_t chunk) {
    return ((chunk & 0xF0F0F0F0F0F0F0F0) | (((chunk + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) ==
           0x3333333333333333;
}

// The value of eight ASCII digits, the first in the lowest byte.
uint64_t eightDigitsValue(uint64_t chunk) {
    chunk -= 0x3030303030303030;
    chunk = chunk * 10 + (chunk >> 8);
    chunk = ((chunk & 0x000000FF000000FF) * 0x000F424000000064 +
             ((chunk >> 16) & 0x000000FF000000FF) * 0x0000271000000001) >>
            32;
    return static_cast<uint32_t>(chunk);
}

// Adds the digits from p on to `value` (which wraps past 19 digits: the
// caller then reads the number the slow way) and returns where they end.
const char* addDigits(const char* p, const char* end, uint64_t& value) {
    for (; p < end && isDigit(*p); ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
    return p;
}

// The same for the digits after the point: coordinates carry eight
// decimals, so eight digits are taken at a time.
const char* addFractionDigits(const char* p, const char* end, uint64_t& value) {
    static_assert(std::endian::native == std::endian::little, "eightDigits reads bytes in little-endian order");
    while (end - p >= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        if (!eightDigits(chunk)) break;
        value = value * 100000000 + eightDigitsValue(chunk);
        p += 8;
    }
    return addDigits(p, end, value);
}

}  // namespace

double readNumber(std::string_view field) {
    // Only the plain decimal form counts: no "inf", "nan" or hexadecimal.
    static constexpr double POWERS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* const begin = p;
    uint64_t value = 0;
    p = addDigits(p, end, value);
    size_t digits = static_cast<size_t>(p - begin);
    size_t fractionDigits = 0;
    if (p < end && *p == '.') {
        const char* const fraction = ++p;
        p = addFractionDigits(p, end, value);
        fractionDigits = static_cast<size_t>(p - fraction);
        digits += fractionDigits;
    }
    if (digits == 0) return 0;
    bool exponent = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* from = p + 1;
        if (from < end && (*from == '+' || *from == '-')) ++from;
        const char* digitsEnd = from;
        while (digitsEnd < end && isDigit(*digitsEnd)) ++digitsEnd;
        if (digitsEnd > from) {
            p = digitsEnd;
            exponent = true;
        }
    }
    if (!exponent && digits <= 15) {
        // At most 15 digits: an exact integer over an exact power of ten, and
        // one correctly rounded division gives the same double as a full
        // conversion (Clinger's fast path).
        const double result = static_cast<double>(value) / POWERS[fractionDigits];
        return negative ? -result : result;
    }
    const char* const from = field[0] == '+' ? field.data() + 1 : field.data();
    double result = 0;
    auto converted = std::from_chars(from, p, result);
    if (converted.ec == std::errc::result_out_of_range) {
        // Beyond a double's range: the usual overflow to infinity or underflow to 0.
        result = std::strtod(std::string(from, p).c_str(), nullptr);
    }
    return result;
}

long long readInteger(std::string_view field) {
    size_t at = 0;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
    long long value = 0;
    if (field.size() - at <= 18) {
        // Eighteen digits cannot overflow: the light types of every node row take this way.
        for (; at < field.size() && isDigit(field[at]); ++at) value = value * 10 + (field[at] - '0');
        return negative ? -value : value;
    }
    for (; at < field.size() && isDigit(field[at]); ++at) {
        int digit = field[at] - '0';
        // Saturate: an absurdly long number is simply not a light type.
        value = value > (LLONG_MAX - digit) / 10 ? LLONG_MAX : value * 10 + digit;
    }
    return negative ? -value : value;
}

bool isNodeCode(std::string_view code) {
    return code.size() == 3 && code[0] == '1' && code[1] == '1' && code[2] >= '1' && code[2] <= '6';
}

void parseNodeKind(std::span<const std::string_view> fields, LineNode& node) {
    std::string_view code = fields[0];
    node.bezier = code == "112" || code == "114" || code == "116";
    node.endsChain = code == "113" || code == "114" || code == "115" || code == "116";
    node.closesLoop = code == "113" || code == "114";
    node.lightCode = -1;
    // A Bezier row too short for its control point carries no attributes either.
    if (node.bezier && fields.size() <= 4) return;
    for (size_t i = node.bezier ? 5 : 3; i < fields.size(); ++i) {
        long long value = readInteger(fields[i]);
        if (value >= 100 && value < 200) node.lightCode = static_cast<int>(value);
    }
}

void parseNodePosition(std::span<const std::string_view> fields, LineNode& node) {
    node.position = {readNumber(fields[1]), readNumber(fields[2])};
    node.control = {};
    if (node.bezier && fields.size() > 4) node.control = {readNumber(fields[3]), readNumber(fields[4])};
}

namespace {

// What scanNodeRow does with each field, in order.
struct NodeRowScan {
    LineNode& node;
    NodeRowHead& head;
    size_t count = 0;
    size_t firstAttribute = 3;

    void field(std::string_view field) {
        if (count < head.fields.size()) head.fields[count] = field;
        if (count == 0) {
            // "111" to "116" by their last digit.
            const char kind = field.size() == 3 && field[0] == '1' && field[1] == '1' ? field[2] : 0;
            node.bezier = kind == '2' || kind == '4' || kind == '6';
            node.endsChain = kind >= '3' && kind <= '6';
            node.closesLoop = kind == '3' || kind == '4';
            // A Bezier row's attributes follow its control point.
            firstAttribute = node.bezier ? 5 : 3;
        } else if (count >= firstAttribute) {
            const long long value = readInteger(field);
            if (value >= 100 && value < 200) node.lightCode = static_cast<int>(value);
        }
        ++count;
    }
};

// Bit i set when row[i] is white space, for a row of at most 64 bytes; the
// bits past its end are set too.
uint64_t spaceBits(std::string_view row) {
    const size_t n = row.size();
    uint64_t bits = n < 64 ? ~uint64_t{0} << n : 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Tab to carriage return (9..13) or space; bytes from 0x80 compare as negative.
    auto spaces16 = [&row](size_t at) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.data() + at));
        const __m128i space =
            _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')),
                         _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(8)), _mm_cmplt_epi8(c, _mm_set1_epi8(14))));
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(space)));
    };
    for (; i + 16 <= n; i += 16) bits |= spaces16(i) << i;
    // The rest as the last sixteen bytes of the row, which overlap those done.
    if (i < n && n >= 16) return bits | spaces16(n - 16) << (n - 16);
#endif
    for (; i < n; ++i) bits |= static_cast<uint64_t>(isFieldSpace(row[i])) << i;
    return bits;
}

}  // namespace

void scanNodeRow(std::string_view row, LineNode& node, NodeRowHead& head) {
    node.lightCode = -1;
    node.bezier = node.endsChain = node.closesLoop = false;
    NodeRowScan scan{node, head};
    const size_t n = row.size();
    if (n <= 64) {
        // Rows are short: the fields are found from a mask of the white space,
        // one step per field rather than one guess per byte.
        const uint64_t space = spaceBits(row);
        for (uint64_t starts = ~space & ~(~space << 1); starts != 0; starts &= starts - 1) {
            const size_t start = static_cast<size_t>(__builtin_ctzll(starts));
            const uint64_t after = space >> start;
            const size_t end = after != 0 ? start + static_cast<size_t>(__builtin_ctzll(after)) : n;
            scan.field(std::string_view(row.data() + start, end - start));
        }
    } else {
        for (size_t i = 0;;) {
            while (i < n && isFieldSpace(row[i])) ++i;
            if (i == n) break;
            const size_t start = i;
            while (i < n && !isFieldSpace(row[i])) ++i;
            scan.field(std::string_view(row.data() + start, i - start));
        }
    }
    head.count = scan.count;
}

LineNode parseNode(const std::vector<std::string_view>& fields) {
    LineNode node;
    parseNodeKind(fields, node);
    parseNodePosition(fields, node);
    return node;
}

void segmentLightCodes(const std::vector<LineNode>& nodes, std::vector<int>& codes) {
    codes.clear();
    int running = -1;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const LineNode& node = nodes[i];
        if ((!node.endsChain || node.closesLoop) && node.lightCode >= 100 && node.lightCode <= 199)
            running = node.lightCode;
        codes.push_back(running);
    }
}

std::vector<int> segmentLightCodes(const std::vector<LineNode>& nodes) {
    std::vector<int> codes;
    segmentLightCodes(nodes, codes);
    return codes;
}

namespace {

// The weights of the cubic curve's four points at t = i / steps.
std::array<double, 4> curveWeights(int i, int steps) {
    const double t = static_cast<double>(i) / steps;
    const double u = 1 - t;
    return {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
}

}  // namespace

void sampleSegment(const LineNode& a, const LineNode& b, int steps, std::vector<LatLon>& out) {
    const LatLon p0 = a.position;
    const LatLon p3 = b.position;
    if (!a.bezier && !b.bezier) {
        out.push_back(p3);
        return;
    }
    const LatLon p1 = a.bezier ? a.control : p0;
    // The end node's control point lies beyond it; the curve arrives from its mirror image.
    const LatLon p2 = b.bezier ? LatLon{2 * p3.lat - b.control.lat, 2 * p3.lon - b.control.lon} : p3;
    // Every curve of the cut is sampled at the same steps: their weights are worked out once.
    static const auto SAMPLE_WEIGHTS = [] {
        std::array<std::array<double, 4>, SAMPLE_STEPS + 1> weights{};
        for (int i = 1; i <= SAMPLE_STEPS; ++i) weights[i] = curveWeights(i, SAMPLE_STEPS);
        return weights;
    }();
    for (int i = 1; i <= steps; ++i) {
        const std::array<double, 4> w = steps == SAMPLE_STEPS ? SAMPLE_WEIGHTS[i] : curveWeights(i, steps);
        out.push_back({w[0] * p0.lat + w[1] * p1.lat + w[2] * p2.lat + w[3] * p3.lat,
                       w[0] * p0.lon + w[1] * p1.lon + w[2] * p2.lon + w[3] * p3.lon});
    }
}

bool icaoCodeRow(std::string_view line, std::vector<std::string_view>& fields, std::string_view& value) {
    if (line.compare(0, 4, "1302") != 0) return false;
    splitFields(line, fields);
    if (fields.size() < 3 || fields[1] != "icao_code") return false;
    value = fields[2];
    return true;
}

std::string airportIdentifier(const std::vector<std::string>& blockLines,
                              const std::vector<std::string_view>& headerFields) {
    std::vector<std::string_view> fields;
    std::string_view value;
    for (const std::string& line : blockLines) {
        if (icaoCodeRow(line, fields, value)) return std::string(value);
    }
    if (headerFields.size() >= 5) return std::string(headerFields[4]);
    return {};
}

std::vector<std::string> scanAirportIdents(const std::string& path) {
    std::vector<std::string> idents;
    FileHandle file;
    if (!openForRead(path, file)) return idents;
    std::unordered_set<std::string> seen;
    std::string current;
    auto finishAirport = [&] {
        if (!current.empty() && seen.insert(current).second) idents.push_back(current);
        current.clear();
    };
    LineReader reader(file);
    std::vector<std::string_view> fields;
    std::string_view line;
    while (reader.next(line)) {
        if (line.empty() || line[0] != '1') continue;
        splitFields(line, fields);
        std::string_view code = fields[0];
        if (code == "1" || code == "16" || code == "17") {
            finishAirport();
            if (fields.size() >= 5) current = fields[4];
        } else if (fields.size() >= 3 && code == "1302" && fields[1] == "icao_code") {
            // The last such row of a block names it here.
            current = fields[2];
        }
    }
    finishAirport();
    closeFile(file);
    return idents;
}

double metresPerDegreeLon(double latitude) { return std::cos(latitude * ENGINE_PI / 180) * METRES_PER_DEGREE; }

double pieceLength(const LatLon& a, const LatLon& b) {
    return std::hypot((b.lat - a.lat) * METRES_PER_DEGREE, metresPerDegreeLon(a.lat) * (b.lon - a.lon));
}

}  // namespace varonel
