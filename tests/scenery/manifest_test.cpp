/*
 * Tests for Manifest, the JSON array of rows kept as ftg_manifest.json in a folder, one row per
 * airport of each cut apt.dat with its file, backup, size, mtime, owner and signature. recordCut
 * and Manifest::record add a file's rows, and read turns unreadable text into no rows. drop and
 * dropIf remove rows only in memory, and nothing reaches the disk until save. Saved bytes must
 * equal nlohmann's dump of the whole array with a one-space indent, and readLaidOutManifest, the
 * quick reader of that layout, must agree with the full JSON reader. Fault runs check that a
 * failed save leaves the earlier file and that a pass's copy stays in step with it.
 */
#include "scenery/manifest.h"

#include <gtest/gtest.h>

#include "core/platform.h"
#include "scenery/manifest_layout.h"
#include "tests/scenery/file_checks.h"
#include "tests/support/fault_injector.h"
#include "tests/support/manifest_file.h"
#include "tests/support/temp_folder.h"

namespace varonel {

namespace {

// Fixture over a temporary folder. aptDat writes a file (5 bytes by default) and fixes its time at
// 1700000000, so rows record a known size and mtime.
struct ManifestTest : ::testing::Test {
    TempFolder dir;
    std::string folder() const { return dir.path(); }
    std::string manifest() const { return dir / "ftg_manifest.json"; }
    void writeManifest(const std::string& text) const { dir.write("ftg_manifest.json", text); }
    std::string aptDat(const std::string& name, const std::string& content = "12345") const {
        std::string path = dir.write(name, content);
        setModifiedTime(path, 1700000000);
        return path;
    }
};

TEST_F(ManifestTest, ARecordedCutIsWrittenInTheFormThePluginReads) {
    std::string apt = aptDat("apt.dat");
    // Two airports give two rows for the same file, in the order given, each with its keys sorted
    // alphabetically as the JSON dump orders them.
    recordCut(folder(), apt, {"KSEA", "KBFI"}, "r7+00000000abcd", "launcher", true);
    auto row = [&](const char* icao) {
        // In the expected row text, each level is indented by one space and backup is the file
        // path plus .varonel-orig. Size 5 and mtime 1700000000 come from the fixture's file.
        return std::string(" {\n") + "  \"backup\": \"" + apt + ".varonel-orig\",\n" + "  \"file\": \"" + apt +
               "\",\n" + "  \"icao\": \"" + icao + "\",\n" + "  \"mtime\": 1700000000,\n" +
               "  \"owner\": \"launcher\",\n" + "  \"quitrestore\": true,\n" + "  \"sig\": \"r7+00000000abcd\",\n" +
               "  \"size\": 5\n }";
    };
    EXPECT_EQ(slurp(manifest()), "[\n" + row("KSEA") + ",\n" + row("KBFI") + "\n]");
    // The save leaves no temporary file behind.
    EXPECT_TRUE(temporaryFilesUnder(folder()).empty());
}

TEST_F(ManifestTest, EveryRowOfAFileIsTheJsonLibrarysOwnDumpWhateverItsAirport) {
    // Odd airports among plain ones, in a path that needs escaping where the
    // system allows such a name.
#ifdef _WIN32
    const std::string apt = aptDat("odd pack \xC3\xA9 apt.dat");
#else
    // Quotes and a backslash in a name must be escaped in JSON. Windows names cannot hold them, so
    // there the name carries a two-byte UTF-8 letter instead.
    const std::string apt = aptDat("odd \"pack\"\\apt.dat");
#endif
    // Airport codes with a quote, a backslash and a UTF-8 letter must come out exactly as
    // nlohmann's dump escapes them.
    const std::vector<std::string> airports = {"KSEA", "K\"Q", "\xC3\x89GLL", "KBFI", "K\\1", "LOWI"};
    recordCut(folder(), apt, airports, "r1", "launcher", false);
    nlohmann::json expected = nlohmann::json::array();
    for (const std::string& icao : airports)
        expected.push_back({{"backup", apt + ".varonel-orig"},
                            {"file", apt},
                            {"icao", icao},
                            {"mtime", 1700000000},
                            {"owner", "launcher"},
                            {"quitrestore", false},
                            {"sig", "r1"},
                            {"size", 5}});
    // The saved text must be, byte for byte, the library's dump of the whole array with a
    // one-space indent.
    EXPECT_EQ(slurp(manifest()), expected.dump(1, ' '));
}

TEST_F(ManifestTest, UnreadableManifestsReadAsEmptyAndAreReplacedByTheNextCut) {
    // Each text is unreadable: the wrong shape, a field of the wrong type, a number that no int64
    // holds or that is not whole, or bytes that are not UTF-8.
    const char* unreadable[] = {
        "",
        "not json",
        "{\"file\": \"a\"}",                // an object, not an array
        "[{\"file\": \"a\", \"size\": 5}",  // cut short
        "[\"a\"]",                          // a row that is not an object
        "[{\"file\": 7, \"size\": 5}]",     // a file that is not a string
        "[{\"file\": \"a\", \"sig\": [1]}]",
        "[{\"file\": \"a\", \"owner\": null}]",
        "[{\"file\": \"a\", \"size\": \"5\"}]",  // a size that is not a number
        "[{\"file\": \"a\", \"mtime\": true}]",
        "[{\"file\": \"a\", \"size\": 1.4e57}]",  // numbers no 64-bit integer holds
        "[{\"file\": \"a\", \"size\": -1e30}]",
        "[{\"file\": \"a\", \"size\": 18446744073709551615}]",
        "[{\"file\": \"a\", \"mtime\": 9.3e18}]",
        "[{\"file\": \"a\", \"size\": 1.5}]",      // not a whole number
        "[{\"file\": \"caf\xe9\", \"size\": 5}]",  // not UTF-8
    };
    std::string apt = aptDat("apt.dat");
    for (const char* text : unreadable) {
        writeManifest(text);
        // Every such text reads as no rows, no cut, no files and no suppression.
        const Manifest asRead = Manifest::read(folder());
        EXPECT_TRUE(asRead.rows().empty()) << text;
        EXPECT_FALSE(asRead.cutOf("a").valid) << text;
        EXPECT_TRUE(asRead.files().empty()) << text;
        EXPECT_FALSE(asRead.status().suppressed) << text;
        // A cut recorded over unreadable text replaces it with a manifest that holds just that
        // file.
        recordCut(folder(), apt, {"KSEA"}, "r1", "launcher", false);
        EXPECT_EQ(Manifest::read(folder()).files(), std::vector<std::string>{apt}) << text;
    }
}

TEST_F(ManifestTest, SavedRowsAreTheBytesOfTheWholeArrayDumpedWithItsOneSpaceIndent) {
    // Rows written row by row must match one dump of the whole array, for
    // whatever the plugin or an older launcher put into a row.
    const char* documents[] = {
        "[]",
        R"([{"file": "/x/apt.dat", "size": 5}])",
        R"([{"file": "/x/apt.dat", "icao": "K\"Q\\\n\t\u0001", "nested": {"list": [1, [], {}, [2, {"a": null}]],
             "empty": {}}, "mtime": 1.5e3, "owner": "plugin", "sig": "\u00e9\u4e2d"},
            {"file": "/y/apt.dat", "quitrestore": false, "size": 0, "deep": [[[[]]]]}, {}])",
    };
    for (const char* document : documents) {
        writeManifest(document);
        Manifest rows = Manifest::read(folder());
        // No row names this path, so the drop leaves the rows as parsed.
        rows.drop({"/not/recorded/apt.dat"});
        // The true argument makes save write the file even though no row changed; without it, an
        // unchanged manifest is left on disk as it is.
        rows.save(true);
        EXPECT_EQ(slurp(manifest()), nlohmann::json::parse(document).dump(1, ' ')) << document;
    }
}

