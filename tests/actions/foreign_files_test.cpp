// Restore originals, Update & Suppress (which restores first) and Delete the
// old copies act only on the scenery: the X-Plane installation, the packs
// scenery_packs.ini names and the files beside a mark of ours. The manifest
// and the ini are files anybody may edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "actions/restore_actions.h"
#include "actions/suppress_action.h"
#include "core/path_text.h"
#include "scenery/manifest.h"
#include "tests/actions/actions_world.h"

namespace varonel {

namespace {

const std::string NUL(1, '\0');

struct Action {
    const char* name;
    Task run;
    bool restores;   // else it looks for old copies
    bool needsMaps;  // gets as far as its restore only with the maps
};

const Action ACTIONS[] = {
    {"Restore originals", restoreOriginals, true, false},
    {"Update & Suppress", [](const Installation& installation) { return updateAndSuppress(installation); }, true, true},
    {"Delete the old copies", forgetOutdatedCopies, false, false},
};

void prepare(ActionsWorld& world, const Action& action) {
    world.geometry("r1", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    world.aim(action.needsMaps ? world.endpoint() : ServerEndpoint{});
}

// The current folder while it lives: a relative path in the manifest names
// a file there.
struct CurrentFolder {
    explicit CurrentFolder(const std::string& folder) : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(before); }
    std::filesystem::path before;
};

bool loggedLineStarting(const std::string& start) {
    for (const std::string& line : logSnapshot())
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

TEST(ForeignFiles, AManifestRowNamingAFileOutsideTheSceneryLeavesItAlone) {
    struct Row {
        const char* kind;
        std::function<std::string(const std::string& root, const std::string& away)> file;
        // Without a NUL byte a row needs a backup beside the file, planted
        // there with the row, to have the file replaced.
        bool planted;
    };
    const auto awayName = [](const std::string& away) { return away.substr(away.find_last_of('/') + 1); };
    const Row rows[] = {
        {"an absolute path with a NUL byte", [](auto&, auto& away) { return away + "/victim.txt" + NUL; }, false},
        {"a relative path with a NUL byte", [](auto&, auto&) { return "victim.txt" + NUL; }, false},
        {"a path through .. with a NUL byte",
         [&](auto& root, auto& away) { return root + "Custom Scenery/../../" + awayName(away) + "/victim.txt" + NUL; },
         false},
        {"an absolute path elsewhere", [](auto&, auto& away) { return away + "/victim.txt"; }, true},
        {"a relative path", [](auto&, auto&) { return std::string("victim.txt"); }, true},
        {"a path through ..", [&](auto& root, auto& away) { return root + "../" + awayName(away) + "/victim.txt"; },
         true},
    };
    for (const Action& action : ACTIONS) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(action.name) + ", " + row.kind);
            ActionsWorld world;
            prepare(world, action);
            TempFolder away;
            const std::string victim = away.write("victim.txt", "precious");
            if (row.planted) away.write("victim.txt.varonel-orig", "planted");
            const std::map<std::string, std::string> before = filesUnder(away.path());
            const std::string file = row.file(world.root(), away.path());
            // The size and time of the victim make the row hold for a
            // restore; a size that differs makes its copy an old one.
            const FileStatus status = fileStatus(victim);
            const nlohmann::json manifest = {{{"file", file},
                                              {"icao", "LOWW"},
                                              {"mtime", status.mtime},
                                              {"owner", "launcher"},
                                              {"sig", "r1"},
                                              {"size", action.restores ? status.size : 1}}};
            writeWholeFile(world.plugin() + "/" + MANIFEST_FILE_NAME, manifest.dump(1, ' '));

            CurrentFolder inAway(away.path());
            action.run(appState.installation);
            EXPECT_EQ(filesUnder(away.path()), before);
            EXPECT_TRUE(loggedLineStarting("!! ftg_manifest.json names " + shownPath(file) + " - "))
                << testing::PrintToString(logSnapshot());
        }
    }
}

// Read up to the NUL, the line named the pack's apt.dat itself, which the
// audit then took for a backup with no manifest row and "put back": deleted.
TEST(ForeignFiles, ASceneryPacksLineWithANulByteLeavesThePacksFilesAlone) {
    for (const Action& action : ACTIONS) {
        if (!action.restores) continue;
        SCOPED_TRACE(action.name);
        ActionsWorld world;
        prepare(world, action);
        const std::string hidden =
            world.xp.temp.write("Custom Scenery/Hidden/Earth nav data/apt.dat", "the pack's own");
        world.xp.addIniLine("SCENERY_PACK Custom Scenery/Hidden/Earth nav data/apt.dat" + NUL);
        action.run(appState.installation);
        EXPECT_EQ(slurp(hidden), "the pack's own");
        EXPECT_TRUE(loggedLineStarting("!! Custom Scenery/scenery_packs.ini line 5 holds a NUL byte - "))
            << testing::PrintToString(logSnapshot());
    }
}

}  // namespace varonel
