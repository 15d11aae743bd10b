// The endpoints, answered from the files of the data folder, read again on
// every request so a test can change them between two requests.
#include <functional>
#include <mutex>

#include <nlohmann/json.hpp>

#include <httplib.h>

#include "core/platform.h"
#include "tools/devserver/devserver.h"

namespace varonel {

namespace {

// Every refusal below that is not answered as an empty list uses this, so a rejected name and a
// missing file look the same to the client.
Answer notFound() { return Answer{404, "{\"error\":\"not found\"}"}; }

// A name taken from a request may only name a file inside its folder.
bool safeName(const std::string& name) {
    // Accepts only a single path component: "a/b", "a\\b", ".", ".." and "" are refused, while
    // "..x" or "a.json" pass.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The file's text, or `fallback` (a missing fallback answers 404).
Answer jsonFile(const std::string& path, const char* fallback) {
    Answer answer;
    // The answer keeps its default status 200 and JSON type. Only a failed read changes the
    // outcome.
    if (readWholeFile(path, answer.body)) return answer;
    // A null fallback means the file is required, so its absence is a 404. A given fallback turns
    // absence into a 200 answer with that text.
    if (!fallback) return notFound();
    answer.body = fallback;
    return answer;
}

// The "rev" of the geometry document, parsed again only when its text
// changed (a large database takes a while to parse).
std::string geometryRevision(const std::string& text) {
    // One entry shared by all requests, keyed only on the hash of the text.
    static std::mutex cacheMutex;
    static size_t cachedHash = 0;
    static std::string cachedRevision;
    const size_t hash = std::hash<std::string>{}(text);
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        // An empty cached revision is never served, so a document without a string "rev" is parsed
        // again on every request.
        if (hash == cachedHash && !cachedRevision.empty()) return cachedRevision;
    }
    std::string revision;
    // The parse runs outside the lock so other requests are not held up by it. Two requests may
    // both parse, and the last one to store wins.
    try {
        nlohmann::json doc = nlohmann::json::parse(text);
        // Anything but an object with a string "rev", including text that is not JSON, leaves the
        // revision empty.
        if (doc.is_object() && doc.contains("rev") && doc["rev"].is_string()) revision = doc["rev"].get<std::string>();
    } catch (const nlohmann::json::exception&) {
    }
    std::lock_guard<std::mutex> lock(cacheMutex);
    cachedHash = hash;
    cachedRevision = revision;
    return revision;
}

Answer geometry(const std::string& folder, const httplib::Request& request) {
    Answer answer = jsonFile(folder + "/geometry.json", nullptr);
    if (answer.status != 200) return answer;
    const std::string rev = request.get_param_value("rev");
    // An empty rev parameter never matches, and neither does any rev when the document has no
    // revision. Only a matching revision gets the empty 304 answer.
    if (!rev.empty() && rev == geometryRevision(answer.body)) return Answer{304, "", ""};
    return answer;
}

Answer version(const std::string& folder, const httplib::Request& request) {
    const std::string platform = request.get_param_value("platform");
    // Both pub=1 and a plain platform name are required; for example platform=linux reads
    // version/linux.json.
    if (request.get_param_value("pub") != "1" || !safeName(platform)) return notFound();
    return jsonFile(folder + "/version/" + platform + ".json", nullptr);
}

Answer publishers(const std::string& folder, const httplib::Request& request) {
    const std::string icao = request.get_param_value("icao");
    // A bad code answers like an airport with no publishers, not with a 404.
    if (!safeName(icao)) return Answer{200, "{\"publishers\":[]}"};
    return jsonFile(folder + "/publishers/" + icao + ".json", "{\"publishers\":[]}");
}

Answer network(const std::string& folder, const std::string& icao, const httplib::Request& request) {
    const char* none = "{\"available\":false}";
    const std::string publisher = request.get_param_value("publisher");
    if (!safeName(icao) || (!publisher.empty() && !safeName(publisher))) return Answer{200, none};
    // Without a publisher parameter the airport's "net" file is read: icao EDDF reads
    // ftg/EDDF/net.json, while publisher=abc reads ftg/EDDF/abc.json.
    const std::string name = publisher.empty() ? "net" : publisher;
    return jsonFile(folder + "/ftg/" + icao + "/" + name + ".json", none);
}

// Any other path is a download from files/, such as a plugin package or a
// launcher build.
Answer download(const std::string& folder, const std::string& path) {
    std::string relative = path.substr(1);
    size_t start = 0;
    // The `<=` makes a trailing or doubled slash yield an empty segment, which safeName refuses:
    // "/pkg/" gives "pkg" and "", so it is a 404.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (!safeName(relative.substr(start, end - start))) return notFound();
        start = end + 1;
    }
    Answer answer{200, "", "application/octet-stream"};
    const std::string file = folder + "/files/" + relative;
    // A folder is refused before reading, and an unreadable file is a 404.
    if (fileStatus(file).isFolder || !readWholeFile(file, answer.body)) return notFound();
    return answer;
}

}  // namespace

Answer answerFor(const std::string& folder, const httplib::Request& request) {
    const std::string& path = request.path;
    // Exact API paths are tried first, then the per-airport network pattern, then downloads. An
    // unknown /api path is therefore looked up under files/.
    if (path == "/api/suppress/geometry") return geometry(folder, request);
    if (path == "/api/version") return version(folder, request);
    if (path == "/api/scenery/publishers") return publishers(folder, request);
    if (path == "/api/ftg/airports") return jsonFile(folder + "/ftg/airports.json", "{\"airports\":[]}");
    const std::string ftg = "/api/ftg/";
    const std::string net = "/net";
    // The strict `>` needs at least one character between the prefix and "/net":
    // "/api/ftg/EDDF/net" gives icao "EDDF".
    if (path.size() > ftg.size() + net.size() && path.compare(0, ftg.size(), ftg) == 0 &&
        path.compare(path.size() - net.size(), net.size(), net) == 0) {
        if (request.get_param_value("platform") != "xplane") return notFound();
        return network(folder, path.substr(ftg.size(), path.size() - ftg.size() - net.size()), request);
    }
    // A bare "/" or a path not starting with a slash is a 404.
    if (path.size() > 1 && path[0] == '/') return download(folder, path);
    return notFound();
}

}  // namespace varonel