TEST_F(ManifestTest, TheQuickReaderOfTheLaunchersOwnLayoutAgreesWithTheJsonReader) {
    // Each document as written here and as the launcher saves it: the rows
    // read without a document (where the layout allows) must be those the
    // JSON reader gives, and save the same bytes. A trailing line break is
    // no layout of the launcher's, so that text goes to the JSON reader.
    const char* documents[] = {
        "[]",
        R"([{"file": "/x/apt.dat", "size": 5, "mtime": -7, "owner": "launcher", "sig": "r1+00ab"},
            {"file": "/y/apt.dat", "icao": "KSEA"}, {"file": "/x/apt.dat", "size": 6}])",
        R"([{"file": "/x/a\"b\\c\n\t\r\b\f\u0001\u001f\u007f/apt.dat", "size": 1, "": "empty key", "~": null}])",
        R"([{"file": "/x/apt.dat", "size": 5.0}, {"file": "/x/apt.dat", "size": 1.5e3}])",
        R"([{"file": "/x/apt.dat", "size": 123456789012345678, "mtime": -123456789012345678}])",
        R"([{"file": "/x/apt.dat", "size": 1234567890123456789}])",
        R"([{"file": "/x/apt.dat", "size": 9223372036854775808}])",
        R"([{"file": "/x/apt.dat", "size": -0, "mtime": 0}])",
        R"([{"file": "/caf\u00e9/apt.dat", "size": 1}, {"file": "/\u4e2d/apt.dat"}])",
        R"([{"file": "\/x\/apt.dat", "icao": "\u0041"}])",
        R"([{"file": "/x/apt.dat", "file": "/y/apt.dat"}])",
        R"([{"file": "/x/apt.dat", "note": {"a": [1, 2]}}, {}])",
        R"([{"file": 5}])",
        R"([{"file": "/x/apt.dat", "size": "5"}])",
        R"([{"file": "/x/apt.dat", "quitrestore": true, "flag": false}])",
    };
    for (const char* document : documents) {
        // laidOut is the launcher's own layout, the one-space-indent dump that the quick reader
        // handles.
        const std::string laidOut = nlohmann::json::parse(document).dump(1, ' ');
        for (const std::string& text : {std::string(document), laidOut, laidOut + "\n", "\n" + laidOut}) {
            // Appending a line break forces the full JSON reader, which gives the reference rows
            // that the same text read without it must match.
            writeManifest(text + "\n");
            Manifest general = Manifest::read(folder());
            writeManifest(text);
            Manifest copy = Manifest::read(folder());
            // Both readers must give the same number of rows and the same fields, in the same
            // order.
            ASSERT_EQ(copy.rows().size(), general.rows().size()) << text;
            for (size_t i = 0; i < general.rows().size(); ++i) {
                EXPECT_EQ(copy.rows()[i].file, general.rows()[i].file) << text;
                EXPECT_EQ(copy.rows()[i].signature, general.rows()[i].signature) << text;
                EXPECT_EQ(copy.rows()[i].owner, general.rows()[i].owner) << text;
                EXPECT_EQ(copy.rows()[i].size, general.rows()[i].size) << text;
                EXPECT_EQ(copy.rows()[i].mtime, general.rows()[i].mtime) << text;
            }
            // Dropping the first file's rows saves the rest from either.
            const std::string first = general.rows().empty() ? std::string("none") : general.rows().front().file;
            copy.drop({first});
            copy.save(true);
            const std::string quick = slurp(manifest());
            writeManifest(text);
            general.drop({first});
            general.save(true);
            // Both the quick path and the full path must save identical bytes.
            EXPECT_EQ(quick, slurp(manifest())) << text;
        }
    }
    // The launcher's own saves are read the quick way, with their texts.
    writeManifest("[]");
    // recordCut writes the launcher's layout, so the quick reader must accept it and return one
    // text per row.
    recordCut(folder(), aptDat("apt.dat"), {"KSEA", "KBFI"}, "r1", "launcher", true);
    std::vector<ManifestRow> ownRows;
    std::vector<std::string> ownTexts;
    ASSERT_TRUE(readLaidOutManifest(slurp(manifest()), ownRows, ownTexts));
    EXPECT_EQ(ownTexts.size(), 2u);
    ASSERT_EQ(Manifest::read(folder()).rows().size(), 2u);
    // A row read the quick way keeps no parsed value in stored.
    EXPECT_TRUE(Manifest::read(folder()).rows()[1].stored.is_null());
}

