// The command-line tool's scenery commands, run as a user runs them: the
// built varonel-cli against the stand-in server and a copy of the demo's
// X-Plane folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <signal.h>

#include "core/platform.h"
#include "core/single_instance.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Wraps text in single quotes for /bin/sh and turns each quote inside into '\'' (close, escaped
// quote, reopen). For example, it's becomes 'it'\''s'. Paths with spaces or quotes then reach the
// tool as one argument.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Copies folders recursively and file contents only. A file that cannot be read is skipped without
// a word, and file times are not kept.
void copyTree(const std::string& from, const std::string& to) {
    createFolders(to);
    for (const std::string& name : listFolder(from)) {
        std::string content;
        if (fileStatus(from + "/" + name).isFolder)
            copyTree(from + "/" + name, to + "/" + name);
        else if (readWholeFile(from + "/" + name, content))
            writeWholeFile(to + "/" + name, content);
    }
}

// A copy of the demo's server data, which a test may give faults to.
std::string serverDataIn(const TempFolder& temp) {
    // Tests set faults on or stop the server, so it serves a copy rather than the demo data in the
    // source tree.
    copyTree(std::string(VARONEL_SOURCE_DIR) + "/demo/server-data", temp / "server-data");
    return temp / "server-data";
}

// A copy of the demo installation, the demo's server and a private lock
// folder for the tool.
struct CliWorld {
    TempFolder temp;
    std::string xplane = temp / "X-Plane 12";
    // `server` is built from `serverDataIn(temp)` during member initialisation, so the data is
    // copied before the server starts. This only works because `temp` is declared first.
    DevServer server{serverDataIn(temp)};
    ScopedEnv env;

    CliWorld() {
        copyTree(std::string(VARONEL_SOURCE_DIR) + "/demo/xplane", xplane);
        createFolders(temp / "run");
        // A private runtime folder keeps a launcher already running for the real user from holding
        // the single-instance lock against the tool. The lock test below takes that lock in this
        // same folder.
        env.set("XDG_RUNTIME_DIR", temp / "run");
        env.set("LOCALAPPDATA", temp / "data");
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }

