/*
 * Tests of the suppression pass, each driving runSuppressionPass through a PassWorld. A test lays
 * out geometry, publisher lists, the global apt.dat and packs, then takes a snapshot of the
 * scenery and runs the pass. It then checks the result's counters, the log lines, the file
 * contents and the manifest rows, and finally calls expectRestoredTo to prove the restore gives
 * the snapshot back. Failing cases instead expect the scenery to equal the snapshot straight after
 * the pass. The preview tests run the same pass with a PassPreview and require the same outcome
 * and log as a real pass, with nothing written.
 */
#include "pass/suppression_pass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "packs/picks.h"
#include "pass/pass_hash.h"
#include "scenery/manifest.h"
#include "tests/pass/pass_world.h"
#include "tests/support/fault_injector.h"
#include "tests/support/manifest_file.h"

namespace varonel {

namespace {

// The lines of the taxiway after the base map's cut: the first segment dark.
const std::string BASE_CUT =
    "120 taxiway A\n111 47.0 11.000 1\n115 47.0 11.001\n120 taxiway A\n111 47.0 11.001 1 101\n"
    "111 47.0 11.002 1 101\n115 47.0 11.003\n";

}  // namespace

// Only geometry is laid out, so neither the global file nor any pack exists. pass(false) runs with
// an empty endpoint, so no server is started. The failure must name the root, leave the scenery
// unchanged and write no manifest rows.
TEST(SuppressionPass, AnInstallationWithoutAnyAptDatFailsAndTouchesNothing) {
    PassWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry()}});
    auto before = world.scenery();
    PassResult result = world.pass(false);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "no apt.dat found under " + world.root());
    EXPECT_EQ(world.scenery(), before);
    EXPECT_TRUE(manifestOnDisk(world.plugin()).empty());
}

// LOWI is defined both in the global file and in a pack whose publisher, Aerosoft, has its own
// map. The pack claims LOWI, so the global file is cut only for EDDM and LOWW: three airports in
// two files.
TEST(SuppressionPass, PackAirportsGetTheirOwnMapAndTheGlobalFileTheRestThenRestoreGivesEverythingBack) {
    PassWorld world;
    world.geometry("r1",
                   {{"LOWI", airportGeometry({"Aerosoft"})}, {"LOWW", airportGeometry()}, {"EDDM", airportGeometry()}});
    world.publishers("LOWI", {"Aerosoft", "Digital Design"});
    world.xp.writeGlobal(aptDat({airportBlock("EDDM"), airportBlock("LOWI"), airportBlock("LOWW")}));
    const std::string pack = world.xp.addPack("Aerosoft - LOWI Mountain", aptDat({airportBlock("LOWI")}));
    auto before = world.scenery();

    PassResult result = world.pass();
    ASSERT_TRUE(result.ok) << result.message << "\n" << world.logText();
    EXPECT_EQ(result.airports, 3);
    EXPECT_EQ(result.files, 2);
    // The pack's LOWI uses the publisher's line over the middle segment, which splits it twice.
    // EDDM and LOWW in the global file each take the base line over the first segment, which
    // splits it once.
    EXPECT_EQ(result.exclusions, 2 + 1 + 1);  // the publisher's line splits twice
    EXPECT_EQ(result.ownMapPacks, 1);
    EXPECT_EQ(result.notSuppressed, 0);
    EXPECT_EQ(result.unclaimed, 0);
    EXPECT_EQ(result.lightRuns, 3);
    // The pack's line comes before the global file's, and only the pack's line carries the map it
    // used.
    EXPECT_EQ(world.log, (std::vector<std::string>{
                             "   " + pack + "  - 1 airport(s), 2 exclusion(s)  [Aerosoft's map]",
                             "   " + world.xp.globalAptDat() + "  - 2 airport(s), 2 exclusion(s)",
                         }));

    // The global LOWI block is left as it was: the pack gave LOWI up first.
    const std::string global = slurp(world.xp.globalAptDat());
    EXPECT_NE(global.find(airportBlock("LOWI")), std::string::npos);
    // The LOWW block must be followed directly by the base map's cut: the first segment split off
    // dark and the rest of the taxiway still lit.
    EXPECT_NE(global.find("1302 icao_code LOWW\n" + BASE_CUT), std::string::npos);

    nlohmann::json rows = manifestOnDisk(world.plugin());
    // One row per airport cut: the pack's LOWI first, then EDDM and LOWW in their order in the
    // global file.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["file"], pack);
    EXPECT_EQ(rows[0]["icao"], "LOWI");
    // The signature is the bare revision here because no taxi network was fed into it (see the
    // PassSignature test below).
    EXPECT_EQ(rows[0]["sig"], "r1");  // no taxi network was taken in
    EXPECT_EQ(rows[1]["icao"], "EDDM");
    EXPECT_EQ(rows[2]["icao"], "LOWW");
    EXPECT_TRUE(exists(world.plugin() + "/vrn_taken.json"));

    world.expectRestoredTo(before);
}

