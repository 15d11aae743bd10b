#pragma once
// A small installation for the matching tests: the global LOWI;
// "Aerosoft - LOWI Mountain" with LOWI and an airport the maps do not know;
// "Other - Austria" with LOWI again and LOWG; and a stand-in server that
// lists publishers for both airports.
#include <string>
#include <vector>

#include "packs/matching.h"
#include "tests/support/devserver.h"
#include "tests/support/xplane_folder.h"

namespace varonel {

inline std::string identsAptDat(const std::vector<std::string>& idents) {
    std::string text = "I\n1200 Version\n\n";
    for (const std::string& ident : idents) text += "1 100 0 0 " + ident + " Field\n";
    return text + "99\n";
}

struct MatchWorld {
    XPlaneFolder xp;
    TempFolder data;
    DevServer server{data.path()};
    DatabaseAirports airports;
    std::vector<std::string> log;
    LogSink sink = [this](const std::string& line) { log.push_back(line); };

    MatchWorld() {
        airports["LOWI"].leadLines = {{{47, 11}, {47, 11.1}}};
        airports["LOWG"].leadLines = {{{47, 11}, {47, 11.1}}};
        data.write("publishers/LOWI.json", R"({"publishers": ["Digital Design", "Aerosoft"]})");
        data.write("publishers/LOWG.json", R"({"publishers": []})");
        xp.writeGlobal(identsAptDat({"LOWI"}));
        xp.addPack("Aerosoft - LOWI Mountain", identsAptDat({"LOWI", "ZZZZ", "LOWI"}));
        xp.addPack("Other - Austria", identsAptDat({"LOWI", "LOWG"}));
        xp.addIniLine("SCENERY_PACK Custom Scenery/Aerosoft - LOWI Mountain/");
    }
    MatchResult match(const ServerEndpoint& at) {
        return matchPacks({xp.root(), xp.pluginFolder()}, airports, at, sink);
    }
    int publisherRequests(const std::string& icao) const {
        int n = 0;
        for (const SeenRequest& request : server.requests())
            n += request.target == "/api/scenery/publishers?icao=" + icao + "&platform=xplane";
        return n;
    }
};

}  // namespace varonel