    // An empty `folder` means the demo copy. Every extra argument is quoted separately, and output
    // goes to files that each call overwrites.
    Outcome cli(const std::vector<std::string>& args, const std::string& folder = "") const {
        std::string command = quoted(std::string(VARONEL_BINARY_DIR) + "/apps/varonel-cli") + " --xplane " +
                              quoted(folder.empty() ? xplane : folder) + " --host " + host();
        for (const std::string& arg : args) command += " " + quoted(arg);
        command += " >" + quoted(temp / "out.txt") + " 2>" + quoted(temp / "err.txt");
        Outcome outcome;
        outcome.exitCode = startProgram({"/bin/sh", "-c", command}, "", true, 120000).exitCode;
        outcome.out = slurp(temp / "out.txt");
        outcome.err = slurp(temp / "err.txt");
        return outcome;
    }
    std::map<std::string, std::string> scenery() const {
        // Paths under Custom Scenery and Global Scenery are distinct, so merging the two maps
        // drops no entry.
        std::map<std::string, std::string> files = filesUnder(xplane + "/Custom Scenery");
        files.merge(filesUnder(xplane + "/Global Scenery"));
        return files;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Starts `suppress` with EDDM's taxi network held back by the server, and
// returns once the packs before the global airports file are cut: the pass
// then waits for that network before it cuts the global file.
void startSuppressHeldHalfWay(const CliWorld& world, ChildProgram& child) {
    // Holds the server's answer for EDDM's taxi network for 3000 ms. The pass therefore stalls
    // after cutting the custom pack and before the global file, leaving the test time to kill or
    // signal it.
    world.server.setFaults(R"({"/api/ftg/EDDM/net": {"mode": "stall", "ms": 3000}})");
    int error = 0;
    ASSERT_TRUE(startProgramWithOutput({std::string(VARONEL_BINARY_DIR) + "/apps/varonel-cli", "--xplane", world.xplane,
                                        "--host", world.host(), "suppress"},
                                       child, error))
        << error;
    std::string line;
    // Returns on the first line reporting the LOWI Mountain apt.dat. FAIL only ends this helper,
    // so a caller carries on even if that line never came.
    while (readProgramLine(child, line, 20000))
        if (contains(line, "LOWI Mountain/Earth nav data/apt.dat  - ")) return;
    FAIL() << "the pack was never cut";
}

// Every file and folder under `folder` with its bytes and time: what a
// command that writes nothing must leave exactly as it found it.
std::map<std::string, std::string> treeSnapshot(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        // The write time is part of each entry, so a file rewritten with the same bytes still
        // shows as changed. Folders are marked " folder" instead of their contents.
        const std::string time = std::to_string(entry.last_write_time().time_since_epoch().count());
        tree[path] = time + (entry.is_directory() ? " folder" : " " + slurp(path));
    }
    return tree;
}

// What the pass says of each file and airport, and its totals: the lines
// from the first one naming a scenery file up to the totals' last.
std::vector<std::string> passLines(const std::string& out, const std::string& xplane) {
    std::vector<std::string> lines;
    size_t start = 0;
    bool inPass = false;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // A last line without a newline ends at the text's end. `start` then passes `out.size()`
        // and the loop stops.
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        start = end + 1;
        // Before the pass begins, a line is skipped unless it is a file line (three spaces, then
        // the X-Plane path) or says an airport is not suppressed or names an FTG network. Once one
        // matches, every later line is kept.
        if (!inPass && line.rfind("   " + xplane, 0) != 0 && line.find(" not suppressed - ") == std::string::npos &&
            line.find(": FTG network ") == std::string::npos)
            continue;
        // The pass ends at "Verified: " or "Preview only", whichever comes first, and that line is
        // not kept. Suppress and preview output can then be compared line for line.
        if (line.rfind("Verified: ", 0) == 0 || line.rfind("Preview only", 0) == 0) break;
        inPass = true;
        lines.push_back(line);
    }
    return lines;
}

const char* const UNFINISHED_ROW =
    "Scenery:        the last Update & Suppress did not finish - press Restore originals";

}  // namespace

TEST(CliScenery, APassKilledHalfWayIsReportedUnfinishedUntilRestored) {
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    const auto before = world.scenery();
    ChildProgram child;
    startSuppressHeldHalfWay(world, child);
    killProgram(child);  // as a power cut would
    // Without a cut before the kill, the unfinished report and the restore below would prove
    // nothing.
    ASSERT_NE(world.scenery(), before) << "the pack should have been cut";

    // A status after an interrupted pass exits with 1 and names the unfinished pass until Restore
    // runs.
    Outcome status = world.cli({"status"});
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_TRUE(contains(status.out, UNFINISHED_ROW)) << status.out;

    EXPECT_EQ(world.cli({"restore"}).exitCode, 0);
    EXPECT_EQ(world.scenery(), before);
    status = world.cli({"status"});
    EXPECT_EQ(status.exitCode, 0) << status.out;
    EXPECT_TRUE(contains(status.out, "Scenery:        Original - lights not suppressed")) << status.out;
}

TEST(CliScenery, APassAskedToEndPutsEveryFileBackBeforeTheToolEnds) {
    // SIGTERM, as a shutdown sends; SIGHUP, as a closed terminal sends.
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        CliWorld world;
        ASSERT_TRUE(world.server.running()) << world.server.failure();
        const auto before = world.scenery();
        ChildProgram child;
        startSuppressHeldHalfWay(world, child);
        ::kill(static_cast<pid_t>(child.id), signal);
        std::string line, said;
        while (readProgramLine(child, line, 20000)) said += line + "\n";
        stopProgram(child);
        EXPECT_TRUE(contains(said, "cancelled - the originals were put back")) << said;
        EXPECT_EQ(world.scenery(), before);
        Outcome status = world.cli({"status"});
        EXPECT_EQ(status.exitCode, 0) << status.out;
        EXPECT_FALSE(contains(status.out, "did not finish")) << status.out;
    }
}

