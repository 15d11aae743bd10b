#include "scenery/taken_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/json_text.h"
#include "core/side_by_side.h"
#include "scenery/safe_copy.h"

namespace varonel {

namespace {

// How many pieces the airports are spelled in, for as many threads as there are cores.
constexpr size_t TEXT_PIECES = 16;

// Written straight from the runs: a JSON document of every point cost more
// than the cut of many airports. Numbers and strings are spelled by the JSON
// library's own routines, so the bytes are those of its compact dump.
void appendNumber(std::string& text, double value) {
    if (!std::isfinite(value)) {
        text += "null";
        return;
    }
    std::array<char, 64> buffer{};
    char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    text.append(buffer.data(), end);
}

void appendString(std::string& text, const std::string& bytes) { text += nlohmann::json(toJsonText(bytes)).dump(); }

void appendRun(std::string& text, const LightRun& run) {
    text += "{\"c\":";
    text += std::to_string(run.lightCode);
    if (run.networkOnly) text += ",\"f\":1";
    text += ",\"p\":[";
    for (size_t i = 0; i < run.points.size(); ++i) {
        if (i > 0) text += ',';
        text += '[';
        appendNumber(text, roundCoordinate(run.points[i].lat));
        text += ',';
        appendNumber(text, roundCoordinate(run.points[i].lon));
        text += ']';
    }
    text += "]}";
}

}  // namespace

double roundCoordinate(double value) { return std::round(value * 10000000.0) / 10000000.0; }

bool writeTakenRecord(const std::string& pluginFolder, const std::string& mapRevision, const TakenRuns& takenRuns) {
    // Keys in the order of their JSON text, as the library sorts object keys.
    std::vector<std::pair<std::string, const std::vector<LightRun>*>> airports;
    airports.reserve(takenRuns.size());
    for (const auto& [identifier, runs] : takenRuns) airports.emplace_back(toJsonText(identifier), &runs);
    std::sort(airports.begin(), airports.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The airports are spelled in pieces side by side: the global file's
    // numbers are too many for one thread at the end of the pass.
    const size_t pieceCount = std::min<size_t>(TEXT_PIECES, airports.size());
    std::vector<std::string> pieces(pieceCount);
    std::vector<char> spelled(pieceCount, 0);
    runSideBySide(pieceCount, std::max(1u, std::thread::hardware_concurrency()), [&](size_t piece) {
        const size_t first = airports.size() * piece / pieceCount;
        const size_t end = airports.size() * (piece + 1) / pieceCount;
        std::string& text = pieces[piece];
        try {
            for (size_t i = first; i < end; ++i) {
                if (i > 0) text += ',';
                text += nlohmann::json(airports[i].first).dump();
                text += ":[";
                const std::vector<LightRun>& runs = *airports[i].second;
                for (size_t r = 0; r < runs.size(); ++r) {
                    if (r > 0) text += ',';
                    appendRun(text, runs[r]);
                }
                text += ']';
            }
            spelled[piece] = 1;
        } catch (const std::exception&) {
            // an identifier that is not UTF-8 after all: the record is not written
        }
    });
    if (std::find(spelled.begin(), spelled.end(), 0) != spelled.end()) return false;
    std::string text = "{\"airports\":{";
    size_t size = text.size() + 64 + mapRevision.size();
    for (const std::string& piece : pieces) size += piece.size();
    text.reserve(size);
    for (const std::string& piece : pieces) text += piece;
    text += "},\"rev\":";
    try {
        appendString(text, mapRevision);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    text += '}';
    return writeFileSafely(pluginFolder + "/" + TAKEN_RECORD_FILE_NAME, text);
}

}  // namespace varonel
