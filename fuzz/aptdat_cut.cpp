// The apt.dat splitter and the airport cutter, as the file rewrite runs them:
// a geometry document, a NUL byte, then the apt.dat. Without a readable
// document a small built-in one applies, so the apt.dat half is always cut.
#include <nlohmann/json.hpp>

#include "engine/geometry_db.h"
#include "fuzz/fuzz_support.h"
#include "scenery/rewrite.h"

namespace {

const char* BUILT_IN_GEOMETRY = R"({"rev": "f1", "airports": {
  "KSEA": {"bars": [[[47.4505, -122.3105], [47.4505, -122.3095]]], "barx": [[[5, 5, 8, 8]]],
           "lead": [[[47.4500, -122.3100], [47.4530, -122.3100]]]},
  "LOWW": {"bars": [[[48.1014, 16.5565], [48.1006, 16.5565]]], "barx": [[[5, 5, 8, 8]]],
           "lead": [[[48.1010, 16.5550], [48.1010, 16.5560]]]}}})";

GeometryDb readDocument(const std::string& text) {
    GeometryDb db;
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_discarded() && readGeometryDb(document, db)) return db;
    readGeometryDb(nlohmann::json::parse(BUILT_IN_GEOMETRY), db);
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = splitInput(data, size, 2);
    const GeometryDb db = readDocument(parts[0]);
    FileAirports airports;
    for (const auto& [identifier, geometry] : db.airports) {
        AirportGeometry chosen = geometry;
        // The lead-on lines double as a taxi network, so that path is cut too.
        chosen.networkLines = geometry.leadLines;
        airports[identifier] = chosen;
    }
    const std::string path = scratchFolder() + "apt.dat";
    putFile(path, parts[1]);
    TakenRuns runs;
    CutContext context;
    context.fileAirports = &airports;
    context.takenRuns = &runs;
    bool rewritten = false;
    if (!rewriteAptDat(path, context, rewritten)) fail("a readable apt.dat could not be cut");
    for (const auto& [identifier, list] : runs)
        for (const LightRun& run : list)
            if (run.points.size() < 2) fail("a light run of fewer than two points");
    return 0;
}