// Read up to the NUL, "/tmp/victim.txt\0" named /tmp/victim.txt, and so did
// the name of its backup: a restore took the file for its own backup and
// deleted it.
TEST_F(ManifestTest, ARowWhoseFileHoldsANulByteIsRefusedInEveryLayout) {
    // The two refused rows hold a NUL escape, one at the end of the file name and one in the
    // middle. Only the first row survives, in both layouts.
    const std::string document = R"([{"file": "/x/apt.dat", "icao": "KSEA", "size": 5},
        {"file": "/tmp/victim.txt\u0000", "icao": "KBFI", "size": 5}, {"file": "/y/apt.dat\u0000/z", "size": 1}])";
    // Explicit lengths keep the NUL and what follows it in the expected strings; building them
    // from a plain literal would stop at the NUL.
    const std::vector<std::string> refused = {std::string("/tmp/victim.txt\0", 16), std::string("/y/apt.dat\0/z", 13)};
    const std::string laidOut = nlohmann::json::parse(document).dump(1, ' ');
    for (const std::string& text : {document, laidOut}) {
        writeManifest(text);
        Manifest copy = Manifest::read(folder());
        ASSERT_EQ(copy.rows().size(), 1u) << text;
        EXPECT_EQ(copy.rows()[0].file, "/x/apt.dat");
        // refusedFiles lists the refused paths in document order, each with its NUL.
        EXPECT_EQ(copy.refusedFiles(), refused);
        // The next save leaves them out.
        EXPECT_TRUE(copy.save());
        // Once the file is saved without them, a fresh read refuses nothing.
        EXPECT_TRUE(Manifest::read(folder()).refusedFiles().empty());
        EXPECT_EQ(Manifest::read(folder()).files(), std::vector<std::string>{"/x/apt.dat"});
    }
}

