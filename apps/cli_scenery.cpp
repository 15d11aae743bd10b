/*
 * Runs the tool's scenery commands by starting the same tasks the window starts and printing their
 * log through runTaskToEnd. runSceneryCommand first prints any lines already logged and stops if
 * no X-Plane folder is known; packs, preview and picture then run without the single-instance
 * lock, while every other command takes it first. The pack commands rerun the start-up check so
 * packState.packs is current, look the pack up by name and pass its index on. Usage errors return
 * 2, failures 1 with a "!! " line.
 */
#include "apps/cli_scenery.h"

#include <cstdio>
#include <functional>
#include <set>

#include "actions/pack_actions.h"
#include "actions/picture_action.h"
#include "actions/preview_action.h"
#include "actions/restore_actions.h"
#include "actions/startup_actions.h"
#include "actions/suppress_action.h"
#include "actions/task_start.h"
#include "apps/cli_run.h"
#include "core/app_state.h"
#include "core/durable_file.h"
#include "engine/picture_svg.h"
#include "packs/pack_state.h"
#include "packs/pack_table.h"

namespace varonel {

const char* const SCENERY_COMMANDS_HELP =
    "  suppress            Update & Suppress: fetch the maps, put back the last pass, darken the lights\n"
    "  preview             What would change: run the pass in memory and print what it would cut,\n"
    "                      writing nothing\n"
    "  picture ICAO [--pack PACK] --out FILE.svg\n"
    "                      draw the airport's taxiway lights as Update & Suppress would leave them\n"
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
    // A copy is returned so callers can read the list after the lock is released.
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
    // A set, so a map listed for several airports of the same pack appears once and the names come
    // out sorted in the error message of changePack.
    std::set<std::string> maps;
    for (const PackAirport& record : packs)
        if (record.packKey == packs[index].packKey)
            maps.insert(record.candidateMaps.begin(), record.candidateMaps.end());
    return maps;
}

int changePack(const std::string& command, const std::vector<std::string>& operands, std::vector<std::string>& seen) {
    // pick takes PACK and MAP (or --base-map); dismiss and undismiss take PACK only, so a wrong
    // count is a usage error with status 2.
    const size_t wanted = command == "pick" ? 2 : 1;
    if (operands.size() != wanted) {
        std::fprintf(stderr, "!! %s needs %s\n", command.c_str(),
                     wanted == 2 ? "PACK and MAP (or --base-map)" : "PACK");
        return 2;
    }
    const TaskResult matched = matchPacksNow(seen);
    if (!matched.ok) return exitStatus(matched);
    std::vector<PackAirport> packs = currentPacks();
    // A negative index means no pack or airport matched operands[0].
    long index = findPackRecord(packs, operands[0]);
    if (index < 0) return fail("!! no matched pack or airport named " + operands[0] + " - see varonel-cli packs");

    TaskResult changed;
    if (command == "pick") {
        // --base-map becomes an empty name, which passes the check below and is saved as the
        // base-map choice.
        std::string map = operands[1] == "--base-map" ? std::string() : operands[1];
        std::set<std::string> maps = pickableMaps(packs, static_cast<size_t>(index));
        if (!map.empty() && maps.count(map) == 0) {
            std::string known;
            // Joins the names with ", ": maps {A, B} give "A, B"; with none, only --base-map is
            // offered.
            for (const std::string& name : maps) known += (known.empty() ? "" : ", ") + name;
            return fail("!! no map of " + map + " is published for " + packs[index].packName +
                        (known.empty() ? std::string(" - only --base-map can be picked") : " - pick one of: " + known));
        }
        // The index is the one found in the list just copied from packState.
        changed = savePick(static_cast<uint64_t>(index), map);
    } else {
        // dismiss sets the flag and undismiss clears it.
        changed = setDoNotSuppress(static_cast<uint64_t>(index), command == "dismiss");
    }
    // savePick and setDoNotSuppress run on this thread rather than as a task, so their log lines
    // are printed here.
    drainLog(seen);
    return exitStatus(changed);
}

// The picture as a task, so its lines print as they come; written only once drawn.
int writePicture(const std::vector<std::string>& operands, std::vector<std::string>& seen) {
    std::string airport, pack, out;
    bool understood = true;
    // The first word not starting with "--" is the airport; a second bare word, an unknown option
    // or --pack or --out without a value ends the loop as a usage error. "ICAO --out x.svg" gives
    // airport ICAO and out x.svg.
    for (size_t i = 0; i < operands.size() && understood; ++i) {
        if (operands[i] == "--pack" && i + 1 < operands.size())
            pack = operands[++i];
        else if (operands[i] == "--out" && i + 1 < operands.size())
            out = operands[++i];
        else if (airport.empty() && operands[i].rfind("--", 0) != 0)
            airport = operands[i];
        else
            understood = false;
    }
    if (!understood || airport.empty() || out.empty()) {
        std::fprintf(stderr, "!! picture needs ICAO and --out FILE.svg (and may take --pack PACK)\n");
        return 2;
    }
    PictureOutcome picture;
    const TaskResult drawn = runTaskToEnd(
        [&] {
            // picture is captured by reference; it stays alive because runTaskToEnd returns only
            // once the task has ended. airport and pack are copied.
            startTask(PICTURE_LABEL, [&picture, airport, pack](const Installation& installation) {
                picture = pictureOfAirport(installation, airport, pack);
                // A failed picture becomes a failed task, so its message reaches exitStatus.
                return picture.ok ? TaskResult{} : TaskResult{false, picture.message};
            });
        },
        seen);
    if (!drawn.ok) return exitStatus(drawn);
    int error = 0;
    // Writing happens only after the task succeeded, so a failed drawing leaves any existing file
    // as it was.
    if (!replaceFileWithText(out, PART_SUFFIX, pictureSvg(picture.picture), &error))
        return fail("!! could not write " + out + " (" + systemErrorText(error) + ")");
    std::printf("%s in %s: %s\n", airport.c_str(), picture.aptDat.c_str(), picture.note.c_str());
    std::printf("Wrote %s\n", out.c_str());
    return 0;
}

}  // namespace

bool isSceneryCommand(const std::string& command) {
    // Built once, on first call.
    static const std::set<std::string> commands = {"suppress", "preview", "picture", "restore",  "forget-old-copies",
                                                   "packs",    "pick",    "dismiss", "undismiss"};
    return commands.count(command) != 0;
}

int runSceneryCommand(const std::string& command, const std::vector<std::string>& operands) {
    std::vector<std::string> seen;
    // Lines logged by the start-up steps are printed before the command's own.
    drainLog(seen);
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        // Every scenery command needs the X-Plane folder; without it nothing runs.
        if (appState.installation.xplaneRoot.empty()) return fail("!! " + xplaneNotFoundText());
    }
    if (command == "packs") return listPacks(seen);
    if (command == "preview") return exitStatus(runTaskToEnd([] { startPreview(); }, seen));
    if (command == "picture") return writePicture(operands, seen);
    // Everything else writes the user's files: never beside a launcher window.
    if (!holdSingleInstance()) return 1;
    // The window's buttons, pressed.
    if (command == "suppress") return exitStatus(runTaskToEnd([] { startUpdateAndSuppress(); }, seen));
    if (command == "restore") return exitStatus(runTaskToEnd(startRestoreOriginals, seen));
    if (command == "forget-old-copies") return exitStatus(runTaskToEnd(startForgetOutdatedCopies, seen));
    // Any command word not handled above goes to changePack, which checks its operand count.
    return changePack(command, operands, seen);
}

}  // namespace varonel