// Each case keeps the first pack's LOWI from being suppressed. In every case LOWI must stay whole
// in every file, be counted once in notSuppressed and get one outcome row carrying the case's
// reason. LOWW in the global file is still darkened.
TEST(SuppressionPass, AnAirportWhosePackIsNotReadyIsLeftAloneEverywhereAndCountedOnce) {
    struct Case {
        const char* situation;
        std::vector<std::string> publishers;
        // A JSON text given to the server's setFaults, for example making the publishers endpoint
        // answer 500.
        const char* fault;  // faults.json, or null
        bool dismissed;
        const char* line;    // after "   LOWI not suppressed - "
        const char* whyNot;  // the pack row's outcome
    };
    // The fourth case lists only the pack's own name as the publisher. The geometry has no variant
    // for that name, only one for Aerosoft.
    const Case cases[] = {
        {"needs a pick",
         {"Aerosoft", "Northwind"},
         nullptr,
         false,
         "KSEA Demo Area: needs a publisher picked",
         "needs a publisher picked"},
        {"no publisher list",
         {"Aerosoft"},
         R"({"/api/scenery/publishers": {"mode": "status", "status": 500}})",
         false,
         "KSEA Demo Area: no publisher list from the server",
         "no publisher list from the server"},
        {"dismissed", {}, nullptr, true, "KSEA Demo Area", "you keep it out"},
        {"no map of the picked publisher",
         {"KSEA Demo Area"},
         nullptr,
         false,
         "no KSEA Demo Area map published for it",
         "no KSEA Demo Area map published for it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        PassWorld world;
        world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})}, {"LOWW", airportGeometry()}});
        world.publishers("LOWI", c.publishers);
        world.xp.writeGlobal(aptDat({airportBlock("LOWI"), airportBlock("LOWW")}));
        // A second pack further down also defines LOWI: it must not claim it either.
        const std::string pack = world.xp.addPack("KSEA Demo Area", aptDat({airportBlock("LOWI")}));
        world.xp.addPack("Aerosoft - LOWI", aptDat({airportBlock("LOWI")}));
        // endpoint() creates the server lazily, so it must run before the server pointer can take
        // faults.
        if (c.fault) {
            world.endpoint();
            world.server->setFaults(c.fault);
        }
        if (c.dismissed) {
            // The dismissed entry is saved in the plugin folder before the pass reads it.
            ASSERT_TRUE(saveDismissed(world.plugin(), {"kseademoarea"}));
        }
        auto before = world.scenery();

        PassResult result = world.pass();
        ASSERT_TRUE(result.ok) << result.message << "\n" << world.logText();
        EXPECT_TRUE(world.logged(std::string("   LOWI not suppressed - ") + c.line)) << world.logText();
        EXPECT_EQ(result.notSuppressed, 1);
        // Only LOWW counts as suppressed. LOWI appears in two packs and in the global file, yet it
        // adds nothing here.
        EXPECT_EQ(result.airports, 1);
        EXPECT_EQ(result.ownMapPacks, 0);
        // The pack's row hears it from the result, not from the log.
        ASSERT_EQ(result.outcomes.size(), 2u);
        EXPECT_EQ(result.outcomes[0].aptDat, pack);
        EXPECT_EQ(result.outcomes[0].airport, "LOWI");
        EXPECT_FALSE(result.outcomes[0].darkened);
        EXPECT_EQ(result.outcomes[0].whyNot, c.whyNot);
        EXPECT_EQ(result.outcomes[1].airport, "LOWW");
        EXPECT_TRUE(result.outcomes[1].darkened);
        EXPECT_GT(result.outcomes[1].lightRuns, 0);
        // The check covers the global file and both packs: the LOWI block must remain verbatim in
        // each.
        for (const auto& [path, content] : world.scenery()) {
            if (path.size() < 7 || path.compare(path.size() - 7, 7, "apt.dat") != 0) continue;
            EXPECT_NE(content.find(airportBlock("LOWI")), std::string::npos) << path;
        }
        world.expectRestoredTo(before);
    }
}

