#include "scenery/taken_record.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/json_text.h"
#include "scenery/safe_copy.h"

double roundCoordinate(double value) { return std::round(value * 10000000.0) / 10000000.0; }

bool writeTakenRecord(const std::string& pluginFolder, const std::string& mapRevision, const TakenRuns& takenRuns) {
    nlohmann::json airports = nlohmann::json::object();
    for (const auto& [identifier, runs] : takenRuns) {
        nlohmann::json list = nlohmann::json::array();
        for (const LightRun& run : runs) {
            nlohmann::json points = nlohmann::json::array();
            for (const LatLon& point : run.points)
                points.push_back(nlohmann::json::array({roundCoordinate(point.lat), roundCoordinate(point.lon)}));
            nlohmann::json entry = {{"c", run.lightCode}, {"p", std::move(points)}};
            if (run.networkOnly) entry["f"] = 1;
            list.push_back(std::move(entry));
        }
        airports[toJsonText(identifier)] = std::move(list);
    }
    nlohmann::json record = {{"airports", std::move(airports)}, {"rev", toJsonText(mapRevision)}};
    std::string text;
    try {
        text = record.dump();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return writeFileSafely(pluginFolder + "/" + TAKEN_RECORD_FILE_NAME, text);
}
