// The endpoints' answers as the launcher reads them, served by the stand-in
// server from files the tests write.
#include <gtest/gtest.h>

#include "net/server_api.h"
#include "tests/support/devserver.h"

namespace varonel {

namespace {

// Letters, digits and the four marks ~-._ pass through unchanged. Every other byte becomes %XX
// with uppercase hex, including space, slash, the query marks, "%" itself and bytes above 127. For
// example, "AB/C" becomes "AB%2FC".
TEST(PercentEscape, KeepsUnreservedBytesAndEscapesTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"EDDF", "EDDF"},
        {"AB/C", "AB%2FC"},
        {"a b~-._", "a%20b~-._"},
        {"&=?#%", "%26%3D%3F%23%25"},
        {"\xC3\xA9", "%C3%A9"},
    };
    // On failure the raw text is printed, which names the failing case.
    for (const auto& [text, escaped] : cases) EXPECT_EQ(percentEscape(text), escaped) << text;
}

TEST(IsNewerVersion, ComparesTheFirstThreeNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.10", "1.0.9", true},   {"1.0.9", "1.0.10", false},  {"1.0.2", "1.0.2", false},
        {"", "0.0.0", false},        {"1.2.3.9", "1.2.3", false}, {"build 2", "1.9.9", true},
        {"1.10", "1.9", true},       {"v1.2", "1.1.9", true},     {"01.02", "1.2.0", false},
        {"1.99999999999999999999", "1.2", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isNewerVersion(c.a, c.b), c.newer) << c.a << " against " << c.b;
}

// Each test gets a fresh TempFolder and a DevServer serving answers from files written into it.
// SetUp stops the test, with the server's own failure text, if the server did not start.
struct ServerApiTest : ::testing::Test {
    TempFolder data;
    std::unique_ptr<DevServer> server;
    void SetUp() override {
        server = std::make_unique<DevServer>(data.path());
        ASSERT_TRUE(server->running()) << server->failure();
    }
    // Returns the target of the most recent request the server recorded, or "" when none was made.
    // Tests use it to pin the exact path and query the client built.
    std::string lastTarget() const {
        auto seen = server->requests();
        return seen.empty() ? "" : seen.back().target;
    }
};