TEST(CliScenery, SuppressThenRestoreGivesEveryFileBackByteForByte) {
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    const auto before = world.scenery();

    Outcome packs = world.cli({"packs"});
    EXPECT_EQ(packs.exitCode, 0) << packs.err;
    EXPECT_TRUE(contains(packs.out, "KSEA Demo Area")) << packs.out;
    // The demo has a pack with more than one publisher's map and none picked, and packs lists it
    // as such.
    EXPECT_TRUE(contains(packs.out, "needs a publisher picked")) << packs.out;

    Outcome suppress = world.cli({"suppress"});
    EXPECT_EQ(suppress.exitCode, 0) << suppress.out << suppress.err;
    // The demo's expected totals: 3 airports across 2 files with 6 exclusions. The preview test
    // below expects the same totals.
    EXPECT_TRUE(contains(suppress.out, "\nSuppressed 3 airport(s) across 2 file(s), 6 exclusion(s).\n"))
        << suppress.out;
    EXPECT_TRUE(contains(suppress.out, "\nVerified: Varonel scenery files have been imported.\n"));
    EXPECT_EQ(suppress.err, "");
    EXPECT_NE(world.scenery(), before);

    Outcome restore = world.cli({"restore"});
    EXPECT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_TRUE(contains(restore.out, "Original scenery files have been restored.")) << restore.out;
    EXPECT_EQ(world.scenery(), before);
}

TEST(CliScenery, APreviewSaysWhatSuppressThenDoesAndWritesNothing) {
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    // Whole-tree snapshots with times: the preview must not even rewrite a file with identical
    // bytes.
    const auto untouched = treeSnapshot(world.xplane);
    Outcome preview = world.cli({"preview"});
    EXPECT_EQ(preview.exitCode, 0) << preview.out << preview.err;
    EXPECT_EQ(treeSnapshot(world.xplane), untouched);
    EXPECT_FALSE(contains(preview.out, "suppressed now")) << preview.out;
    const std::vector<std::string> previewed = passLines(preview.out, world.xplane);
    ASSERT_TRUE(contains(preview.out, "\nSuppressed 3 airport(s) across 2 file(s), 6 exclusion(s).\n")) << preview.out;

    Outcome suppress = world.cli({"suppress"});
    ASSERT_EQ(suppress.exitCode, 0) << suppress.out << suppress.err;
    // The preview and the real pass must report each file and airport in exactly the same words.
    EXPECT_EQ(passLines(suppress.out, world.xplane), previewed) << preview.out << "\n----\n" << suppress.out;

    // Over a pass in place the preview reads the originals from the backups.
    const auto suppressed = treeSnapshot(world.xplane);
    // Over scenery already cut, the preview still describes a pass from the originals. So its
    // lines equal the first preview's, and the cut tree stays as it was.
    Outcome again = world.cli({"preview"});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_TRUE(contains(again.out,
                         "the scenery is suppressed now; this is what a new pass would make of the "
                         "originals\n"))
        << again.out;
    EXPECT_EQ(passLines(again.out, world.xplane), previewed) << again.out;
    EXPECT_EQ(treeSnapshot(world.xplane), suppressed);
}

