/*
 * Checks that taxi networks served alongside a pass darken taxiway centreline lights only in the
 * apt.dat they were drawn for, that a failing server costs only the networks, that pack files cut
 * side by side are logged and signed in their own order, and that all network fetches of a pass
 * share one time limit. Each test lays out geometry, publishers, apt.dat files and served data on
 * a PassWorld, runs pass() or loadTaxiNetworks directly, then compares the log, the rewritten
 * apt.dat, the manifest rows and the restored scenery.
 */
#include <gtest/gtest.h>

#include "pass/taxi_networks.h"
#include "scenery/manifest.h"
#include "tests/pass/pass_world.h"
#include "tests/support/manifest_file.h"

namespace varonel {

namespace {

// A network of one edge along the taxiway's last segment.
std::string network(const std::string& geom, const std::string& pubRev) {
    // An empty geom is logged as "[canonical]" and "publisher" as the publisher's own network, as
    // the expected lines of the first test show; the single edge n1 to n2 runs from 11.002 to
    // 11.003.
    nlohmann::json doc = {{"available", true},
                          {"geom", geom},
                          {"pubRev", pubRev},
                          {"nodes", {{"n1", {47.0, 11.002}}, {"n2", {47.0, 11.003}}}},
                          {"edges", {{{"a", "n1"}, {"b", "n2"}}}}};
    return doc.dump();
}

// Global: EDDM and LOWW; pack "Aerosoft - LOWI" matched to Aerosoft's map.
// LOWW has a canonical network, LOWI one drawn on Aerosoft's map, EDDM only
// one drawn on a publisher's map, which the global file cannot use.
struct NetworkWorld : PassWorld {
    // Path returned by addPack, needed because the expected log lines name the pack's apt.dat by
    // its full path.
    std::string pack;
    NetworkWorld() {
        // Only LOWI's geometry carries a publisher, so only the Aerosoft pack has a map that a
        // publisher-drawn network can match.
        geometry("r1",
                 {{"LOWI", airportGeometry({"Aerosoft"})}, {"LOWW", airportGeometry()}, {"EDDM", airportGeometry()}});
        publishers("LOWI", {"Aerosoft"});
        xp.writeGlobal(aptDat({airportBlock("EDDM"), airportBlock("LOWW")}));
        pack = xp.addPack("Aerosoft - LOWI", aptDat({airportBlock("LOWI")}));
        // EDDM is listed both without a publisher and with Northwind, yet its served net.json is
        // marked "publisher", so the global file logs it as published but not for this scenery.
        data.write("ftg/airports.json", R"({"airports": [
            {"platform": "xplane", "icao": "LOWW"},
            {"platform": "xplane", "icao": "LOWI", "publisher": "Aerosoft"},
            {"platform": "xplane", "icao": "EDDM"},
            {"platform": "xplane", "icao": "EDDM", "publisher": "Northwind"}]})");
        // LOWW's empty geom makes its network canonical, usable by the global file.
        data.write("ftg/LOWW/net.json", network("", "pub-7"));
        data.write("ftg/LOWI/Aerosoft.json", network("publisher", "aero-3"));
        data.write("ftg/EDDM/net.json", network("publisher", "northwind-1"));
    }
};

}  // namespace