// The publisher list is empty, so the first pack in folder order takes LOWI on the base map. The
// second pack and the global file, which also define LOWI, stay byte for byte as before.
TEST(SuppressionPass, TheFirstOfTwoPacksWithOneAirportClaimsIt) {
    PassWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})}});
    world.publishers("LOWI", {});
    world.xp.writeGlobal(aptDat({airportBlock("LOWI")}));
    const std::string first = world.xp.addPack("Innsbruck Base", aptDat({airportBlock("LOWI")}));
    const std::string second = world.xp.addPack("Aerosoft - LOWI", aptDat({airportBlock("LOWI")}));
    auto before = world.scenery();

    PassResult result = world.pass();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(world.log, (std::vector<std::string>{"   " + first + "  - 1 airport(s), 1 exclusion(s)  [base map]"}));
    EXPECT_EQ(slurp(second), before[second]);
    EXPECT_EQ(slurp(world.xp.globalAptDat()), before[world.xp.globalAptDat()]);
    world.expectRestoredTo(before);
}

// LOWI has no base lead line, only a publisher variant. The pack, which has no publishers, falls
// to the base map and so finds nothing to take. LOWI is counted as unclaimed, and the global LOWI
// block is not cut either.
TEST(SuppressionPass, AnAirportWhoseChosenGeometryIsEmptyIsClaimedNowhere) {
    PassWorld world;
    // LOWI has only a publisher's map; the pack uses the base map.
    world.geometry(
        "r1", {{"LOWI", {{"variants", {{"Aerosoft", {{"lead", publisherLead()}}}}}}}, {"LOWW", airportGeometry()}});
    world.publishers("LOWI", {});
    world.xp.writeGlobal(aptDat({airportBlock("LOWI"), airportBlock("LOWW")}));
    const std::string pack = world.xp.addPack("Innsbruck", aptDat({airportBlock("LOWI")}));
    PassResult result = world.pass();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.unclaimed, 1);
    EXPECT_EQ(result.airports, 1);
    EXPECT_EQ(world.log[0], "   " + pack + "  - nothing left to claim  [base map]");
    EXPECT_NE(slurp(world.xp.globalAptDat()).find(airportBlock("LOWI")), std::string::npos);
}

// The unlit block's lights sit at 48.0/12.0, away from the base lead line at 47.0. The airport is
// claimed but nothing is taken, and the pass treats that as a changed scenery and rolls back.
TEST(SuppressionPass, ClaimedAirportsWithNothingToTakeMakeThePassRollBack) {
    PassWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry()}});
    world.xp.writeGlobal(aptDat({unlitAirportBlock("LOWI")}));
    auto before = world.scenery();

    PassResult result = world.pass(false);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "the scenery changed behind us - the originals were put back");
    // The last log line says nothing was recorded, and the files match the snapshot.
    EXPECT_EQ(world.log.back(), "!! nothing was recorded - the pass did not take.");
    EXPECT_EQ(world.scenery(), before);
}

TEST(SuppressionPass, AFileThatCannotBeCutRollsBackTheFilesCutBeforeIt) {
    PassWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry()}, {"LOWW", airportGeometry()}});
    world.publishers("LOWI", {});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    world.xp.addPack("Innsbruck", aptDat({airportBlock("LOWI")}));
    auto before = world.scenery();
    // A backup nobody recorded beside the global file: our cut would build on it.
    const std::string global = world.xp.globalAptDat();
    // Backup and cut files that no record knows of are planted beside the global file. They are
    // added to the snapshot, so the final comparison expects them to stay exactly as planted.
    writeWholeFile(global + ".varonel-orig", "someone else's copy");
    writeWholeFile(global + ".varonel-cut", "5 1\n");
    before[global + ".varonel-orig"] = "someone else's copy";
    before[global + ".varonel-cut"] = "5 1\n";

    PassResult result = world.pass();
    EXPECT_FALSE(result.ok);
    // rfind from position 0 can only match at the start, so this checks the message's prefix.
    EXPECT_EQ(result.message.rfind(global + ": " + global + " changed since Varonel cut it", 0), 0u) << result.message;
    EXPECT_EQ(world.scenery(), before);
}

