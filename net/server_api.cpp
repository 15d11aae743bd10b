// Escaping, the version answer and the publisher lists.
#include "net/server_api.h"

#include <nlohmann/json.hpp>

#include "core/path_text.h"
#include "net/http.h"

namespace varonel {

namespace {

using nlohmann::json;

// The unreserved set of RFC 3986. These bytes pass through percentEscape unchanged.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// A string member, or empty when it is missing or not a string.
std::string stringOrEmpty(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The whole body of an answer; false (with the message) when none came.
bool fetchBody(const ServerEndpoint& server, const std::string& path, std::string& body, std::string& message,
               const RequestBounds& bounds = {}) {
    // No status is asked for. A successful request that brings an empty body still counts as a
    // failure, and the message then falls back to naming the host.
    std::string failure;
    if (httpGet(server, path, AnswerKind::SMALL, body, nullptr, failure, bounds) && !body.empty()) return true;
    message = failure.empty() ? "no answer from " + server.host : failure;
    return false;
}

}  // namespace

std::string percentEscape(const std::string& text) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            // The byte is read as unsigned char, so every byte gives exactly two hex digits. For
            // example, a space (0x20) becomes %20 and the byte 0xE9 becomes %E9.
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

bool fetchVersionInfo(const ServerEndpoint& server, const std::string& platform, VersionInfo& out,
                      std::string& message) {
    std::string body;
    // The platform is escaped, so a value holding '&' or '=' cannot add query parameters of its
    // own.
    if (!fetchBody(server, "/api/version?pub=1&platform=" + percentEscape(platform), body, message)) return false;
    return readVersionAnswer(body, platform, out, message);
}

bool readVersionAnswer(const std::string& body, const std::string& platform, VersionInfo& out,
                       std::string& message) {
    VersionInfo info;
    // Only a parse failure lands in the catch. A body that parses but is not an object leaves
    // `info` empty, so it is reported as "no version published" instead.
    try {
        const json doc = json::parse(body);
        if (doc.is_object()) {
            info.version = stringOrEmpty(doc, "version");
            info.url = stringOrEmpty(doc, "url");
            info.sig = stringOrEmpty(doc, "sig");
        }
    } catch (const json::exception&) {
        message = "could not read the version answer";
        return false;
    }
    if (info.version.empty()) {
        message = "no version published for " + platform;
        return false;
    }
    // The version names files and the url names the download: either would
    // name another one up to a NUL byte.
    if (holdsNulByte(info.version) || holdsNulByte(info.url)) {
        message = "the version answer for " + platform + " holds a NUL byte - refused";
        return false;
    }
    // `out` is written only here. On any failure the caller's previous VersionInfo is left as it
    // was.
    out = info;
    return true;
}

bool fetchPublishers(const ServerEndpoint& server, const std::string& icao, std::vector<std::string>& names,
                     std::string& message) {
    // Cleared here and again by the reader, so `names` is empty after any failure, including a
    // failed request.
    names.clear();
    std::string body;
    const std::string path = "/api/scenery/publishers?icao=" + percentEscape(icao) + "&platform=xplane";
    if (!fetchBody(server, path, body, message)) return false;
    return readPublishersAnswer(body, icao, names, message);
}

bool readPublishersAnswer(const std::string& body, const std::string& icao, std::vector<std::string>& names,
                          std::string& message) {
    names.clear();
    try {
        const json doc = json::parse(body);
        // A body that is not an object, or that lacks a "publishers" array, is read as success
        // with no names. Entries that are not strings are skipped, not refused.
        if (!doc.is_object()) return true;
        auto list = doc.find("publishers");
        if (list == doc.end() || !list->is_array()) return true;
        for (const json& name : *list)
            if (name.is_string()) names.push_back(name.get<std::string>());
    } catch (const json::exception&) {
        names.clear();
        message = icao + ": could not read the publisher list";
        return false;
    }
    return true;
}

bool fetchFtgAirports(const ServerEndpoint& server, std::set<std::string>& icaos, std::set<std::string>& pairKeys,
                      std::string& message, const RequestBounds& bounds) {
    icaos.clear();
    pairKeys.clear();
    std::string body;
    if (!fetchBody(server, "/api/ftg/airports", body, message, bounds)) return false;
    return readFtgAirportsAnswer(body, icaos, pairKeys, message);
}

bool readFtgAirportsAnswer(const std::string& body, std::set<std::string>& icaos, std::set<std::string>& pairKeys,
                           std::string& message) {
    icaos.clear();
    pairKeys.clear();
    json doc;
    try {
        doc = json::parse(body);
    } catch (const json::exception&) {
        message = "could not read the FTG airport list";
        return false;
    }
    // Unlike the publisher list, a missing or non-array "airports" member is an error here.
    auto list = doc.is_object() ? doc.find("airports") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        message = "no airport list";
        return false;
    }
    for (const json& entry : *list) {
        // A field is read only while the entry still counts; a wrong type
        // where one is read spoils the whole list.
        if (!entry.is_object()) {
            message = "could not read the FTG airport list";
            return false;
        }
        std::string fields[3];
        const char* keys[3] = {"platform", "icao", "publisher"};
        bool counts = true;
        // The loop stops at the first field that rules the entry out, so later fields are never
        // type-checked. {platform:"msfs", icao:5} is just skipped, while {platform:"xplane",
        // icao:"EDDF", publisher:5} spoils the whole list.
        for (int i = 0; i < 3 && counts; ++i) {
            auto it = entry.find(keys[i]);
            if (it != entry.end() && !it->is_string()) {
                message = "could not read the FTG airport list";
                return false;
            }
            // A missing field stays empty. A missing platform therefore fails the "xplane" test,
            // and a missing icao rules the entry out.
            if (it != entry.end()) fields[i] = it->get<std::string>();
            if (i == 0) counts = fields[0] == "xplane";
            if (i == 1) counts = !fields[1].empty();
        }
        if (!counts) continue;
        icaos.insert(fields[1]);
        // A missing publisher gives a key ending in the separator. For example, EDDF with no
        // publisher becomes "EDDF" followed by KEY_SEPARATOR, and duplicate entries collapse in
        // the set.
        pairKeys.insert(fields[1] + KEY_SEPARATOR + fields[2]);
    }
    return true;
}

}  // namespace varonel
