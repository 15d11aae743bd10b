/*
 * Loads and saves the user's picks and dismissed pack keys as JSON files in the plugin's resources
 * folder. Keys and names pass through toJsonText/fromJsonText, so the raw bytes come back
 * unchanged. reapplyPicks reruns decideRecord over records already held, without touching the
 * disk.
 */
#include "packs/picks.h"

#include <nlohmann/json.hpp>

#include "core/json_text.h"
#include "core/platform.h"
#include "packs/json_file.h"

namespace varonel {

namespace {

std::string resourcesFolder(const std::string& pluginFolder) { return pluginFolder + "/resources"; }

}  // namespace

std::string picksPath(const std::string& pluginFolder) { return resourcesFolder(pluginFolder) + "/publishers.json"; }

std::string dismissedPath(const std::string& pluginFolder) {
    return resourcesFolder(pluginFolder) + "/launcher_packs.json";
}

Picks loadPicks(const std::string& pluginFolder) {
    Picks picks;
    nlohmann::json document;
    // A top level that is not an object is treated like a missing file.
    if (!readJsonFile(picksPath(pluginFolder), document) || !document.is_object()) return picks;
    for (auto it = document.begin(); it != document.end(); ++it)
        if (it.value().is_string()) picks[fromJsonText(it.key())] = fromJsonText(it.value().get<std::string>());
    return picks;
}

Dismissed loadDismissed(const std::string& pluginFolder) {
    Dismissed dismissed;
    nlohmann::json document;
    if (!readJsonFile(dismissedPath(pluginFolder), document) || !document.is_object()) return dismissed;
    auto list = document.find("dismissed");
    // A document without a "dismissed" array gives an empty set.
    if (list == document.end() || !list->is_array()) return dismissed;
    for (const auto& key : *list)
        if (key.is_string()) dismissed.insert(fromJsonText(key.get<std::string>()));
    return dismissed;
}

bool saveDismissed(const std::string& pluginFolder, const Dismissed& dismissed) {
    // The folders are created first, so the durable write has a folder for its temporary file.
    createFolders(resourcesFolder(pluginFolder));
    nlohmann::json document = {{"dismissed", nlohmann::json::array()}};
    // A set iterates in byte-wise order, so the same set always writes the same file.
    for (const std::string& key : dismissed) document["dismissed"].push_back(toJsonText(key));
    return writeJsonDurably(dismissedPath(pluginFolder), document);
}

void reapplyPicks(const Picks& picks, const Dismissed& dismissed, std::vector<PackAirport>& packs) {
    // Candidate maps and listReceived stay as matching set them; only the decision fields change.
    for (PackAirport& record : packs) decideRecord(record, picks, dismissed);
}

bool savePicks(const std::string& pluginFolder, const Picks& picks) {
    createFolders(resourcesFolder(pluginFolder));
    nlohmann::json document = nlohmann::json::object();
    // An empty pick is written as an empty string, and loadPicks reads it back as a base-map pick.
    for (const auto& [pack, name] : picks) document[toJsonText(pack)] = toJsonText(name);
    return writeJsonDurably(picksPath(pluginFolder), document);
}

}  // namespace varonel