// Six packs, each with one airport, are cut before the global file. The second pack carries an
// unrecorded backup, so its cut fails.
TEST(SuppressionPass, APackFileThatCannotBeCutRollsBackThePacksCutBesideIt) {
    PassWorld world;
    const std::vector<std::string> airports = {"LOWI", "LOWS", "LOWG", "LOWK", "LOWL", "LOWZ"};
    nlohmann::json geometry;
    for (const std::string& airport : airports) {
        geometry[airport] = airportGeometry();
        world.publishers(airport, {});
    }
    world.geometry("r1", geometry);
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    std::vector<std::string> packs;
    for (const std::string& airport : airports)
        packs.push_back(world.xp.addPack("Pack " + airport, aptDat({airportBlock(airport)})));
    // The second pack has a backup nobody recorded: its cut fails while the
    // packs after it are being cut.
    writeWholeFile(packs[1] + ".varonel-orig", "someone else's copy");
    // The snapshot is taken after the planted backup, so the comparison expects that file to
    // remain.
    auto before = world.scenery();

    PassResult result = world.pass();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message.rfind(packs[1] + ": " + packs[1] + " has a backup Varonel has no record of", 0), 0u)
        << result.message;
    // Only the first pack's line was logged before the failure. The manifest stays empty and every
    // file, including packs cut beside the failing one, matches the snapshot.
    EXPECT_EQ(world.log, (std::vector<std::string>{"   " + packs[0] + "  - 1 airport(s), 1 exclusion(s)  [base map]"}));
    EXPECT_EQ(world.scenery(), before);
    EXPECT_TRUE(manifestOnDisk(world.plugin()).empty());
}

