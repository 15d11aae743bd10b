#pragma once
// A small world for the pass tests: an X-Plane folder with hand-written
// airports, a stand-in server with its data folder, and a log of our own.
//
// Every airport block holds one taxiway of three lit segments running east.
// The base map's lead-on line covers the first segment (one split), a
// publisher's map covers the middle one (two splits), so the output shows
// which geometry was used.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "engine/geometry_db.h"
#include "packs/matching.h"
#include "pass/suppression_pass.h"
#include "scenery/restore.h"
#include "tests/pass/base_map_packs.h"
#include "tests/support/devserver.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

inline std::string airportBlock(const std::string& icao) {
    return "1 1900 0 0 " + icao +
           " Test field\n"
           "1302 icao_code " +
           icao +
           "\n"
           "120 taxiway A\n"
           "111 47.0 11.000 1 101\n"
           "111 47.0 11.001 1 101\n"
           "111 47.0 11.002 1 101\n"
           "115 47.0 11.003\n";
}

// An airport block with lights nowhere near any published line.
inline std::string unlitAirportBlock(const std::string& icao) {
    return "1 1900 0 0 " + icao + " Quiet field\n120 edge\n111 48.0 12.0 1 102\n115 48.0 12.01\n";
}

inline std::string aptDat(const std::vector<std::string>& blocks) {
    std::string text = "I\n1200 Version - hand made\n\n";
    for (const std::string& block : blocks) text += block + "\n";
    return text + "99\n";
}

inline nlohmann::json baseLead() { return nlohmann::json::parse("[[[47.0, 11.000], [47.0, 11.001]]]"); }
inline nlohmann::json publisherLead() { return nlohmann::json::parse("[[[47.0, 11.001], [47.0, 11.002]]]"); }

// An airport of the geometry document: the base lead-on line and a lead-on
// line for each named publisher.
inline nlohmann::json airportGeometry(const std::vector<std::string>& publishers = {}) {
    nlohmann::json airport = {{"lead", baseLead()}};
    for (const std::string& name : publishers) airport["variants"][name] = {{"lead", publisherLead()}};
    return airport;
}

struct PassWorld {
    XPlaneFolder xp;
    TempFolder data;
    std::unique_ptr<DevServer> server;
    GeometryDb db;
    std::vector<std::string> log;
    LogSink sink = [this](const std::string& line) { log.push_back(line); };

    std::string root() const { return xp.root(); }
    std::string plugin() const { return xp.pluginFolder(); }

    void geometry(const std::string& rev, const nlohmann::json& airports) {
        nlohmann::json document = {{"rev", rev}, {"airports", airports}};
        data.write("geometry.json", document.dump());
        db = GeometryDb{};
        ASSERT_TRUE(readGeometryDb(document, db));
    }
    void publishers(const std::string& icao, const std::vector<std::string>& names) {
        data.write("publishers/" + icao + ".json", nlohmann::json{{"publishers", names}}.dump());
    }
    ServerEndpoint endpoint() {
        if (!server) server = std::make_unique<DevServer>(data.path());
        EXPECT_TRUE(server->running()) << server->failure();
        return server->endpoint();
    }
    std::vector<PackAirport> match(const ServerEndpoint& at) {
        return matchPacks({root(), plugin()}, db.airports, at, sink).packs;
    }
    // Matches the packs against the server and runs the pass.
    PassResult pass(bool useServer = true) {
        ServerEndpoint at = useServer ? endpoint() : ServerEndpoint{"", 0};
        std::vector<PackAirport> packs = match(at);
        log.clear();
        return runSuppressionPass({root(), plugin()}, db, packs, {true, at}, {sink, {}, nullptr});
    }
    // The global file and six packs of one airport each: the packs are cut
    // side by side, the global file alone after them.
    void layPacksCutSideBySide() {
        const std::vector<std::string> airports = {"LOWI", "LOWS", "LOWG", "LOWK", "LOWL", "LOWZ"};
        nlohmann::json document = {{"LOWW", airportGeometry()}};
        for (const std::string& airport : airports) document[airport] = airportGeometry();
        geometry("r1", document);
        xp.writeGlobal(aptDat({airportBlock("LOWW")}));
        for (const std::string& airport : airports) xp.addPack("Pack " + airport, aptDat({airportBlock(airport)}));
    }
    // The pass with every pack's airports on the base map, without a server.
    PassResult passOnBaseMaps() {
        log.clear();
        return runSuppressionPass({root(), plugin()}, db, baseMapPacks(root()), {true, ServerEndpoint{"", 0}},
                                  {sink, {}, nullptr});
    }
    bool logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
    std::string logText() const {
        std::string text;
        for (const std::string& l : log) text += l + "\n";
        return text;
    }

    // Every file of the scenery folders with its content.
    std::map<std::string, std::string> scenery() const {
        std::map<std::string, std::string> files = filesUnder(xp.temp / "Custom Scenery");
        files.merge(filesUnder(xp.temp / "Global Scenery"));
        return files;
    }
    // The same by each file's path below the world's folder, so worlds compare.
    std::map<std::string, std::string> sceneryByName() const {
        std::map<std::string, std::string> files;
        for (auto& [path, content] : scenery()) files[path.substr(xp.temp.path().size())] = content;
        return files;
    }
    // Restores everything and checks that the scenery is as it was.
    void expectRestoredTo(const std::map<std::string, std::string>& before) const {
        RestoreReport report = restoreAll({root(), plugin()});
        EXPECT_EQ(report.failures, 0);
        EXPECT_EQ(scenery(), before);
        EXPECT_FALSE(exists(plugin() + "/vrn_taken.json"));
    }
};

}  // namespace varonel
