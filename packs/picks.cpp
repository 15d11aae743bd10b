#include "packs/picks.h"

#include <nlohmann/json.hpp>

#include "core/app_state.h"
#include "core/json_text.h"
#include "core/platform.h"
#include "packs/json_file.h"
#include "packs/pack_state.h"

namespace {

std::string resourcesFolder(const std::string& pluginFolder) { return pluginFolder + "/resources"; }
std::string picksPath(const std::string& pluginFolder) { return resourcesFolder(pluginFolder) + "/publishers.json"; }
std::string dismissedPath(const std::string& pluginFolder) {
    return resourcesFolder(pluginFolder) + "/launcher_packs.json";
}

}  // namespace

Picks loadPicks(const std::string& pluginFolder) {
    Picks picks;
    nlohmann::json document;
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
    if (list == document.end() || !list->is_array()) return dismissed;
    for (const auto& key : *list)
        if (key.is_string()) dismissed.insert(fromJsonText(key.get<std::string>()));
    return dismissed;
}

bool saveDismissed(const std::string& pluginFolder, const Dismissed& dismissed) {
    createFolders(resourcesFolder(pluginFolder));
    nlohmann::json document = {{"dismissed", nlohmann::json::array()}};
    for (const std::string& key : dismissed) document["dismissed"].push_back(toJsonText(key));
    return writeJsonDurably(dismissedPath(pluginFolder), document);
}

bool savePicks(const std::string& pluginFolder, const Picks& picks) {
    createFolders(resourcesFolder(pluginFolder));
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [pack, name] : picks) document[toJsonText(pack)] = toJsonText(name);
    return writeJsonDurably(picksPath(pluginFolder), document);
}

void reapplyPicks(const std::string& pluginFolder, std::vector<PackAirport>& packs) {
    Picks picks = loadPicks(pluginFolder);
    Dismissed dismissed = loadDismissed(pluginFolder);
    for (PackAirport& record : packs) decideRecord(record, picks, dismissed);
}

void savePick(uint64_t index, const std::string& publisher) {
    std::string label;
    bool saved;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (index >= packState.packs.size()) return;
        const std::string& folder = appState.pluginFolder;
        const std::string key = packState.packs[index].packKey;
        label = packState.packs[index].airport;

        Picks picks = loadPicks(folder);
        picks[key] = publisher;
        // Picking a map for a pack puts it back on the list.
        Dismissed dismissed = loadDismissed(folder);
        if (dismissed.erase(key) != 0) saveDismissed(folder, dismissed);

        saved = savePicks(folder, picks);
        if (saved) reapplyPicks(folder, packState.packs);
        packState.touchedPacks.insert(index);
    }
    if (saved)
        LOG(label + " -> " + (publisher.empty() ? std::string("base map") : publisher) + ". Press Update & Suppress.");
    else
        LOG("!! could not save that pick - publishers.json was not written.");
}

void setDoNotSuppress(uint64_t index, bool on) {
    std::string label;
    bool saved;
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (index >= packState.packs.size()) return;
        const std::string& folder = appState.pluginFolder;
        label = packState.packs[index].airport;
        Dismissed dismissed = loadDismissed(folder);
        if (on)
            dismissed.insert(packState.packs[index].packKey);
        else
            dismissed.erase(packState.packs[index].packKey);
        saved = saveDismissed(folder, dismissed);
        if (saved) reapplyPicks(folder, packState.packs);
        packState.touchedPacks.insert(index);
    }
    if (saved)
        LOG(label + (on ? ": not suppressed." : ": back on the list."));
    else
        LOG("!! could not save that - launcher_packs.json was not written.");
}
