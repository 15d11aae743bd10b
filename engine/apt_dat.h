#pragma once
// What the engine understands of an apt.dat: fields, node rows, segment light
// codes, curve sampling, airport naming and the flat-earth metric that every
// distance test of the engine uses. Lines are bytes; nothing is transcoded.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varonel {

struct LatLon {
    double lat = 0;
    double lon = 0;
};

// One parsed node row ("111" to "116").
struct LineNode {
    LatLon position;
    bool bezier = false;      // "112", "114", "116"
    LatLon control;           // (0, 0) unless a Bezier row carries one
    int lightCode = -1;       // the last attribute in 100..199, -1 when none
    bool endsChain = false;   // "113" to "116"
    bool closesLoop = false;  // "113", "114"
};

constexpr double METRES_PER_DEGREE = 111320.0;
// This exact value, not the full-precision one: the plugin reproduces the
// same distances and must land on the same side of every threshold.
constexpr double ENGINE_PI = 3.14159265358979;
// Points per curved segment, for the cut and the recorded runs alike.
constexpr int SAMPLE_STEPS = 8;

// Fields at runs of white space (space, tab, CR, LF, VT, FF); never empty ones.
// The views point into `line`, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view line);
// The same into a vector the caller reuses (cleared first).
void splitFields(std::string_view line, std::vector<std::string_view>& out);
// The same added to the end of `out`.
void appendFields(std::string_view line, std::vector<std::string_view>& out);
// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isFieldSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= 4; }

// The first field alone (empty for a blank line). Runs for every line of a
// cut block, so it stays inline.
inline std::string_view firstField(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && isFieldSpace(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !isFieldSpace(line[i])) ++i;
    return line.substr(start, i - start);
}

// Lenient numbers: the longest leading decimal number counts, the rest of the
// field is ignored, a field without one reads as 0.
double readNumber(std::string_view field);
long long readInteger(std::string_view field);

// The caller guarantees at least three fields (code, latitude, longitude).
LineNode parseNode(const std::vector<std::string_view>& fields);
// The two halves of parseNode, for readers that look at the light types
// before they spend time on coordinates: the code's flags and the light
// type, then the position and control point.
void parseNodeKind(std::span<const std::string_view> fields, LineNode& node);
void parseNodePosition(std::span<const std::string_view> fields, LineNode& node);

// A node row's first fields, as many as parseNodePosition reads.
struct NodeRowHead {
    std::array<std::string_view, 5> fields;
    size_t count = 0;  // of all the row's fields
    std::span<const std::string_view> view() const { return {fields.data(), count < 5 ? count : 5}; }
};
// parseNodeKind in one pass over the row, without splitting it into a list:
// most features carry no light the cut acts on, and for them this is all
// that is ever read. Keeps the first fields in `head`.
void scanNodeRow(std::string_view row, LineNode& node, NodeRowHead& head);

// True for "111" to "116".
bool isNodeCode(std::string_view code);
// True for the light types the cutter acts on: 101, 103, 104, 105.
inline bool isTakenLight(int lightCode) {
    return lightCode == 101 || lightCode == 103 || lightCode == 104 || lightCode == 105;
}

// The n - 1 light codes of the segments between n consecutive nodes. A node
// without a light type continues the one before; a plain chain end's own
// light type is never used.
std::vector<int> segmentLightCodes(const std::vector<LineNode>& nodes);
void segmentLightCodes(const std::vector<LineNode>& nodes, std::vector<int>& codes);

// Appends the points of the segment a -> b (not a itself): the end point for
// a straight segment, `steps` points of the cubic curve otherwise.
void sampleSegment(const LineNode& a, const LineNode& b, int steps, std::vector<LatLon>& out);

// True when the line is a "1302 icao_code" row of at least three fields;
// `value` is then its third field. `fields` is scratch.
bool icaoCodeRow(std::string_view line, std::vector<std::string_view>& fields, std::string_view& value);

// The name under which a block is looked up: the value of its first
// "1302 icao_code" row, else header field 4, else "".
std::string airportIdentifier(const std::vector<std::string>& blockLines,
                              const std::vector<std::string_view>& headerFields);

// The distinct airport identifiers of one apt.dat in order of first
// appearance; empty when the file cannot be opened.
std::vector<std::string> scanAirportIdents(const std::string& path);

// Calls onFeature(header, end) for every linear feature of an airport block:
// the "120" row at lines[header] and its node rows up to lines[end - 1]. A
// feature ends at the first row that is not a node row. `lines` holds strings
// or views.
template <typename Lines, typename OnFeature>
void forEachFeature(const Lines& lines, OnFeature&& onFeature) {
    size_t i = 0;
    while (i < lines.size()) {
        if (firstField(lines[i]) != "120") {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < lines.size() && isNodeCode(firstField(lines[end]))) ++end;
        onFeature(i, end);
        i = end;
    }
}

// Metres per degree of longitude at a latitude, in the engine's metric.
double metresPerDegreeLon(double latitude);
// Length in metres of the piece a -> b, longitude scaled at a's latitude.
double pieceLength(const LatLon& a, const LatLon& b);
// Inline: it runs for every piece of every feature the cut tests.
inline LatLon midpoint(const LatLon& a, const LatLon& b) { return {(a.lat + b.lat) / 2, (a.lon + b.lon) / 2}; }

}  // namespace varonel