// The expected global count of 3 exclusions is LOWW's first and last segment plus EDDM's first;
// the network adds LOWW's last segment only.
TEST(TaxiNetworks, ANetworkDarkensTheCentrelineOnlyInTheSceneryItWasDrawnFor) {
    NetworkWorld world;
    // Snapshot of the scenery before the pass, later compared by expectRestoredTo.
    auto before = world.scenery();
    PassResult result = world.pass();
    ASSERT_TRUE(result.ok) << result.message;
    // Each network line comes just before the file it is applied to, so the pack's LOWI line
    // precedes the pack, and EDDM and LOWW precede the global file.
    EXPECT_EQ(
        world.log,
        (std::vector<std::string>{
            "   LOWI: FTG network 1 edge(s) [Aerosoft's network] - its taxiway centreline lights go with the pass",
            "   " + world.pack + "  - 1 airport(s), 1 exclusion(s)  [Aerosoft's map]",
            "   EDDM: FTG network published, but not for this scenery - taxiway lights left alone",
            "   LOWW: FTG network 1 edge(s) [canonical] - its taxiway centreline lights go with the pass",
            "   " + world.xp.globalAptDat() + "  - 2 airport(s), 3 exclusion(s)",
        }));
    // LOWW loses its first and last segment, EDDM only its first.
    EXPECT_NE(slurp(world.xp.globalAptDat())
                  .find("1302 icao_code LOWW\n120 taxiway A\n111 47.0 11.000 1\n115 47.0 11.001\n120 taxiway A\n"
                        "111 47.0 11.001 1 101\n115 47.0 11.002\n120 taxiway A\n111 47.0 11.002 1\n115 47.0 11.003\n"),
              std::string::npos);

    // Each file carries the networks taken in up to its own cut.
    nlohmann::json rows = manifestOnDisk(world.plugin());
    // One row per airport cut: LOWI in the pack, then the global file's two.
    ASSERT_EQ(rows.size(), 3u);
    // The pack's row signs only the LOWI network, while both global rows share a signature that
    // also takes in LOWW's network.
    EXPECT_EQ(rows[0]["sig"], "r1+12460ebd0e52");
    EXPECT_EQ(rows[1]["sig"], "r1+a966320ad639");
    EXPECT_EQ(rows[2]["sig"], "r1+a966320ad639");
    world.expectRestoredTo(before);
}

// Each case fails one endpoint; the pass must still succeed and log the loss.
TEST(TaxiNetworks, AServerThatFailsTheNetworksCostsOnlyTheNetworks) {
    struct Case {
        const char* faults;
        std::vector<std::string> lines;
    };
    // The first two cases break the airport list, the third only LOWW's network, so every case
    // must leave LOWW's lights lit.
    const Case cases[] = {
        {R"({"/api/ftg/airports": {"mode": "status", "status": 500}})",
         {"!! could not read the FTG airport list (no answer from 127.0.0.1) - taxi networks left lit"}},
        {R"({"/api/ftg/airports": {"mode": "garbage"}})",
         {"!! could not read the FTG airport list (could not read the FTG airport list) - taxi networks left lit"}},
        {R"({"/api/ftg/LOWW/net": {"mode": "status", "status": 404}})", {"!! FTG network LOWW: no answer for LOWW"}},
    };
    for (const Case& c : cases) {
        // Labels any failure below with the faults JSON of the case.
        SCOPED_TRACE(c.faults);
        NetworkWorld world;
        // Faults are set on the server after endpoint() has been called.
        world.endpoint();
        world.server->setFaults(c.faults);
        PassResult result = world.pass();
        ASSERT_TRUE(result.ok) << result.message;
        for (const std::string& line : c.lines) EXPECT_TRUE(world.logged(line)) << world.logText();
        // No LOWW network line in any case, so LOWW's centreline lights are left alone.
        for (const std::string& line : world.log) EXPECT_EQ(line.find("LOWW: FTG network"), std::string::npos) << line;
    }
}

