/*
 * Builds a deterministic synthetic apt.dat text. For a chosen share of airports it also builds a
 * JSON document of bars, bar boxes and lead-on lines, plus network polylines, all placed along the
 * same lit paths. generateSynthetic walks the airports in order: it sets Writer's origin and
 * longitude scale, writes the header, then writeScenery writes pavements, unlit and lit 120
 * features, route rows and stands, calling addGeometry on some lit paths. Every value comes from
 * one shared Random, so adding, removing or reordering any draw changes every later airport for
 * the same seed. The text goes to the caller's write once per airport and is then cleared.
 */
#include "tools/gen_aptdat/synthetic_aptdat.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace varonel {

namespace {

// Own generator and mappings so a seed gives the same file with any standard library.
struct Random {
    uint64_t state;
    // Each call adds a fixed step to state and scrambles the sum with xor-shifts and multiplies,
    // so the sequence depends only on the start state.
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits scaled by 2^-53 give a fraction in [0, 1), so results lie in [lo, hi) and hi
    // itself never comes out.
    double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // n must be positive, since zero divides by zero; the result is in [0, n).
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }
};

constexpr double PI = 3.14159265358979;

// Metres east/north of the airport's reference point.
struct Local {
    double east;
    double north;
};

// Accumulates one airport's text. origin and lonScale must be set for the current airport before
// toLatLon is used, as generateSynthetic does at the top of each airport.
struct Writer {
    Random& random;
    std::string text;
    const char* eol;
    LatLon origin;
    double lonScale;

    // Uses 111320 metres per degree of latitude, and lonScale for longitude, which is that figure
    // times cos(latitude): at 60° lonScale is 55660, so 100 m east adds about 0.0018°.
    LatLon toLatLon(Local p) const { return {origin.lat + p.north / 111320.0, origin.lon + p.east / lonScale}; }

    // Fields mostly one space apart; now and then a tab or a run of spaces, as hand-edited files have.
    void separator() {
        int pick = random.below(40);
        text += pick == 0 ? "\t" : pick == 1 ? "   " : " ";
    }
    // Each separator draws from random, so the number of fields changes the draws that follow.
    void row(std::initializer_list<std::string> fields) {
        bool first = true;
        for (const std::string& f : fields) {
            if (!first) separator();
            text += f;
            first = false;
        }
        text += eol;
    }
    void line(const std::string& raw) {
        text += raw;
        text += eol;
    }
};

std::string fixed(double value, int decimals = 8) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Writes "X" and then four base-36 digits, least significant first: index 37 gives X, B, B, A, A,
// that is XBBAA. From 36^4 = 1679616 on, identifiers repeat earlier ones.
std::string identFor(int index) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string id = "X";
    for (int i = 0; i < 4; ++i) {
        id += digits[index % 36];
        index /= 36;
    }
    return id;
}

// A taxiway path in metres: straight legs with turns, some nodes curved.
struct PathNode {
    Local at;
    bool curved;
    Local control;
};

std::vector<PathNode> makePath(Random& random, Local start, int nodes) {
    std::vector<PathNode> path;
    double heading = random.uniform(0, 2 * PI);
    Local at = start;
    for (int i = 0; i < nodes; ++i) {
        bool curved = random.chance(0.25);
        double reach = random.uniform(10, 30);
        path.push_back({at, curved, {at.east + std::sin(heading) * reach, at.north + std::cos(heading) * reach}});
        heading += random.chance(0.3) ? random.uniform(-1.2, 1.2) : random.uniform(-0.05, 0.05);
        double leg = random.uniform(25, 160);
        at = {at.east + std::sin(heading) * leg, at.north + std::cos(heading) * leg};
    }
    return path;
}

// Weighted table: 101 four times in ten, 102 and 105 twice each, 103 and 104 once each.
int lightFor(Random& random) {
    static const int lights[] = {101, 101, 101, 101, 102, 102, 103, 104, 105, 105};
    return lights[random.below(10)];
}

