#include "apps/cli_scenery.h"

#include <cstdio>
#include <functional>
#include <set>

#include "actions/pack_actions.h"
#include "actions/restore_actions.h"
#include "actions/startup_actions.h"
#include "actions/suppress_action.h"
#include "apps/cli_run.h"
#include "core/app_state.h"
#include "packs/pack_state.h"
#include "packs/pack_table.h"

namespace varonel {

const char* const SCENERY_COMMANDS_HELP =
    "  suppress            Update & Suppress: fetch the maps, put back the last pass, darken the lights\n"
    "  restore             Restore originals: put every changed apt.dat back as it was\n"
    "  forget-old-copies   Delete the old copies of packs updated since they were suppressed\n"
    "  packs               match the scenery packs to published maps and list them\n"
    "  pick PACK MAP       use publisher MAP's map for PACK (a pack name or one of its airports)\n"
    "  pick PACK --base-map  use the base map for PACK\n"
    "  dismiss PACK        Do not suppress: leave PACK's airports alone\n"
    "  undismiss PACK      put PACK back on the list\n";

namespace {

// The start-up check's work: the maps, then the packs matched against them.
TaskResult matchPacksNow(std::vector<std::string>& seen) {
    return runTaskToEnd([] { startStartupCheck(); }, seen);
}

std::vector<PackAirport> currentPacks() {
    std::lock_guard<std::mutex> lock(stateMutex);
    return packState.packs;
}

int listPacks(std::vector<std::string>& seen) {
    const TaskResult matched = matchPacksNow(seen);
    if (!matched.ok) return exitStatus(matched);
    std::vector<PackAirport> packs = currentPacks();
    if (packs.empty()) std::printf("No add-on pack defines an airport that has published maps.\n");
    for (const std::string& line : packTableLines(packs)) std::printf("%s\n", line.c_str());
    return 0;
}

// Maps that may be picked for the pack of packs[index]: every map listed for
// any of its airports.
std::set<std::string> pickableMaps(const std::vector<PackAirport>& packs, size_t index) {
    std::set<std::string> maps;
    for (const PackAirport& record : packs)
        if (record.packKey == packs[index].packKey)
            maps.insert(record.candidateMaps.begin(), record.candidateMaps.end());
    return maps;
}

int changePack(const std::string& command, const std::vector<std::string>& operands, std::vector<std::string>& seen) {
    const size_t wanted = command == "pick" ? 2 : 1;
    if (operands.size() != wanted) {
        std::fprintf(stderr, "!! %s needs %s\n", command.c_str(),
                     wanted == 2 ? "PACK and MAP (or --base-map)" : "PACK");
        return 2;
    }
    const TaskResult matched = matchPacksNow(seen);
    if (!matched.ok) return exitStatus(matched);
    std::vector<PackAirport> packs = currentPacks();
    long index = findPackRecord(packs, operands[0]);
    if (index < 0) return fail("!! no matched pack or airport named " + operands[0] + " - see varonel-cli packs");

    TaskResult changed;
    if (command == "pick") {
        std::string map = operands[1] == "--base-map" ? std::string() : operands[1];
        std::set<std::string> maps = pickableMaps(packs, static_cast<size_t>(index));
        if (!map.empty() && maps.count(map) == 0) {
            std::string known;
            for (const std::string& name : maps) known += (known.empty() ? "" : ", ") + name;
            return fail("!! no map of " + map + " is published for " + packs[index].packName +
                        (known.empty() ? std::string(" - only --base-map can be picked") : " - pick one of: " + known));
        }
        changed = savePick(static_cast<uint64_t>(index), map);
    } else {
        changed = setDoNotSuppress(static_cast<uint64_t>(index), command == "dismiss");
    }
    drainLog(seen);
    return exitStatus(changed);
}

}  // namespace

bool isSceneryCommand(const std::string& command) {
    static const std::set<std::string> commands = {"suppress", "restore", "forget-old-copies", "packs",
                                                   "pick",     "dismiss", "undismiss"};
    return commands.count(command) != 0;
}

int runSceneryCommand(const std::string& command, const std::vector<std::string>& operands) {
    std::vector<std::string> seen;
    drainLog(seen);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        if (appState.installation.xplaneRoot.empty()) return fail("!! " + xplaneNotFoundText());
    }
    if (command == "packs") return listPacks(seen);
    // Everything else writes the user's files: never beside a launcher window.
    if (!holdSingleInstance()) return 1;
    // The window's buttons, pressed.
    if (command == "suppress") return exitStatus(runTaskToEnd([] { startUpdateAndSuppress(); }, seen));
    if (command == "restore") return exitStatus(runTaskToEnd(startRestoreOriginals, seen));
    if (command == "forget-old-copies") return exitStatus(runTaskToEnd(startForgetOutdatedCopies, seen));
    return changePack(command, operands, seen);
}

}  // namespace varonel