TEST_F(ManifestTest, RecordingAFileAgainReplacesItsRowsAtTheEnd) {
    std::string a = aptDat("a.dat");
    std::string b = aptDat("b.dat");
    recordCut(folder(), a, {"A1", "A2"}, "r1", "launcher", true);
    recordCut(folder(), b, {"B1"}, "r1", "launcher", true);
    recordCut(folder(), a, {"A3"}, "r2", "launcher", false);
    // Recording a again removes both of its earlier rows and appends the new one after b's, so the
    // file order becomes b, then a.
    nlohmann::json rows = manifestOnDisk(folder());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["icao"], "B1");
    EXPECT_EQ(rows[1]["icao"], "A3");
    EXPECT_EQ(rows[1]["sig"], "r2");
    EXPECT_EQ(Manifest::read(folder()).files(), (std::vector<std::string>{b, a}));
}

TEST_F(ManifestTest, TheFirstRowOfAPathDecidesItsRecord) {
    // p has two rows with different sizes and mtimes, and only the first counts. x has size 0, and
    // q has no size.
    writeManifest(R"([{"file":"x","size":0,"mtime":9},{"file":"p","size":10,"mtime":20},
                      {"file":"p","size":11,"mtime":21},{"file":"q","mtime":5}])");
    const Manifest rows = Manifest::read(folder());
    CutRecord p = rows.cutOf("p");
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.size, 10);
    EXPECT_EQ(p.mtime, 20);
    EXPECT_FALSE(rows.cutOf("x").valid);  // size 0 records no cut
    EXPECT_FALSE(rows.cutOf("q").valid);  // nor does a missing size
    EXPECT_FALSE(rows.cutOf("P").valid);  // paths compare case-sensitively
    // A folder with no manifest reads as empty, so no cut is found.
    EXPECT_FALSE(Manifest::read(dir / "nowhere").cutOf("p").valid);
}