// Two Aerosoft packs cut side by side must sign as if cut one after another, each taking in only
// the networks up to its own cut.
TEST(TaxiNetworks, PackFilesCutSideBySideAreToldAndSignedInTheirOwnOrder) {
    PassWorld world;
    world.geometry("r1", {{"LOWI", airportGeometry({"Aerosoft"})},
                          {"LOWS", airportGeometry({"Aerosoft"})},
                          {"LOWW", airportGeometry()}});
    world.publishers("LOWI", {"Aerosoft"});
    world.publishers("LOWS", {"Aerosoft"});
    world.xp.writeGlobal(aptDat({airportBlock("LOWW")}));
    const std::string innsbruck = world.xp.addPack("Aerosoft - LOWI", aptDat({airportBlock("LOWI")}));
    const std::string salzburg = world.xp.addPack("Aerosoft - LOWS", aptDat({airportBlock("LOWS")}));
    world.data.write("ftg/airports.json", R"({"airports": [
        {"platform": "xplane", "icao": "LOWI", "publisher": "Aerosoft"},
        {"platform": "xplane", "icao": "LOWS", "publisher": "Aerosoft"}]})");
    world.data.write("ftg/LOWI/Aerosoft.json", network("publisher", "aero-3"));
    world.data.write("ftg/LOWS/Aerosoft.json", network("publisher", "aero-4"));
    auto before = world.scenery();

    PassResult result = world.pass();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(
        world.log,
        (std::vector<std::string>{
            "   LOWI: FTG network 1 edge(s) [Aerosoft's network] - its taxiway centreline lights go with the pass",
            "   " + innsbruck + "  - 1 airport(s), 1 exclusion(s)  [Aerosoft's map]",
            "   LOWS: FTG network 1 edge(s) [Aerosoft's network] - its taxiway centreline lights go with the pass",
            "   " + salzburg + "  - 1 airport(s), 1 exclusion(s)  [Aerosoft's map]",
            "   " + world.xp.globalAptDat() + "  - 1 airport(s), 1 exclusion(s)",
        }));
    // The first pack's row carries only the network taken in for it, as when
    // the files were cut one after another.
    nlohmann::json rows = manifestOnDisk(world.plugin());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["icao"], "LOWI");
    // The same signature as the pack row of the first test, since both carry only LOWI's aero-3
    // network on revision r1.
    EXPECT_EQ(rows[0]["sig"], "r1+12460ebd0e52");
    EXPECT_EQ(rows[1]["icao"], "LOWS");
    // LOWS's row also takes in the LOWS network, so it differs from LOWI's.
    EXPECT_NE(rows[1]["sig"], rows[0]["sig"]);
    // The global file adds no network, so it keeps LOWS's signature.
    EXPECT_EQ(rows[2]["sig"], rows[1]["sig"]);
    world.expectRestoredTo(before);
}

TEST(TaxiNetworks, TheNetworksOfOnePassShareOneTimeLimit) {
    // Four airports, each network dripping in: every answer alone would keep
    // just inside its own limits for many seconds.
    PassWorld world;
    std::string list;
    for (const char* icao : {"EDDA", "EDDB", "EDDC", "EDDD"}) {
        // Joins the entries with a comma before every one but the first.
        list += std::string(list.empty() ? "" : ",") + R"({"platform": "xplane", "icao": ")" + icao + "\"}";
        world.data.write(std::string("ftg/") + icao + "/net.json", network("", "pub-1"));
    }
    world.data.write("ftg/airports.json", R"({"airports": [)" + list + "]}");
    const ServerEndpoint at = world.endpoint();
    world.server->setFaults(
        R"({"/api/ftg/EDDA/net": {"mode": "drip", "ms": 100}, "/api/ftg/EDDB/net": {"mode": "drip", "ms": 100},
                               "/api/ftg/EDDC/net": {"mode": "drip", "ms": 100}, "/api/ftg/EDDD/net": {"mode": "drip", "ms": 100}})");

    // All four networks share the 2000 ms budget, which matches the "2 s" in the expected log
    // line.
    TaxiNetworks networks = loadTaxiNetworks(at, world.sink, nullptr, 2000);
    // The airport list itself is read in full even though the networks run out of time.
    ASSERT_EQ(networks.airports.size(), 4u);
    PassHash hash;
    for (const char* icao : {"EDDA", "EDDB", "EDDC", "EDDD"}) {
        AirportGeometry geometry;
        // No network was fetched, so applying one adds no network lines.
        applyTaxiNetwork(networks, icao, true, "", geometry, hash, world.sink);
        EXPECT_TRUE(geometry.networkLines.empty()) << icao;
    }
    int asked = 0;
    // Counts the requests that asked for a network.
    for (const SeenRequest& r : world.server->requests()) asked += r.target.find("/net?") != std::string::npos;
    EXPECT_EQ(asked, 1) << "once the time is used up, no network is asked for";
    EXPECT_EQ(world.log,
              std::vector<std::string>{"!! the taxi networks took longer than 2 s together - the rest are left lit"})
        << world.logText();
}

}  // namespace varonel
