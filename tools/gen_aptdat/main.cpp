// Writes a large synthetic apt.dat and its light geometry document, for
// benchmarks and tests. Deterministic for a seed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "core/line_io.h"
#include "core/platform.h"
#include "tools/gen_aptdat/synthetic_aptdat.h"

using namespace varonel;

namespace {

// Printed to stdout by --help, which ends the program with status 0 before any file is created.
const char* HELP =
    "usage: varonel-gen-aptdat [options]\n"
    "Writes a synthetic apt.dat and a matching light geometry document\n"
    "({\"rev\", \"airports\": {id: {\"bars\", \"barx\", \"lead\", \"variants\"}}}).\n"
    "Airport blocks hold a runway, pavement areas (straight and Bezier nodes,\n"
    "some with holes), painted lines without lights, taxiway lines with\n"
    "101/102/103/104/105 lights (Bezier chains, loops, one-node features, nodes\n"
    "that continue the light before, a rare broken row), taxi routes, stands,\n"
    "signs and frequencies; fields are sometimes separated by tabs or runs of\n"
    "spaces; names carry non-ASCII bytes; some blocks are named by a 1302\n"
    "icao_code row, a few are seaplane bases (16) or heliports (17). Bars cross\n"
    "taxiway lines and lead-on lines follow them, some a few metres off.\n"
    "The same options and seed always give the same bytes.\n"
    "\n"
    "  --airports N       airport blocks to write (default 30000, about 170 MB)\n"
    "  --geometry N       airports, spread evenly, that get bars and lead-on lines\n"
    "                     (default 2000); these are the large airports\n"
    "  --size-factor K    multiply every airport's features by K (default 1)\n"
    "  --seed S           random seed (default 1)\n"
    "  --crlf             end lines with CR LF instead of LF\n"
    "  --out-apt PATH     the apt.dat to write (default apt.dat)\n"
    "  --out-geometry P   the geometry document to write (default: none)\n"
    "  --out-network P    taxi network lines along some taxiway lines of the\n"
    "                     geometry airports, {id: [[[lat, lon], ...], ...]}\n"
    "                     (default: none)\n"
    "  --help             this text\n"
    "Prints the bytes written and the number of geometry airports.\n";

bool writeJson(const std::string& path, const nlohmann::json& value) {
    // An empty path means that output was not asked for, so it counts as written.
    return path.empty() || writeWholeFile(path, value.dump());
}

}  // namespace

int main(int argc, char** argv) {
    SyntheticOptions options;
    std::string aptPath = "apt.dat";
    std::string geometryPath;
    std::string networkPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as this option's value and advances i so the loop skips it. A
        // missing value exits with status 2 at once, the same status as an unknown option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(HELP, stdout);
            return 0;
        } else if (arg == "--airports") {
            // atoi gives 0 for text that is not a number, without an error, so "--airports x" asks
            // for zero airports.
            options.airports = std::atoi(value().c_str());
        } else if (arg == "--geometry") {
            options.geometryAirports = std::atoi(value().c_str());
        } else if (arg == "--size-factor") {
            options.sizeFactor = std::atoi(value().c_str());
        } else if (arg == "--seed") {
            // Parsed as a base-10 unsigned 64-bit value. The same seed with the same options gives
            // the same bytes.
            options.seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--crlf") {
            options.crlf = true;
        } else if (arg == "--out-apt") {
            aptPath = value();
        } else if (arg == "--out-geometry") {
            geometryPath = value();
        } else if (arg == "--out-network") {
            networkPath = value();
        } else {
            std::fprintf(stderr, "unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    FileHandle file;
    // The apt.dat is created before generating, so a path that cannot be written fails before any
    // work is done.
    if (!createForWrite(aptPath, file)) {
        std::fprintf(stderr, "cannot create %s\n", aptPath.c_str());
        return 1;
    }
    SyntheticOutput out;
    bool written;
    {
        // The inner scope ends the writer before closeFile. Its flush result is kept so a failed
        // write still fails the run.
        LineWriter writer(file);
        // Each text given to the callback goes to the writer. The returned value carries the
        // geometry document, the networks and the byte count.
        out = generateSynthetic(options, [&](std::string_view text) { writer.write(text); });
        written = writer.flush();
    }
    // closeFile runs even after a failed flush, and both must succeed.
    written = closeFile(file) && written;
    nlohmann::json networks = nlohmann::json::object();
    for (const auto& [id, lines] : out.networks) {
        for (const Polyline& line : lines) {
            nlohmann::json points = nlohmann::json::array();
            for (const LatLon& p : line) points.push_back({p.lat, p.lon});
            // networks[id] starts as null and push_back turns it into an array. A line of two
            // points becomes {"id": [[[lat1, lon1], [lat2, lon2]]]}, and an airport with no lines
            // gets no key.
            networks[id].push_back(points);
        }
    }
    // The short-circuit skips both JSON files when the apt.dat failed, and skips the network file
    // when the geometry file failed.
    if (!written || !writeJson(geometryPath, out.geometry) || !writeJson(networkPath, networks)) {
        std::fprintf(stderr, "writing failed\n");
        return 1;
    }
    // The count is the size of the "airports" member of the geometry document, which is computed
    // even when no geometry file was asked for.
    std::printf("%llu bytes, %zu geometry airports\n", static_cast<unsigned long long>(out.bytes),
                out.geometry["airports"].size());
    return 0;
}