// Extra members are ignored. A non-string url or sig becomes "" while the answer still counts. An
// empty or non-string version, or a non-object answer, means nothing is published. A NUL escape in
// any field refuses the whole answer. An unparsable body, an empty body and a 404 each give their
// own listed message.
TEST_F(ServerApiTest, VersionAnswers) {
    struct Case {
        const char* answer;  // nullptr: no such file (404)
        bool ok;
        VersionInfo info;
        std::string message;
    };
    const Case cases[] = {
        {R"({"version": "1.0.3", "url": "/xplane/p.tgz", "sig": "c2ln", "extra": 1})", true,
         {"1.0.3", "/xplane/p.tgz", "c2ln"}, ""},
        {R"({"version": "1.0.3", "url": 7, "sig": 7})", true, {"1.0.3", "", ""}, ""},
        {R"({"version": "", "url": "/x"})", false, {}, "no version published for xplane"},
        {R"({"version": "1.0.3\u0000/../x", "url": "/x"})", false, {},
         "the version answer for xplane holds a NUL byte - refused"},
        {R"({"version": "1.0.3", "url": "/xplane/p.tgz\u0000.sig"})", false, {},
         "the version answer for xplane holds a NUL byte - refused"},
        {R"({"version": 103})", false, {}, "no version published for xplane"},
        {R"(["1.0.3"])", false, {}, "no version published for xplane"},
        {"<html>", false, {}, "could not read the version answer"},
        {"", false, {}, "no answer from 127.0.0.1"},
        {nullptr, false, {}, "no answer from 127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "(no file)");
        // The file is removed first, so a nullptr case really gets a 404 instead of the previous
        // case's answer.
        removeFile(data / "version/xplane.json");
        if (c.answer) data.write("version/xplane.json", c.answer);
        VersionInfo info;
        std::string message;
        EXPECT_EQ(fetchVersionInfo(server->endpoint(), "xplane", info, message), c.ok);
        // The query is the same for every case, with the platform argument as its value.
        EXPECT_EQ(lastTarget(), "/api/version?pub=1&platform=xplane");
        // Fields are compared only on success and the message only on failure, so neither is
        // pinned on the other path.
        if (c.ok) {
            EXPECT_EQ(info.version, c.info.version);
            EXPECT_EQ(info.url, c.info.url);
            EXPECT_EQ(info.sig, c.info.sig);
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

// Non-string entries are dropped, while order and duplicates are kept. A "publishers" member that
// is not an array, or is missing, or a top-level array, still succeeds with an empty list. Only
// JSON that fails to parse makes the call fail.
TEST_F(ServerApiTest, PublisherLists) {
    struct Case {
        const char* answer;
        bool ok;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {R"({"publishers": ["A", 1, "B", "A"]})", true, {"A", "B", "A"}},
        {R"({"publishers": "A"})", true, {}},
        {R"({"other": ["A"]})", true, {}},
        {R"(["A"])", true, {}},
        {R"({"publishers": [)", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        data.write("publishers/EDDF.json", c.answer);
        // names starts non-empty. Every case, failures included, expects exactly c.names, so the
        // call replaces what the vector held.
        std::vector<std::string> names = {"stale"};
        std::string message;
        EXPECT_EQ(fetchPublishers(server->endpoint(), "EDDF", names, message), c.ok);
        EXPECT_EQ(names, c.names);
        if (!c.ok) {
            EXPECT_EQ(message, "EDDF: could not read the publisher list");
        }
    }
}

// The slash is escaped, so the code stays one query value, and platform=xplane follows it.
TEST_F(ServerApiTest, AnAirportCodeIsEscapedInThePublisherQuery) {
    std::vector<std::string> names;
    std::string message;
    EXPECT_TRUE(fetchPublishers(server->endpoint(), "AB/C", names, message));
    EXPECT_EQ(lastTarget(), "/api/scenery/publishers?icao=AB%2FC&platform=xplane");
}

// Only xplane entries with a non-empty string icao are kept. Each one adds its icao and an
// icao+separator+publisher pair, with an empty publisher when none is given. Entries missing
// platform or icao, or with another platform, are skipped; the msfs entry is skipped even with a
// numeric icao. A wrong type inside an xplane entry, a non-string platform or a non-object entry
// fails the whole list.
TEST_F(ServerApiTest, AirportsWithANetwork) {
    // KEY_SEPARATOR is made into a one-character string, so the expected pairs can be spelled by
    // concatenation.
    const std::string SEP(1, KEY_SEPARATOR);
    struct Case {
        const char* answer;
        bool ok;
        std::set<std::string> icaos;
        std::set<std::string> pairs;
        std::string message;
    };
    const Case cases[] = {
        {R"({"airports": [
            {"platform": "xplane", "icao": "EDDF", "publisher": "Aerosoft"},
            {"platform": "xplane", "icao": "EDDF"},
            {"platform": "xplane", "icao": "EDDM", "extra": 1},
            {"icao": "LOWW"},
            {"platform": "xplane"},
            {"platform": "xplane", "icao": ""},
            {"platform": "msfs", "icao": 5}]})",
         true, {"EDDF", "EDDM"}, {"EDDF" + SEP + "Aerosoft", "EDDF" + SEP, "EDDM" + SEP}, ""},
        {R"({"airports": [{"platform": "xplane", "icao": 5}]})", false, {}, {}, "could not read the FTG airport list"},
        {R"({"airports": [{"platform": 1, "icao": "EDDF"}]})", false, {}, {}, "could not read the FTG airport list"},
        {R"({"airports": ["EDDF"]})", false, {}, {}, "could not read the FTG airport list"},
        {"not json", false, {}, {}, "could not read the FTG airport list"},
        {R"({"airports": {}})", false, {}, {}, "no airport list"},
        {R"([{"platform": "xplane", "icao": "EDDF"}])", false, {}, {}, "no airport list"},
        {"", false, {}, {}, "no answer from 127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        data.write("ftg/airports.json", c.answer);
        std::set<std::string> icaos, pairs;
        std::string message;
        EXPECT_EQ(fetchFtgAirports(server->endpoint(), icaos, pairs, message), c.ok);
        if (c.ok) {
            EXPECT_EQ(icaos, c.icaos);
            EXPECT_EQ(pairs, c.pairs);
        } else {
            EXPECT_EQ(message, c.message);
        }
    }
}

// Each run of points becomes one flat list of lat, lon, lat, lon. This lets a whole network be
// compared with EXPECT_EQ against plain nested lists.
std::vector<std::vector<double>> flatten(const FtgNetwork& network) {
    std::vector<std::vector<double>> out;
    for (const auto& run : network.runs) {
        out.emplace_back();
        for (const LatLon& p : run) out.back().insert(out.back().end(), {p.lat, p.lon});
    }
    return out;
}

// Only nodes 1 and 2 give positions; node 2's third number is ignored, node 3 has too few numbers,
// and node 4 is a string. Edge 1-2 runs from node a, through each shape entry holding two numbers
// ("x" and [1] are skipped), to node b. Edges naming node 9 or node 3 are dropped. A shape that is
// not a list leaves just the two ends. When "available" is false or missing, the call succeeds
// with no runs, whatever "edges" holds.
TEST_F(ServerApiTest, NetworkAnswers) {
    const std::string NODES = R"("nodes": {"1": [47, 8], "2": [47.1, 8.1, 99], "3": [1], "4": "x"})";
    struct Case {
        const char* what;
        std::string answer;
        bool ok;
        std::string message;
        std::vector<std::vector<double>> runs;
    };
    const Case cases[] = {
        {"none published", R"({"available": false, "edges": 5})", true, "", {}},
        {"missing available", R"({})", true, "", {}},
        {"runs with shapes", R"({"available": true, )" + NODES + R"(, "edges": [
            {"a": "1", "b": "2", "shape": [[47.05, 8.05], "x", [1], [47.06, 8.06]]},
            {"a": "1", "b": "9"},
            {"a": "3", "b": "2"},
            {"a": "1", "b": "3"},
            {"a": "2", "b": "1", "shape": "not a list"}]})",
         true, "", {{47, 8, 47.05, 8.05, 47.06, 8.06, 47.1, 8.1}, {47.1, 8.1, 47, 8}}},
        {"no usable edge", R"({"available": true, )" + NODES + R"(, "edges": [{"a": "1", "b": "4"}]})", false, "", {}},
        {"nodes not an object", R"({"available": true, "nodes": [], "edges": [{"a": "1", "b": "2"}]})", false, "", {}},
        {"no nodes", R"({"available": true, "edges": []})", false, "EDDF: no network geometry", {}},
        {"edges not a list", R"({"available": true, )" + NODES + R"(, "edges": {}})", false, "EDDF: no network geometry", {}},
        {"available not a boolean", R"({"available": "yes"})", false, "EDDF: could not read the network", {}},
        {"geom not a string", R"({"available": false, "geom": 1})", false, "EDDF: could not read the network", {}},
        {"edge not an object", R"({"available": true, )" + NODES + R"(, "edges": [5]})", false,
         "EDDF: could not read the network", {}},
        {"node id not a string", R"({"available": true, )" + NODES + R"(, "edges": [{"a": 1, "b": "2"}]})", false,
         "EDDF: could not read the network", {}},
        {"not an object", R"([])", false, "EDDF: could not read the network", {}},
        {"not JSON", "{", false, "EDDF: could not read the network", {}},
        {"empty", "", false, "no answer for EDDF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.write("ftg/EDDF/net.json", c.answer);
        FtgNetwork network;
        // message starts as "stale". Every case expects its exact message, "" for successes and
        // the two silent failures, so each call overwrites it.
        std::string message = "stale";
        EXPECT_EQ(fetchFtgNetwork(server->endpoint(), "EDDF", "", network, message), c.ok);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(flatten(network), c.runs);
    }
}

// The publisher's network is served from a file named after the publisher. A "geom" of "publisher"
// sets publisherGeometry, and pubRev is copied as given.
TEST_F(ServerApiTest, APublishersOwnNetwork) {
    data.write("ftg/EDDF/Aero Soft.json", R"({"available": true, "geom": "publisher", "pubRev": "p9",
        "nodes": {"1": [47, 8], "2": [47.1, 8.1]}, "edges": [{"a": "1", "b": "2"}]})");
    FtgNetwork network;
    std::string message;
    ASSERT_TRUE(fetchFtgNetwork(server->endpoint(), "EDDF", "Aero Soft", network, message)) << message;
    EXPECT_EQ(lastTarget(), "/api/ftg/EDDF/net?platform=xplane&publisher=Aero%20Soft");
    EXPECT_TRUE(network.available);
    EXPECT_TRUE(network.publisherGeometry);
    EXPECT_EQ(network.pubRev, "p9");
    EXPECT_EQ(network.runs.size(), 1u);
}