TEST(CliScenery, APictureOfADemoAirportIsAnSvgWithEachKindOfLine) {
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    const auto untouched = treeSnapshot(world.xplane);
    const std::string svg = world.temp / "EDDM.svg";
    Outcome picture = world.cli({"picture", "EDDM", "--out", svg});
    ASSERT_EQ(picture.exitCode, 0) << picture.out << picture.err;
    EXPECT_TRUE(contains(
        picture.out, "EDDM in " + world.xplane + "/Global Scenery/Global Airports/Earth nav data/apt.dat: darkened\n"))
        << picture.out;
    EXPECT_EQ(treeSnapshot(world.xplane), untouched);

    // Read by an XML parser, as a browser would.
    Outcome counted;
    // Parses the SVG with Python's XML parser, counts every element's class attribute and prints
    // "class=count" pairs in sorted order. Malformed XML exits non-zero, and the counts must then
    // match each kind of line drawn.
    const std::string count =
        "import collections, sys, xml.etree.ElementTree as E\n"
        "kinds = collections.Counter(e.get('class') for e in E.parse(sys.argv[1]).iter() if e.get('class'))\n"
        "print(' '.join('%s=%d' % kv for kv in sorted(kinds.items())))\n";
    // Requires python3 on the PATH; its errors go to counts.txt so a failure shows them.
    counted.exitCode = startProgram({"/bin/sh", "-c",
                                     "python3 -c " + quoted(count) + " " + quoted(svg) + " >" +
                                         quoted(world.temp / "counts.txt") + " 2>&1"},
                                    "", true, 60000)
                           .exitCode;
    EXPECT_EQ(counted.exitCode, 0) << slurp(world.temp / "counts.txt");
    EXPECT_EQ(slurp(world.temp / "counts.txt"),
              "bar=1 bar-box=1 dark=2 label=1 legend=1 lit=2 network=2 north=1 put-back=3 scale=1\n");

    Outcome unknown = world.cli({"picture", "ZZZZ", "--out", svg});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "!! the map database does not know ZZZZ\n");
    // A pack that does not hold the airport is refused even though the airport itself is known.
    Outcome elsewhere = world.cli({"picture", "EDDM", "--pack", "KSEA Demo Area", "--out", svg});
    EXPECT_EQ(elsewhere.exitCode, 1);
    EXPECT_EQ(elsewhere.err, "!! EDDM is in no installed apt.dat of KSEA Demo Area\n");
}

TEST(CliScenery, APackListedUnderTwoSpellingsIsCutAndRestoredOnce) {
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    // The pack the pass cuts, once more through a symlinked folder and once
    // more in another spelling of its path.
    std::filesystem::create_directory_symlink(world.xplane + "/Custom Scenery/Aerosoft - LOWI Mountain",
                                              world.xplane + "/Custom Scenery/LOWI Alias");
    const std::string ini = world.xplane + "/Custom Scenery/scenery_packs.ini";
    writeWholeFile(ini, slurp(ini) +
                            "SCENERY_PACK Custom Scenery/LOWI Alias/\n"
                            "SCENERY_PACK Custom Scenery/./Aerosoft - LOWI Mountain/\n");
    const auto before = world.scenery();

    Outcome suppress = world.cli({"suppress"});
    EXPECT_EQ(suppress.exitCode, 0) << suppress.out << suppress.err;
    Outcome restore = world.cli({"restore"});
    EXPECT_EQ(restore.exitCode, 0) << restore.out << restore.err;
    EXPECT_FALSE(contains(restore.out, "FAILED")) << restore.out;
    EXPECT_EQ(world.scenery(), before);
}

TEST(CliScenery, AForeignBackupBesideAPackNeverTakesThePacksPlace) {
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    const std::string apt = world.xplane + "/Custom Scenery/Aerosoft - LOWI Mountain/Earth nav data/apt.dat";
    // A backup file the tool never wrote, beside the pack's apt.dat. `before` includes it, so the
    // final comparison also shows it was left untouched.
    writeWholeFile(apt + ".varonel-orig", "somebody else's file\n");
    const auto before = world.scenery();

    Outcome suppress = world.cli({"suppress"});
    // Suppress must stop with a non-zero exit and name both the file and the backup it has no
    // record of, rather than take the backup as the original.
    EXPECT_NE(suppress.exitCode, 0) << suppress.out;
    EXPECT_TRUE(contains(suppress.err + suppress.out,
                         apt + " has a backup Varonel has no record of (" + apt + ".varonel-orig)"))
        << suppress.out << suppress.err;
    world.cli({"restore"});
    EXPECT_EQ(world.scenery(), before);  // the pack's own apt.dat byte for byte, the foreign file left as it was
}