TEST(SuppressionPass, WithoutAServerNoNetworkIsUsedAndTheSignatureIsTheBareRevision) {
    PassWorld world;
    world.geometry("r7", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    PassResult result = world.pass(false);
    ASSERT_TRUE(result.ok);
    // Without a server no line of the log may mention FTG, and the single row's signature is the
    // revision alone.
    for (const std::string& line : world.log) EXPECT_EQ(line.find("FTG"), std::string::npos) << line;
    EXPECT_EQ(manifestOnDisk(world.plugin())[0]["sig"], "r7");
}

TEST(SuppressionPass, AMissingPluginFolderIsCreatedSoTheCutsCanBeRecorded) {
    PassWorld world;
    world.geometry("r1", {{"LOWW", airportGeometry()}});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    const std::string plugin = world.xp.temp / "Resources/plugins/Varonel";
    // The whole Resources tree is removed, so the plugin folder is missing when the pass starts.
    removeFolderTree(world.xp.temp / "Resources");
    // The pass runs with an empty pack list, so only the global LOWW is cut. Its one manifest row
    // proves the plugin folder was created.
    PassResult result = runSuppressionPass({world.root(), plugin}, world.db, {}, {true, ServerEndpoint{"", 0}},
                                           {world.sink, {}, nullptr});
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(manifestOnDisk(plugin).size(), 1u);
}

// A PassHash with nothing fed, or with only an empty string fed, leaves the signature as the bare
// revision. Each non-empty feed appends "+" and 12 hex digits (48 bits), and the suffix changes
// with every further feed.
TEST(PassSignature, CarriesTheLow48BitsOfTheNetworkHash) {
    PassHash hash;
    EXPECT_EQ(passSignature("r1", hash), "r1");
    hash.feed("");
    EXPECT_EQ(passSignature("r1", hash), "r1");
    hash.feed("pub-7");
    EXPECT_EQ(passSignature("r1", hash), "r1+eadb8b7fef1e");
    hash.feed("aero-3");
    EXPECT_EQ(passSignature("r1", hash), "r1+f102cdb2655b");
}

// Cancel is raised at three moments. In the first case the flag is already true when the pass
// starts. In the second the progress sink raises it on the "cutting" step. In the third the server
// drips the LOWW network slowly while a helper thread raises the flag once the network has been
// requested. In every case the result is the cancel text, the files match the snapshot, and there
// is no manifest and no vrn_taken.json.
TEST(SuppressionPass, CancelStopsThePassAtItsNextSafePointAndPutsEveryFileBack) {
    struct Case {
        const char* when;
        const char* faults;  // faults.json
        bool onFirstCut;     // set as the first file is cut, else by a thread once the network is asked for
        bool atStart;
    };
    const Case cases[] = {
        {"before the first file", "{}", false, true},
        {"as the first file is cut", "{}", true, false},
        {"while a taxi network drips in", R"({"/api/ftg/LOWW/net": {"mode": "drip", "ms": 200}})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        PassWorld world;
        world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})}, {"LOWW", airportGeometry()}});
        world.publishers("LOWI", {"Aerosoft"});
        world.xp.writeGlobal(aptDat({airportBlock("LOWI"), airportBlock("LOWW")}));
        world.xp.addPack("Aerosoft - LOWI", aptDat({airportBlock("LOWI")}));
        // The server offers a taxi network for LOWW, so the pass requests the "/net" target that
        // the third case waits on.
        world.data.write("ftg/airports.json", R"({"airports": [{"platform": "xplane", "icao": "LOWW"}]})");
        world.data.write("ftg/LOWW/net.json",
                         R"({"available": true, "nodes": {"a": [47.0, 11.002], "b": [47.0, 11.003]},
                                                  "edges": [{"a": "a", "b": "b"}]})");
        const auto before = world.scenery();
        const ServerEndpoint at = world.endpoint();
        world.server->setFaults(c.faults);
        const std::vector<PackAirport> packs = world.match(at);

        // The flag is atomic because the helper thread writes it while the pass reads it through
        // the pointer handed in with the sinks.
        std::atomic<bool> cancel{c.atStart};
        const ProgressSink progress = [&](const TaskProgress& p) {
            if (c.onFirstCut && p.step == "cutting") cancel = true;
        };
        const auto networkAsked = [&] {
            for (const SeenRequest& r : world.server->requests())
                if (r.target.find("/net") != std::string::npos) return true;
            return false;
        };
        std::thread pilot([&] {
            // Only the drip case has faults other than "{}". The helper waits at most about 10
            // seconds (1000 polls of 10 ms) for the network request, then sets the flag anyway.
            if (std::string(c.faults) == "{}") return;
            for (int i = 0; i < 1000 && !networkAsked(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            cancel = true;
        });
        const PassResult result = runSuppressionPass({world.root(), world.plugin()}, world.db, packs, {true, at},
                                                     {world.sink, progress, &cancel});
        // The thread is joined before the checks, so it never outlives the locals it captured by
        // reference.
        pilot.join();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, PASS_CANCELLED_TEXT);
        EXPECT_EQ(world.scenery(), before) << "every file as before the pass, byte for byte";
        EXPECT_TRUE(manifestOnDisk(world.plugin()).empty());
        EXPECT_FALSE(exists(world.plugin() + "/vrn_taken.json"));
    }
}

}  // namespace varonel

