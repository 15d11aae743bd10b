// The published taxi network of one airport, read into polylines.
#include <nlohmann/json.hpp>

#include "net/http.h"
#include "net/server_api.h"

namespace varonel {

namespace {

using nlohmann::json;

// A point is an array of at least two numbers: latitude, then longitude.
bool readPoint(const json& value, LatLon& point) {
    // Elements past the second are ignored. An array of fewer than two numbers is refused, and
    // callers then drop that point.
    if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number()) return false;
    point.lat = value[0].get<double>();
    point.lon = value[1].get<double>();
    return true;
}

// A string member (empty when missing); false when it holds anything else.
bool readText(const json& object, const char* key, std::string& out) {
    // Cleared first, so a missing key and a non-string value both leave `out` empty.
    out.clear();
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// NO_GEOMETRY is a well-formed document that claims a network but lacks `nodes` or an `edges`
// array. It is kept apart from UNREADABLE so the caller can give it its own message.
enum class NetworkRead { OK, UNREADABLE, NO_GEOMETRY };

NetworkRead readNetwork(const json& doc, FtgNetwork& network) {
    if (!doc.is_object()) return NetworkRead::UNREADABLE;
    auto available = doc.find("available");
    if (available != doc.end() && !available->is_boolean()) return NetworkRead::UNREADABLE;
    // A missing "available" counts as false; a present non-boolean made the whole document
    // unreadable above.
    network.available = available != doc.end() && available->get<bool>();
    std::string geom;
    if (!readText(doc, "geom", geom) || !readText(doc, "pubRev", network.pubRev)) return NetworkRead::UNREADABLE;
    network.publisherGeometry = geom == "publisher";
    // An unavailable network is complete here; its nodes and edges are never looked at.
    if (!network.available) return NetworkRead::OK;

    auto nodes = doc.find("nodes");
    auto edges = doc.find("edges");
    if (nodes == doc.end() || edges == doc.end() || !edges->is_array()) return NetworkRead::NO_GEOMETRY;
    for (const json& edge : *edges) {
        std::string a, b;
        // A malformed edge fails the whole document. An edge whose nodes are unknown or unreadable
        // is only skipped, and so are all edges when `nodes` is not an object.
        if (!edge.is_object() || !readText(edge, "a", a) || !readText(edge, "b", b)) return NetworkRead::UNREADABLE;
        if (!nodes->is_object() || !nodes->contains(a) || !nodes->contains(b)) continue;
        std::vector<LatLon> run;
        LatLon point;
        // Without a readable start node the edge is dropped. Shape points that do not read are
        // skipped one by one.
        if (!readPoint((*nodes)[a], point)) continue;
        run.push_back(point);
        auto shape = edge.find("shape");
        if (shape != edge.end() && shape->is_array()) {
            for (const json& between : *shape)
                if (readPoint(between, point)) run.push_back(point);
        }
        // An unreadable end node still leaves the run if it has two points. For example, a start
        // node plus one shape point is kept.
        if (readPoint((*nodes)[b], point)) run.push_back(point);
        if (run.size() >= 2) network.runs.push_back(std::move(run));
    }
    return NetworkRead::OK;
}

}  // namespace

bool fetchFtgNetwork(const ServerEndpoint& server, const std::string& icao, const std::string& publisher,
                     FtgNetwork& network, std::string& message, const RequestBounds& bounds) {
    network = FtgNetwork{};
    message.clear();
    // The code comes from scenery files: escaped, so it can only ever be one
    // path segment (a plain code is sent unchanged).
    std::string path = "/api/ftg/" + percentEscape(icao) + "/net?platform=xplane";
    if (!publisher.empty()) path += "&publisher=" + percentEscape(publisher);
    std::string body;
    std::string failure;
    // An empty body counts as a failure too. The client's failure line is used when it gave one.
    if (!httpGet(server, path, AnswerKind::NETWORK, body, nullptr, failure, bounds) || body.empty()) {
        message = failure.empty() ? "no answer for " + icao : icao + ": " + failure;
        return false;
    }
    return readFtgNetworkAnswer(body, icao, network, message);
}

bool readFtgNetworkAnswer(const std::string& body, const std::string& icao, FtgNetwork& network,
                          std::string& message) {
    network = FtgNetwork{};
    message.clear();
    NetworkRead read = NetworkRead::UNREADABLE;
    // Parse errors from the JSON library land here as UNREADABLE.
    try {
        read = readNetwork(json::parse(body), network);
    } catch (const json::exception&) {
        read = NetworkRead::UNREADABLE;
    }
    if (read == NetworkRead::UNREADABLE) {
        message = icao + ": could not read the network";
        return false;
    }
    if (read == NetworkRead::NO_GEOMETRY) {
        message = icao + ": no network geometry";
        return false;
    }
    // An available network whose edges all got dropped returns false with `message` left empty.
    return !network.available || !network.runs.empty();
}

}  // namespace varonel