TEST_F(ManifestTest, DroppingRowsKeepsTheOthersInOrderAndSavesOnlyWhenAsked) {
    writeManifest(R"([{"file":"a","icao":"1"},{"file":"b","icao":"2"},{"file":"a","icao":"3"},{"file":"c"}])");
    Manifest rows = Manifest::read(folder());
    // drop returns true because both rows of a were removed, even though they are not next to each
    // other.
    EXPECT_TRUE(rows.drop({"a"}));
    // files() lists each file once in order of first appearance, so a, b, a, c gives a, b, c.
    EXPECT_EQ(Manifest::read(folder()).files(), (std::vector<std::string>{"a", "b", "c"}));  // not saved yet
    EXPECT_TRUE(rows.save());
    EXPECT_EQ(Manifest::read(folder()).files(), (std::vector<std::string>{"b", "c"}));

    // A manifest that parses but is not an array reads as no rows.
    writeManifest("{\"not\": \"rows\"}");
    Manifest none = Manifest::read(folder());
    EXPECT_FALSE(none.drop({"a"}));
    // With nothing dropped, save succeeds without touching the text; save(true) then writes the
    // empty array over it.
    EXPECT_TRUE(none.save());
    EXPECT_EQ(slurp(manifest()), "{\"not\": \"rows\"}");
    EXPECT_TRUE(none.save(true));
    EXPECT_EQ(slurp(manifest()), "[]");
}

TEST_F(ManifestTest, RowsKeepTheKeysTheLauncherDoesNotReadWhenOthersAreDropped) {
    // The note key is not one the launcher reads, yet it must be saved back with its row.
    writeManifest(R"([{"file":"a","icao":"1","note":"the plugin's"},{"file":"b"}])");
    Manifest rows = Manifest::read(folder());
    EXPECT_TRUE(rows.dropIf([](const ManifestRow& row) { return row.file == "b"; }));
    EXPECT_TRUE(rows.save());
    EXPECT_EQ(slurp(manifest()), "[\n {\n  \"file\": \"a\",\n  \"icao\": \"1\",\n  \"note\": \"the plugin's\"\n }\n]");
    // dropIf returns false when no row matched.
    EXPECT_FALSE(rows.dropIf([](const ManifestRow&) { return false; }));
}

TEST_F(ManifestTest, TheSummaryCountsRowsAndFiles) {
    writeManifest(R"([{"file":"a","icao":"1","sig":""},{"file":"a","icao":"2","sig":"r9"},
                      {"icao":"3","owner":"launcher","sig":"r10"}])");
    // airportCount counts all 3 rows. fileCount counts distinct files, with the missing one
    // counted once. mapRevision comes out as r9 even though the first row's sig is empty.
    SuppressionStatus status = Manifest::read(folder()).status();
    EXPECT_TRUE(status.suppressed);
    EXPECT_EQ(status.airportCount, 3);
    EXPECT_EQ(status.fileCount, 2);  // "a" and the missing file
    EXPECT_EQ(status.mapRevision, "r9");
    EXPECT_EQ(status.owner, "plugin");  // the first row has no owner
    // files() leaves out the row that has no file.
    EXPECT_EQ(Manifest::read(folder()).files(), std::vector<std::string>{"a"});

    // An empty owner on the first row does not decide the owner; the later row's launcher is
    // reported.
    writeManifest(R"([{"file":"a","owner":""},{"file":"a","owner":"launcher"}])");
    EXPECT_EQ(Manifest::read(folder()).status().owner, "launcher");
    // An empty array means no suppression and an empty owner.
    writeManifest("[]");
    SuppressionStatus none = Manifest::read(folder()).status();
    EXPECT_FALSE(none.suppressed);
    EXPECT_EQ(none.owner, "");
}

