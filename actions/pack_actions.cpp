/*
 * Records a user's map pick or "Do not suppress" choice for one pack. The pack's key and plugin
 * folder are copied under the lock, and the files are then loaded, changed and saved without it.
 * publishChoice then reapplies what was saved to the shown list and marks the pack touched. A
 * failed save is logged with "!! " and returned as a failed TaskResult.
 */
#include "actions/pack_actions.h"

#include <mutex>

#include "core/app_state.h"
#include "packs/pack_state.h"
#include "packs/picks.h"

namespace varonel {

namespace {

struct PackChoice {
    // False when the index was beyond the list; both actions then do nothing and return success.
    bool valid = false;
    std::string pluginFolder;
    std::string packKey;
    std::string airport;  // names the choice in the log
};

PackChoice choiceAt(uint64_t index) {
    std::lock_guard<std::mutex> lock(stateMutex);
    // An index beyond the current list yields a choice with valid false.
    if (index >= packState.packs.size()) return {};
    return {true, appState.installation.pluginFolder, packState.packs[index].packKey, packState.packs[index].airport};
}

// Decides the shown records again from the files as they are now (read
// without the lock) and marks the pack touched. A matching that replaced the
// list meanwhile has read the same files; only the mark is then left out.
void publishChoice(uint64_t index, const PackChoice& choice, bool saved) {
    Picks picks;
    Dismissed dismissed;
    // After a failed save the files are not reread and the records stay as they are; only the
    // touched mark can still be set.
    if (saved) {
        picks = loadPicks(choice.pluginFolder);
        dismissed = loadDismissed(choice.pluginFolder);
    }
    std::lock_guard<std::mutex> lock(stateMutex);
    if (saved) reapplyPicks(picks, dismissed, packState.packs);
    // The mark is set only when the same pack still sits at index, so a list replaced meanwhile
    // never marks a different pack.
    if (index < packState.packs.size() && packState.packs[index].packKey == choice.packKey)
        packState.touchedPacks.insert(index);
}

}  // namespace

TaskResult savePick(uint64_t index, const std::string& publisher) {
    const PackChoice choice = choiceAt(index);
    if (!choice.valid) return {};
    Picks picks = loadPicks(choice.pluginFolder);
    // An empty publisher is stored as a pick as well; the log names it the base map.
    picks[choice.packKey] = publisher;
    Dismissed dismissed = loadDismissed(choice.pluginFolder);
    // Picking a map undoes a dismissal, and launcher_packs.json is rewritten only when the key was
    // in it.
    if (dismissed.erase(choice.packKey) != 0) saveDismissed(choice.pluginFolder, dismissed);
    // The list is republished even when publishers.json could not be saved, before the error is
    // returned.
    const bool saved = savePicks(choice.pluginFolder, picks);
    publishChoice(index, choice, saved);
    if (!saved) {
        const char* message = "could not save that pick - publishers.json was not written.";
        LOG(std::string("!! ") + message);
        return {false, message};
    }
    LOG(choice.airport + " -> " + (publisher.empty() ? std::string("base map") : publisher) +
        ". Press Update & Suppress.");
    return {};
}

TaskResult setDoNotSuppress(uint64_t index, bool on) {
    const PackChoice choice = choiceAt(index);
    if (!choice.valid) return {};
    Dismissed dismissed = loadDismissed(choice.pluginFolder);
    // Insert and erase on the set make the toggle repeatable: turning it on twice keeps one entry.
    if (on)
        dismissed.insert(choice.packKey);
    else
        dismissed.erase(choice.packKey);
    const bool saved = saveDismissed(choice.pluginFolder, dismissed);
    publishChoice(index, choice, saved);
    if (!saved) {
        const char* message = "could not save that - launcher_packs.json was not written.";
        LOG(std::string("!! ") + message);
        return {false, message};
    }
    LOG(choice.airport + (on ? ": not suppressed." : ": back on the list."));
    return {};
}

}  // namespace varonel
