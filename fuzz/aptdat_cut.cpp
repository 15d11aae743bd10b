// The apt.dat splitter and the airport cutter, as the file rewrite runs them
// (in memory, lines as the line reader hands them out): a geometry document,
// a NUL byte, then the apt.dat. Without a readable document a small built-in
// one applies, so the apt.dat half is always cut.
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/airport_blocks.h"
#include "engine/airport_cutter.h"
#include "engine/geometry_db.h"
#include "fuzz/fuzz_support.h"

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
    TakenRuns runs;
    CutContext context;
    context.fileAirports = &airports;
    context.takenRuns = &runs;
    size_t written = 0;
    AirportBlockSplitter splitter(
        [&](const std::string& identifier, std::vector<std::string>& lines) { cutAirport(identifier, lines, context); },
        [&](std::string_view line) { written += line.size() + 1; });
    const std::string_view text = parts[1];
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        splitter.feed(line);
        start = end + 1;
    }
    splitter.finish();
    for (const auto& [identifier, list] : runs)
        for (const LightRun& run : list)
            if (run.points.size() < 2) fail("a light run of fewer than two points");
    return 0;
}