TEST_F(ManifestTest, PathsThatAreNotUtf8StayValidJsonAndMatchThemselves) {
    // The name has a Latin-1 byte next to a UTF-8 letter, and the airport code has a byte that is
    // never valid UTF-8.
    std::string odd = aptDat("caf\xe9 \xc3\xa9.dat");
    recordCut(folder(), odd, {"K\xff"}, "r1", "launcher", true);
    std::string text = slurp(manifest());
    // Parsed without exceptions: is_discarded would be true if the text were not valid JSON.
    EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded());
    Manifest rows = Manifest::read(folder());
    // Lookup, files() and drop all use the original bytes, so the stored text must decode back to
    // them exactly.
    EXPECT_TRUE(rows.cutOf(odd).valid);
    EXPECT_EQ(rows.files(), std::vector<std::string>{odd});
    EXPECT_TRUE(rows.drop({odd}));
    EXPECT_TRUE(rows.save());
}

TEST_F(ManifestTest, ASaveThatFailsAtAnyStepLeavesThePreviousManifest) {
    std::string a = aptDat("a.dat");
    std::string b = aptDat("b.dat");
    recordCut(folder(), a, {"A"}, "r1", "launcher", true);
    const std::string before = slurp(manifest());
    // Each run records b on top of a, with a fault injected at one step.
    forEachFault([&] { recordCut(folder(), b, {"B"}, "r1", "launcher", true); },
                 [&](const FaultInjector& fault) {
                     std::vector<std::string> files = Manifest::read(folder()).files();
                     // After any fault, the manifest lists a alone or a then b, never a broken or
                     // emptied file.
                     EXPECT_TRUE(files == std::vector<std::string>{a} || files == (std::vector<std::string>{a, b}))
                         << fault.describe();
                     EXPECT_TRUE(leftoverExplained(temporaryFilesUnder(folder()), fault)) << fault.describe();
                     // Puts the earlier manifest back before the next run.
                     writeManifest(before);
                 });
}

TEST_F(ManifestTest, APassesCopySaysWhatTheFileSaysAfterASaveFailsAtAnyStep) {
    // The pass records every file on one copy and checks its work against
    // it: a save that failed must not leave rows there the file lacks.
    std::string a = aptDat("a.dat");
    std::string b = aptDat("b.dat");
    recordCut(folder(), a, {"A"}, "r1", "launcher", true);
    const std::string before = slurp(manifest());
    // One copy is read before all runs and kept across them, the way a pass keeps its copy.
    Manifest copy = Manifest::read(folder());
    forEachFault(
        [&] {
            copy.record(b, {"B1", "B2"}, "r1", "launcher", true);
            copy.save();
        },
        [&](const FaultInjector& fault) {
            // After the save, the copy must list the same files and the same number of rows as the
            // file on disk, whether or not the save went through.
            EXPECT_EQ(copy.files(), Manifest::read(folder()).files()) << fault.describe();
            EXPECT_EQ(copy.rows().size(), Manifest::read(folder()).rows().size()) << fault.describe();
            // What the copy saves next is the file plus the change, never a row lost or made up.
            copy.record(a, {"A2"}, "r2", "launcher", true);
            copy.save();
            const std::vector<std::string> files = Manifest::read(folder()).files();
            // The file ends up as a alone when b never reached it, or as b then a, because
            // recording a again moves it to the end.
            EXPECT_TRUE(files == std::vector<std::string>{a} || files == (std::vector<std::string>{b, a}))
                << fault.describe();
            writeManifest(before);
            // Rereading from the restored file makes every run start from the same copy.
            copy = Manifest::read(folder());
        });
}

}  // namespace

}  // namespace varonel