// One "120" feature along the path; light 0 paints the line without lights.
void writeFeature(Writer& w, const std::vector<PathNode>& path, const std::string& name, int light) {
    w.line(name.empty() ? "120" : "120 " + name);
    // Drawn once per feature, so in about 5% of features the last row takes the alternate
    // last-node code.
    const bool loop = w.random.chance(0.05);
    for (size_t i = 0; i < path.size(); ++i) {
        const PathNode& node = path[i];
        const bool last = i + 1 == path.size();
        LatLon p = w.toLatLon(node.at);
        // Curved nodes carry a control point and take the curved codes, and the last node takes a
        // code of its own.
        std::string code = node.curved ? (last ? (loop ? "114" : "116") : "112")
                                       : (last ? (loop ? "113" : "115") : "111");
        std::vector<std::string> fields{code, fixed(p.lat), fixed(p.lon)};
        if (node.curved) {
            LatLon c = w.toLatLon(node.control);
            fields.push_back(fixed(c.lat));
            fields.push_back(fixed(c.lon));
        }
        // Some nodes continue the light of the one before; a few switch light type part way.
        if (!last || w.random.chance(0.3)) {
            // This only draws for lit features, so a feature started with light 0 stays unlit
            // throughout.
            if (light != 0 && w.random.chance(0.08)) light = lightFor(w.random);
            // The first node always carries attributes, while later ones drop them 15% of the
            // time. Lights 103 and 104 always get line type 4, and the others get 1 to 3.
            if (i == 0 || !w.random.chance(0.15)) {
                fields.push_back(std::to_string(light == 103 || light == 104 ? 4 : 1 + w.random.below(3)));
                if (light != 0) fields.push_back(std::to_string(light));
            }
        }
        // Resizing to two keeps only the code and latitude, in about one row in 2000.
        if (w.random.chance(0.0005)) fields.resize(2);  // a broken row: the feature must pass through
        // Written by hand rather than through row, because row takes an initializer list and these
        // fields form a runtime vector.
        w.text += fields[0];
        for (size_t k = 1; k < fields.size(); ++k) {
            w.separator();
            w.text += fields[k];
        }
        w.text += w.eol;
    }
}

Polyline toPolyline(const Writer& w, const std::vector<Local>& points) {
    Polyline line;
    for (const Local& p : points) line.push_back(w.toLatLon(p));
    return line;
}

nlohmann::json pointsJson(const Polyline& line) {
    nlohmann::json points = nlohmann::json::array();
    for (const LatLon& p : line) points.push_back({p.lat, p.lon});
    return points;
}

// A point on the path near node i, moved sideways by `offset` metres.
Local beside(const std::vector<PathNode>& path, size_t i, double along, double offset) {
    const Local a = path[i].at;
    // For the last node, the direction points back to the node before it, so along and offset are
    // reversed relative to travel. Callers must pass paths of two or more nodes, since with one
    // node i - 1 falls outside the vector.
    const Local b = path[i + 1 < path.size() ? i + 1 : i - 1].at;
    double de = b.east - a.east, dn = b.north - a.north;
    double length = std::hypot(de, dn);
    // Two nodes on the same spot give no direction, so the node itself is returned.
    if (length < 1e-9) return a;
    de /= length;
    dn /= length;
    // (dn, -de) is the direction turned clockwise, so a positive offset lands to the right of
    // travel: heading north, an offset of 5 moves 5 m east.
    return {a.east + de * along + dn * offset, a.north + dn * along - de * offset};
}

// bars and barx stay index-aligned, because each bar pushes exactly one barx entry, possibly an
// empty array. network holds whole-path polylines that are returned apart from the JSON.
struct AirportLines {
    nlohmann::json bars = nlohmann::json::array();
    nlohmann::json barx = nlohmann::json::array();
    nlohmann::json lead = nlohmann::json::array();
    std::vector<Polyline> network;
};

// Bars across a path, lead-on lines along it (some a few metres off to land on both sides of the tolerances).
void addGeometry(Writer& w, const std::vector<PathNode>& path, AirportLines& lines) {
    Random& r = w.random;
    // below needs path.size() - 1 ≥ 1, which the caller's two-node check guarantees. at then
    // ranges up to size - 2, so node at + 1 always exists.
    size_t at = static_cast<size_t>(r.below(static_cast<int>(path.size()) - 1));
    if (r.chance(0.6)) {
        double along = r.uniform(-8, 30);
        std::vector<Local> bar{beside(path, at, along, -r.uniform(8, 20)), beside(path, at, along, r.uniform(8, 20))};
        // Adds a third point 25–35 m to the right, shifted up to 3 m along, which bends the bar.
        if (r.chance(0.3)) bar.push_back(beside(path, at, along + r.uniform(-3, 3), r.uniform(25, 35)));
        lines.bars.push_back(pointsJson(toPolyline(w, bar)));
        nlohmann::json boxes = nlohmann::json::array();
        if (r.chance(0.5)) {
            // One box of four numbers per bar segment, so a two-point bar gets one box and a
            // three-point bar gets two.
            for (size_t k = 0; k + 1 < bar.size(); ++k)
                boxes.push_back({r.uniform(0, 12), r.uniform(0, 12), r.uniform(2, 15), r.uniform(2, 15)});
        }
        lines.barx.push_back(boxes);
    }
    if (r.chance(0.6)) {
        std::vector<Local> lead;
        // Half the leads sit within 3 m of the path and the rest up to 12 m off, so both near and
        // far placements occur.
        double offset = r.chance(0.5) ? r.uniform(-3, 3) : r.uniform(-12, 12);
        // Covers 1 to 4 nodes starting at at, clipped at the path's end. A lead left with one
        // point is dropped below, since a line needs two.
        size_t end = std::min(path.size(), at + 1 + static_cast<size_t>(r.below(4)));
        for (size_t k = at; k < end; ++k) lead.push_back(beside(path, k, 0, offset));
        if (lead.size() >= 2) lines.lead.push_back(pointsJson(toPolyline(w, lead)));
    }
    if (r.chance(0.3)) {
        std::vector<Local> net;
        double offset = r.uniform(-10, 10);
        for (size_t k = 0; k < path.size(); ++k) net.push_back(beside(path, k, 0, offset));
        lines.network.push_back(toPolyline(w, net));
    }
}