namespace varonel {

namespace {

// Same as PassWorld::pass() except that a PassPreview is passed in. The log is cleared after
// matching, so it holds only the preview's lines.
PassResult previewOf(PassWorld& world) {
    const ServerEndpoint at = world.endpoint();
    std::vector<PackAirport> packs = world.match(at);
    world.log.clear();
    const PassPreview preview;
    return runSuppressionPass({world.root(), world.plugin()}, world.db, packs, {true, at}, {world.sink, {}, nullptr},
                              &preview);
}

// Compares the counters and each outcome row by index, so the preview must list its rows in the
// same order as the real pass.
void expectSameOutcome(const PassResult& preview, const PassResult& pass) {
    EXPECT_EQ(preview.ok, pass.ok);
    EXPECT_EQ(preview.airports, pass.airports);
    EXPECT_EQ(preview.files, pass.files);
    EXPECT_EQ(preview.exclusions, pass.exclusions);
    EXPECT_EQ(preview.ownMapPacks, pass.ownMapPacks);
    EXPECT_EQ(preview.notSuppressed, pass.notSuppressed);
    EXPECT_EQ(preview.lightRuns, pass.lightRuns);
    ASSERT_EQ(preview.outcomes.size(), pass.outcomes.size());
    for (size_t i = 0; i < pass.outcomes.size(); ++i) {
        EXPECT_EQ(preview.outcomes[i].aptDat, pass.outcomes[i].aptDat);
        EXPECT_EQ(preview.outcomes[i].airport, pass.outcomes[i].airport);
        EXPECT_EQ(preview.outcomes[i].darkened, pass.outcomes[i].darkened);
        EXPECT_EQ(preview.outcomes[i].lightRuns, pass.outcomes[i].lightRuns);
        EXPECT_EQ(preview.outcomes[i].whyNot, pass.outcomes[i].whyNot);
    }
}

// A pack on its publisher's map, one waiting for a pick, and the global file.
void layPacksOnSeveralMaps(PassWorld& world) {
    // LOWI's pack has one publisher with a map. KSEA's pack has two publishers and no pick, so it
    // waits. The global file holds EDDM, KSEA and LOWW.
    world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})},
                          {"LOWW", airportGeometry()},
                          {"KSEA", airportGeometry({"Aerosoft"})},
                          {"EDDM", airportGeometry()}});
    world.publishers("LOWI", {"Aerosoft"});
    world.publishers("KSEA", {"Aerosoft", "Northwind"});
    world.xp.writeGlobal(aptDat({airportBlock("EDDM"), airportBlock("KSEA"), airportBlock("LOWW")}));
    world.xp.addPack("Aerosoft - LOWI Mountain", aptDat({airportBlock("LOWI")}));
    world.xp.addPack("KSEA Demo Area", aptDat({airportBlock("KSEA")}));
}

}  // namespace

TEST(PassPreview, SaysWhatThePassDoesOnAFolderWhereNothingMayBeWritten) {
    PassWorld world;
    layPacksOnSeveralMaps(world);
    const auto before = world.scenery();
    // The world's own folders are made before the disk turns read-only.
    world.endpoint();
    world.plugin();
    PassResult preview;
    std::vector<std::string> previewLog;
    {
        // Every change to the disk fails, as on a read-only X-Plane folder.
        std::vector<std::string> refused;
        // Only opening, reading, stat, closing and folder listing are allowed through. Every other
        // operation fails and is recorded, so the preview cannot change the disk.
        LastingFault readOnly([&refused](FileOp op, const std::string& path) {
            const bool writes = op != FileOp::OPEN && op != FileOp::READ && op != FileOp::STAT && op != FileOp::CLOSE &&
                                op != FileOp::LIST_FOLDER;
            if (writes) refused.push_back(std::string(fileOpName(op)) + " " + path);
            return writes;
        });
        preview = previewOf(world);
        readOnly.disarm();
        // An empty list means the preview never even attempted a write, which is stronger than
        // writes that failed harmlessly.
        EXPECT_EQ(refused, std::vector<std::string>());
    }
    previewLog = world.log;
    ASSERT_TRUE(preview.ok) << preview.message << "\n" << world.logText();
    EXPECT_EQ(world.scenery(), before);

    // The real pass runs after the fault is disarmed, and both its outcome and its log must equal
    // the preview's.
    PassResult pass = world.pass();
    ASSERT_TRUE(pass.ok) << pass.message;
    ASSERT_EQ(pass.notSuppressed, 1);  // KSEA waits for a pick
    expectSameOutcome(preview, pass);
    EXPECT_EQ(previewLog, world.log);
}

// The preview runs over scenery that is already cut. It must report exactly what the pass
// reported, log the same lines and leave the cut files unchanged.
TEST(PassPreview, OverAPassInPlaceReadsTheOriginalsFromTheBackups) {
    PassWorld world;
    layPacksOnSeveralMaps(world);
    PassResult pass = world.pass();
    ASSERT_TRUE(pass.ok) << pass.message;
    const std::vector<std::string> passLog = world.log;
    const auto cut = world.scenery();

    PassResult preview = previewOf(world);
    ASSERT_TRUE(preview.ok) << preview.message << "\n" << world.logText();
    expectSameOutcome(preview, pass);
    EXPECT_EQ(world.log, passLog);
    EXPECT_EQ(world.scenery(), cut);
}

}  // namespace varonel