TEST(CliScenery, APackUpdatedAfterItsRecordsWereLostKeepsItsUpdate) {
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    const std::string apt = world.xplane + "/Custom Scenery/Aerosoft - LOWI Mountain/Earth nav data/apt.dat";
    const std::string plugin = world.xplane + "/Resources/plugins/Varonel";
    ASSERT_EQ(world.cli({"suppress"}).exitCode, 0);
    ASSERT_TRUE(exists(apt + ".varonel-orig"));
    // The pack is updated, then the mark and the manifest become unreadable.
    const std::string update = slurp(apt) + "1 100 0 0 LOWX Added by the update\n";
    removeFile(apt);  // a pack installer writes a new file
    writeWholeFile(apt, update);
    writeWholeFile(apt + ".varonel-cut", "garbage\n");
    writeWholeFile(plugin + "/ftg_manifest.json", "{ not json");

    // Both suppress and restore must leave the updated file exactly as it is, without putting the
    // old backup over it.
    Outcome suppress = world.cli({"suppress"});
    EXPECT_NE(suppress.exitCode, 0) << suppress.out;
    EXPECT_EQ(slurp(apt), update);
    world.cli({"restore"});
    EXPECT_EQ(slurp(apt), update);
}

TEST(CliScenery, TwoLaunchersRacingOnOneFolderNeverLoseAnOriginal) {
    // Two users (two runtime folders, so the single-instance rule does not
    // keep them apart) press suppress and restore on one X-Plane folder at once.
    CliWorld world;
    ASSERT_TRUE(world.server.running()) << world.server.failure();
    const auto before = world.scenery();
    // Builds one background-ready shell command for a user. Each user gets a runtime folder of
    // their own, so the single-instance lock does not separate them and only the lock on the
    // X-Plane folder can.
    auto run = [&](const std::string& who, const std::string& command) {
        createFolders(world.temp / who);
        return "XDG_RUNTIME_DIR=" + varonel::quoted(world.temp / who) + " " +
               varonel::quoted(std::string(VARONEL_BINARY_DIR) + "/apps/varonel-cli") + " --xplane " +
               varonel::quoted(world.xplane) + " --host " + world.host() + " " + command + " >" +
               varonel::quoted(world.temp / (who + ".txt")) + " 2>&1";
    };
    bool refusedOnce = false;
    // Six rounds: the first user always suppresses, and the second alternates between suppress and
    // restore. `wait` holds each round until both runs end.
    for (int round = 0; round < 6; ++round) {
        const std::string second = round % 2 == 0 ? "suppress" : "restore";
        startProgram({"/bin/sh", "-c", run("one", "suppress") + " & " + run("two", second) + "; wait"}, "", true,
                     240000);
        const std::string said = slurp(world.temp / "one.txt") + slurp(world.temp / "two.txt");
        refusedOnce = refusedOnce || contains(said, "another Varonel Launcher is changing the scenery");
        // Every apt.dat is its original, or a cut whose backup is the original.
        for (const auto& [path, original] : before) {
            // The size check comes first because `compare` at `size() - 7` on a shorter path would
            // throw out_of_range.
            if (path.size() < 7 || path.compare(path.size() - 7, 7, "apt.dat") != 0) continue;
            if (slurp(path) == original) continue;
            EXPECT_EQ(slurp(path + ".varonel-orig"), original) << "round " << round << ": " << path << "\n" << said;
        }
    }
    // At least one round must show the refusal, or the runs never overlapped and the race was not
    // tested.
    EXPECT_TRUE(refusedOnce) << "the two runs never met";
    EXPECT_EQ(world.cli({"restore"}).exitCode, 0);
    EXPECT_EQ(world.scenery(), before);
}