// Prefix + number; spelled out because GCC 12 warns falsely on "text" + std::string&&.
std::string numbered(const char* prefix, int number) {
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

void writeHeader(Writer& w, int index, const std::string& id, bool icaoRow) {
    Random& r = w.random;
    int kind = r.below(50);
    std::string code = kind == 0 ? "16" : kind == 1 ? "17" : "1";
    static const char* names[] = {"Synthetic Field", "Municipal", "A\xC3\xA9rodrome de Test", "Flugplatz M\xFChle",
                                  "International", "Regional"};
    std::string name = std::string(names[r.below(6)]) + " " + std::to_string(index);
    // With an icao row, the header carries a different id built from the index and two characters
    // of id: index 1234 with id XK8AA gives S234K8. The real id then goes in the icao_code row.
    std::string headerId = icaoRow ? numbered("S", index % 1000) + id.substr(1, 2) : id;
    w.row({code, std::to_string(r.below(5000)), "0", "0", headerId, name});
    w.row({"1302", "city", "Springfield"});
    if (icaoRow) w.row({"1302", "icao_code", id});
    w.row({"1302", "datum_lat", fixed(w.origin.lat)});
    w.row({"1302", "datum_lon", fixed(w.origin.lon)});
}

// A pavement area: an outline of straight and curved nodes, sometimes with a hole.
void writePavement(Writer& w, int index) {
    Random& r = w.random;
    w.row({"110", std::to_string(1 + r.below(2)), "0.25", fixed(r.uniform(0, 360), 2), numbered("Apron ", index)});
    const Local centre{r.uniform(-1200, 1200), r.uniform(-1200, 1200)};
    // 20% of pavements get a second, smaller ring of radius 10–40 m around the same centre, which
    // lies inside the outer ring of 60–300 m.
    const int chains = r.chance(0.2) ? 2 : 1;
    for (int chain = 0; chain < chains; ++chain) {
        const double radius = chain == 0 ? r.uniform(60, 300) : r.uniform(10, 40);
        // 8 to 31 nodes are spaced evenly around the ring, and the last node's code closes it.
        const int nodes = 8 + r.below(24);
        for (int k = 0; k < nodes; ++k) {
            const double angle = 2 * PI * k / nodes;
            const Local at{centre.east + radius * std::cos(angle), centre.north + radius * std::sin(angle)};
            const bool last = k + 1 == nodes;
            const LatLon p = w.toLatLon(at);
            if (r.chance(0.3)) {
                // The control point sits 0.2 × radius along the ring's tangent at this node.
                const LatLon c = w.toLatLon({at.east - radius * 0.2 * std::sin(angle), at.north + radius * 0.2 * std::cos(angle)});
                w.row({last ? "114" : "112", fixed(p.lat), fixed(p.lon), fixed(c.lat), fixed(c.lon)});
            } else {
                w.row({last ? "113" : "111", fixed(p.lat), fixed(p.lon)});
            }
        }
    }
}

// One airport's body. `features` sets its size: pavement, painted lines
// without lights, lit lines, taxi routes, stands and signs grow with it, in
// the proportions of a detailed airport.
void writeScenery(Writer& w, int features, AirportLines* lines) {
    Random& r = w.random;
    LatLon a = w.toLatLon({-1200, 0}), b = w.toLatLon({1200, 40});
    w.row({"100", "45.00", "1", "0", "0.25", "0", "2", "0", "09", fixed(a.lat), fixed(a.lon), "0", "0", "3", "2",
           "1", "0", "27", fixed(b.lat), fixed(b.lon), "0", "0", "3", "2", "1", "0"});
    // Counts scale with features: 1 + features/3 pavements, features unlit lines, features lit
    // lines, 2 + 2·features route nodes and 1 + features/4 stands. With features at 0, an airport
    // still gets one pavement, two route nodes and one stand.
    for (int k = 0; k < 1 + features / 3; ++k) writePavement(w, k);
    auto randomPath = [&] {
        // 3% of paths have a single node, and the size check below keeps those lit paths out of
        // addGeometry.
        int nodes = r.chance(0.03) ? 1 : 2 + r.below(12);
        return makePath(r, {r.uniform(-1500, 1500), r.uniform(-1500, 1500)}, nodes);
    };
    auto name = [&] { return r.chance(0.5) ? "Taxiway " + std::string(1, char('A' + r.below(26))) : std::string(); };
    for (int f = 0; f < features; ++f) writeFeature(w, randomPath(), name(), 0);
    for (int f = 0; f < features; ++f) {
        auto path = randomPath();
        writeFeature(w, path, name(), lightFor(r));
        // lines is null for airports without geometry, so those airports make no geometry draws.
        if (lines && path.size() >= 2 && r.chance(0.5)) addGeometry(w, path, *lines);
    }
    const int routeNodes = 2 + features * 2;
    for (int k = 0; k < routeNodes; ++k) {
        LatLon p = w.toLatLon({r.uniform(-900, 900), r.uniform(-900, 900)});
        w.row({"1201", fixed(p.lat), fixed(p.lon), "both", std::to_string(k), numbered("A", k)});
    }
    // The edges chain the nodes 0–1, 1–2 and so on, making the route a single line.
    for (int k = 0; k + 1 < routeNodes; ++k)
        w.row({"1202", std::to_string(k), std::to_string(k + 1), "twoway", "taxiway", "A"});
    for (int k = 0; k < 1 + features / 4; ++k) {
        LatLon p = w.toLatLon({r.uniform(-900, 900), r.uniform(-900, 900)});
        w.row({"1300", fixed(p.lat), fixed(p.lon), fixed(r.uniform(0, 360), 1), "gate", "jets|turboprops",
               numbered("Stand ", k)});
        // Each stand gets a sign row at the same point.
        w.row({"20", fixed(p.lat), fixed(p.lon), fixed(r.uniform(0, 360), 2), "0", "2", numbered("{@Y}A", k)});
    }
    w.line("");
    w.row({"1050", "128100", "ATIS"});
}

}  // namespace

