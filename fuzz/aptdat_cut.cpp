// The apt.dat splitter and the airport cutter, as the file rewrite runs them
// (in memory, lines as the line reader hands them out): a geometry document,
// a NUL byte, then the apt.dat. Without a readable document a small built-in
// one applies, so the apt.dat half is always cut. The rewrite feeds the
// splitter the file's bytes as read: in pieces of any size they must split
// exactly as the lines do.
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/airport_blocks.h"
#include "engine/airport_cutter.h"
#include "engine/geometry_db.h"
#include "fuzz/fuzz_support.h"

using namespace varonel;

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

// Each line of the text as the line reader hands it out.
template <typename OnLine>
void forEachLine(std::string_view text, OnLine onLine) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        onLine(line);
        start = end + 1;
    }
}

// What the stream hands out: the text in order, each claimed block with
// where in the text it came, and every identifier it asked about.
struct Handed {
    std::string text;
    std::vector<std::tuple<size_t, std::string, std::string>> blocks;
    std::vector<std::string> asked;
    bool operator==(const Handed& other) const {
        return text == other.text && blocks == other.blocks && asked == other.asked;
    }
};

// The text split line by line (`piece` 0) or fed as bytes in pieces of that size.
Handed split(std::string_view text, const FileAirports& airports, size_t piece) {
    Handed out;
    AirportBlockStream stream(
        [&](std::string_view identifier) {
            out.asked.emplace_back(identifier);
            return airports.count(std::string(identifier)) != 0;
        },
        [&](const std::string& identifier, std::string_view block) {
            out.blocks.emplace_back(out.text.size(), identifier, block);
        },
        [&](std::string_view bytes) { out.text += bytes; });
    if (piece == 0)
        forEachLine(text, [&](std::string_view line) { stream.feed(line); });
    else
        for (size_t at = 0; at < text.size(); at += piece) {
            const std::string bytes(text.substr(at, piece));  // gone after the call, as a read buffer's bytes
            stream.feedBytes(bytes);
        }
    stream.finish();
    return out;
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
    forEachLine(text, [&](std::string_view line) { splitter.feed(line); });
    splitter.finish();
    for (const auto& [identifier, list] : runs)
        for (const LightRun& run : list)
            if (run.points.size() < 2) fail("a light run of fewer than two points");
    const Handed byLines = split(text, airports, 0);
    for (size_t piece : {size_t{1}, 2 + text.size() % 29, text.size() + 1})
        if (!(split(text, airports, piece) == byLines)) fail("bytes fed in pieces split unlike the lines");
    return 0;
}