TEST(CliScenery, APickIsCheckedAgainstThePublishedMapsAndThenApplies) {
    CliWorld world;
    // A publisher without a published map for the pack is refused with the list of valid ones, and
    // nothing is written.
    Outcome unknown = world.cli({"pick", "KSEA Demo Area", "Nobody"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err,
              "!! no map of Nobody is published for KSEA Demo Area - pick one of: Harbour Maps, Northwind\n");
    EXPECT_FALSE(exists(world.xplane + "/Resources/plugins/Varonel/resources/publishers.json"));

    // The pick takes the airport code as well as the full pack name. The next suppress then uses
    // that publisher's map.
    Outcome pick = world.cli({"pick", "KSEA", "Northwind"});
    EXPECT_EQ(pick.exitCode, 0) << pick.err;
    EXPECT_TRUE(contains(pick.out, "KSEA -> Northwind. Press Update & Suppress.\n")) << pick.out;
    Outcome suppress = world.cli({"suppress"});
    EXPECT_TRUE(contains(suppress.out, "[Northwind's map]")) << suppress.out;
    EXPECT_FALSE(contains(suppress.out, "need a map picked"));

    // The pack is matched here by its name lowercased without spaces. Once dismissed, a pick
    // without a map exits with 2, not the 1 of other failures.
    Outcome dismiss = world.cli({"dismiss", "kseademoarea"});
    EXPECT_EQ(dismiss.exitCode, 0) << dismiss.err;
    EXPECT_TRUE(contains(dismiss.out, "KSEA: not suppressed.\n")) << dismiss.out;
    EXPECT_EQ(world.cli({"pick", "KSEA"}).exitCode, 2);
}

TEST(CliScenery, AFailureExitsNonZeroWithItsWarningOnStderr) {
    CliWorld world;
    // A folder that is no installation is refused before anything is fetched.
    TempFolder empty;
    Outcome refused = world.cli({"suppress"}, empty.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "!! that folder is not an X-Plane 12 install\n");
    // The install check comes before any network call, so the server sees no request at all.
    EXPECT_TRUE(world.server.requests().empty());

    // With a version file the folder passes the install check, so the failure moves on to finding
    // no apt.dat.
    empty.write("Resources/version.txt", "12.1.0\n");
    Outcome nothing = world.cli({"suppress"}, empty.path());
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.err, "!! no apt.dat found under " + empty.path() + "/\n");

    Outcome unknown = world.cli({"dismiss", "No Such Pack"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "!! no matched pack or airport named No Such Pack - see varonel-cli packs\n");

    const auto before = world.scenery();
    // With the server stopped, suppress fails with no answer and leaves every scenery file as it
    // was.
    world.server.stop();
    Outcome offline = world.cli({"suppress"});
    EXPECT_EQ(offline.exitCode, 1);
    EXPECT_EQ(offline.err, "!! no answer from 127.0.0.1\n");
    EXPECT_TRUE(contains(offline.out, "Nothing was changed - start X-Plane normally.")) << offline.out;
    EXPECT_EQ(world.scenery(), before);

    // A launcher window holds the lock: nothing that writes files may run.
    ASSERT_TRUE(takeSingleInstance(1, 0));
    Outcome locked = world.cli({"restore"});
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_EQ(locked.err, "!! Varonel Launcher is already running.\n");
}

TEST(CliScenery, HelpListsEveryCommand) {
    CliWorld world;
    Outcome help = world.cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The strings include argument placeholders and options as help writes them, so a command
    // listed without its usage fails too.
    for (const char* command :
         {"suppress", "preview", "picture ICAO", "restore", "forget-old-copies", "packs", "pick PACK MAP", "--base-map",
          "dismiss PACK", "undismiss PACK", "--xplane DIR", "--host host[:port]"})
        EXPECT_TRUE(contains(help.out, command)) << command;
}

}  // namespace varonel