SyntheticOutput generateSynthetic(const SyntheticOptions& options, const std::function<void(std::string_view)>& write) {
    SyntheticOutput out;
    Random random{options.seed * 0x2545F4914F6CDD1Dull + 7};
    // lonScale starts at 1 and origin starts empty; both are set per airport before any coordinate
    // is made.
    Writer w{random, {}, options.crlf ? "\r\n" : "\n", {}, 1};
    w.line("I");
    w.line("1200 Generated by varonel-gen-aptdat, seed " + std::to_string(options.seed));
    w.line("");
    nlohmann::json airports = nlohmann::json::object();
    // A negative airport count gives no airports, and the geometry count is clamped to the number
    // of airports.
    const int airportCount = std::max(options.airports, 0);
    const int geometryCount = std::clamp(options.geometryAirports, 0, airportCount);
    for (int i = 0; i < airportCount; ++i) {
        w.origin = {random.uniform(-60, 70), random.uniform(-179, 179)};
        w.lonScale = std::cos(w.origin.lat * PI / 180) * 111320.0;
        // The test i·g mod n < g picks exactly g of n airports, spread evenly: n = 10 and g = 3
        // pick airports 0, 4 and 7. The 64-bit product keeps large counts from overflowing int.
        const bool withGeometry = geometryCount > 0 && static_cast<int64_t>(i) * geometryCount % airportCount < geometryCount;
        const std::string id = identFor(i);
        writeHeader(w, i, id, random.chance(0.3));
        // Airports with stop bars are the large ones; most others are a runway and little more.
        int features = withGeometry ? 15 + random.below(40) : random.chance(0.1) ? 5 + random.below(20) : random.below(3);
        AirportLines lines;
        // A sizeFactor below 1 counts as 1.
        writeScenery(w, features * std::max(options.sizeFactor, 1), withGeometry ? &lines : nullptr);
        // A geometry airport whose draws produced neither a bar nor a lead is left out of the
        // document, along with its network lines.
        if (withGeometry && (!lines.bars.empty() || !lines.lead.empty())) {
            nlohmann::json airport{{"bars", lines.bars}, {"barx", lines.barx}, {"lead", lines.lead}};
            if (random.chance(0.1)) airport["variants"]["Publisher " + std::to_string(i % 7)] = {{"lead", lines.lead}};
            airports[id] = std::move(airport);
            if (!lines.network.empty()) out.networks[id] = std::move(lines.network);
        }
        // bytes counts everything handed to write, including the file header lines sent with the
        // first airport.
        out.bytes += w.text.size();
        write(w.text);
        w.text.clear();
    }
    w.line("99");
    out.bytes += w.text.size();
    write(w.text);
    out.geometry = {{"rev", "synthetic-" + std::to_string(options.seed)}, {"airports", std::move(airports)}};
    return out;
}

}  // namespace varonel