// The slashes are escaped to %2F, so "AB/../C" fills only the airport segment and ".." cannot
// climb out of the /api/ftg path.
TEST_F(ServerApiTest, AnAirportCodeStaysOnePathSegmentOfTheNetworkPath) {
    FtgNetwork network;
    std::string message;
    EXPECT_TRUE(fetchFtgNetwork(server->endpoint(), "AB/../C", "", network, message));
    EXPECT_EQ(lastTarget(), "/api/ftg/AB%2F..%2FC/net?platform=xplane");
}

// Each fault keyed by a bare path forces an HTTP status for requests to that path, whatever their
// query. A 5xx status reads as no answer: the network call's message names the airport, and the
// publishers call's message names the host.
TEST_F(ServerApiTest, AServerErrorIsNoAnswer) {
    server->setFaults(R"({"/api/ftg/EDDF/net": {"mode": "status", "status": 500},
                          "/api/scenery/publishers": {"mode": "status", "status": 503}})");
    FtgNetwork network;
    std::vector<std::string> names;
    std::string message;
    EXPECT_FALSE(fetchFtgNetwork(server->endpoint(), "EDDF", "", network, message));
    EXPECT_EQ(message, "no answer for EDDF");
    EXPECT_FALSE(fetchPublishers(server->endpoint(), "EDDF", names, message));
    EXPECT_EQ(message, "no answer from 127.0.0.1");
}

}  // namespace

}  // namespace varonel
